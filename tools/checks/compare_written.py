#!/usr/bin/python3
"""What two builds write must read back as the same numbers, to the last digit a value holds.

compare_builds.py compares written files byte for byte; this companion
compares their numbers. Every file of the given folders (by default those
of compare_builds.py) is run through

    PROGRAM -nogui -i FILE -o out.EXT

with the OLD and the NEW program, for each of the written types (by default
cif, vasp, xtl, pdb, xyz, CONFIG, ins, in), and the two outputs are split into
words (blanks, commas, parentheses and quotes part them). Words that are no
numbers must be equal; two numbers may differ by one unit of the last digit
that counts: the seventh significant one, counted from the units place for
values below 1 (what the model's single-precision values hold), or the last
decimal written when the text has fewer.

    compare_written.py OLD NEW [--data FOLDER ...] [--ext EXT ...] [--jobs N]

Where NEW names apart several species of no known element that OLD wrote as
one (X1, X2, ... for XX), names, labels and counts differ: only the numbers
with decimals are compared, and the output is counted apart.

Prints one line per output that differs beyond that (with its first such
pair of words), then per type the counts of outputs written the same, within
the last digit and beyond it, and the largest difference met in units of the
last digit; the exit status is 1 when an output differs beyond it.
"""
import argparse
import collections
import concurrent.futures
import math
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare_builds  # noqa: E402

DEFAULT_EXT = ["cif", "vasp", "xtl", "pdb", "xyz", "CONFIG", "ins", "in"]
NUMBER = re.compile(r"^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$")
SPLIT = re.compile(r"[\s,()'\"]+")
# The names of several species of no known element, and labels made of them.
PLACEHOLDER = re.compile(r"^X[1-9]\d*$")


def stored_decimals(v):
    """Decimals of seven significant digits, counted from the units place below 1."""
    a, decimals, p = abs(v), 7, 1.0
    while decimals > 0 and a >= p:
        decimals -= 1
        p *= 10.0
    return decimals


def written_decimals(text):
    if "e" in text.lower():
        return 99
    dot = text.find(".")
    return 0 if dot < 0 else len(text) - dot - 1


def units_apart(x, y):
    u, v = float(x), float(y)
    decimals = min(stored_decimals(max(abs(u), abs(v))), written_decimals(x), written_decimals(y))
    return abs(u - v) / 10.0 ** -decimals


def compare(a, b):
    """(same, largest difference in units of the last digit, first pair beyond one unit, placeholders).

    placeholders is True where NEW names several species of no known element
    apart (X1, X2, ...) that OLD wrote as one: their names, labels and
    counts differ, and only the numbers with decimals are compared then.
    """
    if a == b:
        return True, 0.0, None, False
    wa = [w for w in SPLIT.split(a.decode("utf-8", "replace")) if w]
    wb = [w for w in SPLIT.split(b.decode("utf-8", "replace")) if w]
    placeholders = any(PLACEHOLDER.match(w) for w in wb) and not any(PLACEHOLDER.match(w) for w in wa)
    if placeholders:
        wa = [w for w in wa if NUMBER.match(w) and "." in w]
        wb = [w for w in wb if NUMBER.match(w) and "." in w]
    worst = 0.0
    if len(wa) != len(wb) and placeholders:
        # Contents per species (the UNIT card of a SHELX file) split in two:
        # the numbers before and after them are compared, from the start
        # and from the end, and those of the contents are left out.
        def agree(x, y):
            return units_apart(x, y) <= 1.0 + 1e-6
        i = 0
        while i < min(len(wa), len(wb)) and agree(wa[i], wb[i]):
            i += 1
        j = 0
        while j < min(len(wa), len(wb)) - i and agree(wa[len(wa) - 1 - j], wb[len(wb) - 1 - j]):
            j += 1
        wa = wa[:i] + wa[len(wa) - j:]
        wb = wb[:i] + wb[len(wb) - j:]
    if len(wa) != len(wb):
        return False, math.inf, "%d words against %d" % (len(wa), len(wb)), placeholders
    for x, y in zip(wa, wb):
        if x == y:
            continue
        if not (NUMBER.match(x) and NUMBER.match(y)):
            return False, math.inf, "%s -> %s" % (x, y), placeholders
        units = units_apart(x, y)
        worst = max(worst, units)
        if units > 1.0 + 1e-6:
            return False, worst, "%s -> %s" % (x, y), placeholders
    return False, worst, None, placeholders


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("--data", action="append", help="a folder of files (repeatable)")
    ap.add_argument("--ext", action="append", help="a written type (repeatable)")
    ap.add_argument("--jobs", type=int, default=3)
    args = ap.parse_args()
    args.old, args.new = os.path.abspath(args.old), os.path.abspath(args.new)
    exts = args.ext or DEFAULT_EXT
    work = tempfile.mkdtemp(prefix="norix_written_")
    try:
        files = compare_builds.files_under([d for d in (args.data or compare_builds.DEFAULT_DATA)
                                            if os.path.isdir(d)])

        def both(job):
            path, ext = job
            a = compare_builds.run(args.old, path, None, work, "." + ext)
            b = compare_builds.run(args.new, path, None, work, "." + ext)
            return path, ext, a, b

        counts = collections.defaultdict(collections.Counter)
        worst = collections.defaultdict(float)
        beyond = False
        jobs = [(f, e) for f in files for e in exts]
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for path, ext, a, b in pool.map(both, jobs):
                if a[2] is None and b[2] is None:
                    counts[ext]["written by neither"] += 1
                    continue
                if a[2] is None or b[2] is None or (a[0] == 0) != (b[0] == 0):
                    counts[ext]["written by one only"] += 1
                    print("%-6s written by %s only: %s" % (ext, "NEW" if a[2] is None else "OLD", path))
                    beyond = True
                    continue
                same, units, pair, placeholders = compare(a[2], b[2])
                if same:
                    counts[ext]["same"] += 1
                elif pair is None:
                    counts[ext]["within the last digit" + (" (species named apart)" if placeholders else "")] += 1
                    worst[ext] = max(worst[ext], units)
                else:
                    counts[ext]["beyond it"] += 1
                    beyond = True
                    print("%-6s beyond the last digit: %s (%s)" % (ext, path, pair))
        for ext in exts:
            print("%-6s %s; largest difference %.3g of the last digit" %
                  (ext, ", ".join("%s %d" % kv for kv in sorted(counts[ext].items())), worst[ext]))
        return 1 if beyond else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
