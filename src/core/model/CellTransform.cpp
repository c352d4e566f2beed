// Changes of unit cell on the level of the cell record: the setting matrices
// of the space-group tables, the change between two settings of one group,
// and what a change of cell does to the lattice parameters, the operator
// lists and a site's displacement tensor.
//
// A change of cell is a 4 x 4 matrix (P, p): the new basis vectors are the
// old ones times P (column j of P holds the j-th new vector on a, b, c), the
// new origin lies at p in old fractional coordinates. Fractional coordinates
// follow the inverse (Q, q), Miller indices P^T, the metric P^T G P, beta
// tensors Q beta Q^T and operators (P, p)^-1 W (P, p).
#include <cmath>
#include <initializer_list>

#include "base/Vec3.h"
#include "core/math/Matrix3D.h"
#include "core/math/Matrix4D.h"
#include "core/model/SpaceGroup.h"
#include "core/model/UnitCell.h"
#include "core/model/XSite.h"

// ---------------------------------------------------------------- setting matrices
// Each is the P of a change of cell from the first setting of a group,
// written row by row; the comment gives the new basis.

const double UnitCell::Pc[6][3][3] = {
    {{1, 0, 0}, {0, 1, -1}, {0, 1, 1}},    // a, b+c, -b+c (A-centred)
    {{1, 0, 1}, {0, 1, 0}, {-1, 0, 1}},    // a-c, b, a+c (B-centred)
    {{1, -1, 0}, {1, 1, 0}, {0, 0, 1}},    // a+b, -a+b, c (C-centred)
    {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}},     // b+c, a+c, a+b (I-centred)
    {{-1, 1, 1}, {1, -1, 1}, {1, 1, -1}},  // -a+b+c, a-b+c, a+b-c (F-centred)
    {{1, 0, 1}, {-1, 1, 1}, {0, -1, 1}},   // a-b, b-c, a+b+c (R, hexagonal axes)
};
const double UnitCell::Pm1[3][3] = {{-1, 0, 1}, {0, 1, 0}, {-1, 0, 0}};  // -a-c, b, a
const double UnitCell::Pm1_2[3][3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};  // c, a, b
const double UnitCell::Pm1_3[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};  // b, c, a
const double UnitCell::Pm2[3][3] = {{0, -1, 0}, {1, -1, 0}, {0, 0, 1}};  // b, -a-b, c
const double UnitCell::Pm3[3][3] = {{1, 0, 0}, {0, 0, -1}, {0, 1, -1}};  // a, c, -b-c
const double UnitCell::Pmb[3][3] = {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}};   // c, -b, a
const double UnitCell::Pmc[3][3] = {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}};   // b, a, -c
const double UnitCell::Pma[3][3] = {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}};   // -a, c, b
// Hexagonal to rhombohedral (obverse) axes: (2a+b+c)/3, (-a+b+c)/3,
// (-a-2b+c)/3.
const double UnitCell::Pr1[3][3] = {{2.0 / 3.0, -1.0 / 3.0, -1.0 / 3.0},
                                    {1.0 / 3.0, 1.0 / 3.0, -2.0 / 3.0},
                                    {1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0}};

