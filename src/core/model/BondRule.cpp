#include "core/model/BondRule.h"

#include <cstring>

#include "core/document/DefaultParam.h"

BondSpec::BondSpec()
    : searchMode_(-1),
      boundaryMode_(1),
      maxLength_(0.0f),  // every creator sets it
      minLength_(0.0f),
      radius_(defParam.bondRadius_),
      width_(defParam.bondLineWidth_),
      style_((unsigned char)defParam.bondStyle_),
      flags_(ALWAYS) {
  a1_[0] = a2_[0] = '\0';
  std::memcpy(colour_, defParam.bondColour_, sizeof colour_);
}

CloneableObj *BondSpec::Clone(unsigned) { return new BondSpec(*this); }

void BondSpec::SetName(char *dst, const char *name) {
  std::strncpy(dst, name ? name : "", NAME_LEN);
  dst[NAME_LEN] = '\0';
}
