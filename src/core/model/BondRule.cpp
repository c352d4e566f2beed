#include "core/model/BondRule.h"

#include <cstring>

#include "core/model/ModelDefaults.h"

BondSpec::BondSpec()
    : searchMode_(-1),
      boundaryMode_(1),
      maxLength_(0.0f),  // every creator sets it
      minLength_(0.0f),
      radius_(ModelDefaults::BondRadius()),
      width_(ModelDefaults::BondLineWidth()),
      style_((unsigned char)ModelDefaults::BondStyle()),
      flags_(ALWAYS) {
  a1_[0] = a2_[0] = '\0';
  std::memcpy(colour_, ModelDefaults::BondColour(), sizeof colour_);
}

CloneableObj *BondSpec::Clone(unsigned) { return new BondSpec(*this); }

void BondSpec::SetName(char *dst, const char *name) {
  std::strncpy(dst, name ? name : "", NAME_LEN);
  dst[NAME_LEN] = '\0';
}

unsigned short BondSpec::FileFlags(int showPoly, int byLabel) {
  // The values are not taken as numbers (1 + 4a | 8b): a damaged value of 2
  // would turn on BY_LABEL, a negative one every bit of the word.
  return static_cast<unsigned short>(ALWAYS | (showPoly ? SHOW_POLY : 0) |
                                     (byLabel ? BY_LABEL : 0));
}
