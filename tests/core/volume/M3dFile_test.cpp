// The compressed grid file: write and read back in every mode within the
// quantisation of its codes, the header layout, grids that the codes cannot
// hold (flat grids, ranges below one unit), hostile headers, and the road
// through the export and read dispatchers.
#include "core/volume/M3dFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/commands/ExportData.h"
#include "core/model/Crystal.h"
#include "core/model/UnitCell.h"
#include "core/model/VolData.h"
#include "core/scene/Scene.h"
#include "core/scene/VolumeLoad.h"
#include "core/util/TextSource.h"
#include "core/volume/EncodeXyz.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

namespace {

const float kCell[6] = {5.43f, 6.1f, 7.25f, 90.0f, 101.5f, 90.0f};

// A grid of na x nb x nc intervals with a smooth part, a peak and negative
// values, periodic planes repeated.
std::vector<float> SampleGrid(const int *n, float amplitude) {
  std::vector<float> v;
  for (int z = 0; z <= n[2]; z++)
    for (int y = 0; y <= n[1]; y++)
      for (int x = 0; x <= n[0]; x++) {
        const double fx = double(x % n[0]) / n[0], fy = double(y % n[1]) / n[1],
                     fz = double(z % n[2]) / n[2];
        double d = std::cos(2 * M_PI * fx) + 0.5 * std::sin(2 * M_PI * (fy + 2 * fz)) - 0.3;
        if (x % n[0] == 1 && y % n[1] == 2 && z % n[2] == 1) d += 40.0;  // a peak
        v.push_back(static_cast<float>(amplitude * d));
      }
  return v;
}

// A scene with one phase holding the grid.
void SetGrid(Scene &scene, const int *n, const std::vector<float> &values) {
  Crystal &c = *scene.phases_[0];
  for (int k = 0; k < 6; k++) c.cell_.cellParam_[k] = kCell[k];
  VolData *vol = new VolData;
  for (int k = 0; k < 3; k++) vol->n_[k] = n[k];
  vol->data_ = values;
  c.volData_ = vol;
}

std::string ReadAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int32_t WordAt(const std::string &bytes, size_t at) {
  uint32_t u = 0;
  for (int b = 3; b >= 0; b--) u = u << 8 | static_cast<unsigned char>(bytes[at + b]);
  int32_t v;
  std::memcpy(&v, &u, 4);
  return v;
}

void PutWordAt(std::string &bytes, size_t at, uint32_t v) {
  for (int b = 0; b < 4; b++) bytes[at + b] = static_cast<char>(v >> (8 * b));
}

void PutFloatAt(std::string &bytes, size_t at, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  PutWordAt(bytes, at, u);
}

struct ReadBack {
  int rc = 0;
  std::vector<float> values;
  int n[3] = {0, 0, 0};
  UnitCell cell;
};

ReadBack Read(const std::string &path) {
  ReadBack r;
  r.rc = readM3Dfile(path, r.values, r.n, r.cell);
  return r;
}

// The same file fed from memory.
ReadBack ReadBytes(const std::string &bytes) {
  ReadBack r;
  r.rc = ReadFromMemory(bytes.data(), bytes.size(),
                        [&](FILE *file) { return readM3Dstream(file, r.values, r.n, r.cell); });
  return r;
}

}  // namespace

