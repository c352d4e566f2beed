// The site symmetry of a point: which operators leave it in place, the exact
// special position, and its distinct copies in the cell.
//
// A site read from a file misses its special position by the rounding of its
// coordinates. Comparing its images pair by pair with a tolerance is not
// transitive, and trigonal and hexagonal operators move a site that is off
// by e up to 3e away from itself, so such a test can count 5 copies of a
// site of a group of order 6. Here the site-symmetry operators are found as
// a group instead: an operator joins when the group it makes with the ones
// already found still fixes a point closer to the site than
// kSpecialPositionTol in every coordinate. That point (the mean of the
// site's images under the group) is the exact special position, and its
// copies are counted exactly.
#include "core/model/SiteSymmetry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Copies of an exact special position that differ by less than this are
// one: far above the rounding of a position stored in single precision,
// far below the distance between distinct copies.
const double kSameCopy = 1e-5;
// An operator fixes a point when it moves it by less than this.
const double kFixed = 1e-6;
// The site-symmetry group of a point of a crystallographic group has at most
// 48 elements; a set that grows beyond that is no such group.
const size_t kMaxSiteOps = 48;

// y = W x + t: one operator with its lattice translation adjusted.
struct Affine {
  double w[3][3];
  double t[3];
};

bool Usable(const MatrixD &m) { return m.Dim(0) >= 3 && m.Dim(1) == 4; }

Affine FromOp(const MatrixD &m) {
  Affine a;
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) a.w[i][j] = m(i, j);
    a.t[i] = m(i, 3);
  }
  return a;
}

void Apply(const Affine &a, const double *x, double *y) {
  for (int i = 0; i < 3; i++)
    y[i] = a.w[i][0] * x[0] + a.w[i][1] * x[1] + a.w[i][2] * x[2] + a.t[i];
}

// a after b.
Affine Compose(const Affine &a, const Affine &b) {
  Affine c;
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++)
      c.w[i][j] = a.w[i][0] * b.w[0][j] + a.w[i][1] * b.w[1][j] + a.w[i][2] * b.w[2][j];
    c.t[i] = a.w[i][0] * b.t[0] + a.w[i][1] * b.t[1] + a.w[i][2] * b.t[2] + a.t[i];
  }
  return c;
}

bool Same(const Affine &a, const Affine &b) {
  for (int i = 0; i < 3; i++) {
    if (std::fabs(a.t[i] - b.t[i]) > kFixed) return false;
    for (int j = 0; j < 3; j++)
      if (std::fabs(a.w[i][j] - b.w[i][j]) > kFixed) return false;
  }
  return true;
}

// How far a point off the fixed set of `a` by less than kSpecialPositionTol
// in every coordinate can be moved by it: row i of W - I applied to such an
// offset changes coordinate i by at most the sum of the row's magnitudes
// times the tolerance.
bool MovesLessThanBound(const Affine &a, const double *x) {
  double y[3];
  Apply(a, x, y);
  for (int i = 0; i < 3; i++) {
    double row = 0;
    for (int j = 0; j < 3; j++) row += std::fabs(a.w[i][j] - (i == j ? 1.0 : 0.0));
    if (std::fabs(y[i] - x[i]) > row * kSpecialPositionTol + 1e-12) return false;
  }
  return true;
}

