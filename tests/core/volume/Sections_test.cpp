// Sections of a periodic grid on lattice planes: coverage of the plane,
// interpolated values, threshold clipping and planes steep to the grid.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "core/math/Matrix4D.h"
#include "core/model/Slice.h"
#include "core/volume/MarchingCubes.h"
#include "core/volume/Sections.h"

namespace {

// A grid of n intervals per axis sampling f at (i/n, j/n, k/n) without
// wrapping (the last plane holds f at 1), drawn in an orthorhombic cell.
struct SectionGrid {
  int n[3];
  std::vector<float> data;
  Matrix4D toDrawing;
  ObjVector<Slice> cutPlanes;
  SectionGrid(const std::function<double(double, double, double)> &f, int na, int nb, int nc,
              double a, double b, double c)
      : n{na, nb, nc} {
    data.resize(static_cast<size_t>(na + 1) * (nb + 1) * (nc + 1));
    for (int k = 0; k <= nc; k++)
      for (int j = 0; j <= nb; j++)
        for (int i = 0; i <= na; i++)
          data[i + (na + 1) * (j + (nb + 1) * static_cast<size_t>(k))] =
              static_cast<float>(f(double(i) / na, double(j) / nb, double(k) / nc));
    toDrawing(0, 0) = a;
    toDrawing(1, 1) = b;
    toDrawing(2, 2) = c;
  }
  // The section of (h k l) at D over the range 0 .. 1.
  int Build(Slice &s, double h, double k, double l, double D, SectionThreshold pos,
            SectionThreshold neg, int mode, float lo = 0.0f, float hi = 1.0f) {
    s.hkl_[0] = h;
    s.hkl_[1] = k;
    s.hkl_[2] = l;
    s.w_ = D;
    const float range[6] = {lo, hi, lo, hi, lo, hi};
    int gl[3], gh[3];
    GridRange(range, n, gl, gh);
    std::vector<double> mn[3], mx[3];
    calc_boundary_line_ranges(cutPlanes, mn[0], mx[0], mn[1], mx[1], mn[2], mx[2], n, gl[0], gh[0],
                              gl[1], gh[1], gl[2], gh[2]);
    return create_section_polygons(s, data.data(), n, gl, gh, cutPlanes, mn, mx, toDrawing, pos,
                                   neg, mode);
  }
};

double Area(const Slice &s) {
  double area = 0.0;
  for (size_t t = 0; t + 2 < s.triangles_.size(); t += 3) {
    const float *p0 = s.sectionVertices_.row(s.triangles_[t]);
    const float *p1 = s.sectionVertices_.row(s.triangles_[t + 1]);
    const float *p2 = s.sectionVertices_.row(s.triangles_[t + 2]);
    double u[3], v[3];
    for (int k = 0; k < 3; k++) {
      u[k] = p1[k] - p0[k];
      v[k] = p2[k] - p0[k];
    }
    const double c[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    area += 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  }
  return area;
}

const SectionThreshold kAll = {0.0f, 0.0f};

}  // namespace

// Without a threshold the plane is covered once inside the range, also when
// it is steep to the grid, and inside the range the values of a linear field
// are exact: the section interpolates along grid lines only.
TEST(Sections, CoversThePlaneWithInterpolatedValues) {
  auto linear = [](double x, double y, double z) { return 2.0 * x + 3.0 * y - z + 0.5; };
  SectionGrid g(linear, 8, 10, 12, 2.0, 3.0, 4.0);
  struct Case {
    double h, k, l, D;
    double area;  // in the fractional unit cube, times the cell's scaling below
  };
  const double s2 = std::sqrt(2.0);
  const Case cases[] = {
      {0, 0, 1, 0.37, 2.0 * 3.0},            // parallel to a, b: a x b
      {1, 0, 0, 0.5, 3.0 * 4.0},             // parallel to b, c
      {1, 1, 0, 1.0, s2 * 0.0},              // steep: filled in below
      {1, 1, 1, 1.5, 0.0},                   // hexagon, splits cells by layers
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << c.k << c.l);
    Slice s;
    const int triangles = g.Build(s, c.h, c.k, c.l, c.D, kAll, kAll, 1);
    ASSERT_GT(triangles, 0);
    EXPECT_EQ(s.sectionValues_.size(), s.sectionVertices_.rows());
    for (unsigned long v = 0; v < s.sectionVertices_.rows(); v++) {
      const float *p = s.sectionVertices_.row(v);
      const double x = p[0] / 2.0, y = p[1] / 3.0, z = p[2] / 4.0;
      EXPECT_NEAR(c.h * x + c.k * y + c.l * z, c.D, 1e-5);
      // Where the plane leaves the range the value runs on into the next
      // (periodic) cell, which this field is not: those are not compared.
      bool inner = true;
      for (double f : {x, y, z}) inner = inner && f > 1e-4 && f < 1.0 - 1e-4;
      if (inner) {
        EXPECT_NEAR(s.sectionValues_[v], linear(x, y, z), 1e-5);
      }
    }
    if (c.area > 0) {
      EXPECT_NEAR(Area(s), c.area, 1e-4 * c.area);
    }
  }
  // The diagonal plane x + y = 1 in the 2 x 3 x 4 cell: a rectangle of
  // length sqrt(2^2 + 3^2) and height 4.
  Slice diag;
  g.Build(diag, 1, 1, 0, 1.0, kAll, kAll, 1);
  EXPECT_NEAR(Area(diag), std::sqrt(13.0) * 4.0, 1e-4);
  // x + y + z = 1.5 in a cube of edge 2: a regular hexagon of side sqrt(2).
  SectionGrid cube(linear, 8, 8, 8, 2.0, 2.0, 2.0);
  Slice hex;
  cube.Build(hex, 1, 1, 1, 1.5, kAll, kAll, 1);
  EXPECT_NEAR(Area(hex), 1.5 * std::sqrt(3.0) * 2.0, 1e-4);
}

