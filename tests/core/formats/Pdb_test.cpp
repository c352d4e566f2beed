// PDB files: crystals written by gemmi and a molecule with CONECT records
// written by Open Babel, read and compared with what those tools read; the
// record rules on small hand-made files; and the writer read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/commands/ExportData.h"
#include "core/document/ReadFile.h"
#include "core/formats/CifRead.h"
#include "core/formats/PdbFile.h"
#include "core/formats/StructureText.h"
#include "core/formats/SimTestUtil.h"
#include "support/OutputCapture.h"
#include "support/FileText.h"
#include "support/ReferenceBlocks.h"
#include "core/util/IO.h"

namespace {

using simtest::SceneHolder;

std::string PdbFixture(const std::string &name) {
  return std::string(NORIX_TEST_DATA_DIR) + "formats/pdb/" + name;
}

struct RefAtom {
  std::string name, element;
  double x[3], occ, b;
};
struct RefFile {
  bool molecule = false;
  double cell[6] = {0, 0, 0, 0, 0, 0};
  int spacegroup = 0;
  std::vector<RefAtom> atoms;
  std::set<std::pair<int, int>> bonds;  // smaller index first
};

std::map<std::string, RefFile> LoadPdbReference() {
  return ReadReferenceBlocks<RefFile>(
      PdbFixture("reference.txt"), [](RefFile &r, const std::string &key, std::istream &ls) {
        if (key == "cell") {
          for (double &v : r.cell) ls >> v;
        } else if (key == "spacegroup") {
          ls >> r.spacegroup;
        } else if (key == "molecule") {
          r.molecule = true;
        } else if (key == "atom") {
          RefAtom a;
          ls >> a.name >> a.element >> a.x[0] >> a.x[1] >> a.x[2] >> a.occ >> a.b;
          r.atoms.push_back(a);
        } else if (key == "bond") {
          int i, j;
          ls >> i >> j;
          r.bonds.insert({std::min(i, j), std::max(i, j)});
        }
      });
}

std::string Upper(std::string s) {
  for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The connection rows of a phase as unordered pairs.
std::set<std::pair<int, int>> Pairs(const Crystal &phase) {
  std::set<std::pair<int, int>> out;
  for (unsigned long r = 0; r < phase.connections_.rows(); r++) {
    const int *row = phase.connections_.row(r);
    out.insert({std::min(row[0], row[1]), std::max(row[0], row[1])});
  }
  return out;
}

// An ATOM or HETATM record in the fixed columns.
std::string AtomLine(const char *record, int serial, const char *name, const char *residue, double x,
                     double y, double z, const char *element = "") {
  char buf[100];
  std::snprintf(buf, sizeof buf, "%-6s%5d %-4s %-4sA   1    %8.3f%8.3f%8.3f  1.00 10.00          %2s\n",
                record, serial, name, residue, x, y, z, element);
  return buf;
}

class PdbTest : public simtest::SimTest {
 protected:
  // A whole file: the text and the END record that closes every PDB file.
  int Read(const std::string &text, SceneHolder &h) {
    return readPDBfile(dir_.Write("t.pdb", text + "END\n"), *h.scene);
  }
};

TEST_F(PdbTest, FilesOfGemmiAndOpenBabelMatchWhatTheyRead) {
  const auto reference = LoadPdbReference();
  ASSERT_EQ(reference.size(), 3u);
  for (const auto &entry : reference) {
    SCOPED_TRACE(entry.first);
    const RefFile &ref = entry.second;
    SceneHolder h(kFormatPdb);
    ASSERT_EQ(readPDBfile(PdbFixture(entry.first), *h.scene), 0);
    const Crystal &phase = h.phase();
    ASSERT_EQ(phase.sites_.size(), ref.atoms.size());
    if (ref.molecule) {
      EXPECT_EQ(phase.cell_.latticeId_, -1);
      EXPECT_EQ(phase.title_, "PDB File");
    } else {
      EXPECT_GT(phase.cell_.latticeId_, 0);
      for (int k = 0; k < 6; k++) EXPECT_NEAR(phase.cell_.cellParam_[k], ref.cell[k], 1e-4) << k;
      EXPECT_EQ(phase.cell_.spgNumber_, ref.spacegroup);
    }
    for (size_t i = 0; i < ref.atoms.size(); i++) {
      const XSite &s = *phase.sites_[i];
      const RefAtom &a = ref.atoms[i];
      SCOPED_TRACE(a.name);
      EXPECT_EQ(std::string(s.label_), a.name);
      EXPECT_EQ(Upper(s.symbol_), Upper(a.element));
      for (int k = 0; k < 3; k++) EXPECT_NEAR(s.xyz_[k], a.x[k], ref.molecule ? 1e-4 : 2e-6) << k;
      EXPECT_NEAR(s.occupancy_, a.occ, 1e-6);
      EXPECT_NEAR(s.isoDisp_, a.b, 1e-5);
    }
    if (ref.molecule) {
      // Every bond of the molecule is listed from both of its ends.
      EXPECT_EQ(Pairs(phase), ref.bonds);
      EXPECT_EQ(phase.connections_.rows(), 2 * ref.bonds.size());
    } else {
      EXPECT_EQ(phase.connections_.rows(), 0u);
    }
  }
}

TEST_F(PdbTest, SerialsAfterTerRecordsMapToConsecutiveSites) {
  // Ten atoms, a TER record (serial 11), two more atoms (serials 12, 13).
  std::string text;
  for (int i = 1; i <= 10; i++) text += AtomLine("ATOM", i, "C", "ALA", i, 0, 0);
  text += "TER      11      ALA A   1\n";
  text += AtomLine("ATOM", 12, "N", "ALA", 20, 0, 0) + AtomLine("ATOM", 13, "O", "ALA", 21, 0, 0);
  text += "CONECT   12    1   13\n";
  SceneHolder h(kFormatPdb);
  ASSERT_EQ(Read(text, h), 0);
  ASSERT_EQ(h.phase().sites_.size(), 12u);
  ASSERT_EQ(h.phase().connections_.rows(), 2u);
  EXPECT_EQ(h.phase().connections_.row(0)[0], 10);
  EXPECT_EQ(h.phase().connections_.row(0)[1], 0);
  EXPECT_EQ(h.phase().connections_.row(1)[1], 11);
}

TEST_F(PdbTest, ShiftNumberAgreesWithTheWalkOverTheTerList) {
  // The walk as the format defines it, against the quick form.
  auto walk = [](int serial, const std::vector<int> &ter) {
    int v = serial - 1;
    for (int t : ter)
      if (t < v) v--;
    return v;
  };
  const std::vector<std::vector<int>> lists = {
      {}, {10}, {0}, {3, 3, 3}, {1, 2, 3, 4}, {5, 9, 9, 20, 40}, {0, 0, 7, 100}};
  for (const auto &list : lists) {
    std::vector<int> ter = list;
    for (int serial = -2; serial < 120; serial++)
      ASSERT_EQ(_get_shift_num(serial, ter), walk(serial, list)) << serial << " list size " << list.size();
  }
}

TEST_F(PdbTest, ConectRecords) {
  const std::string atoms = AtomLine("HETATM", 1, "C1", "", 0, 0, 0) + AtomLine("HETATM", 2, "C2", "", 1.5, 0, 0) +
                            AtomLine("HETATM", 3, "O3", "", 2, 1, 0);
  struct Case {
    const char *name;
    std::string tail;
    std::set<std::pair<int, int>> pairs;
    unsigned long rows;
  };
  const Case cases[] = {
      // Blanks, tabs and commas separate the serials.
      {"free format", "CONECT 1,2\t3\n", {{0, 1}, {0, 2}}, 2},
      // Partners that name no atom of the file are dropped (with a note),
      // not kept as indices the scene would follow.
      {"out of range", "CONECT    1    2    9\nCONECT    0    1\nCONECT99999    1\n", {{0, 1}}, 1},
      // Five-digit serials of the fixed layout run together.
      {"run together", "CONECT    3    1\nCONECT0000100002\n", {{0, 2}, {0, 1}}, 2},
      {"four and five digits", "CONECT 000300001\n", {{0, 2}}, 1},
      // Free format that does not fill whole five-column fields.
      {"free words", "CONECT    1 2 3\n", {{0, 1}, {0, 2}}, 2},
      // After a CRYST1 record the file is a crystal and CONECT is ignored.
      {"crystal", "CRYST1   10.000   10.000   10.000  90.00  90.00  90.00 P 1\nCONECT    1    2\n", {}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SceneHolder h(kFormatPdb);
    ASSERT_EQ(Read(atoms + c.tail, h), 0);
    EXPECT_EQ(Pairs(h.phase()), c.pairs);
    EXPECT_EQ(h.phase().connections_.rows(), c.rows);
  }
  // A word that is no serial ends its record; the connections after it
  // are left out, and the user is told (they once went without a word).
  for (const char *tail : {"CONECT    1    2 abc    3\n", "CONECT    1    2    .    3\n"}) {
    SCOPED_TRACE(tail);
    OutputCapture out;
    SceneHolder h(kFormatPdb);
    ASSERT_EQ(Read(atoms + tail, h), 0);
    EXPECT_EQ(Pairs(h.phase()), (std::set<std::pair<int, int>>{{0, 1}}));
    EXPECT_NE(OutputCapture::out().find("no atom serial"), std::string::npos) << OutputCapture::out();
    EXPECT_NE(OutputCapture::out().find("line 4"), std::string::npos) << OutputCapture::out();
  }
}

// A CONECT serial names the atom record that carries it. Serials with gaps
// (files edited by hand, written by simulation codes) were once counted as
// positions, "serial minus one, less the TER records before it", which
// joined the wrong atoms. A serial no atom record carries is left out, and
// the user is told.
TEST_F(PdbTest, ConectSerialsNameTheRecordsThatCarryThem) {
  const std::string gaps = AtomLine("HETATM", 3, "C1", "", 0, 0, 0) + AtomLine("HETATM", 7, "C2", "", 1.5, 0, 0) +
                           "TER       8\n" + AtomLine("HETATM", 20, "O3", "", 2, 1, 0) +
                           AtomLine("HETATM", 21, "N4", "", 3, 1, 0);
  struct Case {
    const char *name;
    std::string text;
    std::set<std::pair<int, int>> pairs;
    const char *note;  // or nothing said
  } cases[] = {
      {"gaps", gaps + "CONECT    3    7\nCONECT    7   20   21\n", {{0, 1}, {1, 2}, {1, 3}}, nullptr},
      {"a serial no record carries", gaps + "CONECT    3    7    4\nCONECT    5    3\n", {{0, 1}},
       "2 connections of the CONECT records name a serial that no atom record carries (the first, 4 on line 6): "
       "they were left out."},
      // Serials that repeat (the five digits of a file of more than 99,999
      // atoms wrap) or are no integers give no serial to go by: a serial
      // then counts the atom records and the TER records before it.
      {"serials repeat",
       AtomLine("HETATM", 1, "C1", "", 0, 0, 0) + AtomLine("HETATM", 1, "C2", "", 1.5, 0, 0) +
           AtomLine("HETATM", 3, "O3", "", 2, 1, 0) + "CONECT    1    2\nCONECT    2    3\n",
       {{0, 1}, {1, 2}}, nullptr},
      {"serials wrap",
       AtomLine("HETATM", 99998, "C1", "", 0, 0, 0) + AtomLine("HETATM", 99999, "C2", "", 1.5, 0, 0) +
           AtomLine("HETATM", 0, "O3", "", 2, 1, 0) + "CONECT    1    2\nCONECT    2    3\n",
       {{0, 1}, {1, 2}}, nullptr},
      // Files of more than 99,999 atoms write serials in the hybrid-36
      // form: A0000 is 100,000.
      {"hybrid-36 serials",
       AtomLine("HETATM", 99999, "C1", "", 0, 0, 0) + AtomLine("HETATM", 1, "C2", "", 1.5, 0, 0).replace(6, 5, "A0000") +
           AtomLine("HETATM", 1, "O3", "", 2, 1, 0).replace(6, 5, "A0001") +
           "CONECT99999A0000\nCONECTA0000A0001\nCONECT A0001 99999\n",
       {{0, 1}, {1, 2}, {0, 2}}, nullptr},
      {"serials unreadable",
       AtomLine("HETATM", 1, "C1", "", 0, 0, 0) + AtomLine("HETATM", 2, "C2", "", 1.5, 0, 0).replace(6, 5, "*****") +
           "CONECT    1    2\n",
       {{0, 1}}, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SceneHolder h(kFormatPdb);
    capture_.out().clear();
    ASSERT_EQ(Read(c.text, h), 0) << IO::ReadProblem();
    EXPECT_EQ(Pairs(h.phase()), c.pairs);
    if (c.note)
      EXPECT_NE(capture_.out().find(c.note), std::string::npos) << capture_.out();
    else
      EXPECT_EQ(capture_.out().find("CONECT"), std::string::npos) << capture_.out();
  }
}

TEST_F(PdbTest, ElementsFromNamesAndTheElementColumns) {
  struct Case {
    std::string line;
    const char *symbol;
  };
  const Case cases[] = {
      {AtomLine("ATOM", 1, " CA", "GLY", 1, 2, 3), "C"},     // residue: calcium-looking carbon
      {AtomLine("ATOM", 1, " SD", "MET", 1, 2, 3), "S"},
      {AtomLine("HETATM", 1, "FE", "FE", 1, 2, 3, "FE"), "Fe"},
      {AtomLine("HETATM", 1, "X1", "", 1, 2, 3, "26"), "Fe"},  // atomic number
      {AtomLine("HETATM", 1, "Cl3", "", 1, 2, 3), "Cl"},       // no residue, no element column
      {AtomLine("HETATM", 1, "1H2", "", 1, 2, 3), "H"},        // a digit after the letter is dropped
      // A charge in columns 79-80 is not the element: the name decides.
      {AtomLine("HETATM", 1, "Na", "", 1, 2, 3).substr(0, 78) + "1+\n", "Na"},
      {AtomLine("HETATM", 1, "FE", "", 1, 2, 3, "26").substr(0, 78) + "2+\n", "Fe"},
      // Old entries number their lines in columns 73 to 80: " 109" is no
      // atomic number.
      {AtomLine("ATOM", 1, " CA", "MET", 1, 2, 3).substr(0, 72) + "1GDR 109\n", "C"},
      {AtomLine("ATOM", 1, " CA", "MET", 1, 2, 3).substr(0, 72) + "1GDR2109\n", "C"},
      // Names gemmi leaves without an element: the first letter, else the
      // first two.
      {AtomLine("ATOM", 1, "HA", "ALA", 1, 2, 3), "H"},
      {AtomLine("HETATM", 1, "OW", "HOH", 1, 2, 3), "O"},
      {AtomLine("HETATM", 1, " MG", "MG", 1, 2, 3), "Mg"},
      {AtomLine("ATOM", 1, "DG21", "THR", 1, 2, 3), "D"},
      {AtomLine("ATOM", 1, "  O", "HOH", 1, 2, 3), "O"},
      // A two-letter symbol written one column to the right, as a
      // simulation code writes it (" Si" in columns 77 to 79), once
      // refused the file.
      {AtomLine("HETATM", 1, "Si", "SIL", 1, 2, 3).substr(0, 76) + " Si \n", "Si"},
      {AtomLine("HETATM", 1, "Cl", "", 1, 2, 3).substr(0, 76) + " Cl\n", "Cl"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    SceneHolder h(kFormatPdb);
    ASSERT_EQ(Read(c.line, h), 0);
    ASSERT_EQ(h.phase().sites_.size(), 1u);
    EXPECT_STREQ(h.site(0).symbol_, c.symbol);
  }
}

TEST_F(PdbTest, SpaceGroupField) {
  struct Case {
    const char *cryst;
    const char *symbol;
    int number;
  };
  const Case cases[] = {
      {"CRYST1   10.000   10.000   24.000  90.00  90.00 120.00 H 3           9", "R 3", 146},
      {"CRYST1    5.000    6.000    7.000  90.00 100.00  90.00 P 1 21/c 1   4", "P", 14},
      // A line that ends after its symbol: the symbol runs from column 56
      // to the line's end (such lines were once read as P 1, with half
      // the atoms of the entry missing).
      {"CRYST1    5.000    6.000    7.000  90.00  90.00  90.00 P 21 21 21", "P 21 21 21", 19},
      {"CRYST1   27.250   38.410   28.610  90.00 117.44  90.00 P 1 21 1", "P 1 21 1", 4},
      // A blank field leaves P 1.
      {"CRYST1    5.000    6.000    7.000  90.00  90.00  90.00      ", "P 1", 1},
      {"CRYST1    5.000    6.000    7.000  90.00  90.00  90.00", "P 1", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.cryst);
    SceneHolder h(kFormatPdb);
    ASSERT_EQ(Read(std::string(c.cryst) + "\n" + AtomLine("ATOM", 1, "C", "", 1, 1, 1), h), 0);
    EXPECT_EQ(h.phase().cell_.spgNumber_, c.number);
    EXPECT_EQ(std::string(h.phase().cell_.spgName_).substr(0, std::strlen(c.symbol)), c.symbol);
  }
}

// SCALE maps the coordinates of the atom records to fractions of the cell;
// ORIGX maps them to the depositor's frame and does not enter (fractions
// taken through SCALE times ORIGX once put the atoms of entries whose ORIGX
// is not the identity up to 68 A from their places).
TEST_F(PdbTest, ScaleMakesTheFractionalCoordinatesAndOrigxDoesNotEnter) {
  // SCALE rows that halve x and shift z (no matrix of the cell), and an
  // ORIGX that shifts x by 5.
  const std::string text =
      "CRYST1   10.000   10.000   10.000  90.00  90.00  90.00 P 1\n"
      "SCALE1      0.050000  0.000000  0.000000        0.00000\n"
      "SCALE2      0.000000  0.100000  0.000000        0.00000\n"
      "SCALE3      0.000000  0.000000  0.100000        0.25000\n"
      "ORIGX1      1.000000  0.000000  0.000000        5.00000\n"
      "ORIGX2      0.000000  1.000000  0.000000        0.00000\n"
      "ORIGX3      0.000000  0.000000  1.000000        0.00000\n" +
      AtomLine("ATOM", 1, "C", "ALA", 2, 4, 6);
  SceneHolder h(kFormatPdb);
  ASSERT_EQ(Read(text, h), 0);
  ASSERT_EQ(h.phase().sites_.size(), 1u);
  const XSite &s = h.site(0);
  EXPECT_NEAR(s.xyz_[0], 0.1, 1e-6);
  EXPECT_NEAR(s.xyz_[1], 0.4, 1e-6);
  EXPECT_NEAR(s.xyz_[2], 0.85, 1e-6);
  EXPECT_EQ(capture_.out().find("not whole"), std::string::npos) << capture_.out();
}

// SCALE rows are printed to six decimals from a cell printed rounded too:
// rows within 5e-6 of the matrix of the CRYST1 cell give way to the cell's
// exact matrix (0.000519 is 1/1927 to its digits), others are a frame of
// their own and hold. The CIF reader takes a printed fractionalisation
// matrix by the same rule.
TEST_F(PdbTest, ScaleRowsThatAreTheCellsToTheirDigitsGiveWayToIt) {
  struct Case {
    double a;
    const char *element;
    double x;  // the fractional x of an atom at x = 529.72
  } cases[] = {
      {1927.0, "0.000519", 529.72 / 1927.0},
      {1927.0, "0.000530", 529.72 * 0.000530},
      {50.0, "0.020004", 529.72 / 50.0},
      {50.0, "0.020010", 529.72 * 0.020010},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.element);
    char text[400];
    std::snprintf(text, sizeof text,
                  "CRYST1%9.3f%9.3f%9.3f  90.00  90.00  90.00 P 1\n"
                  "SCALE1      %s  0.000000  0.000000        0.00000\n"
                  "SCALE2      0.000000  %8.6f  0.000000        0.00000\n"
                  "SCALE3      0.000000  0.000000  %8.6f        0.00000\n",
                  c.a, c.a, c.a, c.element, 1.0 / c.a, 1.0 / c.a);
    SceneHolder h(kFormatPdb);
    ASSERT_EQ(Read(text + AtomLine("ATOM", 1, "N", "MET", 529.72, 0, 0), h), 0);
    EXPECT_NEAR(h.site(0).xyz_[0], c.x, 2e-6 * std::fabs(c.x));
  }
}

// Each ORIGXn, SCALEn and MTRIXn record is row n of its matrix, whatever
// the records around it are: the two lines after ORIGX1 (SCALE1, MTRIX1)
// were once taken as its rows, so that without ORIGX2 the next atom became
// a matrix row, was lost, and the other positions went wrong, with no word
// said. A set with a row missing or unreadable is left out with a note;
// SCALE then falls back to the cell of CRYST1.
TEST_F(PdbTest, MatrixRowsComeFromTheirOwnRecords) {
  const std::string cryst = "CRYST1   10.000   10.000   10.000  90.00  90.00  90.00 P 1\n";
  // SCALE rows that halve x and shift z (no matrix of the cell).
  const std::string s1 = "SCALE1      0.050000  0.000000  0.000000        0.00000\n";
  const std::string s2 = "SCALE2      0.000000  0.100000  0.000000        0.00000\n";
  const std::string s3 = "SCALE3      0.000000  0.000000  0.100000        0.25000\n";
  const std::string o1 = "ORIGX1      1.000000  0.000000  0.000000        5.00000\n";
  const std::string o3 = "ORIGX3      0.000000  0.000000  1.000000        0.00000\n";
  const std::string m1 = "MTRIX1   1  0.500000 -0.866025  0.000000        2.00000    1\n";
  const std::string m2 = "MTRIX2   1  0.866025  0.500000  0.000000        0.00000    1\n";
  const std::string m3 = "MTRIX3   1  0.000000  0.000000  1.000000        0.00000    1\n";
  const std::string atoms = AtomLine("ATOM", 1, "N", "ALA", 5, 6, 7) + AtomLine("ATOM", 2, "C", "ALA", 2, 4, 6);
  // Fractions through SCALE, through the cell, and through SCALE with the
  // translation of SCALE3 left blank (0).
  const float bySCALE[2][3] = {{0.25f, 0.6f, 0.95f}, {0.1f, 0.4f, 0.85f}};
  const float byCell[2][3] = {{0.5f, 0.6f, 0.7f}, {0.2f, 0.4f, 0.6f}};
  const float noShift[2][3] = {{0.25f, 0.6f, 0.7f}, {0.1f, 0.4f, 0.6f}};
  const struct {
    const char *what;
    std::string text;
    const float (*want)[3];  // the two positions
    const char *note;        // what the user is told, or nothing
  } cases[] = {
      {"whole sets", s1 + s2 + s3 + m1 + m2 + m3 + atoms, bySCALE, nullptr},
      {"rows out of order", s3 + s1 + s2 + atoms, bySCALE, nullptr},
      {"two copies", m1 + m2 + m3 + "MTRIX1   2" + m1.substr(10) + "MTRIX2   2" + m2.substr(10) + "MTRIX3   2" +
                         m3.substr(10) + s1 + s2 + s3 + atoms,
       bySCALE, nullptr},
      {"a blank translation", s1 + s2 + "SCALE3      0.000000  0.000000  0.100000\n" + atoms, noShift, nullptr},
      {"ORIGX2 missing before an atom", s1 + s2 + s3 + o1 + atoms + o3, bySCALE,
       "The ORIGX matrix is not whole (ORIGX2 is missing): it was left out."},
      {"SCALE2 missing", s1 + s3 + atoms, byCell,
       "The SCALE matrix is not whole (SCALE2 is missing): the positions were turned into fractions with the "
       "cell of the CRYST1 record instead."},
      {"SCALE3 last", s1 + s2 + atoms + s3, bySCALE, nullptr},
      {"SCALE2 unreadable", s1 + "SCALE2      0.000000  none\n" + s3 + atoms, byCell,
       "The SCALE matrix is not whole (SCALE2 cannot be read)"},
      {"a SCALE record of no row", s1 + s2 + s3 + "SCALE       0.000000  0.100000  0.000000        0.00000\n" + atoms,
       byCell, "(a SCALE record names no row 1, 2 or 3)"},
      {"MTRIX2 missing", m1 + m3 + s1 + s2 + s3 + atoms, bySCALE,
       "The MTRIX 1 matrix is not whole (MTRIX2 is missing): it was left out."},
      // Two copies whose rows together would make one whole matrix: each
      // serial's set stays apart, and both are incomplete.
      {"two sets apart", m1 + m3 + "MTRIX2   2" + m2.substr(10) + s1 + s2 + s3 + atoms, bySCALE,
       "The MTRIX 1 matrix is not whole (MTRIX2 is missing): it was left out.\n"
       "The MTRIX 2 matrix is not whole (MTRIX1 is missing): it was left out."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SceneHolder h(kFormatPdb);
    capture_.out().clear();
    ASSERT_EQ(Read(cryst + c.text, h), 0) << IO::ReadProblem();
    ASSERT_EQ(h.phase().sites_.size(), 2u);
    for (int i = 0; i < 2; i++)
      for (int k = 0; k < 3; k++) EXPECT_NEAR(h.site(i).xyz_[k], c.want[i][k], 1e-6) << i << " " << k;
    if (c.note)
      EXPECT_NE(capture_.out().find(c.note), std::string::npos) << capture_.out();
    else
      EXPECT_EQ(capture_.out().find("not whole"), std::string::npos) << capture_.out();
  }
}

// What gemmi makes of a crystal whose ORIGX is a turn and a shift, with
// SCALE rows that are the cell's matrix printed to six decimals, and of
// the same atoms in a turned frame whose SCALE rows are no matrix of the
// cell (tools/fixtures/make_pdb_frame_fixtures.py). Rows that agree with
// the cell's matrix to their printed decimals are that matrix: taken as
// printed they moved atoms 200 A from the origin by up to 0.02 A.
TEST_F(PdbTest, FractionalCoordinatesMatchGemmiWhateverOrigxAndScale) {
  struct Ref {
    double cell[6] = {0, 0, 0, 0, 0, 0};
    std::vector<std::string> elements;
    std::vector<std::array<double, 3>> frac;
  };
  const auto reference = ReadReferenceBlocks<Ref>(
      PdbFixture("frames_gemmi.txt"), [](Ref &r, const std::string &key, std::istream &ls) {
        if (key == "cell")
          for (double &v : r.cell) ls >> v;
        if (key == "frac") {
          std::string e;
          std::array<double, 3> f{};
          ls >> e >> f[0] >> f[1] >> f[2];
          r.elements.push_back(e);
          r.frac.push_back(f);
        }
      });
  for (const char *name : {"scale_origx.pdb", "scale_rotated.pdb", "matrix_rows_missing.pdb"}) {
    SCOPED_TRACE(name);
    const Ref &ref = reference.at(name);
    SceneHolder h(kFormatPdb);
    ASSERT_EQ(readPDBfile(PdbFixture(name), *h.scene), 0) << IO::ReadProblem();
    const Crystal &phase = h.phase();
    ASSERT_GT(phase.cell_.latticeId_, 0);
    for (int k = 0; k < 6; k++) EXPECT_NEAR(phase.cell_.cellParam_[k], ref.cell[k], 1e-4) << k;
    ASSERT_EQ(phase.sites_.size(), ref.frac.size());
    for (size_t i = 0; i < ref.frac.size(); i++) {
      EXPECT_EQ(std::string(phase.sites_[i]->symbol_), ref.elements[i]);
      // 2e-6 of a 60 A edge: about 1e-4 A, the float of a fraction near 5.
      for (int k = 0; k < 3; k++) EXPECT_NEAR(phase.sites_[i]->xyz_[k], ref.frac[i][k], 2e-6) << i << " " << k;
    }
  }
}

TEST_F(PdbTest, TitlesShortLinesAndEmptyFiles) {
  SceneHolder h(kFormatPdb);
  ASSERT_EQ(Read("TITLE     first\nTITLE    2 second part   \n"
                 "ATOM      1  C   ALA A   1       1.000   2.000   3.000\n",
                 h),
            0);
  EXPECT_EQ(h.phase().title_, "second part");
  // Fields after the coordinates that the line does not reach keep the
  // site defaults.
  EXPECT_FLOAT_EQ(h.site(0).xyz_[2], 3.0f);
  EXPECT_FLOAT_EQ(h.site(0).occupancy_, 1.0f);
  EXPECT_FLOAT_EQ(h.site(0).isoDisp_, 1.0f);

  const char *const nothing[] = {"", "REMARK nothing here\nEND\n", "\x01\x02\n###\n"};
  for (const char *text : nothing) {
    SceneHolder e(kFormatPdb);
    EXPECT_EQ(Read(text, e), -1) << text;
  }
  SceneHolder bad(kFormatPdb);
  EXPECT_EQ(Read("CRYST1   10.000   10.000\n", bad), -1);
  SceneHolder flat(kFormatPdb);
  EXPECT_EQ(Read("CRYST1   10.000   10.000   10.000   0.00   0.00   0.00 P 1\n", flat), -1);
}

// Coordinates of eight characters leave no blank between the three fields
// ("-123.456-100.125-999.999"): each is read from its own eight columns,
// never by splitting the line at blanks.
TEST_F(PdbTest, CoordinatesThatFillAllEightColumnsReadRight) {
  const double rows[][3] = {{-123.456, -100.125, -999.999}, {1234.567, 9999.999, -10.5},
                            {-99.5, 0.25, -999.999}};
  std::string text;
  for (int i = 0; i < 3; i++)
    text += AtomLine("ATOM", i + 1, "C", "ALA", rows[i][0], rows[i][1], rows[i][2]);
  ASSERT_NE(text.find("-123.456-100.125-999.999"), std::string::npos) << text;
  SceneHolder h(kFormatPdb);
  ASSERT_EQ(Read(text, h), 0);
  ASSERT_EQ(h.phase().sites_.size(), 3u);
  for (int i = 0; i < 3; i++)
    for (int k = 0; k < 3; k++)
      EXPECT_FLOAT_EQ(h.site(i).xyz_[k], (float)rows[i][k]) << "atom " << i << " coordinate " << k;
}

// A damaged file is refused with what is wrong: an atom line without its
// coordinates (cut inside the line, or with its columns shifted by numbers
// too wide for them), and a file that ends inside the number fields of its
// last atom record. They once read with the missing coordinates as 0 or
// with the atoms that were left. (The END record itself is optional: many
// writers leave it out.)
TEST_F(PdbTest, CutAndShiftedFilesAreRefused) {
  const std::string cryst = "CRYST1   10.000   10.000   10.000  90.00  90.00  90.00 P 1\n";
  const std::string atom = AtomLine("ATOM", 1, "C", "ALA", 1, 2, 3);
  const struct {
    std::string text;
    const char *problem;
  } cases[] = {
      {cryst + atom.substr(0, 57), "Line 2, columns 55-60: the last atom record ends inside column 57"},
      {cryst + atom.substr(0, 42) + "\nEND\n", "Line 2, columns 31-54: atom record 1 ends inside its coordinates"},
      {cryst + "ATOM 2147483647  C   ALA A 2147483647       1.000   2.000   3.000\nEND\n",
       "Line 2, columns 47-54: the z coordinate"},
      {cryst + AtomLine("ATOM", 1, "C", "ALA", 1, 2, 3).replace(30, 8, "     nan") + "END\n",
       "Line 2, columns 31-38: the x coordinate of atom record 1 is no finite number"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    SceneHolder h(kFormatPdb);
    IO::ClearReadProblem();
    EXPECT_EQ(readPDBfile(dir_.Write("cut.pdb", c.text), *h.scene), -1);
    EXPECT_NE(IO::ReadProblem().find(c.problem), std::string::npos) << IO::ReadProblem();
  }
  IO::ClearReadProblem();
}

// What gemmi reads from real files of the archive and of two other
// projects, from a three-model ensemble with blank element columns written
// with the cell that stands for none, and from one record per atom-name
// layout (tools/fixtures/make_pdb_element_fixtures.py): the same elements atom by
// atom, the first model only, and a molecule where gemmi sees no crystal.
// Names once read by their first letters gave Hg for " HG ", He for " HE1",
// X for "HG21", C for "CL15", and H for the line number " 109" of an old
// entry's columns 77 to 80.
TEST_F(PdbTest, ElementsModelsAndCellsMatchGemmi) {
  struct Ref {
    long models = 0;
    bool molecule = false;
    std::vector<std::string> elements;
  };
  const auto reference = ReadReferenceBlocks<Ref>(
      PdbFixture("elements_gemmi.txt"), [](Ref &r, const std::string &key, std::istream &ls) {
        if (key == "models") ls >> r.models;
        if (key == "molecule") r.molecule = true;
        if (key == "elements")
          for (std::string e; ls >> e;) r.elements.push_back(e);
      });
  ASSERT_EQ(reference.size(), 10u);
  for (const auto &entry : reference) {
    SCOPED_TRACE(entry.first);
    const Ref &ref = entry.second;
    SceneHolder h(kFormatPdb);
    OutputCapture::out().clear();
    IO::ClearReadProblem();
    ASSERT_EQ(readPDBfile(PdbFixture(entry.first), *h.scene), 0) << IO::ReadProblem();
    const Crystal &phase = h.phase();
    EXPECT_EQ(phase.cell_.latticeId_ < 0, ref.molecule);
    ASSERT_EQ(phase.sites_.size(), ref.elements.size());
    for (size_t i = 0; i < ref.elements.size(); i++)
      EXPECT_EQ(std::string(phase.sites_[i]->symbol_), ref.elements[i])
          << "atom " << i << " " << phase.sites_[i]->label_;
    if (ref.models > 1) {
      EXPECT_NE(OutputCapture::out().find("holds 3 models: the first was read, the other 2 (46 atom records) "
                                          "were left out"),
                std::string::npos)
          << OutputCapture::out();
    }
  }
}

// The CRYST1 record of a 1 A cube with right angles stands for no cell
// (NMR and microscopy entries): the file is a molecule in Cartesian
// coordinates with its CONECT bonds. Read as a cell it once put 191 atoms
// spread over 60 A into a 1 A cell, whose build ran for minutes.
TEST_F(PdbTest, PlaceholderCellIsReadAsAMolecule) {
  const std::string atoms = AtomLine("ATOM", 1, " N", "ALA", 10, 20, 30, "N") +
                            AtomLine("ATOM", 2, " CA", "ALA", 50.5, 21, 31, "C") + "CONECT    1    2\n";
  // Edges of 0 are how writers of molecules without a periodic box say
  // there is no cell; such files were refused ("gives no cell").
  const char *const placeholders[] = {
      "CRYST1    1.000    1.000    1.000  90.00  90.00  90.00 P 1           1\n",
      "CRYST1    1.000    1.000    1.000  90.00  90.00  90.00\n",
      "CRYST1    0.000    0.000    0.000  90.00  90.00  90.00 P 1           1\n"};
  for (const char *cryst : placeholders) {
    SCOPED_TRACE(cryst);
    SceneHolder h(kFormatPdb);
    ASSERT_EQ(Read(std::string(cryst) + "SCALE1      1.000000  0.000000  0.000000        0.00000\n"
                                        "SCALE2      0.000000  1.000000  0.000000        0.00000\n"
                                        "SCALE3      0.000000  0.000000  1.000000        0.00000\n" +
                       atoms,
                   h),
              0);
    EXPECT_EQ(h.phase().cell_.latticeId_, -1);
    ASSERT_EQ(h.phase().sites_.size(), 2u);
    EXPECT_FLOAT_EQ(h.site(1).xyz_[0], 50.5f);
    EXPECT_EQ(h.phase().connections_.rows(), 1u);
    EXPECT_NE(OutputCapture::out().find("read as a molecule"), std::string::npos);
  }
  // A small cell that is a cell stays one.
  SceneHolder h(kFormatPdb);
  ASSERT_EQ(Read("CRYST1    2.000    2.000    2.000  90.00  90.00  90.00 P 1\n" + atoms, h), 0);
  EXPECT_EQ(h.phase().cell_.latticeId_, 1);
  EXPECT_FLOAT_EQ(h.site(0).xyz_[0], 5.0f);
}

// A trajectory of MODEL blocks: the first model is the structure, and the
// others are counted. The five models of three water atoms once gave one
// phase of 15 atoms.
TEST_F(PdbTest, OnlyTheFirstModelIsRead) {
  std::string text;
  for (int m = 1; m <= 5; m++) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "MODEL     %4d\n", m);
    text += buf;
    text += AtomLine("HETATM", 1, " OW", "SOL", m, 0, 0, "O") + AtomLine("HETATM", 2, "HW1", "SOL", m, 1, 0, "H") +
            AtomLine("HETATM", 3, "HW2", "SOL", m, 0, 1, "H") + "TER\nENDMDL\n";
  }
  SceneHolder h(kFormatPdb);
  ASSERT_EQ(Read(text, h), 0);
  ASSERT_EQ(h.phase().sites_.size(), 3u);
  EXPECT_FLOAT_EQ(h.site(2).xyz_[0], 1.0f);
  EXPECT_NE(OutputCapture::out().find("holds 5 models: the first was read, the other 4 (12 atom records) were left "
                                      "out"),
            std::string::npos)
      << OutputCapture::out();
  // Frames that end with ENDMDL or END without MODEL records (a
  // trajectory some writers make) are models as well: the first frame is
  // read with the note of an ensemble, and its own CONECT records only
  // (those of the other frames named the same serials again). The five
  // frames of three water atoms once gave one phase of 15 atoms.
  for (const char *end : {"ENDMDL\n", "END\n"}) {
    SCOPED_TRACE(end);
    std::string frames;
    for (int m = 1; m <= 5; m++)
      frames += AtomLine("HETATM", 1, " O", "HOH", m, 0, 0, "O") + AtomLine("HETATM", 2, " H", "HOH", m, 1, 0, "H") +
                AtomLine("HETATM", 3, " H", "HOH", m, 0, 1, "H") + "CONECT    1    2    3\nCONECT    2    1\n" + end;
    SceneHolder e(kFormatPdb);
    OutputCapture::out().clear();
    ASSERT_EQ(readPDBfile(dir_.Write("frames.pdb", frames), *e.scene), 0) << IO::ReadProblem();
    ASSERT_EQ(e.phase().sites_.size(), 3u);
    EXPECT_FLOAT_EQ(e.site(2).xyz_[0], 1.0f);
    EXPECT_EQ(e.phase().connections_.rows(), 3u);
    EXPECT_NE(OutputCapture::out().find("holds 5 models: the first was read, the other 4 (12 atom records) were "
                                        "left out"),
              std::string::npos)
        << OutputCapture::out();
  }
  // One frame that ends with END is no ensemble: no note.
  SceneHolder one(kFormatPdb);
  OutputCapture::out().clear();
  ASSERT_EQ(Read(AtomLine("ATOM", 1, " C", "ALA", 0, 0, 0), one), 0);
  EXPECT_EQ(OutputCapture::out().find("models"), std::string::npos) << OutputCapture::out();
}

// An mmCIF entry of an ensemble without a cell (NMR), as gemmi writes it
// with the 1 A cube that stands for no cell and as entries without any
// _cell lines are (tools/fixtures/make_pdb_frame_fixtures.py): a molecule
// in Cartesian coordinates, the first model of the loop, with notes, as
// gemmi reads it. The one without a cell was refused ("the cell lengths are
// not known"); the cube made a 1 A cell of atoms 4 A apart, and every model
// was read into the one phase.
TEST_F(PdbTest, MacromolecularCifWithoutACellIsAMolecule) {
  struct Ref {
    bool molecule = false;
    long models = 0;
    std::vector<std::string> elements;
    std::vector<std::array<double, 3>> cart;
  };
  const auto reference = ReadReferenceBlocks<Ref>(
      PdbFixture("frames_gemmi.txt"), [](Ref &r, const std::string &key, std::istream &ls) {
        if (key == "molecule") r.molecule = true;
        if (key == "models") ls >> r.models;
        if (key == "cart") {
          std::string e;
          std::array<double, 3> x{};
          ls >> e >> x[0] >> x[1] >> x[2];
          r.elements.push_back(e);
          r.cart.push_back(x);
        }
      });
  const Ref &ref = reference.at("nmr_models.cif");
  ASSERT_TRUE(ref.molecule);
  ASSERT_EQ(ref.models, 2);
  const struct {
    const char *file, *note;
  } files[] = {{"nmr_models.cif", "the cell 1 x 1 x 1 A that stands for none: it is read as a molecule"},
               {"nmr_models_nocell.cif", "Cartesian coordinates and no cell: it is read as a molecule"}};
  for (const auto &f : files) {
    SCOPED_TRACE(f.file);
    SceneHolder h(kFormatPdb);
    OutputCapture::out().clear();
    IO::ClearReadProblem();
    ASSERT_EQ(readCIFfile(PdbFixture(f.file), *h.scene), 0) << IO::ReadProblem();
    const Crystal &phase = h.phase();
    EXPECT_EQ(phase.cell_.latticeId_, -1);
    ASSERT_EQ(phase.sites_.size(), ref.cart.size());
    for (size_t i = 0; i < ref.cart.size(); i++) {
      EXPECT_EQ(std::string(phase.sites_[i]->symbol_), ref.elements[i]);
      for (int k = 0; k < 3; k++) EXPECT_NEAR(phase.sites_[i]->xyz_[k], ref.cart[i][k], 1e-4);
    }
    EXPECT_NE(OutputCapture::out().find(f.note), std::string::npos) << OutputCapture::out();
    EXPECT_NE(OutputCapture::out().find("holds 2 models: the first was read, the other 1 (3 atom records) were "
                                        "left out"),
              std::string::npos)
        << OutputCapture::out();
  }
  // Fractions of a cell that is not given place no atom: still refused.
  SceneHolder frac(kFormatPdb);
  IO::ClearReadProblem();
  const std::string fractions =
      "data_x\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "C1 0.1 0.2 0.3\n";
  EXPECT_EQ(readCIFbuffer(fractions.c_str(), fractions.size(), *frac.scene), -1);
  EXPECT_NE(IO::ReadProblem().find("cell lengths are not known"), std::string::npos) << IO::ReadProblem();
  // A cell that is a cell stays one, Cartesian sites and all.
  SceneHolder cell(kFormatPdb);
  const std::string text = "data_x\n_cell_length_a 10\n_cell_length_b 10\n_cell_length_c 10\nloop_\n"
                           "_atom_site_label\n_atom_site_Cartn_x\n_atom_site_Cartn_y\n_atom_site_Cartn_z\n"
                           "C1 1 2 3\n";
  ASSERT_EQ(readCIFbuffer(text.c_str(), text.size(), *cell.scene), 0) << IO::ReadProblem();
  EXPECT_GE(cell.phase().cell_.latticeId_, 0);
  EXPECT_NEAR(cell.site(0).xyz_[2], 0.3, 1e-6);
  IO::ClearReadProblem();
}

// A line whose columns are shifted (a token one character too wide) is
// refused with its line, as is an element that names none; such lines were
// read as occupancy 4.94 and element X.
TEST_F(PdbTest, ShiftedColumnsAndUnknownElementsAreRefused) {
  const std::string cryst = "CRYST1   10.000   10.000   10.000  90.00  90.00  90.00 P 1\n";
  auto withColumns = [](std::string line, size_t first, const std::string &text) {
    return line.replace(first - 1, text.size(), text);
  };
  const std::string atom = AtomLine("ATOM", 1, " C", "ALA", 1, 2, 3, "C");
  const struct {
    std::string line;
    const char *problem;  // empty: read
  } cases[] = {
      {withColumns(atom, 55, "1.00 9"), "Line 2, columns 55-60: the occupancy \"1.00 9\" is no number"},
      {withColumns(atom, 61, "0 94.9"), "no displacement parameter B"},
      {withColumns(atom, 61, " 48.144"), "runs on into column 67"},
      {withColumns(atom, 55, "      "), ""},
      // X, XX and X1 to X9 name species of no known element (dummy atoms,
      // and what this system writes for species no file named).
      {AtomLine("ATOM", 1, " C", "ALA", 1, 2, 3, "XX"), ""},
      {AtomLine("ATOM", 1, " C", "ALA", 1, 2, 3, "X2"), ""},
      {AtomLine("ATOM", 1, " C", "ALA", 1, 2, 3, "XY"), "Line 2, columns 77-78: the element \"XY\" names no element"},
      {AtomLine("ATOM", 1, " C", "ALA", 1, 2, 3, "Q"), "names no element"},
      {AtomLine("HETATM", 1, "FE", "HEM", 1, 2, 3, "FE").substr(0, 78) + "X\n", "\"FEX\""},
      {AtomLine("ATOM", 1, " C", "ALA", 1, 2, 3, "0"), "atomic number 0"},
      {AtomLine("ATOM", 1, " C", "ALA", 1, 2, 3, "C1"), "columns 77-78: the element \"C1\" names no element"},
      // Shifted one column to the right, the letters must still name an
      // element.
      {AtomLine("ATOM", 1, " C", "ALA", 1, 2, 3).substr(0, 76) + " SX\n", "the element \" SX\" names no element"},
      {AtomLine("HETATM", 1, "XX", "UNK", 1, 2, 3),
       "Line 2, columns 13-16: no element follows from the atom name \"XX  \""},
      {AtomLine("HETATM", 1, "123", "UNK", 1, 2, 3), "no element follows"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    SceneHolder h(kFormatPdb);
    IO::ClearReadProblem();
    const int result = Read(cryst + c.line, h);
    if (!*c.problem) {
      EXPECT_EQ(result, 0) << IO::ReadProblem();
      continue;
    }
    EXPECT_EQ(result, -1);
    EXPECT_NE(IO::ReadProblem().find(c.problem), std::string::npos) << IO::ReadProblem();
    EXPECT_NE(IO::ReadProblem().find("Line 2, column"), std::string::npos) << IO::ReadProblem();
  }
  IO::ClearReadProblem();
}

// Occupancies outside 0 to 1 (simulation codes write charges in the
// column) once refused the whole file: the atoms take occupancy 1, and the
// user is told how many and where the first is.
TEST_F(PdbTest, OccupanciesOutsideZeroToOneAreTakenAsOne) {
  auto withOccupancy = [](std::string line, const char *occ) { return line.replace(54, 6, occ); };
  const std::string text = withOccupancy(AtomLine("ATOM", 1, " N", "NTER", 1, 2, 3, "N"), " -0.30") +
                           withOccupancy(AtomLine("ATOM", 2, " H", "NTER", 2, 2, 3, "H"), "  0.33") +
                           withOccupancy(AtomLine("ATOM", 3, " C", "NTER", 3, 2, 3, "C"), "  1.10") +
                           withOccupancy(AtomLine("ATOM", 4, " O", "NTER", 4, 2, 3, "O"), "  1.00");
  SceneHolder h(kFormatPdb);
  capture_.out().clear();
  ASSERT_EQ(Read(text, h), 0) << IO::ReadProblem();
  ASSERT_EQ(h.phase().sites_.size(), 4u);
  const float want[4] = {1.0f, 0.33f, 1.0f, 1.0f};
  for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(h.site(i).occupancy_, want[i]) << i;
  EXPECT_NE(capture_.out().find("2 atom records give an occupancy outside 0 to 1 (the first on line 1: \" -0.30\"): "
                                "they were taken as 1."),
            std::string::npos)
      << capture_.out();
}

TEST_F(PdbTest, WrittenMoleculeReadsBackWithItsBonds) {
  // A centre bonded to 19 others: more partners than one CONECT line holds.
  std::string text = "TITLE     star\n" + AtomLine("HETATM", 1, "Si", "", 0, 0, 0);
  std::string conect = "CONECT    1";
  for (int i = 2; i <= 20; i++) {
    const double a = 0.33 * i;
    text += AtomLine("HETATM", i, "O", "", 1.6 * std::cos(a), 1.6 * std::sin(a), 0.1 * i);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%5d", i);
    conect += buf;
  }
  text += conect + "\n";
  SceneHolder h(kFormatPdb);
  ASSERT_EQ(Read(text, h), 0);
  ASSERT_EQ(h.phase().connections_.rows(), 19u);
  const std::set<std::pair<int, int>> pairs = Pairs(h.phase());
  h.scene->update_atom_type(false);
  h.scene->Build(nullptr, 0);
  ASSERT_EQ(h.phase().atoms_.size(), 20u);
  ASSERT_EQ(h.phase().bonds_.size(), 19u);

  const std::string out = dir_ / "out.pdb";
  ASSERT_EQ(exportPDBfile(out, *h.scene), 0);
  const std::vector<std::string> lines = ReadLines(out);
  ASSERT_GE(lines.size(), 24u);
  EXPECT_EQ(lines[0], "COMPND    star");
  EXPECT_EQ(lines[1], "COMPND   1Created by NORIX");
  EXPECT_EQ(lines[2].substr(0, 17), "HETATM    1 Si   ");
  EXPECT_EQ(lines[2].substr(76, 2), "Si");
  EXPECT_EQ(lines.back(), "END");
  size_t conectLines = 0;
  for (const std::string &l : lines)
    if (l.compare(0, 6, "CONECT") == 0) {
      conectLines++;
      EXPECT_LE(l.size(), 80u) << l;
    }
  // Two lines for the centre (13 + 6 partners), one for each other atom.
  EXPECT_EQ(conectLines, 2u + 19u);

  SceneHolder back(kFormatPdb);
  ASSERT_EQ(readPDBfile(out, *back.scene), 0);
  ASSERT_EQ(back.phase().sites_.size(), 20u);
  for (unsigned long i = 0; i < 20; i++)
    for (int k = 0; k < 3; k++) EXPECT_NEAR(back.site(i).xyz_[k], h.site(i).xyz_[k], 1e-3);
  EXPECT_EQ(Pairs(back.phase()), pairs);
  EXPECT_EQ(back.phase().connections_.rows(), 38u);
}

// A displacement parameter of four digits before the point once took a
// seventh column and pushed the element out of columns 77 and 78: the file
// written could not be read back.
TEST_F(PdbTest, WrittenNumbersKeepTheirColumns) {
  SceneHolder h(kFormatPdb);
  ASSERT_EQ(Read(AtomLine("HETATM", 1, "FE", "", 0, 0, 0, "FE") + AtomLine("HETATM", 2, "O", "", 2, 0, 0, "O"), h), 0);
  h.site(0).isoDisp_ = 1234.5f;
  h.site(1).isoDisp_ = 123456.0f;
  h.scene->update_atom_type(false);
  h.scene->Build(nullptr, 0);
  const std::string out = dir_ / "out.pdb";
  ASSERT_EQ(exportPDBfile(out, *h.scene), 0);
  SceneHolder back(kFormatPdb);
  ASSERT_EQ(readPDBfile(out, *back.scene), 0) << IO::ReadProblem();
  ASSERT_EQ(back.phase().sites_.size(), 2u);
  EXPECT_STREQ(back.site(0).symbol_, "Fe");
  EXPECT_FLOAT_EQ(back.site(0).isoDisp_, 1234.5f);
  EXPECT_FLOAT_EQ(back.site(1).isoDisp_, 123456.0f);
  EXPECT_FLOAT_EQ(back.site(1).occupancy_, 1.0f);
}

// A crystal is written with its cell: a CRYST1 record in P 1, the SCALE
// rows of its matrix, and the atoms of one cell (those drawn on the far
// faces repeat atoms in it), without CONECT records. It once left the cell
// out, and the file read back as a molecule everywhere.
TEST_F(PdbTest, WrittenCrystalReadsBackAsTheCrystal) {
  const struct {
    const char *cryst;
    double x[3];  // Cartesian, of the one site
    size_t atoms;  // in the cell
  } cases[] = {
      {"CRYST1    5.640    5.640    5.640  90.00  90.00  90.00 F m -3 m", {0, 0, 0}, 4},
      {"CRYST1    6.000    7.000    8.000  90.00 100.00  90.00 P 1 21 1", {1.0, 2.0, 3.0}, 2},
      {"CRYST1    5.000    6.000    7.000  80.00  95.00 110.00 P -1", {1.5, 0.5, 2.5}, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.cryst);
    SceneHolder h(kFormatPdb);
    // (The group is read from a record that reaches column 67.)
    std::string cryst = c.cryst;
    cryst.resize(66, ' ');
    ASSERT_EQ(Read(cryst + "  4\n" + AtomLine("HETATM", 1, "NA", "", c.x[0], c.x[1], c.x[2], "NA"), h), 0);
    ASSERT_GT(h.phase().cell_.spgNumber_, 1);
    h.scene->update_atom_type(false);
    h.scene->Build(nullptr, 0);
    const std::string out = dir_ / "crystal.pdb";
    ASSERT_EQ(exportPDBfile(out, *h.scene), 0);
    const std::string text = ReadText(out);
    EXPECT_NE(text.find("\nCRYST1"), std::string::npos) << text;
    EXPECT_NE(text.find(" P 1           1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nSCALE3"), std::string::npos) << text;
    EXPECT_EQ(text.find("CONECT"), std::string::npos) << text;

    SceneHolder back(kFormatPdb);
    ASSERT_EQ(readPDBfile(out, *back.scene), 0) << IO::ReadProblem();
    const Crystal &b = back.phase();
    ASSERT_GT(b.cell_.latticeId_, 0);
    EXPECT_EQ(b.cell_.spgNumber_, 1);
    for (int k = 0; k < 6; k++) EXPECT_NEAR(b.cell_.cellParam_[k], h.phase().cell_.cellParam_[k], 1e-3) << k;
    ASSERT_EQ(b.sites_.size(), c.atoms);
    // Every atom of the original's cell is one site of the file, and each
    // site one atom of the cell.
    std::vector<std::array<double, 3>> cell;
    for (unsigned long a = 0; a < h.phase().atoms_.size(); a++) {
      double f[3];
      structtext::AtomFractional(h.phase(), *h.phase().atoms_[a], f);
      std::array<double, 3> w{};
      for (int k = 0; k < 3; k++) w[k] = f[k] - std::floor(f[k] + 1e-6);
      bool known = false;
      for (const auto &p : cell)
        known = known || (std::fabs(p[0] - w[0]) < 1e-4 && std::fabs(p[1] - w[1]) < 1e-4 && std::fabs(p[2] - w[2]) < 1e-4);
      if (!known) cell.push_back(w);
    }
    ASSERT_EQ(cell.size(), c.atoms);
    for (unsigned long i = 0; i < b.sites_.size(); i++) {
      bool found = false;
      for (const auto &p : cell) {
        bool same = true;
        for (int k = 0; k < 3; k++) {
          const double d = b.sites_[i]->xyz_[k] - p[k];
          same = same && std::fabs(d - std::round(d)) < 5e-4;
        }
        found = found || same;
      }
      EXPECT_TRUE(found) << "site " << i;
      EXPECT_STREQ(b.sites_[i]->symbol_, "Na");
    }
  }
}

TEST_F(PdbTest, WriterLeavesOutAtomsWithoutBonds) {
  SceneHolder h(kFormatPdb);
  ASSERT_EQ(Read(AtomLine("HETATM", 1, "Ar", "", 0, 0, 0) + AtomLine("HETATM", 2, "Ar", "", 5, 0, 0), h), 0);
  h.scene->update_atom_type(false);
  h.scene->Build(nullptr, 0);
  h.phase().bonds_.clear();
  const std::string out = dir_ / "out.pdb";
  ASSERT_EQ(exportPDBfile(out, *h.scene), 0);
  const std::string text = ReadText(out);
  EXPECT_EQ(text.find("CONECT"), std::string::npos) << text;
  EXPECT_NE(text.find("HETATM    2 Ar"), std::string::npos) << text;
}

// The four readers are reached from the read dispatcher by file name, and
// the writer from the export dispatcher.
TEST_F(PdbTest, DispatchersReachTheReadersAndTheWriter) {
  const std::string db = std::string(NORIX_TEST_DATA_DIR) + "formats/db/";
  const std::string files[] = {PdbFixture("openbabel_ethanol.pdb"), db + "keyword.ics", db + "sample.fdt",
                               db + "sample.csd", db + "spinel.amc"};
  const unsigned long sites[] = {9, 3, 7, 2, 4};
  for (int i = 0; i < 5; i++) {
    SCOPED_TRACE(files[i]);
    SceneHolder h(kFormatNative);
    const int code = check_format(files[i].c_str());
    ASSERT_EQ(readdata(code, files[i], 0, *h.scene), 0);
    EXPECT_EQ(h.phase().sites_.size(), sites[i]);
    if (i == 0) {
      h.scene->Build(nullptr, 0);
      const std::string out = dir_ / "out.pdb";
      ASSERT_EQ(check_format_out(out.c_str(), 0), EXPORT_PDB);
      ASSERT_TRUE(export_data(EXPORT_PDB, 0, out, *h.scene, 0));
      SceneHolder back(kFormatPdb);
      ASSERT_EQ(readPDBfile(out, *back.scene), 0);
      EXPECT_EQ(back.phase().sites_.size(), 9u);
      EXPECT_EQ(back.phase().title_, "PDB File");
    }
  }
}

}  // namespace