namespace {

bool In(int n, std::initializer_list<int> list) {
  for (int k : list)
    if (k == n) return true;
  return false;
}

// The orthorhombic groups whose table lists two origin choices side by side
// (settings 1, 2 for the first axis setting, 3, 4 for the next, ...).
bool OrthoTwoOrigins(int n) { return In(n, {48, 50, 59, 68, 70}); }

// M(n, s): the linear part of the change of cell from setting 1 of group n
// to its setting s, a product of the setting matrices taken in order.
// Setting numbers below 1 and orthorhombic axis settings beyond the six of
// the tables name no setting and give the identity.
void SettingMatrix(int n, int s, Matrix3D &M) {
  M.Initialize();
  if (s < 1) return;
  if (n == 1 || n == 2) {
    // P, then the A, B, C, I, F and R cells of the triclinic lattice.
    if (s >= 2 && s <= 7) M.MultR(UnitCell::Pc[s - 2]);
  } else if (In(n, {3, 4, 6, 10, 11})) {
    // Unique axis b, c, a.
    if (s == 2)
      M.MultR(UnitCell::Pm1_2);
    else if (s >= 3)
      M.MultR(UnitCell::Pm1_3);
  } else if (In(n, {5, 7, 8, 9, 12, 13, 14, 15})) {
    // Three cell choices for each unique axis b, c, a (k = 1 to 9), then the
    // same nine with the axes flipped (f = 1).
    const int k = (s - 1) % 9 + 1, f = (s - 1) / 9;
    if (k <= 3) {
      for (int i = 1; i < k; i++) M.MultR(UnitCell::Pm1);
    } else if (k <= 6) {
      M.MultR(UnitCell::Pm1_2);
      for (int i = 4; i < k; i++) M.MultR(UnitCell::Pm2);
    } else {
      M.MultR(UnitCell::Pm1_3);
      for (int i = 7; i < k; i++) M.MultR(UnitCell::Pm3);
    }
    if (f != 0) M.MultR(k <= 3 ? UnitCell::Pmb : k <= 6 ? UnitCell::Pmc : UnitCell::Pma);
  } else if (n >= 16 && n <= 74) {
    const int t = OrthoTwoOrigins(n) ? (s - 1) / 2 + 1 : s;
    if (t >= 2 && t <= 6) M.MultR(UnitCell::Po[t - 2]);
  } else if (n >= 143 && n <= 167) {
    if (s >= 2) M.MultR(UnitCell::Pr1);
  }
}

// Whether group n counts its settings in pairs of origin choice 1 and 2.
bool CountsOriginChoices(int n) {
  return OrthoTwoOrigins(n) || (n >= 75 && n <= 142) || (n >= 195 && n <= 230);
}

int OriginChoice(int n, int s) {
  if (s < 1 || !CountsOriginChoices(n)) return 1;
  return (s - 1) % 2 + 1;
}

// The origin of choice 2 in fractional coordinates of the choice-1 cell of
// the first setting; (0, 0, 0) for the groups with one origin.
void SecondOrigin(int n, double *p) {
  p[0] = p[1] = p[2] = 0.0;
  auto set = [p](double x, double y, double z) {
    p[0] = x;
    p[1] = y;
    p[2] = z;
  };
  if (n == 48)
    set(-0.25, -0.25, -0.25);
  else if (In(n, {50, 59}))
    set(-0.25, -0.25, 0);
  else if (n == 68)
    set(0, -0.25, -0.25);
  else if (n == 70)
    set(0.125, 0.125, 0.125);
  else if (In(n, {85, 129, 130}))
    set(0.25, -0.25, 0);
  else if (In(n, {86, 126}))
    set(0.25, 0.25, 0.25);
  else if (n == 88)
    set(0, 0.25, 0.125);
  else if (n == 125)
    set(0.25, 0.25, 0);
  else if (In(n, {133, 134, 137, 138}))
    set(0.25, -0.25, 0.25);
  else if (In(n, {141, 142}))
    set(0, -0.25, 0.125);
  else if (In(n, {201, 222, 224}))
    set(0.25, 0.25, 0.25);
  else if (In(n, {203, 227}))
    set(0.125, 0.125, 0.125);
  else if (n == 228)
    set(0.375, 0.375, 0.375);
}

// out := (M, p) * F for a 4 x 4 F (a larger F contributes its leading
// 4 x 4 block, a smaller one the identity elsewhere).
void SettingTimesF(const Matrix3D &M, const double *p, const MatrixD &F, Matrix4D &out) {
  Matrix4D S, Fm;
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) S(i, j) = M(i, j);
    S(i, 3) = p[i];
  }
  Fm.Initialize(F.p_, F.Dim(0), F.Dim(1), F.ld_, 'N');
  out.GeMM(S, Fm);
}

// Absolute value of the upper-left 3 x 3 determinant below which a change of
// cell counts as singular: real changes of cell scale the volume by simple
// fractions (1/4 for a primitive cell of an F lattice) or integers.
const double kMinDeterminant = 1e-6;

