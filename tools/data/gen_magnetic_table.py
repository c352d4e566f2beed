#!/usr/bin/python3
"""Writes the magnetic space-group table data/mspgr.dat and the fixture
tests/data/spacegroup/magnetic.txt.

Source: the magnetic space-group database that Debian's python3-pymatgen
ships (BNS and OG numbers and symbols, operators with time reversal in the
BNS setting, lattice centring, Wyckoff positions with their moment forms and
the OG-to-BNS change of basis). Every group's full operator set is checked
against spglib's magnetic database (python3-spglib), which also writes the
fixture the tests compare the loaded table with. Site-symmetry symbols are
worked out here from the operators, with cctbx naming the point-group types.

Run from anywhere: /usr/bin/python3 tools/data/gen_magnetic_table.py
"""

import os
import random
import re
import sqlite3
import sys
from fractions import Fraction as Fr

import pymatgen.core  # noqa: F401  (loads the package in the order it needs)
from pymatgen.symmetry.maggroups import MagneticSpaceGroup
import pymatgen.symmetry
from cctbx import sgtbx
import spglib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "fixtures"))
from fixture_versions import versions_line
from symtab import (IDENTITY3, ZERO_T, inv3, mmul, mvec, reduce_t, op_text,
                    letter_centring, rotation_order, rotation_axis, parallel,
                    fnv_ops, parse_op)

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DATA = os.path.join(ROOT, "data")
FIXTURES = os.path.join(ROOT, "tests", "data", "spacegroup")
LINE_WIDTH = 110   # the loader keeps 119 characters of a line


def frac(x, den=48):
    f = Fr(x).limit_denominator(den)
    if abs(float(f) - float(x)) > 1e-9:
        raise ValueError(x)
    return f


def mop(r, t, theta):
    rr = tuple(tuple(Fr(int(round(r[i][j]))) for j in range(3)) for i in range(3))
    return (rr, reduce_t(tuple(frac(x) for x in t)), int(theta))


def mag_text(w):
    return "%s,%+d" % (op_text((w[0], w[1])), w[2])


def key(w):
    return (w[0], reduce_t(w[1]), w[2])


def expand(ops, centring):
    out = []
    for c in centring:
        for r, t, th in ops:
            out.append((r, reduce_t(tuple(a + b for a, b in zip(t, c))), th))
    return out


# ---------------------------------------------------------------- site symmetry

def directions(number):
    if number <= 74:
        return [(1, 0, 0), (0, 1, 0), (0, 0, 1)]
    if number <= 194:
        return [(0, 0, 1), (1, 0, 0), (1, -1, 0)]
    return [(0, 0, 1), (1, 1, 1), (1, -1, 0)]


def find_theta(elements, order, proper, d):
    for r, th in elements:
        o, p = rotation_order(r)
        if o != order or p != proper:
            continue
        if d is None:
            return th
        ax = rotation_axis(r)
        if ax is not None and parallel(ax, d):
            return th
    raise RuntimeError("no element %d%s along %s" % (order, "" if proper else "-", d))


def prime(th):
    return "'" if th < 0 else ""


