// XTL crystal files: reading the keywords, the compact symbol and the atom
// lines, and writing the built atoms of a phase in P 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "core/commands/ExportData.h"
#include "core/document/ReadFile.h"
#include "core/formats/SimTestUtil.h"
#include "support/FileText.h"
#include "core/formats/XtlFile.h"
#include "core/model/ModelFixtures.h"
#include "core/model/IsoNotGiven.h"
#include "core/util/IO.h"
#include "support/OutputCapture.h"

namespace {

using simtest::SceneHolder;

class XtlFile : public simtest::SimTest {};

// Quartz-like cell with a monoclinic group written the way other programs
// write it (upper case, compact).
const char *kMonoclinic =
    "TITLE test phase\n"
    "DIMENSION 3\n"
    "CELL\n"
    "  5.100000   6.200000   7.300000  90.000000 101.500000  90.000000\n"
    "SYMMETRY NUMBER 14\n"
    "SYMMETRY LABEL  P21/C\n"
    "ATOMS\n"
    "NAME         X           Y           Z\n"
    "O1     0.100000   0.200000   0.300000\n"
    "Fe     0.500000   0.000000   0.250000   extra columns 1 2\n"
    "\n"
    "Si     0.250000   0.250000   0.250000\n"
    "EOF\n"
    "ATOMX\n";

TEST_F(XtlFile, ReadsKeywordsSymbolAndAtoms) {
  SceneHolder h(kFormatXtl);
  ASSERT_EQ(simtest::ReadFromText(kMonoclinic, readXTLstream, *h.scene), 0);
  const Crystal &p = h.phase();
  EXPECT_EQ(p.title_, "test phase");  // the blank after the keyword is none of it
  const float cell[6] = {5.1f, 6.2f, 7.3f, 90.0f, 101.5f, 90.0f};
  for (int k = 0; k < 6; k++) EXPECT_FLOAT_EQ(p.cell_.cellParam_[k], cell[k]);
  EXPECT_EQ(p.cell_.spgNumber_, 14);
  EXPECT_STREQ(p.cell_.spgName_, "P 1 21/c 1");
  // The blank line is passed over; a name keeps its digit in the symbol.
  ASSERT_EQ(p.sites_.size(), 3u);
  EXPECT_STREQ(h.site(0).label_, "O1");
  EXPECT_STREQ(h.site(0).symbol_, "O1");
  EXPECT_STREQ(h.site(1).symbol_, "Fe");
  EXPECT_FLOAT_EQ(h.site(1).xyz_[2], 0.25f);
  EXPECT_STREQ(h.site(2).label_, "Si");
}

// Compact labels as programs write them, in upper case.
TEST_F(XtlFile, CompactSymbols) {
  struct Case {
    const char *label;
    const char *angles;
    int number;
  } cases[] = {{"P1", "90 90 90", 1},       {"PNMA", "90 90 90", 62},
               {"FM-3M", "90 90 90", 225},  {"P63/MMC", "90 90 120", 194},
               {"P212121", "90 90 90", 19}, {"C2/C", "90 100 90", 15},
               {"R-3C", "90 90 120", 167},  {"I4_1/AMD", "90 90 90", 141}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    SceneHolder h(kFormatXtl);
    const std::string text = std::string("CELL\n5 5 7 ") + c.angles + "\nSYMMETRY LABEL  " +
                             c.label + "\n";
    ASSERT_EQ(simtest::ReadFromText(text, readXTLstream, *h.scene), 0) << h.phase().cell_.spgName_;
    EXPECT_EQ(h.phase().cell_.spgNumber_, c.number);
  }
}

// A file without the line of column heads starts its atoms at once: the
// first is read, not passed over as the heads.
TEST_F(XtlFile, AtomsWithoutColumnHeads) {
  SceneHolder h(kFormatXtl);
  ASSERT_EQ(simtest::ReadFromText("CELL\n4 4 4 90 90 90\nATOMS\nNa 0 0 0\nCl 0.5 0.5 0.5\nEOF\n", readXTLstream,
                                  *h.scene),
            0);
  ASSERT_EQ(h.phase().sites_.size(), 2u);
  EXPECT_STREQ(h.site(0).label_, "Na");
}

// A cell or atom line with a damaged number or a value too few is refused,
// naming its line: such atom lines were once passed over, losing the atom
// without a word.
TEST_F(XtlFile, DamagedLinesAreRefused) {
  const std::string head = "CELL\n4 4 4 90 90 90\nATOMS\nNAME X Y Z\nNa 0 0 0\n";
  struct Case {
    std::string text;
    const char *shown;
  } cases[] = {
      {head + "O --0.0 0 0\nEOF\n", "--0.0"},   {head + "O abc 0 0\nEOF\n", "abc"},
      {head + "O 0 - 0\nEOF\n", "\"-\""},       {head + "O 0 0 .\nEOF\n", "\".\""},
      {head + "O +-0.5 0 0\nEOF\n", "+-0.5"},   {head + "O 0.5 0.5\nEOF\n", "2 coordinates"},
      {head + "O\nEOF\n", "0 coordinates"},    {"CELL\n4 4 abc 90 90 90\n", "abc"},
      {"CELL\n4 4 4 90 90\n", "5 values"},      {"CELL\n4 4 1e39 90 90 90\n", "1e39"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    SceneHolder h(kFormatXtl);
    IO::ClearReadProblem();
    EXPECT_EQ(simtest::ReadFromText(c.text, readXTLstream, *h.scene), -1);
    EXPECT_NE(IO::ReadProblem().find("Line "), std::string::npos) << IO::ReadProblem();
    EXPECT_NE(IO::ReadProblem().find(c.shown), std::string::npos) << IO::ReadProblem();
  }
  IO::ClearReadProblem();
}

// Keywords are words in either case with any run of blanks or tabs after
// them, and every number takes each form of the number rule: each variant
// reads as the plain file does. Runs of blanks once lost the symbol (P 1
// instead of P 1 21/c 1), a tab after TITLE went into the title, lower-case
// keywords gave a 1 x 1 x 1 cell, and a cell line of long numbers was cut
// to five values.
TEST_F(XtlFile, LegalVariantsReadAsThePlainFile) {
  const std::string plain =
      "TITLE Test phase\nCELL\n5.1 6.2 7.3 90 101.5 90\nSYMMETRY NUMBER 14\nSYMMETRY LABEL P21/C\n"
      "ATOMS\nNAME X Y Z\nO1 0.1 0.2 0.3\nFe 0.5 0 0.25\nEOF\n";
  const std::string atoms = "ATOMS\nNAME X Y Z\nO1 0.1 0.2 0.3\nFe 0.5 0 0.25\nEOF\n";
  const std::string group = "SYMMETRY NUMBER 14\nSYMMETRY LABEL P21/C\n";
  const struct {
    const char *name;
    std::string text;
  } variants[] = {
      {"runs of blanks",
       "  TITLE    Test phase\n  CELL   \n   5.1    6.2  7.3   90  101.5   90   \nSYMMETRY   NUMBER   14\n"
       "SYMMETRY   LABEL    P21/C   \n   ATOMS  \n  NAME   X  Y  Z\n   O1    0.1  0.2    0.3  \n"
       "Fe 0.5 0 0.25\n   EOF   \n"},
      {"tabs",
       "TITLE\tTest phase\nCELL\t\n5.1\t6.2\t7.3\t90\t101.5\t90\nSYMMETRY\tNUMBER\t14\n"
       "SYMMETRY\tLABEL\tP21/C\nATOMS\nNAME\tX\tY\tZ\nO1\t0.1\t0.2\t0.3\nFe\t0.5\t0\t0.25\nEOF\t\n"},
      {"lower case",
       "title Test phase\ncell\n5.1 6.2 7.3 90 101.5 90\nsymmetry number 14\nsymmetry label p21/c\n"
       "atoms\nname x y z\nO1 0.1 0.2 0.3\nFe 0.5 0 0.25\neof\n"},
      {"mixed case", "Title Test phase\nCell\n5.1 6.2 7.3 90 101.5 90\nSymmetry Label P21/c\nAtoms\n"
                     "Name X Y Z\nO1 0.1 0.2 0.3\nFe 0.5 0 0.25\nEof\n"},
      {"exponents", "TITLE Test phase\nCELL\n5.1e0 0.62E+01 73e-1 9.00e1 1.015E2 9e1\n" + group +
                        "ATOMS\nNAME X Y Z\nO1 1e-1 2.0E-1 3e-1\nFe 5e-1 0e0 2.5E-1\nEOF\n"},
      {"integers and many digits",
       "TITLE Test phase\nCELL\n   5.1000000000000   6.2000000000000   7.3000000000000   90.0000000000000   "
       "101.5000000000000   90.0000000000000\n" +
           group + "ATOMS\nNAME X Y Z\nO1 0.1000000000000 0.2000000000000 0.3000000000000\nFe 0.5 0 "
                   "0.2500000000000\nEOF\n"},
      {"signs and no leading zero", "TITLE Test phase\nCELL\n+5.1 +6.2 +7.3 +90 +101.5 +90.\n" + group +
                                        "ATOMS\nNAME X Y Z\nO1 .1 +.2 0.3\nFe +.5 -0 .25\nEOF\n"},
      {"carriage returns", "TITLE Test phase\r\nCELL\r\n5.1 6.2 7.3 90 101.5 90\r\n" + group + atoms},
      {"number and label on one line",
       "TITLE Test phase\nCELL\n5.1 6.2 7.3 90 101.5 90\nSYMMETRY  NUMBER 14  LABEL P21/C\n" + atoms},
  };
  SceneHolder want(kFormatXtl);
  ASSERT_EQ(simtest::ReadFromText(plain, readXTLstream, *want.scene), 0);
  const Crystal &w = want.phase();
  ASSERT_EQ(w.sites_.size(), 2u);
  ASSERT_STREQ(w.cell_.spgName_, "P 1 21/c 1");
  for (const auto &v : variants) {
    SCOPED_TRACE(v.name);
    SceneHolder h(kFormatXtl);
    IO::ClearReadProblem();
    EXPECT_EQ(simtest::ReadFromText(v.text, readXTLstream, *h.scene), 0) << IO::ReadProblem();
    const Crystal &p = h.phase();
    EXPECT_EQ(p.title_, "Test phase");
    for (int k = 0; k < 6; k++) EXPECT_FLOAT_EQ(p.cell_.cellParam_[k], w.cell_.cellParam_[k]) << k;
    EXPECT_STREQ(p.cell_.spgName_, w.cell_.spgName_);
    EXPECT_EQ(p.cell_.spgNumber_, 14);
    EXPECT_EQ(p.sites_.size(), w.sites_.size());
    for (unsigned long i = 0; i < p.sites_.size() && i < w.sites_.size(); i++) {
      EXPECT_STREQ(p.sites_[i]->label_, w.sites_[i]->label_);
      EXPECT_STREQ(p.sites_[i]->symbol_, w.sites_[i]->symbol_);
      for (int k = 0; k < 3; k++) EXPECT_FLOAT_EQ(p.sites_[i]->xyz_[k], w.sites_[i]->xyz_[k]) << i << " " << k;
    }
  }
}

// Keywords are whole words: one inside another word, or not first on its
// line, is none (a title naming the cell, a keyword of the format this
// reader does not take); a word that is no number where one belongs is
// refused, naming its line, whatever the case and spacing of the keywords.
TEST_F(XtlFile, KeywordsAreWholeWordsAndDamagedWordsAreRefused) {
  SceneHolder h(kFormatXtl);
  ASSERT_EQ(simtest::ReadFromText("TITLE CELL of ATOMS\nSUPERCELL\n1 1 1\ncell\n4 4 4 90 90 90\n"
                                  "SYMMETRY LABELS P21/C\nSYMMETRY LABEL\tFM-3M\natoms\nNa 0 0 0\n"
                                  "EOF1 0.5 0.5 0.5\neof\n",
                                  readXTLstream, *h.scene),
            0)
      << IO::ReadProblem();
  EXPECT_EQ(h.phase().title_, "CELL of ATOMS");
  EXPECT_FLOAT_EQ(h.phase().cell_.cellParam_[0], 4.0f);
  EXPECT_EQ(h.phase().cell_.spgNumber_, 225);
  ASSERT_EQ(h.phase().sites_.size(), 2u);
  EXPECT_STREQ(h.site(1).label_, "EOF1");

  const struct {
    std::string text;
    const char *shown;
  } cases[] = {
      {"cell\n4\t4\t4x\t90 90 90\n", "Line 2: cell value 3 \"4x\""},
      {"Cell\n4 4 4 90 90 0x1p2\n", "Line 2: cell value 6 \"0x1p2\""},
      {"CELL\n4 4 4 90 90 9e\n", "Line 2: cell value 6 \"9e\""},
      {"atoms\nname x y z\nNa 0 0 1.2.3\neof\n", "Line 3: coordinate 3 \"1.2.3\""},
      {"atoms\nNa\t0\t0\t1D-1\neof\n", "Line 2: coordinate 3 \"1D-1\""},
      {"atoms\nNa 0 0 nan\neof\n", "Line 2: coordinate 3 \"nan\""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    SceneHolder d(kFormatXtl);
    IO::ClearReadProblem();
    EXPECT_EQ(simtest::ReadFromText(c.text, readXTLstream, *d.scene), -1);
    EXPECT_NE(IO::ReadProblem().find(c.shown), std::string::npos) << IO::ReadProblem();
  }
  IO::ClearReadProblem();
}

TEST_F(XtlFile, UnknownSymbolFailsAndKeepsWhatWasRead) {
  struct Case {
    const char *text;
    int result;
  } cases[] = {
      {"CELL\n4 4 4 90 90 90\nSYMMETRY LABEL  Q99\nATOMS\nNAME X Y Z\nNa 0 0 0\nEOF\n", -1},
      // A symbol word far longer than the cell's symbol field.
      {"SYMMETRY LABEL  P212121212121212121212121212121212121212121212121212121212121212121\n",
       -1},
      // No symbol line: the phase stays in P 1.
      {"CELL\n4 4 4 90 90 90\nATOMS\nNAME X Y Z\nNa 0 0 0\n", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    SceneHolder h(kFormatXtl);
    EXPECT_EQ(simtest::ReadFromText(c.text, readXTLstream, *h.scene), c.result);
    EXPECT_LT(std::strlen(h.phase().cell_.spgName_), sizeof h.phase().cell_.spgName_);
  }
  SceneHolder h(kFormatXtl);
  EXPECT_EQ(simtest::ReadFromText(cases[0].text, readXTLstream, *h.scene), -1);
  ASSERT_EQ(h.phase().sites_.size(), 1u);
  EXPECT_FLOAT_EQ(h.phase().cell_.cellParam_[0], 4.0f);
}

TEST_F(XtlFile, WrittenFileReadsBackInP1) {
  SceneHolder h(kFormatNative);
  Crystal *phase = new Crystal(3);
  phase->title_ = "salt";
  const float p[6] = {4.0f, 4.5f, 5.0f, 90.0f, 90.0f, 90.0f};
  for (int i = 0; i < 6; i++) phase->cell_.cellParam_[i] = p[i];
  phase->sites_.add(MakeSite("Na1", "Na", 0.0f, 0.0f, 0.0f));
  phase->sites_.add(MakeSite("Cl1", "Cl", 0.5f, 0.5f, 0.5f));
  h.scene->phases_.clear();
  h.scene->phases_.add(phase);
  h.scene->update_atom_type(false);
  h.scene->Build(nullptr, 0);
  ASSERT_EQ(phase->atoms_.size(), 9u);  // eight corners and the centre

  // The corners are one atom and its lattice translates: the P 1 file
  // holds each atom of the cell once.
  const std::string path = dir_ / "out.xtl";
  ASSERT_TRUE(export_data(EXPORT_XTL, 0, path, *h.scene, 0));
  const std::string text = ReadText(path);
  EXPECT_EQ(text.substr(0, 59),
            "TITLE salt\nCELL\n  4.000000   4.500000   5.000000  90.000000");
  EXPECT_NE(text.find("SYMMETRY LABEL  P1\nATOMS\nNAME         X           Y           Z\n"
                            "Na           "),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Cl           0.500000   0.500000   0.500000\n"), std::string::npos);

  SceneHolder back(kFormatXtl);
  ASSERT_EQ(readdata(kFormatXtl, path, 0, *back.scene), 0);
  const Crystal &b = back.phase();
  EXPECT_EQ(b.title_, "salt");  // as written
  EXPECT_EQ(b.cell_.spgNumber_, 1);
  EXPECT_FLOAT_EQ(b.cell_.cellParam_[1], 4.5f);
  ASSERT_EQ(b.sites_.size(), 2u) << text;
  EXPECT_STREQ(b.sites_[0]->label_, "Na");
  EXPECT_STREQ(b.sites_[1]->label_, "Cl");
  for (int k = 0; k < 3; k++) {
    EXPECT_NEAR(b.sites_[0]->xyz_[k], 0.0, 1e-6);
    EXPECT_NEAR(b.sites_[1]->xyz_[k], 0.5, 1e-6);
  }

  // An atom that is not shown is not written.
  for (unsigned long a = 0; a < phase->atoms_.size(); a++)
    if (phase->atoms_[a]->site_ == 1) phase->atoms_[a]->flags_ &= static_cast<unsigned short>(~XAtom::SHOWN);
  ASSERT_TRUE(export_data(EXPORT_XTL, 0, path, *h.scene, 0));
  SceneHolder hidden(kFormatXtl);
  ASSERT_EQ(readdata(kFormatXtl, path, 0, *hidden.scene), 0);
  ASSERT_EQ(hidden.phase().sites_.size(), 1u);
  EXPECT_STREQ(hidden.phase().sites_[0]->label_, "Na");
}

// The file holds positions only: the writer says once which written sites
// had an occupancy other than 1 or displacement values, which the file
// leaves out. A site that has neither is not named, nor is a site whose
// atoms are not written.
TEST_F(XtlFile, WriterSaysWhatTheFileCannotHold) {
  SceneHolder h(kFormatNative);
  Crystal *phase = new Crystal(3);
  const float p[6] = {4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f};
  for (int i = 0; i < 6; i++) phase->cell_.cellParam_[i] = p[i];
  XSite *na = MakeSite("Na1", "Na", 0.0f, 0.0f, 0.0f);
  na->occupancy_ = 0.5f;
  na->flags_ |= kSiteIsoNotGiven;
  XSite *cl = MakeSite("Cl1", "Cl", 0.5f, 0.5f, 0.5f);
  cl->flags_ |= kSiteIsoNotGiven;
  XSite *k = MakeSite("K1", "K", 0.5f, 0.0f, 0.0f);
  k->isoDisp_ = 0.8f;
  XSite *br = MakeSite("Br1", "Br", 0.0f, 0.5f, 0.0f);
  br->occupancy_ = 0.25f;
  phase->sites_.add(na);
  phase->sites_.add(cl);
  phase->sites_.add(k);
  phase->sites_.add(br);
  h.scene->phases_.clear();
  h.scene->phases_.add(phase);
  h.scene->update_atom_type(false);
  h.scene->Build(nullptr, 0);
  for (unsigned long a = 0; a < phase->atoms_.size(); a++)
    if (phase->atoms_[a]->site_ == 3) phase->atoms_[a]->flags_ &= static_cast<unsigned short>(~XAtom::SHOWN);
  const std::string path = dir_ / "out.xtl";
  {
    OutputCapture capture;
    ASSERT_TRUE(export_data(EXPORT_XTL, 0, path, *h.scene, 0));
    const std::string said = OutputCapture::out();
    EXPECT_NE(said.find("Occupancies and displacement parameters, which an XTL file cannot hold (it gives "
                        "positions only), were not written:\n  site 1 Na1: occupancy 0.5\n"
                        "  site 3 K1: displacement parameters\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("Cl1"), std::string::npos) << said;
    EXPECT_EQ(said.find("Br1"), std::string::npos) << said;
    EXPECT_EQ(said.find("Occupancies", said.find("Occupancies") + 1), std::string::npos) << said;
  }
  // Positions alone: nothing to say.
  na->occupancy_ = 1.0f;
  k->flags_ |= kSiteIsoNotGiven;
  OutputCapture capture;
  ASSERT_TRUE(export_data(EXPORT_XTL, 0, path, *h.scene, 0));
  EXPECT_EQ(OutputCapture::out().find("XTL file cannot hold"), std::string::npos) << OutputCapture::out();
}

// A drawing range beyond one cell draws many copies of each atom; the file
// holds the atoms of one cell window, each once (rock salt: 4 + 4).
TEST_F(XtlFile, WritesEachAtomOfTheCellOnce) {
  SceneHolder h(kFormatNative);
  Crystal *phase = new Crystal(3);
  const float p[6] = {4.26f, 4.26f, 4.26f, 90.0f, 90.0f, 90.0f};
  for (int i = 0; i < 6; i++) phase->cell_.cellParam_[i] = p[i];
  ASSERT_EQ(phase->cell_.setSpgNumber(225, 1), 225);
  phase->cell_.createSymmetryOP();
  phase->sites_.add(MakeSite("Co1", "Co", 0.0f, 0.0f, 0.0f));
  phase->sites_.add(MakeSite("O1", "O", 0.5f, 0.5f, 0.5f));
  for (int k = 0; k < 3; k++) {
    phase->range_[2 * k] = -0.5f;
    phase->range_[2 * k + 1] = 1.5f;
  }
  h.scene->phases_.clear();
  h.scene->phases_.add(phase);
  h.scene->update_atom_type(false);
  h.scene->Build(nullptr, 0);
  ASSERT_GT(phase->atoms_.size(), 8u);
  const std::string path = dir_ / "out.xtl";
  ASSERT_TRUE(export_data(EXPORT_XTL, 0, path, *h.scene, 0));
  SceneHolder back(kFormatXtl);
  ASSERT_EQ(readdata(kFormatXtl, path, 0, *back.scene), 0);
  const Crystal &b = back.phase();
  ASSERT_EQ(b.sites_.size(), 8u) << ReadText(path);
  int cobalt = 0;
  for (unsigned long i = 0; i < b.sites_.size(); i++) {
    cobalt += std::string(b.sites_[i]->symbol_) == "Co";
    for (unsigned long j = 0; j < i; j++) {
      double worst = 0;
      for (int k = 0; k < 3; k++) {
        double d = std::fabs(b.sites_[i]->xyz_[k] - b.sites_[j]->xyz_[k]);
        d -= std::floor(d + 0.5);
        worst = std::max(worst, std::fabs(d));
      }
      EXPECT_GT(worst, 1e-3) << i << " " << j;
    }
  }
  EXPECT_EQ(cobalt, 4);
}

}  // namespace
