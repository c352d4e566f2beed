// A damaged file of any text format is refused with a message that names
// the line the fault stands on ("Line 12: ..."), and for records of fixed
// columns also the columns that were read ("Line 12, columns 55-60: ..."),
// through the file-open road and the error hook. The named columns of the
// named line must hold the damaged text itself: a prefix that names the
// wrong line or field fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/document/ReadFile.h"
#include "core/document/ReadingTest.h"
#include "core/formats/PdbFile.h"
#include "core/model/Crystal.h"
#include "core/model/SpaceGroupTestUtil.h"
#include "core/model/XSite.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "support/OutputCapture.h"
#include "support/ShippedElements.h"
#include "support/TempDir.h"

namespace {

using ReadErrorLines = FileReadingTest;

// Line n (from 1) of a text.
std::string LineOf(const std::string &text, long n) {
  std::istringstream in(text);
  std::string line;
  for (long k = 0; k < n && std::getline(in, line); k++) {
  }
  return line;
}

// The prefix of a message: line and columns (first = 0 when it names none);
// false when the message has no prefix.
bool ParsePrefix(const std::string &said, long &line, int &first, int &last) {
  const size_t at = said.find("Line ");
  if (at == std::string::npos) return false;
  const char *p = said.c_str() + at + 5;
  char *end;
  line = std::strtol(p, &end, 10);
  first = last = 0;
  if (end == p) return false;
  if (std::string(end).compare(0, 10, ", columns ") == 0) {
    first = static_cast<int>(std::strtol(end + 10, &end, 10));
    last = static_cast<int>(std::strtol(end + 1, &end, 10));
  } else if (std::string(end).compare(0, 9, ", column ") == 0) {
    first = last = static_cast<int>(std::strtol(end + 9, &end, 10));
  }
  return *end == ':';
}

const char kPdbCryst[] = "CRYST1   10.000   10.000   10.000  90.00  90.00  90.00 P 1\n";
const char kPdbAtom[] = "ATOM      1  N   ALA A   1      11.104   6.134  -6.504  1.00  0.00           N  \n";

// The atom record with the columns from `column` on replaced by `text`.
std::string PdbAtom(size_t column, const std::string &text) {
  std::string line = kPdbAtom;
  return line.replace(column - 1, text.size(), text);
}

const char kShelxHead[] =
    "TITL NaCl\nCELL 0.71073 5.64 5.64 5.64 90 90 90\nZERR 4 0.001 0.001 0.001 0 0 0\n"
    "LATT 4\nSFAC NA CL\nUNIT 4 4\n";

const char kCssrCell[] = " REFERENCE STRUCTURE = 00000   A,B,C =   5.640   5.640   5.640\n";
const char kCssrRest[] = "   ALPHA,BETA,GAMMA =  90.000  90.000  90.000    SPGR =    P1\n   2   0 NaCl\n\n";
const std::string kCssrHead = std::string(kCssrCell) + kCssrRest;
const char kCssrAtom[] =
    "   1Na1      0.00000   0.00000   0.00000    0   0   0   0   0   0   0   0   0.000   1\n";

const char kMolHead[] = "water\n  made by hand\n\n  3  2  0  0  0  0  0  0  0  0999 V2000\n";
const char kMolAtom[] = "    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n";

const char kWienHead[] = "NaCl\nF   LATTICE,NONEQUIV.ATOMS:  1\nMODE OF CALC=RELA\n";
const char kWienAtom[] =
    "ATOM   1: X=0.00000000 Y=0.00000000 Z=0.00000000\n          MULT= 1          ISPLIT= 2\n"
    "Na1        NPT=  781  R0=0.00010000 RMT=    2.5000   Z: 11.0\n"
    "LOCAL ROT MATRIX:    1.0000000 0.0000000 0.0000000\n"
    "                     0.0000000 1.0000000 0.0000000\n"
    "                     0.0000000 0.0000000 1.0000000\n";

// A WIEN2k file with the cell line `cell`.
std::string Wien2k(const std::string &cell) { return kWienHead + cell + "\n" + kWienAtom; }

const char kXtlHead[] = "TITLE t\nCELL\n 5.64 5.64 5.64 90 90 90\nSYMMETRY LABEL P1\nATOMS\nNAME X Y Z\n";
const char kCmHead[] = "TITL NaCl\nCELL 5.64 5.64 5.64 90 90 90\nSPGR F m 3 m\nATOM\n";
const char kAmcHead[] = "Spinel\n 8.0832 8.0832 8.0832 90.000 90.000 90.000 Fd-3m\natom x y z\n";
const char kExpHead[] =
    "     GSAS experiment\nCRS1    PNAM  x\nCRS1  ABC     5.430900  5.430900  5.430900\n"
    "CRS1  ANGLES 90.000000 90.000000 90.000000\n";

// A record file of the test data with the first `from` replaced.
std::string RecordFile(const char *name, const std::string &from, const std::string &to) {
  std::ifstream in(std::string(NORIX_TEST_DATA_DIR) + "formats/records/" + name);
  std::stringstream text;
  text << in.rdbuf();
  std::string card = text.str();
  const size_t at = card.find(from);
  return at == std::string::npos ? card : card.replace(at, from.size(), to);
}

std::string Poscar(const std::string &atoms) {
  return "title\n1.0\n4 0 0\n0 4 0\n0 0 4\nNa Cl\n1 2\nDirect\n" + atoms;
}

TEST_F(ReadErrorLines, EveryTextFormatNamesTheLineAndTheColumnsRead) {
  struct Case {
    const char *name;  // the file name (it tells the format)
    std::string text;  // the damaged file
    long line;         // the line the message must name
    bool columns;      // a format of fixed columns: the message names them
    const char *bad;   // text the named columns (or the named line) hold
  } cases[] = {
      // PDB: the cell, each coordinate, occupancy, B, element and name.
      {"a.pdb", "CRYST1   10.000   10.00x\n" + std::string(kPdbAtom), 1, true, "10.00x"},
      {"a.pdb", kPdbCryst + PdbAtom(31, "  11.1x4"), 2, true, "11.1x4"},
      {"a.pdb", kPdbCryst + std::string(kPdbAtom) + PdbAtom(39, "     nan"), 3, true, "nan"},
      {"a.pdb", kPdbCryst + PdbAtom(47, "  -6.5 4"), 2, true, "-6.5 4"},
      {"a.pdb", kPdbCryst + PdbAtom(55, "  4.9x"), 2, true, "4.9x"},
      {"a.pdb", kPdbCryst + PdbAtom(61, " 9.9x0"), 2, true, "9.9x0"},
      {"a.pdb", kPdbCryst + PdbAtom(77, "Qq"), 2, true, "Qq"},
      {"a.pdb", kPdbCryst + PdbAtom(13, " 12 ").substr(0, 76) + "\n", 2, true, "12"},
      {"a.pdb", "REMARK x\n" + PdbAtom(31, "  11.104   6.134").substr(0, 50) + "\n", 2, true, "6.134"},
      // A number field holds a plain decimal number: no hexadecimal float
      // (which strtod would take, " 0x.00" as 0).
      {"a.pdb", kPdbCryst + PdbAtom(61, " 0x.00"), 2, true, "0x.00"},
      {"a.pdb", kPdbCryst + PdbAtom(55, "0x.8p0"), 2, true, "0x.8p0"},
      {"a.pdb", kPdbCryst + PdbAtom(31, "   0x1p3"), 2, true, "0x1p3"},
      {"a.pdb", "CRYST1   0x1p+3   10.000   10.000  90.00  90.00  90.00 P 1\n" + std::string(kPdbAtom), 1, true,
       "0x1p+3"},
      // SHELX: the word that is wrong.
      {"a.ins", "TITL x\nCELL 0.7 5 1e30 5 90 90 90\nSFAC NA\nNA1 1 0 0 0 11 0.02\nEND\n", 2, true, "1e30"},
      {"a.ins", std::string(kShelxHead) + "NA1 1 0.0 0.0 0.0 11.0 0.02\nCL1 7 0.5 0.5 0.5 11.0 0.02\nEND\n", 8,
       true, "7"},
      {"a.res", std::string(kShelxHead) + "NA1 1 0.0 0.0 nan 11.0 0.02\nEND\n", 7, true, "nan"},
      {"a.ins", std::string(kShelxHead) + "NA1 1 0.0 0.25x 0.0 11.0 0.02\nEND\n", 7, true, "0.0 0.25x 0.0"},
      // SHELX numbers are plain decimal words: no hexadecimal ("%lf" takes
      // "0x.8p0" as 0.5), nothing glued to a number, and an element number
      // with a leading zero is decimal ("%i" reads "010" as 8).
      {"a.ins", std::string(kShelxHead) + "NA1 1 0.0 0.0 0.0 0x.8p0 0.02\nEND\n", 7, true, "0x.8p0"},
      {"a.ins", std::string(kShelxHead) + "NA1 1 0x.8p0 0.0 0.0 11.0 0.02\nEND\n", 7, true, "0x.8p0"},
      {"a.ins", std::string(kShelxHead) + "NA1 1 0.0 0.0 0.0 11.0 0.02abc\nEND\n", 7, true, "0.02abc"},
      {"a.ins", std::string(kShelxHead) + "NA1 0x2 0.0 0.0 0.0 11.0 0.02\nEND\n", 7, true, "0x2"},
      {"a.ins", "TITL x\nCELL 0.7 5 5 5 90 90 90\nSFAC NA CL O F S P C H N\nH1 010 0 0 0 11 0.02\nEND\n", 4, true,
       "010"},
      {"a.ins", "TITL x\nCELL 0.7 5 0x1p2 5 90 90 90\nSFAC NA\nNA1 1 0 0 0 11 0.02\nEND\n", 2, true, "0x1p2"},
      {"a.ins", "TITL x\nCELL 0.7 5 5 5 90 90 90abc\nSFAC NA\nNA1 1 0 0 0 11 0.02\nEND\n", 2, true, "90abc"},
      {"a.ins", std::string(kShelxHead) + "FVAR 1.0 0x.8p0\nNA1 1 0.0 0.0 0.0 21.0 0.02\nEND\n", 7, true,
       "0x.8p0"},
      {"a.ins", "TITL x\nCELL 0.7 5 5 5 90 90 90\nLATT 0x4\nSFAC NA\nNA1 1 0 0 0 11 0.02\nEND\n", 3, true, "0x4"},
      // CSSR: the cell edge and an atom's columns.
      {"a.cssr",
       " REFERENCE STRUCTURE = 00000   A,B,C =    1e30   5.640   5.640\n" + std::string(kCssrRest) + kCssrAtom,
       1, true, "1e30"},
      {"a.cssr", kCssrHead + kCssrAtom + "   2Cl1      0.50000   0.5x000   0.50000\n", 6, true,
       "0.5x000"},
      // CSSR numbers are plain decimal words ("%f" takes "0x.8p0" as 0.5).
      {"a.cssr", kCssrHead + kCssrAtom + "   2Cl1      0.50000    0x.8p0   0.50000\n", 6, true, "0x.8p0"},
      {"a.cssr", kCssrHead + kCssrAtom + "   2Cl1      0.50000   0.50000   0.5000x\n", 6, true, "0.5000x"},
      {"a.cssr",
       " REFERENCE STRUCTURE = 00000   A,B,C =   5.640  0x1p+2   5.640\n" + std::string(kCssrRest) + kCssrAtom, 1,
       true, "0x1p+2"},
      {"a.cssr",
       std::string(kCssrCell) + "   ALPHA,BETA,GAMMA =  90.000  90.000  0x5Ap0    SPGR =    P1\n   1   0 NaCl\n\n" +
           kCssrAtom,
       2, true, "0x5Ap0"},
      {"a.cssr", std::string(kCssrCell) + "   ALPHA,BETA,GAMMA =  90.000  90.000  90.000    SPGR =    P1\n 0x1   0\n\n" +
                     kCssrAtom,
       3, true, "0x1"},
      // MDL molfile: the atom block's columns.
      {"a.mol", std::string(kMolHead) + kMolAtom + "    0.9572    0.0000    nan    H   0  0\n", 6, true, "nan"},
      // Molfile numbers are plain decimal ones (strtof takes "0x1p0" as 1
      // and "1.0abc" as 1.0), the counts and bond fields too.
      {"a.mol", std::string(kMolHead) + kMolAtom + "     0x1p0    0.0000    0.0000 H   0  0\n", 6, true, "0x1p0"},
      {"a.mol", std::string(kMolHead) + kMolAtom + "    1.0abc    0.0000    0.0000 H   0  0\n", 6, true, "1.0abc"},
      {"a.mol", "water\n  made by hand\n\n0x3  2  0  0  0  0  0  0  0  0999 V2000\n" + std::string(kMolAtom), 4,
       true, "0x3"},
      {"a.mol",
       std::string(kMolHead) + kMolAtom + kMolAtom + kMolAtom + "  1  2  1  0\n  10x3  1  0\n", 9, true, "0x3"},
      // GSAS experiment file: a cell record's value fields.
      {"a.exp",
       // Ten columns a value from column 13 on.
       "     GSAS experiment\nCRS1    PNAM  x\nCRS1    ABC " "    5.4309" "    5.4309" "       nan\n"
       "CRS1    ANGLES   90.0000   90.0000   90.0000\n",
       3, true, "nan"},
      // GSAS numbers are plain decimal ones in their fields: strtof takes
      // "0x1p+2" as 4 and "5.4309x" as 5.4309.
      {"a.exp",
       "     GSAS experiment\nCRS1    PNAM  x\nCRS1    ABC     5.4309    5.4309   5.4309x\n"
       "CRS1  ANGLES 90.000000 90.000000 90.000000\n",
       3, true, "5.4309x"},
      {"a.exp",
       "     GSAS experiment\nCRS1    PNAM  x\nCRS1    ABC     5.4309    0x1p+2    5.4309\n"
       "CRS1  ANGLES 90.000000 90.000000 90.000000\n",
       3, true, "0x1p+2"},
      {"a.exp", std::string(kExpHead) + "CRS1  AT  1ATI          0.000000    0x1p-1  0.000000  1.000000   TI1\n", 5,
       true, "0x1p-1"},
      {"a.exp",
       std::string(kExpHead) + "CRS1  AT  1ATI          0.000000  0.000000  0.000000  1.000000   TI1\n" +
           "CRS1  AT  1B  0x1.0p-7\n",
       6, true, "0x1.0p-7"},
      // WIEN2k: a cell length or angle that is no number, or only starts
      // with one.
      {"a.struct", Wien2k(" 10.660000 10.66x000 10.660000 90.000000 90.000000 90.000000"), 4, true, "10.66x000"},
      {"a.struct", Wien2k("    x      10.660000 10.660000 90.000000 90.000000 90.000000"), 4, true, "x"},
      {"a.struct", Wien2k(" 10.660000 10.660000 -1.000000 90.000000 90.000000 90.000000"), 4, true, "-1.000000"},
      {"a.struct", Wien2k(" 10.660000 10.660000 10.660000 90.000000 9x.000000 90.000000"), 4, true, "9x.000000"},
      {"a.struct", Wien2k(" 10.660000 10.660000 10.660000 90.000000 90.000000 0x1p+6   "), 4, true, "0x1p+6"},
      // WIEN2k: the multiplicity field.
      {"a.struct",
       "NaCl\nF   LATTICE,NONEQUIV.ATOMS:  1\nMODE OF CALC=RELA\n"
       " 10.660000 10.660000 10.660000 90.000000 90.000000 90.000000\n"
       "ATOM   1: X=0.00000000 Y=0.00000000 Z=0.00000000\n          MULT= x          ISPLIT= 2\n",
       6, true, "x"},
      // Formats of words: the line.
      {"a.xyz", "2\nwater\nO 0 0 0\nH 0.96 x 0\n", 4, false, "H 0.96 x 0"},
      // XYZ coordinates are plain decimal words (nothing glued to them).
      {"a.xyz", "2\nwater\nO 0 0 0\nH 0.96 0.0 0.5abc\n", 4, false, "0.5abc"},
      // XTL: the cell line and the atom lines take plain decimal numbers
      // ("%f" reads "0x1p2" as 4); an atom line with a damaged number is
      // refused, not passed over.
      {"a.xtl", std::string(kXtlHead) + "Na 0.0 0.0 0.0\nCl 0.5 0x1p-1 0.5\nEOF\n", 8, false, "0x1p-1"},
      {"a.xtl", std::string(kXtlHead) + "Na 0.0 0.0 0.0\nCl 0.5 0.5 nan\nEOF\n", 8, false, "nan"},
      {"a.xtl", std::string(kXtlHead) + "Na 0.0 0.0 0.0\nCl 0.5 0.5abc 0.5\nEOF\n", 8, false, "0.5abc"},
      {"a.xtl", "TITLE t\nCELL\n 5.64 5.64 0x1p2 90 90 90\nSYMMETRY LABEL P1\nATOMS\nNAME X Y Z\nNa 0 0 0\nEOF\n", 3,
       false, "0x1p2"},
      // CrystalMaker text: keyword values and atom lines.
      {"a.cmtx", "TITL NaCl\nCELL 5.64 5.64 0x1p2 90 90 90\nSPGR F m 3 m\nATOM\nNa Na1 0.0 0.0 0.0\n", 2, false,
       "0x1p2"},
      {"a.cmtx", std::string(kCmHead) + "Na Na1 0.0 0.0 0.0\nCl Cl1 0.5 0.5abc 0.5\n", 6, false, "0.5abc"},
      {"a.cmtx", std::string(kCmHead) + "Na Na1 0.0 0.0 0.0\n\nMODL 0x2\n", 7, false, "0x2"},
      {"a.cmtx", std::string(kCmHead) + "Na Na1 0.0 0.0 0.0\n\nBNCL 0x80 64 32\n", 7, false, "0x80"},
      {"a.cmtx", std::string(kCmHead) + "Na Na1 0.0 0.0 0.0\n\nTYPE\nNa 1.02 1.0 0x1p-1 0.0\n", 8, false, "0x1p-1"},
      // A symmetry card of two rows, and one whose rotation is singular.
      {"a.cmtx", "TITL NaCl\nSYMM -X Y\n" + std::string(kCmHead).substr(9) + "Na Na1 0.0 0.0 0.0\n", 2, false, "-X Y"},
      {"a.cmtx", std::string(kCmHead) + "Na Na1 0.0 0.0 0.0\nSYMM  x, x, z\n", 6, false, "x, x, z"},
      // AMC: a coordinate with more glued to it, a fraction of more than
      // two integers, a damaged cell line and origin shift.
      {"a.amc", std::string(kAmcHead) + "Mg .12500 .12500 .1250x\n", 4, false, ".1250x"},
      {"a.amc", std::string(kAmcHead) + "Mg 1/8x .12500 .12500\n", 4, false, "1/8x"},
      {"a.amc", "Spinel\n 8.0832 8.0832 0x8p0 90.000 90.000 90.000 Fd-3m\natom x y z\nMg 0 0 0\n", 2, false,
       "0x8p0"},
      {"a.amc", "Spinel\n 8.0832 8.0832 8.0832 90.000 90.000 90.000 Fd-3m\n0 0 0.5abc\natom x y z\nMg 0 0 0\n", 3,
       false, "0.5abc"},
      // SCAT f01: integers are decimal ("%i" reads "0x8" as 8), coordinates
      // plain decimal numbers.
      {"f01", "water\n  8  1   1.0   2.0   0x1p1\n---\n 1 Unit\n", 2, false, "0x1p1"},
      {"f01", "water\n  8  1   1.0   2.0   3.0\n0x8  1   1.0   2.0   3.0\n---\n 1 Unit\n", 3, false, "0x8"},
      // ASSE: lattice values and coordinates.
      {"a.ass", "LATTICE\n  TYPE FCC\n  ALAT 10.0 0x1p3 10.0\nEND\natoms\n  fe1 frac 0 0 0\nend\n", 3, false,
       "0x1p3"},
      {"a.ass", "LATTICE\n  ALAT 10.0 10.0 10.0\nEND\natoms\n  fe1 frac 0 0.5abc 0\nend\n", 5, false, "0.5abc"},
      // MINCRYST: cell lines and atom lines ("%f" reads "0x1p2" as 4).
      {"a.min", RecordFile("olivine.min", "a = 4.7560", "a = 0x1p2"), 24, false, "0x1p2"},
      {"a.min", RecordFile("olivine.min", "alpha = 90.000", "alpha = 0x5Ap0"), 24, false, "0x5Ap0"},
      {"a.min", RecordFile("olivine.min", "0.42620", "0x1p-1"), 34, false, "0x1p-1"},
      // CRYSTIN records: cell and atom values.
      {"a.cry", RecordFile("rutile.cry", "0.0002   4.5937", "0.0002   4.593x"), 2, false, "4.593x"},
      {"a.cry", RecordFile("rutile.cry", "0.30479 0.00010", "0x1p-2 0.00010"), 7, false, "0x1p-2"},
      {"a.cry", RecordFile("rutile.cry", "1310 0.0002", "1310 0x1p-9"), 10, false, "0x1p-9"},
      {"a.xsf", "CRYSTAL\nPRIMVEC\n4 0 0\n0 4 0\n0 0 4\nPRIMCOORD\n2 1\nNa 0 0 0\nCl 2 2\n", 9, false, "Cl 2 2"},
      {"POSCAR", Poscar("0 0 0\n0.5 0.5 0.5\n0.5 x 0\n"), 11, false, "0.5 x 0"},
      {"POSCAR", "title\n1.0\n4 0 0\n0 x 0\n0 0 4\nNa\n1\nDirect\n0 0 0\n", 4, false, "0 x 0"},
      {"a.cell", "%BLOCK LATTICE_CART\n 4 0 0\n 0 x 0\n 0 0 4\n%ENDBLOCK LATTICE_CART\n", 3, false, "0 x 0"},
      {"CONFIG", "title\n 0 1 7 0.5E-03\n 5 0 0\n 0 5 x\n 0 0 5\nNa+ 1\n 0.1 0.2 0.3\n", 4, false, "0 5 x"},
      {"a.cc1", "2\nO 1 0.0 0.0 0.0 1\nH 2 0.9 x 0.0 1\n", 3, false, "H 2 0.9 x"},
      {"a.cc1", "2\nO 1 0.0 0.0 0.0 1\nH 2 0.9 0x1p0 0.0 1\n", 3, false, "0x1p0"},
      {"a.cc1", "2\nO 1 0.0 0.0 0.0 1\nH 2 0.9 0.0 0.0abc 1\n", 3, false, "0.0abc"},
      // Chem3D bond partners are decimal serials ("1abc" is no atom 1).
      {"a.cc1", "2\nO 1 0.0 0.0 0.0 1 2\nH 2 0.9 0.0 0.0 1 1abc\n", 3, false, "1abc"},
      {"a.cc1", "2\nO 1 0.0 0.0 0.0 1 0x2\nH 2 0.9 0.0 0.0 1 1\n", 2, false, "0x2"},
      {"a.mld", "water\n2\n0 0 0 8\n0 x 0 1\n", 4, false, "0 x 0 1"},
      {"a.mld", "water\n2\n0 0 0 8\n0 0 0 0x1\n", 4, false, "0x1"},
      {"a.mld", "water\n2\n0 0 0 8\n0 0x1p0 0 1\n", 4, false, "0x1p0"},
      {"a.mld", "water\n2\n0 0 0 8\n0 0 0 1\n1\n1 0x2\n", 6, false, "0x2"},
      {"geometry.in", "lattice_vector 4 0 0\nlattice_vector 0 5 0\nlattice_vector 0 0 6\natom 0 0 x Si\n", 4, false,
       "atom 0 0 x"},
      {"a.cube",
       "t\nt\n    1    0.0 0.0 0.0\n    2    2.0 0.0 0.0\n    2    0.0 2.0 0.0\n    2    0.0 0.0 2.0\n"
       "    8    8.0 0.0 x 0.0\n1 2 3 4\n5 6 7 8\n",
       7, false, "0.0 x 0.0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.name) + ":\n" + c.text);
    const std::string path = dir_.Write(c.name, c.text);
    std::string said;
    EXPECT_EQ(Read(path, said), -1);
    EXPECT_NE(said.find(path), std::string::npos) << said;
    long line = 0;
    int first = 0, last = 0;
    ASSERT_TRUE(ParsePrefix(said, line, first, last)) << said;
    EXPECT_EQ(line, c.line) << said;
    const std::string named = LineOf(c.text, line);
    if (c.columns) {
      ASSERT_GT(first, 0) << said;
      ASSERT_GE(last, first) << said;
      EXPECT_NE(named.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1)).find(c.bad),
                std::string::npos)
          << said;
    } else {
      EXPECT_EQ(first, 0) << said;
      EXPECT_NE(named.find(c.bad), std::string::npos) << said;
    }
  }
}

