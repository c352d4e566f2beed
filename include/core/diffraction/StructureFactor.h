// One Bragg reflection of a phase with its structure factor and its
// symmetry-equivalent indices.
#pragma once

#include "base/Object.h"
#include "base/Vector.h"

class StructureFactor : public CloneableObj {
 public:
  StructureFactor();
  StructureFactor(const StructureFactor &src) = default;
  ~StructureFactor() override {}

  // A new record with every field copied and both row tables copied; the
  // flags have no effect on a reflection.
  CloneableObj *Clone(unsigned flags) override;

  double F_[2];            // structure factor: real, imaginary part
  double g_;               // reciprocal length |g| = 1/d (1/angstrom); sort key
  ArrVector<int> equiv_;   // one row (h, k, l) per distinct equivalent; own indices first
  ArrVector<double> phase_;  // one row (cos phi, sin phi) per equivalent, phi = 2 pi h.t
  int nStab_;              // operators that map the reflection onto itself
  unsigned int flags_;     // 0x1: write the Friedel mates too (Fourier synthesis)
};