TEST(M3dFile, EveryModeReadsBackWithinItsQuantisation) {
  // Spanning more than 65535 units, so direct conversion keeps its steps
  // of one unit.
  const int n[3] = {6, 5, 4};
  const std::vector<float> grid = SampleGrid(n, 2500.0f);
  float mn = grid[0], mx = grid[0];
  for (float v : grid) mn = std::min(mn, v), mx = std::max(mx, v);
  const double range = mx - mn;
  struct Case {
    int mode, nbits, isscl;
    double step;  // one code in units of value
  };
  const Case cases[] = {{0, 32, 0, range / std::floor(range)},
                        {1, 31, 1, range / 2147483647.0},
                        {2, 28, 1, range / 268435455.0},
                        {3, 24, 1, range / 16777215.0},
                        {4, 20, 1, range / 1048575.0},
                        {7, 32, 0, range / std::floor(range)}};
  TempDir dir;
  OutputCapture quiet;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mode);
    Scene scene(1);
    SetGrid(scene, n, grid);
    const std::string path = dir / ("m" + std::to_string(c.mode) + ".m3d");
    ASSERT_EQ(exportM3Dfile(path, *scene.phases_[0], c.mode), 0);
    const std::string bytes = ReadAll(path);
    EXPECT_EQ(WordAt(bytes, 4), c.nbits);
    EXPECT_EQ(WordAt(bytes, 8), c.isscl);
    ReadBack r = Read(path);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.n[0], 6);
    EXPECT_EQ(r.n[1], 5);
    EXPECT_EQ(r.n[2], 4);
    for (int k = 0; k < 6; k++) EXPECT_EQ(r.cell.cellParam_[k], kCell[k]);
    ASSERT_EQ(r.values.size(), grid.size());
    // Codes truncate: a value comes back at most one step below itself,
    // plus single-precision rounding of the value.
    for (size_t i = 0; i < grid.size(); i++)
      EXPECT_NEAR(r.values[i], grid[i], c.step + 4e-7 * std::fabs(mx - mn) + 1e-6) << i;
    // The same bytes from memory read alike.
    const ReadBack m = ReadBytes(bytes);
    ASSERT_EQ(m.rc, 0);
    EXPECT_EQ(m.values, r.values);
  }
}

TEST(M3dFile, HeaderWordsTextCopyAndSpillList) {
  const int n[3] = {4, 3, 2};
  std::vector<float> grid = SampleGrid(n, 1.0f);
  TempDir dir;
  OutputCapture quiet;
  Scene scene(1);
  SetGrid(scene, n, grid);
  const std::string path = dir / "h.m3d";
  ASSERT_EQ(exportM3Dfile(path, *scene.phases_[0], 1), 0);
  const std::string b = ReadAll(path);
  EXPECT_EQ(WordAt(b, 0), 1234);
  EXPECT_EQ(WordAt(b, 36), 5);
  EXPECT_EQ(WordAt(b, 40), 4);
  EXPECT_EQ(WordAt(b, 44), 3);
  // Text copy from byte 60: fields at their offsets, each ended by a zero.
  EXPECT_EQ(b.substr(60, 5), std::string("1234\0", 5));
  EXPECT_EQ(b.substr(70, 3), std::string("31\0", 3));
  EXPECT_EQ(b.substr(80, 2), std::string("1\0", 2));
  char counts[40];
  std::snprintf(counts, sizeof counts, "%9d %9d %9d", 5, 4, 3);
  EXPECT_EQ(b.substr(170, 30), std::string(counts, 30));  // right-aligned, then a zero
  EXPECT_EQ(b[65], ' ');  // blanks between the fields
  // 31-bit codes of most values exceed 65535: they travel in the spill
  // list, (index, code) pairs in increasing index order from byte 1024.
  const int32_t nhigh = WordAt(b, 56);
  EXPECT_GT(nhigh, 0);
  const std::string count = std::to_string(nhigh);
  EXPECT_EQ(b.substr(230, count.size() + 1), count + '\0');
  int32_t last = -1;
  for (int32_t s = 0; s < nhigh; s++) {
    const int32_t index = WordAt(b, 1024 + 8 * s);
    EXPECT_GT(index, last);
    last = index;
  }
  // dmax has a code at or just above maxint and reads back as dmax.
  ReadBack r = Read(path);
  ASSERT_EQ(r.rc, 0);
  float mx = grid[0];
  for (float v : grid) mx = std::max(mx, v);
  EXPECT_NEAR(*std::max_element(r.values.begin(), r.values.end()), mx, 1e-5);
}

