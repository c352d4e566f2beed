// A lattice plane (h k l): the base of crystal forms, crystal-shape faces and
// the section and boundary planes.
#pragma once

#include "base/Object.h"

class HKLPlane : public CloneableObj {
 public:
  HKLPlane();
  HKLPlane(const HKLPlane &src) = default;
  ~HKLPlane() override {}
  CloneableObj *Clone(unsigned flags) override;

  // Flag bits.
  enum {
    SELECTED = 0x2,
    EQUIVALENTS = 0x4,  // stands for the whole form {hkl}, not the single plane
    LABEL_SHOWN = 0x100,
  };

  double hkl_[3];      // plane indices h, k, l (need not be integers)
  // Fourth component D of the plane (h, k, l, D): a fractional position x
  // lies on the inner side when h.x <= D. For a form D = dist_ times the length
  // of its Cartesian normal; for a face the value it was generated with.
  double w_;
  double normal_[3];   // plane normal in Cartesian space (unit for a face)
  // Distance from the origin in angstrom: as entered for a form or plane, from
  // the drawing frame's origin for a face. normal_ and dist_ lie next to each
  // other and are used together as one plane of four doubles.
  double dist_;
  unsigned char colour_[4];  // RGBA
  int flags_;
};
