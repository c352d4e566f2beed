#!/usr/bin/python3
"""Isosurface speed of NORIX against scikit-image on the same 256^3 grid.

Builds the grid of bench/Isosurface_bench.cpp (cos 4 pi x + cos 4 pi y +
cos 4 pi z at (i/n, j/n, k/n), n = 256, float32, level 0.5), times
scikit-image's marching_cubes on it (the default method and 'lorensen';
the faster counts), runs build/bench/Isosurface_bench for the same grid in
the same run, and prints both times, the triangle counts and the ratio.
The machine load is printed too: timings on a shared machine vary.

usage: tools/isosurface_speed.py [build-dir]
"""
import json
import os
import subprocess
import sys
import time

import numpy as np
import skimage
from skimage import measure


def best_of(f, repeats=3):
    best = None
    out = None
    for _ in range(repeats):
        t = time.perf_counter()
        out = f()
        t = time.perf_counter() - t
        best = t if best is None else min(best, t)
    return best, out


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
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


if __name__ == "__main__":
    main()
