// Per-phase parameters of a powder data set (abstract): profile widths and
// anisotropy, preferred orientation. The powder model derives the concrete
// kinds and their calculation steps.
#pragma once

#include "base/Object.h"
#include "core/model/Refinable.h"

class PhaseParam : public CloneableObj, public Refinable {
 public:
  ~PhaseParam() override {}
};
