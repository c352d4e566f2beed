// Point-list density files (".den"): the one-point and two-point layouts,
// their symmetry parts, comment lines and hostile files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/model/UnitCell.h"
#include "core/util/TextSource.h"
#include "core/volume/DenFile.h"
#include "core/volume/GridFileTestUtil.h"
#include "support/TempDir.h"

using gridtest::ReadBack;

namespace {

ReadBack Read(const std::string &path) {
  ReadBack r;
  r.status = readDENfile(path, r.title, r.values, r.n, r.cell);
  return r;
}

// The same file fed from memory.
ReadBack ReadText(const std::string &text) {
  ReadBack r;
  r.status = ReadFromMemory(text.data(), text.size(), [&](FILE *file) {
    return readDENstream(file, r.title, r.values, r.n, r.cell);
  });
  return r;
}

// The symmetry part of a 4 x 4 x 4 grid in P -1: the identity and the
// inversion as a second pass, translations in grid points or fractions.
const char kSymInt[] =
    "4.0 5.0 6.0 90.0 90.0 90.0\n"
    "4 4 4 1 1 1\n"
    "1 0 0 0 1 0 0 0 1 0 0 0\n"
    "0 0 0\n";
const char kSymFrac[] =
    "4.0 5.0 6.0 90.0 90.0 90.0\n"
    "4 4 4 1 1 1\n"
    "1 0 0 0 1 0 0 0 1 0.0 0.0 0.0\n"
    "0.0 0.0 0.0\n";

}  // namespace

TEST(DenFile, OnePointPerLineWithOneTwoOrThreeValues) {
  struct {
    const char *what, *points, *symmetry;
    float want;
  } cases[] = {
      {"four tokens", "1 2 3 1.5\n0 0 1 0.25\n", kSymFrac, 1.5f},
      {"six tokens", "1 2 3 1.5 7.0 9.0\n0 0 1 0.25 8.0 8.0\n", kSymFrac, 1.5f},
      {"five tokens add their two values", "1 2 3 1.0 0.5\n0 0 1 0.125 0.125\n", kSymInt, 1.5f},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ReadBack r = ReadText(std::string("# comment\n* another\ntitle line\n2\n") + c.points + c.symmetry);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.title, "title line");
    EXPECT_EQ(r.n[2], 4);
    EXPECT_FLOAT_EQ(r.cell.cellParam_[2], 6.0f);
    EXPECT_FLOAT_EQ(r.at(1, 2, 3), c.want);
    EXPECT_FLOAT_EQ(r.at(3, 2, 1), c.want);  // its inverse image
    EXPECT_FLOAT_EQ(r.at(0, 0, 1), 0.25f);
    EXPECT_FLOAT_EQ(r.at(0, 0, 3), 0.25f);
    // Images on plane 0 are repeated on the last plane.
    EXPECT_FLOAT_EQ(r.at(4, 4, 1), 0.25f);
    EXPECT_FLOAT_EQ(r.at(0, 4, 3), 0.25f);
    EXPECT_FLOAT_EQ(r.at(2, 2, 2), 0.0f);
  }
}

TEST(DenFile, FractionalTranslationsBecomeGridPoints) {
  // A 2-fold screw along b on a 4 x 4 x 4 grid: (-x, y + 1/2, -z).
  ReadBack r = ReadText("screw\n1\n1 0 1 2.0\n"
                        "4 4 4 90 90 90\n4 4 4 2 0 1\n"
                        "1 0 0 0 1 0 0 0 1 0 0 0\n"
                        "-1 0 0 0 1 0 0 0 -1 0.0 0.5 0.0\n"
                        "0 0 0\n");
  ASSERT_EQ(r.status, 0);
  EXPECT_FLOAT_EQ(r.at(1, 0, 1), 2.0f);
  EXPECT_FLOAT_EQ(r.at(3, 2, 3), 2.0f);
}

TEST(DenFile, TwoPointsPerLineStoreAbsoluteValues) {
  std::string text = "* not a comment here\n10\n";
  for (int i = 0; i < 10; i++) {
    text += std::to_string(i % 4) + " " + std::to_string(i / 4) + " 1 " + std::to_string(-0.5 * (i + 1));
    text += i % 2 ? "\n" : "  ";
  }
  text += kSymInt;
  ReadBack r = ReadText(text);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.title, "* not a comment here");
  EXPECT_FLOAT_EQ(r.at(0, 0, 1), 0.5f);
  EXPECT_FLOAT_EQ(r.at(1, 2, 1), 5.0f);  // the tenth point
  EXPECT_FLOAT_EQ(r.at(3, 2, 3), 5.0f);  // and its inverse image
}

TEST(DenFile, AnImageAtTheOriginFillsAllEightCorners) {
  ReadBack r = ReadText(std::string("origin\n1\n0 0 0 3.0\n") + kSymFrac);
  ASSERT_EQ(r.status, 0);
  for (int x : {0, 4})
    for (int y : {0, 4})
      for (int z : {0, 4}) EXPECT_FLOAT_EQ(r.at(x, y, z), 3.0f);
}

TEST(DenFile, EmptyOperatorOrTranslationListStoresNothing) {
  const char *lists[] = {"4 4 4 90 90 90\n4 4 4 0 0 1\n0 0 0\n",
                         "4 4 4 90 90 90\n4 4 4 1 0 0\n1 0 0 0 1 0 0 0 1 0 0 0\n"};
  for (const char *sym : lists) {
    ReadBack r = ReadText(std::string("empty\n1\n1 1 1 3.0\n") + sym);
    ASSERT_EQ(r.status, 0);
    for (float v : r.values) EXPECT_EQ(v, 0.0f);
  }
}

