// The plain-text grid files ".3ed" and ".grd": their exact layout, reading
// back, free-form values and hostile headers.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/model/Crystal.h"
#include "core/model/UnitCell.h"
#include "core/model/VolData.h"
#include "core/volume/GridFileTestUtil.h"
#include "core/volume/TextGrid.h"
#include "support/FileText.h"
#include "support/TempDir.h"

namespace {

// Formats the grid into an anonymous temporary file and returns its bytes unchanged, so that tests
// can compare exact columns and line ends. The check on the writer is an EXPECT because an ASSERT
// cannot be used in a function that returns a value.
std::string WriteText(Crystal &phase, bool withRepeat) {
  std::string out;
  FILE *f = std::tmpfile();
  EXPECT_TRUE(WriteGridText(f, phase, withRepeat));
  // A stream open for both writing and reading must be repositioned between the two; this also
  // puts the reading at the first byte.
  std::rewind(f);
  char buf[4096];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, got);
  std::fclose(f);
  return out;
}

// A P 1 phase whose grid values are small multiples of 1/8 (exact in the
// six decimals of the files).
void DyadicPhase(Crystal &phase, const int *n) {
  // The grid must exist before its values are rounded. A value of 0.3 becomes 2.4, then 2, then
  // 0.25, so a read-back can be compared without rounding error.
  gridtest::MakePhase(phase, 1, n);
  for (float &v : phase.volData_->data_) v = std::round(v * 8.0f) / 8.0f;
}

}  // namespace

TEST(TextGrid, LayoutOfBothForms) {
  Crystal phase(3);
  const int n[3] = {2, 2, 2};
  gridtest::MakePhase(phase, 1, n);
  phase.title_ = "layout";
  VolData &vol = *phase.volData_;
  // With one non-zero node left, its place in the text shows the order of the axes.
  for (size_t i = 0; i < vol.data_.size(); i++) vol.data_[i] = 0.0f;
  vol.data_[vol.Index(1, 0, 1)] = 1.5f;

  const std::string ed = WriteText(phase, true);
  std::istringstream s(ed);
  std::string line;
  std::getline(s, line);
  EXPECT_EQ(line, "layout");
  std::getline(s, line);
  EXPECT_EQ(line, " 5.00000  6.00000  7.00000  90.0000  90.0000  90.0000");
  std::getline(s, line);
  EXPECT_EQ(line, "    3     3     3");
  std::vector<std::string> columns;
  while (std::getline(s, line)) columns.push_back(line);
  // Two steps per axis are written as three points, so 3 * 3 columns follow the header. The ASSERT
  // also guards the indexing below; x = 1, y = 0 is column 1 * 3 + 0 = 3.
  ASSERT_EQ(columns.size(), 9u);  // one line of three values per (x, y)
  // x outermost, then y: column 3 is x = 1, y = 0, holding z = 0, 1, 2.
  EXPECT_EQ(columns[3], "  0.000000E+00   1.500000E+00   0.000000E+00 ");

  const std::string grd = WriteText(phase, false);
  std::istringstream g(grd);
  // Leaves the third header line, the counts, in "line" and the stream at the first value.
  for (int i = 0; i < 3; i++) std::getline(g, line);
  EXPECT_EQ(line, "    2     2     2");
  columns.clear();
  while (std::getline(g, line)) columns.push_back(line);
  // Without the added end points there are 2 * 2 columns of two values, and x = 1, y = 0 is column
  // 1 * 2 + 0 = 2.
  ASSERT_EQ(columns.size(), 4u);
  EXPECT_EQ(columns[2], "  0.000000E+00   1.500000E+00 ");
}

TEST(TextGrid, ColumnOfSixValuesIsFollowedByAnEmptyLine) {
  Crystal phase(3);
  // Five steps along z give six points, exactly one full line; one step along x and y gives 2 * 2
  // = 4 columns.
  const int n[3] = {1, 1, 5};
  gridtest::MakePhase(phase, 1, n);
  const std::string ed = WriteText(phase, true);
  std::istringstream s(ed);
  std::string line;
  for (int i = 0; i < 3; i++) std::getline(s, line);
  std::vector<std::string> lines;
  while (std::getline(s, line)) lines.push_back(line);
  ASSERT_EQ(lines.size(), 8u);  // four columns, each a full line and an empty one
  // Each value takes 15 characters: two blanks, twelve for the number and one blank after it.
  EXPECT_EQ(lines[0].size(), 6u * 15u);
  EXPECT_EQ(lines[1], "");
}

