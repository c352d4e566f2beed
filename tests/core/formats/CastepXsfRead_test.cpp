// Reading CASTEP cell files and XSF structure files.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/formats/CastepCell.h"
#include "core/formats/SimTestUtil.h"
#include "core/util/IO.h"
#include "core/formats/XsfRead.h"

namespace {

using simtest::SceneHolder;

class CastepRead : public simtest::SimTest {};
class XsfRead : public simtest::SimTest {};

// The texts read from memory by the stream entries; `name` stands for the
// XSF file.
int ReadCell(const std::string &text, Scene &scene) {
  return simtest::ReadFromText(text, readCASTEPcellStream, scene);
}
int ReadXsf(const std::string &name, const std::string &text, Scene &scene) {
  return simtest::ReadFromText(
      text, [&](FILE *file, Scene &s) { return readXSFstream(file, name, s); }, scene);
}

TEST_F(CastepRead, LatticeBlocksAndUnits) {
  struct {
    const char *text;
    double cell[6];
  } cases[] = {
      {"%BLOCK LATTICE_CART\nbohr\n10 0 0\n0 10 0\n0 0 10\n%ENDBLOCK LATTICE_CART\n",
       {5.291772086, 5.291772086, 5.291772086, 90, 90, 90}},
      {"%block lattice_abc\n nm\n0.5 0.5 0.5\n90 90 90\n%endblock lattice_abc\n", {5, 5, 5, 90, 90, 90}},
      // Comments and blank lines inside and between blocks.
      {"! a comment\n\n%BLOCK Lattice_Cart\n! ang\n 3 0 0\n\n 0 4 0\n# note\n 0 0 5\n%ENDBLOCK\n",
       {3, 4, 5, 90, 90, 90}},
      {"%BLOCK LATTICE_ABC\n 4 5 6\n 80 95 110\n%ENDBLOCK LATTICE_ABC\n", {4, 5, 6, 80, 95, 110}},
      // Units words in any case, with a comment after them.
      {"%BLOCK LATTICE_CART\n ANG  # angstrom units\n 3 0 0\n 0 4 0\n 0 0 5\n%ENDBLOCK\n", {3, 4, 5, 90, 90, 90}},
      {"%BLOCK LATTICE_ABC\n A0 ! bohr\n 10 10 10\n 90 90 90\n%ENDBLOCK\n",
       {5.291772086, 5.291772086, 5.291772086, 90, 90, 90}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    SceneHolder h(kFormatCastepCell);
    ASSERT_EQ(ReadCell(c.text, *h.scene), 0);
    for (int k = 0; k < 6; k++) EXPECT_NEAR(h.phase().cell_.cellParam_[k], c.cell[k], 1e-4) << k;
  }
}

TEST_F(CastepRead, PositionsWithLabelsChargesAndUnits) {
  const std::string text =
      "%BLOCK LATTICE_CART\n 4 0 0\n 0 5 0\n 0 0 8\n%ENDBLOCK LATTICE_CART\n"
      "%BLOCK POSITIONS_FRAC\nFe2+ 0.1 0.2 0.3\nO:1 0.5 0.5 0.5 SPIN=1\n%ENDBLOCK POSITIONS_FRAC\n"
      // An absolute block may give its unit first; its atoms are read.
      "%BLOCK POSITIONS_ABS\nbohr\nCa 3.7794522 0 0\n%ENDBLOCK POSITIONS_ABS\n"
      "%BLOCK POSITIONS_ABS\nang\nSr 2 2.5 4\n%ENDBLOCK POSITIONS_ABS\n";
  SceneHolder h(kFormatCastepCell);
  ASSERT_EQ(ReadCell(text, *h.scene), 0);
  ASSERT_EQ(h.phase().sites_.size(), 4u);
  EXPECT_STREQ(h.site(0).label_, "Fe2+");
  EXPECT_STREQ(h.site(0).symbol_, "Fe");
  EXPECT_FLOAT_EQ(h.site(0).charge_, 2.0f);
  EXPECT_STREQ(h.site(1).symbol_, "O");
  EXPECT_NEAR(h.site(2).xyz_[0], 0.5, 1e-6);  // 2 angstrom of 4
  EXPECT_STREQ(h.site(3).symbol_, "Sr");
  EXPECT_NEAR(h.site(3).xyz_[1], 0.5, 1e-6);
  EXPECT_NEAR(h.site(3).xyz_[2], 0.5, 1e-6);
}

// X names a dummy atom, X1, X2, ... the several species of no known element
// this system names apart; a word of other letters that name no element
// is refused.
TEST_F(CastepRead, SpeciesOfNoKnownElement) {
  const std::string lattice = "%BLOCK LATTICE_CART\n 4 0 0\n 0 4 0\n 0 0 4\n%ENDBLOCK LATTICE_CART\n";
  SceneHolder h(kFormatCastepCell);
  ASSERT_EQ(ReadCell(lattice + "%BLOCK POSITIONS_FRAC\nX 0 0 0\nX1 0.5 0 0\nX2 0 0.5 0\n%ENDBLOCK POSITIONS_FRAC\n",
                     *h.scene),
            0)
      << IO::ReadProblem();
  ASSERT_EQ(h.phase().sites_.size(), 3u);
  EXPECT_STREQ(h.site(0).symbol_, "XX");
  EXPECT_STREQ(h.site(1).symbol_, "X1");
  EXPECT_STREQ(h.site(2).symbol_, "X2");
  SceneHolder q(kFormatCastepCell);
  EXPECT_EQ(ReadCell(lattice + "%BLOCK POSITIONS_FRAC\nXq 0 0 0\n%ENDBLOCK POSITIONS_FRAC\n", *q.scene), -1);
  IO::ClearReadProblem();
}

// A line of a positions block that is no atom (a word that is no number,
// nan, a number no float holds), a block the file ends inside, a lattice
// block that gives no lattice, and positions without a lattice make the
// file unreadable. Such lines once ended the block quietly (the atoms after
// them were lost) and a broken lattice left a 1 A cell.
TEST_F(CastepRead, DamagedBlocksAreRefused) {
  const std::string lattice = "%BLOCK LATTICE_CART\n 4 0 0\n 0 5 0\n 0 0 8\n%ENDBLOCK LATTICE_CART\n";
  const std::string cases[] = {
      lattice + "%BLOCK POSITIONS_FRAC\nSr 0 0 0\nnot an atom\nBa 0 0 0\n%ENDBLOCK POSITIONS_FRAC\n",
      lattice + "%BLOCK POSITIONS_FRAC\nSr 0 nan 0\n%ENDBLOCK POSITIONS_FRAC\n",
      lattice + "%BLOCK POSITIONS_FRAC\nSr 0 1e308 0\n%ENDBLOCK POSITIONS_FRAC\n",
      lattice + "%BLOCK POSITIONS_FRAC\nSr 0 0 0\nBa 0.5 0.5\n",
      "%BLOCK LATTICE_CART\n 1e308 0 0\n 0 5 0\n 0 0 8\n%ENDBLOCK LATTICE_CART\n"
      "%BLOCK POSITIONS_FRAC\nSr 0 0 0\n%ENDBLOCK POSITIONS_FRAC\n",
      "%BLOCK LATTICE_ABC\n 4 5 6\n 90 200 90\n%ENDBLOCK LATTICE_ABC\n",
      "%BLOCK POSITIONS_FRAC\nSr 0 0 0\n%ENDBLOCK POSITIONS_FRAC\n",
      // A damaged first line of a block is no units line: only a unit's
      // own word makes one. Such a first atom was once passed over.
      lattice + "%BLOCK POSITIONS_ABS\nH 0.2.5 0 0\nH 1 1 1\n%ENDBLOCK POSITIONS_ABS\n",
      lattice + "%BLOCK POSITIONS_ABS\nH abc 0 0\nH 1 1 1\n%ENDBLOCK POSITIONS_ABS\n",
      lattice + "%BLOCK POSITIONS_ABS\nang 1\nH 1 1 1\n%ENDBLOCK POSITIONS_ABS\n",
      "%BLOCK LATTICE_CART\n 0.2.5 0 0\n 4 0 0\n 0 5 0\n 0 0 8\n%ENDBLOCK LATTICE_CART\n",
      "%BLOCK LATTICE_ABC\n abc 5 6\n 4 5 6\n 90 90 90\n%ENDBLOCK LATTICE_ABC\n",
  };
  for (const std::string &text : cases) {
    SCOPED_TRACE(text);
    SceneHolder h(kFormatCastepCell);
    IO::ClearReadProblem();
    EXPECT_EQ(ReadCell(text, *h.scene), -1);
    EXPECT_FALSE(IO::ReadProblem().empty());
  }
  IO::ClearReadProblem();
}

TEST_F(CastepRead, ChargeDensityBesideItsCellFile) {
  std::string list = "grid\n";
  for (int k = 1; k <= 2; k++)
    for (int j = 1; j <= 2; j++)
      for (int i = 1; i <= 2; i++) list += std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(k) + " 1.5\n";
  {
    // The grid is loaded, the missing cell file reported.
    SceneHolder h(kFormatCastepDensity);
    EXPECT_EQ(readCASTEPcellfile(dir_.Write("b.charg_frm", list), *h.scene), -4);
    EXPECT_TRUE(h.phase().contentFlags_ & Crystal::HAS_GRID);
  }
  dir_.Write("b.cell", "%BLOCK LATTICE_ABC\n 3 3 3\n 90 90 90\n%ENDBLOCK\n%BLOCK POSITIONS_FRAC\nSi 0 0 0\n%ENDBLOCK\n");
  // The density from its path, and from memory as that file.
  for (bool memory : {false, true}) {
    SCOPED_TRACE(memory);
    SceneHolder h(kFormatCastepDensity);
    const std::string path = dir_ / "b.charg_frm";
    EXPECT_EQ(memory ? simtest::ReadFromText(
                           list, [&](FILE *file, Scene &s) { return readCASTEPdensityStream(file, path, s); },
                           *h.scene)
                     : readCASTEPcellfile(path, *h.scene),
              0);
    EXPECT_TRUE(h.phase().contentFlags_ & Crystal::HAS_GRID);
    EXPECT_EQ(h.phase().sites_.size(), 1u);
    EXPECT_NEAR(h.phase().cell_.cellParam_[0], 3.0, 1e-5);
  }
}

TEST_F(CastepRead, NothingToRead) {
  SceneHolder h(kFormatCastepCell);
  EXPECT_EQ(ReadCell("task : energy\n", *h.scene), -1);
  EXPECT_EQ(readCASTEPcellfile(dir_ / "none.cell", *h.scene), -4);
}

// ---------------------------------------------------------------- XSF

const char *const kPrimitive = "PRIMVEC\n 0 2.5 2.5\n 2.5 0 2.5\n 2.5 2.5 0\n";

TEST_F(XsfRead, PrimitiveBlocksWinOverConventionalOnes) {
  const std::string text = std::string("CRYSTAL\n") + kPrimitive +
                           "CONVVEC\n 5 0 0\n 0 5 0\n 0 0 5\n"
                           "PRIMCOORD\n 2 1\n 14 0 0 0\n Si 1.25 1.25 1.25\n"
                           "CONVCOORD\n 1 1\n O 0 0 0\n";
  SceneHolder h(kFormatXsf);
  ASSERT_EQ(ReadXsf(dir_ / "a.xsf", text, *h.scene), 0);
  const Crystal &p = h.phase();
  EXPECT_EQ(p.title_, "XCrySDen XSF file");
  for (int k = 0; k < 3; k++) EXPECT_NEAR(p.cell_.cellParam_[k], 2.5 * std::sqrt(2.0), 1e-5);
  for (int k = 3; k < 6; k++) EXPECT_NEAR(p.cell_.cellParam_[k], 60.0, 1e-4);
  ASSERT_EQ(p.sites_.size(), 2u);
  EXPECT_STREQ(p.sites_[0]->symbol_, "Si");
  EXPECT_STREQ(p.sites_[1]->label_, "Si2");
  for (int k = 0; k < 3; k++) EXPECT_NEAR(p.sites_[1]->xyz_[k], 0.25, 1e-6);
}

TEST_F(XsfRead, ConventionalBlocksAlone) {
  SceneHolder h(kFormatXsf);
  const std::string text = "CRYSTAL\nCONVVEC\n 5 0 0\n 0 6 0\n 0 0 7\nCONVCOORD\n 1 1\n O 2.5 3 3.5\n";
  ASSERT_EQ(ReadXsf(dir_ / "a.xsf", text, *h.scene), 0);
  EXPECT_NEAR(h.phase().cell_.cellParam_[1], 6.0, 1e-5);
  for (int k = 0; k < 3; k++) EXPECT_NEAR(h.site(0).xyz_[k], 0.5, 1e-6);
}

// Atomic numbers name their element up to 118, beyond the element table.
TEST_F(XsfRead, AtomicNumbersBeyondTheElementTable) {
  SceneHolder h(kFormatXsf);
  const std::string text =
      "CRYSTAL\nCONVVEC\n 5 0 0\n 0 6 0\n 0 0 7\nCONVCOORD\n 3 1\n 103 0 0 0\n 106 0.5 0 0\n"
      " 118 0 0.5 0\n";
  ASSERT_EQ(ReadXsf(dir_ / "a.xsf", text, *h.scene), 0);
  ASSERT_EQ(h.phase().sites_.size(), 3u);
  EXPECT_STREQ(h.site(0).symbol_, "Lr");
  EXPECT_STREQ(h.site(1).symbol_, "Sg");
  EXPECT_STREQ(h.site(2).symbol_, "Og");
}

TEST_F(XsfRead, ForcesBecomeVectorsAndLabelsCount) {
  const std::string text = std::string("CRYSTAL\n") + kPrimitive +
                           "PRIMCOORD\n 5 1\n 26 0 0 0 0.1 0 0\n 26 1 1 1 0 0 0\n"
                           " O 0 0 1\n Os 0 1 0\n O 1 0 0\n";
  SceneHolder h(kFormatXsf);
  ASSERT_EQ(ReadXsf(dir_ / "a.xsf", text, *h.scene), 0);
  const Crystal &p = h.phase();
  ASSERT_EQ(p.sites_.size(), 5u);
  EXPECT_STREQ(p.sites_[0]->symbol_, "Fe");
  ASSERT_EQ(p.arrows_.size(), 1u);
  EXPECT_EQ(p.arrows_[0]->siteIds_, std::vector<int>{1});
  // Force (0.1, 0, 0) in fractional components of the primitive cell.
  EXPECT_NEAR(p.arrows_[0]->comp_[0], -0.02, 1e-6);
  EXPECT_NEAR(p.arrows_[0]->comp_[1], 0.02, 1e-6);
  EXPECT_NEAR(p.arrows_[0]->comp_[2], 0.02, 1e-6);
  // O does not continue the numbering of Os; Os continues that of O.
  const char *labels[] = {"Fe1", "Fe2", "O1", "Os2", "O2"};
  for (int i = 0; i < 5; i++) EXPECT_STREQ(p.sites_[i]->label_, labels[i]);
  EXPECT_GT(h.scene->style_.vectorScale_, 0.0f);
}

TEST_F(XsfRead, GridAndStructureShareAPhaseOnlyWhenTheirCellsAgree) {
  std::string grid = "BEGIN_BLOCK_DATAGRID_3D\n g\n BEGIN_DATAGRID_3D_a\n 3 3 3\n 0 0 0\n";
  std::string values;
  for (int i = 0; i < 27; i++) values += " " + std::to_string(i % 5);
  const std::string tail = values + "\n END_DATAGRID_3D\nEND_BLOCK_DATAGRID_3D\n";
  const std::string atoms = "PRIMCOORD\n 1 1\n Si 0 0 0\n";
  {
    SceneHolder h(kFormatXsf);
    const std::string text = std::string("CRYSTAL\n") + kPrimitive + atoms + grid +
                             " 0 2.5 2.5\n 2.5 0 2.5\n 2.5 2.5 0\n" + tail;
    ASSERT_EQ(ReadXsf(dir_ / "a.xsf", text, *h.scene), 0);
    EXPECT_EQ(h.phases(), 1u);
    EXPECT_EQ(h.phase().sites_.size(), 1u);
    EXPECT_TRUE(h.phase().contentFlags_ & Crystal::HAS_GRID);
  }
  SceneHolder h(kFormatXsf);
  const std::string text = std::string("CRYSTAL\n") + kPrimitive + atoms + grid +
                           " 5 0 0\n 0 5 0\n 0 0 5\n" + tail;
  ASSERT_EQ(ReadXsf(dir_ / "a.xsf", text, *h.scene), 0);
  ASSERT_EQ(h.phases(), 2u);
  EXPECT_TRUE(h.phase(0).sites_.empty());
  EXPECT_EQ(h.phase(1).title_, "XCrySDen XSF structure data");
  EXPECT_EQ(h.phase(1).sites_.size(), 1u);
  EXPECT_NEAR(h.phase(0).cell_.cellParam_[0], 5.0, 1e-5);
}

// A 3D data grid that is cut short, or whose counts its values do not
// fill, makes the file damaged; it once read as the structure alone.
TEST_F(XsfRead, GridsCutShortAreRefused) {
  const std::string head = std::string("CRYSTAL\n") + kPrimitive + "PRIMCOORD\n 1 1\n Si 0 0 0\n" +
                           "BEGIN_BLOCK_DATAGRID_3D\n g\n BEGIN_DATAGRID_3D_a\n";
  const std::string axes = " 0 0 0\n 0 2.5 2.5\n 2.5 0 2.5\n 2.5 2.5 0\n";
  std::string values;
  for (int i = 0; i < 27; i++) values += " " + std::to_string(i % 5) + (i % 9 == 8 ? "\n" : "");
  const std::string tail = " END_DATAGRID_3D\nEND_BLOCK_DATAGRID_3D\n";
  const std::string cases[] = {
      head + " 3 3 3\n" + axes + values.substr(0, values.size() - 6),
      head + " 3 3 3\n" + axes + values.substr(0, values.size() - 6) + tail,
      head + " 3 3 4\n" + axes + values + tail,
  };
  for (const std::string &text : cases) {
    SCOPED_TRACE(text);
    SceneHolder h(kFormatXsf);
    EXPECT_EQ(ReadXsf(dir_ / "a.xsf", text, *h.scene), -1);
  }
  SceneHolder h(kFormatXsf);
  ASSERT_EQ(readXSFfile(dir_.Write("a.xsf", head + " 3 3 3\n" + axes + values + tail), *h.scene), 0);
  EXPECT_TRUE(h.phase().contentFlags_ & Crystal::HAS_GRID);
}

TEST_F(XsfRead, MoleculeKeepsCartesianCoordinates) {
  SceneHolder h(kFormatXsf);
  const std::string text = "MOLECULE\nATOMS\n 8 0 0 0.12\n H 0 0.76 -0.47\n 1 0 -0.76 -0.47\n";
  ASSERT_EQ(ReadXsf(dir_ / "m.xsf", text, *h.scene), 0);
  EXPECT_LT(h.phase().cell_.latticeId_, 0);
  ASSERT_EQ(h.phase().sites_.size(), 3u);
  EXPECT_NEAR(h.site(1).xyz_[1], 0.76, 1e-6);
  EXPECT_STREQ(h.site(2).label_, "H2");
}

TEST_F(XsfRead, CountsTheFileCannotHold) {
  struct {
    const char *count;
    bool message;
  } cases[] = {{"2000000000 1", true}, {"500000 1", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.count);
    OutputCapture::out().clear();
    SceneHolder h(kFormatXsf);
    const std::string text = std::string("CRYSTAL\n") + kPrimitive + "PRIMCOORD\n " + c.count + "\n Si 0 0 0\n";
    EXPECT_EQ(ReadXsf(dir_ / "a.xsf", text, *h.scene), -1);
    EXPECT_EQ(OutputCapture::out().find("Number of Atoms out of range") != std::string::npos, c.message);
  }
}

}  // namespace

namespace {

// The sites and the cell of a read, for comparing two reads.
std::string Summary(const SceneHolder &h) {
  std::string s;
  char buf[160];
  for (unsigned long k = 0; k < h.phases(); k++) {
    const Crystal &p = h.phase(k);
    for (int i = 0; i < 6; i++) {
      std::snprintf(buf, sizeof buf, "%.6f ", p.cell_.cellParam_[i]);
      s += buf;
    }
    for (unsigned long i = 0; i < p.sites_.size(); i++) {
      const XSite &site = *p.sites_[i];
      std::snprintf(buf, sizeof buf, "\n%s %s %.6f %.6f %.6f", site.label_, site.symbol_, site.xyz_[0], site.xyz_[1],
                    site.xyz_[2]);
      s += buf;
    }
    std::snprintf(buf, sizeof buf, "\narrows %lu\n", p.arrows_.size());
    s += buf;
  }
  return s;
}

// XSF is free-format: blank lines and comment lines inside every block (the
// vectors, the count and atom lines of a coordinates block, the atoms of a
// molecule) read as the same file without them. They were once refused in
// a vector block, and a blank line ended a molecule's atoms, those after it
// lost.
TEST_F(XsfRead, BlankAndCommentLinesInsideBlocks) {
  const struct {
    const char *name, *plain, *spaced;
  } cases[] = {
      {"primitive", "CRYSTAL\nPRIMVEC\n 0 2.5 2.5\n 2.5 0 2.5\n 2.5 2.5 0\nPRIMCOORD\n 2 1\n Si 0 0 0\n Fe 1.25 1.25 1.25 0.1 0 0\n",
       "CRYSTAL\n\nPRIMVEC\n 0 2.5 2.5\n\n 2.5 0 2.5\n\n# between\n 2.5 2.5 0\n\nPRIMCOORD\n\n # count next\n 2 1\n\n"
       " Si 0 0 0\n\n\n Fe 1.25 1.25 1.25 0.1 0 0\n\n"},
      {"conventional", "CRYSTAL\nCONVVEC\n 5 0 0\n 0 6 0\n 0 0 7\nCONVCOORD\n 1 1\n O 2.5 3 3.5\n",
       "CRYSTAL\nCONVVEC\n\n 5 0 0\n   \n 0 6 0\n\t\n 0 0 7\nCONVCOORD\n# one atom\n 1 1\n# it\n O 2.5 3 3.5\n"},
      {"molecule", "MOLECULE\nATOMS\n 8 0 0 0.12\n H 0 0.76 -0.47\n 1 0 -0.76 -0.47\n",
       "MOLECULE\nATOMS\n\n 8 0 0 0.12\n\n H 0 0.76 -0.47\n# third\n\n 1 0 -0.76 -0.47\n\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SceneHolder plain(kFormatXsf), spaced(kFormatXsf);
    ASSERT_EQ(ReadXsf(dir_ / "p.xsf", c.plain, *plain.scene), 0);
    ASSERT_EQ(ReadXsf(dir_ / "s.xsf", c.spaced, *spaced.scene), 0) << IO::ReadProblem();
    EXPECT_EQ(Summary(spaced), Summary(plain));
  }
}

// A vector line of more than three numbers, or a block the file ends in
// among blank lines, is refused naming its line.
TEST_F(XsfRead, DamagedVectorLinesAreRefusedNamingTheLine) {
  const struct {
    const char *name, *text;
    long line;  // 0: the problem names no line
  } cases[] = {
      {"four numbers", "CRYSTAL\nPRIMVEC\n 0 2.5 2.5\n\n 2.5 0 2.5 1\n 2.5 2.5 0\nPRIMCOORD\n 1 1\n Si 0 0 0\n", 5},
      {"two numbers", "CRYSTAL\nPRIMVEC\n 0 2.5 2.5\n 2.5 0\n 2.5 2.5 0\nPRIMCOORD\n 1 1\n Si 0 0 0\n", 4},
      {"atoms cut", "CRYSTAL\nPRIMVEC\n 0 2.5 2.5\n 2.5 0 2.5\n 2.5 2.5 0\nPRIMCOORD\n 2 1\n Si 0 0 0\n\n\n", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SceneHolder h(kFormatXsf);
    IO::ClearReadProblem();
    EXPECT_EQ(ReadXsf(dir_ / "d.xsf", c.text, *h.scene), -1);
    if (c.line > 0)
      EXPECT_EQ(IO::ReadProblem().rfind("Line " + std::to_string(c.line) + ":", 0), 0u) << IO::ReadProblem();
    else
      EXPECT_FALSE(IO::ReadProblem().empty());
  }
  IO::ClearReadProblem();
}

}  // namespace
