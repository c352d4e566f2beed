// AMC files of the mineral database: the hand-made fixtures, the column
// rules of the atom lines, the rhombohedral and origin-choice rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/formats/AmcRead.h"
#include "core/formats/SimTestUtil.h"
#include "core/math/Matrix4D.h"
#include "core/model/IsoNotGiven.h"
#include "core/util/IO.h"
#include "support/FileText.h"

namespace {

using simtest::SceneHolder;

std::string DbFixture(const std::string &name) {
  return std::string(NORIX_TEST_DATA_DIR) + "formats/db/" + name;
}

class AmcTest : public simtest::SimTest {
 protected:
  int Read(const std::string &text, SceneHolder &h) {
    return simtest::ReadFromText(text, readAMCstream, *h.scene);
  }
};

TEST_F(AmcTest, SpinelWithIsotropicU) {
  SceneHolder h(kFormatAmc);
  ASSERT_EQ(readAMCfile(DbFixture("spinel.amc"), *h.scene), 0);
  const Crystal &p = h.phase();
  EXPECT_EQ(p.title_, "Spinel");
  // The lines between title and cell line, comments left out.
  EXPECT_EQ(h.scene->comment_,
            "Hand-made test entry: magnesium aluminium oxide\nSecond line of free text, 2 numbers 3\n");
  EXPECT_FLOAT_EQ(p.cell_.cellParam_[0], 8.0832f);
  EXPECT_EQ(p.cell_.spgNumber_, 227);
  EXPECT_EQ(p.cell_.setting_, 1);
  EXPECT_EQ(p.isoIsB_, 0);
  EXPECT_EQ(p.anisoPresent_, 0);
  ASSERT_EQ(p.sites_.size(), 4u);
  // A blank under "occ" leaves the occupancy at 1 and gives the word to Uiso.
  EXPECT_FLOAT_EQ(p.sites_[0]->occupancy_, 1.0f);
  EXPECT_FLOAT_EQ(p.sites_[0]->isoDisp_, 0.0057f);
  EXPECT_FLOAT_EQ(p.sites_[1]->occupancy_, 0.95f);
  EXPECT_FLOAT_EQ(p.sites_[1]->isoDisp_, 0.0046f);
  EXPECT_STREQ(p.sites_[0]->symbol_, "Mg");
  EXPECT_STREQ(p.sites_[2]->symbol_, "O");
  // Water label, fractions.
  EXPECT_STREQ(p.sites_[3]->symbol_, "O");
  EXPECT_FLOAT_EQ(p.sites_[3]->xyz_[0], 0.25f);
  EXPECT_FLOAT_EQ(p.sites_[3]->xyz_[1], 0.75f);
  EXPECT_FLOAT_EQ(p.sites_[3]->occupancy_, 0.5f);
}

TEST_F(AmcTest, AnisotropicB) {
  SceneHolder h(kFormatAmc);
  ASSERT_EQ(readAMCfile(DbFixture("aniso.amc"), *h.scene), 0);
  const Crystal &p = h.phase();
  EXPECT_EQ(p.cell_.spgNumber_, 136);
  EXPECT_EQ(p.isoIsB_, 1);
  EXPECT_EQ(p.anisoKind_, 1);
  EXPECT_EQ(p.anisoPresent_, 1);
  ASSERT_EQ(p.sites_.size(), 2u);
  EXPECT_STREQ(p.sites_[0]->symbol_, "Ti");
  EXPECT_FLOAT_EQ(p.sites_[1]->charge_, -2.0f);
  EXPECT_FLOAT_EQ(p.sites_[1]->isoDisp_, 0.61f);
  EXPECT_FLOAT_EQ(p.sites_[1]->aniso_[2], 0.0123f);
  EXPECT_FLOAT_EQ(p.sites_[1]->aniso_[3], -0.003f);
}

TEST_F(AmcTest, ColumnTable) {
  Crystal phase(3);
  AMCColumns c;
  parseAMCcolumns(phase, "atom   x    y    z   occ  Uiso", c);
  EXPECT_TRUE(c.present[AMC_ATOM] && c.present[AMC_X] && c.present[AMC_OCC] && c.present[AMC_UISO]);
  EXPECT_FALSE(c.present[AMC_BISO] || c.present[AMC_B11] || c.present[AMC_U11]);
  EXPECT_EQ(c.position[AMC_ATOM], 3);
  EXPECT_EQ(c.position[AMC_OCC], 23);
  EXPECT_EQ(c.position[AMC_UISO], 29);
  EXPECT_EQ(phase.isoIsB_, 0);
  parseAMCcolumns(phase, "atom x y z Uiso Biso", c);
  EXPECT_EQ(phase.isoIsB_, 1);  // Biso wins

  // A line that ends before a column stops there.
  parseAMCcolumns(phase, "atom   x    y    z   occ  Uiso", c);
  XSite site;
  parseAMCatomLine("Fe3+  0.1  0.2  0.3", c, site);
  EXPECT_STREQ(site.symbol_, "Fe");
  EXPECT_FLOAT_EQ(site.charge_, 3.0f);
  EXPECT_FLOAT_EQ(site.xyz_[2], 0.3f);
  EXPECT_FLOAT_EQ(site.occupancy_, 1.0f);
  EXPECT_FLOAT_EQ(site.isoDisp_, 1.0f);
}

TEST_F(AmcTest, RhombohedralAxesWhenTheEdgesAgree) {
  SceneHolder rh(kFormatAmc);
  ASSERT_EQ(Read("Calcite\n 6.375 6.375 6.375 46.08 46.08 46.08 R-3c\natom x y z\nCa 0 0 0\n", rh), 0);
  EXPECT_EQ(rh.phase().cell_.spgNumber_, 167);
  EXPECT_EQ(rh.phase().cell_.setting_, 2);
  SceneHolder hex(kFormatAmc);
  ASSERT_EQ(Read("Calcite\n 4.99 4.99 17.06 90 90 120 R-3c\natom x y z\nCa 0 0 0\n", hex), 0);
  EXPECT_EQ(hex.phase().cell_.spgNumber_, 167);
  EXPECT_EQ(hex.phase().cell_.setting_, 1);
}

TEST_F(AmcTest, OriginShiftOfTheSecondOriginChoice) {
  // The shift between the two origin choices of F d -3 m, from the tables.
  UnitCell probe;
  ASSERT_GT(probe.setStandardName("F d -3 m", 1), 0);
  ASSERT_EQ(probe.setting_, 1);
  Matrix4D A, B;
  probe.CalcTransformMatrix(A, B, 2);
  double t[3];
  for (int k = 0; k < 3; k++) t[k] = B(k, 3);
  EXPECT_NEAR(std::fabs(t[0]), 0.125, 1e-12);
  char shift[80];
  std::snprintf(shift, sizeof shift, "%.6f %.6f %.6f\n", t[0], t[1], t[2]);
  const std::string head = "Diamond\n 3.567 3.567 3.567 90 90 90 Fd-3m\n";
  const std::string tail = "atom x y z\nC 0 0 0\n";

  SceneHolder second(kFormatAmc);
  ASSERT_EQ(Read(head + shift + tail, second), 0);
  EXPECT_EQ(second.phase().cell_.setting_, 2);
  for (int k = 0; k < 3; k++) EXPECT_DOUBLE_EQ(second.phase().cell_.fromStd_(k, 3), 0.0);
  ASSERT_EQ(second.phase().sites_.size(), 1u);

  // Any other shift stays in the setting transformation.
  SceneHolder other(kFormatAmc);
  ASSERT_EQ(Read(head + "0.25 0 0\n" + tail, other), 0);
  EXPECT_EQ(other.phase().cell_.setting_, 1);
  EXPECT_DOUBLE_EQ(other.phase().cell_.fromStd_(0, 3), 0.25);
}

TEST_F(AmcTest, Failures) {
  const char *const bad[] = {
      "",                                                      // nothing
      "Title only\nsome text\n",                               // no cell line, no sites
      "X\n 5 5 5 90 90 90 Zz-9\natom x y z\nSi 0 0 0\n",       // unknown group
  };
  const int expected[] = {-1, -1, -1};
  for (int i = 0; i < 3; i++) {
    SceneHolder h(kFormatAmc);
    EXPECT_EQ(Read(bad[i], h), expected[i]) << bad[i];
  }
}

// Atom lines cut short, values that are no numbers, and header words that
// name no column are refused: before, a cut line gave a site at the origin,
// and unknown header words let the anisotropic values go unread or shift
// onto the wrong columns.
TEST_F(AmcTest, DamagedTablesAreRefused) {
  const std::string text = ReadText(DbFixture("aniso.amc"));
  const size_t o = text.find("O2-");
  const struct {
    const char *what;
    std::string text;
  } cases[] = {
      {"cut after a label", text.substr(0, text.find("Ti1") + 5)},
      {"cut before z", text.substr(0, o + std::string("O2-     0.30480    0.30480").size())},
      {"a coordinate that is no number", ReplacedAfter(text, "O2-", "0.30480", "    nan")},
      {"an isotropic value beyond a float", ReplacedAfter(text, "O2-", "0.61", "1e99")},
      {"an anisotropic value that is no number", ReplacedAfter(text, "O2-", "-0.00300", "       x")},
      {"header words that name no column",
       ReplacedAfter(text, "Biso", "B(1,1)", "B(2147483647,2147483647)")},
      {"a header word before known ones", ReplacedAfter(text, "atom", " z ", " z foo ")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.text.empty());
    IO::ClearReadProblem();
    SceneHolder h(kFormatAmc);
    EXPECT_EQ(Read(c.text, h), -1);
    EXPECT_FALSE(IO::ReadProblem().empty());
  }
  IO::ClearReadProblem();
  // A line that stops after z is whole: the later columns are left empty.
  SceneHolder h(kFormatAmc);
  ASSERT_EQ(Read(text + "Ti2     0.50000    0.50000    0.50000\n", h), 0);
  EXPECT_EQ(h.phase().sites_.size(), 3u);
}

// The values of an atom line go to the header's columns in the header's
// order, whatever their width; a line of fewer values leaves columns
// blank only where each value stands under its column's name, and a line
// of more values than columns is refused. Before, values were placed by
// the character at each column's position: numbers of another width than
// the names went to the wrong column or none (an occupancy of 0.0057 and
// no displacement value), a value after the last column was dropped, and
// a header that named occ after Uiso read each into the other.
TEST_F(AmcTest, AtomLineValuesGoToTheirColumns) {
  const std::string head = "Spinel\n 8.0832 8.0832 8.0832 90 90 90 Fd-3m\n";
  const std::string header = "atom        x          y          z         occ       Uiso\n";
  const struct {
    const char *what;
    std::string columns, row;
    float occ, iso;  // iso 0: the file gives none; occ 0: refused
  } cases[] = {
      {"narrower numbers", header, "Mg .125 .125 .125 0.5 .0057", 0.5f, 0.0057f},
      {"wider numbers", header, "Mg      0.1250000  0.1250000  0.1250000 0.500000000  0.0057000", 0.5f, 0.0057f},
      {"tabs between the values", header, "Mg\t.125\t.125\t.125\t0.5\t.0057", 0.5f, 0.0057f},
      {"numbers run right", header, "Mg               .12500     .12500     .12500     .50000     .00570", 0.5f,
       0.0057f},
      {"occupancy blank under its column", header, "Mg       .12500     .12500     .12500                .0057",
       1.0f, 0.0057f},
      {"displacement blank under its column", header, "Mg       .12500     .12500     .12500       .95", 0.95f,
       0.0f},
      {"the columns in another order", "atom x y z Uiso occ\n", "Mg .125 .125 .125 .0057 0.5", 0.5f, 0.0057f},
      {"a value under no column name", header, "Mg .125 .125 .125 .0057", 0.0f, 0.0f},
      // (the character at the position of "occ" in this header is a digit
      // of z, and a blank stands at that of "Uiso": the value of the
      // displacement was taken for the occupancy)
      {"a blank column under a header of narrower names", "atom x y z occ Uiso\n",
       "Mg       .12500     .12500     .12500                .0057", 0.0f, 0.0f},
      {"a value between two column names", header, "Mg       .12500     .12500     .12500           .0057", 0.0f,
       0.0f},
      {"a value more than the columns", header, "Mg .125 .125 .125 0.5 .0057 7", 0.0f, 0.0f},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    IO::ClearReadProblem();
    SceneHolder h(kFormatAmc);
    const int r = Read(head + c.columns + c.row + "\n", h);
    if (c.occ == 0.0f) {
      EXPECT_EQ(r, -1);
      EXPECT_EQ(IO::ReadProblem().rfind("Line 4: ", 0), 0u) << IO::ReadProblem();
      continue;
    }
    ASSERT_EQ(r, 0) << IO::ReadProblem();
    ASSERT_EQ(h.phase().sites_.size(), 1u);
    const XSite &site = *h.phase().sites_[0];
    EXPECT_FLOAT_EQ(site.xyz_[2], 0.125f);
    EXPECT_FLOAT_EQ(site.occupancy_, c.occ);
    EXPECT_EQ((site.flags_ & kSiteIsoNotGiven) != 0, c.iso == 0.0f);
    if (c.iso != 0.0f) {
      EXPECT_FLOAT_EQ(site.isoDisp_, c.iso);
    }
  }
  IO::ClearReadProblem();
}

}  // namespace
