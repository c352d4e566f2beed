// Grid numbers for a grid spacing, chosen so that the grid holds the special
// positions of the space group.
#include <algorithm>
#include <cmath>

#include "core/model/SpaceGroup.h"
#include "core/model/UnitCell.h"

namespace {

constexpr double kEps = 1.1920928955078125e-07;  // 2^-23
constexpr double kTol = 0.0001;
// Grid numbers beyond this are of no use to anyone and would overflow the
// index arithmetic of a grid.
constexpr double kMaxIntervals = 1 << 20;

typedef double Mat4[4][4];  // [row][column]

void Multiply(const Mat4 &a, const Mat4 &b, Mat4 &out) {
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) {
      double s = 0.0;
      for (int k = 0; k < 4; k++) s += a[i][k] * b[k][j];
      out[i][j] = s;
    }
}

void Load(const MatrixD &m, Mat4 &out) {
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      out[i][j] = (i < m.Dim(0) && j < m.Dim(1)) ? m(i, j) : (i == j ? 1.0 : 0.0);
}

// v - floor(v), with values within 2^-23 of 0 or 1 set to 0.
double Reduce(double v) {
  v -= std::floor(v);
  if (std::fabs(v) < kEps || std::fabs(v - 1.0) < kEps) v = 0.0;
  return v;
}

// Folds the translation t of one axis into the factor f: f collects the
// denominators of the translations (a 1/4 makes it a multiple of 4, a 1/3
// of 3).
void Collect(double t, int &f) {
  t = Reduce(t);
  if (t > kTol) {
    const double r = 1.0 / t;
    if (std::fabs(r - std::trunc(r)) > kTol) t *= r - std::trunc(r);
  }
  double v = Reduce(f * t);
  if (v > kTol) {
    double w = 1.0 / v;
    if (std::fabs(w - std::trunc(w)) > kTol) {
      v *= w - std::trunc(w);
      w = 1.0 / v;
    }
    // Operators that are no crystallographic group could make the factor
    // grow without end; real groups stay far below the cap.
    const double next = f * std::floor(w + 0.5);
    if (next <= kMaxIntervals) f = (int)next;
  }
}

int Floor(double v) {
  v = std::floor(v);
  if (v > kMaxIntervals) return (int)kMaxIntervals;
  if (v < -kMaxIntervals) return -(int)kMaxIntervals;
  return (int)v;
}

}  // namespace

void UnitCell::CalcGridNo(int *n, float spacing) const {
  int f[3] = {2, 2, 2};

  // The Wyckoff positions of the table setting, carried into the phase's
  // cell (F^-1 W F) and moved by every operator of the phase.
  const _SpaceGroup *sg = tableSetting(spgNumber_, setting_);
  if (sg && latticeId_ > 0 && fromStd_.Dim(0) >= 4 && fromStd_.Dim(1) >= 4) {
    Mat4 F, Finv;
    Load(fromStd_, F);
    MatrixDD inv(fromStd_, 'N');
    int info = 0;
    inv.Inverse(&info);
    if (info != 0) Load(Matrix4D(), Finv);
    else Load(inv, Finv);
    for (unsigned long w = 0; w < sg->wyckoff_.size(); w++) {
      Mat4 W, t1, WF;
      Load(sg->wyckoff_[w]->coord_, W);
      Multiply(Finv, W, t1);
      Multiply(t1, F, WF);
      for (unsigned long r = 0; r < ops_.size(); r++) {
        Mat4 R, out;
        Load(*ops_[r], R);
        Multiply(WF, R, out);
        for (int i = 0; i < 3; i++) Collect(out[i][3], f[i]);
      }
    }
  }

  for (int i = 0; i < 3; i++) {
    const double a = cellParam_[i];
    // A spacing that is not positive gives the smallest grid, f_i.
    const float sf = spacing > 0.0f ? spacing : -1.0f;
    const double s = sf;
    const float q = cellParam_[i] / (float)f[i] / sf;
    const int N = f[i] * std::max(1, Floor((double)q + 0.5));
    const int twice = Floor(2.0 * a / s + 0.5);
    const int m = Floor(a / s + 0.5);
    n[i] = (N > twice && m > 0) ? 2 * m : N;
  }
}
