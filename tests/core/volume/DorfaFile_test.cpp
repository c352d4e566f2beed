// DORFA binary grid files: write and read back, the symmetry part the writer
// chooses, two data sets, and hostile files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/model/Crystal.h"
#include "core/model/UnitCell.h"
#include "core/model/VolData.h"
#include "core/util/TextSource.h"
#include "core/volume/DorfaFile.h"
#include "core/volume/GridFileTestUtil.h"
#include "support/OutputCapture.h"
#include "support/FileText.h"
#include "support/TempDir.h"

using gridtest::Bytes;
using gridtest::ReadBack;
using gridtest::WordAt;

namespace {

// A failed read still returns the struct, so callers assert status 0 before they look at title,
// values or n. The default dataSet 0 asks for the sum when a file holds two sets.
ReadBack Read(const std::string &path, int dataSet = 0) {
  ReadBack r;
  r.status = readDORfile(path, r.title, r.values, r.n, r.cell, dataSet);
  return r;
}

// The same file fed from memory.
ReadBack ReadBytes(const std::string &bytes, int dataSet = 0) {
  ReadBack r;
  // The lambda fills r by reference and its return value comes back through ReadFromMemory, so
  // status means the same here as in Read.
  r.status = ReadFromMemory(bytes.data(), bytes.size(), [&](FILE *file) {
    return readDORstream(file, r.title, r.values, r.n, r.cell, dataSet);
  });
  return r;
}

int DataSetCount(const std::string &bytes) {
  return ReadFromMemory(bytes.data(), bytes.size(), [](FILE *file) { return ReadDataSetCountStream(file); });
}

// The symmetry part of a written file: position after the records.
struct Tail {
  // n holds the interval counts and m the number of operators; inversion is a 0 or 1 flag and k
  // counts the centring translations.
  int n[3], m, inversion, k;
  // Twelve words per operator, nine for the matrix and three for the translation in grid points,
  // then three per centring.
  std::vector<int> words;  // operators, then centrings
};

// Holds only for files with one value per record (type word 0): a record is then three ints and a
// float, 16 bytes. A type 1 record takes 20 bytes, and the offset would land inside the records.
Tail TailOf(const std::string &bytes) {
  const int records = WordAt(bytes, 84);
  // 88 is the 80-byte title plus the type and count words; 24 is the six cell floats. With 60
  // records the tail starts at 88 + 960 + 24 = 1072.
  size_t at = 88 + 16u * records + 24;
  Tail t;
  for (int &v : t.n) v = WordAt(bytes, at), at += 4;
  t.m = WordAt(bytes, at);
  t.inversion = WordAt(bytes, at + 4);
  t.k = WordAt(bytes, at + 8);
  // Reads to the end of the file rather than to 12m + 3k words, so surplus words show up in the
  // size of the list.
  for (at += 12; at < bytes.size(); at += 4) t.words.push_back(WordAt(bytes, at));
  return t;
}

// A file of two grid points (x = 0 and x = 1 on a 2 x 2 x 2 grid), P 1.
std::string TwoSetFile(int type) {
  Bytes b;
  b.Text("two sets", 80).I(type).I(2);
  b.I(0).I(0).I(0).F(1.0f);
  if (type == 1) b.F(10.0f);
  b.I(1).I(0).I(0).F(2.0f);
  if (type == 1) b.F(20.0f);
  for (float c : {3.0f, 3.0f, 3.0f, 90.0f, 90.0f, 90.0f}) b.F(c);
  b.I(2).I(2).I(2).I(1).I(0).I(1);
  for (int w : {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}) b.I(w);
  b.I(0).I(0).I(0);
  return b.s;
}

}  // namespace