TEST(M3dFile, SmallRangeInDirectModeKeepsItsValues) {
  // Direct conversion counts in whole units: a density spanning 0.2 .. 0.7
  // would have no codes at all. It is written rescaled, with a warning.
  const int n[3] = {3, 3, 3};
  std::vector<float> grid = SampleGrid(n, 0.01f);
  for (float &v : grid) v += 0.45f;
  TempDir dir;
  OutputCapture cap;
  Scene scene(1);
  SetGrid(scene, n, grid);
  const std::string path = dir / "small.m3d";
  ASSERT_EQ(exportM3Dfile(path, *scene.phases_[0], 0), 0);
  EXPECT_NE(cap.out().find("rescaled"), std::string::npos);
  ReadBack r = Read(path);
  ASSERT_EQ(r.rc, 0);
  for (size_t i = 0; i < grid.size(); i++) EXPECT_NEAR(r.values[i], grid[i], 1e-6) << i;
}

// A model charge density of rock salt (Na at 0,0,0 and Cl at 1/2,0,0 with
// their face-centring images, Gaussian atoms of 10 and 18 electrons) on a
// 24 x 24 x 25 point grid, scaled to 0.0034 .. 2.77 as a real density.
std::vector<float> RockSaltDensity(const int *n) {
  const double a = 5.64;
  const double atoms[][4] = {{0, 0, 0, 10},     {0, 0.5, 0.5, 10},   {0.5, 0, 0.5, 10},
                             {0.5, 0.5, 0, 10}, {0.5, 0, 0, 18},     {0, 0.5, 0, 18},
                             {0, 0, 0.5, 18},   {0.5, 0.5, 0.5, 18}};
  std::vector<double> rho;
  for (int z = 0; z <= n[2]; z++)
    for (int y = 0; y <= n[1]; y++)
      for (int x = 0; x <= n[0]; x++) {
        const double p[3] = {double(x % n[0]) / n[0], double(y % n[1]) / n[1],
                             double(z % n[2]) / n[2]};
        double d = 0;
        for (const auto &at : atoms)
          for (int i = -1; i <= 1; i++)
            for (int j = -1; j <= 1; j++)
              for (int k = -1; k <= 1; k++) {
                const double dx = (p[0] - at[0] + i) * a, dy = (p[1] - at[1] + j) * a,
                             dz = (p[2] - at[2] + k) * a;
                d += at[3] * std::exp(-(dx * dx + dy * dy + dz * dz) / (2 * 0.55 * 0.55));
              }
        rho.push_back(d);
      }
  const double lo = *std::min_element(rho.begin(), rho.end());
  const double hi = *std::max_element(rho.begin(), rho.end());
  std::vector<float> v;
  for (double d : rho) v.push_back(static_cast<float>(0.0034 + (d - lo) / (hi - lo) * (2.77 - 0.0034)));
  return v;
}

TEST(M3dFile, DirectModeRescalesWhereUnitStepsWouldLoseTheValues) {
  const int n[3] = {23, 23, 24};
  const std::vector<float> density = RockSaltDensity(n);
  ASSERT_EQ(density.size(), 14400u);
  TempDir dir;
  for (int mode : {0, 7}) {
    SCOPED_TRACE(mode);
    OutputCapture cap;
    Scene scene(1);
    SetGrid(scene, n, density);
    const std::string path = dir / "rho.m3d";
    ASSERT_EQ(exportM3Dfile(path, *scene.phases_[0], mode), 0);
    EXPECT_NE(cap.out().find("rescaled to 31-bit codes"), std::string::npos) << cap.out();
    const std::string bytes = ReadAll(path);
    EXPECT_EQ(WordAt(bytes, 4), 31);
    EXPECT_EQ(WordAt(bytes, 8), 1);
    ReadBack r = Read(path);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.values.size(), density.size());
    double worst = 0;
    for (size_t i = 0; i < density.size(); i++)
      worst = std::max(worst, std::fabs(double(r.values[i]) - density[i]));
    EXPECT_LT(worst, 1e-5);
    std::vector<float> distinct = r.values;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_GT(distinct.size(), 1000u);
  }
  // Whole-number data lose nothing in steps of one unit: they stay direct,
  // and so does a range wider than the 16-bit image's levels.
  std::vector<float> counts(density.size());
  for (size_t i = 0; i < counts.size(); i++) counts[i] = std::floor(density[i] * 100.0f) - 40.0f;
  std::vector<float> wide(density.size());
  for (size_t i = 0; i < wide.size(); i++) wide[i] = density[i] * 40000.0f;
  for (const std::vector<float> *grid : {&counts, &wide}) {
    OutputCapture cap;
    Scene scene(1);
    SetGrid(scene, n, *grid);
    const std::string path = dir / "direct.m3d";
    ASSERT_EQ(exportM3Dfile(path, *scene.phases_[0], 0), 0);
    EXPECT_EQ(cap.out().find("rescaled"), std::string::npos) << cap.out();
    EXPECT_EQ(WordAt(ReadAll(path), 4), 32);
    ReadBack r = Read(path);
    ASSERT_EQ(r.rc, 0);
    for (size_t i = 0; i < grid->size(); i++)
      EXPECT_NEAR(r.values[i], (*grid)[i], grid == &counts ? 1e-4 : 1.01) << i;
  }
}

