// Marching cubes over a phase's periodic grid: the cube tables, agreement
// with scikit-image on analytic fields, closed surfaces on periodic data,
// drawing ranges of several cells and clipping at boundary planes.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "../../support/Fixture.h"
#include "core/model/Crystal.h"
#include "core/model/Slice.h"
#include "core/model/VolData.h"
#include "core/volume/Isosurf.h"
#include "core/volume/MarchingCubes.h"

namespace {

const double kTwoPi = 2.0 * std::acos(-1.0);

using Field = std::function<double(double, double, double)>;

double Sphere(double x, double y, double z) {
  const double r2 = (x - 0.5) * (x - 0.5) + (y - 0.5) * (y - 0.5) + (z - 0.5) * (z - 0.5);
  return std::exp(-r2 / 0.05);
}
double Gyroid(double x, double y, double z) {
  const double t = kTwoPi;
  return std::sin(t * x) * std::cos(t * y) + std::sin(t * y) * std::cos(t * z) +
         std::sin(t * z) * std::cos(t * x);
}
double Cosines(double x, double y, double z) {
  return std::cos(kTwoPi * x) + std::cos(kTwoPi * y) + std::cos(kTwoPi * z);
}

// A phase whose grid samples f at (i/na, j/nb, k/nc), stored as float, with an
// orthorhombic drawing transform of edges a, b, c.
struct GridPhase {
  Crystal phase{3};
  GridPhase(const Field &f, int na, int nb, int nc, double a, double b, double c) {
    VolData *vd = phase.volData_.get();
    vd->n_[0] = na;
    vd->n_[1] = nb;
    vd->n_[2] = nc;
    vd->data_.resize(vd->ExpectedSize());
    for (int k = 0; k <= nc; k++)
      for (int j = 0; j <= nb; j++)
        for (int i = 0; i <= na; i++)
          vd->data_[vd->Index(i, j, k)] =
              static_cast<float>(f(double(i) / na, double(j) / nb, double(k) / nc));
    phase.c2xyz_(0, 0) = a;
    phase.c2xyz_(1, 1) = b;
    phase.c2xyz_(2, 2) = c;
  }
  void Range(float lo, float hi) {
    for (int m = 0; m < 3; m++) {
      phase.range_[2 * m] = lo;
      phase.range_[2 * m + 1] = hi;
    }
  }
  Isosurf Surface(float level, float sign = 1.0f) {
    Isosurf s;
    const float *d = phase.volData_->data_.data();
    polygonize_isosurface(phase, s, d, d, phase.c2xyz_, level, sign);
    return s;
  }
};

double Area(const Isosurf &s) {
  double area = 0.0;
  for (unsigned long t = 0; t < s.triangles_.rows(); t++) {
    const int *tri = s.triangles_.row(t);
    const float *p0 = s.vertices_.row(tri[0]), *p1 = s.vertices_.row(tri[1]),
                *p2 = s.vertices_.row(tri[2]);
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

double DivergenceVolume(const Isosurf &s) {
  double vol = 0.0;
  for (unsigned long t = 0; t < s.triangles_.rows(); t++) {
    const int *tri = s.triangles_.row(t);
    const float *a = s.vertices_.row(tri[0]), *b = s.vertices_.row(tri[1]),
                *c = s.vertices_.row(tri[2]);
    vol += (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) +
            double(a[1]) * (double(b[2]) * c[0] - double(b[0]) * c[2]) +
            double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0])) /
           6.0;
  }
  return std::fabs(vol);
}

}  // namespace