TEST(DorfaFile, P1PhaseListsEveryPointWithTheIdentity) {
  TempDir dir;
  Crystal phase(3);
  const int n[3] = {3, 4, 5};
  gridtest::MakePhase(phase, 1, n);
  const std::string path = dir / "p1.dor";
  ASSERT_EQ(exportDORfile(path, phase), 0);
  const std::string bytes = ReadText(path);
  EXPECT_EQ(WordAt(bytes, 80), 0);
  // 3 x 4 x 5 = 60: the repeated boundary planes are not written, and the reader has to restore
  // them.
  EXPECT_EQ(WordAt(bytes, 84), 60);
  Tail t = TailOf(bytes);
  EXPECT_EQ(t.m, 1);
  EXPECT_EQ(t.inversion, 0);
  EXPECT_EQ(t.k, 1);
  EXPECT_EQ(t.words, (std::vector<int>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
  ReadBack r = Read(path);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.title, "grid test");
  EXPECT_FLOAT_EQ(r.cell.cellParam_[1], 6.0f);
  gridtest::ExpectSameGrid(r.values, r.n, *phase.volData_);
  // The same bytes from memory read alike.
  const ReadBack m = ReadBytes(bytes);
  ASSERT_EQ(m.status, 0);
  EXPECT_EQ(m.title, r.title);
  EXPECT_EQ(m.values, r.values);
}

TEST(DorfaFile, CentredCentrosymmetricGroupWritesItsPrimitiveOperatorsAndLatticeTranslations) {
  // m x 2 (for the inversion) x k is the order of the group within the cell: 24 x 2 x 4 = 192 for
  // number 225. Centrings are in grid points, so (1/2, 1/2, 0) on 6 x 4 x 8 is 3 2 0.
  struct Case {
    int number;
    int n[3];
    int m, inversion, k;
    std::vector<int> centrings;
  } cases[] = {
      {225, {8, 8, 8}, 24, 1, 4, {0, 0, 0, 0, 4, 4, 4, 0, 4, 4, 4, 0}},
      {12, {6, 4, 8}, 2, 1, 2, {0, 0, 0, 3, 2, 0}},  // C 2/m
      {14, {6, 4, 8}, 2, 1, 1, {0, 0, 0}},
  };
  TempDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE("space group " + std::to_string(c.number));
    Crystal phase(3);
    gridtest::MakePhase(phase, c.number, c.n);
    // Needed before the export: values that lack the group's symmetry are written point by point,
    // with m = 1.
    gridtest::Symmetrize(phase);
    const std::string path = dir / "s.dor";
    ASSERT_EQ(exportDORfile(path, phase), 0);
    const std::string bytes = ReadText(path);
    std::vector<int> points, mult;
    createAsym3Index(c.n, phase.cell_, points, mult);
    // One record per point of the asymmetric unit, counted here independently of the writer.
    EXPECT_EQ(WordAt(bytes, 84), (int)mult.size());
    Tail t = TailOf(bytes);
    EXPECT_EQ(t.m, c.m);
    EXPECT_EQ(t.inversion, c.inversion);
    EXPECT_EQ(t.k, c.k);
    // Must hold before the next check, which steps back 3k words from the end.
    ASSERT_EQ(t.words.size(), 12u * c.m + 3u * c.k);
    EXPECT_EQ(std::vector<int>(t.words.end() - 3 * c.k, t.words.end()), c.centrings);
    ReadBack r = Read(path);
    ASSERT_EQ(r.status, 0);
    gridtest::ExpectSameGrid(r.values, r.n, *phase.volData_);
  }
}

// Data without the group's symmetry (or a grid that does not fit it) would
// be cut to an asymmetric unit and re-expanded wrongly: every point is
// written with the identity instead.
TEST(DorfaFile, GridWithoutTheGroupsSymmetryIsWrittenPointByPoint) {
  TempDir dir;
  struct Case {
    int number;
    // Half of 5 intervals is 2.5, so the F translations along a miss the grid points.
    int n[3];
  } cases[] = {{2, {4, 4, 4}},     // values without the inversion symmetry
               {225, {5, 4, 4}}};  // counts that do not fit the F lattice
  for (const Case &c : cases) {
    SCOPED_TRACE("space group " + std::to_string(c.number));
    const int *counts = c.n;
    Crystal phase(3);
    gridtest::MakePhase(phase, c.number, counts);
    const std::string path = dir / "f.dor";
    ASSERT_EQ(exportDORfile(path, phase), 0);
    const std::string bytes = ReadText(path);
    // The full grid without its repeated planes: 64 and 80 records.
    EXPECT_EQ(WordAt(bytes, 84), counts[0] * counts[1] * counts[2]);
    Tail t = TailOf(bytes);
    EXPECT_EQ(t.m, 1);
    EXPECT_EQ(t.inversion, 0);
    ReadBack r = Read(path);
    ASSERT_EQ(r.status, 0);
    gridtest::ExpectSameGrid(r.values, r.n, *phase.volData_);
  }
}

