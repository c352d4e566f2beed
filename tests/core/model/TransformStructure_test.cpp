// Carrying a phase through a change of cell.
//
// - Against cctbx (tests/data/model/cell_transform_refs.txt, made by
//   tools/fixtures/make_transform_fixtures.py): lattice parameters, fractional
//   coordinates, Miller indices and anisotropic U values after changes of
//   cell that mix axes, go from a centred to a primitive cell, shift the
//   origin, go to rhombohedral axes and double a cell.
// - Uncertainties of the lattice parameters against first-order propagation
//   in numpy (checked there by a Monte-Carlo run), for non-90 degree cells.
// - The listed cases: identity round trips, a doubled cubic cell, wrapping,
//   the modes of TransformCell, moving between settings, and matching sites
//   through the operators before displacement tensors are carried over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ModelFixtures.h"
#include "SpaceGroupTestUtil.h"
#include "core/math/Matrix3D.h"
#include "core/model/Crystal.h"

using sgtest::WithTables;

namespace {

// ---------------------------------------------------------------- fixture

struct Pair {
  std::vector<double> in, out;
};

struct RefCase {
  std::string name;
  double P[9] = {0};  // row by row
  double shift[3] = {0, 0, 0};
  Pair cell, esd;
  std::vector<Pair> sites, hkl, adp;
};

bool ReadPair(std::istringstream &s, Pair &p) {
  std::string tok;
  std::vector<double> *into = &p.in;
  while (s >> tok) {
    if (tok == "->") {
      into = &p.out;
      continue;
    }
    into->push_back(std::stod(tok));
  }
  return !p.in.empty() && p.in.size() == p.out.size();
}

std::vector<RefCase> ReadCases() {
  std::vector<RefCase> cases;
  std::ifstream in(std::string(NORIX_TEST_DATA_DIR) + "model/cell_transform_refs.txt");
  EXPECT_TRUE(in.good());
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "case") {
      cases.emplace_back();
      s >> cases.back().name;
      continue;
    }
    if (cases.empty()) continue;
    RefCase &c = cases.back();
    if (key == "P") {
      std::string word;
      for (double &x : c.P) s >> x;
      s >> word;
      for (double &x : c.shift) s >> x;
      EXPECT_TRUE(s && word == "shift") << line;
      continue;
    }
    Pair p;
    EXPECT_TRUE(ReadPair(s, p)) << line;
    if (key == "cell")
      c.cell = p;
    else if (key == "esd")
      c.esd = p;
    else if (key == "site")
      c.sites.push_back(p);
    else if (key == "hkl")
      c.hkl.push_back(p);
    else if (key == "adp")
      c.adp.push_back(p);
    else
      ADD_FAILURE() << "unknown line " << line;
  }
  return cases;
}

Matrix4D ChangeOfCell(const RefCase &c) {
  Matrix4D m;
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) m(i, j) = c.P[3 * i + j];
    m(i, 3) = c.shift[i];
  }
  return m;
}

// ---------------------------------------------------------------- builders

void SetCell(Crystal &phase, const double *p) {
  for (int k = 0; k < 6; k++) phase.cell_.cellParam_[k] = static_cast<float>(p[k]);
  phase.cell_.SetC2Ortho(phase.cell_.cellParam_);
}

void SetCell(Crystal &phase, float a, float b, float c, float al, float be, float ga) {
  const double p[6] = {a, b, c, al, be, ga};
  SetCell(phase, p);
}

Form *MakeForm(double h, double k, double l) {
  Form *f = new Form;
  f->hkl_[0] = h;
  f->hkl_[1] = k;
  f->hkl_[2] = l;
  f->dist_ = 3.5;
  return f;
}

Slice *MakePlane(double h, double k, double l) {
  Slice *s = new Slice;
  s->hkl_[0] = h;
  s->hkl_[1] = k;
  s->hkl_[2] = l;
  return s;
}

AtomArrow *MakeArrow(float x, float y, float z) {
  AtomArrow *a = new AtomArrow;
  a->comp_[0] = x;
  a->comp_[1] = y;
  a->comp_[2] = z;
  return a;
}

