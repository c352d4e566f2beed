"""Exact symmetry-operator arithmetic shared by the table generators.

Operators are pairs (R, t): R a 3x3 tuple of tuples of Fractions (row-major),
t a 3-tuple of Fractions; they act on fractional column vectors as R.x + t.
A change of cell is the same kind of pair (P, p): the new basis vectors are
the old ones times P (the columns of P), the new origin lies at p in old
fractional coordinates; an operator W becomes inv(P, p) . W . (P, p).
"""

from fractions import Fraction as Fr
import re

ONE = Fr(1)
ZERO = Fr(0)


def mat(rows):
    return tuple(tuple(Fr(x) for x in r) for r in rows)


IDENTITY3 = mat([(1, 0, 0), (0, 1, 0), (0, 0, 1)])
ZERO_T = (ZERO, ZERO, ZERO)


def mmul(a, b):
    return tuple(tuple(sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3))
                 for i in range(3))


def mvec(a, v):
    return tuple(sum(a[i][k] * v[k] for k in range(3)) for i in range(3))


def det3(a):
    return (a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1])
            - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0])
            + a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]))


def inv3(a):
    d = det3(a)
    if d == 0:
        raise ValueError("singular matrix")
    c = [[ZERO] * 3 for _ in range(3)]
    for i in range(3):
        for j in range(3):
            m = [[a[r][s] for s in range(3) if s != j] for r in range(3) if r != i]
            c[j][i] = ((-1) ** (i + j)) * (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / d
    return tuple(tuple(r) for r in c)


def transpose(a):
    return tuple(tuple(a[j][i] for j in range(3)) for i in range(3))


def compose(w1, w2):
    """w1 . w2 (w2 acts first)."""
    r1, t1 = w1
    r2, t2 = w2
    return (mmul(r1, r2), tuple(x + y for x, y in zip(mvec(r1, t2), t1)))


def inverse(w):
    r, t = w
    ri = inv3(r)
    return (ri, tuple(-x for x in mvec(ri, t)))


def reduce_t(t):
    return tuple(x - (x.numerator // x.denominator) for x in t)


def reduced(w):
    return (w[0], reduce_t(w[1]))


def change_basis(w, cell):
    """Operator w expressed in the cell (P, p)."""
    return reduced(compose(inverse(cell), compose(w, cell)))


def negate(w):
    r, t = w
    return (tuple(tuple(-x for x in row) for row in r), tuple(-x for x in t))


def is_integer_matrix(r):
    return all(x.denominator == 1 for row in r for x in row)


# ------------------------------------------------------------------ text

def _frac_text(v):
    v = Fr(v)
    return "%d" % v.numerator if v.denominator == 1 else "%d/%d" % (v.numerator, v.denominator)


def row_text(coeffs, const, names):
    """One expression such as x-y+1/2; constants are printed as they are."""
    out = ""
    for c, n in zip(coeffs, names):
        if c == 0:
            continue
        if c == 1:
            piece = n
        elif c == -1:
            piece = "-" + n
        else:
            piece = _frac_text(c) + n
        if out and not piece.startswith("-"):
            out += "+"
        out += piece
    if const != 0:
        piece = _frac_text(const)
        if out and not piece.startswith("-"):
            out += "+"
        out += piece
    return out or "0"


def op_text(w, names=("x", "y", "z")):
    r, t = w
    return ",".join(row_text(r[i], t[i], names) for i in range(3))


def cell_text(cell):
    """A change of cell in the a,b,c;p form (columns of P as new basis)."""
    P, p = cell
    cols = []
    for j in range(3):
        cols.append(row_text([P[i][j] for i in range(3)], ZERO, ("a", "b", "c")))
    return ",".join(cols) + ";" + ",".join(_frac_text(x) for x in p)


_TERM = re.compile(r"([+-]?)(\d+(?:/\d+)?)?([a-z]*)")


def parse_op(text, names=("x", "y", "z")):
    """Inverse of op_text for the plain notation (used to read cctbx text)."""
    rows = text.replace(" ", "").replace("*", "").split(",")
    if len(rows) != 3:
        raise ValueError(text)
    r = [[ZERO] * 3 for _ in range(3)]
    t = [ZERO] * 3
    for i, row in enumerate(rows):
        pos = 0
        while pos < len(row):
            m = _TERM.match(row, pos)
            if not m or m.end() == pos:
                raise ValueError(text)
            sign, num, name = m.groups()
            pos = m.end()
            val = Fr(num) if num else ONE
            if sign == "-":
                val = -val
            if name:
                if name not in names:
                    raise ValueError(text)
                r[i][names.index(name)] += val
            else:
                t[i] += val
    return (tuple(tuple(x) for x in r), tuple(t))


def from_cctbx(rt):
    rn, rd = rt.r().num(), rt.r().den()
    tn, td = rt.t().num(), rt.t().den()
    r = tuple(tuple(Fr(rn[3 * i + j], rd) for j in range(3)) for i in range(3))
    return (r, tuple(Fr(tn[i], td) for i in range(3)))


# ------------------------------------------------------------------ sets

def key(w):
    """Hashable form of an operator with its translation reduced."""
    r, t = reduced(w)
    return (r, t)


def centring_of(ops):
    """The pure translations (rotation = identity) among ops, reduced."""
    return sorted({reduce_t(w[1]) for w in ops if w[0] == IDENTITY3})


def coset_key(w, centring):
    """The same key for every operator of one coset of the centring."""
    r, t = w
    cands = [reduce_t(tuple(a + b for a, b in zip(t, c))) for c in centring]
    return (r, min(cands))


# Centring translations named by the lattice letter, as the loader adds them
# (letter 'R' only on hexagonal axes).
LETTER_CENTRING = {
    "P": [],
    "A": [(0, Fr(1, 2), Fr(1, 2))],
    "B": [(Fr(1, 2), 0, Fr(1, 2))],
    "C": [(Fr(1, 2), Fr(1, 2), 0)],
    "I": [(Fr(1, 2), Fr(1, 2), Fr(1, 2))],
    "F": [(0, Fr(1, 2), Fr(1, 2)), (Fr(1, 2), 0, Fr(1, 2)), (Fr(1, 2), Fr(1, 2), 0)],
    "R": [(Fr(2, 3), Fr(1, 3), Fr(1, 3)), (Fr(1, 3), Fr(2, 3), Fr(2, 3))],
}


def letter_centring(letter, hexagonal_r=True):
    vs = [(ZERO, ZERO, ZERO)]
    if letter == "R" and not hexagonal_r:
        return vs
    vs += [tuple(Fr(x) for x in v) for v in LETTER_CENTRING[letter]]
    return sorted(reduce_t(v) for v in vs)


def rotation_order(r):
    """(order, proper) of an integer rotation matrix: 1,2,3,4,6 and det sign."""
    d = det3(r)
    rr = r if d > 0 else tuple(tuple(-x for x in row) for row in r)
    tr = rr[0][0] + rr[1][1] + rr[2][2]
    order = {3: 1, -1: 2, 0: 3, 1: 4, 2: 6}[int(tr)]
    return order, d > 0


def rotation_axis(r):
    """Primitive integer direction of the axis of r (of -r when improper)."""
    d = det3(r)
    rr = r if d > 0 else tuple(tuple(-x for x in row) for row in r)
    m = [[rr[i][j] - (1 if i == j else 0) for j in range(3)] for i in range(3)]
    best = None
    for a in range(3):
        for b in range(a + 1, 3):
            u, v = m[a], m[b]
            c = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
            if any(x != 0 for x in c):
                best = c
                break
        if best:
            break
    if best is None:
        return None
    from math import gcd
    from functools import reduce as fold
    den = fold(lambda x, y: x * y // gcd(x, y), [Fr(x).denominator for x in best], 1)
    ints = [int(Fr(x) * den) for x in best]
    g = fold(gcd, [abs(x) for x in ints if x], 0)
    ints = [x // g for x in ints]
    for x in ints:
        if x != 0:
            if x < 0:
                ints = [-y for y in ints]
            break
    return tuple(ints)


def parallel(u, v):
    return (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]) == (0, 0, 0)


def fnv_ops(ops):
    """64-bit FNV-1a over the sorted operator set, each operator as 9 rotation
    integers, 3 translations in 1/48 (mod 48) and the time-reversal sign. The
    tests compute the same digest from the loaded tables."""
    rows = []
    for (r, t, theta) in ops:
        vals = [int(x) for row in r for x in row]
        for x in reduce_t(t):
            y = x * 48
            if y.denominator != 1:
                raise ValueError("translation not in 1/48")
            vals.append(int(y) % 48)
        vals.append(int(theta))
        rows.append(tuple(vals))
    rows = sorted(set(rows))
    h = 0xcbf29ce484222325
    for row in rows:
        for v in row:
            v &= 0xffffffff
            for k in range(4):
                h ^= (v >> (8 * k)) & 0xff
                h = (h * 0x100000001b3) & 0xffffffffffffffff
    return len(rows), h