// With a threshold on each side the section keeps only the regions where
// the value reaches it, cut along the level; mode 3 builds nothing.
TEST(Sections, ThresholdKeepsTheRegionsBeyondTheLevel) {
  const double pi2 = 2.0 * std::acos(-1.0);
  auto wave = [pi2](double x, double, double) { return std::cos(pi2 * x); };
  SectionGrid g(wave, 48, 6, 6, 1.0, 1.0, 1.0);
  struct Case {
    int mode;
    double fraction;  // of the plane's area
  };
  // cos(2 pi x) >= 0.5 for a third of x, <= -0.5 for another third.
  const Case cases[] = {{1, 1.0 / 3.0}, {2, 1.0 / 3.0}, {0, 2.0 / 3.0}, {3, 0.0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mode);
    Slice s;
    g.Build(s, 0, 0, 1, 0.5, {1.0f, 0.5f}, {-1.0f, 0.5f}, c.mode);
    EXPECT_NEAR(Area(s), c.fraction, 0.01);
    for (size_t t = 0; t < s.triangles_.size(); t++)
      EXPECT_GE(std::fabs(s.sectionValues_[s.triangles_[t]]), 0.5f - 1e-5f);
  }
}

// A range of several cells reads the grid periodically, and a boundary
// plane trims the section to its inner side.
TEST(Sections, PeriodicRangeAndBoundaryPlanes) {
  const double pi2 = 2.0 * std::acos(-1.0);
  auto f = [pi2](double x, double y, double z) {
    return std::cos(pi2 * x) + std::sin(pi2 * y) * std::cos(pi2 * z);
  };
  SectionGrid g(f, 8, 8, 8, 1.0, 1.0, 1.0);
  Slice s;
  g.Build(s, 0, 0, 1, 0.25, kAll, kAll, 1, -1.0f, 1.0f);
  EXPECT_NEAR(Area(s), 4.0, 1e-4);
  for (unsigned long v = 0; v < s.sectionVertices_.rows(); v++) {
    const float *p = s.sectionVertices_.row(v);
    // Vertices on the grid lines hold the field exactly.
    const double gx = p[0] * 8, gy = p[1] * 8;
    if (std::fabs(gx - std::round(gx)) < 1e-4 && std::fabs(gy - std::round(gy)) < 1e-4) {
      EXPECT_NEAR(s.sectionValues_[v], f(p[0], p[1], 0.25), 1e-5);
    }
  }
  Slice *cut = new Slice;  // x + y <= 0.5
  cut->hkl_[0] = cut->hkl_[1] = 1;
  cut->hkl_[2] = 0;
  cut->w_ = 0.5;
  g.cutPlanes.add(cut);
  Slice t;
  g.Build(t, 0, 0, 1, 0.25, kAll, kAll, 1, -1.0f, 1.0f);
  // The square -1 .. 1 cut by x + y <= 0.5: 4 minus the triangle of legs 1.5.
  EXPECT_NEAR(Area(t), 4.0 - 1.5 * 1.5 / 2.0, 1e-4);
  for (unsigned long v = 0; v < t.sectionVertices_.rows(); v++) {
    const float *p = t.sectionVertices_.row(v);
    if (std::find(t.triangles_.begin(), t.triangles_.end(), (int)v) != t.triangles_.end()) {
      EXPECT_LE(p[0] + p[1], 0.5 + 1e-5);
    }
  }
}
