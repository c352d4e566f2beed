// Whether a cell's angles and edges can belong to a crystal's lattice:
// the one check of a cell that the readers and the checks of what they
// read share.
#pragma once

#include <cmath>
#include <string>

#include "base/Vec3.h"

// The volume of a cell divided by the product of its edges, a * b * c:
// the square root of 1 - cos^2 a - cos^2 b - cos^2 g + 2 cos a cos b cos g
// (degrees, each between 0 and 180); 0 where the angles span no volume.
inline double CellVolumeRatio(const float *angles) {
  const double d = kDegToRad;
  const double ca = std::cos(angles[0] * d), cb = std::cos(angles[1] * d), cg = std::cos(angles[2] * d);
  const double q = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
  return q > 0.0 ? std::sqrt(q) : 0.0;
}

// A cell whose volume is below this part of a * b * c is flat: its angles
// are those of a damaged file, and every coordinate along its short height
// is lost in the rounding of single precision.
constexpr double kSmallestCellVolumeRatio = 1e-6;

// True when three angles span a volume of at least kSmallestCellVolumeRatio
// of a * b * c.
inline bool AnglesMakeACell(const float *angles) {
  return CellVolumeRatio(angles) >= kSmallestCellVolumeRatio;
}

// Empty when a cell (a, b, c in angstrom, alpha, beta, gamma in degrees;
// positive edges, angles between 0 and 180) can be a crystal's: its
// angles span a volume of at least kSmallestCellVolumeRatio of a * b * c,
// and no translation of its lattice is shorter than the shortest cell edge
// (kShortestCellEdge): angles that put two edges almost on one line
// (gamma 179.999 with a = b) make one, however large the volume ratio.
// Otherwise a sentence, beginning in lower case, that names the angle
// whose value makes the cell unusable and says why.
std::string CellShapeProblem(const float *p);
