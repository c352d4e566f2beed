#!/usr/bin/python3
"""Damaged files must be refused, with nothing written.

Real files of every format the batch road opens (structure files, the
volumetric grids and the native file) are damaged in general ways (emptied,
cut to 10 % and 50 % of their bytes, replaced by binary garbage of the same
length, every decimal number made 1e308 or nan, every integer made
2147483647, every number made forty 9s) and, where a file counts what
follows, in ways that meet the count: the count raised by one above what
follows, made 0, made negative, the last record cut inside a number, and the
file cut exactly before its last record; a native file is also cut at a
dozen places and has the first number of each of its sections made text. A
damage that leaves a file as it was is skipped. Each damaged file is run through

    NORIX-gui -nogui -i <damaged file> -o out.cif

with a CIF already at out.cif. A case passes when the program exits with
status 1 (no crash, no hang), out.cif is left exactly as it was, and the
error output names the damaged file. Every source file itself must read
(exit 0): a damage check means nothing on a file that is refused anyway.
A grid without a structure has no sites to write as CIF (the program
refuses that); its files are written as a text grid, out.3ed, instead.

    damaged_files.py PROGRAM [--data TESTS_DATA] [--keep FOLDER] [--jobs N]
    damaged_files.py --corpus fuzz/corpus

The second form only writes the damaged files into the fuzzers' corpora
(fuzz/corpus/<reader>/<sha1 of the bytes>) and runs nothing.

Prints one line per case and the count that pass; the exit status is 0 only
when every case passes. The source files are the project's own fixtures in
tests/data (written by ase, gemmi, Open Babel, pymatgen, or taken from
public databases; see the README files there) and data/examples; the binary
grids and the native file are written by the program from those fixtures
first (written by the program under test, they are read back undamaged
before they are damaged).
"""
import argparse
import concurrent.futures
import glob
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "..", "tests", "data")
EXAMPLES = os.path.join(HERE, "..", "..", "data", "examples")


class Source:
    """A file to damage.

    fmt: the format's name in the table; rel: the file under tests/data;
    name: the name the damaged file is given (the program tells formats by
    name); fuzzer: the fuzz corpus of its reader. For counted formats,
    count: (line, word) of a count of what follows (0-based); last: the line
    of the last counted record (negative from the end). For binary files,
    count_at: the byte offset of a little-endian 32-bit count; record: the
    bytes of one stored value at the end. row: a line inside a grid (not its
    last row), whose last value is dropped. make: the program writes the
    source from this file under tests/data (or data/examples) first. out:
    the output the program writes (a grid without atoms has no structure to
    write as CIF).
    """

    def __init__(self, fmt, rel, name, fuzzer, count=None, last=None, count_at=None,
                 record=None, make=None, out="out.cif", row=None):
        self.fmt, self.rel, self.name, self.fuzzer = fmt, rel, name, fuzzer
        self.count, self.last, self.count_at, self.record = count, last, count_at, record
        self.row = row
        self.make, self.out = make, out