TEST(TextGrid, BothFormsReadBackTheWholeGrid) {
  TempDir dir;
  Crystal phase(3);
  // Three different counts, so that exchanged axes cannot go unnoticed; seven along z also makes a
  // column run past one line of six.
  const int n[3] = {4, 3, 7};
  DyadicPhase(phase, n);
  const std::string ed = dir / "g.3ed", grd = dir / "g.grd";
  ASSERT_EQ(exportGridTextFile(ed, phase), 0);
  {
    FILE *f = std::fopen(grd.c_str(), "w");
    ASSERT_TRUE(WriteGridText(f, phase, false));
    // Closing flushes the text, which the reader below opens by its path.
    std::fclose(f);
  }
  for (bool general : {true, false}) {
    SCOPED_TRACE(general ? ".3ed" : ".grd");
    std::string title;
    std::vector<float> values;
    int got[3] = {0, 0, 0};
    UnitCell cell;
    const int st = general ? read3EDgrid(ed, title, values, got, cell)
                           : readGRDgrid(grd, title, values, got, cell);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(title, "grid test");
    EXPECT_FLOAT_EQ(cell.cellParam_[0], 5.0f);
    gridtest::ExpectSameGrid(values, got, *phase.volData_);
  }
}

// Values near 1e-7 would vanish in fixed decimals. With six decimals in the mantissa, 1.2345678e-7
// is written as 1.234568E-07: off by about 2e-14, where the limit is about 6e-14.
TEST(TextGrid, AnyValueReadsBackWithinTheSevenDigitsWritten) {
  TempDir dir;
  Crystal phase(3);
  const int n[3] = {3, 3, 3};
  gridtest::MakePhase(phase, 1, n);
  for (size_t i = 0; i < phase.volData_->data_.size(); i++)
    phase.volData_->data_[i] = gridtest::Noise(i) * 1.2345e-7f;
  const std::string ed = dir / "g.3ed";
  ASSERT_EQ(exportGridTextFile(ed, phase), 0);
  std::string title;
  std::vector<float> values;
  int got[3];
  UnitCell cell;
  ASSERT_EQ(read3EDgrid(ed, title, values, got, cell), 0);
  // Stops the test before the loop could index past the shorter grid.
  ASSERT_EQ(values.size(), phase.volData_->data_.size());
  for (size_t i = 0; i < values.size(); i++)
    EXPECT_NEAR(values[i], phase.volData_->data_[i], 5e-7 * std::fabs(phase.volData_->data_[i]));
}

TEST(TextGrid, ValuesMayBreakLinesAnywhere) {
  TempDir dir;
  const std::string ed = dir.Write("free.3ed",
                                   "free\r\n2 3 4 90 90 90\r\n2 2 2\r\n1 2\n3\n4 5 6 7 8.5E+00\n");
  std::string title;
  std::vector<float> values;
  int n[3];
  UnitCell cell;
  ASSERT_EQ(read3EDgrid(ed, title, values, n, cell), 0);
  EXPECT_EQ(title, "free");
  // The file counts points, two along x, while the reader returns steps, one fewer.
  EXPECT_EQ(n[0], 1);
  // x outermost, z innermost: the second value is (0, 0, 1), the fifth (1, 0, 0).
  EXPECT_FLOAT_EQ(values[0 + 2 * (0 + 2 * 1)], 2.0f);
  // In memory x runs fastest, index x + 2 * (y + 2 * z), the reverse of the file: the fifth value,
  // at (1, 0, 0), lands at 1 and the second at 4.
  EXPECT_FLOAT_EQ(values[1], 5.0f);
  EXPECT_FLOAT_EQ(values[7], 8.5f);
}

TEST(TextGrid, ShortOrHostileFilesAreRefused) {
  TempDir dir;
  struct {
    const char *what, *text;
    // Chooses the reader, since the two forms differ in the smallest count they accept: a ".3ed"
    // count of one leaves no step, so it is refused even with all four values present.
    bool grd;
  } cases[] = {
      {"no cell", "t\n1 2 3\n", false},
      {"no counts", "t\n1 2 3 90 90 90\n", true},
      {"3ed count of one", "t\n1 2 3 90 90 90\n1 2 2\n1 2 3 4\n", false},
      {"grd count of zero", "t\n1 2 3 90 90 90\n0 2 2\n", true},
      {"negative count", "t\n1 2 3 90 90 90\n-2 2 2\n1 2 3 4\n", true},
      {"huge counts", "t\n1 2 3 90 90 90\n100000 100000 100000\n1 2 3\n", true},
      {"values end early", "t\n1 2 3 90 90 90\n2 2 2\n1 2 3 4 5 6 7\n", false},
      {"grd values end early", "t\n1 2 3 90 90 90\n2 2 2\n1 2 3 4 5 6 7\n", true},
      {"a word among the values", "t\n1 2 3 90 90 90\n2 2 2\n1 2 3 x 5 6 7 8\n", false},
  };
  // Every malformed text must give -1, whether the header or the values are at fault. The huge
  // counts ask for 1e15 values from a file that holds three.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.Write("h.txt", c.text);
    std::string title;
    std::vector<float> values;
    int n[3];
    UnitCell cell;
    EXPECT_EQ(c.grd ? readGRDgrid(path, title, values, n, cell)
                    : read3EDgrid(path, title, values, n, cell),
              -1);
  }
  std::string title;
  std::vector<float> values;
  int n[3];
  UnitCell cell;
  // A file that cannot be opened has its own code, -3, apart from the -1 for bad contents.
  EXPECT_EQ(readGRDgrid(dir / "missing.grd", title, values, n, cell), -3);
}
