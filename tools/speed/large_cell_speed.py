#!/usr/bin/python3
"""A large cell through the batch road, next to gemmi and scipy, in one run.

Writes P 1 rock-salt supercells (n x n x n conventional cells of a = 5.64 A,
8 n^3 sites as their own labelled sites) and measures, each side in a fresh
process on the same file:

  NORIX   `NORIX-gui -nogui -i FILE`: start-up, CIF read, scene build (atoms
          of the cell with the default Na-Cl bond rule, up to 3 A, with its
          octahedra) and shut-down;
  Python  one process that reads the CIF with gemmi.read_small_structure and
          finds every Na-Cl pair up to 3 A with scipy's periodic cKDTree
          (query_pairs with output_type='ndarray').

Elapsed time, processor time and peak resident memory come from the
processes' own resource usage (wait4). Every figure is the median of the
runs; both sides alternate within one run of this script, so a busy
machine slows both alike. Then:

  - the same road with its CIF output (-o out.cif), peak memory only;
  - the 1,000,000-site cell (n = 50) through the same road (NORIX only),
    with its peak memory per drawn atom, without and with the CIF output;
  - octahedra inside a large build: bench/SceneBuild_bench's rocksalt_47
    and rocksalt_47_octahedra, the difference per octahedron;
  - the batch start-up on data/examples/NaCl.cif: processor time against
    elapsed time.

With --scaling, the batch road alone runs on larger and larger cells
(default 1,000,000 and 2,985,984 sites, n = 50 and 72) and prints per cell
the atoms, bonds and polyhedra of its count line, any line that says the
bonds were not searched, the median elapsed time per site against the
first cell's (goal at 3,000,000 sites: at most 1.2) and the peak memory per
drawn atom.

With --threads, each cell size instead runs the batch road on one thread
and on n threads on sets of 1, 2 and 6 cores (taskset), quiet and with every
core of the set busy with other work, in alternating pairs
(tools/speed/thread_ratio.py), and prints the ratio n threads / one thread of the
median elapsed times (goal: at most 1.05) with the processor times.

  taskset -c 2-7 /usr/bin/python3 tools/speed/large_cell_speed.py [BUILD_DIR] [--runs N]
  /usr/bin/python3 tools/speed/large_cell_speed.py [BUILD_DIR] --threads [--runs N]
      [--cells 23,50] [--cores "7 6-7 2-7"]
  taskset -c 2-7 /usr/bin/python3 tools/speed/large_cell_speed.py [BUILD_DIR] --scaling
      [--runs N] [--cells 50,72]

BUILD_DIR (default build/) must hold bin/NORIX-gui and bench/SceneBuild_bench
of a build without sanitizers (RelWithDebInfo or Release). Needs
python3-gemmi and python3-scipy.
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

import thread_ratio as tr

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
A = 5.64  # conventional rock-salt cell (A)
BOND = 3.0  # the default Na-Cl rule reaches 3 A

NA = ((0, 0, 0), (0, 0.5, 0.5), (0.5, 0, 0.5), (0.5, 0.5, 0))
CL = ((0.5, 0.5, 0.5), (0.5, 0, 0), (0, 0.5, 0), (0, 0, 0.5))


def write_supercell(path, n):
    """P 1 rock salt of n^3 conventional cells, every atom its own site."""
    with open(path, "w") as f:
        f.write("data_rocksalt_%d\n" % n)
        for axis in "abc":
            f.write("_cell_length_%s %.4f\n" % (axis, A * n))
        for angle in ("alpha", "beta", "gamma"):
            f.write("_cell_angle_%s 90\n" % angle)
        f.write("_symmetry_space_group_name_H-M 'P 1'\n_symmetry_Int_Tables_number 1\n")
        f.write("loop_\n_symmetry_equiv_pos_as_xyz\n'x, y, z'\n")
        f.write("loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
                "_atom_site_fract_y\n_atom_site_fract_z\n")
        rows = []
        k = 0
        for i in range(n):
            for j in range(n):
                for m in range(n):
                    for symbol, sites in (("Na", NA), ("Cl", CL)):
                        for s in sites:
                            k += 1
                            rows.append("%s%d %s %.7f %.7f %.7f\n" % (
                                symbol, k, symbol, (i + s[0]) / n, (j + s[1]) / n,
                                (m + s[2]) / n))
                    if len(rows) > 65536:
                        f.write("".join(rows))
                        rows = []
        f.write("".join(rows))
    return 8 * n ** 3


PYTHON_SIDE = r"""
import sys
import gemmi
import numpy as np
from scipy.spatial import cKDTree
st = gemmi.read_small_structure(sys.argv[1])
frac = np.array([[s.fract.x, s.fract.y, s.fract.z] for s in st.sites])
na = np.array([s.type_symbol == 'Na' for s in st.sites])
a = np.array([st.cell.a, st.cell.b, st.cell.c])
xyz = (frac - np.floor(frac)) * a
tree = cKDTree(xyz, boxsize=a)
pairs = tree.query_pairs(float(sys.argv[2]), output_type='ndarray')
mixed = na[pairs[:, 0]] != na[pairs[:, 1]]
print(len(st.sites), int(mixed.sum()))
"""


def run_full(argv, env=None):
    """Runs a process to its end; returns (stdout, stderr, elapsed s, processor s, peak MB)."""
    t0 = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    chunks = []
    while True:
        block = proc.stdout.read(65536)
        if not block:
            break
        chunks.append(block)
    err = proc.stderr.read()
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - t0
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.stderr.write(err.decode(errors="replace"))
        raise SystemExit("%s failed (%d)" % (" ".join(argv), proc.returncode))
    cpu = usage.ru_utime + usage.ru_stime
    return (b"".join(chunks).decode(errors="replace"), err.decode(errors="replace"), elapsed,
            cpu, usage.ru_maxrss / 1024.0)


def run(argv, env=None):
    """Runs a process to its end; returns (stdout, elapsed s, processor s, peak MB)."""
    out, _, elapsed, cpu, peak = run_full(argv, env)
    return out, elapsed, cpu, peak


def drawn_atoms(text):
    """Atoms drawn, from the count line of the build report."""
    m = re.findall(r"(\d+)\s+atoms", text)
    return int(m[-1]) if m else -1


def counts(text):
    """(atoms, bonds, polyhedra) of the count line of the build report."""
    m = re.findall(r"(\d+) atoms, (\d+) bonds, (\d+) polyhedra", text)
    return tuple(int(v) for v in m[-1]) if m else (-1, -1, -1)


def site_scaling(gui, cells, runs, env):
    """The batch road on cells of growing size: bonds, time per site, memory.

    The cells take turns within each round, so that a load that changes
    during the script slows every size alike."""
    print("batch road by cell size, medians of %d runs" % runs)
    print("%-9s %9s %9s %9s %9s %11s %7s %9s %8s  %s" % (
        "sites", "atoms", "bonds", "polyhedra", "elapsed", "us per site", "ratio", "peak MB",
        "kB/atom", "refusals"))
    with tempfile.TemporaryDirectory() as tmp:
        paths, sites = [], []
        for n in cells:
            paths.append(os.path.join(tmp, "cell%d.cif" % n))
            sites.append(write_supercell(paths[-1], n))
        walls = [[] for _ in cells]
        mems = [[] for _ in cells]
        found = [(-1, -1, -1)] * len(cells)
        refusals = ["none"] * len(cells)
        for _ in range(runs):
            for i, path in enumerate(paths):
                out, err, wall, cpu, mem = run_full([gui, "-nogui", "-i", path], env)
                found[i] = counts(out)
                walls[i].append(wall)
                mems[i].append(mem)
                refusals[i] = " ".join(line for line in (out + err).splitlines()
                                       if "not searched" in line) or "none"
        first = median(walls[0]) / sites[0]
        for i in range(len(cells)):
            per_site = median(walls[i]) / sites[i]
            print("%-9d %9d %9d %9d %9.2f %11.3f %7.3f %9.0f %8.3f  %s" % (
                sites[i], found[i][0], found[i][1], found[i][2], median(walls[i]),
                per_site * 1e6, per_site / first, median(mems[i]),
                median(mems[i]) * 1024.0 / max(found[i][0], 1), refusals[i]))


def norix_env(prefdir):
    env = dict(os.environ)
    env["NORIX_PREF"] = prefdir
    for key in ("OPENBLAS_NUM_THREADS", "GOTO_NUM_THREADS"):
        env.pop(key, None)  # the program chooses its own
    return env


def median(values):
    return statistics.median(values)


def thread_ratios(gui, cells, core_sets, runs):
    """The batch road on one thread and on n threads, per cell and core set."""
    print("n threads / one thread of the batch road, medians of %d alternating pairs "
          "(goal <= 1.05)" % runs)
    print("%-9s %-6s %-6s %10s %10s %7s %10s %10s %9s" % (
        "sites", "cores", "load", "1 thr s", "n thr s", "ratio", "1 thr cpu", "n thr cpu",
        "n thr MB"))
    worst = 0.0
    with tempfile.TemporaryDirectory() as tmp:
        pref = os.path.join(tmp, "pref")
        for n in cells:
            path = os.path.join(tmp, "cell%d.cif" % n)
            sites = write_supercell(path, n)
            for cores in core_sets:
                for loaded in (False, True):
                    cpu = {True: [], False: []}
                    mem = []

                    def measure(single):
                        env = tr.thread_env(norix_env(pref), single)
                        _, wall, used, peak = run(["taskset", "-c", cores, gui, "-nogui", "-i",
                                                   path], env)
                        cpu[single].append(used)
                        if not single:
                            mem.append(peak)
                        return wall

                    with tr.busy_load(cores, loaded):
                        one, many = tr.pairs(measure, runs)
                    a, b, r = tr.summary(one, many)
                    worst = max(worst, r)
                    print("%-9d %-6d %-6s %10.3f %10.3f %7.3f %10.3f %10.3f %9.0f   load avg %s" % (
                        sites, tr.core_count(cores), "busy" if loaded else "quiet", a, b, r,
                        median(cpu[True]), median(cpu[False]), median(mem), tr.load_average()))
                    sys.stdout.flush()
            os.remove(path)
    print("largest ratio: %.3f" % worst)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--million-runs", type=int, default=3)
    parser.add_argument("--threads", action="store_true",
                        help="one thread against n threads instead of the comparison")
    parser.add_argument("--scaling", action="store_true",
                        help="the batch road on larger and larger cells instead of the comparison")
    parser.add_argument("--cells", default=None,
                        help="supercell sizes n (8 n^3 sites) of --threads (23,50) or "
                             "--scaling (50,72)")
    parser.add_argument("--cores", default=" ".join(tr.core_sets()),
                        help="core sets of --threads (taskset lists) separated by spaces")
    args = parser.parse_args()
    if args.threads or args.scaling:
        gui = os.path.join(args.build, "bin", "NORIX-gui")
        if not os.path.exists(gui):
            raise SystemExit("no %s: build it first" % gui)
        cells = [int(c) for c in (args.cells or ("23,50" if args.threads else "50,72")).split(",")]
        if args.scaling:
            with tempfile.TemporaryDirectory() as tmp:
                site_scaling(gui, cells, args.runs, norix_env(os.path.join(tmp, "pref")))
        else:
            thread_ratios(gui, cells, args.cores.split(), args.runs)
        return
    gui = os.path.join(args.build, "bin", "NORIX-gui")
    bench = os.path.join(args.build, "bench", "SceneBuild_bench")
    for path in (gui, bench):
        if not os.path.exists(path):
            raise SystemExit("no %s: build it first" % path)
    import gemmi
    import scipy
    print("gemmi %s, scipy %s; %d runs each, medians" % (gemmi.__version__, scipy.__version__,
                                                         args.runs))
    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        pref = os.path.join(tmp, "pref")
        env = norix_env(pref)
        big = os.path.join(tmp, "big.cif")
        sites = write_supercell(big, 23)
        n_wall, n_cpu, n_mem, p_wall, p_cpu, p_mem = [], [], [], [], [], []
        drawn = pairs = -1
        for _ in range(args.runs):
            out, wall, cpu, mem = run([gui, "-nogui", "-i", big], env)
            drawn = drawn_atoms(out)
            n_wall.append(wall)
            n_cpu.append(cpu)
            n_mem.append(mem)
            out, wall, cpu, mem = run([sys.executable, "-c", PYTHON_SIDE, big, str(BOND)])
            pairs = int(out.split()[1])
            p_wall.append(wall)
            p_cpu.append(cpu)
            p_mem.append(mem)
        rows.append(("(a) %d-site P 1 CIF, NORIX elapsed" % sites, median(n_wall), "s"))
        rows.append(("    gemmi + periodic cKDTree (%d Na-Cl pairs) elapsed" % pairs,
                     median(p_wall), "s"))
        rows.append(("    NORIX / Python elapsed (target <= 0.5)",
                     median(n_wall) / median(p_wall), ""))
        rows.append(("    NORIX processor time", median(n_cpu), "s"))
        rows.append(("    Python processor time", median(p_cpu), "s"))
        rows.append(("    NORIX peak memory", median(n_mem), "MB"))
        rows.append(("    Python peak memory", median(p_mem), "MB"))
        rows.append(("    atoms drawn", drawn, ""))
        rows.append(("    NORIX peak per drawn atom (target <= 0.9)",
                     median(n_mem) * 1024.0 / max(drawn, 1), "kB"))
        o_mem = [run([gui, "-nogui", "-i", big, "-o", os.path.join(tmp, "out.cif")], env)[3]
                 for _ in range(args.runs)]
        rows.append(("    the same with -o out.cif, peak per drawn atom (target <= 0.9)",
                     median(o_mem) * 1024.0 / max(drawn, 1), "kB"))

        os.remove(big)
        million = os.path.join(tmp, "million.cif")
        sites = write_supercell(million, 50)
        m_wall, m_mem = [], []
        for _ in range(args.million_runs):
            out, wall, cpu, mem = run([gui, "-nogui", "-i", million], env)
            drawn = drawn_atoms(out)
            m_wall.append(wall)
            m_mem.append(mem)
        rows.append(("(b) %d sites, NORIX elapsed (target < 10)" % sites, median(m_wall), "s"))
        rows.append(("    NORIX peak memory (target < 1536)", median(m_mem), "MB"))
        rows.append(("    atoms drawn", drawn, ""))
        rows.append(("    NORIX peak per drawn atom (target <= 0.9)",
                     median(m_mem) * 1024.0 / max(drawn, 1), "kB"))
        o_mem = []
        for _ in range(args.million_runs):
            o_mem.append(run([gui, "-nogui", "-i", million, "-o",
                              os.path.join(tmp, "out.cif")], env)[3])
            os.remove(os.path.join(tmp, "out.cif"))
        rows.append(("    the same with -o out.cif, peak per drawn atom (target <= 0.9)",
                     median(o_mem) * 1024.0 / max(drawn, 1), "kB"))
        os.remove(million)

        res = subprocess.run([bench, "--benchmark_filter=rocksalt_47",
                              "--benchmark_repetitions=%d" % max(3, args.runs // 2),
                              "--benchmark_format=json"], env=env, check=True,
                             capture_output=True, text=True)
        times = {}
        polyhedra = 0
        for b in json.loads(res.stdout)["benchmarks"]:
            if b.get("run_type") != "iteration":
                continue
            name = [part for part in b["run_name"].split("/") if part.startswith("rocksalt")][0]
            times.setdefault(name, []).append(b["real_time"])  # ms
            if name.endswith("octahedra"):
                polyhedra = int(b["polyhedra"])
        plain = median(times["rocksalt_47"])
        octa = median(times["rocksalt_47_octahedra"])
        rows.append(("(c) rocksalt 0..47 build", plain / 1e3, "s"))
        rows.append(("    the same with octahedra (%d)" % polyhedra, octa / 1e3, "s"))
        rows.append(("    per octahedron (target <= 5)",
                     (octa - plain) * 1e3 / max(polyhedra, 1), "us"))

        nacl = os.path.join(ROOT, "data", "examples", "NaCl.cif")
        s_wall, s_cpu = [], []
        for _ in range(max(args.runs, 5)):
            out, wall, cpu, mem = run([gui, "-nogui", "-i", nacl], env)
            s_wall.append(wall)
            s_cpu.append(cpu)
        rows.append(("(d) NaCl batch start-up elapsed", median(s_wall), "s"))
        rows.append(("    processor time", median(s_cpu), "s"))
        ratios = [c / w for c, w in zip(s_cpu, s_wall)]
        rows.append(("    processor / elapsed (target <= 1.2)", median(ratios), ""))

    width = max(len(r[0]) for r in rows)
    for label, value, unit in rows:
        text = ("%d" % value) if isinstance(value, int) else ("%.3f" % value)
        print("%-*s %12s %s" % (width, label, text, unit))


if __name__ == "__main__":
    main()
