#!/usr/bin/python3
"""The CIF writer against gemmi and cctbx: every real CIF of
tests/data/formats/cif/ goes through the batch road
(`NORIX-gui -nogui -i FILE -o out.cif`), and the file written is read by
gemmi and cctbx next to the file it came from.

For each file (its first data block) the report gives, per reader, the
largest difference between the original and the written file:

  gemmi   cell parameters, fractional coordinates (modulo 1), occupancies,
          U_iso (missing values must stay missing), U_ij (a site has them
          in both files or in neither), element symbols;
  cctbx   (iotbx.cif, where it reads the original) the number of scatterers,
          which of them are anisotropic, u_iso of the isotropic ones and
          u_cif of the anisotropic ones.

A line "worst" ends the report (the largest differences, the count of
mismatches). Writes tests/data/formats/cif_writer_gemmi.txt and prints it.

  /usr/bin/python3 tools/checks/cif_writer_vs_gemmi.py [BUILD_DIR] [--writer PROGRAM]

BUILD_DIR (default build/) must hold bin/NORIX-gui. With --writer, PROGRAM
is run as `PROGRAM IN OUT` instead (a program linked to the library that
reads, builds and writes as the batch road does).
"""
import glob
import math
import os
import subprocess
import sys
import tempfile

import gemmi
from cctbx import adptbx
from iotbx import cif as iotbx_cif

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "fixtures"))
from fixture_versions import versions_line  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DIR = os.path.join(ROOT, "tests", "data", "formats", "cif")
OUT = os.path.join(ROOT, "tests", "data", "formats", "cif_writer_gemmi.txt")
EIGHT_PI2 = 8 * math.pi * math.pi


def small(path):
    doc = gemmi.cif.read(path)
    return gemmi.make_small_structure_from_block(doc[0])


def known(u):
    return u is not None and not math.isnan(u) and u > 0


def gemmi_diffs(a, b):
    """Largest differences between two SmallStructures, site by site."""
    d = {"cell": 0.0, "xyz": 0.0, "occ": 0.0, "uiso": 0.0, "uij": 0.0, "bad": 0}
    ca, cb = a.cell.parameters, b.cell.parameters
    # gemmi 0.5 does not read the cell of files that name it in the
    # dotted form (_cell.length_a); it then gives 1, 1, 1, 90, 90, 90.
    if tuple(ca) != (1, 1, 1, 90, 90, 90):
        d["cell"] = max(abs(x - y) for x, y in zip(ca, cb))
    if len(a.sites) != len(b.sites):
        d["bad"] += abs(len(a.sites) - len(b.sites))
    for s, t in zip(a.sites, b.sites):
        if s.type_symbol.rstrip("0123456789+-") != t.type_symbol.rstrip("0123456789+-") and \
                s.element.name != t.element.name:
            d["bad"] += 1
        for x, y in zip(s.fract.tolist(), t.fract.tolist()):
            e = abs(x - y)
            d["xyz"] = max(d["xyz"], min(e % 1.0, 1.0 - e % 1.0))
        d["occ"] = max(d["occ"], abs(s.occ - t.occ))
        if known(s.u_iso) != known(t.u_iso):
            d["bad"] += 1
        elif known(s.u_iso):
            d["uiso"] = max(d["uiso"], abs(s.u_iso - t.u_iso))
        if s.aniso.nonzero() != t.aniso.nonzero():
            d["bad"] += 1
        elif s.aniso.nonzero():
            for x, y in zip(s.aniso.elements_pdb(), t.aniso.elements_pdb()):
                d["uij"] = max(d["uij"], abs(x - y))
    return d


def cctbx_structure(path):
    try:
        models = iotbx_cif.reader(file_path=path).build_crystal_structures()
    except Exception:
        return None
    if not models:
        return None
    return list(models.values())[0]


