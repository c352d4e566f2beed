// Reading CrystalMaker text files: structure, display settings and the
// keyword rules of the format.
#include <gtest/gtest.h>

#include <string>

#include "core/document/ReadFile.h"
#include "core/formats/CrystalMakerRead.h"
#include "core/formats/RecordTestUtil.h"
#include "core/util/IO.h"

namespace {

using simtest::SceneHolder;

class CrystalMakerRead : public simtest::SimTest {};

TEST_F(CrystalMakerRead, ReadsStructureAndDisplaySettings) {
  SceneHolder h(kFormatCrystalMaker);
  ASSERT_EQ(readCMfile(recordtest::FixturePath("nacl.cmtx"), *h.scene), 0);
  const Crystal &p = h.phase();
  EXPECT_EQ(p.title_, "Rock salt NaCl");
  EXPECT_EQ(p.cell_.spgNumber_, 225);
  EXPECT_FLOAT_EQ(p.cell_.cellParam_[0], 5.6402f);
  EXPECT_FLOAT_EQ(p.cell_.cellParam_[5], 90.0f);
  EXPECT_FLOAT_EQ(p.cell_.cellEsd_[2], 0.0003f);
  const float range[6] = {-0.05f, 1.05f, -0.10f, 1.10f, -0.15f, 1.15f};
  for (int i = 0; i < 6; i++) EXPECT_FLOAT_EQ(p.range_[i], range[i]) << i;

  // Two operators, appended in file order.
  ASSERT_EQ(p.cell_.ops_.size(), 2u);
  const MatrixD &op = *p.cell_.ops_[1];
  EXPECT_DOUBLE_EQ(op(0, 0), -1.0);
  EXPECT_DOUBLE_EQ(op(0, 3), 0.5);
  EXPECT_DOUBLE_EQ(op(1, 1), 1.0);
  EXPECT_DOUBLE_EQ(op(1, 3), 0.5);
  EXPECT_DOUBLE_EQ(op(2, 2), 1.0);

  // Sites, with the labels and uncertainties of the ERRS block.
  ASSERT_EQ(p.sites_.size(), 2u);
  EXPECT_STREQ(h.site(0).symbol_, "Na");
  EXPECT_STREQ(h.site(0).label_, "Na1a");
  EXPECT_STREQ(h.site(1).label_, "Cl1a");
  EXPECT_FLOAT_EQ(h.site(1).xyz_[2], 0.5f);
  EXPECT_FLOAT_EQ(h.site(0).xyzEsd_[2], 0.003f);
  EXPECT_FLOAT_EQ(h.site(1).xyzEsd_[0], 0.004f);

  // Bond specifications from BMAX.
  ASSERT_EQ(p.bondSpecs_.size(), 2u);
  const BondSpec &b = *p.bondSpecs_[1];
  EXPECT_STREQ(b.a1_, "Cl");
  EXPECT_STREQ(b.a2_, "Cl");
  EXPECT_FLOAT_EQ(b.maxLength_, 4.2f);
  EXPECT_EQ(b.minLength_, 0.0f);
  EXPECT_EQ(b.searchMode_, 0);
  EXPECT_EQ(b.boundaryMode_, 1);
  EXPECT_EQ(b.flags_, 4);

  // Display settings.
  const XStyle &s = h.scene->style_;
  EXPECT_EQ(s.modelKind_, 1);  // MODL 2
  EXPECT_FLOAT_EQ(s.bondRadius_, 0.15f);
  EXPECT_EQ(s.bondColour_[0], 128);
  EXPECT_EQ(s.bondColour_[2], 32);
  EXPECT_EQ(s.background_[1], 250);
  EXPECT_EQ(s.cellMode_, 1);

  // Atom types: fractions become bytes rounded (0.5 -> 128, 0.25 -> 64).
  ASSERT_EQ(h.scene->atomTypes_.size(), 2u);
  const Element &na = *h.scene->atomTypes_[0];
  EXPECT_STREQ(na.symbol_, "Na");
  EXPECT_FLOAT_EQ(na.radius_, 1.02f);
  EXPECT_EQ(na.colour_[0], 255);
  EXPECT_EQ(na.colour_[1], 128);
  EXPECT_EQ(na.colour_[2], 0);
  EXPECT_EQ(h.scene->atomTypes_[1]->colour_[2], 64);
  EXPECT_EQ(na.number_, 11);  // other properties from the element table
}

TEST_F(CrystalMakerRead, TheDispatcherKeepsTheFileBondsAndTypes) {
  SceneHolder h(kFormatCrystalMaker);
  ASSERT_EQ(readdata(kFormatCrystalMaker, recordtest::FixturePath("nacl.cmtx"), 0, *h.scene), 0);
  EXPECT_EQ(h.phase().bondSpecs_.size(), 2u);
  ASSERT_EQ(h.scene->atomTypes_.size(), 2u);
  EXPECT_FLOAT_EQ(h.scene->atomTypes_[1]->radius_, 1.81f);
  EXPECT_EQ(h.site(1).atomType_, 1);
}

struct SymbolCase {
  const char *lines;
  const char *spgName;  // "" when the read must fail
};

TEST_F(CrystalMakerRead, SymbolRecords) {
  const SymbolCase cases[] = {
      // LATC after SPGR changes only the lattice letter.
      {"CELL 5 6 7 90 90 90\nSPGR P m m m\nLATC C\n", "C m m m"},
      // SPGR after LATC replaces the whole symbol.
      {"CELL 5 6 7 90 90 90\nLATC C\nSPGR P m m m\n", "P m m m"},
      {"CELL 4 4 4 90 90 90\nSPGR P m 3 m\n", "P m -3 m"},
      // No symbol, or one the tables do not know: the read fails.
      {"CELL 4 4 4 90 90 90\nATOM\nNa Na1 0 0 0\n", ""},
      {"CELL 4 4 4 90 90 90\nSPGR Q 99 x y\nATOM\nNa Na1 0 0 0\n", ""},
      // Words longer than the symbol field are cut, not written past it.
      {"SPGR PPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP QQQQQQQQQQQQQQQQQQQQQQQQQQQQ R S\n", ""},
  };
  for (const SymbolCase &c : cases) {
    SCOPED_TRACE(c.lines);
    SceneHolder h(kFormatCrystalMaker);
    const int r = simtest::ReadFromText(c.lines, readCMstream, *h.scene);
    if (*c.spgName) {
      ASSERT_EQ(r, 0);
      EXPECT_STREQ(h.phase().cell_.spgName_, c.spgName);
    } else {
      EXPECT_EQ(r, -1);
    }
  }
}

// A keyword is the first word of its line: one inside other text is none.
// A label CELL1 once made its atom line a cell record, which lost that
// site and the ones after it; a title naming a block keyword opened the
// block.
TEST_F(CrystalMakerRead, KeywordsAreTheFirstWordOfTheirLine) {
  const char *text =
      "TITL NaCl TYPE ATOM test\nCe Ce1 0 0 0\nCELL 4 4 4 90 90 90\nSPGR P m 3 m\nATOM\nNa Na1 0 0 0\n"
      "Ce CELL1 0.5 0.5 0.5\nCl Cl1 0.5 0 0\n";
  SceneHolder h(kFormatCrystalMaker);
  ASSERT_EQ(simtest::ReadFromText(text, readCMstream, *h.scene), 0) << IO::ReadProblem();
  EXPECT_EQ(h.phase().title_, "NaCl TYPE ATOM test");
  EXPECT_TRUE(h.scene->atomTypes_.empty());
  ASSERT_EQ(h.phase().sites_.size(), 3u);
  EXPECT_STREQ(h.site(0).label_, "Na1");
  EXPECT_STREQ(h.site(1).label_, "CELL1");
  EXPECT_STREQ(h.site(2).label_, "Cl1");
  EXPECT_FLOAT_EQ(h.phase().cell_.cellParam_[0], 4.0f);
}

// Keywords with any run of blanks or tabs before and after them, and
// numbers in every form of the number rule, read as the plain file does. A
// tab after TITL once cut the title's first letter ("ock salt NaCl"), and a
// cell card of long numbers was cut to five values.
TEST_F(CrystalMakerRead, LegalVariantsReadAsThePlainFile) {
  const std::string plain =
      "TITL Rock salt NaCl\nCELL 5.6402 5.6402 5.6402 90.0 90.0 90.0\nERRC 0.0003 0.0003 0.0003 0 0 0\n"
      "SPGR P m 3 m\nLATC F\nBMAX Na Cl 3.1\nTYPE\nNa 1.02 1.0 0.5 0.0\nATOM\nNa Na1 0.0 0.0 0.0\n"
      "Cl Cl1 0.5 0.5 0.5\nERRS\nNa1a 0.001 0.002 0.003\n";
  const struct {
    const char *name;
    std::string text;
  } variants[] = {
      {"runs of blanks",
       "   TITL     Rock salt NaCl\n  CELL   5.6402    5.6402  5.6402   90.0 90.0   90.0   \n"
       "ERRC    0.0003 0.0003   0.0003 0 0    0\nSPGR    P   m   3    m\n  LATC     F\nBMAX   Na   Cl    3.1\n"
       "  TYPE  \n  Na   1.02   1.0   0.5   0.0\n ATOM \n   Na    Na1    0.0  0.0  0.0  \n"
       "Cl   Cl1  0.5   0.5 0.5\n  ERRS   \n  Na1a    0.001   0.002   0.003\n"},
      {"tabs", "TITL\tRock salt NaCl\nCELL\t5.6402\t5.6402\t5.6402\t90.0\t90.0\t90.0\n"
               "ERRC\t0.0003\t0.0003\t0.0003\t0\t0\t0\nSPGR\tP\tm\t3\tm\nLATC\tF\nBMAX\tNa\tCl\t3.1\n"
               "TYPE\t\nNa\t1.02\t1.0\t0.5\t0.0\nATOM\nNa\tNa1\t0.0\t0.0\t0.0\nCl\tCl1\t0.5\t0.5\t0.5\n"
               "ERRS\nNa1a\t0.001\t0.002\t0.003\n"},
      {"exponents", "TITL Rock salt NaCl\nCELL 5.6402e0 0.56402E1 56.402e-1 9e1 9.0E+01 900e-1\n"
                    "ERRC 3e-4 3.0E-4 0.3e-3 0e0 0 0\nSPGR P m 3 m\nLATC F\nBMAX Na Cl 3.1e0\nTYPE\n"
                    "Na 1.02E0 1e0 5e-1 0e0\nATOM\nNa Na1 0e0 0E0 0e+0\nCl Cl1 5e-1 0.5E0 50e-2\nERRS\n"
                    "Na1a 1e-3 2E-3 3.0e-3\n"},
      {"integers and many digits",
       "TITL Rock salt NaCl\nCELL 5.640200000000 5.640200000000 5.640200000000 90.00000000000 "
       "90.00000000000 90.00000000000\nERRC 0.0003000000000 0.0003000000000 0.0003000000000 0 0 0\n"
       "SPGR P m 3 m\nLATC F\nBMAX Na Cl 3.100000000000\nTYPE\nNa 1.02 1 0.5 0\nATOM\nNa Na1 0 0 0\n"
       "Cl Cl1 0.5000000000000 0.5000000000000 0.5000000000000\nERRS\nNa1a 0.001 0.002 0.003\n"},
      {"signs and no leading zero", "TITL Rock salt NaCl\nCELL +5.6402 5.6402 +5.6402 +90 90. +90.0\n"
                                    "ERRC .0003 +.0003 0.0003 -0 +0 0\nSPGR P m 3 m\nLATC F\nBMAX Na Cl +3.1\n"
                                    "TYPE\nNa +1.02 +1. .5 -0\nATOM\nNa Na1 -0 +0 0.\nCl Cl1 .5 +.5 +0.5\n"
                                    "ERRS\nNa1a .001 +.002 .003\n"},
  };
  SceneHolder want(kFormatCrystalMaker);
  ASSERT_EQ(simtest::ReadFromText(plain, readCMstream, *want.scene), 0) << IO::ReadProblem();
  const Crystal &w = want.phase();
  ASSERT_EQ(w.sites_.size(), 2u);
  ASSERT_EQ(w.cell_.spgNumber_, 225);
  for (const auto &v : variants) {
    SCOPED_TRACE(v.name);
    SceneHolder h(kFormatCrystalMaker);
    IO::ClearReadProblem();
    EXPECT_EQ(simtest::ReadFromText(v.text, readCMstream, *h.scene), 0) << IO::ReadProblem();
    const Crystal &p = h.phase();
    EXPECT_EQ(p.title_, "Rock salt NaCl");
    for (int k = 0; k < 6; k++) {
      EXPECT_FLOAT_EQ(p.cell_.cellParam_[k], w.cell_.cellParam_[k]) << k;
      EXPECT_FLOAT_EQ(p.cell_.cellEsd_[k], w.cell_.cellEsd_[k]) << k;
    }
    EXPECT_STREQ(p.cell_.spgName_, w.cell_.spgName_);
    EXPECT_EQ(p.cell_.spgNumber_, 225);
    EXPECT_EQ(p.bondSpecs_.size(), 1u);
    if (!p.bondSpecs_.empty()) {
      EXPECT_FLOAT_EQ(p.bondSpecs_[0]->maxLength_, 3.1f);
    }
    EXPECT_EQ(h.scene->atomTypes_.size(), 1u);
    if (!h.scene->atomTypes_.empty()) {
      EXPECT_FLOAT_EQ(h.scene->atomTypes_[0]->radius_, 1.02f);
      EXPECT_EQ(h.scene->atomTypes_[0]->colour_[1], 128);
    }
    EXPECT_EQ(p.sites_.size(), w.sites_.size());
    for (unsigned long i = 0; i < p.sites_.size() && i < w.sites_.size(); i++) {
      EXPECT_STREQ(p.sites_[i]->label_, w.sites_[i]->label_);
      EXPECT_STREQ(p.sites_[i]->symbol_, w.sites_[i]->symbol_);
      for (int k = 0; k < 3; k++) {
        EXPECT_FLOAT_EQ(p.sites_[i]->xyz_[k], w.sites_[i]->xyz_[k]) << i << " " << k;
        EXPECT_FLOAT_EQ(p.sites_[i]->xyzEsd_[k], w.sites_[i]->xyzEsd_[k]) << i << " " << k;
      }
    }
  }
}

// A word that is no number where one belongs is refused, naming its line,
// with tabs between the words as with blanks; numbers are decimal (a
// Fortran "D" exponent is none in these files).
TEST_F(CrystalMakerRead, DamagedWordsAreRefusedAcrossTabs) {
  const struct {
    std::string text;
    const char *shown;
  } cases[] = {
      {"SPGR P 1\nCELL\t4\t4\t1.2.3\t90\t90\t90\n", "Line 2: the cell value \"1.2.3\""},
      {"SPGR P 1\nCELL 4 4 4 90 90 9O\n", "Line 2: the cell value \"9O\""},
      {"SPGR P 1\nERRC 0.1 0.1 0.1 0 0 1D-3\n", "Line 2: the cell uncertainty value \"1D-3\""},
      {"SPGR P 1\nCELL 4 4 4 90 90 90\nATOM\nNa\tNa1\t0\t0\t0x1p-1\n", "Line 4: the atom value \"0x1p-1\""},
      {"SPGR P 1\nBRAD\t1e\n", "Line 2: the bond radius value \"1e\""},
      {"SPGR P 1\nTYPE\nNa 1.0 0.5 0.5 .\n", "Line 3: the atom type value \".\""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    SceneHolder h(kFormatCrystalMaker);
    IO::ClearReadProblem();
    EXPECT_EQ(simtest::ReadFromText(c.text, readCMstream, *h.scene), -1);
    EXPECT_NE(IO::ReadProblem().find(c.shown), std::string::npos) << IO::ReadProblem();
  }
  IO::ClearReadProblem();
}

// The keywords are capitals. One in other letters, as a record or where a
// block's row stands, is refused naming its line: "cell" once left the
// cell unread, "spgr" failed the read without a line, and "atom" after a
// block's keyword was read as a site. Labels and symbols that begin like a
// keyword stay rows.
TEST_F(CrystalMakerRead, KeywordsInOtherLettersAreRefusedNamingTheLine) {
  const std::string head = "TITL NaCl\nCELL 5.64 5.64 5.64 90 90 90\nSPGR F m 3 m\n";
  const struct {
    std::string text;
    const char *shown;
  } cases[] = {
      {"titl NaCl\nCELL 5.64 5.64 5.64 90 90 90\nSPGR F m 3 m\nATOM\nNa Na1 0 0 0\n", "Line 1: \"titl\""},
      {"TITL NaCl\n  cell\t5.64 5.64 5.64 90 90 90\nSPGR F m 3 m\nATOM\nNa Na1 0 0 0\n", "Line 2: \"cell\""},
      {"TITL NaCl\nCELL 5.64 5.64 5.64 90 90 90\nSpgr F m 3 m\nATOM\nNa Na1 0 0 0\n", "Line 3: \"Spgr\""},
      {head + "atom\nNa Na1 0 0 0\n", "Line 4: \"atom\" is the keyword ATOM"},
      {head + "ATOM\ncell 5.64 5.64 5.64 90 90 90\n", "Line 5: \"cell\""},
      {head + "ATOM\nNa Na1 0 0 0\nErrs\nNa1 0.1 0.1 0.1\n", "Line 6: \"Errs\""},
      {"Title NaCl\n" + head.substr(10) + "ATOM\nNa Na1 0 0 0\n", "Line 1: \"Title\" is the keyword TITL"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    SceneHolder h(kFormatCrystalMaker);
    IO::ClearReadProblem();
    EXPECT_EQ(simtest::ReadFromText(c.text, readCMstream, *h.scene), -1);
    EXPECT_EQ(IO::ReadProblem().rfind(c.shown, 0), 0u) << IO::ReadProblem();
  }
  IO::ClearReadProblem();
  // Rows whose first word begins like a keyword, with more than letters.
  SceneHolder h(kFormatCrystalMaker);
  ASSERT_EQ(simtest::ReadFromText(head + "ATOM\nNa Na1 0 0 0\nERRS\nCell1 0.1 0.1 0.1\n", readCMstream, *h.scene), 0)
      << IO::ReadProblem();
  EXPECT_STREQ(h.site(0).label_, "Cell1");
}

// Only a line that begins with SYMM is a symmetry card: the word inside a
// title adds no operator. Rows may be parted by blanks or commas.
TEST_F(CrystalMakerRead, SymmetryCardsBeginTheirLine) {
  const char *text =
      "TITL  Quartz SYMM test\nCELL 4 4 4 90 90 90\nSPGR P 1\nSYMM x y z\nSYMM -x+1/2, y+1/2, -z\nATOM\n"
      "Na Na1 0 0 0\n";
  SceneHolder h(kFormatCrystalMaker);
  ASSERT_EQ(simtest::ReadFromText(text, readCMstream, *h.scene), 0);
  ASSERT_EQ(h.phase().cell_.ops_.size(), 2u);
  const MatrixD &op = *h.phase().cell_.ops_[1];
  EXPECT_DOUBLE_EQ(op(0, 0), -1.0);
  EXPECT_DOUBLE_EQ(op(0, 3), 0.5);
  EXPECT_DOUBLE_EQ(op(2, 2), -1.0);
  EXPECT_EQ(h.phase().title_, "Quartz SYMM test");
}

TEST_F(CrystalMakerRead, BlockLinesAndComments) {
  // '#' lines and lines without a letter or digit are skipped, the line
  // that a block keyword reads at once included, and so are lines of a
  // keyword this reader does not take; ERRS lines beyond the sites are
  // ignored; a block keyword at the end of the file ends the read.
  const char *text =
      "SPGR P 1\nCELL 4 4 4 90 90 90\nATOM\n# O O9 0 0 0\nO  O1 0.1 0.2 0.3\n# O O2 0 0 0\n----\n"
      "O  O2 0.4 0.5 0.6\nVIEW 0 0 1\nERRS\nX1 0.01 0.02 0.03\nX2 0.04 0 0\nX3 0.1 0.1 0.1\nTYPE\n";
  SceneHolder h(kFormatCrystalMaker);
  ASSERT_EQ(simtest::ReadFromText(text, readCMstream, *h.scene), 0);
  ASSERT_EQ(h.phase().sites_.size(), 2u);
  EXPECT_STREQ(h.site(0).label_, "X1");
  EXPECT_STREQ(h.site(1).label_, "X2");
  EXPECT_FLOAT_EQ(h.site(1).xyzEsd_[0], 0.04f);
  EXPECT_FLOAT_EQ(h.site(1).xyz_[2], 0.6f);
  EXPECT_TRUE(h.scene->atomTypes_.empty());
}

// A row of the atom, uncertainty or type block that is no row (a value
// that is no number, a value too few) is refused, naming its line: such
// rows were once passed over, losing the site without a word.
TEST_F(CrystalMakerRead, DamagedRowsAreRefused) {
  const std::string head = "SPGR P 1\nCELL 4 4 4 90 90 90\nATOM\nCl Cl1 0.5 0.5 0.5\n";
  struct Case {
    std::string text;
    const char *shown;
  } cases[] = {
      {head + "Na Na1 abc 0.0 0.0\n", "abc"},
      {head + "Na Na1 0.0 0.0\n", "2 values"},
      {head + "Na Na1 0.0 0.0 0.0x\n", "0.0x"},
      {head + "Na Na1 0.0 1e39 0.0\n", "1e39"},
      {head + "Na Na1\n", "0 values"},
      {head + "ERRS\nCl1 0.01 -- 0.01\n", "--"},
      {head + "ERRS\nCl1 0.01\n", "1 values"},
      {head + "TYPE\nCl 1.8 0 1 +-1\n", "+-1"},
      {head + "TYPE\nCl 1.8 0 1\n", "3 values"},
      {"SPGR P 1\nCELL 4 4 abc 90 90 90\n", "abc"},
      {"SPGR P 1\nCELL 4 4 4 90 90\n", "5 values"},
      {"SPGR P 1\nERRC 0.1 0.1 0.1 0 0 -\n", "\"-\""},
      {"SPGR P 1\nBMAX Na Cl abc\n", "abc"},
      {"SPGR P 1\nBMAX Na Cl\n", "0 values"},
      {"SPGR P 1\nXYZR 0 1 0 1 0\n", "5 values"},
      {"SPGR P 1\nBNCL 128 64 .\n", "\".\""},
      {"SPGR P 1\nBRAD abc\n", "abc"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    SceneHolder h(kFormatCrystalMaker);
    IO::ClearReadProblem();
    EXPECT_EQ(simtest::ReadFromText(c.text, readCMstream, *h.scene), -1);
    EXPECT_NE(IO::ReadProblem().find("Line "), std::string::npos) << IO::ReadProblem();
    EXPECT_NE(IO::ReadProblem().find(c.shown), std::string::npos) << IO::ReadProblem();
  }
  IO::ClearReadProblem();
}

TEST_F(CrystalMakerRead, LongFieldsAreCutToTheirSize) {
  // Words longer than their fields are cut to them, the values after them
  // read; a line that begins with a long word of capitals is a keyword
  // line, and makes nothing.
  const std::string longName = "Na" + std::string(28, 'x');
  const std::string capitals(60, 'N');
  const std::string text = "SPGR P 1\nBMAX " + longName + " " + longName + " 2.5\nTYPE\n" + longName +
                           " 1.0 0.1 0.2 0.3\n" + capitals + " 1.0 0.1 0.2 0.3\nATOM\n" + longName + " " + longName +
                           " 0 0 0\n" + capitals + " " + capitals + " 0 0 0\n";
  SceneHolder h(kFormatCrystalMaker);
  ASSERT_EQ(simtest::ReadFromText(text, readCMstream, *h.scene), 0) << IO::ReadProblem();
  ASSERT_EQ(h.phase().bondSpecs_.size(), 1u);
  EXPECT_STREQ(h.phase().bondSpecs_[0]->a1_, "Naxxxxxxxx");
  EXPECT_FLOAT_EQ(h.phase().bondSpecs_[0]->maxLength_, 2.5f);
  ASSERT_EQ(h.phase().sites_.size(), 1u);
  EXPECT_STREQ(h.site(0).symbol_, "Na");
  EXPECT_STREQ(h.site(0).label_, "Naxxxx");
  ASSERT_EQ(h.scene->atomTypes_.size(), 1u);
  EXPECT_STREQ(h.scene->atomTypes_[0]->symbol_, "Nax");
}

}  // namespace
