#!/usr/bin/python3
"""Reading time of every real CIF against gemmi's read_small_structure, in process.

For each CIF of the shared test data and of the project's own fixtures
(tests/data, every .cif and .mcif below it), or of the folders and files
given, times gemmi's reading of it into a small structure
(read_small_structure; for a file of several data blocks gemmi.cif.read and
make_small_structure_from_block for each block) in this Python process, and
the benchmark BM_ReadCifFile of BUILD/bench/CifRead_bench on the same file
(Google Benchmark's repeated reads in its own process). The two sides
alternate in pairs, file by file and within a file (the side that goes
first alternates too), so that a change in the machine's load reaches both
alike. Each side times a batch of reads of about 0.05 s and takes the mean
read of the batch; each side's time of a file is the median over the
pairs. Prints both
times, in processor time and elapsed, their ratios NORIX / gemmi, and the
worst ratio over all files. A ratio of at most 1 means NORIX reads the file
as fast as gemmi or faster.

  /usr/bin/python3 tools/speed/real_cif_speed.py [--build BUILD_DIR] [--pairs N]
      [--cores N] [--load N] [--linear] [PATH ...]

--cores N pins this script and both readers to N processors (the last N of
those it may use), as taskset does; --load N starts N busy processes on the
same processors for the run (a loaded machine). --linear also prints the
reader's cost per site at 100,000 and 1,000,000 sites (BM_ReadCifSites,
median of the pairs) and their ratio.

Files gemmi cannot read, or that NORIX refuses, are listed and skipped.
Needs python3-gemmi and a Release build with Google Benchmark
(cmake -DCMAKE_BUILD_TYPE=Release, target CifRead_bench).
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

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SHARED = next((p for p in (os.path.join(os.path.dirname(ROOT), "shared", "testdata", "cif"),
                           "/work/shared/testdata/cif") if os.path.isdir(p)), "")
FIXTURES = os.path.join(ROOT, "tests", "data")


def gemmi_reader(path):
    blocks = len(gemmi.cif.read(path))
    if blocks == 1:
        return gemmi.read_small_structure
    # read_small_structure takes one block: the same for each block
    return lambda p: [gemmi.make_small_structure_from_block(b) for b in gemmi.cif.read(p)]


def gemmi_seconds(read, path, batch=0.05):
    """Processor and elapsed time of one read: the mean over reads that fill
    about `batch` seconds, as Google Benchmark times the other side (a pause
    of the machine during the batch weighs alike on both)."""
    count = 0
    c, t = time.process_time(), time.perf_counter()
    while count < 5 or time.perf_counter() - t < batch:
        read(path)
        count += 1
    return (time.process_time() - c) / count, (time.perf_counter() - t) / count


def run_bench(bench, args, env=None):
    res = subprocess.run([bench, "--benchmark_format=json"] + args,
                         env=dict(os.environ, OPENBLAS_NUM_THREADS="1", **(env or {})),
                         capture_output=True, text=True)
    if res.returncode != 0:
        return None
    try:
        runs = json.loads(res.stdout)["benchmarks"]
    except (ValueError, KeyError):
        sys.exit("the benchmark's output is not JSON: %r" % res.stdout[:200])
    runs = [b for b in runs if b.get("run_type") == "iteration"]
    if not runs or any(b.get("error_occurred") for b in runs):
        return None
    return runs


def norix_seconds(bench, path, batch=0.05):
    """Processor and elapsed time of one read (the mean over Google
    Benchmark's iterations of about `batch` seconds)."""
    runs = run_bench(bench, ["--benchmark_filter=^BM_ReadCifFile$", "--benchmark_min_time=%g" % batch],
                     {"NORIX_CIF_BENCH_FILE": path})
    if runs is None:
        return None
    return runs[0]["cpu_time"] / 1e3, runs[0]["real_time"] / 1e3  # ms to s


def pin(cores):
    allowed = sorted(os.sched_getaffinity(0))
    chosen = set(allowed[-cores:])
    os.sched_setaffinity(0, chosen)
    return chosen


def start_load(count, cpus):
    busy = "import os\nos.sched_setaffinity(0, %r)\nwhile True:\n    pass\n" % sorted(cpus)
    return [subprocess.Popen([sys.executable, "-c", busy]) for _ in range(count)]


def linear(bench, pairs):
    """Cost per site (us, processor time) at 100,000 and 1,000,000 sites,
    median over the pairs: reads after a first one in the benchmark's
    process (BM_ReadCifSites), and the first read of a file in a fresh
    process (BM_ReadCifFile, one iteration, on files as tools/speed/cif_speed.py
    writes them)."""
    import tempfile
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import cif_speed
    sizes = (100000, 1000000)
    warm = {n: [] for n in sizes}
    cold = {n: [] for n in sizes}
    with tempfile.TemporaryDirectory() as tmp:
        paths = {}
        for n in sizes:
            paths[n] = os.path.join(tmp, "sites_%d.cif" % n)
            cif_speed.write_cif(paths[n], n)
        for k in range(pairs):
            runs = run_bench(bench, ["--benchmark_filter=^BM_ReadCifSites/", "--benchmark_min_time=0.5"])
            if runs is None:
                sys.exit("BM_ReadCifSites failed")
            for b in runs:
                warm[int(b["name"].split("/")[1])].append(b["cpu_time"] * 1e3 / int(b["name"].split("/")[1]))
            for n in (sizes if k % 2 == 0 else sizes[::-1]):
                r = run_bench(bench, ["--benchmark_filter=^BM_ReadCifFile$", "--benchmark_min_time=0"],
                              {"NORIX_CIF_BENCH_FILE": paths[n]})
                if r is None:
                    sys.exit("BM_ReadCifFile failed on %s" % paths[n])
                cold[n].append(r[0]["cpu_time"] * 1e3 / n)
    for what, per in (("later reads", warm), ("first read of a process", cold)):
        small, large = statistics.median(per[sizes[0]]), statistics.median(per[sizes[1]])
        print("cost per site, %s: %.3f us at 100,000 sites, %.3f us at 1,000,000 (%.2f x), median of %d" %
              (what, small, large, large / small, pairs))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build-rel"))
    ap.add_argument("--pairs", type=int, default=5, help="pairs of timings per file (at least 5)")
    ap.add_argument("--cores", type=int, default=0, help="pin to this many processors")
    ap.add_argument("--load", type=int, default=0, help="busy processes on those processors")
    ap.add_argument("--linear", action="store_true", help="also the cost per site at 100k and 1M sites")
    ap.add_argument("paths", nargs="*", default=[SHARED, FIXTURES])
    args = ap.parse_args()
    if args.pairs < 5:
        sys.exit("--pairs: at least 5")
    bench = os.path.join(args.build, "bench", "CifRead_bench")
    if not os.path.exists(bench):
        sys.exit("no %s: build the benchmarks first (target CifRead_bench)" % bench)
    files = []
    for p in args.paths:
        if os.path.isdir(p):
            files += sorted(glob.glob(os.path.join(p, "**", "*.cif"), recursive=True) +
                            glob.glob(os.path.join(p, "**", "*.mcif"), recursive=True))
        elif p:
            files.append(p)
    cpus = pin(args.cores) if args.cores else os.sched_getaffinity(0)
    load = start_load(args.load, cpus) if args.load else []
    try:
        print("processors %s, %d busy processes; %d pairs per file" %
              (",".join(str(c) for c in sorted(cpus)), args.load, args.pairs))
        if args.linear:
            linear(bench, args.pairs)
        compare(bench, files, args.pairs)
    finally:
        for p in load:
            p.kill()


def compare(bench, files, pairs):
    print("%-34s %8s %21s %21s %13s" % ("", "", "gemmi ms", "NORIX ms", "NORIX / gemmi"))
    print("%-34s %8s %10s %10s %10s %10s %6s %6s" % ("file", "bytes", "processor", "elapsed",
                                                    "processor", "elapsed", "proc", "elap"))
    rows = []
    for path in files:
        name = os.path.relpath(path, ROOT) if path.startswith(ROOT) else os.path.basename(path)
        name = name[-34:]
        try:
            read = gemmi_reader(path)
            read(path)  # warm-up: file cache, first allocations
        except Exception as e:  # gemmi refuses it: nothing to compare with
            print("%-34s gemmi cannot read it (%s)" % (name, str(e).splitlines()[0][:40]))
            continue
        if norix_seconds(bench, path, 0.01) is None:
            print("%-34s NORIX refuses it" % name)
            continue
        g, n = [], []
        for k in range(pairs):
            # The side that goes first alternates.
            if k % 2 == 0:
                g.append(gemmi_seconds(read, path))
                n.append(norix_seconds(bench, path))
            else:
                n.append(norix_seconds(bench, path))
                g.append(gemmi_seconds(read, path))
        if any(x is None for x in n):
            print("%-34s NORIX failed on a repeated read" % name)
            continue
        gc, gw = statistics.median(x[0] for x in g), statistics.median(x[1] for x in g)
        nc, nw = statistics.median(x[0] for x in n), statistics.median(x[1] for x in n)
        rows.append((name, nc / gc, nw / gw))
        print("%-34s %8d %10.3f %10.3f %10.3f %10.3f %6.2f %6.2f" % (
            name, os.path.getsize(path), gc * 1e3, gw * 1e3, nc * 1e3, nw * 1e3, nc / gc, nw / gw))
    if rows:
        worst_c = max(rows, key=lambda r: r[1])
        worst_w = max(rows, key=lambda r: r[2])
        print("worst ratio NORIX / gemmi: %.2f in processor time (%s), %.2f elapsed (%s); medians %.2f "
              "and %.2f over %d files" % (worst_c[1], worst_c[0], worst_w[2], worst_w[0],
                                          statistics.median(r[1] for r in rows),
                                          statistics.median(r[2] for r in rows), len(rows)))


if __name__ == "__main__":
    main()
