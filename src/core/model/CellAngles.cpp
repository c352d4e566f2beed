#include "core/model/CellAngles.h"

#include <cstdio>

#include "base/Vec3.h"
#include "core/model/CellEdges.h"

namespace {

const char *const kAngleNames[3] = {"alpha", "beta", "gamma"};

// The angle of the three that lies farthest from 90 degrees: the one a
// flat cell owes its shape to (the first of equal ones).
int MostSlantedAngle(const float *angles) {
  int k = 0;
  for (int i = 1; i < 3; i++)
    if (std::fabs(angles[i] - 90.0) > std::fabs(angles[k] - 90.0) + 1e-9) k = i;
  return k;
}

// "the cell angle gamma of 179.999 (with alpha 90 and beta 90)"
std::string AngleWithOthers(const float *angles, int k) {
  const int i = (k + 1) % 3, j = (k + 2) % 3;
  const int first = i < j ? i : j, second = i < j ? j : i;
  char text[160];
  std::snprintf(text, sizeof text, "the cell angle %s of %g (with %s %g and %s %g)", kAngleNames[k],
                static_cast<double>(angles[k]), kAngleNames[first], static_cast<double>(angles[first]),
                kAngleNames[second], static_cast<double>(angles[second]));
  return text;
}

double Dot(const double *u, const double *v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }

// A short translation of the lattice of the cell: its length, and its
// integer coefficients along a, b and c. The basis is reduced pair by pair
// (each vector shortened by whole multiples of another while that makes it
// shorter), which finds the very short translation of a cell whose edges
// lie almost on one line.
double ShortTranslation(const float *p, long long coef[3]) {
  const double d = kDegToRad;
  const double ca = std::cos(p[3] * d), cb = std::cos(p[4] * d), cg = std::cos(p[5] * d),
               sg = std::sin(p[5] * d);
  const double q = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
  double v[3][3] = {{p[0], 0.0, 0.0},
                    {p[1] * cg, p[1] * sg, 0.0},
                    {p[2] * cb, p[2] * (ca - cb * cg) / sg, p[2] * std::sqrt(q > 0.0 ? q : 0.0) / sg}};
  long long c[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // Each step shortens a vector by at least a factor (1 - 1e-12) of its
  // square; a few hundred steps reduce any cell the edge range allows.
  for (int round = 0; round < 300; round++) {
    bool changed = false;
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) {
        if (i == j) continue;
        const double ii = Dot(v[i], v[i]), jj = Dot(v[j], v[j]);
        if (!(ii > 0.0)) continue;
        const double mu = std::round(Dot(v[i], v[j]) / ii);
        if (mu == 0.0 || std::fabs(mu) > 1e9) continue;
        double w[3];
        for (int k = 0; k < 3; k++) w[k] = v[j][k] - mu * v[i][k];
        if (!(Dot(w, w) < jj * (1.0 - 1e-12))) continue;
        const long long m = static_cast<long long>(mu);
        bool fits = true;
        for (int k = 0; k < 3; k++) fits = fits && std::llabs(c[j][k] - m * c[i][k]) < (1LL << 40);
        if (!fits) continue;
        for (int k = 0; k < 3; k++) {
          v[j][k] = w[k];
          c[j][k] -= m * c[i][k];
        }
        changed = true;
      }
    if (!changed) break;
  }
  int shortest = 0;
  for (int i = 1; i < 3; i++)
    if (Dot(v[i], v[i]) < Dot(v[shortest], v[shortest])) shortest = i;
  for (int k = 0; k < 3; k++) coef[k] = c[shortest][k];
  return std::sqrt(Dot(v[shortest], v[shortest]));
}

// "a + b", "2a - b + c"
std::string Combination(const long long coef[3]) {
  std::string s;
  for (int k = 0; k < 3; k++) {
    const long long n = coef[k];
    if (n == 0) continue;
    if (s.empty())
      s += n < 0 ? "-" : "";
    else
      s += n < 0 ? " - " : " + ";
    if (std::llabs(n) != 1) s += std::to_string(std::llabs(n));
    s += "abc"[k];
  }
  return s;
}

}  // namespace

std::string CellShapeProblem(const float *p) {
  const float *angles = p + 3;
  const double ratio = CellVolumeRatio(angles);
  char text[320];
  if (!(ratio > 0.0)) {
    std::snprintf(text, sizeof text, "the cell angles alpha %g, beta %g and gamma %g make no cell.",
                  static_cast<double>(angles[0]), static_cast<double>(angles[1]), static_cast<double>(angles[2]));
    return text;
  }
  const int k = MostSlantedAngle(angles);
  if (ratio < kSmallestCellVolumeRatio) {
    std::snprintf(text, sizeof text,
                  " leaves the cell almost no volume: %.2g of a * b * c, where a crystal's cell has at "
                  "least %g.",
                  ratio, kSmallestCellVolumeRatio);
    return AngleWithOthers(angles, k) + text;
  }
  // An edge outside the range of cell edges is a fault of its own, which
  // the edge check names.
  if (UnusableCellEdge(p) >= 0) return std::string();
  long long coef[3];
  const double length = ShortTranslation(p, coef);
  if (!(length >= kShortestCellEdge)) {
    // Of two edges that combine into the translation, their angle is the
    // one named.
    int named = k;
    if (coef[0] && coef[1] && !coef[2]) named = 2;
    if (coef[0] && !coef[1] && coef[2]) named = 1;
    if (!coef[0] && coef[1] && coef[2]) named = 0;
    std::snprintf(text, sizeof text,
                  " makes the lattice translation %s only %.2g A long, where no crystal's lattice has one "
                  "shorter than %g A.",
                  Combination(coef).c_str(), length, kShortestCellEdge);
    return AngleWithOthers(angles, named) + text;
  }
  return std::string();
}
