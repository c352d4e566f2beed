#!/usr/bin/python3
"""Damaged structure files must be refused, with nothing written.

Real files of ten formats are damaged eight ways (emptied, cut to 10 % and
50 % of their bytes, replaced by binary garbage of the same length, every
decimal number made 1e308 or nan, every integer made 2147483647, every
number made forty 9s); a damage that leaves a file as it was is skipped.
Each damaged file is run through

    NORIX-gui -nogui -i <damaged file> -o out.cif

with a CIF already at out.cif. A case passes when the program exits with
status 1 (no crash, no hang), out.cif is left exactly as it was, and the
error output names the damaged file.

    damaged_files.py PROGRAM [--data TESTDATA] [--keep FOLDER] [--jobs N]
    damaged_files.py --corpus fuzz/corpus

The second form only writes the damaged files into the fuzzers' corpora
(fuzz/corpus/<reader>/<sha1 of the bytes>) and runs nothing.

Prints one line per case and the count that pass; the exit status is 0 only
when every case passes. The source files are the project's own fixtures in
tests/data/formats (written by ase, gemmi, Open Babel, or taken from public
databases; see the README files there).
"""
import argparse
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "tests", "data", "formats")

# Format, source file under tests/data/formats, the name the damaged file is
# given (the program tells formats by name), the fuzzer of its reader.
SOURCES = [
    ("CIF", "cif/cu3182sup1.cif", "bad.cif", "cif"),
    ("POSCAR", "sim/ase.vasp", "POSCAR", "vasp"),
    ("CASTEP cell", "sim/ase_frac.cell", "bad.cell", "castep"),
    ("geometry.in", "sim/geometry_frac.in", "geometry.in", "aims"),
    ("XYZ", "molecule/ethanol_ase.xyz", "bad.xyz", "xyz"),
    ("PDB", "pdb/gemmi_mono.pdb", "bad.pdb", "pdb"),
    ("SHELX res", "shelx/disorder.res", "bad.res", "shelx"),
    ("CSSR", "records/triclinic.cssr", "bad.cssr", "cssr"),
    ("CONFIG", "sim/ase_CONFIG", "CONFIG", "dlpoly"),
    ("XSF", "sim/ase.xsf", "bad.xsf", "xsf"),
]

# Numbers as words of their own: not the digits of a label such as "Fe1" or
# "1Re1", nor a part of a longer word.
_EDGE_BEFORE = r"(?<![A-Za-z0-9_.'])"
_EDGE_AFTER = r"(?![A-Za-z0-9_])"
DECIMAL = re.compile(_EDGE_BEFORE + r"[-+]?(?:\d+\.\d*|\.\d+)(?:[eE][-+]?\d+)?" + _EDGE_AFTER)
INTEGER = re.compile(_EDGE_BEFORE + r"[-+]?\d+(?![A-Za-z0-9_.])")

OLD_OUTPUT = b"""data_old
_cell_length_a 4.2
_cell_length_b 4.2
_cell_length_c 4.2
loop_
_atom_site_label
_atom_site_fract_x
_atom_site_fract_y
_atom_site_fract_z
Na1 0 0 0
"""