S = Source
SOURCES = [
    # Structure files.
    S("CIF", "formats/cif/cu3182sup1.cif", "bad.cif", "cif"),
    S("POSCAR", "formats/sim/ase.vasp", "POSCAR", "vasp", count=(6, 1), last=-1),
    S("POSCAR", "formats/sim/ase_cart.vasp", "POSCAR", "vasp", count=(6, 0), last=-1),
    S("POSCAR", "formats/sim/openbabel.vasp", "POSCAR", "vasp"),
    S("POSCAR", "formats/sim/pymatgen.vasp", "POSCAR", "vasp"),
    # The older layout without a names line: names after the coordinates,
    # or on the title line.
    S("POSCAR", "formats/vasp4/pymatgen_atomlines.POSCAR", "POSCAR", "vasp", count=(5, 0), last=-1),
    S("POSCAR", "formats/vasp4/ase_title.POSCAR", "POSCAR", "vasp", count=(5, 0), last=-1),
    S("CASTEP cell", "formats/sim/ase_frac.cell", "bad.cell", "castep"),
    S("CASTEP cell", "formats/sim/ase_abs.cell", "bad.cell", "castep"),
    S("geometry.in", "formats/sim/geometry_frac.in", "geometry.in", "aims"),
    S("geometry.in", "formats/sim/geometry_cart.in", "geometry.in", "aims"),
    S("XYZ", "formats/molecule/ethanol_ase.xyz", "bad.xyz", "xyz", count=(0, 0), last=-1),
    S("XYZ", "formats/molecule/c6h6_obabel.xyz", "bad.xyz", "xyz", count=(0, 0), last=-1),
    S("XYZ", "formats/molecule/ch3cooh_obabel.xyz", "bad.xyz", "xyz", count=(0, 0), last=-1),
    # The extended form: a cell and the columns on the comment line.
    S("XYZ", "formats/molecule/nacl_extxyz.xyz", "bad.xyz", "xyz", count=(0, 0), last=-1),
    S("XYZ", "formats/molecule/slab_extxyz.xyz", "bad.xyz", "xyz", count=(0, 0), last=-1),
    S("Chem3D", "formats/molecule/c6h6_obabel.cc1", "bad.cc1", "chem3d", count=(0, 0), last=-1),
    S("Chem3D", "formats/molecule/ch3cooh_obabel.cc1", "bad.cc1", "chem3d", count=(0, 0),
      last=-1),
    S("PDB", "formats/pdb/gemmi_mono.pdb", "bad.pdb", "pdb"),
    S("PDB", "formats/pdb/gemmi_rhomb.pdb", "bad.pdb", "pdb"),
    S("PDB", "formats/pdb/openbabel_ethanol.pdb", "bad.pdb", "pdb"),
    S("PDB", "formats/pdb/scale_origx.pdb", "bad.pdb", "pdb"),
    # An ensemble of macromolecular CIF without a cell: a molecule.
    S("CIF", "formats/pdb/nmr_models.cif", "bad.cif", "cif"),
    S("SHELX res", "formats/shelx/disorder.res", "bad.res", "shelx"),
    S("SHELX ins", "formats/shelx/c2c.ins", "bad.ins", "shelx"),
    S("SHELX ins", "formats/shelx/r3m.ins", "bad.ins", "shelx"),
    S("KELMOR ins", "formats/kelmor/two_sites.ins", "bad.ins", "kelmor"),
    S("KELMOR lst", "formats/kelmor/refined.lst", "bad.lst", "kelmor_list"),
    S("KELMOR lst", "formats/kelmor/standardised.lst", "bad.lst", "kelmor_list"),
    S("CSSR", "formats/records/triclinic.cssr", "bad.cssr", "cssr", count=(2, 0), last=-1),
    S("CSSR", "formats/records/chloroethanol.cssr", "bad.cssr", "cssr"),
    S("MDL MOL", "formats/records/chloroethanol.mol", "bad.mol", "mdl", count=(3, 0),
      last=11),
    S("MOLDA", "formats/records/formaldehyde.mld", "bad.mld", "molda", count=(1, 0), last=-1),
    S("CrystalMaker", "formats/records/nacl.cmtx", "bad.cmtx", "crystalmaker"),
    S("GSAS", "formats/records/two_phases.exp", "bad.exp", "gsas_exp"),
    S("MINCRYST", "formats/records/olivine.min", "bad.min", "mincryst"),
    S("CRY", "formats/records/rutile.cry", "bad.cry", "cry"),
    S("AMC", "formats/db/spinel.amc", "bad.amc", "amc"),
    S("AMC", "formats/db/aniso.amc", "bad.amc", "amc"),
    S("ICSD", "formats/db/keyword.ics", "bad.ics", "icsd"),
    S("ICSD", "formats/db/labelled.ics", "bad.ics", "icsd"),
    S("FDAT", "formats/db/sample.fdt", "bad.fdt", "fdat"),
    S("CSD", "formats/db/sample.csd", "bad.csd", "fdat"),
    S("CONFIG", "formats/sim/ase_CONFIG", "CONFIG", "dlpoly", last=-1),
    S("CONFIG", "formats/sim/openbabel_CONFIG", "CONFIG", "dlpoly"),
    S("XSF", "formats/sim/ase.xsf", "bad.xsf", "xsf", count=(6, 0), last=-1),
    S("XSF", "formats/sim/pymatgen.xsf", "bad.xsf", "xsf"),
    S("WIEN2k", "formats/sim/ase.struct", "bad.struct", "wien2k"),
    S("Elk", "formats/sim/elk_GEOMETRY.OUT", "GEOMETRY.OUT", "elk"),
    S("FEFF", "formats/sim/pymatgen_feff.inp", "feff.inp", "feff"),
    # Volumetric grids with their structures.
    S("cube", "formats/sim/ase.cube", "bad.cube", "cube", count=(2, 0), last=-1),
    S("cube", "volume/grids/field.cube", "bad.cube", "cube", count=(3, 0), last=-1),
    S("cube", "volume/integration/RbBrCl.cube", "bad.cube", "cube", count=(5, 0), last=-1),
    S("CHGCAR", "formats/sim/CHGCAR", "CHGCAR", "vasp", row=16),
    S("CHGCAR", "volume/grids/CHGCAR", "CHGCAR", "grid_readers", count=(11, 0), last=-1,
      row=14),
    S("CHGCAR", "volume/integration/Li_CHGCAR", "CHGCAR", "grid_readers", count=(10, 0),
      last=-1, row=13),
    S("LOCPOT", "volume/grids/CHGCAR", "LOCPOT", "grid_readers", count=(11, 2), last=-1,
      row=14),
    # Two grids one after the other (spin-polarised): a row cut short in the
    # first would draw values from the second.
    S("ELFCAR", "volume/grids/spin_CHGCAR", "ELFCAR", "grid_readers", count=(11, 0), row=14),
    S("CHGCAR", "volume/grids/spin_CHGCAR", "CHGCAR", "vasp", row=20),
    S("XSF grid", "volume/grids/grid.xsf", "bad.xsf", "xsf", count=(11, 0), last=-3),
    S("X-PLOR", "volume/grids/map.xplor", "bad.xplor", "grid_readers", count=(4, 2),
      last=-3, out="out.3ed"),
    # Grids the program writes itself, read back through their own readers.
    S("grd text", "grid.grd", "bad.grd", "textgrid", last=-1, make="volume/grids/field.cube",
      out="out.3ed"),
    S("3ed text", "grid.3ed", "bad.3ed", "textgrid", last=-1, make="volume/grids/field.cube",
      out="out.3ed"),
    S("ggrid", "grid.ggrid", "bad.ggrid", "gridfile", count_at=112, record=4,
      make="volume/grids/field.cube", out="out.3ed"),
    S("pgrid", "grid.pgrid", "bad.pgrid", "gridfile", count_at=112, record=4,
      make="volume/grids/field.cube", out="out.3ed"),
    S("m3d", "grid.m3d", "bad.m3d", "m3d", make="volume/grids/field.cube", out="out.3ed"),
    # The native file, of a structure and of a structure with a grid.
    S("native", "nacl.norix", "bad.norix", "norix", make="examples/NaCl.cif"),
    S("native", "cube.norix", "bad.norix", "norix", make="volume/grids/field.cube"),
]
# The CIFs of tests/data/formats/cif (real files from public databases and
# files written by cctbx, gemmi, pymatgen and ase) except the one that is
# bad on purpose.
for _path in sorted(glob.glob(os.path.join(DATA, "formats", "cif", "*.*cif"))):
    _base = os.path.basename(_path)
    # (the head of a macromolecular file holds no atom sites of its own)
    if _base not in ("INTENTIONALLY_BAD_CIF.cif", "cu3182sup1.cif", "PDB_4INS_head.cif"):
        SOURCES.append(S("CIF", "formats/cif/" + _base, "bad." + _base.rsplit(".", 1)[1], "cif"))
