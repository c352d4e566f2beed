// Grid refinement: the limited cubic, the three passes against scipy
// (tools/fixtures/make_resample_fixture.py), divisors and their limits.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/model/Crystal.h"
#include "core/model/VolData.h"
#include "core/volume/GridFileTestUtil.h"
#include "core/volume/GridReaders.h"
#include "core/volume/Resample.h"
#include "support/OutputCapture.h"

namespace {

// Checks grid refinement at two levels. The bare functions are compared with hand-worked numbers
// and a reference file, while Change_Resolution is run on whole Crystal phases to see what happens
// to the data, the interval counts and the stored divisor. Grids hold one more point per axis than
// they have intervals, the last plane repeating the first, so sizes follow (n * divisor + 1)
// cubed. Return values matter throughout: 1 means the request was carried out, 0 that nothing was
// changed.
const std::string kData = std::string(NORIX_TEST_DATA_DIR) + "volume/gridfiles/";

void GridPhase(Crystal &phase, const int *n) { gridtest::MakePhase(phase, 1, n); }

}  // namespace

TEST(Resample, CubicInterpolation) {
  struct {
    float p[4], t, want;
  } cases[] = {
      {{0, 1, 2, 3}, 0.5f, 1.5f},     // a straight line stays straight
      {{0, 1, 1, 0}, 0.5f, 1.0f},     // the cubic overshoots (1.125): the line instead
      {{1, 1, 1, 1}, 0.25f, 1.0f},    // equal neighbours
      {{0, 0, 1, 1}, 0.5f, 0.5f},     // symmetric step
      {{3, 2, 1, 0}, 0.25f, 1.75f},   // falling
      {{0, 1, 2, 10}, 0.5f, 1.0625f},  // a curve that stays between its neighbours
  };
  // At t = 0.5 the cubic is (-p0 + 9 p1 + 9 p2 - p3) / 16. For 0, 1, 2, 10 that gives 17 / 16 =
  // 1.0625, inside 1 .. 2 and so kept, where the straight line would give 1.5.
  for (const auto &c : cases)
    EXPECT_FLOAT_EQ(cubic_interpolate(c.p[0], c.p[1], c.p[2], c.p[3], c.t), c.want)
        << c.p[0] << " " << c.p[1] << " " << c.p[2] << " " << c.p[3] << " at " << c.t;
}

TEST(Resample, ThreePassesMatchScipysCatmullRomWithTheLimiter) {
  std::ifstream in(kData + "resample_scipy.txt");
  ASSERT_TRUE(in.good());
  int base[3] = {0, 0, 0}, factor = 0;
  std::vector<float> grid;
  std::vector<double> refined;
  std::string line, word;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    s >> word;
    if (word == "base") s >> base[0] >> base[1] >> base[2];
    if (word == "factor") s >> factor;
    double v;
    // The loop runs to the end of the line, so a keyword that occurs on several lines keeps
    // appending to the same list.
    if (word == "grid")
      while (s >> v) grid.push_back((float)v);
    if (word == "refined")
      while (s >> v) refined.push_back(v);
  }
  // The factor starts at 0, so a file without that entry stops here; a factor of 1 would compare
  // an unrefined grid.
  ASSERT_GT(factor, 1);
  std::vector<float> values = grid;
  ASSERT_EQ(change_resolution(values, base, 1, factor, cubic_interpolate), 1);
  ASSERT_EQ(values.size(), refined.size());
  // The tolerance is absolute near zero and relative for large values: 2e-5 at 0, about 2e-3 at
  // 100.
  for (size_t i = 0; i < values.size(); i++)
    ASSERT_NEAR(values[i], refined[i], 2e-5 * (1 + std::fabs(refined[i]))) << "value " << i;
}

TEST(Resample, RefiningFourCubedKeepsBasePointsAndRepeatedPlanes) {
  Crystal phase(3);
  const int n[3] = {4, 4, 4};
  GridPhase(phase, n);
  const std::vector<float> before = phase.volData_->data_;
  ASSERT_EQ(Change_Resolution(phase, 1, 2, 0), 1);
  const VolData &vol = *phase.volData_;
  EXPECT_EQ(vol.n_[0], 8);
  EXPECT_EQ(vol.data_.size(), 729u);
  EXPECT_EQ(phase.densityResolution_, 2);
  // Old point (1, 2, 3), at index 1 + 5 * (2 + 5 * 3) = 86, must reappear at (2, 4, 6). The
  // comparison is exact because base points are kept, not interpolated.
  for (int z = 0; z <= 4; z++)
    for (int y = 0; y <= 4; y++)
      for (int x = 0; x <= 4; x++)
        EXPECT_EQ(vol.data_[vol.Index(2 * x, 2 * y, 2 * z)], before[x + 5 * (y + 5 * z)]);
  for (int a = 0; a <= 8; a++)
    for (int b = 0; b <= 8; b++) {
      EXPECT_EQ(vol.data_[vol.Index(8, a, b)], vol.data_[vol.Index(0, a, b)]);
      EXPECT_EQ(vol.data_[vol.Index(a, 8, b)], vol.data_[vol.Index(a, 0, b)]);
      EXPECT_EQ(vol.data_[vol.Index(a, b, 8)], vol.data_[vol.Index(a, b, 0)]);
    }
}