def magnetic_point_group_symbol(elements):
    """Unoriented magnetic point-group symbol of a set of (R, theta): the
    symbol of the point-group type in its standard orientation (as cctbx
    names it), each generator primed when it comes with time reversal, and
    1' appended for a grey group."""
    rots = {}
    for r, th in elements:
        rots.setdefault(r, set()).add(th)
    grey = any(len(v) == 2 for v in rots.values())
    g = sgtbx.space_group()
    for r in rots:
        g.expand_smx(sgtbx.rt_mx(op_text((r, ZERO_T)), "", 1, 12))
    sgi = sgtbx.space_group_info(group=g)
    number = sgi.type().number()
    # The words of the reference symbol of the type, whose directions are
    # the standard ones; cb_op() carries the rotations there.
    reference = sgtbx.space_group_info(number=number).type().lookup_symbol()
    words = re.sub(r"\s*:\s*[12HR]$", "", reference).split()[1:]
    if grey:
        return "".join(w for w in words if w != "1" or len(words) == 1) + "1'"
    cb = sgi.type().cb_op()
    c = cb.c().r()
    cn, cd = c.num(), c.den()
    C = tuple(tuple(Fr(cn[3 * i + j], cd) for j in range(3)) for i in range(3))
    Ci = inv3(C)
    ref = [(mmul(C, mmul(r, Ci)), min(ths)) for r, ths in rots.items()]
    dirs = directions(number)
    out = []
    for i, w in enumerate(words):
        d = dirs[i] if i < len(dirs) else None
        if w == "1":
            if len(words) == 1:
                out.append("1")
            continue
        if w == "-1":
            out.append("-1" + prime(find_theta(ref, 1, False, None)))
            continue
        m = re.fullmatch(r"(-?)(\d)(/m)?|m", w)
        if not m:
            raise RuntimeError("symbol word %s" % w)
        if w == "m":
            out.append("m" + prime(find_theta(ref, 2, False, d)))
            continue
        improper, n, slash = m.group(1), int(m.group(2)), m.group(3)
        text = ("-" if improper else "") + str(n) + prime(find_theta(ref, n, not improper, d))
        if slash:
            text += "/m" + prime(find_theta(ref, 2, False, d))
        out.append(text)
    return "".join(out)


def site_elements(rep, full):
    """The operators of `full` that fix a generic point of the position whose
    representative (projection) is rep; as (R, theta) pairs."""
    rnd = random.Random(12345)
    gen = tuple(Fr(rnd.randint(1, 997), 1009) for _ in range(3))
    q = reduce_t(tuple(a + b for a, b in zip(mvec(rep[0], gen), rep[1])))
    found = set()
    for r, t, th in full:
        p = reduce_t(tuple(a + b for a, b in zip(mvec(r, q), t)))
        if p == q:
            found.add((r, th))
    return sorted(found)


# ---------------------------------------------------------------- main

def spglib_full(uni, hall=0):
    d = spglib.get_magnetic_symmetry_from_database(uni, hall)
    return [mop(r, t, -1 if tr else 1)
            for r, t, tr in zip(d["rotations"], d["translations"], d["time_reversals"])]


