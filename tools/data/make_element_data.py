#!/usr/bin/python3
"""Writes the element data files that ship in data/:

  elements.ini       Z, symbol, atomic / van der Waals / ionic radius, colour
  asfdc              X-ray form-factor coefficients and neutron scattering
                     lengths, one four-line record per species
  elements/NN.txt    anomalous dispersion f1, f2 and mass attenuation per
                     element (Z 1 to 92) against photon energy

Sources (Debian packages): python3-pymatgen (radii, atomic weights),
python3-ase (the Jmol colour palette), python3-cctbx (International Tables
1992 four-Gaussian and Waasmaier-Kirfel 1995 five-Gaussian coefficients, bound
coherent neutron scattering lengths), python3-periodictable (scattering lengths
that cctbx lacks) and python3-xraylib (f', f'', cross sections).
The element symbols are the program's own list (src/core/model/
ElementSymbols.cpp), checked against pymatgen's. data/README describes the
choices. Run from anywhere:

  tools/data/make_element_data.py [output folder, default: data/ of the repository]

The files are committed; CI never runs this script.
"""

import math
import os
import re
import sys
import warnings

warnings.simplefilter("ignore")

import xraylib as xl
from ase.data.colors import jmol_colors
from cctbx.eltbx import neutron as cctbx_neutron
from cctbx.eltbx import xray_scattering as xs
import periodictable
from pymatgen.core.periodic_table import Element as PmgElement

ZMAX_TABLE = 103      # elements.ini holds H .. Lr
ZMAX_DISPERSION = 92  # dispersion files for H .. U
LINE_LIMIT = 119      # the readers keep 119 characters of a line


def fmt(v, digits=6):
    """Fixed-point text with trailing zeros removed ("1.5", "-0.000293")."""
    s = "%.*f" % (digits, v)
    if "." in s:
        s = s.rstrip("0").rstrip(".")
    if s in ("-0", ""):
        s = "0"
    return s


# --------------------------------------------------------------- elements.ini

def pmg(z):
    return PmgElement.from_Z(z)


def safe(fn):
    try:
        v = fn()
        return None if v is None else float(v)
    except Exception:
        return None


def atomic_radius(e):
    r = safe(lambda: e.atomic_radius)
    if r is None:
        r = safe(lambda: e.atomic_radius_calculated)
    return r


def ionic_radius(e):
    """Shannon radius (pymatgen's ionic_radii: six-fold coordination, high
    spin) of the first common oxidation state that has one; else of the
    lowest positive state that has one; None when the element has none."""
    radii = e.ionic_radii
    for ox in e.common_oxidation_states:
        if ox in radii:
            return float(radii[ox])
    positive = sorted(ox for ox in radii if ox > 0)
    if positive:
        return float(radii[positive[0]])
    if radii:
        return float(radii[sorted(radii)[0]])
    return None


ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def program_symbols():
    """The program's own list of element symbols (src/core/model/
    ElementSymbols.cpp), index z - 1 the symbol of atomic number z: the table
    takes its symbols from there, so that the two never differ."""
    path = os.path.join(ROOT, "src", "core", "model", "ElementSymbols.cpp")
    with open(path) as f:
        text = f.read()
    start = text.index("kSymbols[kLastElement] = {")
    body = text[start:text.index("};", start)]
    symbols = re.findall(r'"([A-Z][a-z]?)"', body)
    if len(symbols) != 118:
        raise SystemExit("%s: %d symbols, not 118" % (path, len(symbols)))
    return symbols


def element_rows():
    rows = []
    symbols = program_symbols()
    for z in range(1, ZMAX_TABLE + 1):
        e = pmg(z)
        if e.symbol != symbols[z - 1]:
            raise SystemExit("Z %d: pymatgen has %s, the program %s" % (z, e.symbol, symbols[z - 1]))
        ra = atomic_radius(e)
        rv = safe(lambda: e.van_der_waals_radius)
        ri = ionic_radius(e)
        if ra is None:
            ra = rv / 2.0 if rv is not None else 1.5
        if rv is None:
            rv = 2.0 * ra
        if ri is None:
            ri = ra
        r, g, b = (float(c) for c in jmol_colors[z])
        rows.append((z, symbols[z - 1], ra, rv, ri, r, g, b))
        if z == 1:
            # Deuterium: hydrogen's radii, a slightly different shade so the
            # two can be told apart in a neutron structure.
            rows.append((1, "D", ra, rv, ri, 0.9, 0.9, 1.0))
    return rows


# The last row serves every symbol the table does not hold.
FALLBACK = (0, "X", 1.0, 2.0, 1.0, 1.0, 0.078, 0.576)


