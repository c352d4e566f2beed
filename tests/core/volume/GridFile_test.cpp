// The general grid files (".ggrid", ".pgrid") and the asymmetric unit of a
// grid, against orbit counts from cctbx (tools/fixtures/make_grid_orbit_fixture.py).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/model/Crystal.h"
#include "core/model/UnitCell.h"
#include "core/model/VolData.h"
#include "core/util/TextSource.h"
#include "core/volume/GridFile.h"
#include "core/volume/GridFileTestUtil.h"
#include "support/OutputCapture.h"
#include "support/FileText.h"
#include "support/TempDir.h"

using gridtest::Bytes;
using gridtest::ReadBack;
using gridtest::WordAt;

namespace {

// The path parts are joined without a separator, so NORIX_TEST_DATA_DIR has to end in a slash.
const std::string kData = std::string(NORIX_TEST_DATA_DIR) + "volume/gridfiles/";

// Failed reads come back in status rather than as a test failure, so that the refusal tests can
// compare the code. A data set of 0 is the default.
ReadBack Read(const std::string &path, int dataSet = 0) {
  ReadBack r;
  r.status = readGridFile(path, r.title, r.values, r.n, r.cell, dataSet);
  return r;
}

// The same file fed from memory.
ReadBack ReadBytes(const std::string &bytes, int dataSet = 0) {
  ReadBack r;
  // The callback's return value becomes the result of ReadFromMemory, so status carries the
  // reader's own code. The lambda fills r by reference while the stream is open.
  r.status = ReadFromMemory(bytes.data(), bytes.size(), [&](FILE *file) {
    return readGridStream(file, r.title, r.values, r.n, r.cell, dataSet);
  });
  return r;
}

// Header of a general grid file up to the cell, with h3 = `extra` and that
// many filler bytes.
Bytes Head(int periodic, int symmetric, int perPoint, const int *counts, int records,
           int extra = 0) {
  // With no extra block the words after the 80-byte title start at byte 96: periodic at 96,
  // symmetric at 100, values per point at 104, counts from 112, records at 124, cell from 128, and
  // the body at 152. The tests below read files at these offsets. An extra block moves all of them
  // by its length.
  Bytes b;
  b.I(3).I(0).I(0).I(extra);
  for (int i = 0; i < extra; i++) b.s.push_back('x');
  b.Text("hand made", 80).I(periodic).I(symmetric).I(perPoint).I(3);
  b.I(counts[0]).I(counts[1]).I(counts[2]).I(records);
  // Six distinct enough numbers: the 120 in last place shows a reader that starts the cell at the
  // wrong offset.
  for (float c : {4.0f, 5.0f, 6.0f, 90.0f, 90.0f, 120.0f}) b.F(c);
  return b;
}

}  // namespace

// ---------------------------------------------------------------- asymmetric unit

TEST(GridAsymmetricUnit, OrbitCountsAndSizesMatchCctbx) {
  std::ifstream in(kData + "orbits.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    int number, nops, n[3], orbits;
    s >> number >> nops >> n[0] >> n[1] >> n[2] >> orbits;
    std::map<int, int> want;
    // The rest of a line holds pairs "multiplicity:number of orbits". stoi stops at the colon, so
    // the whole pair serves as the key text.
    std::string pair;
    while (s >> pair) want[std::stoi(pair)] = std::stoi(pair.substr(pair.find(':') + 1));
    SCOPED_TRACE("space group " + std::to_string(number));
    Crystal phase(3);
    gridtest::MakePhase(phase, number, n);
    // A wrong operator count would make every orbit comparison after it meaningless, so it ends
    // the test first.
    ASSERT_EQ((int)phase.cell_.ops_.size(), nops);
    ASSERT_TRUE(GridFitsSymmetry(n, phase.cell_));
    std::vector<int> points, mult;
    EXPECT_EQ(createAsym3Index(n, phase.cell_, points, mult), n[2]);
    ASSERT_EQ((int)mult.size(), orbits);
    // points is flat, three coordinates for each entry of mult.
    ASSERT_EQ(points.size(), 3 * mult.size());
    std::map<int, int> got;
    for (int m : mult) got[m]++;
    EXPECT_EQ(got, want);
    cases++;
  }
  // Guards against a fixture that opens but holds only comments, with which the loop would check
  // nothing.
  EXPECT_GT(cases, 0);
}

