#!/bin/bash
# Types a path into the file list of an Open dialog (no Ctrl+L: the first
# "/" opens the location field), presses Enter, and counts the Gtk-CRITICAL
# lines and the runs whose path came back whole. Three programs: a plain
# GTK 3 file chooser (plain_chooser.c), the smallest wxWidgets program with
# the main window's wxFileDialog (wx_chooser.cpp), and, when given, NORIX-gui
# itself (Ctrl+O in its main window; a whole path opens the file, which the
# window title shows).
#
#   tools/checks/file_chooser_typing/type_into_chooser.sh [RUNS] [NORIX-gui]
#
# Each run has a private Xvfb and HOME. xdotool types at DELAY ms a key
# (default 12, xdotool's own default); each program starts in DIR (default
# the folder of the typed file), where the chooser opens (NORIX-gui's Open
# names no folder, so the toolkit shows the working folder). Needs xdotool,
# Xvfb, gcc and wx-config.
set -u
RUNS=${1:-5}
GUI=${2:-}
HERE=$(cd "$(dirname "$0")" && pwd)
TYPED=${TYPED:-$(cd "$HERE/../../../data/examples" && pwd)/NaCl.cif}
export DIR=${DIR:-$(dirname "$TYPED")}
DELAY=${DELAY:-12}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
gcc "$HERE/plain_chooser.c" -o "$WORK/plain" $(pkg-config --cflags --libs gtk+-3.0) || exit 1
g++ "$HERE/wx_chooser.cpp" -o "$WORK/wx" $(wx-config --cxxflags --libs core,base) || exit 1

# run NAME COMMAND...: one run; prints "criticals iter_first whole".
run() {
  local name=$1; shift
  exec 3>"$WORK/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  local xpid=$!
  for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
  export DISPLAY=:$(head -1 "$WORK/display")
  export HOME=$WORK/home.$name NORIX_PREF=$WORK/home.$name/pref/
  mkdir -p "$HOME"
  (cd "$DIR" && exec "$@") >"$WORK/out" 2>"$WORK/err" &
  local pid=$! w="" m=""
  if [ "$name" = gui ]; then
    for _ in $(seq 150); do m=$(xdotool search --name '^NORIX$' 2>/dev/null | head -1); [ -n "$m" ] && break; sleep 0.1; done
    sleep 2
    xdotool windowactivate --sync "$m" >/dev/null 2>&1
    xdotool key ctrl+o
  fi
  for _ in $(seq 100); do w=$(xdotool search --name '^Open$' 2>/dev/null | head -1); [ -n "$w" ] && break; sleep 0.1; done
  sleep 1.5
  xdotool windowactivate --sync "$w" >/dev/null 2>&1
  sleep 0.5
  xdotool type --delay "$DELAY" "$TYPED"
  sleep 1
  xdotool key Return
  sleep 2
  local whole=0
  if [ "$name" = gui ]; then
    xdotool search --name "^$(basename "$TYPED") - NORIX\$" >/dev/null 2>&1 && whole=1
  else
    grep -qx "chosen: $TYPED" "$WORK/out" && whole=1
  fi
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  kill "$xpid"; wait "$xpid" 2>/dev/null
  rm -f "$WORK/display"
  echo "$(grep -c Gtk-CRITICAL "$WORK/err") $(grep -c gtk_tree_model_get_iter_first "$WORK/err") $whole"
}

for name in plain wx ${GUI:+gui}; do
  case $name in
    plain) cmd=("$WORK/plain") ;;
    wx) cmd=("$WORK/wx") ;;
    gui) cmd=("$GUI") ;;
  esac
  line=""
  for i in $(seq "$RUNS"); do line="$line $(run "$name" "${cmd[@]}" | tr ' ' '/')"; done
  echo "$name (criticals/iter_first/whole path):$line"
done
