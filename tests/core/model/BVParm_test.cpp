#include "core/model/BVParm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/model/BondRule.h"
#include "core/util/IO.h"
#include "support/TempDir.h"
#include "support/OutputCapture.h"

namespace {

const BondSpec *Find(const ObjVector<BondSpec> &specs, const char *a1, const char *a2) {
  const BondSpec *hit = nullptr;
  int count = 0;
  for (unsigned long i = 0; i < specs.size(); i++)
    if (!std::strcmp(specs[i]->a1_, a1) && !std::strcmp(specs[i]->a2_, a2)) {
      hit = specs[i];
      count++;
    }
  EXPECT_LE(count, 1) << a1 << "-" << a2 << " appears more than once";
  return hit;
}

// Bond-valence length of one of N bonds sharing valence v, plus the margin.
double Expected(double r0, double b, double v, double n) { return r0 - b * std::log(v / n) + 0.2; }

TEST(ReadBVParm, ShippedTableGivesCoordinationLengthsPerCation) {
  OutputCapture capture;
  std::string saved = progvar;
  progvar = NORIX_DATA_DIR;
  ObjVector<BondSpec> specs;
  ASSERT_EQ(ReadBVParm(specs), 1);
  progvar = saved;
  ASSERT_GT(specs.size(), 500u);

  // (pair, longest length): the largest R0 - b ln(v/N) over the pair's rows.
  struct Case {
    const char *a1, *a2;
    double length;
  } cases[] = {
      {"Si", "O", Expected(1.640, 0.37, 4, 6)},      // three rows, the longest wins
      {"Na", "O", Expected(1.5766, 0.475, 1, 12)},   // largest b, not largest R0
      // The last cation of the table; its Zr(II) row gives the longest bond.
      {"Zr", "O", Expected(2.34, 0.37, 2, 9)},
      // H comes after the repeated Cf row: its coordination is still 2.
      {"H", "O", Expected(1.409, 0.37, 1, 2)},
      // The stray Cf-Cl row after the Cl block returns to the Cf group.
      {"Cf", "Cl", Expected(2.45, 0.37, 3, 8)},
  };
  for (const auto &c : cases) {
    const BondSpec *s = Find(specs, c.a1, c.a2);
    ASSERT_NE(s, nullptr) << c.a1 << "-" << c.a2;
    EXPECT_NEAR(s->maxLength_, c.length, 2e-6) << c.a1 << "-" << c.a2;
  }
  EXPECT_TRUE(Find(specs, "H", "O")->flags_ & BondSpec::SHOW_POLY);
  EXPECT_FALSE(Find(specs, "Si", "O")->flags_ & BondSpec::SHOW_POLY);

  // The valence-0 row "I 0 I 0" has no bond-valence length and makes nothing.
  EXPECT_EQ(Find(specs, "I", "I"), nullptr);
  for (unsigned long i = 0; i < specs.size(); i++) {
    EXPECT_TRUE(std::isfinite(specs[i]->maxLength_)) << specs[i]->a1_ << "-" << specs[i]->a2_;
    EXPECT_EQ(specs[i]->minLength_, 0.0f);
  }
  // Every specification is listed once, through the output hook.
  unsigned long lines = 0;
  for (char ch : OutputCapture::out()) lines += ch == '\n';
  EXPECT_EQ(lines, specs.size());
  EXPECT_TRUE(OutputCapture::err().empty()) << OutputCapture::err();
}

TEST(ReadBVParm, MissingFileIsReportedAndChangesNothing) {
  OutputCapture capture;
  ObjVector<BondSpec> specs;
  BondSpec *own = new BondSpec;
  own->maxLength_ = 3.0f;
  specs.add(own);
  EXPECT_EQ(ReadBVParm(specs, "/nonexistent/folder/bvparm2013.cif"), 0);
  EXPECT_EQ(specs.size(), 1u);
  EXPECT_EQ(OutputCapture::err(), "Failed to open (bvparm2013.cif).\n");
}

TEST(ReadBVParm, HostileAndUnusualLines) {
  TempDir dir;
  std::string text =
      "# comment before the loop\n"
      "Na 1 O -2 1.80 0.37 a ?\n"  // before the header: not data
      "loop_\n_valence_param_details\n"
      "\n   # indented comment\n"
      "Aa 2 O -2 1.50 0.37 a ?\n"
      "Aa 2 O -2 1.60 0.37 a\n"     // seven fields: skipped
      "Aa 2 O -2 x.60 0.37 a ?\n"   // not a number: skipped
      "Bb 0 O -2 1.50 0.37 a ?\n"   // valence 0: skipped
      "Bb 3 F -1 1.50 0.37 a ?\n" +
      std::string(400, 'X') + " 1 O -2 1.0 0.3 a ?\n" +  // longer than a line buffer
      "Aa 2 O -2 1.70 0.37 a ?\n"    // returns to the first cation
      "Bb 3 F -1 nan 0.37 a ?\n"     // not a finite length
      "Bb 1 F -1 1.50 3e38 a ?\n"    // a length beyond the float range
      "Cc 1 O -2 1.0 0.3 a ?";       // last line without an ending
  std::string path = dir.Write("bv.cif", text);
  OutputCapture capture;
  ObjVector<BondSpec> specs;
  BondSpec *own = new BondSpec;
  BondSpec::SetName(own->a1_, "Aa");
  BondSpec::SetName(own->a2_, "O");
  own->maxLength_ = 9.0f;
  specs.add(own);
  ASSERT_EQ(ReadBVParm(specs, path.c_str()), 1);

  // The caller's own specification is neither matched nor given the margin.
  EXPECT_EQ(specs[0]->maxLength_, 9.0f);
  const BondSpec *aa = nullptr;
  for (unsigned long i = 1; i < specs.size(); i++)
    if (!std::strcmp(specs[i]->a1_, "Aa")) aa = specs[i];
  ASSERT_NE(aa, nullptr);
  EXPECT_NEAR(aa->maxLength_, Expected(1.70, 0.37, 2, max_coord[0]), 2e-6);
  const BondSpec *bb = nullptr;
  for (unsigned long i = 1; i < specs.size(); i++)
    if (!std::strcmp(specs[i]->a1_, "Bb")) bb = specs[i];
  ASSERT_NE(bb, nullptr);
  EXPECT_STREQ(bb->a2_, "F");
  EXPECT_NEAR(bb->maxLength_, Expected(1.50, 0.37, 3, max_coord[1]), 2e-6);
  // The over-long line is cut to the line buffer and holds no valid row, so
  // Cc is the third cation.
  const BondSpec *cc = Find(specs, "Cc", "O");
  ASSERT_NE(cc, nullptr);
  EXPECT_NEAR(cc->maxLength_, Expected(1.0, 0.3, 1, max_coord[2]), 2e-6);
  EXPECT_EQ(specs.size(), 4u);
}

TEST(ReadBVParm, CationsBeyondTheCoordinationTableAreSkippedWithAMessage) {
  TempDir dir;
  std::string text = "_valence_param_details\n";
  for (int i = 0; i < BV_COORD_COUNT + 3; i++) {
    char line[80];
    std::snprintf(line, sizeof line, "X%d 2 O -2 1.5 0.37 a ?\n", i);
    text += line;
  }
  std::string path = dir.Write("bv.cif", text);
  OutputCapture capture;
  ObjVector<BondSpec> specs;
  ASSERT_EQ(ReadBVParm(specs, path.c_str()), 1);
  ASSERT_EQ(specs.size(), (unsigned long)BV_COORD_COUNT);
  for (int i = 0; i < BV_COORD_COUNT; i++)
    EXPECT_NEAR(specs[i]->maxLength_, Expected(1.5, 0.37, 2, max_coord[i]), 2e-6) << i;
  EXPECT_NE(OutputCapture::err().find("coordination table"), std::string::npos);
}

}  // namespace
