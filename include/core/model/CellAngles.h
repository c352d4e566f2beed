// Whether three cell angles can belong to a lattice; shared by the readers
// and the checks of what they read.
#pragma once

#include <cmath>

// Three angles (degrees, each between 0 and 180) span a volume only where
// 1 - cos^2 a - cos^2 b - cos^2 g + 2 cos a cos b cos g is positive.
inline bool AnglesMakeACell(const float *angles) {
  const double d = M_PI / 180.0;
  const double ca = std::cos(angles[0] * d), cb = std::cos(angles[1] * d), cg = std::cos(angles[2] * d);
  return 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg > 1e-12;
}