// Inversion sends x to -x modulo 4, which leaves x in place only for 0 and 2. So 2 * 2 * 2 = 8 of
// the 64 points are their own partner, and the other 56 form 28 pairs: 36 orbits in all.
TEST(GridAsymmetricUnit, PMinusOneOnFourCubedPairsAllButTheEightHalfPoints) {
  Crystal phase(3);
  const int n[3] = {4, 4, 4};
  gridtest::MakePhase(phase, 2, n);
  std::vector<int> points, mult;
  createAsym3Index(n, phase.cell_, points, mult);
  ASSERT_EQ(mult.size(), 36u);
  int self = 0;
  for (size_t i = 0; i < mult.size(); i++) {
    const bool half = points[3 * i] % 2 == 0 && points[3 * i + 1] % 2 == 0 && points[3 * i + 2] % 2 == 0;
    EXPECT_EQ(mult[i], half ? 1 : 2);
    self += half;
  }
  EXPECT_EQ(self, 8);
}

TEST(GridAsymmetricUnit, GridThatDoesNotFitTheGroupIsRecognised) {
  Crystal phase(3);
  const int fits[3] = {6, 4, 8};
  gridtest::MakePhase(phase, 14, fits);  // P 21/c: translations of one half along b and c
  EXPECT_TRUE(GridFitsSymmetry(fits, phase.cell_));
  // Half of 5 intervals is 2.5, so the translation along b would land between grid points. The
  // cell stays the one built above; only the counts passed in change.
  const int odd[3] = {6, 5, 8};
  EXPECT_FALSE(GridFitsSymmetry(odd, phase.cell_));
  Crystal hex(3);
  const int square[3] = {6, 6, 8};
  gridtest::MakePhase(hex, 194, square);
  EXPECT_TRUE(GridFitsSymmetry(square, hex.cell_));
  const int oblong[3] = {6, 12, 8};  // the 6-fold axis mixes a and b
  EXPECT_FALSE(GridFitsSymmetry(oblong, hex.cell_));
}

// ---------------------------------------------------------------- write and read back

TEST(GridFile, P1GridsRoundTripExactlyInBothVariants) {
  TempDir dir;
  Crystal phase(3);
  const int n[3] = {5, 4, 3};
  gridtest::MakePhase(phase, 1, n);
  for (int periodic : {0, 1}) {
    SCOPED_TRACE(periodic);
    const std::string path = dir / (periodic ? "a.pgrid" : "a.ggrid");
    ASSERT_EQ(exportGridFile(path, phase, periodic), 0);
    const std::string bytes = ReadText(path);
    EXPECT_EQ(WordAt(bytes, 96), periodic);
    EXPECT_EQ(WordAt(bytes, 100), 0);  // full form
    // A general grid stores the closing plane of each axis as well, a periodic one leaves it out.
    // For 5, 4, 3 intervals that is 6 * 5 * 4 = 120 values against 60, and files of 632 and 392
    // bytes.
    const int e = periodic ? 0 : 1;
    EXPECT_EQ(WordAt(bytes, 112), n[0] + e);
    EXPECT_EQ(WordAt(bytes, 124), (n[0] + e) * (n[1] + e) * (n[2] + e));
    EXPECT_EQ(bytes.size(), 152u + 4u * (n[0] + e) * (n[1] + e) * (n[2] + e));
    ReadBack r = Read(path);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.title, "grid test");
    EXPECT_FLOAT_EQ(r.cell.cellParam_[2], 7.0f);
    // Both variants must come back as interval counts with the closing planes in place, so the
    // periodic file's missing planes have to be rebuilt by the reader.
    gridtest::ExpectSameGrid(r.values, r.n, *phase.volData_);
    // The same bytes from memory read alike.
    const ReadBack m = ReadBytes(bytes);
    ASSERT_EQ(m.status, 0);
    EXPECT_EQ(m.title, r.title);
    EXPECT_EQ(m.values, r.values);
  }
}