TEST(MarchingCubes, TablesAgreeWithTheCornerNumbering) {
  const mc::Tables &t = mc::kTables;
  // The published first entries of the edge table.
  EXPECT_EQ(t.edges[0], 0x0);
  EXPECT_EQ(t.edges[1], 0x109);
  EXPECT_EQ(t.edges[2], 0x203);
  EXPECT_EQ(t.edges[3], 0x30a);
  const std::vector<int> row1 = {0, 8, 3, -1}, row3 = {1, 8, 3, 9, 8, 1, -1}, row254 = {0, 3, 8, -1};
  for (size_t k = 0; k < row1.size(); k++) EXPECT_EQ(t.tris[1][k], row1[k]);
  for (size_t k = 0; k < row3.size(); k++) EXPECT_EQ(t.tris[3][k], row3[k]);
  for (size_t k = 0; k < row254.size(); k++) EXPECT_EQ(t.tris[254][k], row254[k]);
  // Every row uses exactly the edges that its configuration crosses, in
  // whole triangles of three different edges, and ends with -1.
  for (int c = 0; c < 256; c++) {
    unsigned used = 0;
    int len = 0;
    while (len < 16 && t.tris[c][len] >= 0) used |= 1u << t.tris[c][len++];
    ASSERT_LT(len, 16) << "row " << c;
    EXPECT_EQ(len % 3, 0) << "row " << c;
    EXPECT_EQ(used, t.edges[c]) << "row " << c;
    for (int k = 0; k + 2 < len; k += 3) {
      EXPECT_NE(t.tris[c][k], t.tris[c][k + 1]) << "row " << c;
      EXPECT_NE(t.tris[c][k + 1], t.tris[c][k + 2]) << "row " << c;
      EXPECT_NE(t.tris[c][k], t.tris[c][k + 2]) << "row " << c;
    }
  }
}

TEST(MarchingCubes, PeriodicIndexWrapsBothWays) {
  const int n = 4;
  const std::vector<std::pair<int, int>> cases = {{0, 0}, {3, 3}, {4, 4}, {5, 1},  {8, 4},
                                                  {9, 1}, {-1, 3}, {-4, 0}, {-5, 3}, {-8, 0}};
  for (const auto &c : cases) EXPECT_EQ(PeriodicIndex(c.first, n), c.second) << c.first;
}

