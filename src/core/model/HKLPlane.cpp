#include "core/model/HKLPlane.h"

// The normal and distance are computed by the shape and section code; they
// start at zero so that an unplaced plane never carries garbage.
HKLPlane::HKLPlane()
    : hkl_{1.0, 0.0, 0.0},
      w_(1.0),
      normal_{0.0, 0.0, 0.0},
      dist_(0.0),
      colour_{255, 255, 255, 255},
      flags_(EQUIVALENTS) {}

CloneableObj *HKLPlane::Clone(unsigned) { return new HKLPlane(*this); }
