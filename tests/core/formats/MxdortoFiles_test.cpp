// MXDORTO result files: "06" (cell with uncertainties, averaged coordinates
// in groups of up to four atoms) and "07" (cell from cosines, atoms by
// species).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/document/ReadFile.h"
#include "core/formats/MxdortoFiles.h"
#include "core/formats/SimTestUtil.h"

namespace {

using simtest::SceneHolder;

class MxdortoFiles : public simtest::SimTest {};

const char *kCell06 =
    " Cell dimensions (Angstrom, degree)\n"
    "I a  10.1234 (+-0.0020) alpha  90.100 (+-0.050)\n"
    "I b   9.8765 (+-0.0010) x beta  91.000 none\n"
    "I c   7.5000 plain gamma 120.000\n";

// A header, the lines it skips, then groups of four and two atoms.
const char *kBlock06 =
    "   AVERAGE COORDINATES, (STANDARD DEVIATIONS, A^2) AND EXPERIMENTAL ONES\n"
    " skipped\n"
    "Si1  0.1000 (0.0010) 0.1100 O1   0.2000 (0.0020) 0.2100 O2   0.3000 (0.0030) 0.3100 "
    "Na1  0.4000 (0.0040) 0.4100\n"
    "0.1200 (0.0012) 0.1 0.2200 (0.0022) 0.2 0.3200 (0.0032) 0.3 0.4200 (0.0042) 0.4\n"
    "0.1300 (0.0013) 0.1 0.2300 (0.0023) 0.2 0.3300 (0.0033) 0.3 0.4300 (0.0043) 0.4\n"
    "ca5  0.5000 (0.0050) 0.5100 o3   0.6000 (0.0060) 0.6100\n"
    "0.5200 (0.0052) 0.5 0.6200 (0.0062) 0.6 0.9 (0.9) 0.9 0.9 (0.9) 0.9\n"
    "0.5300 (0.0053) 0.5 0.6300 (0.0063) 0.6\n"
    "\n";

TEST_F(MxdortoFiles, CellWithUncertainties) {
  SceneHolder h(kFormatMxdorto);
  ASSERT_EQ(simtest::ReadFromText(kCell06, readMDAVEstream, *h.scene), 0);
  const UnitCell &c = h.phase().cell_;
  const float p[6] = {10.1234f, 9.8765f, 7.5f, 90.1f, 91.0f, 120.0f};
  const float su[6] = {0.002f, 0.001f, 0.0f, 0.05f, 0.0f, 0.0f};
  for (int k = 0; k < 6; k++) {
    EXPECT_FLOAT_EQ(c.cellParam_[k], p[k]) << k;
    EXPECT_FLOAT_EQ(c.cellEsd_[k], su[k]) << k;
  }
}

// A number that only the C conversions read ("0x1p2" was a length of 4)
// is one that cannot be read: the value stays as it was, as for any text.
TEST_F(MxdortoFiles, NumbersAreDecimalOnly) {
  SceneHolder h(kFormatMxdorto);
  const std::string cell =
      " Cell dimensions (Angstrom, degree)\n"
      "I a  0x1p2 (+-0.0020) alpha  nan (+-0.050)\n"
      "I b   9.8765 (+-0x1p-4) x beta  91.000 none\n"
      "I c   7.5000 plain gamma 0X78\n";
  ASSERT_EQ(simtest::ReadFromText(cell, readMDAVEstream, *h.scene), 0);
  const UnitCell &c = h.phase().cell_;
  const UnitCell fresh;
  EXPECT_EQ(c.cellParam_[0], fresh.cellParam_[0]);
  EXPECT_EQ(c.cellParam_[3], fresh.cellParam_[3]);
  EXPECT_EQ(c.cellParam_[5], fresh.cellParam_[5]);
  EXPECT_FLOAT_EQ(c.cellParam_[1], 9.8765f);
  EXPECT_EQ(c.cellEsd_[1], 0.0f);
  EXPECT_FLOAT_EQ(c.cellParam_[2], 7.5f);
}

TEST_F(MxdortoFiles, AtomGroupsAndRepeatedBlocks) {
  // The first block is replaced by the second header's block.
  const std::string text = std::string(kCell06) + kBlock06 +
                           " MD-derived average atomic coordinates in unit cell(s)\n"
                           " one\n two\n" +
                           (std::string(kBlock06).substr(std::string(kBlock06).find("Si1")));
  for (const std::string &file : {std::string(kCell06) + kBlock06, text}) {
    SceneHolder h(kFormatMxdorto);
    ASSERT_EQ(readdata(kFormatMxdorto, dir_.Write("md06.dat", file), 0, *h.scene), 0);
    const Crystal &p = h.phase();
    ASSERT_EQ(p.sites_.size(), 6u);
    const char *labels[] = {"Si1", "O1", "O2", "Na1", "ca5", "o3"};
    const char *symbols[] = {"Si", "O", "O", "Na", "Ca", "O"};
    for (int i = 0; i < 6; i++) {
      SCOPED_TRACE(i);
      EXPECT_STREQ(h.site(i).label_, labels[i]);
      EXPECT_STREQ(h.site(i).symbol_, symbols[i]);
      const float x = 0.1f * (i + 1);
      EXPECT_NEAR(h.site(i).xyz_[0], x, 1e-6);
      EXPECT_NEAR(h.site(i).xyz_[1], x + 0.02f, 1e-6);
      EXPECT_NEAR(h.site(i).xyz_[2], x + 0.03f, 1e-6);
      EXPECT_NEAR(h.site(i).xyzEsd_[0], 0.001f * (i + 1), 1e-7);
      EXPECT_NEAR(h.site(i).xyzEsd_[2], 0.001f * (i + 1) + 0.0003f, 1e-7);
    }
  }
}

TEST_F(MxdortoFiles, DispatchByName) {
  SceneHolder h(kFormatMxdorto);
  const std::string seven = "t,x\n1 1\nNa\n1\n\n\n\n" + std::string(20, ' ') +
                            "   4.00000   4.00000   4.00000   0.00000   0.00000   0.00000\n"
                            "no tensor\n   0.10000   0.20000   0.30000\n";
  ASSERT_EQ(readdata(kFormatMxdorto, dir_.Write("run07.dat", seven), 0, *h.scene), 0);
  EXPECT_STREQ(h.site(0).label_, "Na1");
  SceneHolder other(kFormatMxdorto);
  EXPECT_EQ(readdata(kFormatMxdorto, dir_.Write("run08.dat", seven), 0, *other.scene), -1);
}

std::string Seven(const char *cosines, bool tensor) {
  std::string s = "Quartz run, step 1000\n";
  s += "   7   2\n";
  s += "SI, O\n";
  s += "2\t4\n";
  s += "unused\nunused\nunused\n";
  s += std::string(20, ' ') + "   4.91300   4.91300   5.40500" + cosines + "\n";
  s += tensor ? " H-TENSOR\n1\n2\n3\n" : " plain\n";
  for (int i = 0; i < 6; i++) {
    char line[80];
    std::snprintf(line, sizeof line, "%10.5f%10.5f%10.5f%10.5f%10.5f%10.5f\n", 0.1 * (i + 1),
                  0.2, 0.3, 9.0, 9.0, 9.0);
    s += line;
  }
  s += "   0.99000   0.99000   0.99000\n";  // beyond the counts
  return s;
}

TEST_F(MxdortoFiles, SpeciesCellAndLabels07) {
  for (bool tensor : {false, true}) {
    SCOPED_TRACE(tensor);
    SceneHolder h(kFormatMxdorto);
    ASSERT_EQ(simtest::ReadFromText(Seven("   0.00000   0.00000  -0.50000", tensor), readHTENSORstream, *h.scene),
              0);
    const Crystal &p = h.phase();
    EXPECT_EQ(p.title_, "Quartz run");
    EXPECT_FLOAT_EQ(p.cell_.cellParam_[2], 5.405f);
    EXPECT_NEAR(p.cell_.cellParam_[3], 90.0, 1e-4);
    EXPECT_NEAR(p.cell_.cellParam_[4], 90.0, 1e-4);
    EXPECT_NEAR(p.cell_.cellParam_[5], 120.0, 1e-4);
    ASSERT_EQ(p.sites_.size(), 6u);
    const char *labels[] = {"Si1", "Si2", "O1", "O2", "O3", "O4"};
    for (int i = 0; i < 6; i++) {
      EXPECT_STREQ(h.site(i).label_, labels[i]);
      EXPECT_NEAR(h.site(i).xyz_[0], 0.1 * (i + 1), 1e-6);
      EXPECT_NEAR(h.site(i).xyz_[2], 0.3, 1e-6);
    }
    EXPECT_STREQ(h.site(0).symbol_, "Si");
    EXPECT_STREQ(h.site(5).symbol_, "O");
  }
}

TEST_F(MxdortoFiles, HostileCountsAndCosines07) {
  // A cosine outside [-1, 1] leaves the angle; huge counts stop at the end.
  std::string text = Seven("   0.00000   2.00000       nan", false);
  text.replace(text.find("2\t4"), 3, "2000000000\t4");
  SceneHolder h(kFormatMxdorto);
  ASSERT_EQ(simtest::ReadFromText(text, readHTENSORstream, *h.scene), 0);
  const Crystal &p = h.phase();
  EXPECT_FLOAT_EQ(p.cell_.cellParam_[4], 90.0f);
  EXPECT_FLOAT_EQ(p.cell_.cellParam_[5], 90.0f);
  EXPECT_EQ(p.sites_.size(), 7u);
  // More species named than counted, and a negative count.
  std::string few = Seven("   0.00000   0.00000   0.00000", false);
  few.replace(few.find("   7   2"), 8, "   7   9");
  few.replace(few.find("2\t4"), 3, "-3\t1");
  SceneHolder g(kFormatMxdorto);
  ASSERT_EQ(simtest::ReadFromText(few, readHTENSORstream, *g.scene), 0);
  ASSERT_EQ(g.phase().sites_.size(), 1u);
  EXPECT_STREQ(g.site(0).label_, "O1");
}

}  // namespace
