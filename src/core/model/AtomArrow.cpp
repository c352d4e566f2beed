/*
 * Sets up and copies an arrow: a three-component vector with drawing attributes, whose initial
 * radius and colour come from ModelDefaults.
 */
#include "core/model/AtomArrow.h"

#include <cstring>

#include "core/model/ModelDefaults.h"

AtomArrow::AtomArrow()
    : radius_(ModelDefaults::VectorRadius()), comp_{0.0f, 0.0f, 1.0f}, flags_(THROUGH_CENTRE),
      atomRows_(5) {
  // VectorColour() has to supply at least sizeof colour_ bytes.
  std::memcpy(colour_, ModelDefaults::VectorColour(), sizeof colour_);
}

AtomArrow::AtomArrow(const AtomArrow &src)
    : Vector3F(src),
      radius_(src.radius_),
      comp_{src.comp_[0], src.comp_[1], src.comp_[2]},
      flags_(src.flags_),
      siteIds_(src.siteIds_),
      atomRows_(src.atomRows_) {
  std::memcpy(colour_, src.colour_, sizeof colour_);
}

AtomArrow *AtomArrow::Clone(unsigned) { return new AtomArrow(*this); }
