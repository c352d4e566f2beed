#!/usr/bin/env bash
# Measures what CI costs on a machine with two cores: a fresh clone, an empty
# compiler cache, every command pinned to two processors (taskset) with
# JOBS=2. Prints the wall time, the processor time and the test phase of
#   1. .ci/run      (the sanitized build and every test), and
#   2. make test    (the ordinary build and every test), and
#   3. threads      (make test-threads: the thread-sanitizer build and the
#                   threaded code's tests, the last step of .ci/run).
#
#   tools/speed/ci_time_two_cores.sh [REPO] [CPUS] [WHICH]
#     defaults: this clone, processors 0,1, WHICH "ci make-test" (any of
#     ci, make-test, threads)
#
# The clones and caches are made under ${TMPDIR:-/tmp} and removed at the end;
# beside them a link "shared" leads to the repository's ../shared.
# The machine should be otherwise quiet on the chosen processors. With
# BUSY=1 every other processor runs a busy loop for the whole measurement
# (a shared machine under load); each run also prints its compiler cache's
# hits, which must be 0 for a cold run.
set -euo pipefail
repo="$(cd "${1:-$(dirname "$0")/../..}" && pwd)"
cpus="${2:-0,1}"
which="${3:-ci make-test}"
work="$(mktemp -d "${TMPDIR:-/tmp}/norix-ci-time.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# The tests read the real files beside the repository (../shared): the clones
# find them through a link of the same name beside them.
if [ -d "$repo/../shared" ]; then ln -s "$(cd "$repo/../shared" && pwd)" "$work/shared"; fi
commit="$(git -C "$repo" rev-parse --short HEAD)"
echo "commit $commit, processors $cpus, $(nproc) online${BUSY:+, the others busy}"
busy=()
if [ "${BUSY:-0}" = 1 ]; then
  for c in $(seq 0 $(($(nproc --all) - 1))); do
    case ",$cpus," in *",$c,"*) continue ;; esac
    taskset -c "$c" sh -c 'while :; do :; done' & busy+=($!)
  done
fi
trap 'kill "${busy[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT

run() {  # name, command...
  local name="$1"; shift
  local clone="$work/$name"
  git clone -q "$repo" "$clone"
  git -C "$clone" checkout -q "$commit"
  mkdir -p "$work/ccache-$name"
  local start end
  start=$(date +%s.%N)
  ( cd "$clone" && CCACHE_DIR="$work/ccache-$name" JOBS=2 \
      /usr/bin/time -f "%e %U %S" -o "$work/$name.time" \
      taskset -c "$cpus" "$@" > "$work/$name.log" 2>&1 ) || {
    echo "$name FAILED; last lines:"; tail -n 30 "$work/$name.log"; return 1; }
  read -r wall user sys < "$work/$name.time"
  local tests
  tests=$(grep -E "^Total Test time \(real\)" "$work/$name.log" | awk '{print $(NF-1)}' | tail -n 1)
  local summary
  summary=$(grep -E "tests passed" "$work/$name.log" | tail -n 1)
  awk -v n="$name" -v w="$wall" -v u="$user" -v s="$sys" -v t="${tests:-0}" -v m="$summary" \
    'BEGIN { printf "%-10s wall %6.1f min  cpu %6.1f min  tests %6.1f min  (%s)\n", n, w/60, (u+s)/60, t/60, m }'
  CCACHE_DIR="$work/ccache-$name" ccache -s | grep -iE "hits|misses" | sed 's/^/           /'
}

for w in $which; do
  case "$w" in
    ci) run ci bash .ci/run ;;
    make-test) run make-test make test ;;
    threads) run threads make test-threads WERROR=ON ;;
    *) echo "unknown run: $w (ci, make-test or threads)"; exit 2 ;;
  esac
done