void ExpectNear(const float *got, const std::vector<double> &want, double tol, const char *what,
                const std::string &name) {
  for (size_t k = 0; k < want.size(); k++)
    EXPECT_NEAR(got[k], want[k], tol) << what << " " << k << " of " << name;
}

// ---------------------------------------------------------------- helpers

// R t R^T of a symmetric tensor in the order 11, 22, 33, 12, 13, 23.
std::vector<double> Turned(const MatrixD &R, const float *t6) {
  const double t[3][3] = {{t6[0], t6[3], t6[4]}, {t6[3], t6[1], t6[5]}, {t6[4], t6[5], t6[2]}};
  double r[3][3];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      double s = 0;
      for (int k = 0; k < 3; k++)
        for (int l = 0; l < 3; l++) s += R(i, k) * t[k][l] * R(j, l);
      r[i][j] = s;
    }
  return {r[0][0], r[1][1], r[2][2], r[0][1], r[0][2], r[1][2]};
}

}  // namespace

// ---------------------------------------------------------------- against cctbx

TEST(TransformCell, MatchesCctbxChangeOfBasis) {
  const std::vector<RefCase> cases = ReadCases();
  int checked = 0;
  for (const RefCase &c : cases) {
    if (c.sites.empty()) continue;  // the uncertainty cases
    Crystal phase(3);
    SetCell(phase, c.cell.in.data());
    phase.anisoKind_ = 0;
    for (size_t i = 0; i < c.sites.size(); i++) {
      const std::vector<double> &x = c.sites[i].in;
      XSite *s = MakeSite("S", "Si", x[0], x[1], x[2]);
      if (i < c.adp.size())
        for (int k = 0; k < 6; k++) s->aniso_[k] = static_cast<float>(c.adp[i].in[k]);
      phase.sites_.add(s);
    }
    for (const Pair &h : c.hkl) phase.forms_.add(MakeForm(h.in[0], h.in[1], h.in[2]));
    for (const Pair &h : c.hkl) phase.planes_.add(MakePlane(h.in[0], h.in[1], h.in[2]));

    // A describes the present cell, B the new one: U = A^-1 B.
    Matrix4D A, B = ChangeOfCell(c);
    ASSERT_TRUE(phase.TransformCell(A, B, false, Crystal::TRANSFORM_ONLY)) << c.name;

    const float *p = phase.cell_.cellParam_;
    for (int k = 0; k < 6; k++)
      EXPECT_NEAR(p[k], c.cell.out[k], k < 3 ? 2e-6 * c.cell.out[k] : 2e-4)
          << "parameter " << k << " of " << c.name;
    for (size_t i = 0; i < c.sites.size(); i++) {
      ExpectNear(phase.sites_[i]->xyz_, c.sites[i].out, 2e-6, "coordinate", c.name);
      if (i < c.adp.size()) {
        // U in angstrom^2, through float values.
        for (int k = 0; k < 6; k++)
          EXPECT_NEAR(phase.sites_[i]->aniso_[k], c.adp[i].out[k], 2e-7)
              << "U " << k << " of site " << i << " of " << c.name;
      }
    }
    for (size_t i = 0; i < c.hkl.size(); i++)
      for (int k = 0; k < 3; k++) {
        EXPECT_NEAR(phase.forms_[i]->hkl_[k], c.hkl[i].out[k], 1e-12) << c.name;
        EXPECT_NEAR(phase.planes_[i]->hkl_[k], c.hkl[i].out[k], 1e-12) << c.name;
      }
    // The form keeps its central distance.
    EXPECT_EQ(phase.forms_[0]->dist_, 3.5);
    checked++;
  }
  EXPECT_EQ(checked, 6);
}

// The same changes with the tensors given as beta: transformed directly.
TEST(TransformCell, BetaTensorsTurnWithTheCoordinates) {
  for (const RefCase &c : ReadCases()) {
    if (c.adp.empty()) continue;
    Crystal phase(3);
    SetCell(phase, c.cell.in.data());
    phase.anisoKind_ = 1;
    double c0[6];
    phase.cell_.get_U_Beta_trans_coefficients(c0);
    XSite *s = MakeSite("S", "Si", 0, 0, 0);
    for (int k = 0; k < 6; k++) s->aniso_[k] = static_cast<float>(c.adp[0].in[k] * c0[k]);
    phase.sites_.add(s);
    Matrix4D A, B = ChangeOfCell(c);
    ASSERT_TRUE(phase.TransformCell(A, B, false, Crystal::TRANSFORM_ONLY));
    double c1[6];
    phase.cell_.get_U_Beta_trans_coefficients(c1);
    for (int k = 0; k < 6; k++)
      EXPECT_NEAR(s->aniso_[k] / c1[k], c.adp[0].out[k], 3e-7) << k << " of " << c.name;
  }
}

