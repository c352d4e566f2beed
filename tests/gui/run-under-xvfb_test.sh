#!/usr/bin/env bash
# Checks tests/gui/run-under-xvfb.sh with small stand-in programs: each run
# gets a server of its own that only holders of its cookie reach, the
# server is gone when the script ends (also when the script is stopped),
# the program's status is the script's, and under the leak checker a run
# is repeated once exactly when its tests passed and the checker's tracer
# crashed at exit; asked for, a window manager manages the server while the
# program runs and is gone after it.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
wrapper="$here/run-under-xvfb.sh"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/norix-wrapper-test.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# A display that no client reaches any more.
display_gone() {
  ! DISPLAY="$1" XAUTHORITY="$2" xdpyinfo >/dev/null 2>&1
}

# --- A private, authorised server, stopped at the end --------------------
"$wrapper" bash -c '
  echo "$DISPLAY" >"$0/display"; cp "$XAUTHORITY" "$0/auth"
  xdpyinfo >/dev/null || exit 11
  XAUTHORITY=/dev/null xdpyinfo >/dev/null 2>&1 && exit 12
  exit 7' "$tmp"
status=$?
[ "$status" -eq 7 ] || fail "the program's status 7 came back as $status"
display=$(cat "$tmp/display" 2>/dev/null)
[[ "$display" =~ ^:[0-9]+$ ]] || fail "no display was set: '$display'"
display_gone "$display" "$tmp/auth" || fail "the server of $display still runs after the script"

# --- Stopped by a signal, the script stops its server and the program ---
"$wrapper" bash -c 'echo $$ >"$0/program2"; cp "$XAUTHORITY" "$0/auth2"
  echo "$DISPLAY" >"$0/display2"; exec sleep 300' "$tmp" &
pid=$!
for _ in $(seq 100); do [ -s "$tmp/display2" ] && break; sleep 0.1; done
sleep 0.3
kill -TERM "$pid"
wait "$pid"
status=$?
[ "$status" -eq 143 ] || fail "a stopped script ended with $status, not 143"
display_gone "$(cat "$tmp/display2")" "$tmp/auth2" || fail "a stopped script left its server"
kill -0 "$(cat "$tmp/program2")" 2>/dev/null && fail "a stopped script left its program"

# --- Killed outright, the script leaves no server or program behind -----
"$wrapper" bash -c 'echo $$ >"$0/program3"; cp "$XAUTHORITY" "$0/auth3"; echo "$XAUTHORITY" >"$0/authpath3"
  echo "$DISPLAY" >"$0/display3"; exec sleep 300' "$tmp" &
pid=$!
for _ in $(seq 100); do [ -s "$tmp/display3" ] && break; sleep 0.1; done
sleep 0.3
kill -KILL "$pid"
wait "$pid" 2>/dev/null
gone=0
for _ in $(seq 100); do
  if display_gone "$(cat "$tmp/display3")" "$tmp/auth3" &&
    ! kill -0 "$(cat "$tmp/program3")" 2>/dev/null; then
    gone=1
    break
  fi
  sleep 0.1
done
[ "$gone" -eq 1 ] || fail "a script killed outright left its server or its program"
folder=$(dirname "$(cat "$tmp/authpath3")")
for _ in $(seq 100); do [ -d "$folder" ] || break; sleep 0.1; done
[ -d "$folder" ] && fail "a script killed outright left its folder $folder"
kill -KILL "$(cat "$tmp/program3")" 2>/dev/null

# --- The second run under the leak checker --------------------------------
# The stand-in prints what a test program prints: its tests' summary on
# standard output, the leak checker's report on standard error; the Nth
# run (counted in $tmp/runs.NAME) behaves as the Nth word of its plan says.
cat >"$tmp/standin.sh" <<'EOF'
#!/usr/bin/env bash
name=$1
shift
echo x >>"$STANDIN_DIR/runs.$name"
n=$(wc -l <"$STANDIN_DIR/runs.$name")
plan=("$@")
case "${plan[$((n - 1))]:-pass}" in
  pass) echo "[  PASSED  ] 3 tests."; exit 0 ;;
  tracer)
    echo "[  PASSED  ] 3 tests."
    echo "Tracer caught signal 11: addr=0x0 pc=0x7f0000000000 sp=0x7f0000001000" >&2
    echo "==4242==LeakSanitizer has encountered a fatal error." >&2
    exit 1 ;;
  failed-and-tracer)
    echo "[  PASSED  ] 2 tests."
    echo "[  FAILED  ] 1 test, listed below:"
    echo "Tracer caught signal 11: addr=0x0 pc=0x7f0000000000 sp=0x7f0000001000" >&2
    echo "==4242==LeakSanitizer has encountered a fatal error." >&2
    exit 1 ;;
  tracer-alone)
    echo "Tracer caught signal 11: addr=0x0 pc=0x7f0000000000 sp=0x7f0000001000" >&2
    echo "==4242==LeakSanitizer has encountered a fatal error." >&2
    exit 1 ;;
  leak)
    echo "[  PASSED  ] 3 tests."
    echo "==4242==ERROR: LeakSanitizer: detected memory leaks" >&2
    exit 23 ;;
  crash) echo "Segmentation fault" >&2; exit 139 ;;
esac
EOF
chmod +x "$tmp/standin.sh"
export STANDIN_DIR="$tmp"

# name | rerun variable | plan | status expected | runs expected
cases=(
  "crash-then-pass|1|tracer pass|0|2"
  "crash-twice|1|tracer tracer|1|2"
  "failed-test|1|failed-and-tracer pass|1|1"
  "no-summary|1|tracer-alone pass|1|1"
  "leak|1|leak pass|23|1"
  "other-crash|1|crash pass|139|1"
  "no-rerun-asked|0|tracer pass|1|1"
  "passes|1|pass|0|1"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name rerun plan want runs <<<"$c"
  # shellcheck disable=SC2086
  NORIX_GUI_TEST_LEAK_RERUN=$rerun "$wrapper" "$tmp/standin.sh" "$name" $plan \
    >"$tmp/out.$name" 2>&1
  status=$?
  got=$(wc -l <"$tmp/runs.$name")
  [ "$status" -eq "$want" ] || fail "$name: status $status, expected $want"
  [ "$got" -eq "$runs" ] || fail "$name: $got runs, expected $runs"
done

# --- With NORIX_GUI_TEST_WM=1 a window manager runs before the program ---
if command -v openbox >/dev/null; then
  NORIX_GUI_TEST_WM=1 "$wrapper" bash -c '
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" || exit 13
    cat "$(dirname "$XAUTHORITY")/manager.pid" >"$0/manager"; exit 5' "$tmp"
  status=$?
  [ "$status" -eq 5 ] || fail "under the window manager the program ended with $status, not 5"
  manager=$(cat "$tmp/manager" 2>/dev/null)
  [ -n "$manager" ] && kill -0 "$manager" 2>/dev/null && fail "the window manager still runs"
else
  fail "openbox is not installed (scripts/install-deps.sh)"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "all checks passed"
