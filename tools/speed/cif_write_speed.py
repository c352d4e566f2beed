#!/usr/bin/python3
"""The CIF writer at scale, in one run, with ratios.

(a) bench/CifWrite_bench: writing 100,000 and 1,000,000 sites of a P 1 cell
    to /dev/null (BM_WriteCif). The writer should be linear: the ratio of
    the million to the hundred thousand, of the median elapsed and of the
    median processor times (of the whole process: the rows of a large phase
    are made on several threads), is printed (goal: at most 11). Then the
    output step of the road as it runs (BM_SaveCifOfBuiltScene): the "-o"
    command on the rock-salt supercells of 97,336 and 1,000,000 sites, read
    and built as the road builds them, writing into a file.
(b) The million-site road with CIF output: the P 1 rock-salt supercell of
    tools/speed/large_cell_speed.py (n = 50, 1,000,000 sites) through

      NORIX   `NORIX-gui -nogui -i million.cif -o out.cif`: start-up, CIF
              read, scene build (atoms, Na-Cl bonds up to 3 A, octahedra),
              CIF write, shut-down;
      Python  one process that reads the CIF with gemmi.read_small_structure,
              finds every pair up to 3 A with scipy's periodic cKDTree and
              writes the structure as CIF with gemmi (make_cif_block).

    Both sides alternate, each in a fresh process; elapsed time, processor
    time and peak memory come from the processes' own resource usage. The
    ratio NORIX / Python of the median elapsed times is printed (goal: at
    most 0.4).

  taskset -c 2-7 /usr/bin/python3 tools/speed/cif_write_speed.py [BUILD_DIR] [--runs N]
      [--bench-repetitions N] [--cell N]

BUILD_DIR (default build/) must hold bin/NORIX-gui and bench/CifWrite_bench
of a build without sanitizers (RelWithDebInfo or Release). Needs
python3-gemmi and python3-scipy.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

import large_cell_speed as lc

# The read and pair search of large_cell_speed.py's Python side, then the
# CIF written as gemmi writes it (its path the third argument).
PYTHON_SIDE = lc.PYTHON_SIDE.replace(
    "print(len(st.sites)", "st.make_cif_block().write_file(sys.argv[3])\nprint(len(st.sites)", 1)
assert "write_file" in PYTHON_SIDE


def bench_ratio(bench, repetitions, name="BM_WriteCif"):
    """Median elapsed and processor ms of each argument of benchmark `name`."""
    res = subprocess.run([bench, "--benchmark_filter=^%s/" % name,
                          "--benchmark_repetitions=%d" % repetitions,
                          "--benchmark_format=json"], check=True, capture_output=True, text=True)
    real, cpu = {}, {}
    for b in json.loads(res.stdout)["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        size = int(b["run_name"].split("/")[1])
        real.setdefault(size, []).append(b["real_time"])
        cpu.setdefault(size, []).append(b["cpu_time"])
    return ({k: statistics.median(v) for k, v in real.items()},
            {k: statistics.median(v) for k, v in cpu.items()})


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=os.path.join(lc.ROOT, "build"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--bench-repetitions", type=int, default=5)
    parser.add_argument("--cell", type=int, default=50,
                        help="supercell size n of (b): 8 n^3 sites")
    args = parser.parse_args()
    gui = os.path.join(args.build, "bin", "NORIX-gui")
    bench = os.path.join(args.build, "bench", "CifWrite_bench")
    for path in (gui, bench):
        if not os.path.exists(path):
            raise SystemExit("no %s: build it first" % path)
    import gemmi
    import scipy
    print("gemmi %s, scipy %s" % (gemmi.__version__, scipy.__version__))
    rows = []

    real, cpu = bench_ratio(bench, args.bench_repetitions)
    small, large = min(real), max(real)
    rows.append(("(a) CIF write of %d sites, elapsed / processor" % small,
                 "%.1f / %.1f" % (real[small], cpu[small]), "ms"))
    rows.append(("    CIF write of %d sites, elapsed / processor" % large,
                 "%.1f / %.1f" % (real[large], cpu[large]), "ms"))
    rows.append(("    ratio, elapsed (goal <= 11)", "%.2f" % (real[large] / real[small]), ""))
    rows.append(("    ratio, processor (goal <= 11)", "%.2f" % (cpu[large] / cpu[small]), ""))
    real, cpu = bench_ratio(bench, args.bench_repetitions, "BM_SaveCifOfBuiltScene")
    for n in sorted(real):
        rows.append(("    road's output step, %d sites, elapsed / processor" % (8 * n ** 3),
                     "%.1f / %.1f" % (real[n], cpu[n]), "ms"))

    with tempfile.TemporaryDirectory() as tmp:
        env = lc.norix_env(os.path.join(tmp, "pref"))
        source = os.path.join(tmp, "million.cif")
        sites = lc.write_supercell(source, args.cell)
        out_n, out_p = os.path.join(tmp, "norix.cif"), os.path.join(tmp, "python.cif")
        n_wall, n_cpu, n_mem, p_wall, p_cpu, p_mem = [], [], [], [], [], []
        for k in range(args.runs):
            # The side that goes first changes from run to run.
            for side in ((0, 1) if k % 2 == 0 else (1, 0)):
                if side == 0:
                    _, wall, used, mem = lc.run([gui, "-nogui", "-i", source, "-o", out_n], env)
                    n_wall.append(wall)
                    n_cpu.append(used)
                    n_mem.append(mem)
                else:
                    _, wall, used, mem = lc.run([sys.executable, "-c", PYTHON_SIDE, source,
                                                 str(lc.BOND), out_p])
                    p_wall.append(wall)
                    p_cpu.append(used)
                    p_mem.append(mem)
        for path in (out_n, out_p):
            if os.path.getsize(path) == 0:
                raise SystemExit("%s is empty" % path)
        med = statistics.median
        rows.append(("(b) %d sites read, built and written as CIF: NORIX elapsed" % sites,
                     "%.3f" % med(n_wall), "s"))
        rows.append(("    gemmi + periodic cKDTree + gemmi CIF write, elapsed",
                     "%.3f" % med(p_wall), "s"))
        rows.append(("    NORIX / Python elapsed (goal <= 0.4)",
                     "%.3f" % (med(n_wall) / med(p_wall)), ""))
        rows.append(("    processor time NORIX / Python",
                     "%.3f / %.3f" % (med(n_cpu), med(p_cpu)), "s"))
        rows.append(("    peak memory NORIX / Python", "%.0f / %.0f" % (med(n_mem), med(p_mem)),
                     "MB"))

    width = max(len(r[0]) for r in rows)
    for label, value, unit in rows:
        print("%-*s %16s %s" % (width, label, value, unit))


if __name__ == "__main__":
    main()