// ---------------------------------------------------------------- uncertainties

TEST(TransformLattice, UncertaintiesFollowFirstOrderPropagation) {
  int checked = 0;
  for (const RefCase &c : ReadCases()) {
    if (c.esd.in.empty()) continue;
    float p[6], e[6];
    for (int k = 0; k < 6; k++) {
      p[k] = static_cast<float>(c.cell.in[k]);
      e[k] = static_cast<float>(c.esd.in[k]);
    }
    Matrix4D P = ChangeOfCell(c);
    ASSERT_TRUE(UnitCell::transformLattice(p, e, P)) << c.name;
    for (int k = 0; k < 6; k++) {
      EXPECT_NEAR(p[k], c.cell.out[k], k < 3 ? 2e-6 * c.cell.out[k] : 2e-4) << c.name;
      EXPECT_NEAR(e[k], c.esd.out[k], 1e-3 * c.esd.out[k] + 1e-9)
          << "uncertainty " << k << " of " << c.name;
    }
    checked++;
  }
  EXPECT_EQ(checked, 6);
}

TEST(TransformLattice, IdentityAndDoubledCellKeepTheUncertainties) {
  const float p0[6] = {5.1f, 6.3f, 7.4f, 81.2f, 97.5f, 103.9f};
  const float e0[6] = {0.002f, 0.003f, 0.001f, 0.03f, 0.02f, 0.05f};
  float p[6], e[6];
  std::copy(p0, p0 + 6, p);
  std::copy(e0, e0 + 6, e);
  Matrix3D I;
  ASSERT_TRUE(UnitCell::transformLattice(p, e, I));
  for (int k = 0; k < 6; k++) {
    EXPECT_NEAR(p[k], p0[k], 4 * std::numeric_limits<float>::epsilon() * p0[k]) << k;
    EXPECT_NEAR(e[k], e0[k], 1e-6 * e0[k]) << k;
  }

  std::copy(p0, p0 + 6, p);
  std::copy(e0, e0 + 6, e);
  Matrix3D twice;
  for (int k = 0; k < 3; k++) twice(k, k) = 2.0;
  ASSERT_TRUE(UnitCell::transformLattice(p, e, twice));
  for (int k = 0; k < 3; k++) {
    EXPECT_FLOAT_EQ(p[k], 2 * p0[k]);
    EXPECT_NEAR(e[k], 2 * e0[k], 1e-6 * e0[k]);
    EXPECT_NEAR(p[k + 3], p0[k + 3], 1e-4);
    EXPECT_NEAR(e[k + 3], e0[k + 3], 1e-6 * e0[k + 3]);
  }
}

TEST(TransformLattice, ZeroUncertaintiesStayZeroAndSingularChangesAreRefused) {
  float p[6] = {4.9f, 4.9f, 13.6f, 90, 90, 120};
  float e[6] = {0, 0, 0, 0, 0, 0};
  Matrix3D Pr1(&UnitCell::Pr1[0][0], 'T');
  ASSERT_TRUE(UnitCell::transformLattice(p, e, Pr1));
  for (int k = 0; k < 6; k++) EXPECT_EQ(e[k], 0.0f) << k;
  EXPECT_NEAR(p[0], p[1], 1e-5);
  EXPECT_NEAR(p[3], p[4], 1e-4);

  // A singular P (two equal columns) or a NaN: nothing changes.
  float q[6] = {5, 6, 7, 90, 100, 90};
  float s[6] = {0.1f, 0.1f, 0.1f, 0, 0.1f, 0};
  const float q0[6] = {5, 6, 7, 90, 100, 90};
  Matrix3D flat;
  flat(0, 1) = 1.0;
  flat(1, 1) = 0.0;
  EXPECT_FALSE(UnitCell::transformLattice(q, s, flat));
  Matrix3D nan;
  nan(2, 2) = std::nan("");
  EXPECT_FALSE(UnitCell::transformLattice(q, s, nan));
  for (int k = 0; k < 6; k++) EXPECT_EQ(q[k], q0[k]);
  EXPECT_EQ(s[4], 0.1f);
}

