// Sites, displacement parameters and magnetic moments of the CIF reader,
// and element symbols from labels.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "core/formats/CifTestUtil.h"
#include "core/formats/ElementFromLabel.h"
#include "core/model/XSite.h"
#include "core/util/Utf8.h"
#include "support/OutputCapture.h"

using ciftest::CifTest;
using ciftest::Read;

namespace {

// The sites, displacement parameters and moments the reader gives, with the shipped tables loaded.
class CifSites : public CifTest {};

}  // namespace

namespace {
const char *kCell = "data_x\n_cell_length_a 4\n_cell_length_b 5\n_cell_length_c 6\n";
}

TEST(ElementFromLabel, Labels) {
  struct Case {
    const char *label, *symbol;
    float charge;
  } cases[] = {
      {"Fe2+", "Fe", 2},  {"O(1)", "O", 0}, {"Ow12", "O", 0}, {"Wat", "O", 0}, {"WAT7", "O", 0},
      {"Hw1", "H", 0},    {"Ca", "Ca", 0},  {"1Si", "Si", 0}, {"C(12)", "C", 0}, {"O2-", "O", -2},
      {"CA1", "Ca", 0},   {"Os1", "Os", 0}, {"N", "N", 0},    {"c3", "C", 0},    {"Cl(a)", "Cl", 0},
      {"123", "", 0},     {"", "", 0},
      // Only a pair that names an element is a two-letter symbol, and
      // nothing after "(" counts (labels of real COD files).
      {"H(o1)", "H", 0},  {"Hh1", "H", 0},  {"Sl", "S", 0},   {"Dw", "D", 0},    {"Cg", "C", 0},
      {"Dz", "D", 0},     {"Oz", "O", 0},   {"Hn", "H", 0},   {"Ho1", "Ho", 0},  {"FE1", "Fe", 0},
      // Every water and hydroxyl prefix, and near misses.
      {"Oh1", "O", 0},    {"OH", "O", 0},   {"Ow", "O", 0},   {"OW3", "O", 0},   {"Oa", "O", 0},
      {"OA2", "O", 0},    {"Ob", "O", 0},   {"OB", "O", 0},   {"Oc", "O", 0},    {"OC1", "O", 0},
      {"Od", "O", 0},     {"OD", "O", 0},   {"Wat", "O", 0},  {"WAT1", "O", 0},  {"WaT", "W", 0},
      {"Wa", "W", 0},     {"Hi", "H", 0},   {"HI2", "H", 0},  {"Hw", "H", 0},    {"HW", "H", 0},
      {"Os", "Os", 0},    {"Oe", "O", 0},   {"Hf2", "Hf", 0}, {"He", "He", 0},   {"W", "W", 0},
      {"H", "H", 0},      {"O", "O", 0},    {"Wt", "W", 0},
  };
  for (const Case &c : cases) {
    XSite site;
    set_element_from_label(site, c.label, true);
    EXPECT_STREQ(site.symbol_, c.symbol) << c.label;
    EXPECT_FLOAT_EQ(site.charge_, c.charge) << c.label;
  }
  // Without the flag the charge is left alone.
  XSite site;
  set_element_from_label(site, "Fe3+", false);
  EXPECT_STREQ(site.symbol_, "Fe");
  EXPECT_FLOAT_EQ(site.charge_, 0.0f);
}

// Exactly the 118 element symbols and D, written "Xx", are symbols: of all
// texts of one and two bytes 119 pass.
TEST(ElementFromLabel, SymbolsAreExactlyTheElementsAndDeuterium) {
  int accepted = 0;
  for (int a = 1; a < 256; a++) {
    for (int b = 0; b < 256; b++) {
      const char text[3] = {static_cast<char>(a), static_cast<char>(b), '\0'};
      if (IsElementSymbol(text)) accepted++;
    }
  }
  EXPECT_EQ(accepted, 119);
  for (const char *yes : {"H", "D", "He", "C", "Fe", "Og", "Ts", "U", "W", "Lr"})
    EXPECT_TRUE(IsElementSymbol(yes)) << yes;
  for (const char *no : {"", "Fe1", "FE", "fe", "Xx", "J", "Q", "Fee", "Hh", "A", "T"})
    EXPECT_FALSE(IsElementSymbol(no)) << no;
}

