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
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# Listing the tests (ctest's discovery at build time) opens no window.
for a in "$@"; do
  if [ "$a" = "--gtest_list_tests" ]; then exec "$@"; fi
done

work="$(mktemp -d "${TMPDIR:-/tmp}/norix-gui-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/pref"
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

if [ "${NORIX_GUI_TEST_VISIBLE:-0}" = "1" ] && [ -n "${DISPLAY:-}" ]; then
  "$@"
else
  xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
fi
