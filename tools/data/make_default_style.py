#!/usr/bin/python3
"""Writes data/style.ini, the default style shipped beside the programs.

The values are the program's own choices (no outside data): ball-and-stick
models on a white background, bicolour bond cylinders, half-transparent
polyhedra, one white light at the viewer. The default bond specifications
join the common cation-anion and organic pairs up to a little above their
usual bond lengths; the cation-oxygen ones also draw coordination
polyhedra. Every line is written in the exact layout the program reads and
writes (see data/README).

Usage: /usr/bin/python3 tools/data/make_default_style.py > data/style.ini
"""
import sys

# name1, name2, shortest, longest (angstrom), draws polyhedra
BONDS = [
    ("C", "C", 0.0, 1.60, 0), ("C", "H", 0.0, 1.20, 0), ("C", "N", 0.0, 1.60, 0),
    ("C", "O", 0.0, 1.60, 0), ("N", "H", 0.0, 1.20, 0), ("O", "H", 0.0, 1.20, 0),
    ("N", "O", 0.0, 1.50, 0), ("B", "O", 0.0, 1.70, 1), ("Si", "O", 0.0, 2.00, 1),
    ("P", "O", 0.0, 1.90, 1), ("S", "O", 0.0, 1.80, 1), ("Al", "O", 0.0, 2.20, 1),
    ("Ge", "O", 0.0, 2.10, 1), ("Mg", "O", 0.0, 2.40, 1), ("Ti", "O", 0.0, 2.40, 1),
    ("V", "O", 0.0, 2.30, 1), ("Cr", "O", 0.0, 2.30, 1), ("Mn", "O", 0.0, 2.40, 1),
    ("Fe", "O", 0.0, 2.40, 1), ("Co", "O", 0.0, 2.30, 1), ("Ni", "O", 0.0, 2.30, 1),
    ("Cu", "O", 0.0, 2.40, 1), ("Zn", "O", 0.0, 2.30, 1), ("Zr", "O", 0.0, 2.50, 1),
    ("Na", "Cl", 0.0, 3.00, 1),
]

BOND_STYLE = 1            # bicolour cylinders
BOND_RADIUS = 0.12        # angstrom
BOND_WIDTH = 2.0          # pixels, line-style bonds
BOND_COLOUR = (255, 255, 255)
SECT = (1, 0.0, 1.0, 0.0)  # mode, colour minimum, maximum, lattice-plane cutoff
TEX = (1, 0.0, 1.0)        # mode, lower and upper fraction
ISO_N = 2.0               # default isosurface level: mean + n sigma
# 2D window: a white background with grey grid edges, black major and
# dark grey minor contour lines, every line one pixel wide, so that each
# shows on the background as well as over the coloured map.
SLICE_COLOURS = [(255, 255, 255), (128, 128, 128), (0, 0, 0), (64, 64, 64)]
SLICE_WIDTHS = (1.0, 1.0, 1.0)  # grid edges, major, minor contour lines


def light(out, on_axis):
    for i in range(4):
        row = [1.0 if i == j else 0.0 for j in range(4)]
        out.append("%9.6f %9.6f %9.6f %9.6f\n" % tuple(row))
    out.append("%9.6f %9.6f %9.6f %9.6f\n" % (0.0, 0.0, 1.0, 0.0))
    out.append("%9.6f %9.6f %9.6f\n" % (0.0, 0.0, -1.0))
    if on_axis:
        colours = [(40, 40, 40, 255), (220, 220, 220, 255), (255, 255, 255, 255)]
    else:
        colours = [(0, 0, 0, 255), (0, 0, 0, 255), (0, 0, 0, 255)]
    for c in colours:
        out.append(" %3d %3d %3d %3d\n" % c)


