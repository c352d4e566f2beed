#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/math/Matrix3D.h"
#include "core/model/Crystal.h"
#include "core/model/ModelFixtures.h"
#include "core/render/AtomDrawing.h"
#include "core/scene/XStyle.h"

namespace {

// Cases of tests/data/render/ellipsoids.txt (tools/fixtures/make_ellipsoid_fixture.py:
// cctbx adptbx for the Cartesian tensor of the image, numpy eigh for its
// axes, scipy for the radii of the three-dimensional normal distribution).
struct EllipsoidCase {
  double cell[6];
  int kind;
  double values[6];
  double rot[9];      // row-major
  double lambda[3];   // ascending
  double vectors[9];  // column k = vectors[3k .. 3k+2]
};

struct Reference {
  std::vector<EllipsoidCase> cases;
  std::vector<double> radii;  // p = 1 .. 99
};

Reference Load() {
  Reference ref;
  std::ifstream in(std::string(NORIX_TEST_DATA_DIR) + "render/ellipsoids.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string word;
    s >> word;
    if (word == "ellipsoid") {
      EllipsoidCase c;
      for (double &v : c.cell) s >> v;
      s >> c.kind;
      for (double &v : c.values) s >> v;
      for (double &v : c.rot) s >> v;
      for (double &v : c.lambda) s >> v;
      for (double &v : c.vectors) s >> v;
      ref.cases.push_back(c);
    } else if (word == "radius") {
      double r;
      while (s >> r) ref.radii.push_back(r);
    }
  }
  return ref;
}

// A phase with the case's cell, one site and two atoms of it: one made by
// the identity, one by the case's operator.
Crystal *PhaseFor(const EllipsoidCase &c) {
  Crystal *phase = new Crystal(3);
  for (int k = 0; k < 6; k++) phase->cell_.cellParam_[k] = static_cast<float>(c.cell[k]);
  phase->cell_.SetC2Ortho(phase->cell_.cellParam_);
  phase->cell_.ops_.clear();
  MatrixDD *identity = new MatrixDD(4, 4);
  identity->Initialize();
  MatrixDD *op = new MatrixDD(4, 4);
  op->Initialize();
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) (*op)(i, j) = c.rot[3 * i + j];
  phase->cell_.ops_.add(identity);
  phase->cell_.ops_.add(op);
  phase->anisoPresent_ = 1;
  phase->anisoKind_ = c.kind;
  XSite *site = MakeSite("A1", "Fe", 0.1f, 0.2f, 0.3f);
  for (int k = 0; k < 6; k++) site->aniso_[k] = static_cast<float>(c.values[k]);
  phase->sites_.add(site);
  for (int g = 0; g < 2; g++) {
    XAtom *a = new XAtom(0);
    a->op_ = g;
    phase->atoms_.add(a);
  }
  // A second atom of the same site and operator shares the matrix.
  XAtom *again = new XAtom(0);
  again->op_ = 1;
  phase->atoms_.add(again);
  return phase;
}

}  // namespace

TEST(Ellipsoids, AxesAreTheEigenvectorsOfTheDisplacementTensor) {
  const Reference ref = Load();
  ASSERT_EQ(ref.cases.size(), 5u);
  XStyle style;
  for (const EllipsoidCase &c : ref.cases) {
    Crystal *phase = PhaseFor(c);
    phase->AddRef();
    Make_thermal_ellipse_matrix(*phase, style);
    ASSERT_EQ(phase->ellipsoids_.size(), 3u);
    EXPECT_EQ(phase->ellipsoids_[1], phase->ellipsoids_[2]);
    const Matrix4D &M = *phase->ellipsoids_[1];
    EXPECT_EQ(M(3, 3), 1.0);
    for (int k = 0; k < 3; k++) EXPECT_EQ(M(k, 3), 0.0) << "positive definite";
    // Column k is sqrt(lambda_k) times the k-th axis; M M^T is the tensor.
    double tensor[3][3] = {};
    for (int k = 0; k < 3; k++)
      for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
          tensor[i][j] += c.lambda[k] * c.vectors[3 * k + i] * c.vectors[3 * k + j];
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) {
        double mm = 0;
        for (int k = 0; k < 3; k++) mm += M(i, k) * M(j, k);
        EXPECT_NEAR(mm, tensor[i][j], 2e-7) << i << j;
      }
    for (int k = 0; k < 3; k++) {
      double len2 = 0, dot = 0;
      for (int i = 0; i < 3; i++) {
        len2 += M(i, k) * M(i, k);
        dot += M(i, k) * c.vectors[3 * k + i];
      }
      EXPECT_NEAR(len2, c.lambda[k], 2e-7);
      // Axes of distinct eigenvalues are fixed up to their sign.
      const bool distinct = (k == 0 || std::fabs(c.lambda[k] - c.lambda[k - 1]) > 1e-6) &&
                            (k == 2 || std::fabs(c.lambda[k + 1] - c.lambda[k]) > 1e-6);
      if (distinct) {
        EXPECT_NEAR(std::fabs(dot), std::sqrt(c.lambda[k]), 1e-6) << "axis " << k;
      }
    }
    // A right-handed frame, so the drawn ellipsoid keeps its faces outward.
    EXPECT_GT(Matrix3D(M, 'N').Determinant(), 0.0);
    Object::Release(phase);
  }
}

