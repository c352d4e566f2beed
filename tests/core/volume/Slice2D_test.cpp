// Two-dimensional slices: the slice frame, trilinear look-up against scipy,
// periodic sampling and projections, slices in a bounding box, contour
// levels and contour segments.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../support/Fixture.h"
#include "../../support/OutputCapture.h"
#include "core/model/Crystal.h"
#include "core/model/Slice.h"
#include "core/model/VolData.h"
#include "core/volume/Slice2D.h"

namespace {

const double kTwoPi = 2.0 * std::acos(-1.0);

// A phase with a cubic cell of edge a (drawing frame = Cartesian) and an
// n^3 grid sampling the periodic field f.
struct SlicePhase {
  Crystal phase{3};
  SlicePhase(const std::function<double(double, double, double)> &f, int n, double a) {
    VolData &vd = *phase.volData_;
    vd.n_[0] = vd.n_[1] = vd.n_[2] = n;
    vd.data_.resize(vd.ExpectedSize());
    for (int k = 0; k <= n; k++)
      for (int j = 0; j <= n; j++)
        for (int i = 0; i <= n; i++)
          vd.data_[vd.Index(i, j, k)] = static_cast<float>(f(double(i) / n, double(j) / n, double(k) / n));
    for (int m = 0; m < 3; m++) {
      phase.cell_.c2o_(m, m) = a;
      phase.cell_.o2c_(m, m) = 1.0 / a;
      phase.c2xyz_(m, m) = a;
      phase.xyz2c_(m, m) = 1.0 / a;
    }
  }
};

Slice *NewSlice(double h, double k, double l, unsigned char mode, const std::vector<float> &bv) {
  Slice *s = new Slice;
  s->hkl_[0] = h;
  s->hkl_[1] = k;
  s->hkl_[2] = l;
  SliceProp *p = new SliceProp;
  p->mode_ = mode;
  for (int i = 0; i < 6; i++) p->boxOrVectors_[i] = bv[i];
  s->props_.set(p);
  return s;
}

}  // namespace

TEST(Slice2D, BaseMatrixRefusesBadDefinitions) {
  Crystal phase(3);
  struct Case {
    double hkl[3];
    std::vector<float> bv;
    unsigned char mode;
    const char *message;  // nullptr: accepted
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 1, 0, 1, 0, 1}, 0, "At least one of h, k, or l should be non 0 value.\n\n"},
      {{0, 0, 1}, {0, 1, 0.5f, 0.5f, 0, 1}, 0, "The volume of bounding box should be positive.\n\n"},
      {{0, 0, 1}, {1, 0, 0.1f, 0, 1, 0}, SliceProp::SPANNED, "Dot product of V1 and [hkl] should be 0.\n\n"},
      {{0, 0, 1}, {1, 0, 0, 0, 1, 1}, SliceProp::SPANNED, "Dot product of V2 and [hkl] should be 0.\n\n"},
      {{0, 0, 1}, {1, 1, 0, 2, 2, 0}, SliceProp::PROJECTION, "V1 and V2 should not be parallel.\n\n"},
      {{0, 0, 1}, {0, 1, 0, 1, 0, 1}, 0, nullptr},
      {{1, 1, 0}, {1, -1, 0, 0, 0, 1}, SliceProp::SPANNED, nullptr},
      {{1, 2, 3}, {0, 1, 0, 1, 0, 1}, 0, nullptr},
      {{1, 0, 0}, {0, 1, 0, 0, 0, 1}, SliceProp::PROJECTION, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.hkl[0] << c.hkl[1] << c.hkl[2] << " mode " << int(c.mode));
    OutputCapture out;
    double m[16];
    for (double &x : m) x = 7.0;
    double hkl[3] = {c.hkl[0], c.hkl[1], c.hkl[2]};
    std::vector<float> bv = c.bv;
    const int ok = Set_Base_Matrix(hkl, bv.data(), m, phase, c.mode);
    if (c.message) {
      EXPECT_EQ(ok, 0);
      EXPECT_EQ(OutputCapture::err(), c.message);
      EXPECT_EQ(m[0], 7.0);  // nothing written
      continue;
    }
    ASSERT_EQ(ok, 1);
    // Rows x, y, n orthonormal and right-handed, n along the plane normal.
    double row[3][3];
    for (int r = 0; r < 3; r++)
      for (int k = 0; k < 3; k++) row[r][k] = m[4 * k + r];
    for (int r = 0; r < 3; r++)
      for (int q = 0; q < 3; q++) {
        const double d = row[r][0] * row[q][0] + row[r][1] * row[q][1] + row[r][2] * row[q][2];
        EXPECT_NEAR(d, r == q ? 1.0 : 0.0, 1e-12);
      }
    const double len = std::sqrt(hkl[0] * hkl[0] + hkl[1] * hkl[1] + hkl[2] * hkl[2]);
    for (int k = 0; k < 3; k++) EXPECT_NEAR(row[2][k], hkl[k] / len, 1e-12);
    const double z = row[0][0] * row[1][1] - row[0][1] * row[1][0];
    EXPECT_NEAR(z, row[2][2], 1e-12);
    EXPECT_EQ(m[15], 1.0);
    EXPECT_EQ(m[12], 0.0);
  }
}

