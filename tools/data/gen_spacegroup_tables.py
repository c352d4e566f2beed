#!/usr/bin/python3
"""Writes the ordinary space-group tables data/spgro.dat, data/spgra.dat and
data/wyckoff.dat, and the fixture tests/data/spacegroup/settings.txt.

Source: the space-group and Wyckoff tables of cctbx (Debian python3-cctbx),
cross-checked against spglib (python3-spglib). Every setting s of a number n
is setting 1 carried into the cell (M(n, s), p(s)) that the program itself
uses to move a structure between settings (UnitCell::CalcTransformMatrix),
so that the table and the cell transformations cannot disagree.

Run from anywhere: /usr/bin/python3 tools/data/gen_spacegroup_tables.py
"""

import os
import re
import sys
from fractions import Fraction as Fr

from cctbx import sgtbx
import spglib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "fixtures"))
from fixture_versions import versions_line
from symtab import (IDENTITY3, ZERO_T, mat, mmul, compose, change_basis, negate,
                    reduce_t, op_text, cell_text, from_cctbx, centring_of,
                    coset_key, letter_centring, is_integer_matrix, fnv_ops,
                    parse_op)

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DATA = os.path.join(ROOT, "data")
FIXTURES = os.path.join(ROOT, "tests", "data", "spacegroup")

# ---------------------------------------------------------------- settings
# The setting matrices of the unit cell, row by row (columns = new basis).
Pc = [mat([(1, 0, 0), (0, 1, -1), (0, 1, 1)]),      # A
      mat([(1, 0, 1), (0, 1, 0), (-1, 0, 1)]),      # B
      mat([(1, -1, 0), (1, 1, 0), (0, 0, 1)]),      # C
      mat([(0, 1, 1), (1, 0, 1), (1, 1, 0)]),       # I
      mat([(-1, 1, 1), (1, -1, 1), (1, 1, -1)]),    # F
      mat([(1, 0, 1), (-1, 1, 1), (0, -1, 1)])]     # R (hexagonal axes)
Po = [mat([(0, 1, 0), (1, 0, 0), (0, 0, -1)]),      # b a -c
      mat([(0, 1, 0), (0, 0, 1), (1, 0, 0)]),       # c a b
      mat([(0, 0, 1), (0, 1, 0), (-1, 0, 0)]),      # -c b a
      mat([(0, 0, 1), (1, 0, 0), (0, 1, 0)]),       # b c a
      mat([(1, 0, 0), (0, 0, 1), (0, -1, 0)])]      # a -c b
Pm1 = mat([(-1, 0, 1), (0, 1, 0), (-1, 0, 0)])
Pm1_2 = mat([(0, 1, 0), (0, 0, 1), (1, 0, 0)])
Pm1_3 = mat([(0, 0, 1), (1, 0, 0), (0, 1, 0)])
Pm2 = mat([(0, -1, 0), (1, -1, 0), (0, 0, 1)])
Pm3 = mat([(1, 0, 0), (0, 0, -1), (0, 1, -1)])
Pmb = mat([(0, 0, 1), (0, -1, 0), (1, 0, 0)])
Pmc = mat([(0, 1, 0), (1, 0, 0), (0, 0, -1)])
Pma = mat([(-1, 0, 0), (0, 0, 1), (0, 1, 0)])
Pr1 = mat([(Fr(2, 3), Fr(-1, 3), Fr(-1, 3)), (Fr(1, 3), Fr(1, 3), Fr(-2, 3)),
           (Fr(1, 3), Fr(1, 3), Fr(1, 3))])

