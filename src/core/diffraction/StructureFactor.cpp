/*
 * Sets up and copies reflection records, and orders them by g_.
 */
#include "core/diffraction/StructureFactor.h"

#include "core/diffraction/Reflection.h"
#include "core/diffraction/ReflectionPowder.h"

// The widths 3 and 2 match what AddSite reads per row: three indices, then a cosine and sine.
// nStab_ multiplies every contribution, so it starts at 1.
StructureFactor::StructureFactor()
    : F_{0.0, 0.0}, g_(0.0), equiv_(3), phase_(2), nStab_(1), flags_(0) {}

CloneableObj *StructureFactor::Clone(unsigned) { return new StructureFactor(*this); }

Reflection::Reflection()
    : twoTheta_(0.0),
      F2_(0.0),
      extra_(0.0),
      correction_(0.0),
      weight_(0.0),
      phaseIndex_(0),
      wavelengthIndex_(0) {}

CloneableObj *Reflection::Clone(unsigned) { return new Reflection(*this); }

ReflectionPowder::ReflectionPowder()
    : firstPoint_(0), extra8_(0.0), cosAniso_(0.0), cosPO_{0.0, 0.0, 0.0} {}

CloneableObj *ReflectionPowder::Clone(unsigned) { return new ReflectionPowder(*this); }

// Ascending g_; equal lengths compare false both ways, as a strict ordering needs.
bool SortByReciprocalLength(void *a, void *b) {
  return static_cast<StructureFactor *>(a)->g_ < static_cast<StructureFactor *>(b)->g_;
}
