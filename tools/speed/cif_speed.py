#!/usr/bin/python3
"""Reading speed of the CIF reader against gemmi's read_small_structure.

Writes one CIF of 50,000 sites (P 1 21/c 1, coordinates and U_iso with
uncertainties, occupancies, and an anisotropic loop for every site), times
gemmi.read_small_structure on it (best of five), runs the benchmark
BM_ReadCifFile of build/bench/CifRead_bench on the same file, and prints
both speeds and their ratio, in processor time (what a busy machine does not
inflate much) and in elapsed time.

Each reader reads the file once in a fresh process, as a program that opens
a file does, five times over; the best run counts. (Reading again in the
same process would reuse memory that the first read had the system hand
over, which a first read never can.)

  /usr/bin/python3 tools/speed/cif_speed.py [BUILD_DIR]

Needs python3-gemmi and a build with Google Benchmark (make bench builds it).
"""
import json
import os
import random
import subprocess
import sys
import tempfile
import time

import gemmi

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def write_cif(path, sites=50000):
    rnd = random.Random(12345)
    elements = ["C", "O", "N", "Fe"]
    out = ["data_large", "_cell_length_a 40.123(4)", "_cell_length_b 50.234(5)",
           "_cell_length_c 60.345(6)", "_cell_angle_alpha 90", "_cell_angle_beta 101.25(3)",
           "_cell_angle_gamma 90", "_symmetry_space_group_name_H-M 'P 1 21/c 1'", "loop_",
           "_symmetry_equiv_pos_as_xyz", "'x, y, z'", "'-x, y+1/2, -z+1/2'", "'-x, -y, -z'",
           "'x, -y+1/2, z+1/2'", "loop_", "_atom_site_label", "_atom_site_type_symbol",
           "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
           "_atom_site_U_iso_or_equiv", "_atom_site_adp_type", "_atom_site_occupancy"]
    for i in range(sites):
        e = elements[i % 4]
        out.append("%s%d %s %.5f(%d) %.5f(%d) %.5f(%d) %.4f(%d) Uani 1" % (
            e, i + 1, e, rnd.random(), rnd.randint(1, 9), rnd.random(), rnd.randint(1, 9),
            rnd.random(), rnd.randint(1, 9), rnd.random() * 0.05, rnd.randint(1, 9)))
    out += ["loop_", "_atom_site_aniso_label"] + ["_atom_site_aniso_U_%s" % k for k in
                                                  ("11", "22", "33", "12", "13", "23")]
    for i in range(sites):
        u = [rnd.random() * 0.05 for _ in range(3)] + [rnd.uniform(-0.005, 0.005) for _ in range(3)]
        out.append("%s%d " % (elements[i % 4], i + 1) + " ".join("%.4f(3)" % v for v in u))
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")
    bench = os.path.join(build, "bench", "CifRead_bench")
    if not os.path.exists(bench):
        sys.exit("no %s: build the benchmarks first (make bench)" % bench)
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "large.cif")
        write_cif(path)
        size_mb = os.path.getsize(path) / 1e6
        gemmi_cpu = gemmi_wall = ours_cpu = ours_wall = float("inf")
        probe = ("import sys, time, gemmi\n"
                 "t, c = time.perf_counter(), time.process_time()\n"
                 "st = gemmi.read_small_structure(sys.argv[1])\n"
                 "print(time.process_time() - c, time.perf_counter() - t, len(st.sites))\n")
        env = dict(os.environ, NORIX_CIF_BENCH_FILE=path, OPENBLAS_NUM_THREADS="1")
        for _ in range(5):
            out = subprocess.run([sys.executable, "-c", probe, path], check=True,
                                 capture_output=True, text=True).stdout.split()
            assert int(out[2]) == 50000
            gemmi_cpu = min(gemmi_cpu, float(out[0]))
            gemmi_wall = min(gemmi_wall, float(out[1]))
            res = subprocess.run([bench, "--benchmark_filter=BM_ReadCifFile",
                                  "--benchmark_format=json", "--benchmark_min_time=0"],
                                 env=env, check=True, capture_output=True, text=True)
            run = [b for b in json.loads(res.stdout)["benchmarks"] if b.get("run_type") == "iteration"][0]
            assert run["iterations"] == 1
            ours_cpu = min(ours_cpu, run["cpu_time"] / 1e3)  # ms to s
            ours_wall = min(ours_wall, run["real_time"] / 1e3)
        # Again, reading over and over in one process (best of five).
        warm_probe = probe.replace("t, c =", "best = []\nfor _ in range(5):\n  t, c =").replace(
            "\nst =", "\n  st =").replace("print(time.process_time() - c, time.perf_counter() - t,",
                                           "  best.append((time.process_time() - c, time.perf_counter() - t))\nprint(min(best)[0], min(b[1] for b in best),")
        out = subprocess.run([sys.executable, "-c", warm_probe, path], check=True,
                             capture_output=True, text=True).stdout.split()
        gemmi_warm = float(out[0])
        res = subprocess.run([bench, "--benchmark_filter=BM_ReadCifFile", "--benchmark_format=json",
                              "--benchmark_repetitions=5"], env=env, check=True,
                             capture_output=True, text=True)
        ours_warm = min(b["cpu_time"] for b in json.loads(res.stdout)["benchmarks"]
                        if b.get("run_type") == "iteration") / 1e3
        best_cpu, best_wall = gemmi_cpu, gemmi_wall
    print("file: %.2f MB, 50000 sites" % size_mb)
    print("                                  processor time       elapsed time")
    print("gemmi %s read_small_structure: %7.1f ms %5.0f MB/s   %7.1f ms %5.0f MB/s" % (
        gemmi.__version__, best_cpu * 1e3, size_mb / best_cpu, best_wall * 1e3, size_mb / best_wall))
    print("NORIX readCIFfile:                %7.1f ms %5.0f MB/s   %7.1f ms %5.0f MB/s" % (
        ours_cpu * 1e3, size_mb / ours_cpu, ours_wall * 1e3, size_mb / ours_wall))
    print("speed ratio NORIX / gemmi: %.2f (processor time), %.2f (elapsed time)" % (
        best_cpu / ours_cpu, best_wall / ours_wall))
    print("read again in the same process (processor time): gemmi %.1f ms, NORIX %.1f ms, "
          "ratio %.2f" % (gemmi_warm * 1e3, ours_warm * 1e3, gemmi_warm / ours_warm))


if __name__ == "__main__":
    main()
