// Chem3D and XYZ molecule files: reading the files that ase and Open Babel
// write, the label schemes, hostile counts and partners, and writing the
// built atoms back.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/commands/ExportData.h"
#include "core/document/ReadFile.h"
#include "core/formats/Chem3dFile.h"
#include "core/formats/SimTestUtil.h"
#include "support/FileText.h"
#include "support/NumberWordCases.h"
#include "support/ReferenceBlocks.h"
#include "core/formats/SmallFormats.h"
#include "core/formats/XyzFile.h"
#include "core/util/IO.h"

namespace {

using simtest::SceneHolder;

class MoleculeFiles : public simtest::SimTest {};

std::string Fixture(const std::string &name) {
  return std::string(NORIX_TEST_DATA_DIR) + "formats/molecule/" + name;
}

struct RefMolecule {
  std::vector<std::string> symbols;
  std::vector<std::vector<double>> xyz;
  std::set<std::pair<int, int>> bonds;
};

// reference.txt of tools/fixtures/make_molecule_fixtures.py (ase and Open Babel).
std::map<std::string, RefMolecule> LoadMoleculeReference() {
  return ReadReferenceBlocks<RefMolecule>(
      Fixture("reference.txt"), [](RefMolecule &m, const std::string &key, std::istream &ls) {
        if (key == "atom") {
          std::string s;
          std::vector<double> x(3);
          ls >> s >> x[0] >> x[1] >> x[2];
          m.symbols.push_back(s);
          m.xyz.push_back(x);
        } else if (key == "bond") {
          int i, j;
          ls >> i >> j;
          m.bonds.insert({i, j});
        }
      });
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

TEST_F(MoleculeFiles, ReadsWhatAseAndOpenBabelWrite) {
  const std::map<std::string, RefMolecule> ref = LoadMoleculeReference();
  ASSERT_GE(ref.size(), 7u);
  for (const auto &entry : ref) {
    SCOPED_TRACE(entry.first);
    // Molecules without extent are boxed (LoneAndCoincidentAtomsGetABox).
    if (entry.second.symbols.size() < 3) continue;
    const bool chem3d = entry.first.find(".cc1") != std::string::npos;
    SceneHolder h(chem3d ? kFormatChem3d : kFormatXyz);
    const std::string path = Fixture(entry.first);
    ASSERT_EQ(chem3d ? readChem3Dfile(path, *h.scene) : readXYZfile(path, *h.scene), 0);
    const Crystal &p = h.phase();
    EXPECT_EQ(p.cell_.latticeId_, -1);
    ASSERT_EQ(p.sites_.size(), entry.second.symbols.size());
    for (unsigned long i = 0; i < p.sites_.size(); i++) {
      EXPECT_EQ(std::string(p.sites_[i]->symbol_), entry.second.symbols[i]) << i;
      for (int k = 0; k < 3; k++)
        EXPECT_NEAR(p.sites_[i]->xyz_[k], entry.second.xyz[i][k], 1e-5) << i << " " << k;
    }
    if (chem3d) {
      EXPECT_EQ(p.title_, "Chem3D_File");
      EXPECT_EQ(Pairs(p), entry.second.bonds);
    }
  }
}

TEST_F(MoleculeFiles, XyzTitlesAndContinuedLabels) {
  struct Case {
    const char *text;
    const char *title;
    std::vector<std::string> symbols, labels;
  } cases[] = {
      // An earlier C continues into Ca: its symbol occurs inside Ca.
      {"3\nthree\nC1 0 0 0\nC2 1 0 0\nCA 2 0 0\n", "three", {"C", "C", "Ca"}, {"C1", "C2", "Ca3"}},
      {"2\n\nCL 0 0 0\nO 1 1 1\n", "XYZ file", {"Cl", "O"}, {"Cl1", "O1"}},
      {"3\r\nwin\r\nNa 0 0 0\r\nN 1 0 0\r\nNa 2 0 0\r\n", "win", {"Na", "N", "Na"},
       {"Na1", "N1", "Na2"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    SceneHolder h(kFormatXyz);
    ASSERT_EQ(simtest::ReadFromText(c.text, readXYZstream, *h.scene), 0);
    EXPECT_EQ(h.phase().title_, c.title);
    ASSERT_EQ(h.phase().sites_.size(), c.symbols.size());
    for (unsigned long i = 0; i < c.symbols.size(); i++) {
      EXPECT_STREQ(h.site(i).symbol_, c.symbols[i].c_str());
      EXPECT_STREQ(h.site(i).label_, c.labels[i].c_str());
    }
  }
}

TEST_F(MoleculeFiles, Chem3DCountedLabelsAndConnections) {
  const char *text =
      "4\n"
      "C 1 0.0 0.0 0.0 1 2\n"
      "C,2,1.5,0.0,0.0,1,1\n"
      "H\t3\t1.0\t1.0\t0.0\t5\t1\t2\n"
      "C 4 3.0 0.0 0.0 1\n";
  SceneHolder h(kFormatChem3d);
  ASSERT_EQ(simtest::ReadFromText(text, readChem3Dstream, *h.scene), 0);
  const Crystal &p = h.phase();
  ASSERT_EQ(p.sites_.size(), 4u);
  const char *labels[] = {"C1", "C2", "H1", "C3"};
  for (int i = 0; i < 4; i++) EXPECT_STREQ(h.site(i).label_, labels[i]);
  EXPECT_FLOAT_EQ(h.site(1).xyz_[0], 1.5f);
  EXPECT_FLOAT_EQ(h.site(2).xyz_[1], 1.0f);
  // Rows in file order: (0,1), (1,0), (2,0), (2,1).
  ASSERT_EQ(p.connections_.rows(), 4u);
  EXPECT_EQ(p.connections_.row(2)[0], 2);
  EXPECT_EQ(p.connections_.row(2)[1], 0);
  EXPECT_EQ(p.connections_.row(3)[0], 2);
  EXPECT_EQ(p.connections_.row(3)[1], 1);
}

// Partner serials come from the file; the scene indexes atoms with them.
// An atom line holds the symbol, the serial, x, y, z and the atom type
// before its partners: a line without its serial or a coordinate once read
// one field off (the type as z). It is refused naming its line.
TEST_F(MoleculeFiles, Chem3DShortAtomLinesAreRefusedNamingTheLine) {
  const struct {
    const char *name, *text;
    long line;
  } cases[] = {
      {"no serial", "2\nO 1 0 0 0 1\nH 1.0 0.5 0.2 5\n", 3},
      {"no serial, with partners", "2\nO 1 0 0 0 1 2\nH 1.0 0.5 0.2 5 1\n", 3},
      {"no z", "2\nO 1 0 0 0 1\nH 2 1.0 0.5 5\n", 3},
      {"no type", "2\nO 1 0 0 0\nH 2 1 0 0 5\n", 2},
      {"a serial with a fraction", "1\nO 1.5 0 0 0 1\n", 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SceneHolder h(kFormatChem3d);
    IO::ClearReadProblem();
    EXPECT_EQ(simtest::ReadFromText(c.text, readChem3Dstream, *h.scene), -1);
    EXPECT_EQ(IO::ReadProblem().rfind("Line " + std::to_string(c.line) + ":", 0), 0u) << IO::ReadProblem();
  }
  IO::ClearReadProblem();
}

TEST_F(MoleculeFiles, Chem3DDropsPartnersOutsideTheAtoms) {
  const char *text =
      "3\n"
      "O 1 0 0 0 1 0 2 3 4 -7 2147483647 99999999999\n"
      "H 2 1 0 0 1 1\n"
      "H 3 0 1 0 1 1\n";
  SceneHolder h(kFormatChem3d);
  ASSERT_EQ(simtest::ReadFromText(text, readChem3Dstream, *h.scene), 0);
  const std::set<std::pair<int, int>> expected{{0, 1}, {0, 2}};
  EXPECT_EQ(Pairs(h.phase()), expected);
  for (unsigned long r = 0; r < h.phase().connections_.rows(); r++)
    for (int k = 0; k < 2; k++) {
      EXPECT_GE(h.phase().connections_.row(r)[k], 0);
      EXPECT_LT(h.phase().connections_.row(r)[k], 3);
    }
  // The built molecule has exactly those bonds.
  h.scene->update_atom_type(false);
  h.scene->Build(nullptr, 0);
  EXPECT_EQ(h.phase().bonds_.size(), 2u);
}

TEST_F(MoleculeFiles, FixedFieldsAreBounded) {
  // A symbol word far longer than its field (with the coordinates still on
  // the line as read) is cut to the field; a line whose coordinates lie
  // past the line length has none and is refused.
  SceneHolder cut(kFormatChem3d);
  EXPECT_EQ(simtest::ReadFromText("1\n" + std::string(200, 'X') + " 1 1 2 3 1\n", readChem3Dstream,
                                  *cut.scene),
            -1);
  SceneHolder h(kFormatChem3d);
  const std::string longSymbol(60, 'X');
  ASSERT_EQ(simtest::ReadFromText("1\n" + longSymbol + " 1 1 2 3 1\n", readChem3Dstream, *h.scene), 0);
  ASSERT_EQ(h.phase().sites_.size(), 1u);
  EXPECT_EQ(std::string(h.site(0).symbol_), "XXXXX");
  EXPECT_STREQ(h.site(0).label_, "XXXXX1");

  // A 60-character word (longer than the word field, short enough for its
  // coordinates to stay on the line as read): the element is still the
  // symbol it starts with.
  SceneHolder x(kFormatXyz);
  ASSERT_EQ(simtest::ReadFromText("1\nt\nFe_" + std::string(57, 'x') + " 1 2 3\n", readXYZstream, *x.scene),
            0);
  ASSERT_EQ(x.phase().sites_.size(), 1u);
  EXPECT_STREQ(x.site(0).symbol_, "Fe");
}

TEST_F(MoleculeFiles, CountsBeyondTheFileAndBadNumbers) {
  struct Case {
    const char *name, *text;
    int result;
    unsigned long sites;
  } cases[] = {
      // Both files must hold the atoms they count, each with three finite
      // coordinates: one that ends early was cut, one whose last line ends
      // inside the coordinates too, and a count of no atoms counts nothing.
      {"m.xyz", "999999999\nt\nO 0 0 0\nH 1 0 0\n", -1, 0},
      {"m.xyz", "3\nt\nO 0 0 0\nH 1 0 0\n", -1, 0},
      {"m.cc1", "999999999\nO 1 0 0 0 1\n", -1, 0},
      {"m.cc1", "3\nO 1 0 0 0 1\nH 2 1 0 0 5 1\n", -1, 0},
      {"m.cc1", "2\nO 1 0 0 0 1\nH 2 1.5 0\n", -1, 0},
      {"m.cc1", "2\nO 1 0 0 nan 1\nH 2 1 0 0 5 1\n", -1, 0},
      {"m.cc1", "2\nO 1 0 0 0 1\nH 2 1 0 0 5 1\n", 0, 2},
      // A bond partner that is no serial once lost its bond without a word.
      {"m.cc1", "2\nO 1 0 0 0 1 abc\nH 2 1 0 0 5 1\n", -1, 0},
      {"m.cc1", "2\nO 1 0 0 0 1 2\nH 2 1 0 0 5 -\n", -1, 0},
      {"m.xyz", "-5\nt\nO 0 0 0\n", -1, 0},
      {"m.cc1", "-2\nO 1 0 0 0 1\nH 2 1 0 0 5 1\n", -1, 0},
      {"m.cc1", "0\n", -1, 0},
      // No count at all: not a molecule file.
      {"m.xyz", "hello\nworld\n", -1, 0},
      {"m.cc1", "", -1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    SceneHolder h(kFormatXyz);
    const bool xyz = std::string(c.name).find("xyz") != std::string::npos;
    EXPECT_EQ(xyz ? simtest::ReadFromText(c.text, readXYZstream, *h.scene)
                  : simtest::ReadFromText(c.text, readChem3Dstream, *h.scene),
              c.result);
    if (c.result == 0) {
      EXPECT_EQ(h.phase().sites_.size(), c.sites);
    }
  }
  // A file that is not there is told apart from one that is not a
  // molecule file.
  for (const bool xyz : {true, false}) {
    SceneHolder h(kFormatXyz);
    const std::string missing = dir_ / "missing.file";
    EXPECT_EQ(xyz ? readXYZfile(missing, *h.scene) : readChem3Dfile(missing, *h.scene), -4);
  }
  // Coordinates that are not finite numbers make the file unreadable (they
  // once became 0), and the message says which atom.
  SceneHolder h(kFormatXyz);
  IO::ClearReadProblem();
  EXPECT_EQ(simtest::ReadFromText("2\nt\nO 1 1 1\nC nan inf 1e999\n", readXYZstream, *h.scene), -1);
  EXPECT_NE(IO::ReadProblem().find("Line 4: atom 2"), std::string::npos) << IO::ReadProblem();
  IO::ClearReadProblem();
}

// Coordinates are decimal numbers, by the rule every text reader keeps:
// the words of the table as the x of the second atom.
TEST_F(MoleculeFiles, CoordinatesAreDecimalNumbersOnly) {
  for (const NumberWordCase &c : kNumberWordCases) {
    SCOPED_TRACE(c.word);
    SceneHolder h(kFormatXyz);
    const std::string text = std::string("2\nt\nO 1 1 1\nC ") + c.word + " 0 0\n";
    ASSERT_EQ(simtest::ReadFromText(text, readXYZstream, *h.scene), c.number ? 0 : -1);
    if (c.number) {
      ASSERT_EQ(h.phase().sites_.size(), 2u);
      EXPECT_FLOAT_EQ(h.phase().sites_[1]->xyz_[0], static_cast<float>(c.value));
    }
  }
}

// The count on line 1 must match the atom lines: one too small once
// dropped the last atom without a word. After the atoms only blank lines
// or the next frame of a trajectory may follow (its first frame is read).
TEST_F(MoleculeFiles, XyzCountMustMatchTheAtomLines) {
  const struct {
    const char *text;
    const char *problem;  // empty: read
    unsigned long sites;
  } cases[] = {
      {"2\nwater\nO 0 0 0\nH 0.96 0 0\nH 0 0.96 0\n", "Line 5: the line after the 2 atoms that line 1 counts", 0},
      {"2\nt\nO 0 0 0\nH 0.96 0 0\nH 0 0.96\n", "Line 5: the line after", 0},
      {"2\nt\nO 0 0 0\nH 0.96 0 0\n\nend\n", "Line 6: the line after", 0},
      {"3\nt\nO 0 0 0\n\nH 0 0.96 0\n", "Line 4: atom 2 does not have three coordinates", 0},
      {"2\nt\nO 0 0 0\nH 0.96 0 0\n\n  \n", "", 2},
      {"2\nframe 1\nO 0 0 0\nH 0.96 0 0\n2\nframe 2\nO 0 0 0.1\nH 0.96 0 0.1\n", "", 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    SceneHolder h(kFormatXyz);
    IO::ClearReadProblem();
    OutputCapture::out().clear();
    const int result = simtest::ReadFromText(c.text, readXYZstream, *h.scene);
    if (!*c.problem) {
      ASSERT_EQ(result, 0) << IO::ReadProblem();
      EXPECT_EQ(h.phase().sites_.size(), c.sites);
      EXPECT_FLOAT_EQ(h.site(0).xyz_[2], 0.0f);
      continue;
    }
    EXPECT_EQ(result, -1);
    EXPECT_NE(IO::ReadProblem().find(c.problem), std::string::npos) << IO::ReadProblem();
  }
  EXPECT_NE(OutputCapture::out().find("holds further frames after its first 2 atoms"), std::string::npos);
  IO::ClearReadProblem();
}

// The element word: a symbol in any case with or without a label part, or
// an atomic number (1 to 118); a word that names no element is refused
// with its line (such words once became elements X, Zz or Ff).
TEST_F(MoleculeFiles, XyzElementWords) {
  const struct {
    const char *word, *symbol;  // symbol null: refused
  } cases[] = {
      {"6", "C"},     {"8", "O"},     {"118", "Og"}, {"c", "C"},     {"FE", "Fe"},   {"Fe1", "Fe"},
      {"CL", "Cl"},   {"D", "D"},     {"H1A", "H"},  {"0", nullptr}, {"119", nullptr}, {"6x", nullptr},
      {"X", "XX"},    {"X2", "X2"},   {"Xq", nullptr}, {"Zz", nullptr}, {"Q", nullptr}, {"FFFF", nullptr}, {"nan", nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.word);
    SceneHolder h(kFormatXyz);
    IO::ClearReadProblem();
    const int result =
        simtest::ReadFromText(std::string("2\nt\nH 0 0 0\n") + c.word + " 1 0 0\n", readXYZstream, *h.scene);
    if (c.symbol) {
      ASSERT_EQ(result, 0) << IO::ReadProblem();
      EXPECT_STREQ(h.site(1).symbol_, c.symbol);
    } else {
      EXPECT_EQ(result, -1);
      EXPECT_NE(IO::ReadProblem().find(std::string("Line 4: the element word \"") + c.word + "\" of atom 2 names no element"),
                std::string::npos)
          << IO::ReadProblem();
    }
  }
  IO::ClearReadProblem();
}

// One atom, or atoms all at one point, have no extent to draw a molecule
// in (the view scale would be infinite): they get a cubic P 1 box with the
// atoms at its centre, and build at finite positions.
// Extended XYZ files as ase writes them (tools/fixtures/make_extxyz_fixtures.py):
// the Lattice of the comment line is the cell of a crystal unless pbc says
// no direction is periodic, and Properties says which columns hold the
// species and the position. Rock salt in its cubic cell once read as a
// molecule in a box of 8.8 A.
TEST_F(MoleculeFiles, ExtendedXyzAsAseWritesIt) {
  struct Ref {
    bool molecule = false;
    double cell[6] = {0, 0, 0, 0, 0, 0};
    std::vector<std::string> symbols;
    std::vector<std::array<double, 3>> x;
  };
  const auto reference = ReadReferenceBlocks<Ref>(
      Fixture("extxyz_reference.txt"), [](Ref &r, const std::string &key, std::istream &ls) {
        if (key == "molecule") r.molecule = true;
        if (key == "cell")
          for (double &v : r.cell) ls >> v;
        if (key == "frac" || key == "cart") {
          std::string e;
          std::array<double, 3> v{};
          ls >> e >> v[0] >> v[1] >> v[2];
          r.symbols.push_back(e);
          r.x.push_back(v);
        }
      });
  ASSERT_EQ(reference.size(), 3u);
  for (const auto &entry : reference) {
    SCOPED_TRACE(entry.first);
    const Ref &ref = entry.second;
    SceneHolder h(kFormatXyz);
    IO::ClearReadProblem();
    ASSERT_EQ(readXYZfile(Fixture(entry.first), *h.scene), 0) << IO::ReadProblem();
    const Crystal &phase = h.phase();
    EXPECT_EQ(phase.cell_.latticeId_ < 0, ref.molecule);
    if (!ref.molecule) {
      for (int k = 0; k < 6; k++) EXPECT_NEAR(phase.cell_.cellParam_[k], ref.cell[k], 1e-4) << k;
      EXPECT_EQ(phase.cell_.spgNumber_, 1);
    }
    ASSERT_EQ(phase.sites_.size(), ref.x.size());
    for (size_t i = 0; i < ref.x.size(); i++) {
      EXPECT_EQ(std::string(phase.sites_[i]->symbol_), ref.symbols[i]);
      for (int k = 0; k < 3; k++) EXPECT_NEAR(phase.sites_[i]->xyz_[k], ref.x[i][k], 1e-6) << i << " " << k;
    }
  }
}

// The columns are where Properties puts them, in any order, with the
// element as a symbol or an atomic number (Z); every atom line holds all
// of them. A comment line whose keys cannot be read, or an atom line that
// lacks columns, is refused with its line: such files once read with the
// keys as the title and the columns as the plain layout takes them.
TEST_F(MoleculeFiles, ExtendedXyzColumnsAndDamagedKeys) {
  const std::string lattice = "Lattice=\"4 0 0 0 5 0 0 0 6\" ";
  const struct {
    std::string comment, atom;  // the one atom's line
    const char *symbol;         // null: refused
    double x[3];                // fractional for a crystal, else Cartesian
    bool crystal;
    const char *problem;
  } cases[] = {
      {lattice + "Properties=species:S:1:pos:R:3", "Si 1 2.5 3", "Si", {0.25, 0.5, 0.5}, true, ""},
      {lattice + "Properties=pos:R:3:species:S:1", "1 2.5 3 Si", "Si", {0.25, 0.5, 0.5}, true, ""},
      {lattice + "Properties=tag:I:1:Z:I:1:pos:R:3:f:R:3", "7 14 1 2.5 3 0 0 0", "Si", {0.25, 0.5, 0.5}, true, ""},
      {lattice + "properties=species:S:1:pos:R:3 PBC=\"T T F\"", "Si 1 2.5 3", "Si", {0.25, 0.5, 0.5}, true, ""},
      {lattice + "Properties=species:S:1:pos:R:3 pbc=\"F F F\"", "Si 1 2.5 3", "Si", {1, 2.5, 3}, false, ""},
      {lattice, "Si 1 2.5 3", "Si", {0.25, 0.5, 0.5}, true, ""},
      {"Properties=species:S:1:pos:R:3:flag:L:1 note=\"a \\\" b\"", "Si 1 2.5 3 T", "Si", {1, 2.5, 3}, false, ""},
      {"Lattice=\"4 0 0 0 5 0 0 0\" Properties=species:S:1:pos:R:3", "Si 1 2.5 3", nullptr, {0, 0, 0}, false,
       "Line 2: Lattice=\"4 0 0 0 5 0 0 0\" is no cell"},
      {"Lattice=\"4 0 0 0 5 0 0 0 6 Properties=species:S:1:pos:R:3", "Si 1 2.5 3", nullptr, {0, 0, 0}, false,
       "opens a quote"},
      {lattice + "Properties=species:S:1:pos:R", "Si 1 2.5 3", nullptr, {0, 0, 0}, false, "is no list of columns"},
      {lattice + "Properties=species:S:1:pos:X:3", "Si 1 2.5 3", nullptr, {0, 0, 0}, false, "is no list of columns"},
      {lattice + "Properties=species:S:1:force:R:3", "Si 1 2.5 3", nullptr, {0, 0, 0}, false,
       "names no column of the positions"},
      {lattice + "Properties=species:S:1:pos:R:3:forces:R:3", "Si 1 2.5 3 0.1 0.2", nullptr, {0, 0, 0}, false,
       "Line 3: atom 1 does not have the 7 columns"},
      {lattice + "Properties=species:S:1:pos:R:3 pbc=\"T X T\"", "Si 1 2.5 3", nullptr, {0, 0, 0}, false,
       "pbc=\"T X T\""},
      {"Lattice=\"4 0 0 8 0 0 0 0 6\"", "Si 1 2.5 3", nullptr, {0, 0, 0}, false, "span no cell"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.comment + " / " + c.atom);
    // A second atom elsewhere, so that a molecule is no lone atom (which
    // gets a box).
    std::string second = c.atom;
    second.replace(second.find("1 2.5 3"), 7, "0 0.5 0");
    SceneHolder h(kFormatXyz);
    IO::ClearReadProblem();
    const int result =
        simtest::ReadFromText("2\n" + c.comment + "\n" + c.atom + "\n" + second + "\n", readXYZstream, *h.scene);
    if (!c.symbol) {
      EXPECT_EQ(result, -1);
      EXPECT_NE(IO::ReadProblem().find(c.problem), std::string::npos) << IO::ReadProblem();
      continue;
    }
    ASSERT_EQ(result, 0) << IO::ReadProblem();
    ASSERT_EQ(h.phase().sites_.size(), 2u);
    EXPECT_STREQ(h.site(0).symbol_, c.symbol);
    EXPECT_EQ(h.phase().cell_.latticeId_ >= 0, c.crystal);
    for (int k = 0; k < 3; k++) EXPECT_NEAR(h.site(0).xyz_[k], c.x[k], 1e-6) << k;
  }
  IO::ClearReadProblem();
}

TEST_F(MoleculeFiles, LoneAndCoincidentAtomsGetABox) {
  struct Case {
    const char *name;
    FileFormat code;
    std::string text;
  } cases[] = {
      {"lone_ase.xyz", kFormatXyz, ""},
      {"coincident_ase.xyz", kFormatXyz, ""},
      {"one.cc1", kFormatChem3d, "1\nAr 1 1.5 -2.0 0.25 0\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SceneHolder h(c.code);
    const std::string path = c.text.empty() ? Fixture(c.name) : dir_.Write(c.name, c.text);
    ASSERT_EQ(readdata(c.code, path, 0, *h.scene), 0);
    const Crystal &p = h.phase();
    EXPECT_NE(p.cell_.latticeId_, -1);
    for (int k = 0; k < 3; k++) {
      EXPECT_FLOAT_EQ(p.cell_.cellParam_[k], kLoneAtomBoxEdge);
      EXPECT_FLOAT_EQ(p.cell_.cellParam_[k + 3], 90.0f);
    }
    for (unsigned long i = 0; i < p.sites_.size(); i++)
      for (int k = 0; k < 3; k++) EXPECT_FLOAT_EQ(p.sites_[i]->xyz_[k], 0.5f);
    h.scene->Build(nullptr, 0);
    // Atoms at one position are drawn once.
    ASSERT_GE(p.atoms_.size(), 1u);
    for (unsigned long i = 0; i < p.atoms_.size(); i++)
      for (int k = 0; k < 3; k++) EXPECT_TRUE(std::isfinite(p.atoms_[i]->xyz_[k]));
    EXPECT_TRUE(std::isfinite(h.scene->scale_));
  }
  // Two atoms apart stay a molecule.
  SceneHolder h(kFormatXyz);
  ASSERT_EQ(simtest::ReadFromText("2\nt\nH 0 0 0\nH 0 0 0.74\n", readXYZstream, *h.scene), 0);
  EXPECT_EQ(h.phase().cell_.latticeId_, -1);
}

TEST_F(MoleculeFiles, WrittenFilesReadBack) {
  SceneHolder h(kFormatChem3d);
  ASSERT_EQ(readdata(kFormatChem3d, Fixture("ch3cooh_obabel.cc1"), 0, *h.scene), 0);
  h.scene->Build(nullptr, 0);
  const Crystal &p = h.phase();
  ASSERT_EQ(p.atoms_.size(), 8u);
  const std::set<std::pair<int, int>> bonds = LoadMoleculeReference()["ch3cooh_obabel.cc1"].bonds;
  ASSERT_EQ(p.bonds_.size(), bonds.size());

  // Through the export dispatcher, as the program writes them.
  const std::string cc1 = dir_ / "out.cc1", xyz = dir_ / "out.xyz";
  ASSERT_TRUE(export_data(EXPORT_CC1, 0, cc1, *h.scene, 0));
  ASSERT_TRUE(export_data(EXPORT_XYZ, 0, xyz, *h.scene, 0));
  const std::string text = ReadText(cc1);
  EXPECT_EQ(text.substr(0, 2), "8\n");
  EXPECT_NE(text.find("C\t1\t"), std::string::npos) << text;

  SceneHolder back(kFormatChem3d);
  ASSERT_EQ(readChem3Dfile(cc1, *back.scene), 0);
  SceneHolder backXyz(kFormatXyz);
  ASSERT_EQ(readXYZfile(xyz, *backXyz.scene), 0);
  EXPECT_EQ(backXyz.phase().title_, "Chem3D_File");
  ASSERT_EQ(back.phase().sites_.size(), 8u);
  ASSERT_EQ(backXyz.phase().sites_.size(), 8u);
  for (unsigned long i = 0; i < 8; i++) {
    EXPECT_STREQ(back.site(i).symbol_, p.sites_[i]->symbol_);
    EXPECT_STREQ(backXyz.site(i).symbol_, p.sites_[i]->symbol_);
    for (int k = 0; k < 3; k++) {
      EXPECT_NEAR(back.site(i).xyz_[k], p.atoms_[i]->xyz_[k], 1e-5);
      EXPECT_NEAR(backXyz.site(i).xyz_[k], p.atoms_[i]->xyz_[k], 1e-6);
    }
  }
  EXPECT_EQ(Pairs(back.phase()), bonds);
}

TEST_F(MoleculeFiles, XyzWriterLeavesOutAtomsThatAreNotDrawn) {
  SceneHolder h(kFormatXyz);
  ASSERT_EQ(readdata(kFormatXyz, dir_.Write("m.xyz", "3\nt\nO 0 0 0\nH 0.96 0 0\nH 0 0.96 0\n"), 0,
                     *h.scene),
            0);
  h.scene->phases_[0]->sites_[1]->occupancy_ = 0.0f;
  h.scene->Build(nullptr, 0);
  ASSERT_EQ(h.phase().atoms_.size(), 3u);
  h.phase().atoms_[2]->flags_ &= static_cast<unsigned short>(~XAtom::SHOWN);
  const std::string all = dir_ / "all.xyz", shown = dir_ / "shown.xyz";
  ASSERT_EQ(exportXYZfile(all, *h.scene, 0), 0);
  ASSERT_EQ(exportXYZfile(shown, *h.scene, 1), 0);
  EXPECT_EQ(ReadText(all).substr(0, 4), "3\nt\n");
  EXPECT_EQ(ReadText(shown),
            "1\nt\n O    0.000000    0.000000    0.000000\n");
}

TEST(StrstrNoCase, FindsIgnoringCase) {
  const char *text = "Cell Dimensions";
  EXPECT_EQ(strstrNoCase(text, "DIMENSIONS"), text + 5);
  EXPECT_EQ(strstrNoCase(text, "cell"), text);
  EXPECT_EQ(strstrNoCase(text, ""), text);
  EXPECT_EQ(strstrNoCase(text, "cells"), nullptr);
  EXPECT_EQ(strstrNoCase("", "a"), nullptr);
  EXPECT_EQ(strstrNoCase(nullptr, "a"), nullptr);
}

}  // namespace
