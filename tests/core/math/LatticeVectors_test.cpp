// Lattice planes and directions against cctbx and numpy
// (tests/data/math/lattice_vectors.txt, written by
// tools/fixtures/make_lattice_vector_fixture.py): reciprocal vectors and
// 1/d, the plane normal to a direction, fractional directions, directions
// in a plane and the plane facing a view.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/Vec3.h"
#include "core/math/LatticeVectors.h"
#include "core/math/Matrix3D.h"
#include "core/math/Matrix4D.h"
#include "support/Fixture.h"

namespace {

// Built on the first call and shared by the tests from then on; references into it stay valid for
// the rest of the run.
const Fixture &Ref() {
  static Fixture f(NORIX_TEST_DATA_DIR "math/lattice_vectors.txt");
  return f;
}

const char *kCells[] = {"cubic", "monoclinic", "tetragonal", "hexagonal", "triclinic",
                        "rhombohedral"};
// Entries are looked up by number from 0 up to one less than these counts, so the counts have to
// agree with the data. An index beyond it makes the lookup throw instead of skipping the case.
const int kPlanes = 7, kDirections = 5, kViews = 3;

// Both matrices come from the reference data, so an error in our own 3 x 3 inversion cannot creep
// into the expected results. The stored values are passed straight on in column-major order.
struct Cell {
  Matrix3D c2o, o2c;
  explicit Cell(const std::string &name)
      : c2o(Ref()[name + ".orth"].v.data()), o2c(Ref()[name + ".frac"].v.data()) {}
};

// The tolerance is absolute, so a caller whose values grow or shrink with the cell has to scale it
// first. All three components are reported even when the first one is off.
void ExpectVector(const double *got, const RefMatrix &want, double tol) {
  for (int k = 0; k < 3; k++) EXPECT_NEAR(got[k], want[k], tol) << "component " << k;
}

// A lookup of an absent name throws std::runtime_error, which is turned into false here; other
// exceptions still pass through.
bool Has(const std::string &name) {
  try {
    Ref()[name];
    return true;
  } catch (const std::runtime_error &) {
    return false;
  }
}

TEST(LatticeVectors, ReciprocalVectorIsOneOverDFromTheMetric) {
  for (const char *name : kCells) {
    const Cell cell(name);
    for (int k = 0; k < kPlanes; k++) {
      SCOPED_TRACE(std::string(name) + " plane " + std::to_string(k));
      const RefMatrix &hkl = Ref()["hkl." + std::to_string(k)];
      // Nonzero start values make an element that is never written show up as a mismatch.
      double g[3] = {7, 7, 7};
      const double invd = ReciprocalVector(cell.o2c, hkl.v.data(), g);
      const double want = Ref()[std::string(name) + ".invd." + std::to_string(k)][0];
      // The tolerance is relative to 1/d. The same bound serves the components of g below, since
      // none of them can exceed the length of g.
      EXPECT_NEAR(invd, want, 1e-13 * want);
      ExpectVector(g, Ref()[std::string(name) + ".g." + std::to_string(k)], 1e-13 * want);
    }
  }
}

TEST(LatticeVectors, PlaneIndicesNormalToADirection) {
  for (const char *name : kCells) {
    const Cell cell(name);
    for (int k = 0; k < kDirections; k++) {
      SCOPED_TRACE(std::string(name) + " direction " + std::to_string(k));
      const RefMatrix &n = Ref()["dir." + std::to_string(k)];
      double hkl[3];
      PlaneIndicesNormalTo(cell.c2o, n.v.data(), hkl);
      ExpectVector(hkl, Ref()[std::string(name) + ".normal_hkl." + std::to_string(k)], 1e-14);
      // The plane of those indices is normal to the direction.
      double g[3], cross[3];
      // The cross product has length |g| |n| sin(angle), so dividing out both lengths bounds the
      // sine of the angle by 1e-13. That would also pass for opposite vectors, hence the separate
      // check that the dot product is positive.
      const double len = ReciprocalVector(cell.o2c, hkl, g);
      Cross3(g, n.v.data(), cross);
      EXPECT_LT(Length3(cross), 1e-13 * len * Length3(n.v.data()));
      EXPECT_GT(Dot3(g, n.v.data()), 0.0);
    }
  }
}

TEST(LatticeVectors, UnitFractionalDirectionMatchesCctbx) {
  for (const char *name : kCells) {
    const Cell cell(name);
    for (int k = 0; k < kDirections; k++) {
      SCOPED_TRACE(std::string(name) + " direction " + std::to_string(k));
      double uvw[3];
      UnitFractionalDirection(cell.o2c, Ref()["dir." + std::to_string(k)].v.data(), uvw);
      ExpectVector(uvw, Ref()[std::string(name) + ".dir_uvw." + std::to_string(k)], 1e-14);
    }
  }
}

TEST(LatticeVectors, DirectionsInAPlaneLieInItWithTheCAxisUpward) {
  int compared = 0;
  for (const char *name : kCells) {
    const Cell cell(name);
    for (int k = 0; k < kPlanes; k++) {
      SCOPED_TRACE(std::string(name) + " plane " + std::to_string(k));
      const RefMatrix &hkl = Ref()["hkl." + std::to_string(k)];
      double v1[3], v2[3];
      PlaneInPlaneVectors(cell.c2o, cell.o2c, hkl.v.data(), v1, v2);
      // In the plane: h.u = 0 for both, and of unit length as numbers.
      EXPECT_NEAR(Dot3(hkl.v.data(), v1), 0.0, 1e-12);
      EXPECT_NEAR(Dot3(hkl.v.data(), v2), 0.0, 1e-12);
      EXPECT_NEAR(Length3(v1), 1.0, 1e-14);
      EXPECT_NEAR(Length3(v2), 1.0, 1e-14);
      const std::string key = std::string(name) + ".inplane_v1." + std::to_string(k);
      if (!Has(key)) continue;  // c along the normal: no projection to compare
      ExpectVector(v1, Ref()[key], 1e-12);
      ExpectVector(v2, Ref()[std::string(name) + ".inplane_v2." + std::to_string(k)], 1e-12);
      compared++;
    }
  }
  // Six cells with seven planes give 42 combinations, of which at most 12 may be skipped above.
  // Without this count, reference data lacking the in-plane keys would let the comparison pass
  // without comparing anything.
  EXPECT_GE(compared, 30);
}

TEST(LatticeVectors, PlaneAlongTheCAxisTakesTheFramesAxes) {
  // (0 0 1) of a cubic and of a hexagonal cell: c is the normal, so the
  // picture has the Cartesian y upward and x to the right. In the hexagonal
  // cell y is along a/2 + b: fractional (1, 2, 0) / sqrt 5.
  const double hkl[3] = {0, 0, 1};
  struct Case {
    const char *cell;
    double v1[3], v2[3];
  };
  // The vector a/2 + b is (0.5, 1, 0) with length sqrt(1.25) as plain numbers; dividing by it
  // gives (1, 2, 0) / sqrt(5), about (0.447, 0.894, 0). The length is taken over the fractional
  // components, not in Cartesian space.
  const double r5 = std::sqrt(5.0);
  const Case cases[] = {{"cubic", {0, 1, 0}, {1, 0, 0}},
                        {"hexagonal", {1 / r5, 2 / r5, 0}, {1, 0, 0}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.cell);
    const Cell cell(c.cell);
    double v1[3], v2[3];
    PlaneInPlaneVectors(cell.c2o, cell.o2c, hkl, v1, v2);
    for (int k = 0; k < 3; k++) {
      EXPECT_NEAR(v1[k], c.v1[k], 1e-14) << k;
      EXPECT_NEAR(v2[k], c.v2[k], 1e-14) << k;
    }
  }
}

TEST(LatticeVectors, PlaneFacingAViewAndItsScreenDirections) {
  for (const char *name : kCells) {
    const Cell cell(name);
    for (int k = 0; k < kViews; k++) {
      SCOPED_TRACE(std::string(name) + " view " + std::to_string(k));
      const RefMatrix &R = Ref()["view." + std::to_string(k)];
      Matrix4D view;
      // Only the rotation block is filled, column by column with a stride of 4, so R(2, 1) lands
      // in m[6]. The translation and the bottom row keep the identity values the matrix starts
      // with.
      for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) view.m[r + 4 * c] = R(r, c);
      double hkl[3], v1[3], v2[3];
      ViewPlane(view, cell.c2o, cell.o2c, hkl, v1, v2);
      const std::string i = std::to_string(k);
      ExpectVector(hkl, Ref()[std::string(name) + ".view_hkl." + i], 1e-14);
      ExpectVector(v1, Ref()[std::string(name) + ".view_v1." + i], 1e-14);
      ExpectVector(v2, Ref()[std::string(name) + ".view_v2." + i], 1e-14);
      // The screen's directions lie in the plane facing the viewer.
      EXPECT_NEAR(Dot3(hkl, v1), 0.0, 1e-13);
      EXPECT_NEAR(Dot3(hkl, v2), 0.0, 1e-13);
    }
  }
}

// A 2 x 2 matrix cannot describe a cell. The functions have to return normally and still overwrite
// their outputs: the sevens must become exact zeros, so that a caller never goes on with stale
// values.
TEST(LatticeVectors, MatricesWithoutACellGiveZeros) {
  double identity2[4] = {1, 0, 0, 1};
  MatrixD small(identity2, 2, 2, 2);
  const double hkl[3] = {1, 2, 3};
  double g[3] = {7, 7, 7}, out[3] = {7, 7, 7}, v1[3] = {7, 7, 7}, v2[3] = {7, 7, 7};
  EXPECT_EQ(ReciprocalVector(small, hkl, g), 0.0);
  PlaneIndicesNormalTo(small, hkl, out);
  for (int k = 0; k < 3; k++) EXPECT_EQ(g[k], 0.0);
  for (int k = 0; k < 3; k++) EXPECT_EQ(out[k], 0.0);
  PlaneInPlaneVectors(small, small, hkl, v1, v2);
  for (int k = 0; k < 3; k++) EXPECT_EQ(v1[k], 0.0);
  for (int k = 0; k < 3; k++) EXPECT_EQ(v2[k], 0.0);
}

}  // namespace
