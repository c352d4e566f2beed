// The lengths the edges of a unit cell can have; shared by the readers and
// the checks of what they read.
#pragma once

#include <cmath>

// An edge under 0.1 angstrom puts every atom within bonding distance of its
// own images, and one over 1e5 angstrom (ten micrometres) belongs to no
// crystal of atoms: a file giving such a cell is damaged.
constexpr double kShortestCellEdge = 0.1;
constexpr double kLongestCellEdge = 1e5;
// How the readers' messages name that range.
constexpr const char kCellEdgeRange[] = "0.1 to 1e5 A";

inline bool CellEdgeUsable(double length) {
  return length >= kShortestCellEdge && length <= kLongestCellEdge;  // false for NaN
}

// The first of the lengths a, b and c that no cell can have (0, 1 or 2), or
// -1 when all three are usable.
template <class T>
int UnusableCellEdge(const T *abc) {
  for (int k = 0; k < 3; k++)
    if (!CellEdgeUsable(static_cast<double>(abc[k]))) return k;
  return -1;
}

// The length of column k of a 3 x 3 matrix whose columns are lattice
// vectors.
inline double LatticeVectorLength(const double m[3][3], int k) {
  return std::sqrt(m[0][k] * m[0][k] + m[1][k] * m[1][k] + m[2][k] * m[2][k]);
}

// The first lattice vector (column of m) whose length no cell edge can
// have, or -1.
inline int UnusableLatticeVector(const double m[3][3]) {
  for (int k = 0; k < 3; k++)
    if (!CellEdgeUsable(LatticeVectorLength(m, k))) return k;
  return -1;
}