TEST(M3dFile, FlatGridsAndZeroCodeRangesReadBackAsTheirMinimum) {
  TempDir dir;
  OutputCapture quiet;
  const int n[3] = {2, 2, 2};
  for (int mode = 0; mode <= 4; mode++) {
    SCOPED_TRACE(mode);
    Scene scene(1);
    SetGrid(scene, n, std::vector<float>(27, -3.25f));
    const std::string path = dir / "flat.m3d";
    ASSERT_EQ(exportM3Dfile(path, *scene.phases_[0], mode), 0);
    ReadBack r = Read(path);
    ASSERT_EQ(r.rc, 0);
    for (float v : r.values) EXPECT_EQ(v, -3.25f);
  }
  // A direct-mode file of a range below one unit, as other writers make it:
  // every code 0 and a scale of 0. It reads as dmin, not as a division by 0.
  Scene scene(1);
  SetGrid(scene, n, SampleGrid(n, 2000.0f));
  const std::string path = dir / "zero-scale.m3d";
  ASSERT_EQ(exportM3Dfile(path, *scene.phases_[0], 0), 0);
  std::string b = ReadAll(path);
  PutFloatAt(b, 48, 0.2f);
  PutFloatAt(b, 52, 0.7f);
  PutWordAt(b, 56, 0);
  b.erase(1024, 8 * static_cast<size_t>(WordAt(ReadAll(path), 56)));
  ReadBack r = ReadBytes(b);
  ASSERT_EQ(r.rc, 0);
  for (float v : r.values) EXPECT_EQ(v, 0.2f);
}