TEST(GridFile, PeriodicGridOfFortyEightCubedHoldsOnlyItsOwnPoints) {
  TempDir dir;
  Crystal phase(3);
  const int n[3] = {48, 48, 48};
  gridtest::MakePhase(phase, 1, n);
  const std::string path = dir / "big.pgrid";
  ASSERT_EQ(exportGridFile(path, phase, 1), 0);
  // 48 cubed is 110592; with the closing planes it would be 49 cubed, 117649.
  EXPECT_EQ(WordAt(ReadText(path), 124), 110592);
  ReadBack r = Read(path);
  ASSERT_EQ(r.status, 0);
  gridtest::ExpectSameGrid(r.values, r.n, *phase.volData_);
}

TEST(GridFile, SymmetricGridsAreStoredAsAsymmetricUnitAndRestored) {
  // records is the number of orbits of the grid under the group, such as the 36 of space group 2
  // on 4 x 4 x 4 counted above.
  struct Case {
    int number;
    int n[3];
    int records;
  } cases[] = {{2, {4, 4, 4}, 36}, {14, {6, 4, 8}, 50}, {136, {8, 8, 6}, 42},
               {194, {6, 6, 8}, 27}, {225, {24, 24, 24}, 140}};
  TempDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE("space group " + std::to_string(c.number));
    Crystal phase(3);
    gridtest::MakePhase(phase, c.number, c.n);
    // MakePhase fills the grid with noise that has no symmetry, and such a grid is written whole.
    // Without this step the symmetric form would not be reached.
    gridtest::Symmetrize(phase);
    // The record count is the same for both variants, since a symmetric file lists orbits and not
    // planes.
    for (int periodic : {0, 1}) {
      const std::string path = dir / "s.ggrid";
      ASSERT_EQ(exportGridFile(path, phase, periodic), 0);
      const std::string bytes = ReadText(path);
      EXPECT_EQ(WordAt(bytes, 100), 1);
      EXPECT_EQ(WordAt(bytes, 124), c.records);
      const int m = WordAt(bytes, 152);
      EXPECT_EQ(m, (int)phase.cell_.ops_.size());
      // Every record index uses the layout of n + 1 points per axis.
      const size_t body = 164 + 48u * m + 12;
      const int stored = (c.n[0] + 1) * (c.n[1] + 1) * (c.n[2] + 1);
      for (int i = 0; i < c.records; i++) {
        // A record is 8 bytes, the point index and then its value.
        const int index = WordAt(bytes, body + 8u * i);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, stored);
        // The remainder is the x coordinate. With 4 intervals an index of 4 would be x = 4, the
        // repeat of x = 0, which no record may name.
        EXPECT_LT(index % (c.n[0] + 1), c.n[0]);
      }
      ReadBack r = Read(path);
      ASSERT_EQ(r.status, 0);
      gridtest::ExpectSameGrid(r.values, r.n, *phase.volData_);
    }
  }
}