// The distance of r from the span of the columns of B (n of them, n <= 2),
// measured as the largest coordinate difference: min over s of
// max_k |r_k - (B s)_k|. A small linear programme in (s, t): its optimum is
// a vertex where n + 1 of the six conditions +-(r_k - B_k s) <= t hold with
// equality.
double CoordinateDistance(const double *r, const double B[3][2], int n) {
  double best = std::max({std::fabs(r[0]), std::fabs(r[1]), std::fabs(r[2])});
  if (n == 0) return best;
  const int m = n + 1;
  int pick[3];
  // Conditions c = 2k + (0 for +, 1 for -).
  auto solveAndTry = [&]() {
    // Rows: sign * B_k . s + t = sign * r_k.
    double A[3][4];
    for (int row = 0; row < m; row++) {
      const int k = pick[row] / 2;
      const double sign = pick[row] % 2 == 0 ? 1.0 : -1.0;
      for (int j = 0; j < n; j++) A[row][j] = sign * B[k][j];
      A[row][n] = 1.0;
      A[row][m] = sign * r[k];
    }
    // Gaussian elimination with partial pivoting on the m x (m + 1) block.
    for (int col = 0; col < m; col++) {
      int piv = col;
      for (int row = col + 1; row < m; row++)
        if (std::fabs(A[row][col]) > std::fabs(A[piv][col])) piv = row;
      if (std::fabs(A[piv][col]) < 1e-12) return;
      if (piv != col)
        for (int j = 0; j <= m; j++) std::swap(A[piv][j], A[col][j]);
      for (int row = 0; row < m; row++) {
        if (row == col) continue;
        const double f = A[row][col] / A[col][col];
        for (int j = col; j <= m; j++) A[row][j] -= f * A[col][j];
      }
    }
    double s[2] = {0, 0};
    for (int j = 0; j < n; j++) s[j] = A[j][m] / A[j][j];
    const double t = A[n][m] / A[n][n];
    for (int k = 0; k < 3; k++) {
      double v = r[k];
      for (int j = 0; j < n; j++) v -= B[k][j] * s[j];
      if (std::fabs(v) > t + 1e-12) return;
    }
    best = std::min(best, t);
  };
  for (pick[0] = 0; pick[0] < 6; pick[0]++)
    for (pick[1] = pick[0] + 1; pick[1] < 6; pick[1]++) {
      if (m == 2) {
        solveAndTry();
        continue;
      }
      for (pick[2] = pick[1] + 1; pick[2] < 6; pick[2]++) solveAndTry();
    }
  return best;
}

// The mean of x's images under `group` (the exact special position), and
// whether x lies closer to the group's fixed set than the tolerance.
bool ProjectOnto(const std::vector<Affine> &group, const double *x, double *p) {
  double mean[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  p[0] = p[1] = p[2] = 0;
  for (const Affine &g : group) {
    double y[3];
    Apply(g, x, y);
    for (int i = 0; i < 3; i++) {
      p[i] += y[i];
      for (int j = 0; j < 3; j++) mean[i][j] += g.w[i][j];
    }
  }
  const double n = static_cast<double>(group.size());
  for (int i = 0; i < 3; i++) {
    p[i] /= n;
    for (int j = 0; j < 3; j++) mean[i][j] /= n;
  }
  // The fixed set is p plus the span of the mean rotation (a projector):
  // an orthogonal basis of its columns.
  double B[3][2];
  int dim = 0;
  for (int j = 0; j < 3 && dim < 3; j++) {
    double v[3] = {mean[0][j], mean[1][j], mean[2][j]};
    for (int b = 0; b < dim; b++) {
      const double d = v[0] * B[0][b] + v[1] * B[1][b] + v[2] * B[2][b];
      for (int i = 0; i < 3; i++) v[i] -= d * B[i][b];
    }
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len < 1e-6) continue;
    if (dim == 2) return true;  // the whole space: only the identity fixes it
    for (int i = 0; i < 3; i++) B[i][dim] = v[i] / len;
    dim++;
  }
  const double r[3] = {x[0] - p[0], x[1] - p[1], x[2] - p[2]};
  return CoordinateDistance(r, B, dim) < kSpecialPositionTol;
}

bool Contains(const std::vector<Affine> &group, const Affine &a) {
  for (const Affine &g : group)
    if (Same(g, a)) return true;
  return false;
}

// The group made by `group` (already closed) and a, or false when it is no
// site symmetry of a point near x.
bool Close(std::vector<Affine> &group, const Affine &a, const double *x) {
  group.push_back(a);
  for (size_t i = 0; i < group.size(); i++)
    for (size_t j = 0; j < group.size(); j++) {
      const Affine c = Compose(group[i], group[j]);
      if (Contains(group, c)) continue;
      if (group.size() >= kMaxSiteOps || !MovesLessThanBound(c, x)) return false;
      group.push_back(c);
    }
  return true;
}

double CellDistance(double d) { return std::fabs(d - std::nearbyint(d)); }