// ---------------------------------------------------------------- coordinates

TEST(TransformCoord, WrapsIntoTheCellWithinTwoToTheMinus23) {
  struct Case {
    float in, want;
  } cases[] = {{-0.25f, 0.75f},          {1.0f, 0.0f}, {0.99999994f, 0.0f},
               {0.9999999f, 0.9999999f}, {2.5f, 0.5f}, {-1e-8f, 0.0f}};
  Matrix4D T;
  Matrix3D M;
  for (const Case &c : cases) {
    XSite s;
    s.xyz_[0] = s.xyz_[1] = s.xyz_[2] = c.in;
    s.TransformCoord(T, M, true);
    for (int k = 0; k < 3; k++) EXPECT_EQ(s.xyz_[k], c.want) << c.in;
    XSite u;
    u.xyz_[0] = c.in;
    u.TransformCoord(T, M, false);
    EXPECT_EQ(u.xyz_[0], c.in);
  }
}

TEST(TransformCoord, UncertaintiesGoThroughTheLinearPart) {
  XSite s;
  s.xyz_[0] = 0.1f;
  s.xyz_[1] = 0.2f;
  s.xyz_[2] = 0.3f;
  s.xyzEsd_[0] = 0.003f;
  s.xyzEsd_[1] = 0.004f;
  s.xyzEsd_[2] = 0.001f;
  // x' = x + y, y' = -y, z' = z/2 + 1/4.
  Matrix4D T;
  T(0, 1) = 1.0;
  T(1, 1) = -1.0;
  T(2, 2) = 0.5;
  T(2, 3) = 0.25;
  Matrix3D M(T, 'N');
  s.TransformCoord(T, M, false);
  EXPECT_FLOAT_EQ(s.xyz_[0], 0.3f);
  EXPECT_FLOAT_EQ(s.xyz_[1], -0.2f);
  EXPECT_FLOAT_EQ(s.xyz_[2], 0.4f);
  EXPECT_FLOAT_EQ(s.xyzEsd_[0], 0.005f);
  EXPECT_FLOAT_EQ(s.xyzEsd_[1], 0.004f);
  EXPECT_FLOAT_EQ(s.xyzEsd_[2], 0.0005f);
}

// ---------------------------------------------------------------- displacement tensors

TEST(TransformAnisotropic, BetaIsTurnedDirectlyAndUUnchangedByIdentity) {
  XSite s;
  const float u[6] = {0.02f, 0.03f, 0.025f, 0.004f, -0.002f, 0.001f};
  std::copy(u, u + 6, s.aniso_);
  double coef[6];
  UnitCell cell;
  cell.cellParam_[0] = 5.4f;
  cell.cellParam_[1] = 7.2f;
  cell.cellParam_[2] = 9.9f;
  cell.cellParam_[4] = 103.4f;
  cell.get_U_Beta_trans_coefficients(coef);
  Matrix4D I;
  UnitCell::Transform_anisotropic_B(s, I, coef, coef, 0);
  for (int k = 0; k < 6; k++) EXPECT_NEAR(s.aniso_[k], u[k], 1e-9) << k;

  // Kind 1: beta' = R beta R^T with no conversion, whatever the factors.
  Matrix4D R;
  R.Initialize(UnitCell::Pm1);
  double junk[6] = {7, 7, 7, 7, 7, 7};
  UnitCell::Transform_anisotropic_B(s, R, junk, junk, 1);
  const std::vector<double> want = Turned(R, u);
  for (int k = 0; k < 6; k++) EXPECT_NEAR(s.aniso_[k], want[k], 1e-8) << k;
}

// ---------------------------------------------------------------- the whole phase