// A grid whose values or counts do not carry the group's symmetry would be
// cut to an asymmetric unit and re-expanded wrongly: it is written whole.
TEST(GridFile, GridWithoutTheGroupsSymmetryIsWrittenWhole) {
  TempDir dir;
  const int symmetricCounts[3] = {6, 4, 8}, oddCounts[3] = {6, 5, 8};
  // The first pass has counts that fit the group but noise for values; the second has values that
  // fit but counts that do not. Each reason alone must be enough to write the grid whole.
  for (bool symmetrize : {false, true}) {
    Crystal phase(3);
    gridtest::MakePhase(phase, 14, symmetrize ? oddCounts : symmetricCounts);
    if (symmetrize) {
      // The values repeat with the group's rotations, but b has 5 intervals:
      // a half translation along b falls between grid points.
      VolData &vol = *phase.volData_;
      // The planes x = 0 and x = 6 get 2 and all others 1. This survives x going to -x and any
      // shift along b or c, so only the 5 intervals stand against the symmetric form.
      for (int z = 0; z <= 8; z++)
        for (int y = 0; y <= 5; y++)
          for (int x = 0; x <= 6; x++) vol.data_[vol.Index(x, y, z)] = (float)(1 + (x % 6 == 0));
    }
    const std::string path = dir / "p.ggrid";
    ASSERT_EQ(exportGridFile(path, phase, 0), 0);
    EXPECT_EQ(WordAt(ReadText(path), 100), 0);
    ReadBack r = Read(path);
    ASSERT_EQ(r.status, 0);
    gridtest::ExpectSameGrid(r.values, r.n, *phase.volData_);
  }
}

TEST(GridFile, ExtraBlockAndSeveralValuesPerPoint) {
  TempDir dir;
  const int counts[3] = {2, 2, 2};
  // The 12 filler bytes shift the title and all that follows, so the title check below also shows
  // that the block is skipped.
  Bytes b = Head(1, 0, 2, counts, 8, 12);
  for (int i = 0; i < 8; i++) b.F((float)i).F(100.0f * i);
  const std::string path = dir.Write("two.pgrid", b.s);
  // Point i holds the pair i and 100 i. Data set 0 gives their sum, 1 + 100 = 101 at the second
  // point, while 1 and 2 pick one value of the pair.
  struct {
    int dataSet;
    float atOne;
  } cases[] = {{0, 101.0f}, {1, 1.0f}, {2, 100.0f}};
  for (const auto &c : cases) {
    ReadBack r = ReadBytes(b.s, c.dataSet);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.title, "hand made");
    EXPECT_EQ(r.n[0], 2);
    EXPECT_FLOAT_EQ(r.values[1], c.atOne);
    EXPECT_FLOAT_EQ(r.values[2], r.values[0]);  // repeated plane completed
    EXPECT_FLOAT_EQ(r.cell.cellParam_[5], 120.0f);
  }
  // Only two values stand at each point, so a third data set is refused.
  EXPECT_EQ(ReadBytes(b.s, 3).status, -1);
  EXPECT_EQ(GridFileValueCount(path), 2);
  EXPECT_EQ(ReadFromMemory(b.s.data(), b.s.size(), [](FILE *file) { return GridFileValueCountStream(file); }),
            2);
  // A file that cannot be opened counts as one value per point, not as an error.
  EXPECT_EQ(GridFileValueCount(dir / "missing.pgrid"), 1);
}

