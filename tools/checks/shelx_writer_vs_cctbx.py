#!/usr/bin/python3
"""The SHELX writer against cctbx: every CIF of tests/data/formats/cif/ goes
through the batch road (`NORIX-gui -nogui -i FILE -o out.ins`), and cctbx
(cctbx.xray.structure.from_shelx) reads the file written.

Writes tests/data/formats/shelx_writer_cctbx.txt as named matrices
(tests/support/Fixture.h), NAME being the file name without ".cif", every
character other than a letter or digit made "_":

  NAME_sg      space-group number cctbx takes from LATT and SYMM
  NAME_cell    a b c alpha beta gamma
  NAME_sites   one row per scatterer: x y z occupancy Uiso, Uiso being the
               equivalent isotropic U of an anisotropic scatterer
  NAME_uaniso  one row per scatterer: U11 U22 U33 U12 U13 U23 (CIF
               convention), zeros for an isotropic scatterer
  NAME_refused 1 1 1 where cctbx refuses the file (the test wants none)

cctbx takes a site within min_distance_sym_equiv of a special position as
on it (0.5 A by default, which moves sites of real files by 0.01 of an
axis): 0.01 A is used, so that only the sites that lie on one count.
Files the program does not read are left out. The test
WritersRoundTrip.ShelxFilesReadBackAsCctbxReadsThem writes the same files and checks
that this program reads each back as cctbx did.

  /usr/bin/python3 tools/checks/shelx_writer_vs_cctbx.py [BUILD_DIR]

BUILD_DIR (default build/) must hold bin/NORIX-gui.
"""
import glob
import os
import re
import subprocess
import sys
import tempfile

from cctbx import adptbx, xray

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "fixtures"))
from fixture_versions import versions_line  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DIRS = [os.path.join(ROOT, "tests", "data", "formats", d) for d in ("cif", "writers")]
OUT = os.path.join(ROOT, "tests", "data", "formats", "shelx_writer_cctbx.txt")


def key(path):
    return re.sub(r"[^A-Za-z0-9]", "_", os.path.basename(path)[:-len(".cif")])


def matrix(name, rows):
    cols = len(rows[0]) if rows else 0
    values = [rows[i][j] for j in range(cols) for i in range(len(rows))]
    return "%s %d %d %s" % (name, len(rows), cols, " ".join("%.8f" % v for v in values))


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")
    program = os.path.join(build, "bin", "NORIX-gui")
    lines = [
        "# The SHELX writer against cctbx: each CIF of tests/data/formats/cif/ written by",
        "# `NORIX-gui -nogui -i FILE -o out.ins` and read by cctbx.xray.structure.from_shelx.",
        "# Made by tools/checks/shelx_writer_vs_cctbx.py.",
        versions_line("cctbx"),
    ]
    refused = 0
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, NORIX_PREF=os.path.join(tmp, "prefs") + "/")
        for path in sorted(p for d in DIRS for p in glob.glob(os.path.join(d, "*.cif"))):
            out = os.path.join(tmp, "out.ins")
            if os.path.exists(out):
                os.remove(out)
            run = subprocess.run([program, "-nogui", "-i", path, "-o", out],
                                 capture_output=True, text=True, env=env)
            if run.returncode != 0 or not os.path.exists(out) or os.path.getsize(out) == 0:
                continue  # not read by this program: nothing written
            name = key(path)
            try:
                s = xray.structure.from_shelx(filename=out, min_distance_sym_equiv=0.01)
                if s is None or s.scatterers().size() == 0:
                    raise ValueError("no scatterers")
            except Exception as e:  # cctbx refuses the file
                lines.append("# %s refused: %s" % (name, str(e).splitlines()[0] if str(e) else type(e).__name__))
                lines.append("%s_refused 1 1 1" % name)
                refused += 1
                continue
            uc = s.unit_cell()
            lines.append("%s_sg 1 1 %d" % (name, s.space_group_info().type().number()))
            lines.append(matrix(name + "_cell", [list(uc.parameters())]))
            sites, aniso = [], []
            for sc in s.scatterers():
                if sc.flags.use_u_aniso():
                    u = adptbx.u_star_as_u_cif(uc, sc.u_star)
                    ueq = adptbx.u_star_as_u_iso(uc, sc.u_star)
                    aniso.append(list(u))
                else:
                    ueq = sc.u_iso
                    aniso.append([0.0] * 6)
                sites.append(list(sc.site) + [sc.occupancy, ueq])
            lines.append(matrix(name + "_sites", sites))
            lines.append(matrix(name + "_uaniso", aniso))
    lines.append("# files refused by cctbx: %d" % refused)
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("\n".join(l for l in lines if l.startswith("#")))


if __name__ == "__main__":
    main()
