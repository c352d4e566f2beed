#include "core/volume/SliceVectors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <utility>

#include "base/Vec3.h"

namespace {

// The largest whole index taken as such: the vectors' components stay
// within what float holds exactly, and their products within 128 bits.
const double kLargestWholeIndex = 1e6;
// The largest factor tried to make fractional indices whole.
const int kLargestFactor = 64;

using Whole = long long[3];

// Whole-number indices proportional to `hkl`, or false.
bool WholeIndices(const double *hkl, Whole whole) {
  for (int factor = 1; factor <= kLargestFactor; factor++) {
    bool ok = true;
    for (int i = 0; i < 3 && ok; i++) {
      const double x = hkl[i] * factor;
      const double r = std::round(x);
      ok = std::fabs(r) <= kLargestWholeIndex &&
           std::fabs(x - r) <= 1e-9 * std::max(1.0, std::fabs(x));
      if (ok) whole[i] = static_cast<long long>(r);
    }
    if (ok) return true;
  }
  return false;
}

// Components reach |l k|, up to 1e12, so their products need 128 bits.
__int128 WholeDot(const Whole a, const Whole b) {
  return static_cast<__int128>(a[0]) * b[0] + static_cast<__int128>(a[1]) * b[1] +
         static_cast<__int128>(a[2]) * b[2];
}

// g = gcd(|a|, |b|) > 0 with a x + b y = g.
long long ExtendedGcd(long long a, long long b, long long &x, long long &y) {
  long long r0 = std::llabs(a), r1 = std::llabs(b), x0 = 1, x1 = 0, y0 = 0, y1 = 1;
  while (r1 != 0) {
    const long long q = r0 / r1;
    long long t = r0 - q * r1;
    r0 = r1, r1 = t;
    t = x0 - q * x1, x0 = x1, x1 = t;
    t = y0 - q * y1, y0 = y1, y1 = t;
  }
  x = a < 0 ? -x0 : x0;
  y = b < 0 ? -y0 : y0;
  return r0;
}

// A basis of the lattice vectors of the plane (h k l), whole indices with
// no common factor, not all 0: with g = gcd(h, k) and h x + k y = g, the
// vectors (k/g, -h/g, 0) and (l x, l y, -g), whose cross product is
// (h, k, l) itself, so that they span every lattice vector of the plane.
// Then reduced (Lagrange-Gauss) to the shortest such basis.
void WholePair(const Whole hkl, Whole a, Whole b) {
  long long x = 0, y = 0;
  const long long g = hkl[0] == 0 && hkl[1] == 0 ? 0 : ExtendedGcd(hkl[0], hkl[1], x, y);
  if (g == 0) {
    a[0] = 1, a[1] = 0, a[2] = 0;
    b[0] = 0, b[1] = 1, b[2] = 0;
  } else {
    a[0] = hkl[1] / g, a[1] = -hkl[0] / g, a[2] = 0;
    b[0] = hkl[2] * x, b[1] = hkl[2] * y, b[2] = -g;
  }
  for (;;) {
    if (WholeDot(b, b) < WholeDot(a, a))
      for (int i = 0; i < 3; i++) std::swap(a[i], b[i]);
    const long long m = std::llround(static_cast<double>(WholeDot(a, b)) /
                                     static_cast<double>(WholeDot(a, a)));
    if (m == 0) break;
    Whole c = {b[0] - m * a[0], b[1] - m * a[1], b[2] - m * a[2]};
    if (WholeDot(c, c) >= WholeDot(b, b)) break;
    for (int i = 0; i < 3; i++) b[i] = c[i];
  }
}

}  // namespace

SpanFault CheckSpanningVectors(const double *hkl, const double *v1, const double *v2) {
  if (std::fabs(Dot3(v1, hkl)) > 1e-5) return SpanFault::kV1NotInPlane;
  if (std::fabs(Dot3(v2, hkl)) > 1e-5) return SpanFault::kV2NotInPlane;
  double c[3];
  Cross3(v1, v2, c);
  if (Length3(c) < 1e-6) return SpanFault::kParallel;
  return SpanFault::kNone;
}

bool ProposeSpanningVectors(const double *hkl, double *v1, double *v2) {
  if (hkl[0] == 0.0 && hkl[1] == 0.0 && hkl[2] == 0.0) return false;
  for (int i = 0; i < 3; i++)
    if (!std::isfinite(hkl[i])) return false;
  Whole whole;
  if (WholeIndices(hkl, whole)) {
    const long long g =
        std::gcd(std::gcd(std::llabs(whole[0]), std::llabs(whole[1])), std::llabs(whole[2]));
    for (long long &w : whole) w /= g;
    Whole a, b;
    WholePair(whole, a, b);
    for (int i = 0; i < 3; i++) v1[i] = static_cast<double>(a[i]), v2[i] = static_cast<double>(b[i]);
  } else {
    // Built on the largest index p: each vector has 1 or -1 on another
    // axis and a component of at most 1 in size on p, which keeps its
    // component along [hkl] within rounding of the largest index.
    int p = 0;
    for (int i = 1; i < 3; i++)
      if (std::fabs(hkl[i]) > std::fabs(hkl[p])) p = i;
    const int q = (p + 1) % 3, r = (p + 2) % 3;
    const double s = hkl[p] > 0 ? 1.0 : -1.0;
    for (int i = 0; i < 3; i++) v1[i] = v2[i] = 0.0;
    v1[q] = s, v1[p] = -hkl[q] / std::fabs(hkl[p]);
    v2[r] = s, v2[p] = -hkl[r] / std::fabs(hkl[p]);
  }
  double c[3];
  Cross3(v1, v2, c);
  if (Dot3(c, hkl) < 0)
    for (int i = 0; i < 3; i++) v2[i] = -v2[i];
  // The first component of V1 that is not 0 is made positive; turning both
  // over keeps their cross product.
  const int lead = v1[0] != 0.0 ? 0 : v1[1] != 0.0 ? 1 : 2;
  if (v1[lead] < 0)
    for (int i = 0; i < 3; i++) v1[i] = -v1[i], v2[i] = -v2[i];
  // A component turned over from 0 shows as "-0"; adding 0 makes it 0.
  for (int i = 0; i < 3; i++) v1[i] += 0.0, v2[i] += 0.0;
  return true;
}
