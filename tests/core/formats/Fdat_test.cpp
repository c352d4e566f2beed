// Fixed-column FDAT and CSD files: the hand-made fixtures and the header
// rules on small files.
#include <gtest/gtest.h>

#include <string>

#include "core/formats/FdatRead.h"
#include "core/formats/SimTestUtil.h"
#include "core/util/IO.h"
#include "support/FileText.h"

namespace {

using simtest::SceneHolder;

std::string DbFixture(const std::string &name) {
  return std::string(NORIX_TEST_DATA_DIR) + "formats/db/" + name;
}

// Line 1 of a file: text, then the two counts in columns 45-50, the cell
// and coordinate flags in 57 and 59 and the space-group number in 65-67.
std::string Header(const std::string &text, const char *counts, char cellFlag, char atomFlag,
                   const char *number) {
  std::string h = text;
  h.resize(44, ' ');
  h += counts;       // 45-50
  h += "      ";     // 51-56
  h += cellFlag;     // 57
  h += ' ';
  h += atomFlag;     // 59
  h += "     ";      // 60-64
  h += number;       // 65-67
  return h + "\n";
}

class FdatTest : public simtest::SimTest {};

TEST_F(FdatTest, FdatFile) {
  SceneHolder h(kFormatFdat);
  ASSERT_EQ(readFDATfile(DbFixture("sample.fdt"), *h.scene), 0);
  const Crystal &p = h.phase();
  EXPECT_EQ(p.title_, "FDAT File");
  const float cell[6] = {12.3456f, 7.891f, 10.234f, 90.0f, 105.5f, 90.0f};
  const float esd[6] = {0.0012f, 0.005f, 0.007f, 0.0f, 0.012f, 0.0f};
  for (int k = 0; k < 6; k++) {
    EXPECT_FLOAT_EQ(p.cell_.cellParam_[k], cell[k]) << k;
    EXPECT_FLOAT_EQ(p.cell_.cellEsd_[k], esd[k]) << k;
  }
  // The number of the cell line wins over the header's.
  EXPECT_EQ(p.cell_.spgNumber_, 14);
  EXPECT_EQ(p.cell_.setting_, 1);
  EXPECT_EQ(p.cell_.latticeId_, 2);
  EXPECT_STREQ(p.cell_.spgName_, "P 1 21/c 1");
  // Seven atoms on three lines; water and hydroxyl names, parentheses and
  // charges in the labels.
  ASSERT_EQ(p.sites_.size(), 7u);
  const char *labels[7] = {"Ow1", "WAT", "Hw2", "CL1", "C(12)", "O2-", "Na1+"};
  const char *symbols[7] = {"O", "O", "H", "Cl", "C", "O", "Na"};
  const float charges[7] = {0, 0, 0, 0, 0, -2, 1};
  for (unsigned long i = 0; i < 7; i++) {
    SCOPED_TRACE(labels[i]);
    EXPECT_STREQ(p.sites_[i]->label_, labels[i]);
    EXPECT_STREQ(p.sites_[i]->symbol_, symbols[i]);
    EXPECT_FLOAT_EQ(p.sites_[i]->charge_, charges[i]);
  }
  EXPECT_FLOAT_EQ(p.sites_[2]->xyz_[1], 0.23456f);
  EXPECT_FLOAT_EQ(p.sites_[3]->xyz_[0], 0.99999f);
  EXPECT_FLOAT_EQ(p.sites_[6]->xyz_[1], 0.66667f);
}

TEST_F(FdatTest, CsdFile) {
  SceneHolder h(kFormatFdat);
  ASSERT_EQ(readFDATfile(DbFixture("sample.csd"), *h.scene), 0);
  const Crystal &p = h.phase();
  EXPECT_EQ(p.title_, "CSD File");
  EXPECT_EQ(p.cell_.spgNumber_, 62);
  EXPECT_EQ(p.cell_.latticeId_, 3);
  ASSERT_EQ(p.sites_.size(), 2u);
  EXPECT_STREQ(p.sites_[0]->symbol_, "Si");
  EXPECT_FLOAT_EQ(p.sites_[0]->xyz_[2], 0.375f);
  EXPECT_STREQ(p.sites_[1]->label_, "O1");
}

TEST_F(FdatTest, HeaderFlagsAndFailures) {
  // Without the coordinate flag the sites keep their defaults.
  SceneHolder none(kFormatFdat);
  ASSERT_EQ(simtest::ReadFromText(Header("ENTRY", "  2  1", '0', '0', "  2") + "l2\nA\nB\nC\n", readFDATstream,
                                  *none.scene),
            0);
  ASSERT_EQ(none.phase().sites_.size(), 3u);
  EXPECT_STREQ(none.site(2).label_, "");
  EXPECT_FLOAT_EQ(none.site(2).xyz_[0], 0.0f);
  EXPECT_EQ(none.phase().cell_.spgNumber_, 2);

  // A file that ends before the atom lines its count needs is cut short:
  // before, it was read with the atoms it gave.
  SceneHolder cut(kFormatFdat);
  EXPECT_EQ(simtest::ReadFromText(Header("ENTRY", "  5  0", '0', '1', "  1") +
                                      "l2\nA\nB\nC\nSi1    10000  20000  30000\n",
                                  readFDATstream, *cut.scene),
            -1);

  // No space group, or one beyond the tables: the read fails after the
  // atoms are read.
  const char *const bad[] = {"  0", "231", "   ", " -4"};
  for (const char *number : bad) {
    SceneHolder h(kFormatFdat);
    EXPECT_EQ(simtest::ReadFromText(Header("ENTRY", "  1  0", '0', '1', number) +
                                        "l2\nA\nB\nC\nNa1    10000  20000  30000\n",
                                    readFDATstream, *h.scene),
              -1)
        << number;
    EXPECT_EQ(h.phase().sites_.size(), 1u);
  }
  SceneHolder empty(kFormatFdat);
  EXPECT_EQ(simtest::ReadFromText("", readFDATstream, *empty.scene), -1);
}

}  // namespace

