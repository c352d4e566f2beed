#include "core/diffraction/StructureFactor.h"

StructureFactor::StructureFactor()
    : F_{0.0, 0.0}, g_(0.0), equiv_(3), phase_(2), nStab_(1), flags_(0) {}

CloneableObj *StructureFactor::Clone(unsigned) { return new StructureFactor(*this); }
