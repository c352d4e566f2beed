#!/usr/bin/python3
"""Isosurface speed of NORIX: against scikit-image, and on n threads
against one.

1. Builds the grid of bench/Isosurface_bench.cpp (cos 4 pi x + cos 4 pi y +
   cos 4 pi z at (i/n, j/n, k/n), n = 256, float32, level 0.5), times
   scikit-image's marching_cubes on it (the default method and 'lorensen';
   the faster counts), runs build/bench/Isosurface_bench for the same grid
   in the same run, and prints both times, the triangle counts and the
   ratio.
2. For every grid size of the benchmark (16^3 to 256^3) and each set of
   1, 2 and 6 cores (taskset), quiet and with every core of the set busy
   with other work: the benchmark on one thread and on as many threads as
   the cores, in alternating pairs (tools/speed/thread_ratio.py), and the ratio
   n threads / one thread of the medians (goal: at most 1.05).

The machine load is printed too: timings on a shared machine vary.

usage: tools/speed/isosurface_speed.py [build-dir] [--runs N (9)] [--sizes 16,64]
                                 [--cores 7,6-7] [--no-skimage] [--no-threads]
"""
import argparse
import json
import os
import subprocess
import sys
import time

import thread_ratio as tr

SIZES = (16, 32, 64, 128, 200, 256)


def best_of(f, repeats=3):
    best = None
    out = None
    for _ in range(repeats):
        t = time.perf_counter()
        out = f()
        t = time.perf_counter() - t
        best = t if best is None else min(best, t)
    return best, out


def bench_ms(build, size, cores, one_thread, min_time):
    """Real time per create_isosurface call of one benchmark process (ms)."""
    out = subprocess.run(
        ["taskset", "-c", cores, os.path.join(build, "bench", "Isosurface_bench"),
         "--benchmark_filter=^BM_CreateIsosurface/%d/" % size,
         "--benchmark_min_time=%g" % min_time, "--benchmark_format=json"],
        check=True, capture_output=True, text=True,
        env=tr.thread_env(None, one_thread)).stdout
    runs = [r for r in json.loads(out)["benchmarks"] if r.get("run_type", "iteration") == "iteration"]
    return runs[0]["real_time"]


def thread_ratios(build, sizes, core_sets, runs):
    print("n threads / one thread, medians of %d alternating pairs (goal <= 1.05)" % runs)
    print("%-6s %-6s %-6s %12s %12s %8s" % ("grid", "cores", "load", "1 thread ms",
                                            "n threads ms", "ratio"))
    worst = 0.0
    for cores in core_sets:
        for loaded in (False, True):
            with tr.busy_load(cores, loaded):
                for size in sizes:
                    one, many = tr.pairs(
                        lambda single: bench_ms(build, size, cores, single, 0.3), runs)
                    a, b, r = tr.summary(one, many)
                    worst = max(worst, r)
                    print("%-6s %-6d %-6s %12.3f %12.3f %8.3f   load avg %s" % (
                        "%d^3" % size, tr.core_count(cores), "busy" if loaded else "quiet",
                        a, b, r, tr.load_average()))
                    sys.stdout.flush()
    print("largest ratio: %.3f" % worst)


def skimage_comparison(build):
    import numpy as np
    import skimage
    from skimage import measure
    n = 256
    c = np.cos(4 * np.pi * np.arange(n + 1) / n)
    grid = (c[:, None, None] + c[None, :, None] + c[None, None, :]).astype(np.float32)
    print("load average before: %.2f %.2f %.2f" % os.getloadavg())
    sk = {}
    for method in ("lewiner", "lorensen"):
        t, (v, f, _, _) = best_of(lambda: measure.marching_cubes(grid, 0.5, method=method))
        sk[method] = (t, len(v), len(f))
        print("scikit-image %s marching_cubes (%s): %.3f s, %d vertices, %d triangles"
              % (skimage.__version__, method, t, len(v), len(f)))
    out = subprocess.run(
        [os.path.join(build, "bench", "Isosurface_bench"), "--benchmark_filter=/256/",
         "--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true",
         "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    runs = json.loads(out)["benchmarks"]
    best = min((r for r in runs if r.get("aggregate_name") in ("mean", "median", "")
                or "aggregate_name" not in r), key=lambda r: r["real_time"])
    ours = best["real_time"] / 1000.0  # milliseconds to seconds
    print("NORIX create_isosurface: %.3f s, %d triangles" % (ours, int(best["triangles"])))
    ref = min(sk.values())[0]
    print("load average after: %.2f %.2f %.2f" % os.getloadavg())
    print("ratio scikit-image / NORIX = %.2f (above 1: NORIX is faster)" % (ref / ours))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build")
    # Small grids take a fraction of a millisecond, and on this kind of
    # machine one process in a few runs half as fast again as the next for
    # reasons of its own (placement, caches), whatever its thread count:
    # nine pairs keep such a process from setting the median.
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--sizes", default=",".join(str(s) for s in SIZES))
    parser.add_argument("--cores", default=" ".join(tr.core_sets()),
                        help="core sets (taskset lists) separated by spaces")
    parser.add_argument("--no-skimage", action="store_true")
    parser.add_argument("--no-threads", action="store_true")
    args = parser.parse_args()
    if not args.no_skimage:
        skimage_comparison(args.build)
    if not args.no_threads:
        thread_ratios(args.build, [int(s) for s in args.sizes.split(",")], args.cores.split(),
                      args.runs)


if __name__ == "__main__":
    main()
