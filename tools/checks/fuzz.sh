#!/usr/bin/env bash
# Fuzzes one target of fuzz/ with the fuzzing engine and keeps what it learns.
#
#   tools/checks/fuzz.sh NAME SECONDS [JOBS]
#
# Builds fuzz/NAME_fuzz.cpp with clang and AddressSanitizer/UBSan in
# build-fuzz/ (only that target and the library), fuzzes for SECONDS with JOBS
# worker processes starting from fuzz/corpus/NAME/, then merges the corpus so
# that it keeps only inputs that add coverage. Inputs that crash, leak or hang
# are written to build-fuzz/findings/NAME/ and the script exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/../.."
name=${1:?usage: tools/checks/fuzz.sh NAME SECONDS [JOBS]}
secs=${2:-60}
jobs=${3:-1}
[ -f "fuzz/${name}_fuzz.cpp" ] || { echo "no fuzz/${name}_fuzz.cpp" >&2; exit 2; }

FUZZ=1 bash scripts/install-deps.sh
dir=${FUZZ_BUILD_DIR:-build-fuzz}
if [ ! -f "$dir/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DNORIX_FUZZ=ON \
    -DNORIX_TESTS=OFF -DNORIX_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$dir" --target "${name}_fuzz" -j "${BUILD_JOBS:-3}"

corpus=fuzz/corpus/$name
found=$dir/findings/$name
fresh=$found/new
mkdir -p "$corpus" "$fresh"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1
export NORIX_FUZZ_DATA_DIR=$PWD/data/
exe=$dir/fuzz/${name}_fuzz
opts=(-max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$found/")
if [ "$jobs" -gt 1 ]; then opts+=(-fork="$jobs" -ignore_crashes=0); fi
status=0
"$exe" "${opts[@]}" "$fresh" "$corpus" || status=$?

# Keep only the inputs that add coverage. The valid files cut short in
# $corpus/cut (tools/fixtures/make_cut_fuzz_inputs.py) add none, yet they
# are what shows a size check that is one row short: they stay as they are.
merged=$(mktemp -d)
cut=$(mktemp -d)
if [ -d "$corpus/cut" ]; then mv "$corpus/cut" "$cut/cut"; fi
"$exe" -merge=1 "$merged" "$corpus" "$fresh" >/dev/null 2>&1 || true
if [ -n "$(ls -A "$merged")" ]; then
  rm -rf "$corpus" && mv "$merged" "$corpus"
fi
if [ -d "$cut/cut" ]; then mv "$cut/cut" "$corpus/cut"; fi
rmdir "$cut"
rm -rf "$fresh"
echo "corpus $corpus: $(ls "$corpus" | wc -l) inputs"
if [ $status -ne 0 ]; then
  echo "fuzzing $name stopped with status $status; see $found/" >&2
fi
exit $status
