// The experimental conditions of a powder data set (abstract).
#pragma once

#include "base/Object.h"
#include "core/model/Refinable.h"

class CrystalBase;
class PhaseData;

// The conditions know which per-phase record their kind of experiment needs;
// the wavelengths, angular range, corrections and profile function are
// declared by the powder model's conditions classes.
class ExpCond : public CloneableObj, public Refinable {
 public:
  ~ExpCond() override {}

  // A new per-phase record with default parameters for `phase`, the phase
  // at position `index` of the scene's phase list; its phase id is `index`.
  // The caller takes the reference.
  virtual PhaseData *GenPhaseData(CrystalBase &phase, unsigned long index) = 0;
};