// Trilinear look-up against scipy.ndimage.map_coordinates(order=1,
// mode='grid-wrap') (tools/fixtures/make_slice_fixture.py), points outside the cell
// and below zero included.
TEST(Slice2D, TrilinearLookupMatchesScipy) {
  Fixture ref(NORIX_TEST_DATA_DIR "volume/trilinear_scipy.txt");
  const int n[3] = {static_cast<int>(ref["n"][0]), static_cast<int>(ref["n"][1]),
                    static_cast<int>(ref["n"][2])};
  std::vector<float> grid;
  for (double v : ref["grid"].v) grid.push_back(static_cast<float>(v));
  const RefMatrix &pts = ref["points"];
  for (int p = 0; p < pts.cols; p++) {
    const float x[3] = {static_cast<float>(pts(0, p)), static_cast<float>(pts(1, p)),
                        static_cast<float>(pts(2, p))};
    EXPECT_NEAR(Calc_Physical_Value_at(x, grid.data(), n), ref["values"][p], 2e-5) << p;
  }
}

// A plane spanned by two cell edges samples the grid on its own points, one
// sample per grid step; a projection between two planes at the same place
// has no thickness, so every value is 0.
TEST(Slice2D, PeriodicSamplingOnAPlane) {
  auto f = [](double x, double y, double z) {
    return std::cos(kTwoPi * x) + 0.5 * std::sin(kTwoPi * y) + 0.25 * std::cos(kTwoPi * z);
  };
  SlicePhase p(f, 10, 4.0);
  std::unique_ptr<Slice> s(NewSlice(0, 0, 1, SliceProp::SPANNED, {1, 0, 0, 0, 1, 0}));
  SliceProp &prop = *s->props_;
  // The centre is given in the plane through the origin; D places the plane.
  prop.centre_[0] = 0.5, prop.centre_[1] = 0.5, prop.centre_[2] = 0.0;
  ASSERT_EQ(Set_Base_Matrix(s->hkl_, prop.boxOrVectors_, prop.base_matrix_.m, p.phase, prop.mode_), 1);
  s->dist_ = 1.2;  // 0.3 of the 4 A cell
  Gen_Periodic_Slice(p.phase, *s, 0.3, 0.3);
  EXPECT_EQ(prop.stepsV1_, 10);
  EXPECT_EQ(prop.stepsV2_, 10);
  EXPECT_EQ(prop.layers_, 20);
  ASSERT_EQ(s->sectionValues_.size(), 121u);
  ASSERT_EQ(s->outline_.rows(), 4u);
  for (int i = 0; i <= 10; i++)
    for (int j = 0; j <= 10; j++) {
      const size_t v = 11 * i + j;
      // z = 0.3 lies between grid planes 3 and 3 (exactly on one).
      EXPECT_NEAR(s->sectionValues_[v], f(i / 10.0, j / 10.0, 0.3), 1e-5) << i << " " << j;
      const float *q = s->sectionVertices_.row(v);
      EXPECT_NEAR(q[0], 4.0 * i / 10.0 - 2.0 + 2.0, 1e-4);  // frame x from the origin corner
      EXPECT_NEAR(q[2], 1.2, 1e-5);
    }
  EXPECT_NEAR(prop.inverseRadius_, 1.0 / std::sqrt(8.0), 1e-5);

  prop.mode_ = SliceProp::PROJECTION;
  ASSERT_EQ(Set_Base_Matrix(s->hkl_, prop.boxOrVectors_, prop.base_matrix_.m, p.phase, prop.mode_), 1);
  prop.distance2_ = 1.2;
  Gen_Periodic_Slice(p.phase, *s, 0.3, 0.3);
  for (float v : s->sectionValues_) EXPECT_EQ(v, 0.0f);
  // Between z = 0 and z = 0.25 a field that depends on z alone is summed
  // over the layers z = t / 40, t = 0 .. 10 (half grid steps), and weighted
  // by the distance between the planes over the number of layers.
  auto g = [](double, double, double z) { return std::cos(kTwoPi * z); };
  SlicePhase q(g, 20, 4.0);
  s->dist_ = 0.0;
  prop.distance2_ = 1.0;
  Gen_Periodic_Slice(q.phase, *s, 0.0, 0.25);
  EXPECT_EQ(prop.layers_, 40);
  ASSERT_FALSE(s->sectionValues_.empty());
  double sum = 0.0;
  for (int t = 0; t <= 10; t++) {
    const double u = t / 2.0;  // in grid steps
    const int i = static_cast<int>(std::floor(u));
    const double w = u - i;
    sum += (1 - w) * std::cos(kTwoPi * i / 20) + w * std::cos(kTwoPi * (i + 1) / 20);
  }
  for (float v : s->sectionValues_) EXPECT_NEAR(v, sum * 1.0 / 11.0, 1e-5);
}