TEST(GridFile, HostileHeadersAreRefused) {
  TempDir dir;
  const int two[3] = {2, 2, 2};
  // The body is filled to the size a case asks for, so that a case such as 65 values per point is
  // refused for its header and not for ending early.
  auto full = [&](Bytes b, int points) {
    for (int i = 0; i < points; i++) b.F(1.0f);
    return b.s;
  };
  // Writes m identity operators and k zero centrings, and the same index in every record. A
  // negative m goes into the header but adds no operators.
  auto symmetric = [&](int m, int inversion, int k, int records, int index,
                       const int *counts = nullptr) {
    Bytes b = Head(1, 1, 1, counts ? counts : two, records);
    b.I(m).I(inversion).I(k);
    for (int o = 0; o < m; o++)
      for (int w : {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}) b.I(w);
    for (int c = 0; c < k; c++) b.I(0).I(0).I(0);
    for (int r = 0; r < records; r++) b.I(index).F(2.0f);
    return b.s;
  };
  // The huge counts multiply to 2 to the power 60, beyond 32 bits.
  const int zero[3] = {0, 2, 2}, huge[3] = {1 << 20, 1 << 20, 1 << 20}, one[3] = {1, 2, 2};
  // The lowest int is written as a difference because 2147483648 does not fit an int. A general
  // grid has one interval fewer than points, and taking one from this count would overflow.
  const int big[3] = {200, 200, 200}, lowest[3] = {-2147483647 - 1, 2, 2};
  struct {
    const char *what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"cut in the header", Head(1, 0, 1, two, 8).s.substr(0, 100)},
      {"extra block beyond the end", Head(1, 0, 1, two, 8, 0).s.replace(12, 4, "\xff\xff\xff\x7f")},
      {"negative extra block", Head(1, 0, 1, two, 8, 0).s.replace(12, 4, "\xf0\xff\xff\xff")},
      {"zero count", full(Head(1, 0, 1, zero, 0), 0)},
      {"general grid of one point", full(Head(0, 0, 1, one, 4), 4)},
      {"general grid of the lowest count", full(Head(0, 0, 1, lowest, 4), 4)},
      {"huge counts", full(Head(1, 0, 1, huge, 8), 8)},
      {"values end early", full(Head(1, 0, 1, two, 8), 7)},
      {"no values per point", full(Head(1, 0, 0, two, 8), 8)},
      {"too many values per point", full(Head(1, 0, 65, two, 8), 8 * 65)},
      {"too many operators", symmetric(202, 0, 1, 1, 0)},
      {"negative operators", symmetric(-1, 0, 1, 1, 0)},
      {"too many centrings", symmetric(1, 0, 5, 1, 0)},
      {"inversion flag 2", symmetric(1, 2, 1, 1, 0)},
      {"record index past the grid", symmetric(1, 0, 1, 1, 27)},
      {"negative record index", symmetric(1, 0, 1, 1, -1)},
      {"grid its records cannot fill", symmetric(1, 1, 1, 1, 0, big)},
      {"records beyond the end", symmetric(1, 0, 1, 1, 0) + std::string("\0", 1)},
  };
  // The last case claims one more record than it holds.
  std::string &last = cases[sizeof cases / sizeof cases[0] - 1].bytes;
  last = symmetric(1, 0, 1, 2, 0);
  // Eight bytes are one record, so two are claimed and one is left.
  last.resize(last.size() - 8);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadBytes(c.bytes).status, -1);
  }
  // The same symmetric frame with sound counts reads.
  ReadBack ok = ReadBytes(symmetric(1, 0, 1, 1, 13));
  // Index 13 is 1 + 3 * (1 + 3 * 1), the point (1, 1, 1) of 3 stored points per axis. The read
  // succeeds although this record covers just one of the grid's 8 points.
  EXPECT_EQ(ok.status, 0);
  EXPECT_FLOAT_EQ(ok.values[13], 2.0f);
  // A file that cannot be opened has its own code, apart from the -1 for bad contents.
  EXPECT_EQ(Read(dir / "missing.ggrid").status, -3);
}

TEST(GridFile, WriterReportsFilesThatCannotBeCreated) {
  // Must stand before the failing export, whose message it collects.
  OutputCapture out;
  Crystal phase(3);
  const int n[3] = {2, 2, 2};
  gridtest::MakePhase(phase, 1, n);
  EXPECT_EQ(exportGridFile("/nonexistent-folder/x.ggrid", phase, 0), 1);
  EXPECT_NE(out.err().find("Failed to write /nonexistent-folder/x.ggrid"), std::string::npos);
  // A phase that was given no grid fails with the same code as a path that cannot be opened.
  Crystal empty(3);
  EXPECT_EQ(exportGridFile("/tmp/never-written.ggrid", empty, 0), 1);
}