def write_elements_ini(path):
    lines = [
        "# Element table: Z, symbol, atomic radius, van der Waals radius,",
        "# ionic radius (all in angstrom), red, green, blue (0 to 1).",
        "# Made by tools/data/make_element_data.py; see data/README.",
        "# The last row stands for any element the table does not list.",
    ]
    for z, sym, ra, rv, ri, r, g, b in element_rows() + [FALLBACK]:
        lines.append("%3d %-2s %6.3f %6.3f %6.3f %6.3f %6.3f %6.3f"
                     % (z, sym, ra, rv, ri, r, g, b))
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


# -------------------------------------------------------------------- asfdc

# cctbx labels that are not an element with an optional charge (valence-only
# and isolated-atom variants). Their first two letters would be taken for an
# element symbol ("Cv", "Si", "Hi"), so they are left out.
SKIP_LABELS = {"Hiso", "Cval", "Sival"}


def split_label(label):
    """("Fe", 3) for "Fe3+", ("O", -2) for "O2-", ("Fe", 0) for "Fe"."""
    sym = label[0] + "".join(c for c in label[1:2] if c.isalpha())
    rest = label[len(sym):]
    if not rest:
        return sym, 0
    if rest[-1] in "+-" and rest[:-1].isdigit():
        return sym, int(rest[:-1]) * (1 if rest[-1] == "+" else -1)
    raise ValueError("unexpected label %r" % label)


def neutron_lengths():
    """Bound coherent scattering length (real part, fm) per element symbol."""
    out = {}
    for entry in cctbx_neutron.neutron_news_1992_table_iterator():
        label = entry.label()
        if label.isalpha():
            out[label] = entry.bound_coh_scatt_length().real
    for el in periodictable.elements:
        if el.number == 0 or el.symbol in out:
            continue
        b = el.neutron.b_c
        if b is not None:
            out[el.symbol] = float(b)
    out.setdefault("D", float(periodictable.D.neutron.b_c))
    return out


def atomic_weight(sym):
    if sym == "D":
        return float(periodictable.D.mass)
    return float(PmgElement(sym).atomic_mass)


def asfdc_records():
    """(species, weight, Z, it1992 gaussian, wk1995 gaussian, bc) in file
    order: per Z, the ions before the neutral atom."""
    bc = neutron_lengths()
    by_z = {}
    for entry in xs.wk1995_iterator():
        label = entry.label()
        if label in SKIP_LABELS:
            continue
        sym, charge = split_label(label)
        z = PmgElement(sym).Z
        by_z.setdefault(z, []).append((charge != 0, label, sym))
    records = []
    for z in sorted(by_z):
        species = sorted(by_z[z], key=lambda t: (not t[0],))  # ions first
        if z == 1:
            # Deuterium scatters X-rays as hydrogen does.
            species.insert(len(species) - 1, (False, "D", "D"))
        for _, label, sym in species:
            xlabel = "H" if label == "D" else label
            it = xs.it1992(xlabel, True).fetch()
            wk = xs.wk1995(xlabel, True).fetch()
            records.append((label, atomic_weight(sym), z, it, wk, bc.get(sym, 0.0)))
    return records


def write_asfdc(path):
    out = []
    for label, weight, z, it, wk, b in asfdc_records():
        assert len(label) <= 5, label
        a4, b4 = it.array_of_a(), it.array_of_b()
        a5, b5 = wk.array_of_a(), wk.array_of_b()
        assert len(a4) == 4 and len(a5) == 5
        lines = [
            "%s %s %d" % (label, fmt(weight, 4), z),
            " ".join(fmt(v) for v in list(a4) + [it.c()] + list(b4) + [b]),
            " ".join(fmt(v) for v in list(a5) + [wk.c()] + list(b5)),
            "# %s: IT1992 a1-a4 c b1-b4 bc(fm) / WK1995 a1-a5 c b1-b5" % label,
        ]
        for line in lines:
            assert len(line) <= LINE_LIMIT, line
        out.extend(lines)
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


# ------------------------------------------------------- elements/NN.txt

E_MIN, E_MAX = 1.0, 150.0       # keV: 1.24 nm down to 0.0083 nm
TOL_F = 0.01                    # e/atom, for f1 and f2 at interval midpoints
TOL_MU = 0.005                  # relative, for the total attenuation
MIN_RATIO = 1.0002              # narrowest interval, relative
EDGE_GAP = 1.0e-5               # rows at edge*(1 -/+ EDGE_GAP)
SHELLS = range(xl.K_SHELL, xl.Q3_SHELL + 1)  # every shell xraylib knows