TEST(Ellipsoids, IsotropicAndNonPositiveDefiniteSites) {
  XStyle style;
  Crystal phase(3);
  for (int k = 0; k < 3; k++) phase.cell_.cellParam_[k] = 5.0f;
  for (int k = 3; k < 6; k++) phase.cell_.cellParam_[k] = 90.0f;
  phase.cell_.SetC2Ortho(phase.cell_.cellParam_);
  MatrixDD *identity = new MatrixDD(4, 4);
  identity->Initialize();
  phase.cell_.ops_.add(identity);
  phase.anisoPresent_ = 1;
  XSite *iso = MakeSite("A", "Fe", 0, 0, 0);
  iso->isoDisp_ = 0.01f;
  XSite *bad = MakeSite("B", "Fe", 0, 0, 0);
  const float values[6] = {0.01f, -0.02f, 0.03f, 0, 0, 0};
  std::copy(values, values + 6, bad->aniso_);
  phase.sites_.add(iso);
  phase.sites_.add(bad);
  phase.sites_.add(MakeSite("C", "Fe", 0, 0, 0));
  for (int s = 0; s < 3; s++) phase.atoms_.add(new XAtom(s));

  // Without scaling, isotropic sites share one "no ellipsoid" matrix.
  Make_thermal_ellipse_matrix(phase, style);
  ASSERT_EQ(phase.ellipsoids_.size(), 3u);
  EXPECT_EQ((*phase.ellipsoids_[0])(3, 3), 0.0);
  EXPECT_EQ(phase.ellipsoids_[0], phase.ellipsoids_[2]);
  // The axis of the negative eigenvalue is marked, the others are not.
  const Matrix4D &b = *phase.ellipsoids_[1];
  EXPECT_EQ(b(3, 3), 1.0);
  EXPECT_EQ(b(0, 3), -1.0);
  EXPECT_EQ(b(1, 3), 0.0);
  EXPECT_EQ(b(2, 3), 0.0);

  // Scaled by U: U = 0.01 gives sigma 0.1; drawn at 50 % it is 0.1 * 1.53817.
  phase.isoIsB_ = 0;
  style.flags_ |= XStyle::ScaleIsotropicByUiso;
  Make_thermal_ellipse_matrix(phase, style);
  const Matrix4D &m = *phase.ellipsoids_[0];
  EXPECT_EQ(m(3, 3), 1.0);
  for (int k = 0; k < 3; k++) EXPECT_NEAR(m(k, k), 0.1, 1e-7);
  EXPECT_NEAR(m(0, 0) * EllipsoidProbabilityRadius(50), 0.153817, 1e-6);
  // The same as B = 8 pi^2 U.
  phase.isoIsB_ = 1;
  iso->isoDisp_ = static_cast<float>(0.01 * 78.95683520871486);
  Make_thermal_ellipse_matrix(phase, style);
  EXPECT_NEAR((*phase.ellipsoids_[0])(1, 1), 0.1, 1e-7);
}

TEST(Ellipsoids, ProbabilityRadiiOfTheTrivariateNormal) {
  const Reference ref = Load();
  ASSERT_EQ(ref.radii.size(), 99u);
  for (int p = 1; p <= 99; p++)
    EXPECT_NEAR(EllipsoidProbabilityRadius(p), ref.radii[p - 1], 5.1e-6) << p;
  EXPECT_FLOAT_EQ(EllipsoidProbabilityRadius(50), 1.53817f);
  EXPECT_FLOAT_EQ(EllipsoidProbabilityRadius(0), 0.0f);
  EXPECT_FLOAT_EQ(EllipsoidProbabilityRadius(100), 5.9503f);
  EXPECT_FLOAT_EQ(EllipsoidProbabilityRadius(150), 5.9503f);
}