TEST(TransformCell, EqualMatricesLeaveThePhaseAsItIs) {
  Crystal phase(3);
  SetCell(phase, 5.1f, 6.3f, 7.4f, 81.2f, 97.5f, 103.9f);
  const float esd[6] = {0.002f, 0.003f, 0.001f, 0.03f, 0.02f, 0.05f};
  std::copy(esd, esd + 6, phase.cell_.cellEsd_);
  XSite *s = MakeSite("O1", "O", 0.12f, 0.34f, 0.56f);
  const float u[6] = {0.02f, 0.03f, 0.025f, 0.004f, -0.002f, 0.001f};
  std::copy(u, u + 6, s->aniso_);
  s->xyzEsd_[0] = 0.001f;
  phase.sites_.add(s);
  phase.forms_.add(MakeForm(1, -1, 2));
  phase.arrows_.add(MakeArrow(0.5f, -1.0f, 2.0f));

  Matrix4D A;
  A.Initialize(UnitCell::Pm1);
  A(0, 3) = 0.125;
  Matrix4D B(A);
  ASSERT_TRUE(phase.TransformCell(A, B, false, Crystal::TRANSFORM_ADD_SITES));
  ASSERT_EQ(phase.sites_.size(), 1u) << "no translation is gained";
  const float p0[6] = {5.1f, 6.3f, 7.4f, 81.2f, 97.5f, 103.9f};
  for (int k = 0; k < 6; k++) {
    EXPECT_NEAR(phase.cell_.cellParam_[k], p0[k], 1e-5 * p0[k]);
    EXPECT_NEAR(phase.cell_.cellEsd_[k], esd[k], 1e-5 * esd[k]);
    EXPECT_NEAR(s->aniso_[k], u[k], 1e-8);
  }
  EXPECT_NEAR(s->xyz_[0], 0.12f, 1e-7);
  EXPECT_NEAR(s->xyz_[1], 0.34f, 1e-7);
  EXPECT_NEAR(s->xyz_[2], 0.56f, 1e-7);
  EXPECT_NEAR(s->xyzEsd_[0], 0.001f, 1e-10);
  EXPECT_NEAR(phase.forms_[0]->hkl_[1], -1.0, 1e-12);
  EXPECT_NEAR(phase.arrows_[0]->comp_[2], 2.0f, 1e-6);
  EXPECT_TRUE(phase.cell_.toParent_.IsIdentityMatrix());
}

TEST(TransformCell, DoubledCubicCellGainsSevenCopiesOfEachSite) {
  Crystal phase(3);
  SetCell(phase, 4, 4, 4, 90, 90, 90);
  phase.cell_.cellEsd_[0] = 0.001f;
  phase.sites_.add(MakeSite("Na", "Na", 0.5f, 0.0f, 0.0f));
  phase.sites_.add(MakeSite("Cl", "Cl", 0.0f, 0.0f, 0.0f));
  phase.planes_.add(MakePlane(1, 0, 0));
  phase.arrows_.add(MakeArrow(1, 0, 0));
  Matrix4D A, B;
  for (int k = 0; k < 3; k++) B(k, k) = 2.0;
  ASSERT_TRUE(phase.TransformCell(A, B, true, Crystal::TRANSFORM_ADD_SITES));

  EXPECT_FLOAT_EQ(phase.cell_.cellParam_[0], 8.0f);
  EXPECT_FLOAT_EQ(phase.cell_.cellParam_[3], 90.0f);
  EXPECT_FLOAT_EQ(phase.cell_.cellEsd_[0], 0.002f);
  EXPECT_EQ(phase.planes_[0]->hkl_[0], 2.0);
  EXPECT_FLOAT_EQ(phase.arrows_[0]->comp_[0], 0.5f);
  // The two sites, each followed by seven copies at the half translations.
  ASSERT_EQ(phase.sites_.size(), 16u);
  EXPECT_STREQ(phase.sites_[0]->label_, "Na");
  EXPECT_FLOAT_EQ(phase.sites_[0]->xyz_[0], 0.25f);
  EXPECT_STREQ(phase.sites_[8]->label_, "Cl");
  for (int first : {0, 8}) {
    std::map<std::vector<float>, int> seen;
    for (int k = first; k < first + 8; k++) {
      const XSite *s = phase.sites_[k];
      EXPECT_STREQ(s->label_, phase.sites_[first]->label_);
      std::vector<float> x(s->xyz_, s->xyz_ + 3);
      for (float v : x) EXPECT_TRUE(v >= 0.0f && v < 1.0f) << v;
      seen[x]++;
    }
    EXPECT_EQ(seen.size(), 8u) << "eight distinct positions";
  }
}

