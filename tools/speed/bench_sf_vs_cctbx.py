#!/usr/bin/python3
"""Times the structure-factor calculation against cctbx's direct summation
on the same structure and the same reflections, in one run, and prints the
ratio.

Usage: tools/speed/bench_sf_vs_cctbx.py [BUILD_DIR] [--pairs N (5)] [--cores 0,1]

The structure: 200 sites of C, N and O at random general positions of
P 21 21 21 (cell 22 x 25 x 29 A, U_iso 0.02), form factors wk1995, X-rays
without dispersion, reflections to d = 0.8 A. NORIX builds its own list
(symmetry-independent reflections whose first index is not negative, so a
reflection and its Friedel mate are both there) through
bench/StructureFactor_bench, which also writes the indices of that list;
cctbx then computes structure_factors(algorithm="direct") on a miller set
of exactly those indices, so both sides sum the same reflections. The two
are timed in alternating pairs on the same cores (taskset), NORIX on one
thread, quiet and with every core of the set busy with other work, and the
medians of the pairs are printed with their ratio.

Written with python3-cctbx 2022.9 (Debian 12).
"""
import argparse
import json
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

from cctbx import crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering, tiny_pse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import thread_ratio as tr  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
CELL = (22.0, 25.0, 29.0, 90, 90, 90)
SYMBOL = "P 21 21 21"
D_MIN = 0.8
N_SITES = 200
U_ISO = 0.02


def write_input(path, cs, elements, sites):
    with open(path, "w") as f:
        f.write("cell {} {} {} {} {} {}\n".format(*CELL))
        ops = [op.as_xyz() for op in cs.space_group().all_ops()]
        f.write("ops {}\n".format(len(ops)))
        for op in ops:
            f.write(op + "\n")
        f.write("elements {}\n".format(len(elements)))
        for el in elements:
            g = xray_scattering.wk1995(el, True).fetch()
            f.write("{} {} {} {} {}\n".format(
                el, tiny_pse.table(el).atomic_number(),
                " ".join(repr(v) for v in g.array_of_a()),
                " ".join(repr(v) for v in g.array_of_b()), repr(g.c())))
        f.write("sites {}\n".format(len(sites)))
        for el, x, y, z in sites:
            f.write("{} {!r} {!r} {!r} 1.0 4 {!r}\n".format(el, x, y, z, U_ISO))
        f.write("dmin {}\n".format(D_MIN))


def norix_seconds(exe, env, cores):
    """One benchmark process on one thread: seconds per calculation, reflections."""
    out = subprocess.run(["taskset", "-c", cores, exe, "--benchmark_filter=BM_StructureFactors/1/",
                          "--benchmark_format=json"],
                         env=env, check=True, capture_output=True, text=True).stdout
    run = [r for r in json.loads(out)["benchmarks"]
           if r.get("run_type", "iteration") == "iteration"][0]
    scale = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[run["time_unit"]]
    return run["real_time"] * scale, int(run["reflections"])


def cctbx_seconds(ms, xs, cores):
    """One direct summation of cctbx on the given set, on the given cores."""
    os.sched_setaffinity(0, tr.core_list(cores))
    t0 = time.perf_counter()
    ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
    return time.perf_counter() - t0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build"))
    parser.add_argument("--pairs", type=int, default=5)
    parser.add_argument("--cores", default="0,1")
    args = parser.parse_args()
    exe = os.path.join(args.build, "bench", "StructureFactor_bench")
    if not os.path.exists(exe):
        sys.exit("no " + exe + ": build the benchmarks first (make build)")

    rng = random.Random(11)
    elements = ["C", "N", "O"]
    sites = [(elements[i % 3], rng.random(), rng.random(), rng.random()) for i in range(N_SITES)]
    cs = crystal.symmetry(unit_cell=CELL, space_group_symbol=SYMBOL)
    scatterers = flex.xray_scatterer()
    for i, (el, x, y, z) in enumerate(sites):
        sc = xray.scatterer(label="%s%d" % (el, i), site=(x, y, z), u=U_ISO)
        sc.scattering_type = el
        scatterers.append(sc)
    xs = xray.structure(crystal_symmetry=cs, scatterers=scatterers)
    xs.scattering_type_registry(table="wk1995")

    tmp = tempfile.mkdtemp()
    inp, hkl = os.path.join(tmp, "model.txt"), os.path.join(tmp, "hkl.txt")
    try:
        write_input(inp, cs, elements, sites)
        env = dict(tr.thread_env(None, True), NORIX_SF_BENCH_INPUT=inp)
        subprocess.run([exe, "--benchmark_filter=BM_ReflectionList"],
                       env=dict(env, NORIX_SF_BENCH_HKL_OUT=hkl), check=True, capture_output=True)
        indices = flex.miller_index()
        with open(hkl) as f:
            for line in f:
                h, k, l = (int(v) for v in line.split())
                indices.append((h, k, l))
        ms = miller.set(cs, indices, anomalous_flag=True)
        print("structure: %d sites, %s, d_min %.2f A; cores %s" % (N_SITES, SYMBOL, D_MIN, args.cores))
        print("the same %d reflections on both sides (cctbx's asymmetric unit without "
              "Friedel mates would hold %d)" % (ms.size(),
                                                miller.build_set(cs, False, d_min=D_MIN).size()))
        saved = os.sched_getaffinity(0)
        worst = 0.0
        for loaded in (False, True):
            ours, theirs = [], []
            with tr.busy_load(args.cores, loaded):
                for _ in range(args.pairs):
                    t, n = norix_seconds(exe, env, args.cores)
                    if n != ms.size():
                        sys.exit("the benchmark summed %d reflections, its list held %d" % (n, ms.size()))
                    ours.append(t)
                    theirs.append(cctbx_seconds(ms, xs, args.cores))
                    os.sched_setaffinity(0, saved)
            a, b = statistics.median(ours), statistics.median(theirs)
            worst = max(worst, a / b)
            print("%-5s NORIX 1 thread %.3f s, cctbx %.3f s: %.2f x cctbx's time "
                  "(medians of %d pairs, load avg %s)" % ("busy" if loaded else "quiet", a, b, a / b,
                                                          args.pairs, tr.load_average()))
        print("largest ratio: %.2f" % worst)
    finally:
        for p in (inp, hkl):
            if os.path.exists(p):
                os.unlink(p)
        os.rmdir(tmp)


if __name__ == "__main__":
    main()
