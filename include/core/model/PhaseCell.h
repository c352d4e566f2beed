// STAND-IN until the unit cell carries these members itself.
//
// A phase needs from its unit cell the six lattice parameters, the matrices
// between fractional and Cartesian coordinates and the operator list. The
// unit cell does not hold them yet, so the phase keeps them here, under the
// names and with the copy rules the unit cell will have: a copy owns its
// matrices and shares the operators. Once UnitCell holds these members and
// Initialize(int), this class and its header go, and Crystal::cell_ becomes
// a plain UnitCell; nothing else changes.
#pragma once

#include "base/MatrixD.h"
#include "base/Vector.h"
#include "core/model/UnitCell.h"

class PhaseCell : public UnitCell {
 public:
  PhaseCell();
  PhaseCell(const PhaseCell &src) = default;
  ~PhaseCell() override {}

  // An n-dimensional cell (always 3): a = b = c = 1, right angles, so that
  // both matrices are the n x n identity; no operators are touched.
  void Initialize(int n);

  ObjVector<MatrixD> ops_;  // the phase's symmetry operators, 4 x 4
  float cellParam_[6];      // a, b, c (angstrom), alpha, beta, gamma (degrees)
  MatrixDD c2o_;            // fractional to Cartesian: columns a, b, c
  MatrixDD o2c_;            // Cartesian to fractional
};