TEST(TransformCell, AddTranslationsRecomputesExtraTranslationsFromFromStd) {
  Crystal phase(3);
  SetCell(phase, 4, 4, 4, 90, 90, 90);
  phase.sites_.add(MakeSite("Na", "Na", 0.5f, 0.0f, 0.0f));
  // As the cell-transformation dialog does it: fromStd_ already describes
  // the new (doubled) cell, and A the present one.
  Matrix4D A, B;
  for (int k = 0; k < 3; k++) B(k, k) = 2.0;
  phase.cell_.fromStd_ = MatrixDD(B, 'N');
  ASSERT_TRUE(phase.TransformCell(A, B, true, Crystal::TRANSFORM_ADD_TRANSLATIONS));
  EXPECT_EQ(phase.sites_.size(), 1u);
  EXPECT_EQ(phase.cell_.extraTrans_.size(), 7u);
  EXPECT_TRUE(phase.cell_.extraTransStd_.empty());
}

TEST(TransformCell, RefusesASingularChange) {
  Crystal phase(3);
  SetCell(phase, 4, 5, 6, 90, 90, 90);
  phase.sites_.add(MakeSite("Na", "Na", 0.5f, 0.25f, 0.0f));
  Matrix4D A, B;
  B(1, 1) = 0.0;
  EXPECT_FALSE(phase.TransformCell(A, B, true, Crystal::TRANSFORM_ADD_SITES));
  EXPECT_FALSE(phase.TransformCell(B, A, true, Crystal::TRANSFORM_ADD_SITES));
  MatrixDD small(3, 3);
  small.Initialize();
  EXPECT_FALSE(phase.TransformCell(small, A, true, Crystal::TRANSFORM_ONLY));
  EXPECT_FLOAT_EQ(phase.cell_.cellParam_[1], 5.0f);
  EXPECT_FLOAT_EQ(phase.sites_[0]->xyz_[1], 0.25f);
  EXPECT_EQ(phase.sites_.size(), 1u);
}

// A supercell asked for by hand can hold more copies than memory: it is
// refused before anything changes, whether the cell is too large to search
// for its translations or the copies of all sites would be too many.
TEST(TransformCell, RefusesSupercellsWithTooManyCopies) {
  struct Case {
    double scale[3];
    unsigned long sites;
  };
  const Case cases[] = {
      {{200, 200, 200}, 1},  // 8e6 cells: beyond the translation search
      {{8, 8, 8}, 2100},     // 512 copies of 2100 sites
  };
  for (const Case &c : cases) {
    Crystal phase(3);
    SetCell(phase, 4, 4, 4, 90, 90, 90);
    for (unsigned long k = 0; k < c.sites; k++)
      phase.sites_.add(MakeSite("Na", "Na", 0.5f, 0.25f, 0.0f));
    Matrix4D A, B;
    for (int k = 0; k < 3; k++) B(k, k) = c.scale[k];
    EXPECT_FALSE(phase.TransformCell(A, B, true, Crystal::TRANSFORM_ADD_SITES)) << c.sites;
    EXPECT_EQ(phase.sites_.size(), c.sites);
    EXPECT_FLOAT_EQ(phase.cell_.cellParam_[0], 4.0f);
    EXPECT_FLOAT_EQ(phase.sites_[0]->xyz_[1], 0.25f);
    // Without copies the same change is fine.
    EXPECT_TRUE(phase.TransformCell(A, B, true, Crystal::TRANSFORM_ONLY));
    EXPECT_EQ(phase.sites_.size(), c.sites);
  }
}

// ---------------------------------------------------------------- between settings