TEST(DorfaFile, TwoDataSetsAreSummedOrChosen) {
  TempDir dir;
  const std::string two = TwoSetFile(1), path = dir.Write("two.dor", two);
  // Choice 0 adds the sets, 1 + 10 = 11 and 2 + 20 = 22; 1 and 2 pick one of them.
  struct {
    int dataSet;
    float first, second;
  } cases[] = {{0, 11.0f, 22.0f}, {1, 1.0f, 2.0f}, {2, 10.0f, 20.0f}};
  for (const auto &c : cases) {
    ReadBack r = ReadBytes(two, c.dataSet);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.title, "two sets");
    EXPECT_FLOAT_EQ(r.values[0], c.first);
    EXPECT_FLOAT_EQ(r.values[1], c.second);
    EXPECT_FLOAT_EQ(r.values[2], c.first);  // repeated plane
    // Index 26 is 2 + 3 * (2 + 3 * 2), the far corner of the stored 3 x 3 x 3 grid and an image of
    // the origin.
    EXPECT_FLOAT_EQ(r.values[26], c.first);
  }
  EXPECT_EQ(ReadDataSetCount(path), 2);
  EXPECT_EQ(DataSetCount(two), 2);
  EXPECT_EQ(DataSetCount(TwoSetFile(0)), 1);
  // Only type 1 counts as two sets; an unknown type, a type word cut at byte 83 and a missing file
  // all give 1.
  EXPECT_EQ(DataSetCount(TwoSetFile(2)), 1);
  EXPECT_EQ(DataSetCount(two.substr(0, 83)), 1);
  EXPECT_EQ(ReadDataSetCount(dir / "missing.dor"), 1);
}

TEST(DorfaFile, WrongTypeIsAnnouncedAndRefused) {
  OutputCapture out;
  EXPECT_EQ(ReadBytes(TwoSetFile(2)).status, -1);
  EXPECT_EQ(out.out(),
            "=====================================\nWrong type of the MEM data set file.\n"
            "=====================================\n");
}

TEST(DorfaFile, HostileFilesAreRefused) {
  TempDir dir;
  const std::string good = TwoSetFile(0);
  // Shows that the unchanged file reads, so each refusal below comes from its own change.
  ASSERT_EQ(ReadBytes(good).status, 0);
  // Overwrites one 4-byte word in a copy; the length stays the same, so the other offsets remain
  // valid.
  auto with = [&](size_t at, int32_t v) {
    std::string s = good;
    Bytes b;
    b.I(v);
    s.replace(at, 4, b.s);
    return s;
  };
  // From tail on: three interval counts, then the operator count at +12, the inversion flag at +16
  // and the centring count at +20.
  const size_t tail = 88 + 32 + 24;  // after the records and the cell
  struct {
    const char *what;
    std::string bytes;
  } cases[] = {
      {"cut in the title", good.substr(0, 50)},
      {"cut in the operators", good.substr(0, good.size() - 20)},
      {"cut in the last translation", good.substr(0, good.size() - 1)},
      {"records beyond the end", with(84, 1 << 28)},
      {"negative records", with(84, -1)},
      {"zero interval count", with(tail, 0)},
      {"huge interval counts", with(tail + 4, 1 << 23)},
      {"too many operators", with(tail + 12, 202)},
      {"negative operators", with(tail + 12, -5)},
      {"inversion flag 2", with(tail + 16, 2)},
      {"too many centrings", with(tail + 20, 5)},
      {"record outside the grid", with(88 + 16, 3)},
      {"negative record coordinate", with(88 + 4, -1)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadBytes(c.bytes).status, -1);
  }
  // A file that cannot be opened gives -3, apart from the -1 for bad content.
  EXPECT_EQ(Read(dir / "missing.dor").status, -3);
}
