#!/usr/bin/env bash
# Runs one GUI test program (and its arguments) on a private X server with a
# private HOME and settings folder, so that GUI tests need no display, touch
# no user settings and can run side by side (ctest -j).
#
#   tests/gui/run-under-xvfb.sh build/tests/test_gui --gtest_filter=...
#
# With NORIX_GUI_TEST_SHOTS=<folder> the test programs save screenshots of
# their windows there. With DISPLAY set and NORIX_GUI_TEST_VISIBLE=1 the test
# runs on that display instead, so its windows can be watched.
#
# The server picks its own free display number (it takes the number's lock
# file atomically and reports the number through a pipe), and only clients
# holding the cookie of its private authority file may connect: any number
# of these scripts can start at the same moment without two of them sharing
# a server. The server is stopped however the script ends.
#
# With NORIX_GUI_TEST_WM=1 a window manager (openbox) runs on the server
# before the program starts, as on a desktop: top-level windows are then
# framed, and their first showing waits for the frame's size.
#
# With NORIX_GUI_TEST_LEAK_RERUN=1 (the sanitizer build's GUI tests) a run is
# repeated once, and only then, when every test passed but the leak checker
# itself crashed while the program exited ("Tracer caught signal 11" and
# "LeakSanitizer has encountered a fatal error"); any other failure is
# reported as it is.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
me="run-under-xvfb.sh"

# Listing the tests (ctest's discovery at build time) opens no window.
for a in "$@"; do
  if [ "$a" = "--gtest_list_tests" ]; then exec "$@"; fi
done
[ $# -gt 0 ] || { echo "usage: $me PROGRAM [ARGUMENTS...]" >&2; exit 2; }

# Seconds to wait for the server to report its display.
server_wait=${NORIX_GUI_TEST_SERVER_WAIT:-60}

work="$(mktemp -d "${TMPDIR:-/tmp}/norix-gui-test.XXXXXX")"
server=""
child=""
watchdog=""
manager=""

# Ends a process and waits for it, forcibly after a few seconds.
stop() {
  local pid=$1 i
  kill -TERM "$pid" 2>/dev/null || return 0
  for ((i = 0; i < 50; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

cleanup() {
  if [ -n "$watchdog" ]; then
    kill "$watchdog" 2>/dev/null || true
    wait "$watchdog" 2>/dev/null || true
  fi
  if [ -n "$child" ]; then stop "$child"; fi
  if [ -n "$manager" ]; then stop "$manager"; fi
  if [ -n "$server" ]; then stop "$server"; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

fresh_home() {
  rm -rf "$work/home" "$work/pref"
  mkdir -p "$work/home" "$work/pref"
}
fresh_home
export HOME="$work/home"
export NORIX_PREF="$work/pref/"
export XDG_CONFIG_HOME="$work/home/.config"
export XDG_CACHE_HOME="$work/home/.cache"
export XDG_RUNTIME_DIR="$work"
export GDK_BACKEND=x11
export NO_AT_BRIDGE=1
export GTK_A11Y=none
export LIBGL_ALWAYS_SOFTWARE=1
# The toolkit and its libraries keep some allocations for the life of the
# process; under the leak checker these are suppressed by library name (never
# our own code), see lsan.supp.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp:print_suppressions=0"

start_server() {
  local auth="$work/Xauthority" cookie fifo="$work/displayfd" display=""
  cookie="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
  : >"$auth"
  # The server accepts every cookie of its file, whatever display an entry
  # names; clients look theirs up by display number, added below once the
  # server has chosen one.
  xauth -q -f "$auth" add :0 . "$cookie"
  mkfifo "$fifo"
  # The server writes its display number and a new line to the pipe once it
  # accepts connections, and closes it; if it dies first, the read ends at
  # once. It never resets: a reset, when its last client leaves, would drop
  # a client connecting at that moment.
  Xvfb -displayfd 3 -auth "$auth" -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$fifo" >"$work/server.log" 2>&1 &
  server=$!
  read -r -t "$server_wait" display <"$fifo" || display=""
  if ! [[ "$display" =~ ^[0-9]+$ ]]; then
    echo "$me: the X server did not report a display within ${server_wait} s:" >&2
    cat "$work/server.log" >&2 || true
    exit 1
  fi
  xauth -q -f "$auth" add ":$display" . "$cookie"
  export DISPLAY=":$display" XAUTHORITY="$auth"
  # Killed outright (SIGKILL), this script runs no trap: a watchdog then
  # stops the program and the server and removes the folder.
  (
    set +e
    trap - EXIT HUP INT TERM
    while kill -0 $$ 2>/dev/null; do sleep 1; done
    if [ -s "$work/child.pid" ]; then stop "$(cat "$work/child.pid")"; fi
    if [ -s "$work/manager.pid" ]; then stop "$(cat "$work/manager.pid")"; fi
    stop "$server"
    rm -rf "$work"
  ) </dev/null >/dev/null 2>&1 &
  watchdog=$!
}

# Runs the test program once as a child (so that a signal to this script
# still stops the server), its output also copied to out.log and err.log.
run_once() {
  local out err tee_out tee_err status=0
  : >"$work/out.log"
  : >"$work/err.log"
  exec {out}> >(tee -a "$work/out.log")
  tee_out=$!
  exec {err}> >(tee -a "$work/err.log" >&2)
  tee_err=$!
  "$@" >&"$out" 2>&"$err" {out}>&- {err}>&- &
  child=$!
  echo "$child" >"$work/child.pid"
  wait "$child" || status=$?
  child=""
  exec {out}>&- {err}>&-
  wait "$tee_out" "$tee_err" 2>/dev/null || true
  return "$status"
}

# True when the program's tests all passed and only the leak checker's own
# thread crashed afterwards.
leak_tracer_crashed() {
  grep -q "Tracer caught signal" "$work/err.log" &&
    grep -q "LeakSanitizer has encountered a fatal error" "$work/err.log" &&
    grep -q '^\[  PASSED  \]' "$work/out.log" &&
    ! grep -q '^\[  FAILED  \]' "$work/out.log"
}

if [ "${NORIX_GUI_TEST_VISIBLE:-0}" = "1" ] && [ -n "${DISPLAY:-}" ]; then
  status=0
  run_once "$@" || status=$?
  exit "$status"
fi

# Starts openbox on the server and waits until it manages the screen: it
# runs its start-up command only after it has taken the screen over.
start_window_manager() {
  local i
  command -v openbox >/dev/null || { echo "$me: openbox is not installed" >&2; exit 1; }
  openbox --sm-disable --startup "touch $work/manager.ready" >"$work/manager.log" 2>&1 &
  manager=$!
  echo "$manager" >"$work/manager.pid"
  for ((i = 0; i < server_wait * 10; i++)); do
    [ -e "$work/manager.ready" ] && return 0
    kill -0 "$manager" 2>/dev/null || break
    sleep 0.1
  done
  echo "$me: the window manager did not start within ${server_wait} s:" >&2
  cat "$work/manager.log" >&2 || true
  exit 1
}

start_server
if [ "${NORIX_GUI_TEST_WM:-0}" = "1" ]; then start_window_manager; fi
status=0
run_once "$@" || status=$?
if [ "$status" -ne 0 ] && [ "${NORIX_GUI_TEST_LEAK_RERUN:-0}" = "1" ] && leak_tracer_crashed; then
  echo "$me: the tests passed but the leak checker's tracer crashed at exit" \
    "(Tracer caught signal); running them once more" >&2
  fresh_home
  status=0
  run_once "$@" || status=$?
fi
exit "$status"