TEST_F(WithTables, ChangeCellSettingMovesTheOriginOf48) {
  Crystal phase(3);
  SetCell(phase, 5, 6, 7, 90, 90, 90);
  phase.cell_.setSpgNumber(48, 1);
  phase.sites_.add(MakeSite("A", "C", 0.1f, 0.2f, 0.3f));
  ASSERT_TRUE(phase.ChangeCellSetting(2, false));
  EXPECT_EQ(phase.cell_.setting_, 2);
  EXPECT_FLOAT_EQ(phase.sites_[0]->xyz_[0], 0.35f);
  EXPECT_FLOAT_EQ(phase.sites_[0]->xyz_[2], 0.55f);
  ASSERT_TRUE(phase.ChangeCellSetting(1, false));
  EXPECT_FLOAT_EQ(phase.sites_[0]->xyz_[0], 0.1f);
  EXPECT_FLOAT_EQ(phase.sites_[0]->xyz_[1], 0.2f);

  // The same setting again changes nothing but the wrapping.
  phase.sites_[0]->xyz_[0] = -0.1f;
  ASSERT_TRUE(phase.ChangeCellSetting(1, true));
  EXPECT_FLOAT_EQ(phase.sites_[0]->xyz_[0], 0.9f);
  EXPECT_FLOAT_EQ(phase.sites_[0]->xyz_[1], 0.2f);

  // A setting that the group does not have is refused.
  EXPECT_FALSE(phase.ChangeCellSetting(40, true));
  EXPECT_EQ(phase.cell_.setting_, 1);

  // So is any setting when the cell's own change of cell is unusable; the
  // phase keeps its setting number.
  phase.cell_.fromStd_(1, 1) = 0.0;
  EXPECT_FALSE(phase.ChangeCellSetting(2, true));
  EXPECT_EQ(phase.cell_.setting_, 1);
}

// A monoclinic phase carried to another cell choice and back: the cell
// matches the table's next cell choice and the round trip restores it.
TEST_F(WithTables, ChangeCellSettingRoundTripsThroughCellChoices) {
  Crystal phase(3);
  SetCell(phase, 7.3f, 5.6f, 9.1f, 90, 112.3f, 90);
  phase.cell_.cellEsd_[4] = 0.02f;
  phase.cell_.setSpgNumber(14, 1);
  XSite *s = MakeSite("A", "C", 0.13f, 0.27f, 0.41f);
  const float u[6] = {0.02f, 0.03f, 0.025f, 0.0f, -0.002f, 0.0f};
  std::copy(u, u + 6, s->aniso_);
  phase.sites_.add(s);
  ASSERT_TRUE(phase.ChangeCellSetting(2, false));
  // Setting 2: -a-c, b, a.
  EXPECT_NEAR(phase.cell_.cellParam_[2], 7.3f, 1e-5);
  EXPECT_NEAR(phase.cell_.cellParam_[3], 90.0f, 1e-4);
  EXPECT_NEAR(phase.cell_.cellParam_[5], 90.0f, 1e-4);
  EXPECT_GT(phase.cell_.cellEsd_[4], 0.0f);
  EXPECT_EQ(phase.cell_.cellEsd_[3], 0.0f);
  // Back again. The uncertainties do not come back exactly: the new a', c'
  // and beta' are correlated through the old beta, and only their
  // uncertainties are kept.
  ASSERT_TRUE(phase.ChangeCellSetting(1, false));
  EXPECT_NEAR(phase.cell_.cellParam_[0], 7.3f, 1e-5);
  EXPECT_NEAR(phase.cell_.cellParam_[4], 112.3f, 1e-4);
  EXPECT_GT(phase.cell_.cellEsd_[4], 0.0f);
  const float x0[3] = {0.13f, 0.27f, 0.41f};
  for (int k = 0; k < 3; k++) EXPECT_NEAR(s->xyz_[k], x0[k], 1e-6);
  for (int k = 0; k < 6; k++) EXPECT_NEAR(s->aniso_[k], u[k], 1e-8);
}

// ---------------------------------------------------------------- standardised copies

namespace {

// dst: one site of P 1 21/c 1 with a beta tensor. src: the same phase carried
// into the next cell choice by M, its site then replaced by its image under
// an operator of the carried group (as a standardisation program may pick
// another representative). With `faceNudge` an image coordinate that falls
// on the cell face at 0 is written as 1 - faceNudge instead.
struct StandardisedPair {
  Crystal dst{3}, src{3};
  Matrix4D M;
  std::vector<double> want;  // dst's tensor after the transfer
  bool onFace = false;       // some image coordinate was moved to the far face