SiteSymmetry FindOnce(const ObjVector<MatrixD> &ops, const double *x) {
  SiteSymmetry s;
  for (int k = 0; k < 3; k++) s.exact[k] = x[k];

  // Candidates: operators that move x no further than a point within the
  // tolerance of their fixed set could be moved, each with the lattice
  // translation that brings the image back next to x; the closest first.
  struct Candidate {
    Affine a;
    double off;
  };
  std::vector<Candidate> candidates;
  for (unsigned long o = 0; o < ops.size(); o++) {
    if (!Usable(*ops[o])) continue;
    Candidate c{FromOp(*ops[o]), 0.0};
    double y[3];
    Apply(c.a, x, y);
    for (int k = 0; k < 3; k++) {
      const double n = std::nearbyint(y[k] - x[k]);
      c.a.t[k] -= n;
      c.off = std::max(c.off, std::fabs(y[k] - n - x[k]));
    }
    if (MovesLessThanBound(c.a, x)) candidates.push_back(c);
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate &a, const Candidate &b) { return a.off < b.off; });

  // Grow the group one candidate at a time; a candidate is kept when the
  // group it makes still fixes a point within the tolerance of x.
  std::vector<Affine> group;
  Affine identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};
  group.push_back(identity);
  for (const Candidate &c : candidates) {
    if (Contains(group, c.a)) continue;
    std::vector<Affine> trial = group;
    double p[3];
    if (!Close(trial, c.a, x) || !ProjectOnto(trial, x, p)) continue;
    group.swap(trial);
    for (int k = 0; k < 3; k++) s.exact[k] = p[k];
  }

  // Site operators and distinct copies of the exact position.
  std::vector<double> seen;
  for (unsigned long o = 0; o < ops.size(); o++) {
    if (!Usable(*ops[o])) continue;
    const Affine a = FromOp(*ops[o]);
    double y[3];
    Apply(a, s.exact, y);
    if (CellDistance(y[0] - s.exact[0]) < kFixed && CellDistance(y[1] - s.exact[1]) < kFixed &&
        CellDistance(y[2] - s.exact[2]) < kFixed)
      s.siteOps.push_back(static_cast<int>(o));
    bool repeat = false;
    for (size_t j = 0; j < seen.size() && !repeat; j += 3)
      repeat = CellDistance(y[0] - seen[j]) < kSameCopy &&
               CellDistance(y[1] - seen[j + 1]) < kSameCopy &&
               CellDistance(y[2] - seen[j + 2]) < kSameCopy;
    if (repeat) continue;
    seen.insert(seen.end(), y, y + 3);
    s.copies.push_back(static_cast<int>(o));
  }
  return s;
}

// True for a list whose one operator is exactly the identity (a P 1 cell).
bool OnlyIdentity(const ObjVector<MatrixD> &ops) {
  if (ops.size() != 1 || !Usable(*ops[0])) return false;
  const MatrixD &m = *ops[0];
  for (int i = 0; i < 3; i++) {
    if (m(i, 3) != 0.0) return false;
    for (int j = 0; j < 3; j++)
      if (m(i, j) != (i == j ? 1.0 : 0.0)) return false;
  }
  return true;
}

}  // namespace

SiteSymmetry FindSiteSymmetry(const ObjVector<MatrixD> &ops, const double *x) {
  // The identity alone fixes every finite point and makes one copy of it:
  // the answer of the passes below, without them (a P 1 cell of a million
  // sites asks for each site more than once).
  if (std::isfinite(x[0]) && std::isfinite(x[1]) && std::isfinite(x[2]) && OnlyIdentity(ops)) {
    SiteSymmetry s;
    for (int k = 0; k < 3; k++) s.exact[k] = x[k];
    s.siteOps.push_back(0);
    s.copies.push_back(0);
    return s;
  }
  // Moving a site onto its special position can bring it within the
  // tolerance of a position of higher symmetry (a site near the 3-fold axis
  // and near a point on it: its mean over the axis lies closer to the
  // point). Callers move sites onto `exact` and ask again, so the answer is
  // the one that asking again does not change: the position reached when
  // the exact position is looked at until its symmetry no longer grows.
  SiteSymmetry s = FindOnce(ops, x);
  for (int guard = 0; guard < 8; guard++) {
    SiteSymmetry next = FindOnce(ops, s.exact);
    if (next.siteOps.size() <= s.siteOps.size()) break;
    s = std::move(next);
  }
  return s;
}

void MeanOfImages(const ObjVector<MatrixD> &ops, const std::vector<int> &which, const double *q,
                  double *out) {
  double sum[3] = {0, 0, 0};
  int n = 0;
  for (int o : which) {
    if (o < 0 || o >= static_cast<int>(ops.size()) || !Usable(*ops[o])) continue;
    double y[3];
    Apply(FromOp(*ops[o]), q, y);
    for (int k = 0; k < 3; k++) sum[k] += y[k] - std::nearbyint(y[k] - q[k]);
    n++;
  }
  for (int k = 0; k < 3; k++) out[k] = n > 0 ? sum[k] / n : q[k];
}