TEST(M3dFile, HostileHeadersAreRefusedAndChangeNothing) {
  TempDir dir;
  OutputCapture quiet;
  const int n[3] = {4, 4, 4};
  Scene scene(1);
  SetGrid(scene, n, SampleGrid(n, 3000.0f));
  const std::string good = dir / "good.m3d";
  ASSERT_EQ(exportM3Dfile(good, *scene.phases_[0], 0), 0);
  const std::string bytes = ReadAll(good);
  ASSERT_GT(WordAt(bytes, 56), 0) << "the sample needs a spill list";
  struct Case {
    const char *what;
    size_t at;
    uint32_t word;
  };
  const Case cases[] = {
      {"bit width 16", 4, 16},
      {"point count 0", 36, 0},
      {"negative point count", 40, 0xFFFFFFFFu},
      {"counts whose product overflows", 36, 65536},
      {"negative nhigh", 56, 0xFFFFFFFFu},
      {"nhigh beyond the file", 56, 100000},
      {"spill index -1", 1024, 0xFFFFFFFFu},
      {"spill index one past the grid", 1024, 125},
      {"a grid far larger than its packed image", 44, 100000},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string b = bytes;
    PutWordAt(b, c.at, c.word);
    if (std::string(c.what).find("product") != std::string::npos) {
      PutWordAt(b, 40, 65536);
      PutWordAt(b, 44, 65536);
    }
    ReadBack r;
    r.values = {1.0f, 2.0f};
    r.cell.cellParam_[0] = 9.0f;
    r.rc = ReadFromMemory(b.data(), b.size(),
                          [&](FILE *file) { return readM3Dstream(file, r.values, r.n, r.cell); });
    EXPECT_EQ(r.rc, -1);
    EXPECT_EQ(r.values, (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(r.cell.cellParam_[0], 9.0f);
    EXPECT_EQ(r.n[0], 0);
  }
  // Truncated files: inside the header words, and inside the spill list.
  for (size_t len : {size_t(0), size_t(30), size_t(59), size_t(1028)}) {
    SCOPED_TRACE(len);
    EXPECT_EQ(ReadBytes(bytes.substr(0, len)).rc, -1);
  }
  EXPECT_EQ(Read(dir / "missing.m3d").rc, -3);
  // The byte-order mark is not checked.
  std::string other = bytes;
  PutWordAt(other, 0, 4321);
  EXPECT_EQ(ReadBytes(other).rc, 0);
}

// The progress lines name the file in each of the two passes; a stream
// read without a name names none.
TEST(M3dFile, FileEntryNamesTheFileInBothPasses) {
  TempDir dir;
  OutputCapture quiet;
  const int n[3] = {3, 3, 3};
  Scene scene(1);
  SetGrid(scene, n, SampleGrid(n, 2.0f));
  const std::string path = dir / "named.m3d";
  ASSERT_EQ(exportM3Dfile(path, *scene.phases_[0], 1), 0);
  auto lines = [](const std::function<int()> &read) {
    std::ostringstream err;
    std::streambuf *was = std::cerr.rdbuf(err.rdbuf());
    const int rc = read();
    std::cerr.rdbuf(was);
    EXPECT_EQ(rc, 0);
    return err.str();
  };
  const std::string named = lines([&] { return Read(path).rc; });
  const std::string line = "filename:" + path + "\n";
  const size_t first = named.find(line);
  ASSERT_NE(first, std::string::npos) << named;
  EXPECT_NE(named.find(line, first + 1), std::string::npos) << named;
  EXPECT_NE(named.find("fdesc size in dxyzm3din:"), std::string::npos);
  const std::string bytes = ReadAll(path);
  const std::string unnamed = lines([&] { return ReadBytes(bytes).rc; });
  EXPECT_EQ(unnamed.find("filename:"), std::string::npos) << unnamed;
  std::string expected = named;
  for (size_t at; (at = expected.find(line)) != std::string::npos;) expected.erase(at, line.size());
  EXPECT_EQ(unnamed, expected);
}

TEST(M3dFile, ExportAndReadDispatchers) {
  TempDir dir;
  OutputCapture quiet;
  const int n[3] = {5, 4, 3};
  const std::vector<float> grid = SampleGrid(n, 2.0f);
  Scene scene(1);
  SetGrid(scene, n, grid);
  const std::string path = dir / "grid.m3d";
  ASSERT_EQ(check_format_out(path.c_str(), 0), EXPORT_M3D);
  ASSERT_TRUE(export_data(EXPORT_M3D, 1, path, scene, 0));
  Scene back(1);
  ASSERT_EQ(read_density_data(49, path, back, 0, false), 0);
  const VolData &vol = *back.phases_[0]->volData_;
  EXPECT_EQ(vol.n_[0], 5);
  EXPECT_EQ(vol.n_[2], 3);
  ASSERT_EQ(vol.data_.size(), grid.size());
  for (size_t i = 0; i < grid.size(); i++) EXPECT_NEAR(vol.data_[i], grid[i], 1e-5);
  EXPECT_NEAR(back.phases_[0]->cell_.cellParam_[4], 101.5, 1e-5);

  // A phase without a grid is refused and the file is not created.
  Scene empty(1);
  EXPECT_FALSE(export_data(EXPORT_M3D, 0, dir / "none.m3d", empty, 0));
  EXPECT_FALSE(std::ifstream(dir / "none.m3d").good());
}
