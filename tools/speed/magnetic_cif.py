#!/usr/bin/python3
"""Writes a magnetic CIF with many moments, for reading speed.

The file is laid out as magnetic structure databases write them: a cell,
the magnetic space group (BNS number and name, its operators with their
time-reversal signs and its centrings), the site loop with occupancies and
displacement parameters, and the moment loop with each moment's components
along the cell axes and its symmetry form. The structure is an orthorhombic
cell (P n m a, 8 operators) of N magnetic sites in general positions, each
disordered: two sites of half occupancy at one place (A and B labels) whose
moments point opposite ways, plus one oxygen per pair. Values come from a
fixed sequence, so that every run writes the same file.

  tools/speed/magnetic_cif.py OUT.mcif [--pairs N]

Then, for example:
  /usr/bin/python3 tools/speed/real_cif_speed.py OUT.mcif
Python standard library only.
"""
import argparse

OPERATIONS = [
    ("x,y,z,+1"), ("-x+1/2,-y,z+1/2,-1"), ("-x,y+1/2,-z,+1"), ("x+1/2,-y+1/2,-z+1/2,-1"),
    ("-x,-y,-z,+1"), ("x+1/2,y,-z+1/2,-1"), ("x,-y+1/2,z,+1"), ("-x+1/2,y+1/2,z+1/2,-1"),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--pairs", type=int, default=500,
                        help="disordered magnetic sites (two labels each)")
    args = parser.parse_args()
    seed = 12345

    def next_value():
        nonlocal seed
        seed = (seed * 1103515245 + 12345) % 2**31
        return (seed >> 8) % 1000000 / 1e6

    lines = ["# magnetic structure with disordered moments (tools/speed/magnetic_cif.py)",
             "data_disordered_moments",
             "_audit_creation_method 'tools/speed/magnetic_cif.py'",
             "_cell_length_a 5.4321(3)", "_cell_length_b 7.6543(4)", "_cell_length_c 5.3210(3)",
             "_cell_angle_alpha 90", "_cell_angle_beta 90", "_cell_angle_gamma 90",
             "_space_group_magn.transform_BNS_Pp_abc 'a,b,c;0,0,0'",
             "_space_group_magn.number_BNS 62.448",
             "_space_group_magn.name_BNS \"P n' m a'\"",
             "loop_", "_space_group_symop_magn_operation.id",
             "_space_group_symop_magn_operation.xyz"]
    for k, op in enumerate(OPERATIONS):
        lines.append("%d %s" % (k + 1, op))
    lines += ["loop_", "_space_group_symop_magn_centering.id",
              "_space_group_symop_magn_centering.xyz", "1 x,y,z,+1"]
    lines += ["loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x",
              "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_occupancy",
              "_atom_site_U_iso_or_equiv"]
    places = []
    for i in range(args.pairs):
        x, y, z = next_value(), next_value(), next_value()
        places.append((x, y, z))
        for part in "AB":
            lines.append("Fe%d%s Fe %.5f(%d) %.5f(%d) %.5f(%d) 0.5 0.0%02d" % (
                i + 1, part, x, 1 + i % 9, y, 1 + i % 7, z, 1 + i % 5, 10 + i % 80))
        ox = tuple((v + 0.25) % 1.0 for v in (x, y, z))
        lines.append("O%d O %.5f %.5f %.5f 1 0.012" % ((i + 1,) + ox))
    lines += ["loop_", "_atom_site_moment.label", "_atom_site_moment.crystalaxis_x",
              "_atom_site_moment.crystalaxis_y", "_atom_site_moment.crystalaxis_z",
              "_atom_site_moment.symmform"]
    for i in range(args.pairs):
        mx, my, mz = (round(4.0 * next_value() - 2.0, 3) for _ in range(3))
        lines.append("Fe%dA %.3f(%d) %.3f %.3f(%d) mx,my,mz" % (i + 1, mx, 1 + i % 9, my, mz, 1 + i % 4))
        lines.append("Fe%dB %.3f(%d) %.3f %.3f(%d) mx,my,mz" % (i + 1, -mx, 1 + i % 9, -my, -mz, 1 + i % 4))
    with open(args.out, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("%s: %d sites, %d moments" % (args.out, 3 * args.pairs, 2 * args.pairs))


if __name__ == "__main__":
    main()
