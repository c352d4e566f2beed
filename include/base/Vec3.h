// Arithmetic on 3-vectors held as plain arrays of three numbers (dot and
// cross products, lengths, unit vectors) and the angle constants: the one
// home of these helpers for the whole library. Header only; needs <cmath>.
#pragma once

#include <cmath>

// The double nearest pi (the value of the C library's M_PI).
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kDegToRad = kPi / 180.0;  // degrees to radians
constexpr double kRadToDeg = 180.0 / kPi;  // radians to degrees
// B = 8 pi^2 U: isotropic displacement parameters B and U (angstrom^2).
constexpr double kEightPiSquared = 8.0 * kPi * kPi;

template <class T>
inline T Dot3(const T *a, const T *b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// out := a x b; out must not be a or b.
template <class T>
inline void Cross3(const T *a, const T *b, T *out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

template <class T>
inline T Length3(const T *a) {
  return std::sqrt(Dot3(a, a));
}

// Scales v to unit length. A zero or non-finite vector stays as it is, so
// that the caller's own test for a degenerate result still sees it.
template <class T>
inline void Normalise3(T *v) {
  const T len = Length3(v);
  if (len > 0 && std::isfinite(len))
    for (int k = 0; k < 3; k++) v[k] /= len;
}
