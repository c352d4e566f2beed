#!/usr/bin/python3
"""Writes tests/data/symmetry/cctbx_settings.txt: for each of the 530
standard space-group settings of cctbx (one per Hall symbol), the full set of
operators that cctbx expands, centring translations included.

Line format:  number<TAB>hall symbol<TAB>HM symbol<TAB>op;op;op...
Operators are cctbx's xyz text with translations reduced into [0, 1).
"""
import os
from cctbx import sgtbx
from fixture_versions import versions_line

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "..", "tests", "data", "symmetry", "cctbx_settings.txt")

with open(out, "w") as f:
    f.write("# made by tools/make_setting_ops_fixture.py from cctbx.sgtbx\n")
    f.write(versions_line("cctbx") + "\n")
    for sym in sgtbx.space_group_symbol_iterator():
        info = sgtbx.space_group_info(symbol="Hall: " + sym.hall())
        g = info.group()
        ops = [g(i).mod_positive().as_xyz() for i in range(g.order_z())]
        f.write("%d\t%s\t%s\t%s\n" % (g.type().number(), sym.hall().strip(),
                                      info.symbol_and_number().split("(")[0].strip(),
                                      ";".join(ops)))