// A file that ends where more is needed has no line to name: the message
// says what is missing as a sentence of its own.
TEST_F(ReadErrorLines, FilesCutShortNameNoLine) {
  struct Case {
    const char *name;
    std::string text;
    const char *says;
  } cases[] = {
      {"a.cssr", kCssrHead, "Its third line counts 2 atoms, but it holds only 0."},
      {"a.mol", std::string(kMolHead) + kMolAtom, "Its counts line names 3 atoms, but atom 2 does not have a line"},
      {"a.struct", kWienHead, "The file ends before its cell line."},
      {"CONFIG", "title\n 1 1 7 0.5E-03\n 5 0 0\n 0 5 0\n 0 0 5\nNa+ 1\n 0.1 0.2 0.3\n",
       "The record of atom 1 is cut short: its velocity line"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string said;
    EXPECT_EQ(Read(dir_.Write(c.name, c.text), said), -1);
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(said.find("Line "), std::string::npos) << said;
  }
}

// The PDB reader reads a text in memory as it reads the file: the same
// sites, the same refusals with the same message, a byte-order mark passed
// over, and an empty text refused.
TEST_F(ReadErrorLines, PdbTextInMemoryReadsAsTheFile) {
  const std::string good = std::string(kPdbCryst) + kPdbAtom + PdbAtom(13, " O  ").replace(76, 2, " O");
  const std::string texts[] = {good, "\xEF\xBB\xBF" + good, kPdbCryst + PdbAtom(55, "  4.9x")};
  for (const std::string &text : texts) {
    Scene *fromFile = new Scene(1), *fromText = new Scene(1);
    fromFile->AddRef();
    fromText->AddRef();
    IO::ClearReadProblem();
    const int fileResult = readPDBfile(dir_.Write("a.pdb", text), *fromFile);
    const std::string fileProblem = IO::ReadProblem();
    IO::ClearReadProblem();
    EXPECT_EQ(readPDBtext(text, *fromText), fileResult);
    EXPECT_EQ(IO::ReadProblem(), fileProblem);
    const Crystal &a = *fromFile->phases_[0], &b = *fromText->phases_[0];
    ASSERT_EQ(a.sites_.size(), b.sites_.size());
    for (unsigned long s = 0; s < a.sites_.size(); s++) {
      EXPECT_STREQ(a.sites_[s]->symbol_, b.sites_[s]->symbol_);
      for (int k = 0; k < 3; k++) EXPECT_EQ(a.sites_[s]->xyz_[k], b.sites_[s]->xyz_[k]);
    }
    Object::Release(fromFile);
    Object::Release(fromText);
  }
  IO::ClearReadProblem();
  Scene *empty = new Scene(1);
  empty->AddRef();
  EXPECT_EQ(readPDBtext("", *empty), -1);
  Object::Release(empty);
}

}  // namespace