# A point list with its symmetry (P -1 on a 4 x 4 x 4 grid).
SOURCES.append(S("den", "volume/den/inversion.den", "bad.den", "den", count=(2, 0), last=6,
                 out="out.3ed"))

# Damaged files that are still read, by (source, damage). "legal": the
# damage leaves a file that the format's own rules read as it stands (a CIF
# cut at the end of a loop row, a FEFF atom list that ends at the first line
# that does not read, serial numbers changed); "open": accepted although damaged, a
# fault still to mend. Both are printed; neither fails the run, but a case
# of neither kind that is read fails it.
KNOWN = {
    ("formats/pdb/openbabel_ethanol.pdb", "integers 2147483647"):
        ("legal", "only serial numbers change; the atoms read the same"),
    ("formats/pdb/gemmi_mono.pdb", "cut to 50 %"):
        ("legal", "cut at the end of an atom record; the end of the file ends the atoms"),
    ("formats/pdb/gemmi_rhomb.pdb", "cut to 50 %"):
        ("legal", "cut at the end of an atom record; the end of the file ends the atoms"),
    ("formats/cif/gen_cctbx_p4nbm_1.cif", "cut to 50 %"): ("legal", "cut at the end of a loop row"),
    ("formats/cif/gen_cctbx_pa3.cif", "cut to 50 %"): ("legal", "cut at the end of a loop row"),
    ("formats/sim/ase.cube", "count 0"):
        ("legal", "no atoms; their lines read as values of a grid of free line layout"),
    ("volume/grids/field.cube", "count negative"):
        ("legal", "a negative point count gives the step in angstrom"),
    ("volume/integration/RbBrCl.cube", "count negative"):
        ("legal", "a negative point count gives the step in angstrom"),
    ("formats/records/olivine.min", "integers 2147483647"):
        ("legal", "only serial numbers and header texts change; the atoms read the same"),
    ("formats/db/spinel.amc", "integers 2147483647"):
        ("legal", "free text and fractions change; 2147483647/2147483647 is the quotient 1"),
}