  StandardisedPair(unsigned long opIndex, float z0, float faceNudge = 0.0f) {
    SetCell(dst, 7.3f, 5.6f, 9.1f, 90, 112.3f, 90);
    dst.cell_.setSpgNumber(14, 1);
    dst.anisoKind_ = 1;
    XSite *s = MakeSite("A", "C", 0.13f, 0.27f, z0);
    const float b[6] = {0.004f, 0.009f, 0.003f, 0.0005f, -0.0007f, 0.0002f};
    std::copy(b, b + 6, s->aniso_);
    dst.sites_.add(s);
    dst.cell_.createSymmetryOP();

    // Next cell choice, -a-c, b, a, with the origin moved along b.
    M.Initialize(UnitCell::Pm1);
    M(1, 3) = 0.25;
    src.cell_ = dst.cell_;
    src.anisoKind_ = 1;
    XSite *t = new XSite(*s);
    src.sites_.add(t);
    Matrix4D I;
    EXPECT_TRUE(src.TransformCell(I, M, true, Crystal::TRANSFORM_ONLY));
    MatrixD &W = *src.cell_.ops_[opIndex];
    double x[3] = {t->xyz_[0], t->xyz_[1], t->xyz_[2]}, y[3];
    W.GEMV1(x, y);
    for (int k = 0; k < 3; k++) {
      double f = y[k] - std::floor(y[k]);
      if (std::fabs(f) < 1e-6 || std::fabs(f - 1.0) < 1e-6) {
        f = 0.0;
        if (faceNudge > 0.0f) {
          f = 1.0 - faceNudge;
          onFace = true;
        }
      }
      t->xyz_[k] = static_cast<float>(f);
    }
    want = Turned(W, t->aniso_);
  }
};

}  // namespace

TEST_F(WithTables, SearchSymOPTurnsTheTensorOntoTheImageSrcChose) {
  for (unsigned long op = 0; op < 4; op++) {
    StandardisedPair pair(op, 0.41f);
    ASSERT_TRUE(Crystal::Search_SymOP_and_Transform_B(pair.dst, pair.src, pair.M));
    const XSite &d = *pair.dst.sites_[0];
    const XSite &s = *pair.src.sites_[0];
    for (int k = 0; k < 3; k++) EXPECT_EQ(d.xyz_[k], s.xyz_[k]);
    for (int k = 0; k < 6; k++) EXPECT_NEAR(d.aniso_[k], pair.want[k], 1e-8) << "op " << op;
    for (int k = 0; k < 6; k++)
      EXPECT_EQ(pair.dst.cell_.cellParam_[k], pair.src.cell_.cellParam_[k]);
  }
}

// A site at z = 1/2 of dst lies at x' = 1/2 in src's cell, where the 2-fold
// axis and the glide plane put its images on the face x' = 0; src writes
// them at 0.99999, which is the same position.
TEST_F(WithTables, SearchSymOPMatchesAcrossTheCellFace) {
  int moved = 0;
  for (unsigned long op = 0; op < 4; op++) {
    StandardisedPair pair(op, 0.5f, 1e-5f);
    if (!pair.onFace) continue;
    moved++;
    // These operators change the tensor: a missed match would show.
    EXPECT_NE(static_cast<float>(pair.want[3]), pair.src.sites_[0]->aniso_[3]);
    ASSERT_TRUE(Crystal::Search_SymOP_and_Transform_B(pair.dst, pair.src, pair.M));
    for (int k = 0; k < 6; k++)
      EXPECT_NEAR(pair.dst.sites_[0]->aniso_[k], pair.want[k], 1e-8) << "op " << op;
  }
  EXPECT_EQ(moved, 2);
}

TEST_F(WithTables, SearchSymOPRefusesASourceWithFewerSites) {
  StandardisedPair pair(0, 0.41f);
  pair.dst.sites_.add(MakeSite("B", "O", 0.5f, 0.5f, 0.5f));
  const float before = pair.dst.sites_[0]->xyz_[0];
  EXPECT_FALSE(Crystal::Search_SymOP_and_Transform_B(pair.dst, pair.src, pair.M));
  EXPECT_EQ(pair.dst.sites_[0]->xyz_[0], before);
}
