#!/usr/bin/python3
"""Two builds of the program must read the same files the same way.

Runs every file of the given folders (by default tests/data, data/examples
and /work/shared/testdata) through

    PROGRAM -nogui -i FILE -o out.cif

with the OLD and the NEW program, each with a fresh preference folder (a
file that both refuse to write as CIF, a grid without sites, is run again
with "-o out.ggrid", the program's own grid file), and sorts the files
into: read the same (the same file written), read but written
differently, newly refused (read by OLD, refused by NEW), newly read, and
refused by both. With --made, the OLD program first writes the
native file of every structure it reads and the grid files of the test
grids, and both programs then read those too: a file an earlier build
wrote must stay readable.

    compare_builds.py OLD NEW [--data FOLDER ...] [--made] [--jobs N]

Prints one line per file that is not read the same, then the counts; the
exit status is 1 when a file is newly refused or written differently.
"""
import argparse
import collections
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_DATA = [os.path.join(HERE, "..", "..", "tests", "data"), os.path.join(HERE, "..", "..", "data", "examples"),
                "/work/shared/testdata"]
# Extensions of the files the native file is made from (what the batch road
# reads as a structure or a grid).
STRUCTURES = (".cif", ".mcif", ".vasp", ".cube", ".xsf", ".exp", ".lst", ".cry", ".min", ".amc",
              ".fdt", ".csd", ".xplor", ".ins", ".res", ".pdb", ".den", ".ics", ".cell", ".struct",
              ".cc1", ".xyz", ".mol", ".mld", ".cmtx", ".cssr", ".in", ".inp")
GRIDS = ("grd", "3ed", "ggrid", "pgrid", "m3d")


def run(program, path, out, work, ext=".cif"):
    """(status, output, written bytes or None) of one batch run in a fresh folder."""
    folder = tempfile.mkdtemp(dir=work)
    os.makedirs(os.path.join(folder, "pref"))
    env = dict(os.environ, NORIX_PREF=os.path.join(folder, "pref"), OPENBLAS_NUM_THREADS="1")
    out = out or os.path.join(folder, "out" + ext)
    try:
        p = subprocess.run([program, "-nogui", "-i", path, "-o", out], cwd=folder, env=env,
                           capture_output=True, timeout=120)
        status, text = p.returncode, (p.stderr + p.stdout).decode("utf-8", "replace").strip()
    except subprocess.TimeoutExpired:
        status, text = "hang", ""
    written = None
    if os.path.exists(out):
        with open(out, "rb") as f:
            written = f.read()
    shutil.rmtree(folder)
    return status, text, written


def files_under(folders):
    found = []
    for root in folders:
        for dirpath, _, names in os.walk(os.path.abspath(root)):
            found.extend(os.path.join(dirpath, n) for n in names)
    return sorted(found)


def make_files(old, sources, made, work):
    """Native files of the sources and grid files of the test grids, written by OLD."""
    for k, src in enumerate(sources):
        base = os.path.basename(src)
        if base.endswith(STRUCTURES) or base.endswith("CHGCAR") or base.endswith("CONFIG"):
            run(old, src, os.path.join(made, "%03d_%s.norix" % (k, base)), work)
    grids = os.path.join(HERE, "..", "..", "tests", "data", "volume", "grids")
    for src in ("field.cube", "map.xplor"):
        for ext in GRIDS:
            run(old, os.path.join(grids, src), os.path.join(made, "%s.%s" % (src, ext)), work)
    return files_under([made])


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("--data", action="append", help="a folder of files (repeatable)")
    ap.add_argument("--made", action="store_true", help="also files OLD writes")
    ap.add_argument("--jobs", type=int, default=3)
    args = ap.parse_args()
    # The runs start in folders of their own.
    args.old, args.new = os.path.abspath(args.old), os.path.abspath(args.new)
    work = tempfile.mkdtemp(prefix="norix_compare_")
    try:
        files = files_under([d for d in (args.data or DEFAULT_DATA) if os.path.isdir(d)])
        if args.made:
            made = os.path.join(work, "made")
            os.makedirs(made)
            files += make_files(args.old, files, made, work)

        def both(path):
            a, b = run(args.old, path, None, work), run(args.new, path, None, work)
            if a[0] != 0 and b[0] != 0:
                # A grid alone has no sites to write as CIF: its title and
                # values are compared through the program's own grid file,
                # which keeps every value's bits.
                ga = run(args.old, path, None, work, ".ggrid")
                gb = run(args.new, path, None, work, ".ggrid")
                if ga[0] == 0 or gb[0] == 0:
                    grids.add(path)
                    a, b = ga, gb
            return path, a, b

        counts = collections.Counter()
        grids = set()
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for path, a, b in pool.map(both, files):
                if a[0] != 0 and b[0] != 0:
                    kind = "refused by both"
                elif b[0] != 0:
                    kind = "newly refused"
                elif a[0] != 0:
                    kind = "newly read"
                elif a[2] == b[2]:
                    kind = "same"
                else:
                    kind = "written differently"
                counts[kind] += 1
                if kind not in ("same", "refused by both"):
                    last = (b[1] or a[1]).splitlines()[-1:] or [""]
                    print("%-20s %s  (%s)" % (kind, path, last[0]))
        print("%d files: %s (%d of them compared as grids)" %
              (len(files), ", ".join("%s %d" % kv for kv in sorted(counts.items())), len(grids)))
        return 1 if counts["newly refused"] or counts["written differently"] else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