ORIGIN2_ORTHO = (48, 50, 59, 68, 70)
ORIGIN2_SHIFT = {
    48: (-Fr(1, 4), -Fr(1, 4), -Fr(1, 4)),
    50: (-Fr(1, 4), -Fr(1, 4), 0), 59: (-Fr(1, 4), -Fr(1, 4), 0),
    68: (0, -Fr(1, 4), -Fr(1, 4)),
    70: (Fr(1, 8), Fr(1, 8), Fr(1, 8)),
    85: (Fr(1, 4), -Fr(1, 4), 0), 129: (Fr(1, 4), -Fr(1, 4), 0), 130: (Fr(1, 4), -Fr(1, 4), 0),
    86: (Fr(1, 4), Fr(1, 4), Fr(1, 4)), 126: (Fr(1, 4), Fr(1, 4), Fr(1, 4)),
    88: (0, Fr(1, 4), Fr(1, 8)),
    125: (Fr(1, 4), Fr(1, 4), 0),
    133: (Fr(1, 4), -Fr(1, 4), Fr(1, 4)), 134: (Fr(1, 4), -Fr(1, 4), Fr(1, 4)),
    137: (Fr(1, 4), -Fr(1, 4), Fr(1, 4)), 138: (Fr(1, 4), -Fr(1, 4), Fr(1, 4)),
    141: (0, -Fr(1, 4), Fr(1, 8)), 142: (0, -Fr(1, 4), Fr(1, 8)),
    201: (Fr(1, 4), Fr(1, 4), Fr(1, 4)), 222: (Fr(1, 4), Fr(1, 4), Fr(1, 4)),
    224: (Fr(1, 4), Fr(1, 4), Fr(1, 4)),
    203: (Fr(1, 8), Fr(1, 8), Fr(1, 8)), 227: (Fr(1, 8), Fr(1, 8), Fr(1, 8)),
    228: (Fr(3, 8), Fr(3, 8), Fr(3, 8)),
}
R_GROUPS = (146, 148, 155, 160, 161, 166, 167)
CELL_CHOICE_MONO = (5, 7, 8, 9, 12, 13, 14, 15)
AXIS_MONO = (3, 4, 6, 10, 11)


def setting_matrix(n, s):
    m = IDENTITY3
    if n in (1, 2):
        if 2 <= s <= 7:
            m = mmul(m, Pc[s - 2])
    elif n in AXIS_MONO:
        if s == 2:
            m = mmul(m, Pm1_2)
        elif s >= 3:
            m = mmul(m, Pm1_3)
    elif n in CELL_CHOICE_MONO:
        k = (s - 1) % 9 + 1
        f = (s - 1) // 9
        if k <= 3:
            for _ in range(k - 1):
                m = mmul(m, Pm1)
        elif k <= 6:
            m = mmul(m, Pm1_2)
            for _ in range(k - 4):
                m = mmul(m, Pm2)
        else:
            m = mmul(m, Pm1_3)
            for _ in range(k - 7):
                m = mmul(m, Pm3)
        if f:
            m = mmul(m, Pmb if k <= 3 else (Pmc if k <= 6 else Pma))
    elif 16 <= n <= 74:
        t = (s - 1) // 2 + 1 if n in ORIGIN2_ORTHO else s
        if t >= 2:
            m = mmul(m, Po[t - 2])
    elif 143 <= n <= 167:
        if s >= 2:
            m = mmul(m, Pr1)
    return m


def origin_choice(n, s):
    if n in ORIGIN2_ORTHO or 75 <= n <= 142 or 195 <= n <= 230:
        return (s - 1) % 2 + 1
    return 1


def setting_cell(n, s):
    """(P, p) from setting 1 of n to setting s."""
    p = ZERO_T
    if origin_choice(n, s) == 2:
        p = tuple(Fr(x) for x in ORIGIN2_SHIFT.get(n, ZERO_T))
    return (setting_matrix(n, s), p)


def tabulated_settings(n):
    """Number of settings of n written to spgra.dat."""
    if n in (1, 2):
        return 7
    if n in AXIS_MONO:
        return 3
    if n in CELL_CHOICE_MONO:
        return 18
    if n in ORIGIN2_ORTHO or n in ORIGIN2_SHIFT:
        return 2
    if n in R_GROUPS:
        return 2
    return 1


def all_settings(n):
    """Number of settings in memory (with the derived orthorhombic ones)."""
    k = tabulated_settings(n)
    return k * 6 if 16 <= n <= 74 else k


def first_setting_symbol(n):
    if n in ORIGIN2_ORTHO or n in ORIGIN2_SHIFT:
        return "%d:1" % n
    if n in R_GROUPS:
        return "%d:H" % n
    return "%d" % n


# ---------------------------------------------------------------- names
# Symbols with the double glide plane 'e' for the five groups that have one,
# by axis setting (a b c, b a -c, c a b, -c b a, b c a, a -c b).
E_SYMBOLS = {
    39: ["A e m 2", "B m e 2", "B 2 e m", "C 2 m e", "C m 2 e", "A e 2 m"],
    41: ["A e a 2", "B b e 2", "B 2 e b", "C 2 c e", "C c 2 e", "A e 2 a"],
    64: ["C m c e", "C c m e", "A e m a", "A e a m", "B b e m", "B m e b"],
    67: ["C m m e", "C m m e", "A e m m", "A e m m", "B m e m", "B m e m"],
    68: ["C c c e", "C c c e", "A e a a", "A e a a", "B b e b", "B b e b"],
}
TRICLINIC_LETTERS = "PABCIFR"


