#!/usr/bin/python3
"""The scene build next to scipy's cKDTree on the same atoms, in one run.

Runs build-rel/bench/SceneBuild_bench (a Release build of bench/; give
another path as the first argument, and benchmark options after it), then, for each of its cases, places the
same atoms with numpy (rock salt a = 5.64 A over [0, n]^3, or the 500 random
sites of the P 1 cell drawn by the same generator) and times cKDTree's
construction plus query_pairs at the bond length, one thread. Prints per
case: atoms and bonds of both sides, the build time against cKDTree (with
query_pairs returning its default set, and as an array), the ratio of the
build time to cKDTree's time with the array output (output_type='ndarray',
the faster of the two), and the peak memory the build added against the
memory of the built scene.

Configure the benchmark with
  cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build build-rel --target SceneBuild_bench

Library versions used for the figures in the notes: numpy and scipy of the
Debian packages python3-numpy and python3-scipy (printed at the start).
"""
import json
import os
import subprocess
import sys
import time

import numpy as np
import scipy
from scipy.spatial import cKDTree

SLACK = 2e-5  # the drawing range is widened by this much (fractional)


def rock_salt(n, a=5.64):
    """Na and Cl of rock salt with fractional coordinates in [0, n]."""
    k = np.arange(0, 2 * n + 1) / 2.0
    g = np.stack(np.meshgrid(k, k, k, indexing="ij"), -1).reshape(-1, 3)
    return g * a  # every half-cell point is Na or Cl


def lcg_sites(count=500, a=20.0, min_distance=1.5):
    """The random sites of the benchmark's P 1 cell (same generator)."""
    state = 20261217
    mask = (1 << 64) - 1
    sites = []

    def nxt():
        nonlocal state
        state = (state * 6364136223846793005 + 1442695040888963407) & mask
        return (state >> 11) / 9007199254740992.0

    while len(sites) < count:
        f = (nxt(), nxt(), nxt())
        clear = True
        for s in sites:
            d2 = 0.0
            for t in range(3):
                d = f[t] - s[t]
                d -= round(d)
                d2 += d * d * a * a
            if d2 < min_distance * min_distance:
                clear = False
                break
        if clear:
            sites.append(f)
    return np.array(sites)


def p1_cell(a=20.0):
    """Every image of the random sites inside [0, 1]^3 (inclusive)."""
    f = lcg_sites()
    out = []
    for t in np.array(np.meshgrid([-1, 0, 1], [-1, 0, 1], [-1, 0, 1])).T.reshape(-1, 3):
        g = f + t
        inside = np.all((g >= -SLACK) & (g <= 1 + SLACK), axis=1)
        out.append(g[inside])
    return np.concatenate(out) * a


def time_ckdtree(xyz, r, output_type):
    best = None
    pairs = 0
    for _ in range(3 if len(xyz) < 500000 else 1):
        t0 = time.perf_counter()
        tree = cKDTree(xyz)
        p = tree.query_pairs(r, output_type=output_type)
        t1 = time.perf_counter()
        pairs = len(p)
        best = t1 - t0 if best is None else min(best, t1 - t0)
    return best, pairs


CASES = {
    "rocksalt_5": (lambda: rock_salt(5), 3.0),
    "rocksalt_10": (lambda: rock_salt(10), 3.0),
    "rocksalt_23": (lambda: rock_salt(23), 3.0),
    "rocksalt_47": (lambda: rock_salt(47), 3.0),
    "p1_random_500": (p1_cell, 2.5),
}


UNIT_SECONDS = {"s": 1.0, "ms": 1e-3, "us": 1e-6, "ns": 1e-9}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    bench = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        here, "..", "..", "build-rel", "bench", "SceneBuild_bench")
    extra = sys.argv[2:]  # passed on, e.g. --benchmark_filter=rocksalt_23
    os.environ.setdefault("OMP_NUM_THREADS", "1")
    os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
    print("numpy %s, scipy %s" % (np.__version__, scipy.__version__))
    run = subprocess.run([bench, "--benchmark_format=json"] + extra, capture_output=True, text=True,
                         check=True)
    results = json.loads(run.stdout)["benchmarks"]
    head = ("%-24s %9s %9s %9s %10s %10s %10s %7s %8s %8s %6s"
            % ("case", "atoms", "bonds", "pairs", "build s", "kdtree s", "kd arr s", "ratio",
               "peak MB", "scene MB", "peak/"))
    print("(ratio: build time / cKDTree time with the array output)")
    print(head)
    others = []
    for b in results:
        build = b["real_time"] * UNIT_SECONDS[b.get("time_unit", "ns")]
        if "atoms" not in b:
            # Benchmarks of one step of the build (the polyhedra of a large
            # scene, ...) count no atoms or memory: listed after the table.
            others.append((b["name"], build, b.get("polyhedra")))
            continue
        name = b["name"].split("/")[1] if "/" in b["name"] else b["name"]
        key = name.replace("_octahedra", "")
        line = "%-24s %9d %9d" % (name, b["atoms"], b["bonds"])
        if key in CASES:
            make, r = CASES[key]
            xyz = make()
            t_set, pairs = time_ckdtree(xyz, r, "set")
            t_arr, _ = time_ckdtree(xyz, r, "ndarray")
            # The ratio against the array output: the set costs cKDTree
            # several times more at large sizes and would flatter the build.
            line += " %9d %10.3f %10.3f %10.3f %7.2f" % (pairs, build, t_set, t_arr,
                                                         build / t_arr)
        else:
            line += " %9s %10.3f %10s %10s %7s" % ("-", build, "-", "-", "-")
        line += " %8.1f %8.1f %6.2f" % (b["peak_MB"], b["scene_MB"], b["peak_ratio"])
        print(line)
    for name, seconds, polyhedra in others:
        print("%-40s %10.3f s%s" % (name, seconds,
                                    "" if polyhedra is None else ", %d polyhedra" % polyhedra))


if __name__ == "__main__":
    main()