def values(z, e):
    """f1, f2, mu/rho photo, sigma/rho coherent+incoherent, mu/rho total,
    mu/rho K-shell photo (cm2/g) at e keV."""
    f1 = z + xl.Fi(z, e)
    f2 = -xl.Fii(z, e)
    photo = xl.CS_Photo(z, e)
    scatter = xl.CS_Rayl(z, e) + xl.CS_Compt(z, e)
    total = xl.CS_Total(z, e)
    try:
        kshell = xl.CS_Photo_Partial(z, xl.K_SHELL, e)
    except ValueError:
        kshell = 0.0
    return f1, f2, photo, scatter, total, kshell


def edges(z):
    out = []
    for s in SHELLS:
        try:
            e = xl.EdgeEnergy(z, s)
        except ValueError:
            continue
        if E_MIN < e < E_MAX:
            out.append(e)
    return sorted(out)


def needs_split(z, lo, hi, vlo, vhi):
    if hi / lo < MIN_RATIO:
        return False
    mid = math.sqrt(lo * hi)
    t = (mid - lo) / (hi - lo)  # the reader interpolates linearly in E
    vm = values(z, mid)
    for k in (0, 1):
        if abs(vlo[k] + t * (vhi[k] - vlo[k]) - vm[k]) > TOL_F:
            return True
    mu = vlo[4] + t * (vhi[4] - vlo[4])
    return abs(mu - vm[4]) > TOL_MU * abs(vm[4])


def energy_grid(z):
    base = [E_MIN * (E_MAX / E_MIN) ** (i / 40.0) for i in range(41)]
    pts = set(base)
    zedges = edges(z)
    for e in zedges:
        pts.add(e * (1 - EDGE_GAP))
        pts.add(e * (1 + EDGE_GAP))
    grid = sorted(pts)
    # Split an interval at its geometric midpoint until linear interpolation
    # reproduces the midpoint within the tolerances; an interval that spans
    # an edge is never split below MIN_RATIO.
    cache = {e: values(z, e) for e in grid}
    out = [grid[0]]
    stack = [(grid[i], grid[i + 1]) for i in range(len(grid) - 1)][::-1]
    while stack:
        lo, hi = stack.pop()
        crosses_edge = any(lo < ed < hi for ed in zedges)
        if not crosses_edge and needs_split(z, lo, hi, cache[lo], cache[hi]):
            mid = math.sqrt(lo * hi)
            cache[mid] = values(z, mid)
            stack.append((mid, hi))
            stack.append((lo, mid))
        else:
            out.append(hi)
    return out, cache


def write_dispersion(folder, z):
    sym = pmg(z).symbol
    grid, cache = energy_grid(z)
    lines = [
        "Form factors, attenuation and scattering cross-sections of %s (Z = %d)" % (sym, z),
        "Made by tools/data/make_element_data.py with xraylib %s; see data/README." % xl.__version__,
        "f1 = Z + f'(E), f2 = f''(E) as xraylib gives them; no separate relativistic",
        "or nuclear Thomson term is added, so both are given as zero below.",
        "Atomic weight A = %s g/mol" % fmt(atomic_weight(sym), 4),
        "Relativistic correction estimate frel = 0.0, 0.0 e/atom",
        "Nuclear Thomson correction fNT = 0.0 e/atom",
        "  E (keV)   f1 (e/atom)  f2 (e/atom)  [mu/rho]photo  [sigma/rho]coh+inc"
        "  [mu/rho]total  [mu/rho]K  lambda (nm)",
        "                                      (cm2/g)        (cm2/g)"
        "              (cm2/g)        (cm2/g)",
    ]
    prev = None
    for e in grid:
        f1, f2, photo, scat, total, kshell = cache[e]
        row = "%10.6f %9.5f %9.5f %.5E %.5E %.5E %.4E %.6E" % (
            e, f1, f2, photo, scat, total, kshell, 1.23984193 / e)
        ev = float(row.split()[0])
        assert prev is None or ev > prev, (z, e)
        prev = ev
        lines.append(row)
    with open(os.path.join(folder, "%02d.txt" % z), "w") as f:
        f.write("\n".join(lines) + "\n")
    return len(grid)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "data")
    os.makedirs(os.path.join(out, "elements"), exist_ok=True)
    write_elements_ini(os.path.join(out, "elements.ini"))
    write_asfdc(os.path.join(out, "asfdc"))
    rows = 0
    for z in range(1, ZMAX_DISPERSION + 1):
        rows += write_dispersion(os.path.join(out, "elements"), z)
    print("wrote %s: %d dispersion rows" % (out, rows))


if __name__ == "__main__":
    main()
