#include "core/model/ScatteringObj.h"

#include <cstring>

// The coordinates and their uncertainties live in the concrete class, which
// points the VectorF part and esd_ at its own arrays.
ScatteringObj::ScatteringObj()
    : occupancy_(1.0f),
      isoDisp_(1.0f),
      aniso_{0, 0, 0, 0, 0, 0},
      esd_(nullptr),
      flags_(SHOWN | POLY_SHOWN) {
  symbol_[0] = '\0';
  label_[0] = '\0';
  std::memset(adpConstraint_, 0, sizeof adpConstraint_);
}

ScatteringObj::ScatteringObj(const ScatteringObj &src)
    : VectorF(),
      Refinable(src),
      occupancy_(src.occupancy_),
      isoDisp_(src.isoDisp_),
      esd_(nullptr),
      flags_(src.flags_),
      arrowIds_(src.arrowIds_),
      siteOps_(src.siteOps_) {
  std::memcpy(aniso_, src.aniso_, sizeof aniso_);
  std::memcpy(symbol_, src.symbol_, sizeof symbol_);
  std::memcpy(label_, src.label_, sizeof label_);
  std::memcpy(adpConstraint_, src.adpConstraint_, sizeof adpConstraint_);
}