TEST(Resample, RefinementAlwaysStartsFromTheBasePoints) {
  Crystal once(3), twice(3);
  const int n[3] = {3, 4, 2};
  GridPhase(once, n);
  GridPhase(twice, n);
  // The texture starts as a copy of the data, so it must come out equal to the refined data if
  // both are treated alike.
  twice.volData_->texture_ = twice.volData_->data_;
  ASSERT_EQ(Change_Resolution(once, 1, 3, 0), 1);
  ASSERT_EQ(Change_Resolution(twice, 1, 2, 0), 1);
  // 3 is no multiple of 2, so the step has to drop back to the 3 x 4 x 2 base before refining;
  // interpolating the divisor 2 values would give a different grid.
  ASSERT_EQ(Change_Resolution(twice, 2, 3, 0), 1);
  EXPECT_EQ(twice.volData_->data_, once.volData_->data_);
  EXPECT_EQ(twice.volData_->texture_, once.volData_->data_);
  // Back to divisor 1: the grid as read.
  Crystal original(3);
  GridPhase(original, n);
  ASSERT_EQ(Change_Resolution(twice, 3, 1, 0), 1);
  EXPECT_EQ(twice.volData_->data_, original.volData_->data_);
  EXPECT_EQ(twice.volData_->n_[1], 4);
}

TEST(Resample, ConstantGridStaysConstant) {
  Crystal phase(3);
  const int n[3] = {3, 2, 5};
  GridPhase(phase, n);
  for (float &v : phase.volData_->data_) v = 2.5f;
  for (int to : {2, 3, 5}) {
    // Each pass starts from the divisor the previous one stored: 1 to 2, 2 to 3, 3 to 5.
    ASSERT_EQ(Change_Resolution(phase, phase.densityResolution_, to, 0), 1);
    for (float v : phase.volData_->data_) ASSERT_EQ(v, 2.5f);
  }
}

TEST(Resample, SameDivisorOrNoGrid) {
  Crystal phase(3);
  const int n[3] = {2, 2, 2};
  GridPhase(phase, n);
  // The stored divisor differs from the 2 passed below, so an unwanted write would show.
  phase.densityResolution_ = 1;
  EXPECT_EQ(Change_Resolution(phase, 2, 2, 0), 0);
  EXPECT_EQ(phase.densityResolution_, 1);
  EXPECT_EQ(phase.volData_->n_[0], 2);
  Crystal empty(3);
  // Without a grid the call still succeeds and records the new divisor.
  EXPECT_EQ(Change_Resolution(empty, 1, 2, 0), 1);
  EXPECT_EQ(empty.densityResolution_, 2);
  EXPECT_FALSE(empty.volData_->HasData());
}

// A divisor from a file could ask for a grid of terabytes: refused with a
// message, the grid and divisor unchanged; so are divisors below 1 and
// counts the old divisor does not divide.
TEST(Resample, ImpossibleRequestsChangeNothing) {
  struct {
    const char *what;
    // Divisor 1000 would need 4001 cubed floats, about 256 GB; in the last case 4 intervals cannot
    // be split by 3.
    int from, to;
  } cases[] = {{"too large", 1, 1000}, {"divisor 0", 1, 0}, {"negative", -2, 1}, {"not divisible", 3, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    OutputCapture out;
    Crystal phase(3);
    const int n[3] = {4, 4, 4};
    GridPhase(phase, n);
    const std::vector<float> before = phase.volData_->data_;
    EXPECT_EQ(Change_Resolution(phase, c.from, c.to, 0), 0);
    EXPECT_EQ(phase.volData_->data_, before);
    EXPECT_EQ(phase.volData_->n_[0], 4);
    EXPECT_EQ(phase.densityResolution_, 1);
    EXPECT_FALSE(out.err().empty());
  }
  std::vector<float> values(27, 1.0f);
  int base[3] = {2, 2, 2};
  EXPECT_EQ(change_resolution(values, base, 1, 1 << 12, cubic_interpolate), 0);
  // The counts are those at divisor 1, so an old divisor of 2 calls for 5 cubed = 125 values, not
  // 27.
  EXPECT_EQ(change_resolution(values, base, 2, 1, cubic_interpolate), 0);  // wrong size
  EXPECT_EQ(values.size(), 27u);
}