def cctbx_symbol(sgi):
    """The Hermann-Mauguin symbol of the setting, or None when cctbx can only
    name it through a change of axes. A bare origin shift keeps the symbol."""
    sym = sgi.type().lookup_symbol()
    m = re.match(r"^(.*?)\s*\((.*)\)$", sym)
    if m:
        if not re.match(r"^a[-+0-9/]*,b[-+0-9/]*,c[-+0-9/]*$", m.group(2)):
            return None
        sym = m.group(1)
    return re.sub(r"\s*:\s*[12HR]$", "", sym).strip()


def symbol_by_origin_shift(sgi):
    """Names a setting that cctbx reaches only through a change of axes by
    moving its origin until the axes alone match a tabulated setting: the
    symbol does not depend on the origin."""
    eighths = [Fr(k, 8) for k in range(8)]
    for u in eighths:
        for v in eighths:
            for w in eighths:
                shift = (IDENTITY3, (u, v, w))
                cb = sgtbx.change_of_basis_op(sgtbx.rt_mx(op_text(shift), "", 12, 144))
                name = cctbx_symbol(sgi.change_basis(cb))
                if name:
                    return name
    return None


def axis_setting(n, s):
    if 16 <= n <= 74:
        return (s - 1) // 2 if n in ORIGIN2_ORTHO else s - 1
    return 0


def compact(symbol):
    return symbol.replace(" ", "")


def expand(compact_symbol):
    """The loader's rule: letter, then three parts of one character, or the
    character and '1' for a screw axis."""
    out = compact_symbol[0]
    i = 1
    parts = 0
    while i < len(compact_symbol) and parts < 3:
        part = compact_symbol[i]
        if i + 1 < len(compact_symbol) and compact_symbol[i + 1] == "1":
            part += "1"
            i += 1
        out += " " + part
        i += 1
        parts += 1
    return out


# ---------------------------------------------------------------- operators

def cctbx_ops(sgi):
    return [reduce_ops(from_cctbx(op)) for op in sgi.group().all_ops()]


def reduce_ops(w):
    return (w[0], reduce_t(w[1]))


def op_set(ops):
    return {(w[0], reduce_t(w[1])) for w in ops}


def representatives(full, letter, hexagonal_r):
    """One operator per coset of the centring, in the order of `full`, and
    the inversion flag. With the inversion at the origin the list holds only
    one of each pair (W, -W) and the loader adds the partner."""
    centring = letter_centring(letter, hexagonal_r)
    have = centring_of(full)
    if have != centring:
        raise RuntimeError("centring of %s does not match its letter" % letter)
    seen = {}
    reps = []
    for w in full:
        k = coset_key(w, centring)
        if k in seen:
            continue
        seen[k] = True
        # Prefer the representative with the smallest translation.
        cands = [(reduce_t(tuple(a + b for a, b in zip(w[1], c)))) for c in centring]
        reps.append((w[0], min(cands, key=lambda t: (sum(t), t))))
    inv = (tuple(tuple(-x for x in row) for row in IDENTITY3), ZERO_T)
    inv_key = coset_key(inv, centring)
    centro = inv_key in seen
    if not centro:
        return reps, 0
    paired = []
    used = set()
    for w in reps:
        k = coset_key(w, centring)
        if k in used:
            continue
        nk = coset_key(reduce_ops(negate(w)), centring)
        used.add(k)
        used.add(nk)
        paired.append(w)
    assert 2 * len(paired) == len(reps)
    return paired, 1


def expand_like_loader(listed, centro, letter, hexagonal_r):
    ops = []
    for w in listed:
        ops.append(w)
        if centro:
            ops.append(reduce_ops(negate(w)))
    full = []
    for c in letter_centring(letter, hexagonal_r):
        for w in ops:
            full.append((w[0], reduce_t(tuple(a + b for a, b in zip(w[1], c)))))
    return full


# ---------------------------------------------------------------- Wyckoff

def wyckoff_symbol(pg_type):
    """'mm2' -> 'm m 2', '-43m' -> '-4 3 m', '4/mmm' -> '4/m m m'."""
    return " ".join(re.findall(r"-?\d(?:/m)?|m", pg_type))


