#!/usr/bin/env bash
# Starts many private X servers side by side through run-under-xvfb.sh and
# checks that every run reached a server of its own.
#
#   tests/gui/concurrent-server-starts.sh [RUNS] [AT_ONCE]
#
# Runs RUNS (default 120) copies of the GUI test wrapper, AT_ONCE (default 40)
# at a time, each around a small X client: it asks the server for its
# description (xdpyinfo), writes a token of its own on the server's root
# window, waits a moment and reads it back. A run fails when it cannot
# connect or when its token was overwritten, that is when two runs share one
# server. Prints the number of runs that failed and exits non-zero if any did.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
runs=${1:-120}
at_once=${2:-40}
for tool in xdpyinfo xprop Xvfb xauth; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done

logs="$(mktemp -d "${TMPDIR:-/tmp}/norix-server-starts.XXXXXX")"
trap 'rm -rf "$logs"' EXIT

# One run: $1 is its number. A client stays connected throughout, so that the
# server does not reset (and drop the token) between the other clients.
probe='
token="run-$1-$$"
xdpyinfo >/dev/null
held=$(mktemp)
xprop -root -spy WM_NAME >"$held" 2>&1 &
holder=$!
trap "kill $holder 2>/dev/null; rm -f $held" EXIT
for i in $(seq 50); do [ -s "$held" ] && break; sleep 0.1; done
xprop -root -f NORIX_PROBE 8s -set NORIX_PROBE "$token"
sleep 1
got=$(xprop -root NORIX_PROBE)
case "$got" in
  *"\"$token\""*) echo "run $1 on display $DISPLAY: own server" ;;
  *) echo "run $1 on display $DISPLAY: token overwritten ($got); the holding client said: $(cat "$held")" >&2
     exit 1 ;;
esac'

export here probe logs
seq 1 "$runs" | xargs -P "$at_once" -I{} bash -c \
  '"$here/run-under-xvfb.sh" bash -c "$probe" probe {} >"$logs/{}.out" 2>&1 \
     && touch "$logs/{}.ok" || true'

ok=$(find "$logs" -name '*.ok' | wc -l)
failed=$((runs - ok))
echo "$runs runs, $at_once at a time: $failed failed"
if [ "$failed" -ne 0 ]; then
  for f in "$logs"/*.out; do
    n=$(basename "$f" .out)
    [ -e "$logs/$n.ok" ] || { echo "--- run $n"; cat "$f"; }
  done | head -n 60
  exit 1
fi
