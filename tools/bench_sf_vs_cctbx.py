#!/usr/bin/python3
"""Times the structure-factor calculation against cctbx's direct summation
on the same structure, in one run, and prints the ratios.

Usage: tools/bench_sf_vs_cctbx.py [BUILD_DIR]   (default: build)

The structure: 200 sites of C, N and O at random general positions of
P 21 21 21 (cell 22 x 25 x 29 A, U_iso 0.02), form factors wk1995, X-rays
without dispersion, reflections to d = 0.8 A. cctbx computes
structure_factors(algorithm="direct") on its set of the asymmetric unit
(anomalous_flag=False); NORIX computes Crystal::CalcStructureFactors on its
own list (first index not negative), through bench/StructureFactor_bench,
on one thread and on all of them. Best of five runs each.

Written with python3-cctbx 2022.9 (Debian 12).
"""
import json
import os
import random
import subprocess
import sys
import tempfile
import time

from cctbx import crystal, miller, xray
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering, tiny_pse

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
CELL = (22.0, 25.0, 29.0, 90, 90, 90)
SYMBOL = "P 21 21 21"
D_MIN = 0.8
N_SITES = 200
U_ISO = 0.02


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")
    exe = os.path.join(build, "bench", "StructureFactor_bench")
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
    ms = miller.build_set(cs, anomalous_flag=False, d_min=D_MIN)

    best = 1e30
    for _ in range(5):
        t0 = time.perf_counter()
        xs.structure_factors(d_min=D_MIN, algorithm="direct").f_calc()
        best = min(best, time.perf_counter() - t0)
    # the same call on the prebuilt set, which is what NORIX times
    best_set = 1e30
    for _ in range(5):
        t0 = time.perf_counter()
        ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
        best_set = min(best_set, time.perf_counter() - t0)
    cctbx_s = min(best, best_set)

    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        path = f.name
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
    try:
        env = dict(os.environ, NORIX_SF_BENCH_INPUT=path, OPENBLAS_NUM_THREADS="1")
        out = subprocess.run([exe, "--benchmark_filter=BM_StructureFactors",
                              "--benchmark_repetitions=5", "--benchmark_format=json"],
                             env=env, check=True, capture_output=True, text=True).stdout
    finally:
        os.unlink(path)
    runs = json.loads(out)["benchmarks"]
    times = {}
    for r in runs:
        if r.get("run_type") != "iteration":
            continue
        key = r["name"].split("/")[1]
        ms_ = r["real_time"] / 1000.0 if r["time_unit"] == "ms" else r["real_time"] / 1e9
        times[key] = min(times.get(key, 1e30), ms_)
        threads = int(r.get("threads", 0)) if key == "0" else None
        if threads:
            times["nthreads"] = threads
        times["refl"] = int(r.get("reflections", 0))
    one, all_ = times["1"], times["0"]
    print("structure: %d sites, %s, d_min %.2f A" % (N_SITES, SYMBOL, D_MIN))
    print("cctbx direct summation: %d reflections, %.3f s" % (ms.size(), cctbx_s))
    print("NORIX, 1 thread:        %d reflections, %.3f s  (%.2f x cctbx's time)"
          % (times["refl"], one, one / cctbx_s))
    print("NORIX, %d threads:       %d reflections, %.3f s  (%.2f x cctbx's time)"
          % (times.get("nthreads", 0), times["refl"], all_, all_ / cctbx_s))


if __name__ == "__main__":
    main()
