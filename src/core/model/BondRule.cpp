/*
 * Builds bond rules, either from the model defaults or from one text line in one of two column
 * layouts. FromLine starts with a default rule and overwrites only the fields that sscanf managed
 * to read, so a short line keeps the defaults for the rest. The caller owns the returned rule.
 */
#include "core/model/BondRule.h"

#include <cstdio>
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

// strncpy writes no terminator when the name has NAME_LEN or more characters, so the last byte is
// set separately; dst must hold NAME_LEN + 1 bytes. A null name becomes an empty one.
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

BondSpec *BondSpec::FromLine(const char *line, LineForm form) {
  const bool old = form == LineForm::BEFORE_2_10;
  int number = 0, search = 0, boundary = 0, showPoly = 0, byLabel = 0, style = 0, c[3] = {0, 0, 0};
  char name1[256] = "", name2[256] = "";
  float minLength = 0.0f, maxLength = 0.0f, radius = 0.0f, width = 0.0f;
  int n;
  if (old) {
    n = std::sscanf(line, "%d %255s %255s %f %d %d %d %f %d", &number, name1, name2, &maxLength,
                    &search, &boundary, &showPoly, &minLength, &byLabel);
  } else {
    n = std::sscanf(line, "%d %255s %255s %f %f %d %d %d %d %d %f %f %d %d %d", &number, name1,
                    name2, &minLength, &maxLength, &search, &boundary, &showPoly, &byLabel, &style,
                    &radius, &width, &c[0], &c[1], &c[2]);
  }
  // sscanf gives -1 for an empty line and 0 for one that does not start with a number; these, and
  // a leading 0, yield null instead of a rule.
  if (n < 1 || number == 0) return nullptr;
  BondSpec *spec = new BondSpec;
  SetName(spec->a1_, name1);
  SetName(spec->a2_, name2);
  if (old) {
    if (n >= 4) spec->maxLength_ = maxLength;
    if (n >= 5) spec->searchMode_ = search;
    if (n >= 6) spec->boundaryMode_ = boundary;
    if (n >= 8) spec->minLength_ = minLength;
  } else {
    if (n >= 4) spec->minLength_ = minLength;
    if (n >= 5) spec->maxLength_ = maxLength;
    if (n >= 6) spec->searchMode_ = search;
    if (n >= 7) spec->boundaryMode_ = boundary;
    if (n >= 10) spec->style_ = static_cast<unsigned char>(style & 0xFF);
    if (n >= 11) spec->radius_ = radius;
    if (n >= 12) spec->width_ = width;
    for (int k = 0; k < 3; k++)
      if (n >= 13 + k) spec->colour_[k] = static_cast<unsigned char>(c[k] & 0xFF);
  }
  spec->flags_ = FileFlags(showPoly, byLabel);
  // This runs after the defaults are in place: an old line that ends at search mode 2 still has
  // boundary mode 1, which becomes 2 here, while an explicit 0 stays 0.
  if (old && spec->searchMode_ == 2 && spec->boundaryMode_ != 0) spec->boundaryMode_ = 2;
  return spec;
}