bool AllFinite(const MatrixD &m, int rows, int cols) {
  for (int j = 0; j < cols; j++)
    for (int i = 0; i < rows; i++)
      if (!std::isfinite(m(i, j))) return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- between settings

void UnitCell::CalcTransformMatrix(Matrix4D &first, Matrix4D &second, int setting) const {
  const int n = spgNumber_, s0 = setting_, s1 = setting;
  Matrix3D M0, M1;
  SettingMatrix(n, s0, M0);
  SettingMatrix(n, s1, M1);

  // Only the setting in origin choice 2 carries the shift, and only when the
  // other one is in choice 1: between two settings of choice 2 the shifts
  // cancel.
  double p0[3] = {0, 0, 0}, p1[3] = {0, 0, 0};
  const int o0 = OriginChoice(n, s0), o1 = OriginChoice(n, s1);
  if (o0 != o1 && s0 != s1) {
    if (o0 == 2) SecondOrigin(n, p0);
    if (o1 == 2) SecondOrigin(n, p1);
  }
  SettingTimesF(M0, p0, fromStd_, first);
  SettingTimesF(M1, p1, fromStd_, second);
}

// ---------------------------------------------------------------- operators

void UnitCell::TransformSymOP(MatrixD &P) {
  MatrixDD Pi(P, 'N');
  Pi.Inverse();

  ObjVector<MatrixD> ops;
  for (unsigned long i = 0; i < ops_.size(); i++) {
    Matrix4D *w = new Matrix4D;
    w->MgTiWT(Pi, *ops_[i], P);
    ReduceTranslation(*w);
    ops.add(w);
  }
  ops_ = ops;

  // A lattice translation of the table setting, carried into the new cell,
  // is either a lattice vector of the new cell (then the new cell has it
  // already and it goes) or a centring translation that the new cell lacks,
  // kept reduced into [0, 1). A component within 1e-5 of an integer counts as
  // that integer: the products of thirds and the float input that made
  // fromStd_ round that far.
  const double tol = 1e-5;
  ObjVector<MatrixD> extra;
  for (unsigned long i = 0; i < extraTrans_.size(); i++) {
    Matrix4D *c = new Matrix4D;
    c->MgTiWT(Pi, *extraTrans_[i], P);
    bool lattice = true;
    for (int k = 0; k < 3; k++) {
      double t = (*c)(k, 3);
      t -= std::floor(t);
      if (t < tol || t > 1.0 - tol) t = 0.0;
      (*c)(k, 3) = t;
      if (t != 0.0) lattice = false;
    }
    bool repeat = false;
    for (unsigned long j = 0; j < extra.size() && !repeat; j++) repeat = extra[j]->IsEqualTo(*c);
    if (lattice || repeat) {
      Object::Release(c);
      continue;
    }
    extra.add(c);
  }
  extraTrans_ = extra;
}

// ---------------------------------------------------------------- lattice

bool UnitCell::transformLattice(float *p, float *esd, MatrixD &P) {
  Matrix3D P3(P, 'N');
  return transformLattice(p, esd, P3);
}

// The uncertainties are carried to first order through the metric tensor:
// the nine elements of G (column by column, element (i, j) at i + 3j) get
// their full covariance V = J S J^T from the diagonal covariance S of the six
// parameters (angles in radians) and the Jacobian J, the change of cell maps
// it to V' = K^T V K with K = P (x) P, and the new parameters' variances are
// read back through the inverse Jacobian at the new cell. The covariances
// between elements of G matter: a and gamma both enter G11 and G12, and a
// change of cell that mixes axes adds them up.
bool UnitCell::transformLattice(float *p, float *esd, Matrix3D &P) {
  if (!AllFinite(P, 3, 3) || std::fabs(P.Determinant()) < kMinDeterminant) return false;

  const float a = p[0], b = p[1], c = p[2];
  const double ca = std::cos(p[3] * kDegToRad), cb = std::cos(p[4] * kDegToRad), cg = std::cos(p[5] * kDegToRad);
  const double sa = std::sin(p[3] * kDegToRad), sb = std::sin(p[4] * kDegToRad), sg = std::sin(p[5] * kDegToRad);

  // Metric tensor; squares and products of the lengths in single precision.
  Matrix3D G;
  G(0, 0) = static_cast<float>(a * a);
  G(1, 1) = static_cast<float>(b * b);
  G(2, 2) = static_cast<float>(c * c);
  G(0, 1) = G(1, 0) = static_cast<float>(a * b) * cg;
  G(0, 2) = G(2, 0) = static_cast<float>(a * c) * cb;
  G(1, 2) = G(2, 1) = static_cast<float>(b * c) * ca;

  // J: rows the nine elements of G, columns a, b, c, alpha, beta, gamma.
  MatrixDD J(9, 6);
  for (int k = 0; k < 54; k++) J.p_[k] = 0.0;
  J(0, 0) = 2.0 * a;
  J(4, 1) = 2.0 * b;
  J(8, 2) = 2.0 * c;
  for (int idx : {1, 3}) {  // a b cos(gamma)
    J(idx, 0) = b * cg;
    J(idx, 1) = a * cg;
    J(idx, 5) = -static_cast<double>(a) * b * sg;
  }
  for (int idx : {2, 6}) {  // a c cos(beta)
    J(idx, 0) = c * cb;
    J(idx, 2) = a * cb;
    J(idx, 4) = -static_cast<double>(a) * c * sb;
  }
  for (int idx : {5, 7}) {  // b c cos(alpha)
    J(idx, 1) = c * ca;
    J(idx, 2) = b * ca;
    J(idx, 3) = -static_cast<double>(b) * c * sa;
  }
  double var[6];
  for (int k = 0; k < 6; k++) {
    const double s = k < 3 ? esd[k] : esd[k] * kDegToRad;
    var[k] = s * s;
  }
  MatrixDD JS(9, 6), V(9, 9);
  for (int j = 0; j < 6; j++)
    for (int i = 0; i < 9; i++) JS(i, j) = J(i, j) * var[j];
  V.GeMM(JS, J, 'N', 'T');

  // G' = P^T G P; vec(G') = K^T vec(G) with K = P (x) P.
  Matrix3D GP, Gn;
  GP.GeMM(G, P);
  Gn.GeMM(P, GP, 'T', 'N');
  MatrixDD K, KV(9, 9), Vn(9, 9);
  K.KroneckerProduct(P, P);
  KV.GeMM(K, V, 'T', 'N');
  Vn.GeMM(KV, K);

  // New lengths (single precision) and angles from them.
  float q[6];
  for (int k = 0; k < 3; k++) q[k] = static_cast<float>(std::sqrt(Gn(k, k)));
  auto angle = [&](int i, int j, float li, float lj) {
    double x = Gn(i, j) / (static_cast<double>(li) * lj);
    // Rounding may carry a cosine of a nearly flat angle past 1.
    if (x > 1.0) x = 1.0;
    if (x < -1.0) x = -1.0;
    return static_cast<float>(std::acos(x) / kDegToRad);
  };
  q[3] = angle(1, 2, q[1], q[2]);
  q[4] = angle(0, 2, q[0], q[2]);
  q[5] = angle(0, 1, q[0], q[1]);

  // Uncertainties of the lengths: G'ii = a_i'^2 depends on a_i' alone.
  float e[6];
  for (int k = 0; k < 3; k++) {
    const double v = Vn(4 * k, 4 * k);
    e[k] = v > 0.0 && q[k] > 0.0f ? static_cast<float>(std::sqrt(v) / (2.0 * q[k])) : 0.0f;
  }
  // An angle from G'ij = li lj cos(t): dt = (cos t (lj/(2 li) dG'ii +
  // li/(2 lj) dG'jj) - dG'ij) / (li lj sin t); its variance is w^T V' w.
  auto angleEsd = [&](int i, int j, float angleDeg) {
    const double li = q[i], lj = q[j];
    const double ct = std::cos(angleDeg * kDegToRad);
    const double s2 = 1.0 - ct * ct;
    if (!(li > 0.0 && lj > 0.0 && s2 > 0.0)) return 0.0f;
    double w[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    w[4 * i] = ct * lj / (2.0 * li);
    w[4 * j] = ct * li / (2.0 * lj);
    w[i + 3 * j] = -1.0;
    double num = 0.0;
    for (int r = 0; r < 9; r++)
      for (int t = 0; t < 9; t++) num += w[r] * Vn(r, t) * w[t];
    const float s = static_cast<float>(num / (li * li * lj * lj * s2));
    return s > 0.0f ? static_cast<float>(std::sqrt(s) * kRadToDeg) : 0.0f;
  };
  e[3] = angleEsd(1, 2, q[3]);
  e[4] = angleEsd(0, 2, q[4]);
  e[5] = angleEsd(0, 1, q[5]);

  for (int k = 0; k < 6; k++) {
    p[k] = q[k];
    esd[k] = e[k];
  }
  return true;
}

// ---------------------------------------------------------------- displacement tensors

void UnitCell::Transform_anisotropic_B(XSite &site, MatrixD &T, double *cOld, double *cNew,
                                       int kind) {
  const float *u = site.aniso_;
  Matrix3D t;
  t(0, 0) = u[0];
  t(1, 1) = u[1];
  t(2, 2) = u[2];
  t(0, 1) = t(1, 0) = u[3];
  t(0, 2) = t(2, 0) = u[4];
  t(1, 2) = t(2, 1) = u[5];
  // U values become beta (dimensionless, on fractional coordinates) in the
  // old cell, turn with the coordinates, and go back to U in the new cell.
  if (kind == 0) U_Beta_trans(0, cOld, t);
  Matrix3D R(T, 'N'), tR, rtR;
  tR.GeMM(t, R, 'N', 'T');
  rtR.GeMM(R, tR);
  if (kind == 0) U_Beta_trans(1, cNew, rtR);
  site.aniso_[0] = static_cast<float>(rtR(0, 0));
  site.aniso_[1] = static_cast<float>(rtR(1, 1));
  site.aniso_[2] = static_cast<float>(rtR(2, 2));
  site.aniso_[3] = static_cast<float>(rtR(0, 1));
  site.aniso_[4] = static_cast<float>(rtR(0, 2));
  site.aniso_[5] = static_cast<float>(rtR(1, 2));
}