def damages(text):
    """The eight damaged forms of a file's bytes, by name."""
    words = text.decode("latin-1")

    def sub(*rules):
        # Comment lines are left alone: changing them damages nothing.
        out = []
        for line in words.splitlines(keepends=True):
            if line.lstrip()[:1] not in ("#", "!"):
                for pattern, replacement in rules:
                    line = pattern.sub(replacement, line)
            out.append(line)
        return "".join(out).encode("latin-1")

    garbage = random.Random(len(text)).randbytes(max(len(text), 64))
    return [
        ("empty", b""),
        ("cut to 10 %", text[: len(text) // 10]),
        ("cut to 50 %", text[: len(text) // 2]),
        ("binary garbage", garbage),
        ("decimals 1e308", sub((DECIMAL, "1e308"))),
        ("decimals nan", sub((DECIMAL, "nan"))),
        ("integers 2147483647", sub((INTEGER, "2147483647"))),
        ("forty 9s", sub((DECIMAL, "9" * 40), (INTEGER, "9" * 40))),
    ]


def cases(data, with_fuzzer=False):
    for fmt, rel, name, fuzzer in SOURCES:
        with open(os.path.join(data, rel), "rb") as f:
            text = f.read()
        for damage, bad in damages(text):
            if bad == text:
                continue
            yield (fmt, damage, name, bad, fuzzer) if with_fuzzer else (fmt, damage, name, bad)


def write_corpus(folder, data):
    import hashlib
    added = 0
    for _, _, _, bad, fuzzer in cases(data, True):
        path = os.path.join(folder, fuzzer, hashlib.sha1(bad).hexdigest())
        if os.path.isdir(os.path.dirname(path)) and not os.path.exists(path):
            with open(path, "wb") as f:
                f.write(bad)
            added += 1
    print("%d inputs added to %s" % (added, folder))


def run_case(program, folder, fmt, damage, name, bad):
    os.makedirs(folder)
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(bad)
    out = os.path.join(folder, "out.cif")
    with open(out, "wb") as f:
        f.write(OLD_OUTPUT)
    env = dict(os.environ, NORIX_PREF=os.path.join(folder, "pref"), OPENBLAS_NUM_THREADS="1")
    try:
        p = subprocess.run([program, "-nogui", "-i", path, "-o", out], cwd=folder, env=env,
                           capture_output=True, timeout=120)
        status, err = p.returncode, p.stdout + p.stderr
    except subprocess.TimeoutExpired:
        status, err = "hang", b""
    with open(out, "rb") as f:
        kept = f.read() == OLD_OUTPUT
    named = path.encode() in err
    ok = status == 1 and kept and named
    why = []
    if status != 1:
        why.append("exit %s" % status)
    if not kept:
        why.append("out.cif replaced")
    if not named:
        why.append("file not named")
    # The reason the program gave: the line after the file's name in the
    # error output.
    lines = p.stderr.decode("utf-8", "replace").splitlines() if status != "hang" else []
    reason = ""
    for i, line in enumerate(lines):
        if path in line and i + 1 < len(lines) and lines[i + 1].strip():
            reason = lines[i + 1].strip()
            break
    return ok, ", ".join(why), reason


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("program", nargs="?", help="NORIX-gui")
    parser.add_argument("--corpus", help="only add the damaged files to these fuzz corpora")
    parser.add_argument("--data", default=DATA, help="tests/data/formats")
    parser.add_argument("--keep", help="keep the damaged files in this folder")
    parser.add_argument("--jobs", type=int, default=3)
    args = parser.parse_args()
    if args.corpus:
        write_corpus(args.corpus, args.data)
        return 0
    if not args.program:
        parser.error("the program to run is missing")
    args.program = os.path.abspath(args.program)

    root = args.keep or tempfile.mkdtemp(prefix="norix_damaged_")
    if args.keep and os.path.exists(root):
        shutil.rmtree(root)
    todo = list(cases(args.data))
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = [pool.submit(run_case, args.program, os.path.join(root, "%02d" % i), *c)
                   for i, c in enumerate(todo)]
        results = [f.result() for f in futures]
    if not args.keep:
        shutil.rmtree(root, ignore_errors=True)

    passed = 0
    print("%-12s %-20s %-6s %s" % ("format", "damage", "result", "message"))
    for (fmt, damage, _, _), (ok, why, reason) in zip(todo, results):
        passed += ok
        print("%-12s %-20s %-6s %s" % (fmt, damage, "ok" if ok else "FAIL", reason if ok else why))
    print("%d of %d damaged files refused with nothing written" % (passed, len(todo)))
    return 0 if passed == len(todo) else 1


if __name__ == "__main__":
    sys.exit(main())