def main():
    o = []
    o.append("#NORIX_STYLE_VER %s\n" % "3.3.9")
    o.append("%3i %3i %3i\n" % (BOND_STYLE, 0, 0))
    o.append(" %i %f %f\n" % (0, 0.1, 2.0))               # vector mark, radius, length
    o.append(" %3i %3i %3i %3i\n" % (255, 0, 0, 255))      # new vectors: red
    o.append(" %3i %3i %3i %3i\n" % (200, 220, 255, 255))  # crystal shape: pale blue
    # The 2D window's colours (background, grid edges, major and minor
    # contour lines); their fourth byte is not read back, so it is written
    # as the program writes it, 0. Then the widths of the three kinds of
    # line, in pixels.
    for colour in SLICE_COLOURS:
        o.append(" %3i %3i %3i %3i\n" % (colour + (0,)))
    o.append("%6.3f %6.3f %6.3f\n" % SLICE_WIDTHS)
    o.append("%6i %6i %6i\n" % (0, SECT[0], TEX[0]))
    o.append("%6.3f %6.3f %6.3f %6.3f %6.3f %6.3f\n"
             % (ISO_N, SECT[3], SECT[1], SECT[2], TEX[1], TEX[2]))
    o.append("SBOND\n")
    for i, (a, b, lo, hi, poly) in enumerate(BONDS, 1):
        o.append("%3d %5s %5s %10.5f %10.5f %2i %2i %2i %2i %2i\n"
                 % (i, a, b, lo, hi, 0, 1, poly, 0, BOND_STYLE))
    o.append("  0 0 0 0\n")
    o.append("\nSTYLE\n")
    flags = 0x2 | 0x40 | 0x80 | 0x200
    o.append("DISPF %i\n" % flags)
    o.append("MODEL %3i %2i %2i\n" % (0, 1, 0))
    o.append("SURFS %3i %2i %2i\n" % (0, 1, 0))
    o.append("SECTS %3i %2i\n" % (96, 1))
    o.append("FORMS %3i %2i\n" % (0, 1))
    o.append("ATOMS %3i %2i %2i\n" % (0, 0, 0))
    o.append("BONDS %3i\n" % BOND_STYLE)
    o.append("POLYS %3i\n" % 1)  # polyhedra with their atoms and bonds
    o.append("VECTS %f\n" % 1.0)
    o.append("FORMP\n%3i %4.1f %3i %3i %3i\n" % (1, 1.0, 0, 0, 0))
    o.append("ATOMP\n%3i %3i %3i %3i %4.1f %3i\n" % (24, 24, 0, 50, 1.0, 0))
    o.append("BONDP\n%3i %3i %6.3f %6.3f %3i %3i %3i\n"
             % ((1, 12, BOND_RADIUS, BOND_WIDTH) + BOND_COLOUR))
    o.append("POLYP\n %3d %i %6.3f %3i %3i %3i\n" % (128, 1, 1.0, 127, 127, 127))
    o.append("ISURF\n  0   0   0   0\n")
    o.append("TEX3P\n%3i %12.5E %12.5E\n" % TEX)
    o.append("SECTP\n%3i %12.5E %12.5E %12.5E\n" % SECT)
    o.append("HKLPP\n %3i %i %6.3f %3i %3i %3i\n" % (192, 1, 1.0, 255, 0, 255))
    o.append("UCOLP\n %3i %3i %6.3f %3i %3i %3i\n" % (0, 1, 1.0, 0, 0, 0))
    o.append("COMPS %i\n" % 1)
    o.append("LABEL %i %5g %6.3f %i\n" % (0, 12, 1.0, 0))
    o.append("PROJT %i %6.3f\n" % (0, 0.95))
    o.append("BKGRC\n %3i %3i %3i\n" % (255, 255, 255))
    o.append("DPTHQ %i %7.4f %7.4f\n" % (0, 0.0, 1.0))
    o.append("LIGHT%i %i\n" % (0, 1))
    light(o, True)
    for i in (1, 2, 3):
        o.append("LIGHT%i\n" % i)
        light(o, False)
    for key in ("ATOMM", "BONDM", "POLYM", "SURFM", "FORMM", "HKLPM"):
        o.append("%s\n %3i %3i %3i %3i\n %7.3f\n" % (key, 128, 128, 128, 255, 50.0))
    sys.stdout.write("".join(o))


if __name__ == "__main__":
    main()