TEST(DenFile, UnknownLayoutsAndHostileFilesAreRefused) {
  TempDir dir;
  const std::string head = "t\n1\n1 1 1 2.0\n";
  struct {
    const char *what;
    std::string text;
  } cases[] = {
      {"seven tokens", "t\n1\n1 1 1 2.0 3 4 5\n" + std::string(kSymInt)},
      {"only comments", "# a\n# b\n"},
      {"empty", ""},
      {"ends in the points", "t\n3\n1 1 1 2.0\n0 0 0 1.0\n"},
      {"point count beyond the file", "t\n999999999\n1 1 1 2.0\n" + std::string(kSymInt)},
      {"ends in the symmetry", head + "4 4 4 90 90 90\n4 4 4 1 0 1\n1 0 0 0 1\n"},
      {"zero interval count", head + "4 4 4 90 90 90\n0 4 4 1 0 1\n1 0 0 0 1 0 0 0 1 0 0 0\n0 0 0\n"},
      {"huge interval counts",
       head + "4 4 4 90 90 90\n9999 9999 9999 1 0 1\n1 0 0 0 1 0 0 0 1 0 0 0\n0 0 0\n"},
      {"grid its points cannot fill",
       head + "4 4 4 90 90 90\n200 200 200 1 1 1\n1 0 0 0 1 0 0 0 1 0 0 0\n0 0 0\n"},
      {"too many operators", head + "4 4 4 90 90 90\n4 4 4 202 0 1\n"},
      {"too many translations", head + "4 4 4 90 90 90\n4 4 4 1 0 5\n1 0 0 0 1 0 0 0 1 0 0 0\n"},
      {"inversion flag 2", head + "4 4 4 90 90 90\n4 4 4 1 2 1\n1 0 0 0 1 0 0 0 1 0 0 0\n0 0 0\n"},
      {"huge fraction", head + "4 4 4 90 90 90\n4 4 4 1 0 1\n1 0 0 0 1 0 0 0 1 1e30 0 0\n0 0 0\n"},
      {"two-point file cut", "t\n4\n1 1 1 2.0 0 0 0 1.0\n1 1 1\n"},
      // Point indices whose images leave the range of 64-bit whole numbers
      // (once undefined behaviour, and a grid written from wrapped values),
      // or an index beyond that range itself.
      {"index beyond whole numbers", "t\n1\n99999999999999999999 0 0 2.0\n" + std::string(kSymFrac)},
      {"nine times the largest index",
       "t\n1\n9223372036854775807 0 0 2.0\n4 5 6 90 90 90\n4 4 4 1 0 1\n9 0 0 0 1 0 0 0 1 0 0 0\n0 0 0\n"},
      {"largest index and a translation",
       "t\n1\n9223372036854775807 0 0 2.0 1.0\n4 5 6 90 90 90\n4 4 4 1 0 1\n1 0 0 0 1 0 0 0 1 1 0 0\n0 0 0\n"},
      {"smallest index inverted",
       "t\n1\n-9223372036854775808 0 0 2.0 1.0\n4 5 6 90 90 90\n4 4 4 1 1 1\n1 0 0 0 1 0 0 0 1 0 0 0\n0 0 0\n"},
      {"largest index and a centring",
       "t\n1\n9223372036854775807 0 0 2.0 1.0\n4 5 6 90 90 90\n4 4 4 1 0 1\n1 0 0 0 1 0 0 0 1 0 0 0\n2 0 0\n"},
      {"two-point layout, nine times the largest index",
       "t\n2\n9223372036854775807 0 0 2.0 0 0 0 1.0\n4 5 6 90 90 90\n4 4 4 1 0 1\n9 0 0 0 1 0 0 0 1 0 0 0\n0 0 0\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadText(c.text).status, -1);
  }
  EXPECT_EQ(Read(dir / "missing.den").status, -1);
  std::string title;
  std::vector<float> values;
  int n[3];
  UnitCell cell;
  EXPECT_EQ(readDENgrid(4, dir / "missing.den", title, values, n, cell), -3);
}

// The file entry and a stream read alike, and a stream is read from where
// it stands: the layout is chosen from the first data line and the text is
// then read again from the same place, not from the start of the stream.
TEST(DenFile, PathAndStreamReadAlikeFromWhereTheStreamStands) {
  TempDir dir;
  std::string two = "two\n2\n1 1 1 -2.0 0 0 1 3.0\n";
  two += kSymInt;
  const std::string texts[] = {std::string("# c\r\nt\r\n1\r\n1 2 3 1.5\r\n") + kSymFrac, two};
  for (const std::string &text : texts) {
    const ReadBack path = Read(dir.Write("a.den", "\xEF\xBB\xBF" + text));
    ASSERT_EQ(path.status, 0);
    const std::string prefix = "not part of the file\n";
    const std::string bytes = prefix + text;
    ReadBack r;
    r.status = ReadFromMemory(bytes.data(), bytes.size(), [&](FILE *file) {
      if (std::fseek(file, (long)prefix.size(), SEEK_SET) != 0) return -9;
      return readDENstream(file, r.title, r.values, r.n, r.cell);
    });
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.title, path.title);
    EXPECT_EQ(r.values, path.values);
    for (int k = 0; k < 3; k++) EXPECT_EQ(r.n[k], path.n[k]);
  }
}
