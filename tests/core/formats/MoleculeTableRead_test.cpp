// Reading MDL molfiles, MOLDA files and MINCRYST cards.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/document/ReadFile.h"
#include "core/formats/MincrystRead.h"
#include "core/formats/MoleculeTableRead.h"
#include "core/formats/RecordTestUtil.h"
#include "core/util/IO.h"
#include "support/FileText.h"

namespace {

using simtest::SceneHolder;
using Bonds = std::vector<std::pair<int, int>>;

class MdlRead : public simtest::SimTest {};
class MoldaRead : public simtest::SimTest {};
class MincrystRead : public simtest::SimTest {};

TEST_F(MdlRead, FileWrittenByOpenBabel) {
  const recordtest::Reference ref = recordtest::LoadReference().at("chloroethanol.mol");
  SceneHolder h(kFormatMdlMol);
  ASSERT_EQ(readMDLfile(recordtest::FixturePath("chloroethanol.mol"), *h.scene), 0);
  const Crystal &p = h.phase();
  EXPECT_EQ(p.cell_.latticeId_, -1);
  EXPECT_EQ(p.title_, "2-chloroethanol");
  ASSERT_EQ(p.sites_.size(), ref.sites.size());
  for (size_t i = 0; i < ref.sites.size(); i++) {
    EXPECT_EQ(p.sites_[i]->symbol_, ref.sites[i].symbol) << i;
    for (int k = 0; k < 3; k++) EXPECT_NEAR(p.sites_[i]->xyz_[k], ref.sites[i].x[k], 1e-4) << i;
  }
  // Labels by element with running numbers; Cl continues the numbering of
  // the C before it (C occurs in Cl).
  const char *labels[] = {"C1", "C2", "O1", "Cl3", "H1", "H2", "H3", "H4", "H5"};
  for (int i = 0; i < 9; i++) EXPECT_STREQ(h.site(i).label_, labels[i]) << i;
  // The bond table gives the same bonds as Open Babel's own bond list.
  Bonds expected;
  for (const auto &b : ref.bonds) expected.emplace_back(b.first - 1, b.second - 1);
  EXPECT_EQ(recordtest::Connections(p), expected);
}

// A molfile with the given counts line, atom lines and bond lines.
std::string Mol(const std::string &counts, const std::string &atoms, const std::string &bonds) {
  return "#\nline 2\n\n" + counts + "\n" + atoms + bonds + "M  END\n";
}

const char *const kAtoms =
    "    0.0000    0.0000    0.0000 C   0  0\n"
    "    1.2000    0.0000    0.0000 O   0  0\n"
    "-1234.5678-1234.5678    1.0000 Cl  0  0\n";

TEST_F(MdlRead, CountsBondsAndRanges) {
  const struct {
    const char *name;
    std::string text;
    size_t sites;
    Bonds bonds;
  } cases[] = {
      {"counts in columns 1-3 and 4-6", Mol("  3  2  0  0", kAtoms, "  1  3  1\n  1  2  2\n"), 3, {{0, 1}, {0, 2}}},
      {"partners outside the atom table are dropped",
       Mol("  3  4", kAtoms, "  1  4  1\n  0  2  1\n -1  2  1\n  2  3  1\n"), 3, {{1, 2}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SceneHolder h(kFormatMdlMol);
    ASSERT_EQ(simtest::ReadFromText(c.text, readMDLstream, *h.scene), 0);
    EXPECT_EQ(h.phase().title_, c.text[0] == '#' ? "MDL molfile" : "title");
    EXPECT_EQ(h.phase().sites_.size(), c.sites);
    EXPECT_EQ(recordtest::Connections(h.phase()), c.bonds);
  }
  // Coordinates that fill their 10 columns are still three numbers.
  SceneHolder h(kFormatMdlMol);
  ASSERT_EQ(simtest::ReadFromText(Mol("  3  0", kAtoms, ""), readMDLstream, *h.scene), 0);
  EXPECT_FLOAT_EQ(h.site(2).xyz_[1], -1234.5678f);
  EXPECT_STREQ(h.site(2).symbol_, "Cl");
}

// An atom table that does not fill its count (the file ends, or a line is
// no atom) makes the file unreadable; it once read with the atoms there
// were. An atom count raised by one took the first bond line, numbers
// only, for an atom; a bond table cut short read the bonds there were.
TEST_F(MdlRead, TablesShortOfTheirCountAreRefused) {
  const struct {
    std::string text;
    const char *says;
  } cases[] = {
      {"title\n\n\n999999999\n" + std::string(kAtoms), "but atom"},
      {Mol("  3  1", "    0.0000    0.0000    0.0000 C\n  1  2  1\n", "  1  2  1\n"), "but atom"},
      {Mol("  3  0", "    0.0000    0.0000       nan C\n" + std::string(kAtoms), ""), "but atom"},
      {Mol("  4  1", kAtoms, "  1  2  1  0  0  0  0\n"), "but atom"},
      {"title\n\n\n  3  2\n" + std::string(kAtoms) + "  1  2\n", "but the file ends"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    SceneHolder h(kFormatMdlMol);
    IO::ClearReadProblem();
    EXPECT_EQ(simtest::ReadFromText(c.text, readMDLstream, *h.scene), -1);
    EXPECT_NE(IO::ReadProblem().find(c.says), std::string::npos) << IO::ReadProblem();
  }
  IO::ClearReadProblem();
}

// The counts line, the atom lines and the bond lines of a molfile are
// records of fixed columns. A counts line read by its columns must agree
// with the tables that follow it: one with blanks put in, whose columns
// count other numbers than its words, is refused naming it where the
// tables show the counts wrong (before, "  9   8" read the 9 atoms and no
// bond, a bond count one short dropped the last bond, and one more took
// "M  END" for a bond to no atom, without a word). Atom and bond lines whose values moved out of their columns are
// refused naming their line; values that moved within their columns read.
TEST_F(MdlRead, RecordsAreReadByTheirColumns) {
  const std::string mol = ReadText(recordtest::FixturePath("chloroethanol.mol"));
  const std::string counts = "  9  8  0  0  0  0  0  0  0  0999 V2000";
  const std::string atom = "    1.3533   -0.5535   -0.0066 O   0  0";
  const std::string bond = "  2  7  1  0  0  0  0";
  ASSERT_NE(mol.find(atom), std::string::npos);
  ASSERT_NE(mol.find(bond), std::string::npos);
  auto with = [&mol](const std::string &from, const std::string &to) {
    std::string text = mol;
    return text.replace(text.find(from), from.size(), to);
  };
  const struct {
    const char *what;
    std::string text;
    long line;  // the line refused, 0: read whole
  } cases[] = {
      {"as written", mol, 0},
      {"counts moved left within their columns", with(counts, " 9  8   0  0  0  0  0  0  0  0999 V2000"), 0},
      {"an atom's coordinates moved within their columns", with(atom, "1.3533    -0.5535    -0.0066    O   0  0"), 0},
      {"a bond moved within its columns", with(bond, " 2  7   1  0  0  0  0"), 0},
      {"a blank put between the counts", with(counts, "  9   8  0  0  0  0  0  0  0  0999 V2000"), 4},
      {"a blank put before the counts", with(counts, "   9  8  0  0  0  0  0  0  0  0999 V2000"), 4},
      {"a bond count one short", with(counts, "  9  7  0  0  0  0  0  0  0  0999 V2000"), 4},
      {"an atom count one short", with(counts, "  8  8  0  0  0  0  0  0  0  0999 V2000"), 4},
      {"a bond count one more", with(counts, "  9  9  0  0  0  0  0  0  0  0999 V2000"), 22},
      {"counts written one blank apart", with(counts, "9 8 0 0 0 0 0 0 0 0 999 V2000"), 4},
      {"a blank put into an atom line", with(atom, "     1.3533   -0.5535   -0.0066 O   0  0"), 7},
      {"a blank put into a bond line", with(bond, "   2  7  1  0  0  0  0"), 17},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.what) + ":\n" + c.text);
    IO::ClearReadProblem();
    SceneHolder h(kFormatMdlMol);
    const int r = simtest::ReadFromText(c.text, readMDLstream, *h.scene);
    if (c.line) {
      EXPECT_EQ(r, -1);
      EXPECT_EQ(IO::ReadProblem().rfind("Line " + std::to_string(c.line) + ", columns ", 0), 0u)
          << IO::ReadProblem();
      continue;
    }
    ASSERT_EQ(r, 0) << IO::ReadProblem();
    ASSERT_EQ(h.phase().sites_.size(), 9u);
    EXPECT_EQ(recordtest::Connections(h.phase()).size(), 8u);
    EXPECT_FLOAT_EQ(h.site(2).xyz_[1], -0.5535f);
    EXPECT_STREQ(h.site(2).symbol_, "O");
  }
  IO::ClearReadProblem();
}

TEST_F(MdlRead, EmptyFiles) {
  // No counts line, or no atom: nothing was read.
  for (const char *bad : {"", "title\n\n\n", "title\n\n\n  0  0\n"}) {
    SceneHolder h(kFormatMdlMol);
    EXPECT_EQ(simtest::ReadFromText(bad, readMDLstream, *h.scene), -1);
  }
}

TEST_F(MoldaRead, AtomsByNumberAndBonds) {
  SceneHolder h(kFormatMolda);
  ASSERT_EQ(readMOLDAfile(recordtest::FixturePath("formaldehyde.mld"), *h.scene), 0);
  const Crystal &p = h.phase();
  EXPECT_EQ(p.title_, "formaldehyde");  // CR LF line ends
  EXPECT_EQ(p.cell_.latticeId_, -1);
  ASSERT_EQ(p.sites_.size(), 4u);
  const char *labels[] = {"C1", "O1", "H1", "H2"};
  for (int i = 0; i < 4; i++) EXPECT_STREQ(h.site(i).label_, labels[i]) << i;
  EXPECT_FLOAT_EQ(h.site(1).xyz_[2], 0.6763f);  // tab-separated
  EXPECT_FLOAT_EQ(h.site(3).xyz_[1], -0.9377f);
  EXPECT_EQ(recordtest::Connections(p), (Bonds{{0, 1}, {0, 2}, {0, 3}}));
}

TEST_F(MoldaRead, DefaultsCountsAndRanges) {
  // Atomic number 8 gives oxygen, 0 carbon; a number no element has gives
  // the table's last element. Bond partners outside the table are dropped.
  const char *text = "m\n4\n0.0 0.0 0.0 8\n1.0 0.0 0.0 0\n2.0 0.0 0.0 0\n3.0,0.0,0.0,999\n3\n1 2\n2 9\n0 1\n";
  SceneHolder h(kFormatMolda);
  ASSERT_EQ(simtest::ReadFromText(text, readMOLDAstream, *h.scene), 0);
  ASSERT_EQ(h.phase().sites_.size(), 4u);
  EXPECT_STREQ(h.site(0).label_, "O1");
  EXPECT_STREQ(h.site(1).label_, "C1");
  EXPECT_STREQ(h.site(2).label_, "C2");
  EXPECT_STREQ(h.site(3).symbol_, Element::dPar[Element::dPar.size() - 1]->symbol_);
  EXPECT_EQ(recordtest::Connections(h.phase()), (Bonds{{0, 1}}));

  // The bond table may be left out.
  SceneHolder atomsOnly(kFormatMolda);
  ASSERT_EQ(simtest::ReadFromText("m\n2\n0 0 0 1\n1 0 0 1\n", readMOLDAstream, *atomsOnly.scene), 0);
  EXPECT_EQ(atomsOnly.phase().sites_.size(), 2u);
  // Counts the file does not fill (it was cut, or a count was raised) and
  // a bond line cut inside its numbers are refused; they once read what
  // there was.
  for (const char *bad :
       {"", "m\n", "m\n2\n", "m\n1073741824\n0 0 0 1\n", "m\n900000000\n0 0 0 1\n",
        "m\n2\n0 0 0 1\n1 0 0 1\n1\n", "m\n3\n0 0 0 1\n1 0 0 1\n1\n1 2\n",
        "m\n2\n0 0 0 1\n1 0 0 1\n2\n1 2\n", "m\n2\n0 0 0 1\n1 0 0 1\n1\n1\n",
        "m\n0\n", "m\n2\n0 0 0 1\n1 0 nan 1\n",
        // An atomic number or bond partner made text once read as carbon
        // or as no bond.
        "m\n2\n0 0 0 1\n1 0 0 abc\n", "m\n2\n0 0 0 1\n1 0 0 -\n", "m\n2\n0 0 0 1\n1 0 0 1\n1\n1 .\n"}) {
    SceneHolder e(kFormatMolda);
    EXPECT_EQ(simtest::ReadFromText(bad, readMOLDAstream, *e.scene), -1);
  }
}

// An atom line is x, y, z and the atomic number: a line without its number
// (it once became a carbon atom) or with a word more is refused naming its
// line.
TEST_F(MoldaRead, AtomLinesOfOtherThanFourWordsAreRefusedNamingTheLine) {
  const struct {
    const char *name, *text;
    long line;
  } cases[] = {
      {"no atomic number", "m\n3\n0 0 0 8\n1.0 0.0 0.0\n0 1 0 1\n", 4},
      {"no atomic number, commas", "m\n2\n0,0,0,8\n1.0,0.0,0.0,\n", 4},
      {"a fifth word", "m\n2\n0 0 0 8\n1.0 0.0 0.0 1 1\n", 4},
      {"a fifth word on the first atom", "m\n2\n0 0 0 8 0.5\n1 0 0 1\n1\n1 2\n", 3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SceneHolder h(kFormatMolda);
    EXPECT_EQ(readdata(kFormatMolda, dir_.Write("b.mld", c.text), 0, *h.scene), -1);
    EXPECT_EQ(IO::ReadProblem().rfind("Line " + std::to_string(c.line) + ":", 0), 0u) << IO::ReadProblem();
  }
  IO::ClearReadProblem();
}

TEST_F(MincrystRead, OlivineCard) {
  SceneHolder h(kFormatMincryst);
  ASSERT_EQ(readMINCRYSTfile(recordtest::FixturePath("olivine.min"), *h.scene), 0);
  const Crystal &p = h.phase();
  EXPECT_EQ(p.title_, "Olivine (Mg,Fe)2SiO4");  // line 11 is empty
  EXPECT_EQ(p.cell_.spgNumber_, 62);
  EXPECT_STREQ(p.cell_.spgName_, "P b n m");
  const float cell[6] = {4.756f, 10.207f, 5.98f, 90, 90, 90};
  for (int i = 0; i < 6; i++) EXPECT_FLOAT_EQ(p.cell_.cellParam_[i], cell[i]) << i;
  // Mixed sites split into one site per element; the Mn pair with
  // occupancy 0 adds none. The list ends at the empty line.
  const struct {
    const char *label;
    float occupancy;
    float x;
  } sites[] = {{"Mg1", 0.9f, 0.0f}, {"Fe1", 0.1f, 0.0f}, {"Mg2", 0.7f, 0.9915f}, {"Fe2", 0.3f, 0.9915f},
               {"Si1", 1.0f, 0.4262f}, {"O1", 1.0f, 0.7657f}, {"O2", 1.0f, 0.2215f}, {"O3", 1.0f, 0.2777f}};
  ASSERT_EQ(p.sites_.size(), 8u);
  for (int i = 0; i < 8; i++) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(h.site(i).label_, sites[i].label);
    EXPECT_FLOAT_EQ(h.site(i).occupancy_, sites[i].occupancy);
    EXPECT_FLOAT_EQ(h.site(i).xyz_[0], sites[i].x);
  }
  EXPECT_FLOAT_EQ(h.site(3).isoDisp_, 0.6f);
  EXPECT_FLOAT_EQ(h.site(3).xyz_[2], 0.25f);
}

// The olivine card with one line replaced.
std::string OlivineWith(int lineNo, const std::string &text) {
  std::ifstream in(recordtest::FixturePath("olivine.min"));
  std::string line, out;
  for (int n = 1; std::getline(in, line); n++) out += (n == lineNo ? text : line) + "\n";
  return out;
}

TEST_F(MincrystRead, CrystalSystemLine) {
  EXPECT_TRUE(isCrystalSystemLine("Cubic F m3m"));
  EXPECT_TRUE(isCrystalSystemLine("  Rhomohedral R -3m"));
  EXPECT_FALSE(isCrystalSystemLine("Rhombohedral R -3m"));
  EXPECT_FALSE(isCrystalSystemLine("cubic F m3m"));
  const struct {
    const char *line;
    int result;
    int number;
  } cases[] = {
      {"Cubic F m3m", 0, 225},
      {"Hexagonal P 6_3/mmc", 0, 194},
      {"Rhombohedral R -3m", -1, 0},  // not one of the seven words
      {"Orthorhombic Q xyz", -1, 0},  // no such group
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    SceneHolder h(kFormatMincryst);
    const int r = readMINCRYSTfile(dir_.Write("c.min", OlivineWith(19, c.line)), *h.scene);
    EXPECT_EQ(r, c.result);
    if (c.number) {
      EXPECT_EQ(h.phase().cell_.spgNumber_, c.number);
    }
  }
}

TEST_F(MincrystRead, ShortCards) {
  // A card that ends before its atom list keeps what it gave (the read
  // dispatcher then refuses a structure without sites).
  std::ifstream in(recordtest::FixturePath("olivine.min"));
  std::string line, head;
  for (int n = 1; n <= 27 && std::getline(in, line); n++) head += line + "\n";
  SceneHolder h(kFormatMincryst);
  ASSERT_EQ(readMINCRYSTfile(dir_.Write("s.min", head), *h.scene), 0);
  EXPECT_FLOAT_EQ(h.phase().cell_.cellParam_[0], 4.756f);
  EXPECT_FLOAT_EQ(h.phase().cell_.cellParam_[2], 5.98f);
  EXPECT_TRUE(h.phase().sites_.empty());
  for (const char *bad : {"", "only\na\nfew\nlines\n"}) {
    SceneHolder e(kFormatMincryst);
    EXPECT_EQ(readMINCRYSTfile(dir_.Write("e.min", bad), *e.scene), -1);
  }
}

// Lattice and atom lines that do not read are refused: before, a lattice
// line that did not read left 1 A or 90 degrees in place, and an atom line
// that did not read ended the list, so the atoms after it were lost.
TEST_F(MincrystRead, DamagedLinesAreRefused) {
  const struct {
    int line;
    const char *text;
  } cases[] = {
      {25, "b = nan  beta  = 90.000"},
      {26, "c = 5.9800"},
      {34, "  3  0.42620  0.09400"},
      {34, "  3  0.42620  0.09400  1e99  0.40  Si = 1.00"},
      {33, "  2  0.99150  0.27740  0.25000  0.60  Mg = nan,Fe = 0.30"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    IO::ClearReadProblem();
    SceneHolder h(kFormatMincryst);
    EXPECT_EQ(readMINCRYSTfile(dir_.Write("bad.min", OlivineWith(c.line, c.text)), *h.scene), -1);
    EXPECT_FALSE(IO::ReadProblem().empty());
  }
  IO::ClearReadProblem();
  // The number that opens an atom line is not used: any integer reads the
  // same atoms.
  SceneHolder h(kFormatMincryst);
  ASSERT_EQ(readMINCRYSTfile(dir_.Write("n.min", OlivineWith(34, "  2147483647  0.42620  0.09400  "
                                                                 "0.25000  0.40  Si = 1.00")),
                             *h.scene),
            0);
  EXPECT_EQ(h.phase().sites_.size(), 8u);
}

TEST_F(MincrystRead, ReadThroughTheDispatcher) {
  const struct {
    const char *file;
    FileFormat code;
  } files[] = {{"olivine.min", kFormatMincryst}, {"formaldehyde.mld", kFormatMolda}, {"chloroethanol.mol", kFormatMdlMol},
               {"rutile.cry", kFormatCrystin}, {"triclinic.cssr", kFormatCssr}, {"nacl.cmtx", kFormatCrystalMaker}};
  for (const auto &f : files) {
    SCOPED_TRACE(f.file);
    EXPECT_EQ(check_format(f.file), f.code);
    SceneHolder h(f.code);
    EXPECT_EQ(readdata(f.code, recordtest::FixturePath(f.file), 0, *h.scene), 0);
    EXPECT_FALSE(h.phase().sites_.empty());
  }
}

}  // namespace