def main():
    os.makedirs(DATA, exist_ok=True)
    os.makedirs(FIXTURES, exist_ok=True)
    db = os.path.join(os.path.dirname(pymatgen.symmetry.__file__), "symm_data_magnetic.sqlite")
    con = sqlite3.connect(db)
    numbers = list(con.execute("SELECT BNS1, BNS2 FROM space_groups ORDER BY BNS1, BNS2"))
    by_bns = {}
    for uni in range(1, 1652):
        t = spglib.get_magnetic_spacegroup_type(uni)
        by_bns[t["bns_number"]] = (uni, t["type"])

    lines = ["# Magnetic space groups in the BNS setting, in BNS order.",
             "# Operators: one per coset of the ordinary centring (the letter of the BNS",
             "# symbol), x,y,z,+1 with the time-reversal sign last; anti-translations are",
             "# listed. Wyckoff lines: multiplicity and letter, representative, magnetic",
             "# site-symmetry type, moment form.",
             ""]
    fixture = ["# uni BNS type operator-count fnv64(operators, translations mod 1) source",
               "# source spglib: spglib's operators for the group; bns: spglib disagrees",
               "# with the BNS symbol and the digest is that of the BNS tables.",
               versions_line("spglib")]
    types = {}
    disagree = []
    halls_of = {}
    for hall in range(1, 531):
        halls_of.setdefault(spglib.get_spacegroup_type(hall)["number"], []).append(hall)
    longest_site = 0
    for n1, n2 in numbers:
        g = MagneticSpaceGroup([n1, n2])
        d = g._data
        bns = "%d.%d" % (n1, n2)
        label = d["bns_label"]
        og = "%d.%d.%d %s" % (tuple(d["og_number"]) + (d["og_label"],))
        if len(label) > 14 or len(og) > 34 or len(og.split()[0]) > 14:
            raise RuntimeError("name too long: %s %s" % (label, og))
        letter = label[0]
        centring = letter_centring(letter, True)
        lattice = [reduce_t(tuple(frac(x) for x in v["vector"])) for v in d["bns_lattice"]]
        lattice = sorted(set(lattice) | {ZERO_T})
        if lattice != centring:
            raise RuntimeError("%s: centring %s does not match letter %s" % (bns, lattice, letter))
        ops = []
        seen = set()
        for o in d["bns_operators"]:
            op = o["op"]
            w = mop(op.rotation_matrix, op.translation_vector, op.time_reversal)
            k = min(key((w[0], tuple(a + b for a, b in zip(w[1], c)), w[2])) for c in centring)
            if k in seen:
                continue
            seen.add(k)
            ops.append(w)
        full = expand(ops, centring)
        uni, mtype = by_bns[bns]
        # spglib's default setting of a number with two origin choices is not
        # always the one of the BNS tables: try its other settings too.
        mine = {key(w) for w in full}
        source = None
        for hall in [0] + halls_of[n1]:
            ref = spglib_full(uni, hall)
            if mine == {key(w) for w in ref} and len(full) == len(ref):
                source = "spglib"
                break
        if source is None:
            # spglib 2.0.2 holds a few type III and IV groups with the time
            # reversal on other axes than their BNS symbol says; for these the
            # fixture keeps the BNS tables' own operators, marked as such.
            disagree.append("%s %s" % (bns, label))
            ref = full
            source = "bns"
        types[mtype] = types.get(mtype, 0) + 1
        count, digest = fnv_ops(ref)
        fixture.append("%d %s %d %d %016x %s" % (uni, bns, mtype, count, digest, source))

        lines.append("BNS: %s %s OG: %s" % (bns, label, og))
        if d["og_bns_transform"]:
            lines.append("OG->BNS: %s" % d["og_bns_transform"])
        cur = "Operators:"
        for w in ops:
            tok = mag_text(w)
            if len(cur) + 1 + len(tok) > LINE_WIDTH:
                lines.append(cur)
                cur = "\t" + tok
            else:
                cur += ("" if cur == "\t" else " ") + tok
        lines.append(cur)
        for wy in d["bns_wyckoff"]:
            # The 27th position is alpha; the ordinary table (cctbx) calls it A.
            m = re.fullmatch(r"(\d+)([a-zA-Z])", wy["label"].replace("alpha", "A"))
            if not m:
                raise RuntimeError("Wyckoff label %s" % wy["label"])
            first = re.match(r"\(([^;)]*);([^)]*)\)", wy["str"])
            coord, moment = first.group(1), first.group(2)
            rep = parse_op(coord)
            site = magnetic_point_group_symbol(site_elements(rep, full))
            longest_site = max(longest_site, len(site))
            if len(site) > 14:
                raise RuntimeError("site symbol too long: %s" % site)
            lines.append("%s%s %s %s %s" % (m.group(1), m.group(2), op_text(rep), site, moment))
        lines.append("")

    for ln in lines:
        if len(ln) > 119:
            raise RuntimeError("line too long: " + ln)
    with open(os.path.join(DATA, "mspgr.dat"), "w") as f:
        f.write("\n".join(lines) + "\n")
    with open(os.path.join(FIXTURES, "magnetic.txt"), "w") as f:
        f.write("\n".join(fixture) + "\n")
    print("groups %d, by type %s, longest site symbol %d" % (len(numbers), sorted(types.items()),
                                                             longest_site))
    print("spglib disagrees on %d: %s" % (len(disagree), ", ".join(disagree)))


if __name__ == "__main__":
    main()
