#!/usr/bin/python3
"""Reading time of every real CIF against gemmi's read_small_structure, in process.

For each CIF of the shared test data (or of the folders and files given),
times gemmi's reading of it into a small structure (read_small_structure;
for a file of several data blocks gemmi.cif.read and
make_small_structure_from_block for each block) in this Python process (median of many
reads after a warm-up) and the benchmark BM_ReadCifFile of
BUILD/bench/CifRead_bench on the same file (Google Benchmark's own repeated
reads in its process, median of the repetitions), then prints both times, in
processor time and elapsed, and their ratios NORIX / gemmi. A ratio of at
most 1 means NORIX reads the file as fast as gemmi or faster. On a loaded
machine the processor times are the figures to trust: elapsed time then
counts the waits for a processor. Both sides alternate file by file in one run, so a
change in the machine's load reaches both alike.

Files gemmi cannot read, or that NORIX refuses, are listed and skipped.

  /usr/bin/python3 tools/real_cif_speed.py [--build BUILD_DIR] [PATH ...]

Needs python3-gemmi and a build with Google Benchmark (make bench builds it).
"""
import argparse
import glob
import json
import os
import statistics
import subprocess
import sys
import time

import gemmi

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SHARED = next((p for p in (os.path.join(os.path.dirname(ROOT), "shared", "testdata", "cif"),
                        "/work/shared/testdata/cif") if os.path.isdir(p)), "")


def gemmi_seconds(path, reads=200):
    blocks = len(gemmi.cif.read(path))
    if blocks == 1:
        def gemmi_read(p):
            return gemmi.read_small_structure(p)
    else:  # read_small_structure takes one block: the same for each block
        def gemmi_read(p):
            return [gemmi.make_small_structure_from_block(b) for b in gemmi.cif.read(p)]
    gemmi_read(path)  # warm-up: file cache, first allocations
    cpu, wall = [], []
    for _ in range(reads):
        c, t = time.process_time(), time.perf_counter()
        gemmi_read(path)
        cpu.append(time.process_time() - c)
        wall.append(time.perf_counter() - t)
    return statistics.median(cpu), statistics.median(wall)


def norix_seconds(bench, path):
    env = dict(os.environ, NORIX_CIF_BENCH_FILE=path, OPENBLAS_NUM_THREADS="1")
    res = subprocess.run([bench, "--benchmark_filter=^BM_ReadCifFile$", "--benchmark_format=json",
                          "--benchmark_repetitions=5", "--benchmark_min_time=0.05"],
                         env=env, capture_output=True, text=True)
    if res.returncode != 0:
        return None
    runs = [b for b in json.loads(res.stdout)["benchmarks"] if b.get("run_type") == "iteration"]
    if not runs or any(b.get("error_occurred") for b in runs):
        return None
    # ms to s
    return (statistics.median(b["cpu_time"] for b in runs) / 1e3,
            statistics.median(b["real_time"] for b in runs) / 1e3)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("paths", nargs="*", default=[SHARED])
    args = ap.parse_args()
    bench = os.path.join(args.build, "bench", "CifRead_bench")
    if not os.path.exists(bench):
        sys.exit("no %s: build the benchmarks first (make bench)" % bench)
    files = []
    for p in args.paths:
        files += sorted(glob.glob(os.path.join(p, "*.cif"))) if os.path.isdir(p) else [p]

    print("%-28s %8s %21s %21s %13s" % ("", "", "gemmi ms", "NORIX ms", "NORIX / gemmi"))
    print("%-28s %8s %10s %10s %10s %10s %6s %6s" % ("file", "bytes", "processor", "elapsed",
                                                    "processor", "elapsed", "proc", "elap"))
    ratios, wall_ratios = [], []
    for path in files:
        name = os.path.basename(path)
        try:
            g = gemmi_seconds(path)
        except Exception as e:  # gemmi refuses it: nothing to compare with
            print("%-28s gemmi cannot read it (%s)" % (name, str(e).splitlines()[0][:40]))
            continue
        n = norix_seconds(bench, path)
        if n is None:
            print("%-28s NORIX refuses it" % name)
            continue
        ratios.append(n[0] / g[0])
        wall_ratios.append(n[1] / g[1])
        print("%-28s %8d %10.3f %10.3f %10.3f %10.3f %6.2f %6.2f" % (
            name, os.path.getsize(path), g[0] * 1e3, g[1] * 1e3, n[0] * 1e3, n[1] * 1e3,
            ratios[-1], wall_ratios[-1]))
    if ratios:
        print("largest ratio NORIX / gemmi: %.2f in processor time (median %.2f), %.2f elapsed "
              "(median %.2f), over %d files" % (max(ratios), statistics.median(ratios),
                                                 max(wall_ratios), statistics.median(wall_ratios),
                                                 len(ratios)))


if __name__ == "__main__":
    main()