TEST(Slice2D, ContourLevels) {
  Slice s;
  const int decades[2] = {-2, 1};
  struct Case {
    unsigned char flags;
    float dmin, dmax, cmin, cmax, step;
    std::vector<float> values;  // expected, in order
    int count;                  // when values is empty
  };
  const unsigned char on = SliceProp::CONTOURS, log = SliceProp::CONTOURS | SliceProp::LOG_LEVELS;
  const Case cases[] = {
      {on, 0, 1, 0, 1, 0.1f, {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f}, 0},
      {0, 0, 1, 0, 1, 0.1f, {}, 0},                 // contours off
      {on, 0, 1, 0, 1, 0.0f, {}, 0},                // no positive step
      {on, 0, 1, 0, 1, -0.1f, {}, 0},
      {on, 0, 1, 1, 0, 0.1f, {}, 0},                // maximum below minimum
      {on, 0, 1, 0, 1e9f, 1e-3f, {}, kMaxContourLevels},  // bounded
      {log, 0.5f, 9, 0, 0, 0, {0.01f, 0.1f, 1.0f}, 0},    // positive data
      {log, -9, -0.5f, 0, 0, 0, {-0.01f, -0.1f, -1.0f}, 0},
      {log, -9, 9, 0, 0, 0, {0.01f, -0.01f, 0.1f, -0.1f, 1.0f, -1.0f}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.flags) << " " << c.step << " " << c.dmin);
    setup_contour_levels(s, decades, 1, c.flags, c.dmin, c.dmax, c.cmin, c.cmax, c.step, 10.0f, 1.0f);
    const int expected = c.values.empty() ? c.count : static_cast<int>(c.values.size());
    EXPECT_EQ(s.contourCount_, expected);
    ASSERT_EQ(static_cast<int>(s.contourLines_.size()), expected);
    for (size_t j = 0; j < c.values.size(); j++) {
      ASSERT_EQ(s.contourLines_[j].size(), 1u);
      EXPECT_NEAR(s.contourLines_[j][0][0], c.values[j], 1e-6);
    }
  }
}

