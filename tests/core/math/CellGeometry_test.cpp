// Lattice parameters and lattice-vector matrices against cctbx
// (tests/data/math/cells.txt, written by tools/fixtures/make_math_fixtures.py).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/Vec3.h"
#include "core/math/Matrix3D.h"
#include "support/Matrix3d_old.h"
#include "support/Fixture.h"

namespace {

const double kTol = kEqualTolerance;  // 2^-23

const Fixture &Cells() {
  static Fixture f(NORIX_TEST_DATA_DIR "math/cells.txt");
  return f;
}

const char *kCells[] = {"cubic",      "tetragonal",   "hexagonal", "monoclinic",
                        "triclinic",  "rhombohedral", "acute"};

void Params(const std::string &name, float *cell) {
  const RefMatrix &p = Cells()["cell." + name + ".params"];
  for (int k = 0; k < 6; k++) cell[k] = static_cast<float>(p[k]);
}

TEST(CellGeometry, LatticeVectorsMatchCctbxOrthogonalization) {
  for (const char *name : kCells) {
    SCOPED_TRACE(name);
    float cell[6];
    Params(name, cell);
    double m[3][3];
    Matrix3d_old::SetC_to_XYZ(m, cell);
    const RefMatrix &orth = Cells()[std::string("cell.") + name + ".orth"];
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) EXPECT_NEAR(m[i][j], orth(i, j), kTol) << i << "," << j;
    // The volume is the determinant of the lattice-vector matrix.
    Matrix3D M(&m[0][0], 'T');  // row-major array read as its transpose
    double volume = Cells()[std::string("cell.") + name + ".volume"][0];
    EXPECT_NEAR(M.Determinant(), volume, 1e-12 * volume);
  }
}

TEST(CellGeometry, CartesianToFractionalMatchesCctbx) {
  for (const char *name : kCells) {
    SCOPED_TRACE(name);
    float cell[6];
    Params(name, cell);
    double r[3][3];
    Matrix3d_old::SetR_to_XYZ(r, cell);
    const RefMatrix &frac = Cells()[std::string("cell.") + name + ".frac"];
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) EXPECT_NEAR(r[i][j], frac(i, j), kTol) << i << "," << j;
  }
}

TEST(CellGeometry, UnitCubeIsTheIdentityAndRoundTrips) {
  const float cell[6] = {1, 1, 1, 90, 90, 90};
  double m[3][3];
  Matrix3d_old::SetC_to_XYZ(m, cell);
  EXPECT_TRUE(Matrix3D(&m[0][0], 'T').IsIdentityMatrix());
  float back[6];
  Matrix3d_old::Matrix2Cell(m, back);
  for (int k = 0; k < 6; k++) EXPECT_EQ(back[k], cell[k]);
}

TEST(CellGeometry, ParametersSurviveTheRoundTrip) {
  for (const char *name : kCells) {
    SCOPED_TRACE(name);
    float cell[6], back[6], back2[6];
    Params(name, cell);
    double m[3][3];
    Matrix3d_old::SetC_to_XYZ(m, cell);
    Matrix3d_old::Matrix2Cell(m, back);
    Matrix3D(&m[0][0], 'T').Matrix2Cell(back2);
    for (int k = 0; k < 6; k++) {
      EXPECT_FLOAT_EQ(back[k], cell[k]) << k;
      EXPECT_EQ(back2[k], back[k]) << k;
    }
  }
}

TEST(CellGeometry, ParametersOfAGeneralLatticeMatchCctbx) {
  // Lattice vectors in an arbitrary Cartesian frame: only the metric counts.
  for (int k = 0; k < 3; k++) {
    std::string key = "lattice." + std::to_string(k);
    RefMatrix M = Cells()[key + ".M"];
    MatrixD view(M.v.data(), 3, 3, 3);
    float cell[6];
    view.Matrix2Cell(cell);
    const RefMatrix &want = Cells()[key + ".params"];
    for (int i = 0; i < 3; i++) EXPECT_FLOAT_EQ(cell[i], static_cast<float>(want[i])) << key << " " << i;
    // The cosines are formed with the lengths rounded to float, which costs
    // up to two float roundings (2^-23 together) in each cosine.
    for (int i = 3; i < 6; i++)
      EXPECT_NEAR(std::cos(cell[i] * kDegToRad), std::cos(want[i] * kDegToRad), kTol)
          << key << " " << i;
    // The same through the upper-left block of a 4 x 4.
    double h[16] = {};
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) h[i + 4 * j] = M(i, j);
    float cell4[6];
    MatrixD(h, 4, 4, 4).Matrix2Cell(cell4);
    for (int i = 0; i < 6; i++) EXPECT_EQ(cell4[i], cell[i]);
  }
}

TEST(CellGeometry, ImpossibleAnglesGiveNonFiniteElementsWithoutFailing) {
  const float cell[6] = {5, 5, 5, 150, 150, 150};  // the three angles cannot close
  double m[3][3];
  Matrix3d_old::SetC_to_XYZ(m, cell);
  EXPECT_TRUE(std::isnan(m[2][2]));
}

}  // namespace