TEST_F(CifSites, SiteLoopWithUncertaintiesOccupanciesAndIsotropicU) {
  Read r(std::string(kCell) +
         "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
         "_atom_site_fract_z\n_atom_site_occupancy\n_atom_site_U_iso_or_equiv\n"
         "Fe1 Fe3+ 0.1234(5) 0.25 -0.5(12) 0.5 0.0123(4)\n"
         "O1 O2- 1/3 2/3 0.75 ? ?\n");
  ASSERT_EQ(r.result, 0);
  ASSERT_EQ(r.phase().sites_.size(), 2u);
  const XSite &fe = r.site(0);
  EXPECT_STREQ(fe.label_, "Fe1");
  EXPECT_STREQ(fe.symbol_, "Fe");
  EXPECT_FLOAT_EQ(fe.charge_, 3.0f);
  EXPECT_FLOAT_EQ(fe.xyz_[0], 0.1234f);
  EXPECT_FLOAT_EQ(fe.xyzEsd_[0], 0.0005f);
  EXPECT_FLOAT_EQ(fe.xyz_[2], -0.5f);
  EXPECT_FLOAT_EQ(fe.xyzEsd_[2], 1.2f);
  EXPECT_FLOAT_EQ(fe.occupancy_, 0.5f);
  EXPECT_FLOAT_EQ(fe.isoDisp_, 0.0123f);
  EXPECT_EQ(r.phase().isoIsB_, 0);
  // Unknown values keep the defaults.
  EXPECT_FLOAT_EQ(r.site(1).xyz_[1], 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(r.site(1).occupancy_, 1.0f);
  EXPECT_FLOAT_EQ(r.site(1).isoDisp_, 1.0f);
  EXPECT_FLOAT_EQ(r.site(1).charge_, -2.0f);
}

TEST_F(CifSites, LabelsGiveElementsAndAreCutToTheField) {
  Read r(std::string(kCell) +
         "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
         "_atom_site_B_iso_or_equiv\nFe1 0 0 0 1.5\nSulfurLabel123 0.5 0.5 0.5 2\n");
  ASSERT_EQ(r.phase().sites_.size(), 2u);
  EXPECT_STREQ(r.site(0).symbol_, "Fe");
  EXPECT_STREQ(r.site(1).label_, "SulfurLabe");
  // "Su" names no element: only the first letter is taken.
  EXPECT_STREQ(r.site(1).symbol_, "S");
  EXPECT_EQ(r.phase().isoIsB_, 1);
}

TEST_F(CifSites, RowsOverSeveralLinesAndUnevenLoops) {
  // A row may run over lines. A loop whose values do not fill whole rows
  // (a word too many, a row one value short) leaves every value after the
  // fault in another column than its own: the block is refused, naming the
  // loop and its last row. Read one row per line, a row one value short
  // once took the occupancy 0 of the next column.
  Read split(std::string(kCell) +
             "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
             "Fe1\n 0.1 0.2\n 0.3\nO1 0.4 0.5 0.6 O2 0.7 0.8 0.9\n");
  ASSERT_EQ(split.phase().sites_.size(), 3u);
  EXPECT_FLOAT_EQ(split.site(0).xyz_[2], 0.3f);
  EXPECT_FLOAT_EQ(split.site(2).xyz_[0], 0.7f);
  const std::string header =
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "_atom_site_occupancy\n";
  const struct {
    std::string rows;
    const char *problem;
  } uneven[] = {
      {"Fe1 0.1 0.2 0.3 1 stray\nO1 0.4 0.5 0.6 1\n_journal_year 2000\n",
       "Line 12: data block x was not read: the loop of _atom_site_label holds 11 values, which make no whole rows "
       "of its 5 columns: its last row, row 3, has 1 value."},
      {"Fe1 0.1 0.2 0.3 1\nO1 0.4 0.5 0.6\nO2 0.7 0.8 0.9 0\nloop_\n_atom_type_symbol\nFe\nO\n",
       "Line 13: data block x was not read: the loop of _atom_site_label holds 14 values, which make no whole rows "
       "of its 5 columns: its last row, row 3, has 4 values."},
      // Any loop of the block: its values make no rows either.
      {"Fe1 0.1 0.2 0.3 1\nloop_\n_publ_author_name\n_publ_author_address\nSmith Here\nJones\n"
       "_journal_year 2000\n",
       "the loop of _publ_author_name holds 3 values"},
  };
  for (const auto &c : uneven) {
    SCOPED_TRACE(c.rows);
    IO::ClearReadProblem();
    Read r(std::string(kCell) + header + c.rows);
    EXPECT_EQ(r.result, -1);
    EXPECT_NE(IO::ReadProblem().find(c.problem), std::string::npos) << IO::ReadProblem();
  }
  IO::ClearReadProblem();
}

// A row one value short, read one row per line, takes the first word of
// the next line for its last column and drops the rest of that line. With
// a text column last, nothing after it refuses what comes out: O1 would be
// sulfur (the label S1 read as its type symbol) and S1 would be lost. The
// values decide here, not the wording of a later refusal.
TEST_F(CifSites, AShortRowLendsNoSiteTheValueOfTheNextRow) {
  const std::string loop =
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "_atom_site_type_symbol\nFe1 0.1 0.2 0.3 Fe\nO1 0.4 0.5 0.6\nS1 0.7 0.8 0.9 S\nO2 0.2 0.3 0.4 O\n";
  for (const char *after : {"_journal_year 2000\n", "loop_\n_atom_type_symbol\nFe\nO\nS\n"}) {
    SCOPED_TRACE(after);
    IO::ClearReadProblem();
    Read r(std::string(kCell) + loop + after);
    for (unsigned long p = 0; p < r.scene->phases_.size(); p++)
      for (unsigned long i = 0; i < r.phase(p).sites_.size(); i++)
        EXPECT_FALSE(std::string(r.site(i, p).label_) == "O1" && std::string(r.site(i, p).symbol_) != "O")
            << "O1 read as " << r.site(i, p).symbol_;
    EXPECT_EQ(r.result, -1);
    EXPECT_NE(IO::ReadProblem().find("the loop of _atom_site_label holds 19 values, which make no whole rows of its "
                                     "5 columns"),
              std::string::npos)
        << IO::ReadProblem();
  }
  IO::ClearReadProblem();
}

// Dummy sites (calc flag "dum": ring centroids, points of the geometry)
// are no atoms; the label rule once made carbon atoms of Cg1 and Cg2. They
// are left out, and named.
TEST_F(CifSites, DummySitesAreLeftOutAndNamed) {
  OutputCapture capture;
  Read r(std::string(kCell) +
         "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
         "_atom_site_calc_flag\nFe1 0.1 0.2 0.3 .\nCg1 0.5 0.5 0.5 dum\nO1 0.4 0.5 0.6 calc\nCg2 0 0 0.5 DUM\n"
         "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\nFe1 0.01\nO1 0.02\n");
  ASSERT_EQ(r.result, 0) << IO::ReadProblem();
  ASSERT_EQ(r.phase().sites_.size(), 2u);
  EXPECT_STREQ(r.site(0).label_, "Fe1");
  EXPECT_STREQ(r.site(1).label_, "O1");
  EXPECT_FLOAT_EQ(r.site(1).aniso_[0], 0.02f);
  EXPECT_NE(OutputCapture::out().find("Data block x: the sites Cg1, Cg2 are dummy sites (_atom_site_calc_flag dum), "
                                      "no atoms: left out."),
            std::string::npos)
      << OutputCapture::out();
}

TEST_F(CifSites, SiteLoopsInAnyPlaceOncePerBlock) {
  const std::string sites =
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "Fe1 0.1 0.2 0.3\n";
  const std::string aniso =
      "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n"
      "_atom_site_aniso_U_33\n_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n_atom_site_aniso_U_23\n"
      "Fe1 0.01 0.02 0.03(1) 0.004 -0.005 0.006\nXx9 1 1 1 1 1 1\n";
  const std::string other = "loop_\n_publ_author_name\n'A. Author'\n'B. Author'\n";
  // After other loops, with the displacement loop before the site loop.
  Read r(std::string(kCell) + other + aniso + sites);
  ASSERT_EQ(r.result, 0);
  ASSERT_EQ(r.phase().sites_.size(), 1u);
  EXPECT_EQ(r.phase().anisoPresent_, 1);
  EXPECT_EQ(r.phase().anisoKind_, 0);
  const float expect[6] = {0.01f, 0.02f, 0.03f, 0.004f, -0.005f, 0.006f};
  for (int k = 0; k < 6; k++) EXPECT_FLOAT_EQ(r.site(0).aniso_[k], expect[k]) << k;
  // A second site loop gives the tags of the first again: the block is
  // refused (its sites were once passed over without a word).
  IO::ClearReadProblem();
  Read twice(std::string(kCell) + sites +
             "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
             "O9 0 0 0\n");
  EXPECT_EQ(twice.result, -1);
  EXPECT_NE(IO::ReadProblem().find("_atom_site_label is given twice"), std::string::npos) << IO::ReadProblem();
  IO::ClearReadProblem();
}

// Loops are told by the tags they hold, not by their first one: database
// files put columns of other categories first.
TEST_F(CifSites, LoopsAreRecognisedByAnyOfTheirTags) {
  Read r(std::string(kCell) +
         "loop_\n_sm_coordination_number\n_atom_site_label\n_atom_site_fract_x\n"
         "_atom_site_fract_y\n_atom_site_fract_z\n"
         "12 Fe1 0.1 0.2 0.3\n6 O1 0.5 0.5 0.5\n"
         "loop_\n_sm_note\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n"
         "x O1 0.25\n");
  ASSERT_EQ(r.result, 0);
  ASSERT_EQ(r.phase().sites_.size(), 2u);
  EXPECT_STREQ(r.site(0).label_, "Fe1");
  EXPECT_FLOAT_EQ(r.site(1).xyz_[2], 0.5f);
  EXPECT_FLOAT_EQ(r.site(1).aniso_[0], 0.25f);
}

// Displacement rows find their sites by label in any order, the first,
// the 33rd and the 65th site included (labels whose addition enlarged the
// label index once went missing from it, and their rows were dropped), and
// a label given twice names its first site.
TEST_F(CifSites, DisplacementRowsInAnyOrderFindTheFirstSiteOfTheirLabel) {
  std::string text = std::string(kCell) +
                     "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                     "_atom_site_fract_z\n";
  const int n = 70;
  for (int i = 1; i <= n; i++) text += "C" + std::to_string(i) + " 0.1 0.2 0.3\n";
  text += "C1 0.5 0.5 0.5\n";  // the label again: a site of its own
  text += "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n";
  for (int i = n; i >= 1; i--) text += "C" + std::to_string(i) + " 0.0" + std::to_string(i) + "\n";
  Read r(text);
  ASSERT_EQ(r.result, 0);
  ASSERT_EQ(r.phase().sites_.size(), static_cast<unsigned long>(n + 1));
  for (int i = 1; i <= n; i++)
    EXPECT_FLOAT_EQ(r.site(static_cast<unsigned long>(i - 1)).aniso_[0],
                    std::stof("0.0" + std::to_string(i)))
        << "C" << i;
  EXPECT_FLOAT_EQ(r.site(n).aniso_[0], 0.0f);
}

TEST_F(CifSites, AnisotropicBValuesAreKeptAsU) {
  Read r(std::string(kCell) +
         "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
         "Fe1 0 0 0\nO1 0.5 0 0\n"
         "loop_\n_atom_site_aniso_label\n_atom_site_aniso_B_11\n_atom_site_aniso_B_33\n"
         "O1 0.7895683520871486 1.5791367041742972\n");
  ASSERT_EQ(r.phase().sites_.size(), 2u);
  // B_ij = 8 pi^2 U_ij.
  EXPECT_NEAR(r.site(1).aniso_[0], 0.01f, 1e-7);
  EXPECT_NEAR(r.site(1).aniso_[2], 0.02f, 1e-7);
  EXPECT_FLOAT_EQ(r.site(1).aniso_[1], 0.0f);
  EXPECT_FLOAT_EQ(r.site(0).aniso_[0], 0.0f);
  EXPECT_EQ(r.phase().anisoKind_, 0);
}

// A row that names no element is no site, and the rows after it are not
// to be dropped without a word: the block is refused. (It once ended the
// list silently.)
TEST_F(CifSites, RowsWithoutAnElementRefuseTheBlock) {
  IO::ClearReadProblem();
  Read r(std::string(kCell) +
         "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
         "Fe1 0 0 0\n123 0.5 0.5 0.5\nO1 0.2 0.2 0.2\n");
  EXPECT_EQ(r.result, -1);
  EXPECT_NE(IO::ReadProblem().find("row 2"), std::string::npos) << IO::ReadProblem();
  IO::ClearReadProblem();
  // A loop without coordinates lists no sites; the next one does.
  Read noX(std::string(kCell) + "loop_\n_atom_site_label\n_atom_site_type_symbol\nFe1 Fe\n"
           "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
           "O1 0.2 0.2 0.2\n");
  ASSERT_EQ(noX.phase().sites_.size(), 1u);
  EXPECT_STREQ(noX.site(0).label_, "O1");
}

TEST_F(CifSites, MomentsBecomeFractionalVectorsOnTheirSites) {
  Read r(std::string(kCell) +
         "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
         "O1 0 0 0\nFe1 0.5 0.5 0.5\n"
         "loop_\n_atom_site_moment.label\n_atom_site_moment.crystalaxis_x\n"
         "_atom_site_moment.crystalaxis_y\n_atom_site_moment.crystalaxis_z\n"
         "Fe1 2.0 0 3.0(2)\nXx 1 1 1\n");
  ASSERT_EQ(r.result, 0);
  ASSERT_EQ(r.phase().arrows_.size(), 2u);
  const AtomArrow &a = *r.phase().arrows_[0];
  EXPECT_FLOAT_EQ(a.comp_[0], 0.5f);
  EXPECT_FLOAT_EQ(a.comp_[1], 0.0f);
  EXPECT_FLOAT_EQ(a.comp_[2], 0.5f);
  ASSERT_EQ(a.siteIds_.size(), 1u);
  EXPECT_EQ(a.siteIds_[0], 2);
  // A label of no site: the vector stays, attached to nothing.
  EXPECT_TRUE(r.phase().arrows_[1]->siteIds_.empty());
  EXPECT_GT(r.scene->style_.vectorScale_, 0.0f);
}

// Sites that share a label take the rows of the displacement and moment
// loops of that label in order: the k-th row of the label goes to its k-th
// site (both rows once went to the first site, the second site kept
// zeros). Where rows and sites of a label differ in number, a note says so.
TEST_F(CifSites, RowsOfASharedLabelGoToItsSitesInOrder) {
  const std::string sites = std::string(kCell) +
                            "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                            "_atom_site_fract_z\nO1 0 0 0\nFe1 0.5 0.5 0.5\nO1 0.25 0.25 0.25\nO1 0.1 0.2 0.3\n";
  const std::string aniso = "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n";
  {
    OutputCapture capture;
    Read r(sites + aniso + "O1 0.01 0.02\nFe1 0.05 0.06\nO1 0.03 0.04\nO1 0.07 0.08\n");
    ASSERT_EQ(r.result, 0);
    EXPECT_FLOAT_EQ(r.site(0).aniso_[0], 0.01f);
    EXPECT_FLOAT_EQ(r.site(1).aniso_[1], 0.06f);
    EXPECT_FLOAT_EQ(r.site(2).aniso_[0], 0.03f);
    EXPECT_FLOAT_EQ(r.site(2).aniso_[1], 0.04f);
    EXPECT_FLOAT_EQ(r.site(3).aniso_[0], 0.07f);
    EXPECT_EQ(capture.out().find("do not match"), std::string::npos) << capture.out();
  }
  {
    // Fewer rows than sites of the label, and more rows than the one site
    // of another: said, and the rows that have a site are used.
    OutputCapture capture;
    Read r(sites + aniso + "O1 0.01 0.02\nFe1 0.05 0.06\nFe1 0.5 0.6\n");
    ASSERT_EQ(r.result, 0);
    EXPECT_FLOAT_EQ(r.site(0).aniso_[0], 0.01f);
    EXPECT_FLOAT_EQ(r.site(1).aniso_[0], 0.05f);
    EXPECT_FLOAT_EQ(r.site(2).aniso_[0], 0.0f);
    EXPECT_NE(capture.out().find("O1 (3 sites, 1 row)"), std::string::npos) << capture.out();
    EXPECT_NE(capture.out().find("Fe1 (1 site, 2 rows)"), std::string::npos) << capture.out();
  }
  {
    // Moments the same way.
    Read r(sites + "loop_\n_atom_site_moment.label\n_atom_site_moment.crystalaxis_x\n"
                   "_atom_site_moment.crystalaxis_y\n_atom_site_moment.crystalaxis_z\n"
                   "O1 4 0 0\nO1 0 5 0\n");
    ASSERT_EQ(r.result, 0);
    ASSERT_EQ(r.phase().arrows_.size(), 2u);
    ASSERT_EQ(r.phase().arrows_[1]->siteIds_.size(), 1u);
    EXPECT_EQ(r.phase().arrows_[0]->siteIds_[0], 1);
    EXPECT_EQ(r.phase().arrows_[1]->siteIds_[0], 3);
  }
}

// Cartesian coordinates without a transformation of the file's own are
// made fractional in the cell's standard orientation (a along x, b in the
// x-y plane), as ase reads them; they were once taken as fractions (Fe at
// 0.5 0 0.25 where ase gives 0.1262 0 0.0192). Their uncertainties go
// along.
TEST_F(CifSites, CartesianSitesWithoutTransformationReadAsAseReadsThem) {
  Read plain("data_fe\n_cell_length_a 3.9622\n_cell_length_b 5.1\n_cell_length_c 13.0\n"
             "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_Cartn_x\n_atom_site_Cartn_y\n"
             "_atom_site_Cartn_z\nFe1 Fe 0.5 0 0.25\n");
  ASSERT_EQ(plain.result, 0);
  // ase 3.22.1 on the same text
  EXPECT_NEAR(plain.site(0).xyz_[0], 0.12619252, 1e-6);
  EXPECT_NEAR(plain.site(0).xyz_[1], 0.0, 1e-7);
  EXPECT_NEAR(plain.site(0).xyz_[2], 0.01923077, 1e-6);

  Scene *scene = new Scene(1);
  scene->AddRef();
  ASSERT_EQ(readCIFfile(std::string(NORIX_TEST_DATA_DIR) + "formats/cif_cartesian/cartesian_triclinic.cif", *scene), 0);
  const Crystal &phase = *scene->phases_[0];
  std::ifstream expected(std::string(NORIX_TEST_DATA_DIR) + "formats/cif_cartesian/cartesian_ase.txt");
  std::string line;
  unsigned long i = 0;
  while (std::getline(expected, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string label;
    double f[3], su[3];
    in >> label >> f[0] >> f[1] >> f[2] >> su[0] >> su[1] >> su[2];
    ASSERT_LT(i, phase.sites_.size());
    const XSite &site = *phase.sites_[i++];
    EXPECT_STREQ(site.label_, label.c_str());
    for (int k = 0; k < 3; k++) {
      // ase wraps its coordinates into the cell.
      const double d = site.xyz_[k] - f[k];
      EXPECT_NEAR(d - std::round(d), 0.0, 2e-6) << label << " axis " << k;
      EXPECT_NEAR(site.xyzEsd_[k], su[k], 1e-8) << label << " axis " << k;
    }
  }
  EXPECT_EQ(i, 4u);
  Object::Release(scene);

  // Fractional and Cartesian columns in one loop cannot be one position.
  IO::ClearReadProblem();
  Read mixed(std::string(kCell) + "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_Cartn_y\n"
             "_atom_site_Cartn_z\nFe1 0.5 0 0.25\n");
  EXPECT_EQ(mixed.result, -1);
  EXPECT_NE(IO::ReadProblem().find("Cartesian"), std::string::npos) << IO::ReadProblem();
  IO::ClearReadProblem();
}

// A type symbol (or, without one, a label) whose letters begin with no
// element's symbol names no element; "Zz" once became Z and "Qq" Q, atoms
// without bonds. Charges, the isotopes D and T and the water and hydroxyl
// labels stay as real files use them. The type X (the dummy atom of other
// programs, and how this system writes a species it has no element for)
// is such a species, XX, as the VASP reader names one: this system's own
// CIF of one was refused.
TEST_F(CifSites, SymbolsFromWhichNoElementFollowsRefuseTheBlockNamingTheSite) {
  const struct {
    const char *label, *type;  // type null: no type-symbol column
    const char *symbol;        // null: refused
  } cases[] = {
      {"Fe1", "Fe3+", "Fe"}, {"D1", "D", "D"},     {"T1", "T", "T"},     {"O7", "Ow", "O"},
      {"W1", "Wat", "O"},    {"H2", "Hw", "H"},    {"Ca1", "CA", "Ca"},  {"X1", "O2-", "O"},
      {"Ow3", nullptr, "O"}, {"Wat12", nullptr, "O"}, {"T2", nullptr, "T"}, {"Sl1", nullptr, "S"},
      {"Zz1", "Zz", nullptr}, {"Fe1", "Qq", nullptr}, {"Fe1", "X", "XX"},    {"Fe1", "Xx", "XX"},
      {"Fe1", "J2+", nullptr}, {"Zz1", nullptr, nullptr}, {"Q12", nullptr, nullptr},
      {"Ee", nullptr, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.label) + " / " + (c.type ? c.type : "(no type symbol)"));
    std::string text = std::string(kCell) + "loop_\n_atom_site_label\n";
    if (c.type) text += "_atom_site_type_symbol\n";
    text += "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nO1 ";
    if (c.type) text += "O ";
    text += "0.1 0.2 0.3\n" + std::string(c.label) + " " + (c.type ? std::string(c.type) + " " : "") +
            "0.5 0.5 0.5\n";
    IO::ClearReadProblem();
    Read r(text);
    if (c.symbol) {
      ASSERT_EQ(r.result, 0) << IO::ReadProblem();
      ASSERT_EQ(r.phase().sites_.size(), 2u);
      EXPECT_STREQ(r.site(1).symbol_, c.symbol);
    } else {
      EXPECT_EQ(r.result, -1);
      const std::string &problem = IO::ReadProblem();
      EXPECT_NE(problem.find(std::string("site ") + c.label), std::string::npos) << problem;
      EXPECT_NE(problem.find("no element"), std::string::npos) << problem;
    }
  }
  IO::ClearReadProblem();
}

// Every file the program writes is UTF-8: a label of another encoding
// (Windows-1252 dashes and quotes, once copied into written CIFs that
// other readers refuse) refuses its block, naming the line; a UTF-8 label
// is cut to the label field between two characters, and a title of an
// older 8-bit encoding is made UTF-8.
TEST_F(CifSites, LabelsThatAreNotUtf8RefuseTheBlockNamingTheLine) {
  const std::string loop =
      "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
      "_atom_site_fract_z\n";
  for (const char *label : {"Fe\x96" "1", "O\x93" "a\x94", "Fe\xC3", "Fe\xE2\x80", "O\xC0\xAF", "O\xED\xA0\x80"}) {
    SCOPED_TRACE(label);
    IO::ClearReadProblem();
    // kCell is 4 lines; the loop header 6 more; the row is line 12.
    Read r(std::string(kCell) + loop + "O1 O 0 0 0\n" + label + " Fe 0.5 0.5 0.5\n");
    EXPECT_EQ(r.result, -1);
    EXPECT_NE(IO::ReadProblem().find("Line 12: "), std::string::npos) << IO::ReadProblem();
    EXPECT_NE(IO::ReadProblem().find("not UTF-8"), std::string::npos) << IO::ReadProblem();
  }
  IO::ClearReadProblem();
  // Two-byte letters: 11 bytes would split the last one.
  Read greek(std::string(kCell) + loop + "Fe\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4\xCE\xB5 Fe 0 0 0\n");
  ASSERT_EQ(greek.result, 0) << IO::ReadProblem();
  EXPECT_STREQ(greek.site(0).label_, "Fe\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4");
  EXPECT_TRUE(IsUtf8(greek.site(0).label_));
  Read title("data_x\xE9t\xE9\n_chemical_name_common 'Calcium \x96 carbonate'\n_cell_length_a 4\n"
             "_cell_length_b 5\n_cell_length_c 6\n" + loop + "Ca1 Ca 0 0 0\n");
  ASSERT_EQ(title.result, 0) << IO::ReadProblem();
  EXPECT_EQ(title.phase().title_, "Calcium \xE2\x80\x93 carbonate");
  Read block("data_x\xE9t\xE9\n_cell_length_a 4\n_cell_length_b 5\n_cell_length_c 6\n" + loop + "Ca1 Ca 0 0 0\n");
  ASSERT_EQ(block.result, 0) << IO::ReadProblem();
  EXPECT_EQ(block.phase().title_, "x\xC3\xA9t\xC3\xA9");
}

// A column the loop names exactly is the value it names, and a tag that
// only contains that name is not: macromolecular entries give
// "_atom_site.occupancy_esd" beside "_atom_site.occupancy" (such a loop was
// refused as two columns for one value), and an uncertainty column after a
// displacement or moment column took its place (U11 became its s.u.). A
// tag that is a name with "_esd" or "_su" after it is never the value. A
// loop that names no tag exactly still finds its columns by contained text.
TEST_F(CifSites, ColumnsNamedExactlyWinOverTagsThatContainTheirNames) {
  const std::string mm =
      "data_1abc\n_cell.length_a 10\n_cell.length_b 11\n_cell.length_c 12\n"
      "_symmetry.space_group_name_H-M 'P 21 21 21'\n"
      "loop_\n_atom_site.group_PDB\n_atom_site.id\n_atom_site.type_symbol\n_atom_site.label_atom_id\n"
      "_atom_site.Cartn_x\n_atom_site.Cartn_y\n_atom_site.Cartn_z\n_atom_site.Cartn_x_esd\n"
      "_atom_site.Cartn_y_esd\n_atom_site.Cartn_z_esd\n_atom_site.occupancy\n_atom_site.occupancy_esd\n"
      "_atom_site.B_iso_or_equiv\n_atom_site.B_iso_or_equiv_esd\n"
      "ATOM 1 N N 1 2 3 0.01 0.02 0.03 0.50 0.05 12.5 0.9\n"
      "ATOM 2 C CA 2 2.5 3.5 ? ? ? 1.00 ? 13.5 ?\n";
  {
    IO::ClearReadProblem();
    Read r(mm);
    ASSERT_EQ(r.result, 0) << IO::ReadProblem();
    ASSERT_EQ(r.phase().sites_.size(), 2u);
    EXPECT_FLOAT_EQ(r.site(0).occupancy_, 0.5f);
    EXPECT_FLOAT_EQ(r.site(0).isoDisp_, 12.5f);
    EXPECT_FLOAT_EQ(r.site(0).xyz_[0], 0.1f);
    EXPECT_NEAR(r.site(0).xyzEsd_[0], 0.001f, 1e-7f);
    EXPECT_FLOAT_EQ(r.site(1).occupancy_, 1.0f);
    // The first "_atom_site.label_" column is the label where none is
    // named "_atom_site.label" itself.
    EXPECT_STREQ(r.site(1).label_, "CA");
    EXPECT_STREQ(r.site(1).symbol_, "C");
  }
  const std::string sites = std::string(kCell) +
                            "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                            "_atom_site_fract_z\nFe1 0 0 0\n";
  const struct {
    const char *loop;
    float occupancy, u11, momentX;
  } cases[] = {
      // An uncertainty of the value, before or after it.
      {"loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_11_esd\nFe1 0.02 0.003\n",
       1, 0.02f, 0},
      {"loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11_su\n_atom_site_aniso_U_11\nFe1 0.003 0.02\n",
       1, 0.02f, 0},
      {"loop_\n_atom_site_moment.label\n_atom_site_moment.crystalaxis_x\n"
       "_atom_site_moment.crystalaxis_x_su\nFe1 2.0 0.1\n",
       1, 0, 0.5f},
      // An uncertainty alone is no value.
      {"loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11_esd\nFe1 0.003\n", 1, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.loop);
    IO::ClearReadProblem();
    Read r(sites + c.loop);
    ASSERT_EQ(r.result, 0) << IO::ReadProblem();
    EXPECT_FLOAT_EQ(r.site(0).aniso_[0], c.u11);
    if (c.momentX != 0) {
      ASSERT_EQ(r.phase().arrows_.size(), 1u);
      EXPECT_FLOAT_EQ(r.phase().arrows_[0]->comp_[0], c.momentX);
    }
  }
  // The site loop the same way: an occupancy uncertainty alone, or with
  // the "_su" of a newer dictionary, leaves the occupancy to its own
  // column; coordinate uncertainties of either name are read.
  const struct {
    const char *head, *row;
    float occupancy, suX;
  } siteCases[] = {
      {"_atom_site_occupancy_esd\n", "Fe1 0.1 0.2 0.3 0.05\n", 1.0f, 0},
      {"_atom_site_occupancy_su\n_atom_site_occupancy\n", "Fe1 0.1 0.2 0.3 0.05 0.75\n", 0.75f, 0},
      {"_atom_site_fract_x_su\n", "Fe1 0.1 0.2 0.3 0.004\n", 1.0f, 0.004f},
  };
  for (const auto &c : siteCases) {
    SCOPED_TRACE(c.head);
    IO::ClearReadProblem();
    Read r(std::string(kCell) + "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                                "_atom_site_fract_z\n" + c.head + c.row);
    ASSERT_EQ(r.result, 0) << IO::ReadProblem();
    EXPECT_FLOAT_EQ(r.site(0).occupancy_, c.occupancy);
    EXPECT_FLOAT_EQ(r.site(0).xyz_[0], 0.1f);
    EXPECT_FLOAT_EQ(r.site(0).xyzEsd_[0], c.suX);
  }
  IO::ClearReadProblem();
}

// A type symbol that names a mixture of elements ("0.648(4)Mn +
// 0.352(4)Fe") gives its site the first element; this once happened
// without a word. A note names the site, the symbol and what was taken.
// Symbols of one element with charges, in capitals, with a water suffix or
// a note in brackets are no mixtures.
TEST_F(CifSites, TypeSymbolsOfMixturesAreReadAsTheirFirstElementWithANote) {
  // The charge is that of the first part: the "+" that joins two parts is
  // none.
  const struct {
    const char *symbol, *element;
    float charge;
    bool noted;
  } cases[] = {
      {"'0.648(4)Mn + 0.352(4)Fe'", "Mn", 0, true}, {"Mn0.5Fe0.5", "Mn", 0, true}, {"Fe2+/Mn3+", "Fe", 2, true},
      {"Fe3+", "Fe", 3, false}, {"O2-", "O", -2, false}, {"FE", "Fe", 0, false}, {"Ow", "O", 0, false},
      {"Fe+3", "Fe", 1, false}, {"O2-(H2O)", "O", -2, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.symbol);
    OutputCapture capture;
    Read r(std::string(kCell) + "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
                                "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_occupancy\n"
                                "M1 " + c.symbol + " 0 0 0 0.9\nO1 O 0.5 0.5 0.5 1\n");
    ASSERT_EQ(r.result, 0);
    EXPECT_STREQ(r.site(0).symbol_, c.element);
    EXPECT_FLOAT_EQ(r.site(0).charge_, c.charge);
    const std::string &out = capture.out();
    EXPECT_EQ(out.find("mixture") != std::string::npos, c.noted) << out;
    if (c.noted) {
      std::string text = c.symbol;
      if (text[0] == '\'') text = text.substr(1, text.size() - 2);
      EXPECT_NE(out.find("site M1 is \"" + text + "\""), std::string::npos) << out;
      const std::string charge = c.charge != 0 ? " (charge +" + std::to_string(static_cast<int>(c.charge)) + ")" : "";
      EXPECT_NE(out.find(std::string("read as ") + c.element + charge + " with occupancy 0.9"), std::string::npos)
          << out;
    }
  }
}

// An entry of the macromolecular archive whose site loop gives uncertainty
// columns beside the occupancies, B values and coordinates (it was refused
// as two columns for one value) reads as gemmi reads it. The reference was
// made by tools/fixtures/make_cif_column_fixture.py.
TEST_F(CifSites, ArchiveEntryWithUncertaintyColumnsReadsAsGemmiReadsIt) {
  const std::string folder = ciftest::DataPath("cif_columns/");
  Scene *scene = new Scene(1);
  scene->AddRef();
  IO::ClearReadProblem();
  OutputCapture capture;
  ASSERT_EQ(readCIFfile(folder + "archive_esd.cif", *scene), 0) << IO::ReadProblem();
  const Crystal &phase = *scene->phases_[0];
  std::ifstream ref(folder + "archive_esd_gemmi.txt");
  std::string line;
  unsigned long i = 0;
  while (std::getline(ref, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string name, element;
    double x[3], occupancy, b;
    s >> name >> element >> x[0] >> x[1] >> x[2] >> occupancy >> b;
    SCOPED_TRACE(name);
    ASSERT_LT(i, phase.sites_.size());
    const XSite &site = *phase.sites_[i++];
    EXPECT_EQ(site.label_, name);
    EXPECT_EQ(site.symbol_, element);
    // The file's matrix to fractional coordinates holds six decimals.
    for (int k = 0; k < 3; k++) EXPECT_NEAR(site.xyz_[k], x[k], 5e-5) << k;
    EXPECT_NEAR(site.occupancy_, occupancy, 1e-6);
    EXPECT_NEAR(site.isoDisp_, b, 1e-5);
  }
  EXPECT_EQ(i, 5u);
  EXPECT_EQ(i, phase.sites_.size());
  EXPECT_EQ(phase.isoIsB_, 1);
  Object::Release(scene);
}
