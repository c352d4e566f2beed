// The small files of every text reader of the file-type table, each with
// one number field marked, shared by the tests that vary a file and check
// how its reader takes it (the number words of a field, the legal and the
// damaged variants of the whole file).
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace readertemplates {

// A small valid file of one format with one number field marked: the
// text between "{{" and "}}" is the field as the file has it (its width is
// kept: a word put there is right-aligned in it, blanks before it).
struct Template {
  const char *name;  // the file name (it tells the format)
  std::string text;
  bool fortran;      // the format takes "1D-1" as 0.1
  const char *besideName = nullptr;  // a file the reader reads beside it
  std::string beside = std::string();
  // Values of a grid, which may run into each other where the next one
  // begins with its sign ("0.1-0.2" is two): packed columns.
  bool packed = false;
  // The format separates the numbers of this field by commas as well as
  // blanks, so that "0,5" is two numbers there.
  bool commas = false;
};

inline std::string Fixture(const char *path) {
  std::ifstream in(std::string(NORIX_TEST_DATA_DIR) + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A fixture with the first `from` marked as the field.
inline std::string Marked(const char *path, const std::string &from) {
  std::string text = Fixture(path);
  const size_t at = text.find(from);
  if (at == std::string::npos) return std::string();
  return text.replace(at, from.size(), "{{" + from + "}}");
}

// A fixture with the first `from` after the first `after` marked.
inline std::string MarkedAfter(const char *path, const std::string &after, const std::string &from) {
  std::string text = Fixture(path);
  const size_t start = text.find(after);
  const size_t at = start == std::string::npos ? start : text.find(from, start + after.size());
  if (at == std::string::npos) return std::string();
  return text.replace(at, from.size(), "{{" + from + "}}");
}

// The template with `word` in its field, and the line (from 1) it stands on.
inline std::string Filled(const std::string &text, const std::string &word, long &line) {
  const size_t open = text.find("{{"), close = text.find("}}", open);
  const size_t width = close - open - 2;
  std::string field = word.size() < width ? std::string(width - word.size(), ' ') + word : word;
  line = 1;
  for (size_t i = 0; i < open; i++) line += text[i] == '\n';
  return text.substr(0, open) + field + text.substr(close + 2);
}

const char kShelxHead[] =
    "TITL NaCl\nCELL 0.71073 5.64 5.64 5.64 90 90 90\nZERR 4 0.001 0.001 0.001 0 0 0\n"
    "LATT 4\nSFAC NA CL\nUNIT 4 4\n";
const char kCssrHead[] =
    " REFERENCE STRUCTURE = 00000   A,B,C =   5.640   5.640   5.640\n"
    "   ALPHA,BETA,GAMMA =  90.000  90.000  90.000    SPGR =    P1\n   2   0 NaCl\n\n";
const char kWienHead[] =
    "NaCl\nF   LATTICE,NONEQUIV.ATOMS:  1\nMODE OF CALC=RELA\n"
    " 10.660000 10.660000 10.660000 90.000000 90.000000 90.000000\n";
const char kWienRest[] =
    "          MULT= 1          ISPLIT= 2\n"
    "Na1        NPT=  781  R0=0.00010000 RMT=    2.5000   Z: 11.0\n"
    "LOCAL ROT MATRIX:    1.0000000 0.0000000 0.0000000\n"
    "                     0.0000000 1.0000000 0.0000000\n"
    "                     0.0000000 0.0000000 1.0000000\n";
const char kCubeHead[] =
    "t\nt\n    1    0.000000    0.000000    0.000000\n    2    2.000000    0.000000    0.000000\n"
    "    2    0.000000    2.000000    0.000000\n    2    0.000000    0.000000    2.000000\n";
const char kXsfHead[] = "CRYSTAL\nPRIMVEC\n4 0 0\n0 4 0\n0 0 4\nPRIMCOORD\n2 1\nNa 0 0 0\n";
const char kPoscarHead[] = "title\n1.0\n4 0 0\n0 4 0\n0 0 4\nNa Cl\n1 1\nDirect\n0 0 0\n";
const char kExpHead[] =
    "     GSAS experiment\nCRS1    PNAM  x\nCRS1  ABC     5.430900  5.430900  5.430900\n"
    "CRS1  ANGLES 90.000000 90.000000 90.000000\n";
const char kCif[] =
    "data_x\n_cell_length_a 5.64\n_cell_length_b 5.64\n_cell_length_c 5.64\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
    "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
    "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nNa1 Na 0 0 0\nCl1 Cl 0.5 {{0.50000}} 0.5\n";
// The CIF with its cell length b marked instead of a coordinate.
inline std::string CifWithCellField() {
  std::string cif = kCif;
  cif.replace(cif.find("{{0.50000}}"), 11, "0.5");
  return cif.replace(cif.find("_cell_length_b 5.64"), 19, "_cell_length_b {{5.640}}");
}

// The MXDORTO "06" file: its cell lines and one block of averaged
// coordinates, two atoms in a group; `marked` is the line with its field.
inline std::string Mxdorto06(const std::string &plain, const std::string &marked) {
  std::string text =
      " Cell dimensions (Angstrom, degree)\n"
      "I a  10.1234 (+-0.0020) alpha  90.100 (+-0.050)\n"
      "I b   9.8765 (+-0.0010) x beta  91.000 none\n"
      "I c   7.5000 plain gamma 120.000\n"
      "   AVERAGE COORDINATES, (STANDARD DEVIATIONS, A^2) AND EXPERIMENTAL ONES\n"
      " skipped\n"
      "Si1  0.1000 (0.0010) 0.1100 O1   0.2000 (0.0020) 0.2100\n"
      "0.1200 (0.0012) 0.1 0.2200 (0.0022) 0.2\n"
      "0.1300 (0.0013) 0.1 0.2300 (0.0023) 0.2\n\n";
  return text.replace(text.find(plain), plain.size(), marked);
}
// The MXDORTO "07" file: two species of one atom each, the cell from its
// 21st column on in fields of ten characters (angles by their cosines).
inline std::string Mxdorto07(const std::string &plain, const std::string &marked) {
  std::string text = "run,x\n1 2\nNa Cl\n1 1\n\n\n\n" + std::string(20, ' ') +
                     "   4.00000   4.00000   4.00000   0.00000   0.00000   0.00000\n"
                     "no tensor\n   0.10000   0.20000   0.30000\n   0.50000   0.60000   0.70000\n";
  return text.replace(text.find(plain), plain.size(), marked);
}

// A "3D Fourier Map" file of 2 x 2 x 2 points: fifteen lines of head, the
// cell (angles in radians), fourteen more, the counts, and for each section
// two lines and one value a line.
inline std::string Fourier(const std::string &plain, const std::string &marked) {
  std::string text;
  for (int i = 0; i < 15; i++) text += "head\n";
  text += " 3.0 4.0 5.0 1.5707963 1.5707963 2.0943951\n";
  for (int i = 0; i < 14; i++) text += "head\n";
  text += " 2 2 2\n";
  for (int z = 0; z < 2; z++) {
    text += "section\nlabels\n";
    for (int i = 0; i < 4; i++) text += " " + std::to_string(z + 1) + "." + std::to_string(i) + "E+00\n";
  }
  return text.replace(text.find(plain), plain.size(), marked);
}

// A CASTEP formatted density of 2 x 2 x 2 points after its head; the cell
// file beside it gives the structure.
inline std::string CastepDensity(const std::string &plain, const std::string &marked) {
  std::string text = "BEGIN header\n\n  Real Lattice(A)\n  20 20 20   ! fine FFT grid\nEND header: data is ...\n\n";
  for (int k = 1; k <= 2; k++)
    for (int j = 1; j <= 2; j++)
      for (int i = 1; i <= 2; i++)
        text += "     " + std::to_string(i) + "     " + std::to_string(j) + "     " + std::to_string(k) + "   " +
                std::to_string(i + 2 * j + 4 * k) + ".500\n";
  return text.replace(text.find(plain), plain.size(), marked);
}
const char kCastepCell[] =
    "%BLOCK LATTICE_CART\n 4 0 0\n 0 4 0\n 0 0 4\n%ENDBLOCK LATTICE_CART\n%BLOCK POSITIONS_FRAC\n"
    "Na 0 0 0\n%ENDBLOCK POSITIONS_FRAC\n";

// A point-list grid: title, point count, "i j k value" a line, then the
// cell, the counts and the symmetry (translations as fractions).
inline std::string DenList(const std::string &plain, const std::string &marked) {
  std::string text =
      "title line\n2\n1 2 3 1.5\n0 0 1 0.25\n4.0 5.0 6.0 90.0 90.0 90.0\n4 4 4 1 1 1\n"
      "1 0 0 0 1 0 0 0 1 0.0 0.0 0.0\n0.0 0.0 0.0\n";
  return text.replace(text.find(plain), plain.size(), marked);
}

const char kTidy[] =
    " STRUCTURE TIDY result\n Standardisation x,y,z origin 0.5 0.5 0.5\n"
    " Standardisation gamma/gamma(min) = 1.0000\n"
    " Cell: 5.64 5.64 5.64 90 90 90\n Na(1)  0.0  0.0  0.0  4a\n Cl1  0.5  0.5  0.5  4b\n\n"
    " Results:\n Axes changed to : a,b,c\n  225) F m -3 m      cF8   NaCl\n";
inline std::string Tidy(const std::string &plain, const std::string &marked) {
  std::string text = kTidy;
  return text.replace(text.find(plain), plain.size(), marked);
}

// Every text reader of the file-type table.
inline std::vector<Template> Templates() {
  return {
      {"a.amc", "Spinel\n 8.0832 8.0832 8.0832 90.000 90.000 90.000 Fd-3m\natom x y z\nMg {{.12500}} .12500 .12500\n",
       false, nullptr, "", false, true},
      {"a.amc", "Spinel\n 8.0832 8.0832 {{8.0832}} 90.000 90.000 90.000 Fd-3m\natom x y z\nMg .125 .125 .125\n", false, nullptr, "", false, true},
      {"a.cell",
       "%BLOCK LATTICE_CART\n 4 0 0\n 0 4 0\n 0 0 4\n%ENDBLOCK LATTICE_CART\n%BLOCK POSITIONS_FRAC\n"
       "Na 0 0 0\nCl 0.5 {{0.50000}} 0.5\n%ENDBLOCK POSITIONS_FRAC\n",
       false},
      {"a.cell",
       "%BLOCK LATTICE_CART\n 4 0 0\n 0 {{4.00000}} 0\n 0 0 4\n%ENDBLOCK LATTICE_CART\n%BLOCK POSITIONS_FRAC\n"
       "Na 0 0 0\n%ENDBLOCK POSITIONS_FRAC\n",
       false},
      {"a.cc1", "2\nO 1 0.0 0.0 0.0 1\nH 2 0.9 {{0.00000}} 0.0 1\n", false},
      {"a.cif", kCif, false},
      {"a.mcif", kCif, false},
      {"a.cmtx", "TITL NaCl\nCELL 5.64 5.64 5.64 90 90 90\nSPGR F m 3 m\nATOM\nNa Na1 0.0 {{0.00000}} 0.0\n", false},
      {"a.cry", Marked("formats/records/rutile.cry", "0.30479"), false},
      {"a.cssr", std::string(kCssrHead) + "   1Na1      0.00000   0.00000   0.00000\n   2Cl1      0.50000 {{  0.50000}}"
                                          "   0.50000\n",
       false},
      {"a.exp",
       std::string(kExpHead) + "CRS1  AT  1ATI          0.000000  {{0.000000}}  0.000000  1.000000   TI1\n", false},
      {"a.fdt", Marked("formats/db/sample.fdt", "  20000"), false},
      {"a.inp", Marked("formats/sim/ase_gamess.inp", "  7.5720000000000e-01"), true, "a.mmp",
       "box\n 2 2 2\n -5 -5 -5\n 5 5 5\n1\n2\n3\n4\n5\n6\n7\n8\n"},
      {"feff.inp", Marked("formats/sim/pymatgen_feff.inp", "      -2.82"), false},
      {"a.cube", std::string(kCubeHead) + "    8    8.000000    0.000000 {{   1.000000}}    0.000000\n1 2 3 4\n5 6 7 8\n",
       false},
      {"a.cube", std::string(kCubeHead) + "    8    8.000000    0.000000    1.000000    0.000000\n1 2 3 4\n5 {{6.0000}} 7 8\n",
       false, nullptr, "", true},
      {"a.ics", Marked("formats/db/keyword.ics", "0.2624(12)"), false},
      {"a.mol",
       "water\n  made by hand\n\n  2  1  0  0  0  0  0  0  0  0999 V2000\n"
       "    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
       "    0.9572{{    0.0000}}    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0\n  1  2  1  0\n",
       false},
      {"a.min", Marked("formats/records/olivine.min", "0.42620"), false},
      {"a.mld", "water\n2\n0 0 0 8\n0 {{0.00000}} 0 1\n", false, nullptr, "", false, true},
      {"a.pdb",
       "CRYST1   10.000   10.000   10.000  90.00  90.00  90.00 P 1\n"
       "ATOM      1  N   ALA A   1      11.104{{   6.134}}  -6.504  1.00  0.00           N  \n",
       false},
      {"a.ins", std::string(kShelxHead) + "NA1 1 0.0 {{0.00000}} 0.0 11.0 0.02\nEND\n", false},
      {"a.res", std::string(kShelxHead) + "NA1 1 0.0 0.0 0.0 11.0 {{0.02000}}\nEND\n", false},
      {"b.ins", Marked("formats/kelmor/two_sites.ins", "0.094000"), false, nullptr, "", false, true},
      {"geometry.in",
       "lattice_vector 4 0 0\nlattice_vector 0 4 0\nlattice_vector 0 0 4\natom_frac 0 {{0.50000}} 0 Si\n", false},
      {"f01", "water\n  8  1   1.0 {{2.00000}}   3.0\n---\n 1 Unit\n", false},
      {"POSCAR", std::string(kPoscarHead) + "0.5 {{0.50000}} 0.5\n", false},
      {"POSCAR", "title\n{{1.00000}}\n4 0 0\n0 4 0\n0 0 4\nNa\n1\nDirect\n0 0 0\n", false},
      {"POSCAR", "title\n1.0 {{1.00000}} 1.0\n4 0 0\n0 4 0\n0 0 4\nNa\n1\nDirect\n0 0 0\n", false},
      {"POSCAR", "title\n1.0\n4 0 0\n0 {{4.00000}} 0\n0 0 4\nNa\n1\nDirect\n0 0 0\n", false},
      {"a.vasp", std::string(kPoscarHead) + "0.5 0.5 {{0.50000}}\n", false},
      {"a.struct", std::string(kWienHead) + "ATOM   1: X={{0.10000000}} Y=0.00000000 Z=0.00000000\n" + kWienRest, true},
      {"a.struct",
       std::string("NaCl\nF   LATTICE,NONEQUIV.ATOMS:  1\nMODE OF CALC=RELA\n") +
           " 10.660000{{ 10.660000}} 10.660000 90.000000 90.000000 90.000000\n"
           "ATOM   1: X=0.00000000 Y=0.00000000 Z=0.00000000\n" +
           kWienRest,
       true},
      {"a.struct",
       std::string(kWienHead) + "ATOM   1: X=0.00000000 Y=0.00000000 Z=0.00000000\n" +
           "          MULT= 1          ISPLIT= 2\n"
           "Na1        NPT=  781  R0=0.00010000 RMT=    2.5000   Z: {{11.00000}}\n"
           "LOCAL ROT MATRIX:    1.0000000 0.0000000 0.0000000\n"
           "                     0.0000000 1.0000000 0.0000000\n"
           "                     0.0000000 0.0000000 1.0000000\n",
       true},
      {"a.xsf", std::string(kXsfHead) + "Cl 2 {{2.00000}} 2\n", false},
      {"a.xsf", std::string(kXsfHead) + "Cl 2 2 2 0.1 {{0.10000}} 0.1\n", false},
      {"a.xsf", "MOLECULE\nATOMS\nNa 0 0 0\nCl 2 2 {{2.00000}}\n", false},
      {"a.xyz", "2\nwater\nO 0 0 0\nH {{0.96000}} 0 0\n", false},
      {"a.ass", "LATTICE\n  ALAT 10.0 10.0 10.0\nEND\natoms\n  fe1 frac 0 {{0.50000}} 0\nend\n", false},
      {"a.xtl", "TITLE t\nCELL\n 5.64 5.64 5.64 90 90 90\nSYMMETRY LABEL P1\nATOMS\nNAME X Y Z\nNa 0.0 0.0 0.0\n"
                "Cl 0.5 {{0.50000}} 0.5\nEOF\n",
       false},
      {"a.lst", MarkedAfter("formats/kelmor/refined.lst", "Atom      Site", "0.261000"), true},
      {"CONFIG", "title\n         0         3\n 5 0 0\n 0 5 0\n 0 0 5\nNa+ 1\n 0.1 {{0.20000}} 0.3\n", false},
      {"GEOMETRY.OUT", Marked("formats/sim/elk_GEOMETRY.OUT", "    0.30000000"), false},
      // Cells, counts and the other number fields of the heads.
      {"a.cmtx", "TITL NaCl\nCELL 5.64 {{5.64000}} 5.64 90 90 90\nSPGR F m 3 m\nATOM\nNa Na1 0.0 0.0 0.0\n", false},
      {"a.xtl", "TITLE t\nCELL\n 5.64 {{5.64000}} 5.64 90 90 90\nSYMMETRY LABEL P1\nATOMS\nNAME X Y Z\nNa 0 0 0\nEOF\n",
       false},
      {"a.cssr",
       std::string(" REFERENCE STRUCTURE = 00000   A,B,C =   5.640 {{  5.640}}   5.640\n") +
           "   ALPHA,BETA,GAMMA =  90.000  90.000  90.000    SPGR =    P1\n   1   0 NaCl\n\n"
           "   1Na1      0.00000   0.00000   0.00000\n",
       false},
      {"a.ins", "TITL x\nCELL 0.7 5 {{5.00000}} 5 90 90 90\nSFAC NA\nNA1 1 0 0 0 11 0.02\nEND\n", false},
      {"a.cif", CifWithCellField(), false},
      {"a.cube", "t\nt\n    1    0.000000 {{   0.000000}}    0.000000\n    2    2.000000    0.000000    0.000000\n"
                 "    2    0.000000    2.000000    0.000000\n    2    0.000000    0.000000    2.000000\n"
                 "    8    8.000000    0.000000    1.000000    0.000000\n1 2 3 4\n5 6 7 8\n",
       false},
      {"a.xsf", "CRYSTAL\nPRIMVEC\n4 0 0\n0 {{4.00000}} 0\n0 0 4\nPRIMCOORD\n1 1\nNa 0 0 0\n", false},
      {"a.xsf", "CRYSTAL\nPRIMVEC\n4 0 0\n0 4 0\n0 0 4\nPRIMCOORD\n{{1.00000}} 1\nNa 0 0 0\n", false},
      {"CONFIG", "title\n         0         3\n 5 0 0\n 0 {{5.00000}} 0\n 0 0 5\nNa+ 1\n 0.1 0.2 0.3\n", false},
      {"geometry.in", "lattice_vector 4 0 0\nlattice_vector 0 {{4.00000}} 0\nlattice_vector 0 0 4\natom_frac 0 0 0 Si\n",
       false},
      {"a.exp",
       "     GSAS experiment\nCRS1    PNAM  x\nCRS1  ABC     5.430900  {{5.430900}}  5.430900\n"
       "CRS1  ANGLES 90.000000 90.000000 90.000000\n"
       "CRS1  AT  1ATI          0.000000  0.000000  0.000000  1.000000   TI1\n",
       false},
      {"a.min", Marked("formats/records/olivine.min", "10.207"), false},
      {"a.cry", Marked("formats/records/rutile.cry", "2.9587"), false},
      {"a.amc", "Spinel\n 8.0832 8.0832 8.0832 90.000 90.000 90.000 Fd-3m\natom x y z occ\nMg .125 .125 .125 {{1.00000}}\n",
       false, nullptr, "", false, true},
      {"a.xyz", "{{2}}\nwater\nO 0 0 0\nH 0.96 0 0\n", false},
      {"POSCAR", "title\n1.0\n4 0 0\n0 4 0\n0 0 4\nNa Cl\n1 {{1}}\nDirect\n0 0 0\n0.5 0.5 0.5\n", false, nullptr, "", false, true},
      {"a.pdb",
       "CRYST1   10.000{{   10.000}}   10.000  90.00  90.00  90.00 P 1\n"
       "ATOM      1  N   ALA A   1      11.104   6.134  -6.504  1.00  0.00           N  \n",
       false},
      {"a.res", std::string(kShelxHead) + "NA1 1 0.0 0.0 0.0 {{11.00000}} 0.02\nEND\n", false},
      {"a.struct",
       std::string("NaCl\nF   LATTICE,NONEQUIV.ATOMS:{{  1}}\nMODE OF CALC=RELA\n") +
           " 10.660000 10.660000 10.660000 90.000000 90.000000 90.000000\n"
           "ATOM   1: X=0.00000000 Y=0.00000000 Z=0.00000000\n" +
           kWienRest,
       false},
      {"a.struct",
       std::string(kWienHead) + "ATOM   1: X=0.00000000 Y=0.00000000 Z=0.00000000\n" +
           "          MULT={{ 1}}          ISPLIT= 2\n"
           "Na1        NPT=  781  R0=0.00010000 RMT=    2.5000   Z: 11.0\n"
           "LOCAL ROT MATRIX:    1.0000000 0.0000000 0.0000000\n"
           "                     0.0000000 1.0000000 0.0000000\n"
           "                     0.0000000 0.0000000 1.0000000\n",
       false},
      // Values of grids, whose columns may run into each other.
      {"CHGCAR", Marked("volume/grids/CHGCAR", "  1.2469958874E+02"), false, nullptr, "", true},
      {"a.xsf", Marked("volume/grids/grid.xsf", " 8.8085703e-01"), false, nullptr, "", true},
      {"a.xplor", Marked("volume/grids/map.xplor", "-6.91327E-01"), false, nullptr, "", true},
      {"a.xplor", Marked("volume/grids/map.xplor", " 8.00000E+00"), false, nullptr, "", true},
      // Occupancies, displacement values and counts.
      {"a.cry", Marked("formats/records/rutile.cry", "0.450"), false},
      {"a.cry", Marked("formats/records/rutile.cry", "0.0061"), false},
      {"a.min", Marked("formats/records/olivine.min", "0.40"), false},
      {"a.min", Marked("formats/records/olivine.min", "0.70,"), false, nullptr, "", false, true},
      {"a.exp",
       std::string(kExpHead) + "CRS1  AT  1ATI          0.000000  0.000000  0.000000  {{1.000000}}   TI1\n", false},
      {"a.pdb",
       "CRYST1   10.000   10.000   10.000  90.00  90.00  90.00 P 1\n"
       "ATOM      1  N   ALA A   1      11.104   6.134  -6.504{{  1.00}}  0.00           N  \n",
       false},
      {"a.cssr",
       std::string(" REFERENCE STRUCTURE = 00000   A,B,C =   5.640   5.640   5.640\n") +
           "   ALPHA,BETA,GAMMA =  90.000  90.000  90.000    SPGR =    P1\n{{   1}}   0 NaCl\n\n"
           "   1Na1      0.00000   0.00000   0.00000\n",
       false},
      {"a.ass", "LATTICE\n  ALAT 10.0 {{10.0000}} 10.0\nEND\natoms\n  fe1 frac 0 0 0\nend\n", false},
      {"a.mld", "water\n{{2}}\n0 0 0 8\n0 0 0 1\n", false, nullptr, "", false, true},
      {"a.mol",
       "water\n  made by hand\n\n{{  2}}  1  0  0  0  0  0  0  0  0999 V2000\n"
       "    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
       "    0.9572    0.0000    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0\n  1  2  1  0\n",
       false},
      {"f01", "water\n{{  8}}  1   1.0   2.0   3.0\n---\n 1 Unit\n", false},
      {"a.fdt", Marked("formats/db/sample.fdt", "  4  3"), false},
      {"a.struct",
       std::string("NaCl\nF   LATTICE,NONEQUIV.ATOMS:  1\nMODE OF CALC=RELA\n") +
           " 10.660000 10.660000 10.660000 90.000000{{ 90.000000}} 90.000000\n"
           "ATOM   1: X=0.00000000 Y=0.00000000 Z=0.00000000\n" +
           kWienRest,
       true},      // The MXDORTO result files: cell lengths and angles, the averaged
      // coordinates, their deviations and the experimental values, and the
      // ten-column fields and counts of the "07" file.
      {"a06.dat", Mxdorto06("10.1234", "{{10.1234}}"), false},
      {"a06.dat", Mxdorto06("91.000", "{{91.000}}"), false},
      {"a06.dat", Mxdorto06("0.2000", "{{0.2000}}"), false},
      {"a06.dat", Mxdorto06("(0.0010)", "({{0.0010}})"), false},
      {"a06.dat", Mxdorto06("0.1100", "{{0.1100}}"), false},
      {"a06.dat", Mxdorto06("0.2200", "{{0.2200}}"), false},
      {"a06.dat", Mxdorto06("0.0013", "{{0.0013}}"), false},
      {"a07.dat", Mxdorto07("   4.00000", "{{   4.00000}}"), false},
      {"a07.dat", Mxdorto07("   0.00000", "{{   0.00000}}"), false},
      {"a07.dat", Mxdorto07("   0.60000", "{{   0.60000}}"), false},
      {"a07.dat", Mxdorto07("1 2\n", "1 {{2}}\n"), false},
      {"a07.dat", Mxdorto07("1 1\n", "1 {{1}}\n"), false, nullptr, "", false, true},
      // The grids of other programs: one value a line, cells, counts, rows.
      {"a.fou", Fourier(" 2.3E+00", " {{2.3E+00}}"), false},
      {"a.fou", Fourier("4.0 5.0", "{{4.0}} 5.0"), false, nullptr, "", true},
      {"a.fou", Fourier(" 2 2 2", " 2 {{2}} 2"), false},
      {"a.charg_frm", CastepDensity("12.500", "{{12.500}}"), false, "a.cell", kCastepCell},
      {"a.charg_frm", CastepDensity("     2     2     2", "     2 {{    2}}     2"), false, "a.cell", kCastepCell},
      {"a.rho", "free\n 10 10 10\n 80 80 80\n 2 2 2 4.0 4.0 4.0\n1 2 3 4 5 {{6.0000}} 7 8\n", false, nullptr, "",
       true},
      {"a.rho", "free\n 10 10 10\n 80 80 80\n 2 {{2}} 2 4.0 4.0 4.0\n1 2 3 4 5 6 7 8\n", false},
      {"a.eb", "x\n 10 {{10.0000}} 10\n 90 90 90\n 2 2 2 4.0 4.0 4.0\n1 2 3 4 5 6 7 8\n", false, nullptr, "", true},
      {"a.sca", " 2 2 2 2.0 2.0 2.0\n1 2 3 {{4.0000}} 5 6 7 8\n", false, nullptr, "", true},
      {"a.sca", " 2 2 {{2}} 2.0 2.0 2.0\n1 2 3 4 5 6 7 8\n", false},
      {"a.3ed", "t\n 4 4 4 90 90 90\n 2 2 2\n1 2 3 4\n5 {{6.0000}} 7 8\n", false, nullptr, "", true},
      {"a.3ed", "t\n 4 {{4.0000}} 4 90 90 90\n 2 2 2\n1 2 3 4\n5 6 7 8\n", false, nullptr, "", true},
      {"a.lned", "t\n 4 4 4 90 90 90\n {{2}} 2 2\n1 2 3 4\n5 6 7 8\n", false},
      {"a.grd", "t\n 4 4 4 90 90 90\n 2 2 2\n1 2 3 4\n5 6 {{7.0000}} 8\n", false, nullptr, "", true},
      {"a.grd", "t\n 4 4 4 90 90 90\n 2 2 {{2}}\n1 2 3 4\n5 6 7 8\n", false},
      {"a.den", DenList("1 2 3 1.5", "1 2 3 {{1.5000}}"), false},
      {"a.den", DenList("0 0 1 0.25", "0 {{0}} 1 0.25"), false},
      {"a.den", DenList("4.0 5.0 6.0", "4.0 {{5.0000}} 6.0"), false, nullptr, "", true},
      {"a.den", DenList("4 4 4 1 1 1", "4 4 {{4}} 1 1 1"), false},
      {"a.den", DenList("1 0 0 0 1 0 0 0 1 0.0", "1 0 0 0 1 0 0 0 1 {{0.0000}}"), false, nullptr, "", true},
      // STRUCTURE TIDY: the origin shift, the cell and the coordinates.
      {"a.sto", Tidy("origin 0.5 0.5 0.5", "origin 0.5 {{0.5000}} 0.5"), false},
      {"a.sto", Tidy("Cell: 5.64 5.64", "Cell: 5.64 {{5.6400}}"), false},
      {"a.sto", Tidy("Cl1  0.5  0.5", "Cl1  0.5  {{0.5000}}"), false},
      // The native file: a cell length and a coordinate.
      {"a.norix", Marked("document/layouts/layout-2.9.5.norix", "   4.300000"), false},
      {"a.norix", Marked("document/layouts/layout-2.9.5.norix", "   0.500000"), false},
      // Blocks of older layouts: lattice planes with colour fractions,
      // vectors and the atoms they stand on, isosurface levels outside the
      // style, the drawing range of the oldest files, and the style lines
      // that stood outside a style block.
      {"a.norix", MarkedAfter("document/layouts/layout-2.9.5.norix", "SPLAN\n", "2.1"), false},
      {"a.norix", MarkedAfter("document/layouts/layout-2.9.5.norix", "SPLAN\n", "0.5"), false},
      {"a.norix", MarkedAfter("document/layouts/layout-2.9.5.norix", "ARROW\n", "1.5"), false},
      {"a.norix", MarkedAfter("document/layouts/layout-2.9.5.norix", "ARROW\n", "0.1"), false},
      {"a.norix", MarkedAfter("document/layouts/layout-2.9.5.norix", "0.0  1\n", " 0"), false},
      {"a.norix", MarkedAfter("document/layouts/layout-2.9.5.norix", "ISURF\n", "0.5"), false},
      {"a.norix", MarkedAfter("document/layouts/layout-2.9.5.norix", "ISURF\n", "127"), false},
      {"a.norix", MarkedAfter("document/layouts/layout-none.norix", "BOUND\n", "1"), false},
      {"a.norix", MarkedAfter("document/layouts/layout-2.5.0.norix", "MODEL", "962"), false},
      {"a.norix", MarkedAfter("document/layouts/layout-2.5.0.norix", "RADII", "0"), false},
      {"a.norix", MarkedAfter("document/layouts/layout-2.5.0.norix", "BONDP\n", "12"), false},
      {"a.norix", MarkedAfter("document/layouts/layout-2.5.0.norix", "BONDP\n", "0.240"), false},
      {"a.norix", MarkedAfter("document/layouts/layout-2.5.0.norix", "ATOMT\n", "1.5000"), false},
      {"a.norix", MarkedAfter("document/layouts/layout-2.5.0.norix", "ATOMT\n", "0.05"), false},
      {"a.norix", MarkedAfter("document/layouts/layout-2.5.0.norix", "ATOMP\n", "0.5"), false},
      {"a.norix", MarkedAfter("document/layouts/layout-2.5.0.norix", "ATOMP\n", "24"), false},
      {"a.norix", MarkedAfter("document/layouts/layout-2.5.0.norix", "BKGRC\n", "1.0"), false},
      {"a.norix", MarkedAfter("document/layouts/layout-2.5.0.norix", "ATOMM\n", "1.0"), false},
      {"a.norix", MarkedAfter("document/layouts/layout-2.5.0.norix", "ATOMM\n", "10.0"), false},
      {"a.norix", MarkedAfter("document/layouts/layout-2.5.0.norix", "LIGHT0\n", "0.2"), false},
      {"a.norix", MarkedAfter("document/layouts/layout-2.5.0.norix", "LIGHT0\n", "-1.0"), false},
      // The other names of formats read above.
      {"POSCARS", kCif, false},
      {"a.str", std::string(kWienHead) + "ATOM   1: X={{0.10000000}} Y=0.00000000 Z=0.00000000\n" + kWienRest, true},
  };
}

}  // namespace readertemplates