def wyckoff_entries(sgi, ops_listed_full, centring):
    """(multiplicity, letter, site symbol, orbit triplets) per position, in
    the table order (general position first)."""
    wt = sgi.wyckoff_table()
    out = []
    for i in range(wt.size()):
        wp = wt.position(i)
        rep = from_cctbx(wp.special_op())
        simple = wp.special_op_simplified()
        # The simpler text of cctbx serves when it fixes exactly the points of
        # the position: it fixes every image of the projection, and its own
        # images lie on the position.
        simple = parse_op(str(simple))
        same = lambda a, b: (a[0], a[1]) == (b[0], b[1])
        if same(compose(simple, rep), rep) and same(compose(rep, simple), simple):
            rep = simple
        orbit = []
        seen = set()
        for w in ops_listed_full:
            q = compose(w, rep)
            q = (q[0], reduce_t(q[1]))
            k = coset_key(q, centring)
            if k in seen:
                continue
            seen.add(k)
            orbit.append(op_text(q))
        mult = wp.multiplicity()
        if len(orbit) * len(centring) != mult:
            raise RuntimeError("orbit size %d x %d != %d" % (len(orbit), len(centring), mult))
        # cctbx writes the 27th position (alpha) as "@"; the tables write A.
        letter = "A" if wp.letter() == "@" else wp.letter()
        out.append((mult, letter, wyckoff_symbol(wp.point_group_type()), orbit))
    return out


def wrap_triplets(triplets, width=78):
    lines = []
    cur = ""
    for t in triplets:
        piece = "(" + t + ")"
        if cur and len(cur) + 1 + len(piece) > width:
            lines.append(cur)
            cur = piece
        else:
            cur = piece if not cur else cur + " " + piece
    if cur:
        lines.append(cur)
    return lines


# ---------------------------------------------------------------- main

def old_lattice_in(cell):
    """The translations of the old lattice, in new fractional coordinates
    reduced into the new cell (the centring that a bigger cell gains)."""
    from symtab import inv3, mvec
    pinv = inv3(cell[0])
    found = [ZERO_T]
    rng = range(-3, 4)
    for u in rng:
        for v in rng:
            for w in rng:
                t = reduce_t(mvec(pinv, (Fr(u), Fr(v), Fr(w))))
                if t not in found:
                    found.append(t)
    return found


def cb_op_for(cell):
    """cctbx change-of-basis operator for the cell (P, p): its c() maps old
    fractional coordinates to new ones, inv(P, p)."""
    from symtab import inverse
    return sgtbx.change_of_basis_op(sgtbx.rt_mx(op_text(inverse(cell)), "", 12, 144))


def header(n, s, flag, count, name):
    return "%3d%3d%3d%3d%3d%s" % (n, s, 0, flag, count, name)


