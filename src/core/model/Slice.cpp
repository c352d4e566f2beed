/*
 * Copies and clears a slice; a copy gets its own SliceProp but none of the source's section
 * geometry or contours.
 */
#include "core/model/Slice.h"

Slice::Slice() : outline_(3), sectionVertices_(3) {}

Slice::Slice(const Slice &src) : HKLPlane(src), outline_(3), sectionVertices_(3) {
  if (src.props_.get()) props_.set(new SliceProp(*src.props_));
}

CloneableObj *Slice::Clone(unsigned) { return new Slice(*this); }

// props_ and the HKLPlane base stay as they are.
void Slice::Clear() {
  outline_.clear();
  sectionVertices_.clear();
  sectionValues_.clear();
  texCoords_.clear();
  triangles_.clear();
  contourLines_.clear();
  contourCount_ = 0;
}
