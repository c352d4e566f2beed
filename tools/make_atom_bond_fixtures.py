#!/usr/bin/python3
"""Reference atoms and bonds of a few structures in a drawing range.

Brute force, independent of the library: the symmetry operators come from
spglib's database, every operator x translation image inside the (slightly
widened) fractional range is listed once, and the bonds between the listed
atoms come from scipy's cKDTree pair search.

Writes tests/data/scene/atoms_bonds.txt:
  case NAME
  cell a b c alpha beta gamma
  group NUMBER          (table setting 1)
  range x0 x1 y0 y1 z0 z1
  site LABEL SYMBOL x y z          (one line per site)
  spec A1 A2 MAXLENGTH             (search A2 bonded to A1)
  atoms N                          then N lines: site fx fy fz
  bonds M                          then M lines: i j (into the atom list, i < j)
  extended N                       atoms shown when the bond rule may
                                   reach beyond the range (A2 bonded to a
                                   shown A1, and A1 atoms all of whose A2
                                   neighbours are then shown), as site fx fy fz
  end
"""
import os

import numpy as np
import spglib
from scipy.spatial import cKDTree

CASES = [
    dict(name="nacl", cell=(5.64, 5.64, 5.64, 90, 90, 90), hall=523, number=225,
         range=(0, 1, 0, 1, 0, 1),
         sites=[("Na1", "Na", 0, 0, 0), ("Cl1", "Cl", 0.5, 0.5, 0.5)],
         spec=("Na", "Cl", 3.0)),
    dict(name="rutile", cell=(4.594, 4.594, 2.959, 90, 90, 90), hall=419, number=136,
         range=(0, 1, 0, 1, 0, 1),
         sites=[("Ti1", "Ti", 0, 0, 0), ("O1", "O", 0.3053, 0.3053, 0)],
         spec=("Ti", "O", 2.1)),
    dict(name="monoclinic", cell=(5.1, 6.2, 7.3, 90, 103.5, 90), hall=81, number=14,
         range=(-0.3, 1.2, 0, 2, 0.1, 0.9),
         sites=[("Si1", "Si", 0.13, 0.27, 0.41), ("O1", "O", 0.31, 0.12, 0.55),
                ("O2", "O", 0.0, 0.5, 0.5)],
         spec=("Si", "O", 2.9)),
]


def c2o(a, b, c, al, be, ga):
    al, be, ga = np.radians([al, be, ga])
    cx = c * np.cos(be)
    cy = c * (np.cos(al) - np.cos(be) * np.cos(ga)) / np.sin(ga)
    cz = np.sqrt(c * c - cx * cx - cy * cy)
    return np.array([[a, b * np.cos(ga), cx], [0, b * np.sin(ga), cy], [0, 0, cz]])


def cell_atoms(case):
    sym = spglib.get_symmetry_from_database(case["hall"])
    assert spglib.get_spacegroup_type(case["hall"])["number"] == case["number"]
    out = []
    for s, (_, _, x, y, z) in enumerate(case["sites"]):
        seen = []
        for R, t in zip(sym["rotations"], sym["translations"]):
            p = (R @ np.array([x, y, z]) + t) % 1.0
            p[np.abs(p - 1.0) < 1e-6] = 0.0
            d = [np.abs(p - q) for q in seen]
            if any(np.all(np.minimum(e, 1 - e) < 1.01e-4) for e in d):
                continue
            seen.append(p)
        out += [(s, p) for p in seen]
    return out


def images(cells, lo, hi):
    """Every image of the cell atoms whose translation lies in [lo, hi)."""
    res = []
    for s, p in cells:
        for tx in range(lo[0], hi[0]):
            for ty in range(lo[1], hi[1]):
                for tz in range(lo[2], hi[2]):
                    res.append((s, p + np.array([tx, ty, tz])))
    return res


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = os.path.join(root, "tests", "data", "scene", "atoms_bonds.txt")
    lines = []
    for case in CASES:
        M = c2o(*case["cell"])
        r = np.array(case["range"], dtype=np.float32)
        w = r.copy()
        w[0::2] = (r[0::2] - np.float32(2e-5)).astype(np.float32)
        w[1::2] = (r[1::2] + np.float32(2e-5)).astype(np.float32)
        lo = np.floor(w[0::2]).astype(int)
        hi = np.ceil(w[1::2]).astype(int)
        cells = cell_atoms(case)
        shown = [(s, g) for s, g in images(cells, lo, hi)
                 if np.all(g >= w[0::2]) and np.all(g <= w[1::2])]
        a1, a2, dmax = case["spec"]
        sym = [case["sites"][s][1] for s, _ in shown]
        xyz = np.array([M @ g for _, g in shown])
        pairs = sorted(tuple(sorted(p)) for p in cKDTree(xyz).query_pairs(dmax)
                       if {sym[p[0]], sym[p[1]]} == {a1, a2})

        # Beyond the range: a wide block of images around it.
        wide = images(cells, lo - 3, hi + 3)
        wsym = [case["sites"][s][1] for s, _ in wide]
        wxyz = np.array([M @ g for _, g in wide])
        tree = cKDTree(wxyz)
        key = lambda s, g: (s, *np.round(g, 5))
        shown_keys = {key(s, g) for s, g in shown}
        inside = [i for i, (s, g) in enumerate(wide) if key(s, g) in shown_keys]
        extended = set(inside)
        for i in inside:
            if wsym[i] == a1:
                extended |= {j for j in tree.query_ball_point(wxyz[i], dmax) if wsym[j] == a2}
        count = {}
        for i, (s, g) in enumerate(wide):
            if wsym[i] != a1:
                continue
            nb = [j for j in tree.query_ball_point(wxyz[i], dmax) if wsym[j] == a2]
            count[i] = (len([j for j in nb if j in extended]), len(nb))
        best = {}
        for i, (c, _) in count.items():
            s = wide[i][0]
            best[s] = max(best.get(s, 0), c)
        extra = [i for i, (c, _) in count.items()
                 if i not in extended and c >= 1 and c == best[wide[i][0]]]
        ext = sorted(extended | set(extra), key=lambda i: key(*wide[i]))

        lines.append("case %s" % case["name"])
        lines.append("cell %g %g %g %g %g %g" % case["cell"])
        lines.append("group %d" % case["number"])
        lines.append("range %g %g %g %g %g %g" % case["range"])
        for site in case["sites"]:
            lines.append("site %s %s %.6f %.6f %.6f" % site)
        lines.append("spec %s %s %g" % case["spec"])
        lines.append("atoms %d" % len(shown))
        lines += ["%d %.6f %.6f %.6f" % (s, *g) for s, g in shown]
        lines.append("bonds %d" % len(pairs))
        lines += ["%d %d" % p for p in pairs]
        lines.append("extended %d" % len(ext))
        lines += ["%d %.6f %.6f %.6f" % (wide[i][0], *wide[i][1]) for i in ext]
        lines.append("end")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