TEST(Slice2D, ContourSegmentsOfOnePolygon) {
  Slice s;
  const float pts[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (const auto &p : pts) s.sectionVertices_.add(p);
  const int decades[2] = {0, 0};
  setup_contour_levels(s, decades, 0, SliceProp::CONTOURS, 0, 1, 0.5f, 0.6f, 0.1f, 0, 0);
  ASSERT_EQ(s.contourCount_, 1);
  const int quad[4] = {0, 1, 2, 3};
  // A saddle: corners alternate around 0.5; the crossings pair up in walk
  // order (3-0, 0-1) and (1-2, 2-3).
  s.sectionValues_ = {1.0f, 0.0f, 1.0f, 0.0f};
  Calc_Contour_Line(s, quad, 4);
  ASSERT_EQ(s.contourLines_[0].size(), 3u);
  const std::vector<float> first = {0, 0.5f, 0, 0.5f, 0, 0}, second = {1, 0.5f, 0, 0.5f, 1, 0};
  for (int k = 0; k < 6; k++) {
    EXPECT_FLOAT_EQ(s.contourLines_[0][1][k], first[k]);
    EXPECT_FLOAT_EQ(s.contourLines_[0][2][k], second[k]);
  }
  // A vertex exactly at the value counts as above it.
  setup_contour_levels(s, decades, 0, SliceProp::CONTOURS, 0, 1, 0.5f, 0.6f, 0.1f, 0, 0);
  s.sectionValues_ = {0.5f, 0.0f, 0.0f, 0.0f};
  Calc_Contour_Line(s, quad, 4);
  ASSERT_EQ(s.contourLines_[0].size(), 2u);
  EXPECT_FLOAT_EQ(s.contourLines_[0][1][0], 0.0f);  // at vertex 0, twice
  EXPECT_FLOAT_EQ(s.contourLines_[0][1][3], 0.0f);
  // Too few vertices, or rows outside the section, add nothing.
  const int bad[3] = {0, 1, 9};
  Calc_Contour_Line(s, quad, 2);
  Calc_Contour_Line(s, bad, 3);
  EXPECT_EQ(s.contourLines_[0].size(), 2u);
}

// The contour cos(2 pi x) = 0.5 of a sampled plane lies at x = 1/6 and 5/6
// (up to the linear interpolation between samples).
TEST(Slice2D, ContourSegmentsOnAnAnalyticField) {
  auto f = [](double x, double, double) { return std::cos(kTwoPi * x); };
  SlicePhase p(f, 48, 1.0);
  std::unique_ptr<Slice> s(NewSlice(0, 0, 1, SliceProp::SPANNED, {1, 0, 0, 0, 1, 0}));
  SliceProp &prop = *s->props_;
  prop.centre_[0] = prop.centre_[1] = 0.5;
  prop.contourFlags_ = SliceProp::CONTOURS;
  prop.contourMin_ = 0.5f;
  prop.contourMax_ = 0.55f;
  prop.contourStep_ = 0.05f;
  ASSERT_EQ(Set_Base_Matrix(s->hkl_, prop.boxOrVectors_, prop.base_matrix_.m, p.phase, prop.mode_), 1);
  Gen_Periodic_Slice(p.phase, *s, 0.0, 0.0);
  ASSERT_EQ(s->contourCount_, 1);
  const auto &list = s->contourLines_[0];
  ASSERT_EQ(list.size(), 1u + 2 * 48);  // two lines across 48 rows of cells
  for (size_t k = 1; k < list.size(); k++)
    for (int e = 0; e < 2; e++) {
      const double x = list[k][3 * e];  // the frame's x runs along a from 0
      EXPECT_NEAR(std::min(std::fabs(x - 1.0 / 6), std::fabs(x - 5.0 / 6)), 0.0, 2e-3);
    }
}

// A slice of (0 0 1) in a bounding box covers the box's cross-section; the
// grid range along c starts one index below the box.
TEST(Slice2D, BoundingBoxSlice) {
  auto f = [](double x, double y, double) { return std::cos(kTwoPi * x) * std::cos(kTwoPi * y); };
  SlicePhase p(f, 12, 3.0);
  std::unique_ptr<Slice> s(NewSlice(0, 0, 1, 0, {0, 1, 0, 0.5f, 0, 1}));
  SliceProp &prop = *s->props_;
  prop.contourMin_ = -0.5f;
  prop.contourMax_ = 1.0f;
  prop.contourStep_ = 0.5f;
  ASSERT_EQ(Set_Base_Matrix(s->hkl_, prop.boxOrVectors_, prop.base_matrix_.m, p.phase, prop.mode_), 1);
  s->dist_ = 1.5;  // z = 0.5
  Create_slice2d(p.phase, *s, SliceProp::CONTOURS, -1.0f, 1.0f, 0, 0);
  EXPECT_NEAR(s->w_, 0.5, 1e-12);
  ASSERT_FALSE(s->triangles_.empty());
  double area = 0.0;
  for (size_t t = 0; t + 2 < s->triangles_.size(); t += 3) {
    const float *a = s->sectionVertices_.row(s->triangles_[t]);
    const float *b = s->sectionVertices_.row(s->triangles_[t + 1]);
    const float *c = s->sectionVertices_.row(s->triangles_[t + 2]);
    area += 0.5 * std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
    EXPECT_NEAR(a[2], 1.5, 1e-5);  // the slice frame's z is the distance
  }
  EXPECT_NEAR(area, 3.0 * 1.5, 1e-4);
  EXPECT_EQ(s->outline_.rows(), 4u);
  EXPECT_EQ(s->contourCount_, 3);  // -0.5, 0 and 0.5
  EXPECT_GT(s->contourLines_[1].size(), 1u);
  EXPECT_GT(prop.inverseRadius_, 0.0f);
}

TEST(Slice2D, ShiftMovesThePlaneByGridSteps) {
  SlicePhase p([](double, double, double) { return 0.0; }, 10, 4.0);
  std::unique_ptr<Slice> s(NewSlice(0, 0, 1, SliceProp::PROJECTION, {1, 0, 0, 0, 1, 0}));
  s->w_ = 0.3;
  s->props_->D2_ = 0.5;
  ShiftSlice2D(p.phase, *s, 1.0);
  EXPECT_NEAR(s->w_, 0.4, 1e-12);
  EXPECT_NEAR(s->props_->D2_, 0.6, 1e-12);
  EXPECT_NEAR(s->dist_, 1.6, 1e-12);
  EXPECT_NEAR(s->props_->distance2_, 2.4, 1e-12);
}

TEST(Slice2D, PlaneConstantsFromDistancesOfAnOrthorhombicCell) {
  // a = 2, b = 4, c = 5: the plane (1 1 0) has g = (1/2, 1/4, 0) and 1/d =
  // sqrt(1/4 + 1/16) = sqrt(5) / 4.
  Crystal phase(3);
  const float cell[6] = {2, 4, 5, 90, 90, 90};
  phase.cell_.SetCellParameters(cell);
  const double invd = std::sqrt(5.0) / 4.0;
  std::unique_ptr<Slice> s(NewSlice(1, 1, 0, SliceProp::PROJECTION, {0, 0, 1, 1, -1, 0}));
  s->dist_ = 2.0;
  s->props_->distance2_ = 3.0;
  PlaneConstantsFromDistances(phase, *s);
  EXPECT_NEAR(s->normal_[0], 0.5, 1e-15);
  EXPECT_NEAR(s->normal_[1], 0.25, 1e-15);
  EXPECT_NEAR(s->normal_[2], 0.0, 1e-15);
  EXPECT_NEAR(s->w_, 2.0 * invd, 1e-14);
  EXPECT_NEAR(s->props_->D2_, 3.0 * invd, 1e-14);
  // A plane of the 3D view has no 2D settings: only D.
  Slice plain;
  plain.hkl_[0] = 0, plain.hkl_[1] = 0, plain.hkl_[2] = 2;
  plain.dist_ = 1.25;
  PlaneConstantsFromDistances(phase, plain);
  EXPECT_NEAR(plain.w_, 0.5, 1e-15);
}

TEST(Slice2D, SliceFramePointsGoBackToTheirFractionalCoordinates) {
  // Fractional x to Cartesian C x to the slice frame B C x, then back.
  Crystal phase(3);
  const float cell[6] = {5.1f, 6.3f, 7.7f, 81.2f, 97.5f, 110.3f};
  phase.cell_.SetCellParameters(cell);
  struct Case {
    double hkl[3];
    unsigned char mode;
    std::vector<float> bv;
  };
  const Case cases[] = {{{1, 2, 3}, 0, {0, 1, 0, 1, 0, 1}},
                        {{0, 0, 1}, SliceProp::SPANNED, {1, 0, 0, 0, 1, 0}},
                        {{1, 1, 0}, SliceProp::PROJECTION, {1, -1, 0, 0, 0, 1}}};
  const double points[][3] = {{0.1, 0.2, 0.3}, {-0.7, 1.4, 0.05}, {2.0, -1.0, 0.5}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.hkl[0] << c.hkl[1] << c.hkl[2] << " mode " << int(c.mode));
    std::unique_ptr<Slice> s(NewSlice(c.hkl[0], c.hkl[1], c.hkl[2], c.mode, c.bv));
    SliceProp &prop = *s->props_;
    ASSERT_EQ(Set_Base_Matrix(s->hkl_, prop.boxOrVectors_, prop.base_matrix_.m, phase, prop.mode_), 1);
    for (const auto &x : points) {
      double cart[3], q[3];
      for (int r = 0; r < 3; r++)
        cart[r] = phase.cell_.c2o_(r, 0) * x[0] + phase.cell_.c2o_(r, 1) * x[1] +
                  phase.cell_.c2o_(r, 2) * x[2];
      for (int r = 0; r < 3; r++) {
        q[r] = 0.0;
        for (int k = 0; k < 3; k++) q[r] += prop.base_matrix_.m[4 * k + r] * cart[k];
      }
      float frac[3];
      SliceFrameToFractional(phase, prop, q, frac);
      for (int k = 0; k < 3; k++) EXPECT_NEAR(frac[k], x[k], 1e-6) << k;
    }
  }
}

TEST(Slice2D, PlaneHeightInTheSliceFrame) {
  std::unique_ptr<Slice> s(NewSlice(0, 0, 1, SliceProp::SPANNED, {1, 0, 0, 0, 1, 0}));
  s->dist_ = 2.5;
  s->props_->centreOffset_[2] = -0.75f;
  EXPECT_DOUBLE_EQ(SlicePlaneHeight(*s), 0.75);  // built where the offset undoes
  s->props_->mode_ = 0;
  EXPECT_DOUBLE_EQ(SlicePlaneHeight(*s), 2.5);   // in a bounding box: the distance
}

TEST(Slice2D, GcdAndLcm) {
  EXPECT_EQ(gcd(12, 18), 6);
  EXPECT_EQ(gcd(0, 5), 0);
  EXPECT_EQ(gcd(7, 1), 1);
  EXPECT_EQ(gcd(-12, 18), 6);
  EXPECT_EQ(gcd(1, 2000000000), 1);
  EXPECT_EQ(lcm(0.0, 2.5), 25);
  EXPECT_EQ(lcm(1.2, 0.0), 12);
  // Tenths 100 and 150: 150 * (100 / gcd 50) / 100 = 3.
  EXPECT_EQ(lcm(10.0, 15.0), 3);
}
