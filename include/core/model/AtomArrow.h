// A vector drawn on atoms, such as a magnetic moment.
#pragma once

#include <vector>

#include "base/Vector.h"
#include "core/math/VectorF.h"

// The Vector3F values are carried and copied but not used by the vector
// operations; the vector itself is comp_.
class AtomArrow : public Vector3F {
 public:
  // Radius and colour are the settings' defaults for new vectors.
  AtomArrow();
  AtomArrow(const AtomArrow &src);
  AtomArrow &operator=(const AtomArrow &) = delete;
  ~AtomArrow() override {}
  AtomArrow *Clone(unsigned flags) override;

  enum {
    THROUGH_CENTRE = 0x1,  // the arrow runs through the atom centre
    FROM_SURFACE = 0x2,    // it starts at the atom's surface
    POLAR = 0x4,           // not multiplied by the operator's determinant
  };

  float radius_;
  // The vector in fractional components (the native file stores them
  // multiplied by a, b, c).
  float comp_[3];
  unsigned char colour_[4];
  unsigned short flags_;
  // 1-based site numbers the vector is attached to; entries outside the site
  // list are ignored.
  std::vector<int> siteIds_;
  // Single atoms the vector is attached to: site number (1-based), operator
  // number (1-based), translation x, y, z.
  ArrVector<int> atomRows_;
};