// Counts, vertex set, area and enclosed volume against scikit-image's
// marching_cubes on the same grids (tools/fixtures/make_isosurface_fixture.py). The
// vertices are the same edge crossings; where a cube is ambiguous (a face
// with two diagonal inside corners, many on the gyroid) the two tables may
// join them by other triangles, which changes the area in the fourth digit.
TEST(MarchingCubes, MatchesScikitImageOnAnalyticFields) {
  Fixture ref(NORIX_TEST_DATA_DIR "volume/isosurface_skimage.txt");
  struct Case {
    const char *name;
    Field f;
    int n[3];
    double cell[3];
    float level;
    double areaTolerance;  // relative
    bool closed;           // the surface encloses a volume
  };
  const Case cases[] = {
      {"sphere", Sphere, {16, 16, 16}, {8.0, 8.0, 8.0}, 0.3f, 1e-6, true},
      {"gyroid", Gyroid, {12, 14, 16}, {6.0, 7.0, 9.0}, 0.2f, 5e-4, false},
      {"cosines", Cosines, {16, 12, 20}, {5.0, 4.0, 6.0}, -0.4f, 1e-6, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    GridPhase g(c.f, c.n[0], c.n[1], c.n[2], c.cell[0], c.cell[1], c.cell[2]);
    Isosurf s = g.Surface(c.level);
    const std::string name = c.name;
    EXPECT_EQ(static_cast<double>(s.vertices_.rows()), ref[name + "_counts"][0]);
    EXPECT_EQ(static_cast<double>(s.triangles_.rows()), ref[name + "_counts"][1]);
    double sums[4] = {0, 0, 0, 0};
    for (unsigned long v = 0; v < s.vertices_.rows(); v++)
      for (int k = 0; k < 3; k++) {
        sums[k] += s.vertices_.row(v)[k];
        sums[3] += double(s.vertices_.row(v)[k]) * s.vertices_.row(v)[k];
      }
    const RefMatrix &refSums = ref[name + "_vertex_sums"];
    for (int k = 0; k < 4; k++) EXPECT_NEAR(sums[k], refSums[k], 1e-6 * std::fabs(refSums[k]));
    EXPECT_NEAR(Area(s), ref[name + "_area"][0], c.areaTolerance * ref[name + "_area"][0]);
    if (c.closed) {
      EXPECT_NEAR(DivergenceVolume(s), ref[name + "_volume"][0], 1e-6 * ref[name + "_volume"][0]);
    }
    EXPECT_EQ(s.normals_.rows(), s.vertices_.rows());
    EXPECT_EQ(s.values_.size(), s.vertices_.rows());
  }
}

// Over one cell of periodic data the surface is closed once the points on
// opposite faces are identified: every edge joins exactly two triangles,
// run through once in each direction.
TEST(MarchingCubes, PeriodicSurfacesAreClosed) {
  unsigned seed = 7;
  auto noise = [&seed](double, double, double) {
    seed = seed * 1103515245u + 12345u;
    return ((seed >> 8) % 20001) / 10000.0 - 1.0;
  };
  struct Case {
    const char *name;
    Field f;
    int n;
    float level;
  };
  const Case cases[] = {{"gyroid", Gyroid, 10, 0.3f},
                        {"cosines", Cosines, 9, 0.5f},
                        {"noise", noise, 8, 0.05f}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The noise grid is made periodic by copying the first plane of each
    // axis onto the last.
    GridPhase g(c.f, c.n, c.n, c.n, 1.0, 1.0, 1.0);
    VolData &vd = *g.phase.volData_;
    for (int k = 0; k <= c.n; k++)
      for (int j = 0; j <= c.n; j++)
        for (int i = 0; i <= c.n; i++)
          vd.data_[vd.Index(i, j, k)] = vd.data_[vd.Index(i % c.n, j % c.n, k % c.n)];
    Isosurf s = g.Surface(c.level);
    ASSERT_GT(s.triangles_.rows(), 0u);
    // Vertices by their position modulo the cell, on a 1e-4 raster.
    std::map<std::tuple<long, long, long>, int> ids;
    std::vector<int> id(s.vertices_.rows());
    for (unsigned long v = 0; v < s.vertices_.rows(); v++) {
      long key[3];
      for (int k = 0; k < 3; k++) {
        long q = std::lround(s.vertices_.row(v)[k] * 1e4);
        key[k] = ((q % 10000) + 10000) % 10000;
      }
      auto it = ids.emplace(std::make_tuple(key[0], key[1], key[2]), (int)ids.size()).first;
      id[v] = it->second;
    }
    std::map<std::pair<int, int>, int> directed;
    for (unsigned long t = 0; t < s.triangles_.rows(); t++) {
      const int *tri = s.triangles_.row(t);
      for (int e = 0; e < 3; e++) directed[{id[tri[e]], id[tri[(e + 1) % 3]]}]++;
    }
    int bad = 0;
    for (const auto &d : directed) {
      auto back = directed.find({d.first.second, d.first.first});
      if (d.second != 1 || back == directed.end() || back->second != 1) bad++;
    }
    EXPECT_EQ(bad, 0);
  }
}

// A drawing range of several cells repeats the surface without seams,
// below the origin as well as above one cell.
TEST(MarchingCubes, RangesOfSeveralCellsRepeatTheCell) {
  GridPhase g(Gyroid, 8, 9, 10, 3.0, 3.0, 3.0);
  g.Range(0.0f, 1.0f);
  Isosurf one = g.Surface(0.4f);
  const double area = Area(one);
  ASSERT_GT(one.triangles_.rows(), 0u);
  for (float lo : {-1.0f, 0.0f}) {
    SCOPED_TRACE(lo);
    g.Range(lo, lo + 2.0f);
    Isosurf eight = g.Surface(0.4f);
    EXPECT_EQ(eight.triangles_.rows(), 8 * one.triangles_.rows());
    EXPECT_NEAR(Area(eight), 8 * area, 1e-4 * area);
  }
}

TEST(MarchingCubes, NegativeSideFollowsTheNegatedData) {
  GridPhase g(Cosines, 10, 10, 10, 4.0, 4.0, 4.0);
  Isosurf neg = g.Surface(0.5f, -1.0f);
  // data * -1 = 0.5 is the surface data = -0.5.
  VolData &vd = *g.phase.volData_;
  for (float &v : vd.data_) v = -v;
  Isosurf pos = g.Surface(0.5f, 1.0f);
  EXPECT_EQ(neg.triangles_.rows(), pos.triangles_.rows());
  EXPECT_NEAR(Area(neg), Area(pos), 1e-4 * Area(pos));
  // A level above the data gives nothing.
  EXPECT_EQ(g.Surface(5.0f).vertices_.rows(), 0u);
}

// A boundary plane x <= 0.5 through the centre of a sphere: every kept
// vertex lies on the inner side, the new vertices on the plane, and what is
// left is half of the sphere.
TEST(MarchingCubes, BoundaryPlaneCutsTheSurface) {
  GridPhase g(Sphere, 16, 16, 16, 8.0, 8.0, 8.0);
  Isosurf whole = g.Surface(0.3f);
  Slice *plane = new Slice;
  plane->hkl_[0] = 1;
  plane->hkl_[1] = plane->hkl_[2] = 0;
  plane->w_ = 0.5;
  plane->normal_[0] = 1;
  plane->normal_[1] = plane->normal_[2] = 0;
  plane->dist_ = 4.0;
  g.phase.cutPlanesExpanded_.add(plane);
  Isosurf half = g.Surface(0.3f);
  ASSERT_GT(half.triangles_.rows(), 0u);
  int onPlane = 0;
  for (unsigned long t = 0; t < half.triangles_.rows(); t++)
    for (int e = 0; e < 3; e++) {
      const float *p = half.vertices_.row(half.triangles_.row(t)[e]);
      EXPECT_LE(p[0], 4.0f + 1e-4f);
      if (std::fabs(p[0] - 4.0f) < 1e-4f) onPlane++;
    }
  EXPECT_GT(onPlane, 0);
  EXPECT_NEAR(Area(half), Area(whole) / 2.0, 1e-4 * Area(whole));
  // A plane that keeps nothing of the surface.
  plane->w_ = 0.0;
  plane->dist_ = 0.0;
  EXPECT_EQ(g.Surface(0.3f).triangles_.rows(), 0u);
}

// Triangles with one vertex outside become quadrilaterals, with two a
// triangle: a plane oblique to the grid cuts cubes in every way.
TEST(MarchingCubes, ObliquePlaneClipsToItsInnerSide) {
  GridPhase g(Gyroid, 12, 12, 12, 5.0, 5.0, 5.0);
  Slice *plane = new Slice;
  plane->hkl_[0] = 1;
  plane->hkl_[1] = 1;
  plane->hkl_[2] = 1;
  plane->w_ = 1.3;
  const double len = std::sqrt(3.0) / 5.0;
  for (int k = 0; k < 3; k++) plane->normal_[k] = (1.0 / 5.0) / len;
  plane->dist_ = 1.3 / len;
  g.phase.cutPlanesExpanded_.add(plane);
  Isosurf s = g.Surface(0.1f);
  ASSERT_GT(s.triangles_.rows(), 0u);
  for (unsigned long t = 0; t < s.triangles_.rows(); t++)
    for (int e = 0; e < 3; e++) {
      const float *p = s.vertices_.row(s.triangles_.row(t)[e]);
      const double g1 = plane->normal_[0] * p[0] + plane->normal_[1] * p[1] +
                        plane->normal_[2] * p[2] - plane->dist_;
      EXPECT_LE(g1, 1e-4);
    }
}

// FNV-1a over the bytes of a table.
template <class T>
std::uint64_t Fnv(const std::vector<T> &v, std::uint64_t h = 1469598103934665603ULL) {
  const unsigned char *b = reinterpret_cast<const unsigned char *>(v.data());
  for (size_t k = 0; k < v.size() * sizeof(T); k++) h = (h ^ b[k]) * 1099511628211ULL;
  return h;
}

// A range of eight cells of a 48^3 gyroid (about 900 000 grid points, many
// slabs and enough work for several threads) cut by an oblique plane: the
// store is the same, byte for byte, on one thread and on four, and the same
// as the one walk over all layers gave before the walk was shared out (its
// digest, taken then, is written below).
TEST(MarchingCubes, StoreIsTheSameOnAnyNumberOfThreads) {
  GridPhase g(Gyroid, 48, 48, 48, 6.0, 6.0, 6.0);
  g.Range(0.0f, 2.0f);
  Slice *plane = new Slice;
  plane->hkl_[0] = 1;
  plane->hkl_[1] = 2;
  plane->hkl_[2] = 3;
  plane->w_ = 5.1;
  const double len = std::sqrt(14.0) / 6.0;
  plane->normal_[0] = (1.0 / 6.0) / len;
  plane->normal_[1] = (2.0 / 6.0) / len;
  plane->normal_[2] = (3.0 / 6.0) / len;
  plane->dist_ = 5.1 / len;
  g.phase.cutPlanesExpanded_.add(plane);
  const int before = omp_get_max_threads();
  omp_set_num_threads(1);
  Isosurf one = g.Surface(0.2f);
  omp_set_num_threads(4);
  Isosurf four = g.Surface(0.2f);
  omp_set_num_threads(before);
  ASSERT_GT(one.triangles_.rows(), 50000u);
  EXPECT_EQ(one.vertices_.data_, four.vertices_.data_);
  EXPECT_EQ(one.normals_.data_, four.normals_.data_);
  EXPECT_EQ(one.values_, four.values_);
  EXPECT_EQ(one.triangles_.data_, four.triangles_.data_);
  const std::uint64_t digest =
      Fnv(one.triangles_.data_, Fnv(one.values_, Fnv(one.normals_.data_, Fnv(one.vertices_.data_))));
  EXPECT_EQ(digest, 0xcd5b723bd5a49c3fULL);
  EXPECT_EQ(one.triangles_.rows(), 65233u);
}

TEST(MarchingCubes, LineRangesFollowThePlanes) {
  ObjVector<Slice> planes;
  Slice *p = new Slice;  // x + 0 y + 0 z <= 0.5
  p->hkl_[0] = 1;
  p->hkl_[1] = p->hkl_[2] = 0;
  p->w_ = 0.5;
  planes.add(p);
  Slice *q = new Slice;  // -z <= -0.25, that is z >= 0.25; parallel to a
  q->hkl_[0] = q->hkl_[1] = 0;
  q->hkl_[2] = -1;
  q->w_ = -0.25;
  planes.add(q);
  std::vector<double> aMin, aMax, bMin, bMax, cMin, cMax;
  const int n[3] = {4, 4, 4};
  calc_boundary_line_ranges(planes, aMin, aMax, bMin, bMax, cMin, cMax, n, 0, 4, 0, 4, 0, 4);
  ASSERT_EQ(aMin.size(), 25u);
  // Line along a at b = 0, c = 0.5: 0 .. 0.5.
  EXPECT_NEAR(aMin[2 * 5 + 0], -1e-6, 1e-12);
  EXPECT_NEAR(aMax[2 * 5 + 0], 0.5 + 1e-6, 1e-12);
  // Line along a at c = 0: outside the second plane, empty.
  EXPECT_GT(aMin[0], aMax[0]);
  // Lines along c at a = 0: 0.25 .. 1.
  EXPECT_NEAR(cMin[0], 0.25 - 1e-6, 1e-12);
  EXPECT_NEAR(cMax[0], 1.0 + 1e-6, 1e-12);
  // Lines along b at a = 1 (i = 4): the first plane is parallel and cuts
  // them away entirely.
  EXPECT_GT(bMin[4], bMax[4]);
}
