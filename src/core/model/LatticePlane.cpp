/*
 * Cuts the plane h.x = w_ with a box of fractional coordinates and stores the resulting polygon in
 * drawing coordinates. The plane is solved for one coordinate at the four corners of the other two
 * ranges, clipped to the range of the first, transformed, and put in order of angle. The plane's
 * indices, w_ and normal_ must be set before the call, since the ordering turns about that normal.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/MatrixD.h"
#include "base/Vec3.h"
#include "core/model/Slice.h"

namespace {

// Puts points 1 .. n-1 in order of angle about the centre of all points,
// turning about `normal` and starting from point 0, which stays first.
void OrderAroundPlane(std::vector<float> &pts, const double *normal) {
  const size_t n = pts.size() / 3;
  // Three points or fewer form a proper outline in any order.
  if (n < 4) return;
  double c[3] = {0, 0, 0};
  for (size_t i = 0; i < n; i++)
    for (int k = 0; k < 3; k++) c[k] += pts[3 * i + k] / static_cast<double>(n);
  double u[3], len = 0.0;
  for (int k = 0; k < 3; k++) {
    u[k] = pts[k] - c[k];
    len += u[k] * u[k];
  }
  len = std::sqrt(len);
  // With point 0 at the centre there is no direction to measure angles from, so the order stays as
  // it is.
  if (!(len > 0.0)) return;
  for (double &x : u) x /= len;
  const double v[3] = {normal[1] * u[2] - normal[2] * u[1], normal[2] * u[0] - normal[0] * u[2],
                       normal[0] * u[1] - normal[1] * u[0]};
  const double pi2 = kTwoPi;
  std::vector<std::pair<double, size_t>> order;
  for (size_t i = 1; i < n; i++) {
    double x = 0.0, y = 0.0;
    for (int k = 0; k < 3; k++) {
      x += (pts[3 * i + k] - c[k]) * u[k];
      y += (pts[3 * i + k] - c[k]) * v[k];
    }
    double a = std::atan2(y, x);
    // atan2 gives -pi to pi; shifting the negative half makes the angles run once round from point
    // 0, which lies at angle 0.
    if (a < 0.0) a += pi2;
    order.push_back({a, i});
  }
  std::stable_sort(order.begin(), order.end());
  std::vector<float> out(pts.begin(), pts.begin() + 3);
  for (const auto &o : order) out.insert(out.end(), &pts[3 * o.second], &pts[3 * o.second] + 3);
  pts.swap(out);
}

}  // namespace

void CreateLatticePlane(Slice &plane, const float *range, MatrixD &toDrawing, int margin) {
  plane.Clear();
  const double m = margin ? 0.1 : 0.0;
  const double *h = plane.hkl_;
  const double ah = std::fabs(h[0]), ak = std::fabs(h[1]), al = std::fabs(h[2]);
  int p, q, r;
  // Solving for the coordinate with the largest index keeps the divisor away from zero; p, q, r
  // stay in cyclic order.
  if (ah >= ak && ah >= al) {
    p = 0, q = 1, r = 2;
  } else if (ak >= ah && ak >= al) {
    p = 1, q = 2, r = 0;
  } else {
    p = 2, q = 0, r = 1;
  }
  if (h[p] == 0.0) return;  // (0 0 0) is no plane
  const double pMin = range[2 * p] - m, pMax = range[2 * p + 1] + m;
  const double qs[2] = {range[2 * q] - m, range[2 * q + 1] + m};
  const double rs[2] = {range[2 * r] - m, range[2 * r + 1] + m};
  // Corners (q, r): (min, min), (min, max), (max, max), (max, min).
  const double corner[4][2] = {{qs[0], rs[0]}, {qs[0], rs[1]}, {qs[1], rs[1]}, {qs[1], rs[0]}};
  double xp[4];
  int cls[4];  // -1 below, 0 inside, 1 above the p range
  for (int i = 0; i < 4; i++) {
    // For (1 1 0) with w_ = 1 and ranges 0 to 1, p is x and the four corners give x = 1, 1, 0, 0,
    // all inside.
    xp[i] = (plane.w_ - h[r] * corner[i][1] - h[q] * corner[i][0]) / h[p];
    cls[i] = xp[i] < pMin - 1e-5 ? -1 : xp[i] > pMax + 1e-5 ? 1 : 0;
  }
  std::vector<double> cand;  // fractional points
  auto addPoint = [&](double xq, double xr, double xpp) {
    double x[3];
    x[p] = xpp;
    x[q] = xq;
    x[r] = xr;
    cand.insert(cand.end(), x, x + 3);
  };
  // Finds where the edge from corner i to j meets a limit of the p range. The limit lies between
  // the two values, so absolute distances are enough for the fraction t.
  auto crossing = [&](int i, int j, double limit) {
    const double di = std::fabs(xp[i] - limit), dj = std::fabs(xp[j] - limit);
    const double t = di + dj > 0.0 ? di / (di + dj) : 0.0;
    addPoint(corner[i][0] + t * (corner[j][0] - corner[i][0]),
             corner[i][1] + t * (corner[j][1] - corner[i][1]), limit);
  };
  for (int i = 0; i < 4; i++) {
    const int j = (i + 1) % 4;
    if (cls[i] == 0) addPoint(corner[i][0], corner[i][1], xp[i]);
    if (cls[i] == cls[j]) continue;
    // An edge from below to above meets both limits. With values -0.5 and 1.5 and the range 0 to
    // 1, t is 0.25 and then 0.75.
    if (cls[i] != 0) crossing(i, j, cls[i] < 0 ? pMin : pMax);
    if (cls[j] != 0) crossing(i, j, cls[j] < 0 ? pMin : pMax);
  }
  std::vector<float> pts;
  for (size_t c = 0; c + 2 < cand.size(); c += 3)
    for (int row = 0; row < 3; row++)
      pts.push_back(static_cast<float>(toDrawing(row, 0) * cand[c] + toDrawing(row, 1) * cand[c + 1] +
                                       toDrawing(row, 2) * cand[c + 2] + toDrawing(row, 3)));
  if (pts.size() >= 9) OrderAroundPlane(pts, plane.normal_);
  plane.outline_.data_ = pts;
}