// Atom lines that were cut or whose numbers no longer sit in their columns
// are refused: before, a cut file kept the atoms it gave (with zeros where
// a field was cut away), and a longer number read as the digits that fell
// into each field.
TEST_F(FdatTest, DamagedAtomLinesAreRefused) {
  const std::string fdt = ReadText(DbFixture("sample.fdt")), csd = ReadText(DbFixture("sample.csd"));
  const size_t atoms = fdt.find("Ow1");
  struct Case {
    const char *what;
    std::string text;
  } cases[] = {
      {"cut inside the first atom line", fdt.substr(0, atoms + 8)},
      {"cut before the last atom line", fdt.substr(0, fdt.find("Na1+"))},
      {"numbers longer than their fields",
       ReplacedAfter(csd, "", "12500  25000  37500", "2147483647  2147483647  2147483647")},
      {"numbers of forty digits", ReplacedAfter(csd, "", "12500", std::string(40, '9'))},
      {"a label without a letter", ReplacedAfter(csd, "", "O1  ", "47  ")},
      {"a field that is no integer", ReplacedAfter(csd, "", "  25000", "  2.5e4")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.text.empty());
    IO::ClearReadProblem();
    SceneHolder h(kFormatFdat);
    EXPECT_EQ(simtest::ReadFromText(c.text, readFDATstream, *h.scene), -1);
    EXPECT_FALSE(IO::ReadProblem().empty());
  }
  IO::ClearReadProblem();
  // A blank coordinate field gives no value; the atom is still read.
  SceneHolder blank(kFormatFdat);
  ASSERT_EQ(simtest::ReadFromText(ReplacedAfter(csd, "", "  25000", "       "), readFDATstream, *blank.scene),
            0);
  EXPECT_FLOAT_EQ(blank.site(0).xyz_[1], 0.0f);
  EXPECT_FLOAT_EQ(blank.site(0).xyz_[2], 0.375f);
}