def main():
    os.makedirs(DATA, exist_ok=True)
    os.makedirs(FIXTURES, exist_ok=True)
    spgra = []
    wyck = []
    spgro = []
    fixture = []
    n_settings = 0
    n_wyckoff = 0
    n_wyckoff_first = 0
    spglib_e = {}
    for hall in range(1, 531):
        t = spglib.get_spacegroup_type(hall)
        if t["number"] in E_SYMBOLS:
            spglib_e.setdefault(t["number"], set()).add(t["international"].split(" =")[0].strip())

    for n in range(1, 231):
        sgi1 = sgtbx.space_group_info(first_setting_symbol(n))
        base = cctbx_ops(sgi1)
        k_tab = tabulated_settings(n)
        # spglib 2.0 still writes one setting of 68 with the older 'B b c b'.
        if n in E_SYMBOLS and not {x for x in spglib_e[n] if "e" in x} <= set(E_SYMBOLS[n]):
            raise RuntimeError("spglib names %s for %d" % (spglib_e[n], n))
        ortho_names = [None] * 6
        for s in range(1, all_settings(n) + 1):
            cell = setting_cell(n, s)
            cb = cb_op_for(cell)
            sgi = sgi1.change_basis(cb)
            mine = []
            for c in old_lattice_in(cell):
                for w in base:
                    w2 = change_basis(w, cell)
                    mine.append((w2[0], reduce_t(tuple(a + b for a, b in zip(w2[1], c)))))
            mine = list(dict.fromkeys(mine))
            ref = cctbx_ops(sgi)
            if op_set(mine) != op_set(ref):
                raise RuntimeError("setting %d:%d differs from cctbx" % (n, s))
            for w in mine:
                if not is_integer_matrix(w[0]):
                    raise RuntimeError("non-integer rotation in %d:%d" % (n, s))
            # Origin choice 2 must be what cctbx calls origin choice 2.
            if origin_choice(n, s) == 2 and s == 2:
                ref2 = cctbx_ops(sgtbx.space_group_info("%d:2" % n))
                if op_set(mine) != op_set(ref2):
                    raise RuntimeError("origin choice 2 of %d differs from cctbx" % n)
            if n in (146, 148, 155, 160, 161, 166, 167) and s == 2:
                ref2 = cctbx_ops(sgtbx.space_group_info("%d:R" % n))
                if op_set(mine) != op_set(ref2):
                    raise RuntimeError("rhombohedral axes of %d differ from cctbx" % n)

            j = axis_setting(n, s)
            name = cctbx_symbol(sgi)
            if n in (1, 2):
                name = TRICLINIC_LETTERS[s - 1] + (" 1" if n == 1 else " -1")
            elif n in E_SYMBOLS:
                name = E_SYMBOLS[n][j]
            elif 16 <= n <= 74 and name is None:
                name = ortho_names[j] or symbol_by_origin_shift(sgi)
            if name is None:
                raise RuntimeError("no symbol for %d:%d" % (n, s))
            if 16 <= n <= 74 and ortho_names[j] is None:
                ortho_names[j] = name
            letter = name[0]
            hexagonal_r = not (n in R_GROUPS and s == 2)
            listed, centro = representatives(mine, letter, hexagonal_r)
            full = expand_like_loader(listed, centro, letter, hexagonal_r)
            if op_set(full) != op_set(mine) or len(full) != sgi.group().order_z():
                raise RuntimeError("listed operators of %d:%d do not rebuild the group" % (n, s))
            centring = letter_centring(letter, hexagonal_r)

            if s <= k_tab:
                spgra.append(header(n, s, centro, len(listed), name))
                note = "# %d:%d, cell %s from setting 1" % (n, s, cell_text(cell))
                hall = sgi.type().hall_symbol().strip()
                if "(" not in hall and len(note) + len(hall) < 70:
                    note += ", Hall %s" % hall
                spgra.append(note)
                for w in listed:
                    spgra.append(op_text(w))

            entries = wyckoff_entries(sgi, full, centring)
            wyck.append(header(n, s, 0, len(entries), name))
            for mult, let, sym, orbit in entries:
                if len(sym) > 9:
                    raise RuntimeError("site symbol too long: " + sym)
                wyck.append("%d\t%s\t%s" % (mult, let, sym))
                wyck.extend(wrap_triplets(orbit))
            wyck.append("")
            n_settings += 1
            n_wyckoff += len(entries)
            if s == 1:
                n_wyckoff_first += len(entries)
            count, digest = fnv_ops([(w[0], w[1], 1) for w in ref])
            fixture.append("%d %d %d %d %016x %s" % (n, s, sgi.group().order_z(), len(entries),
                                                     digest, name))
        if 16 <= n <= 74:
            comp = [compact(x) for x in ortho_names]
            for c, x in zip(comp, ortho_names):
                if expand(c) != x or len(c) > 9:
                    raise RuntimeError("symbol %s does not survive the compact form" % x)
            spgro.append("%d %s" % (n, " ".join(comp)))

    assert len(spgro) == 59
    with open(os.path.join(DATA, "spgro.dat"), "w") as f:
        f.write("\n".join(spgro) + "\n")
    with open(os.path.join(DATA, "spgra.dat"), "w") as f:
        f.write("\n".join(spgra) + "\n")
    with open(os.path.join(DATA, "wyckoff.dat"), "w") as f:
        f.write("\n".join(wyck) + "\n")
    with open(os.path.join(FIXTURES, "settings.txt"), "w") as f:
        f.write("# number setting order(cctbx) wyckoff-count fnv64(cctbx operators) symbol\n")
        f.write(versions_line("cctbx") + "\n")
        f.write("\n".join(fixture) + "\n")
    print("settings %d, Wyckoff positions %d (first settings %d), spgra blocks %d"
          % (n_settings, n_wyckoff, n_wyckoff_first, sum(tabulated_settings(n) for n in range(1, 231))))


if __name__ == "__main__":
    main()