def cctbx_diffs(a, b):
    """Scatterer counts, anisotropic flags, u_iso and u_cif."""
    d = {"n": 0, "flags": 0, "u": 0.0}
    sa, sb = a.scatterers(), b.scatterers()
    d["n"] = abs(len(sa) - len(sb))
    for s, t in zip(sa, sb):
        if s.flags.use_u_aniso() != t.flags.use_u_aniso():
            d["flags"] += 1
            continue
        if s.flags.use_u_aniso():
            x = adptbx.u_star_as_u_cif(a.unit_cell(), s.u_star)
            y = adptbx.u_star_as_u_cif(b.unit_cell(), t.u_star)
            d["u"] = max(d["u"], max(abs(p - q) for p, q in zip(x, y)))
        elif known(s.u_iso) and known(t.u_iso):
            d["u"] = max(d["u"], abs(s.u_iso - t.u_iso))
    return d


def main():
    args = sys.argv[1:]
    writer = None
    if "--writer" in args:
        k = args.index("--writer")
        writer = args[k + 1]
        del args[k:k + 2]
    build = args[0] if args else os.path.join(ROOT, "build")
    program = os.path.join(build, "bin", "NORIX-gui")
    lines = [
        "# The CIF writer against outside readers: each file of tests/data/formats/cif/",
        "# written by `NORIX-gui -nogui -i FILE -o out.cif` and read by gemmi and cctbx next",
        "# to its original (first data block). Made by tools/checks/cif_writer_vs_gemmi.py.",
        versions_line("gemmi", "cctbx"),
        "# writer: " + ("a program linked to the library that reads, builds and writes"
                        if writer else "NORIX-gui -nogui"),
        "# gemmi NAME sites cell xyz occ uiso uij mismatches (cell 0 where gemmi reads no",
        "# cell from the original); cctbx NAME scatterers",
        "# count-difference aniso-flag-mismatches u-difference (- where cctbx does not read it).",
    ]
    worst = {"cell": 0.0, "xyz": 0.0, "occ": 0.0, "uiso": 0.0, "uij": 0.0, "bad": 0,
             "cn": 0, "cflags": 0, "cu": 0.0}
    with tempfile.TemporaryDirectory() as tmp:
        for path in sorted(glob.glob(os.path.join(DIR, "*.cif"))):
            name = os.path.basename(path)
            try:
                a = small(path)
            except Exception:
                continue  # a file gemmi refuses has nothing to compare with
            if not a.sites:
                continue
            out = os.path.join(tmp, "out.cif")
            if os.path.exists(out):
                os.remove(out)
            command = [writer, path, out] if writer else [program, "-nogui", "-i", path, "-o", out]
            run = subprocess.run(command, capture_output=True, text=True)
            if run.returncode != 0 or not os.path.exists(out):
                lines.append("gemmi %s not-written" % name)
                worst["bad"] += 1
                continue
            b = small(out)
            d = gemmi_diffs(a, b)
            lines.append("gemmi %s %d %.3g %.3g %.3g %.3g %.3g %d" % (
                name, len(a.sites), d["cell"], d["xyz"], d["occ"], d["uiso"], d["uij"], d["bad"]))
            for k in ("cell", "xyz", "occ", "uiso", "uij"):
                worst[k] = max(worst[k], d[k])
            worst["bad"] += d["bad"]
            ca, cb = cctbx_structure(path), cctbx_structure(out)
            if ca is None:
                lines.append("cctbx %s -" % name)
                continue
            if cb is None:
                lines.append("cctbx %s not-read" % name)
                worst["cn"] += 1
                continue
            c = cctbx_diffs(ca, cb)
            lines.append("cctbx %s %d %d %d %.3g" % (name, ca.scatterers().size(), c["n"], c["flags"], c["u"]))
            worst["cn"] += c["n"]
            worst["cflags"] += c["flags"]
            worst["cu"] = max(worst["cu"], c["u"])
    lines.append("worst %.3g %.3g %.3g %.3g %.3g %d %d %d %.3g" % (
        worst["cell"], worst["xyz"], worst["occ"], worst["uiso"], worst["uij"], worst["bad"],
        worst["cn"], worst["cflags"], worst["cu"]))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
