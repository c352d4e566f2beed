// A reflection of a powder data set: the structure-factor record with the
// values the powder intensity calculation keeps per reflection.
#pragma once

#include <cstdint>

#include "core/diffraction/StructureFactor.h"

class Reflection : public StructureFactor {
 public:
  Reflection();
  Reflection(const Reflection &src) = default;
  ~Reflection() override {}

  // A new Reflection with every field copied; the flags have no effect.
  CloneableObj *Clone(unsigned flags) override;

  double twoTheta_;     // peak position, degrees
  double F2_;           // |F|^2
  double extra_;        // kept and copied with the record
  double correction_;   // product of the data set's correction factors
  double weight_;       // intensity weight: wavelength weight times scale
  uint16_t phaseIndex_;       // index of the phase in its data set
  uint16_t wavelengthIndex_;  // 0-based
};