# Numbers as words of their own: not the digits of a label such as "Fe1" or
# "1Re1", nor a part of a longer word.
_EDGE_BEFORE = r"(?<![A-Za-z0-9_.'])"
_EDGE_AFTER = r"(?![A-Za-z0-9_])"
DECIMAL = re.compile(_EDGE_BEFORE + r"[-+]?(?:\d+\.\d*|\.\d+)(?:[eE][-+]?\d+)?" + _EDGE_AFTER)
INTEGER = re.compile(_EDGE_BEFORE + r"[-+]?\d+(?![A-Za-z0-9_.])")
NUMBER = re.compile(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")

OLD_OUTPUT = b"""data_old
_cell_length_a 4.2
_cell_length_b 4.2
_cell_length_c 4.2
loop_
_atom_site_label
_atom_site_fract_x
_atom_site_fract_y
_atom_site_fract_z
Na1 0 0 0
"""


def general_damages(text):
    """The eight damaged forms of any file's bytes, by name."""
    words = text.decode("latin-1")

    def sub(*rules):
        # Comment lines are left alone: changing them damages nothing.
        out = []
        for line in words.splitlines(keepends=True):
            if line.lstrip()[:1] not in ("#", "!"):
                for pattern, replacement in rules:
                    line = pattern.sub(replacement, line)
            out.append(line)
        return "".join(out).encode("latin-1")

    garbage = random.Random(len(text)).randbytes(max(len(text), 64))
    return [
        ("empty", b""),
        ("cut to 10 %", text[: len(text) // 10]),
        ("cut to 50 %", text[: len(text) // 2]),
        ("binary garbage", garbage),
        ("decimals 1e308", sub((DECIMAL, "1e308"))),
        ("decimals nan", sub((DECIMAL, "nan"))),
        ("integers 2147483647", sub((INTEGER, "2147483647"))),
        ("forty 9s", sub((DECIMAL, "9" * 40), (INTEGER, "9" * 40))),
    ]


def with_count(lines, line, word, value):
    """The lines with word `word` of line `line` replaced by `value`, right
    aligned in the word's old width where it fits (fixed columns stay put)."""
    text = lines[line]
    spans = [m.span() for m in re.finditer(r"\S+", text)]
    a, b = spans[word]
    new = str(value)
    if len(new) < b - a:
        new = " " * (b - a - len(new)) + new
    # A longer value takes blanks before the word, so that the word still
    # ends in its column.
    while len(new) > b - a and a > 0 and text[a - 1] == " ":
        a -= 1
    out = list(lines)
    out[line] = text[:a] + new + text[b:]
    return out


def cut_in_number(record):
    """The record cut inside a number so that what is left is no whole
    record: inside its first number when more follow, else right after the
    exponent letter or the sign of its only number. None when no such cut
    exists (a lone plain number cut short is still a number)."""
    numbers = [m for m in NUMBER.finditer(record)
               if (m.start() == 0 or not record[m.start() - 1].isalnum())]
    if not numbers:
        return None
    if len(numbers) >= 2:
        m = numbers[0]
        return record[: m.start() + max(1, (m.end() - m.start()) // 2)]
    m = numbers[0]
    token = m.group(0)
    for mark in "eE":
        if mark in token:
            return record[: m.start() + token.index(mark) + 1]
    if token[0] in "+-":
        return record[: m.start() + 1]
    return None


def counted_damages(src, text):
    """The damages that meet a count or its records, by name."""
    out = []
    if src.count_at is not None:
        (value,) = struct.unpack_from("<i", text, src.count_at)
        for damage, new in (("count raised", value + 1), ("count 0", 0),
                            ("count negative", -value)):
            out.append((damage, text[: src.count_at] + struct.pack("<i", new)
                        + text[src.count_at + 4:]))
    if src.record:
        out.append(("cut before last record", text[: len(text) - src.record]))
    if src.count is None and src.last is None and src.row is None:
        return out
    lines = text.decode("latin-1").splitlines(keepends=True)
    join = lambda ls: "".join(ls).encode("latin-1")
    if src.row is not None:
        # A grid row one value short: the values after it would shift.
        row = lines[src.row]
        body = row.rstrip("\r\n")
        cut = body.rstrip()
        cut = cut[: len(cut) - len(cut.split()[-1])].rstrip()
        out.append(("grid row cut short", join(lines[: src.row] + [cut + row[len(body):]]
                                               + lines[src.row + 1:])))
    if src.count is not None:
        line, word = src.count
        value = int(re.findall(r"\S+", lines[line])[word])
        for damage, new in (("count raised", value + 1), ("count 0", 0),
                            ("count negative", -value)):
            out.append((damage, join(with_count(lines, line, word, new))))
    if src.last is not None:
        last = src.last % len(lines)
        cut = cut_in_number(lines[last])
        if cut is not None:
            out.append(("last record cut", join(lines[:last] + [cut])))
        out.append(("cut before last record", join(lines[:last])))
    return out


# The words of a native file that are text where a number might stand: the
# title, paths, symbols, labels and the unread DISPF value are left alone.
_NATIVE_TEXT_KEYS = ("TITLE", "IMPORT_STRUCTURE", "IMPORT_ORFFE", "IMPORT_TEXTURE", "DISPF",
                     "STYLE", "CRYSTAL", "MOLECULE", "MAGNETIC_CRYSTAL")
_NATIVE_KEY = re.compile(r"^([A-Z][A-Z0-9_]{3,})\b")
_NUMBER_WORD = re.compile(_EDGE_BEFORE + r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?"
                          + r"(?![A-Za-z0-9_.])")


def native_damages(text):
    """A native file cut at a dozen places (inside lines and at their ends),
    each a case of its own (the writer always ends the file with the whole
    style, so every cut is damage); and, for each section, its first number
    made the text "abc" (a number that is text must not read as a value
    that is missing)."""
    out = []
    n = len(text)
    for k in range(1, 13):
        at = n * k // 13
        out.append(("cut at byte %d" % at, text[:at]))
        end = text.rfind(b"\n", 0, at) + 1
        if 0 < end < n:
            out.append(("cut after line %d" % text.count(b"\n", 0, end), text[:end]))
    lines = text.decode("latin-1").splitlines(keepends=True)
    for i, line in enumerate(lines):
        key = _NATIVE_KEY.match(line)
        if not key or key.group(1) in _NATIVE_TEXT_KEYS:
            continue
        # The first number on the keyword line after the keyword, else on the
        # line after it.
        for j, start in ((i, key.end()), (i + 1, 0)):
            if j >= len(lines):
                break
            m = _NUMBER_WORD.search(lines[j], start)
            if m:
                bad = list(lines)
                bad[j] = lines[j][: m.start()] + "abc" + lines[j][m.end():]
                out.append(("text for a number of %s (line %d)" % (key.group(1), j + 1),
                            "".join(bad).encode("latin-1")))
                break
    return out


def source_bytes(src, data, made):
    folder = made if src.make else data
    with open(os.path.join(folder, src.rel), "rb") as f:
        return f.read()


def cases(data, made, with_fuzzer=False):
    for src in SOURCES:
        if src.make and not made:
            continue
        text = source_bytes(src, data, made)
        label = "%s %s" % (src.fmt, os.path.basename(src.rel))
        extra = native_damages(text) if src.fmt == "native" else []
        for damage, bad in general_damages(text) + counted_damages(src, text) + extra:
            if bad == text:
                continue
            yield (label, damage, src.name, bad, src.fuzzer) if with_fuzzer else (
                label, damage, src.name, bad, src.rel)


def write_corpus(folder, data, made):
    import hashlib
    added = 0
    for _, _, _, bad, fuzzer in cases(data, made, True):
        path = os.path.join(folder, fuzzer, hashlib.sha1(bad).hexdigest())
        if os.path.isdir(os.path.dirname(path)) and not os.path.exists(path):
            with open(path, "wb") as f:
                f.write(bad)
            added += 1
    print("%d inputs added to %s" % (added, folder))


def run(program, folder, path, out):
    env = dict(os.environ, NORIX_PREF=os.path.join(folder, "pref"), OPENBLAS_NUM_THREADS="1")
    try:
        p = subprocess.run([program, "-nogui", "-i", path, "-o", out], cwd=folder, env=env,
                           capture_output=True, timeout=120)
        return p.returncode, p.stdout + p.stderr, p.stderr.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        return "hang", b"", ""


def make_sources(program, data, made):
    """Writes the sources the program makes itself; the names of those it
    could not write."""
    os.makedirs(made, exist_ok=True)
    failed = []
    for src in SOURCES:
        if not src.make:
            continue
        origin = (os.path.join(EXAMPLES, src.make[len("examples/"):])
                  if src.make.startswith("examples/") else os.path.join(data, src.make))
        status, _, err = run(program, made, origin, os.path.join(made, src.rel))
        if status != 0 or not os.path.exists(os.path.join(made, src.rel)):
            failed.append("%s (%s)" % (src.rel, err.strip().splitlines()[-1:] or status))
    return failed


def run_case(program, folder, fmt, damage, name, bad, out_name="out.cif"):
    os.makedirs(folder)
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(bad)
    out = os.path.join(folder, out_name)
    with open(out, "wb") as f:
        f.write(OLD_OUTPUT)
    status, err, stderr = run(program, folder, path, out)
    with open(out, "rb") as f:
        kept = f.read() == OLD_OUTPUT
    if damage == "undamaged":
        # The source itself must read and be written.
        ok = status == 0 and not kept
        return ok, "" if ok else "exit %s, %s" % (status, stderr.strip()[-200:]), ""
    named = path.encode() in err
    ok = status == 1 and kept and named
    why = []
    if status != 1:
        why.append("exit %s" % status)
    if not kept:
        why.append("out.cif replaced")
    if not named:
        why.append("file not named")
    # The reason the program gave: the line after the file's name in the
    # error output.
    lines = stderr.splitlines()
    reason = ""
    for i, line in enumerate(lines):
        if path in line and i + 1 < len(lines) and lines[i + 1].strip():
            reason = lines[i + 1].strip()
            break
    return ok, ", ".join(why), reason


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("program", nargs="?", help="NORIX-gui")
    parser.add_argument("--corpus", help="only add the damaged files to these fuzz corpora")
    parser.add_argument("--data", default=DATA, help="tests/data")
    parser.add_argument("--keep", help="keep the damaged files in this folder")
    parser.add_argument("--jobs", type=int, default=3)
    args = parser.parse_args()
    if args.corpus and not args.program:
        write_corpus(args.corpus, args.data, None)
        return 0
    if not args.program:
        parser.error("the program to run is missing")
    args.program = os.path.abspath(args.program)

    root = args.keep or tempfile.mkdtemp(prefix="norix_damaged_")
    if args.keep and os.path.exists(root):
        shutil.rmtree(root)
    made = os.path.join(root, "made")
    failed = make_sources(args.program, args.data, made)
    if args.corpus:
        write_corpus(args.corpus, args.data, made)
        return 0
    todo = []
    for src in SOURCES:
        if not (src.make and not os.path.exists(os.path.join(made, src.rel))):
            todo.append(("%s %s" % (src.fmt, os.path.basename(src.rel)), "undamaged", src.name,
                         source_bytes(src, args.data, made), src.rel))
    todo += list(cases(args.data, made))
    outputs = {src.rel: src.out for src in SOURCES}
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = [pool.submit(run_case, args.program, os.path.join(root, "%04d" % i), *c[:4],
                               outputs[c[4]])
                   for i, c in enumerate(todo)]
        results = [f.result() for f in futures]
    if not args.keep:
        shutil.rmtree(root, ignore_errors=True)

    passed = 0
    known = {"legal": 0, "open": 0}
    print("%-34s %-24s %-6s %s" % ("file", "damage", "result", "message"))
    for i, ((fmt, damage, _, _, rel), (ok, why, reason)) in enumerate(zip(todo, results)):
        passed += ok
        kind, note = KNOWN.get((rel, damage), ("FAIL", why))
        if not ok:
            if kind != "FAIL":
                known[kind] += 1
            elif args.keep:
                note += " (kept in %04d)" % i
        print("%-34s %-24s %-6s %s" % (fmt, damage, "ok" if ok else kind, reason if ok else note))
    for name in failed:
        print("could not write the source %s" % name)
    failures = len(todo) - passed - known["legal"] - known["open"]
    print("%d of %d cases passed (undamaged sources read, damaged files refused with nothing "
          "written); %d read as legal by their format's rules, %d still read (open), %d failed"
          % (passed, len(todo), known["legal"], known["open"], failures))
    return 0 if failures == 0 and not failed else 1


if __name__ == "__main__":
    sys.exit(main())
