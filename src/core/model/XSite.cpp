/*
 * Builds and copies sites, stores their names in fixed-size buffers and sums the charge along a
 * chain of sites. The chain runs through nextShared_, an index into the site list; a new site
 * holds -1 there and so ends it.
 */
#include "core/model/XSite.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "base/BlockPool.h"
#include "core/util/Utf8.h"

const char *const XSite::paramName[XSite::PARAM_COUNT] = {
    "x", "y", "z", "B", "beta11", "beta22", "beta33", "beta12", "beta13", "beta23"};

void *XSite::operator new(std::size_t size) { return KindPool<XSite>::Allocate(size); }
void XSite::operator delete(void *p, std::size_t size) { KindPool<XSite>::Free(p, size); }

XSite::XSite()
    : xyz_{0, 0, 0},
      xyzEsd_{0, 0, 0},
      charge_(0.0f),
      radius_(1.0f),
      nextShared_(-1),
      maxCoordination_(0),
      multiplicity_(0),
      wyckoff_(' '),
      colour_{255, 255, 255, 255},
      polyColour_{255, 255, 255, 255},
      atomType_(0),
      id_(0) {
  p_ = xyz_;
  dim_ = 3;
  esd_ = xyzEsd_;
  siteSymmetry_[0] = '\0';
}

XSite::XSite(const XSite &src)
    : ScatteringObj(src),
      charge_(src.charge_),
      radius_(src.radius_),
      nextShared_(src.nextShared_),
      maxCoordination_(src.maxCoordination_),
      multiplicity_(src.multiplicity_),
      wyckoff_(src.wyckoff_),
      atomType_(src.atomType_),
      id_(src.id_) {
  // These must point at this object's own arrays: pointers taken from src would tie the copy to
  // the source's coordinates and dangle once it is deleted.
  p_ = xyz_;
  dim_ = 3;
  esd_ = xyzEsd_;
  // The coordinates go through the vector part, which checks that both
  // sides have the same dimension.
  const int dim = src.dim_;
  NX_ASSERT_AT(dim_ == dim, "include/core/VectorF");
  for (int i = 0; i < 3; i++) {
    xyz_[i] = src.p_[i];
    xyzEsd_[i] = src.xyzEsd_[i];
  }
  std::memcpy(siteSymmetry_, src.siteSymmetry_, sizeof siteSymmetry_);
  std::memcpy(colour_, src.colour_, sizeof colour_);
  std::memcpy(polyColour_, src.polyColour_, sizeof polyColour_);
}

XSite *XSite::Clone(unsigned) { return new XSite(*this); }

// The third argument is ignored; a = 2, b = 10, d = 3 give id 23.
void XSite::SetId(unsigned long a, unsigned long b, unsigned long, unsigned long d) {
  // Parameter numbers are 32-bit.
  id_ = (int)(unsigned int)(d + a * b);
}

// A null src gives an empty string, and size must be at least 1 because the last byte is always
// the terminator.
static void CopyCut(char *dst, const char *src, unsigned long size) {
  std::strncpy(dst, src ? src : "", size - 1);
  dst[size - 1] = '\0';
}

void XSite::SetSymbol(const char *symbol) { CopyCut(symbol_, symbol, sizeof symbol_); }
// Null counts as an empty label. LABEL_CUT is set or cleared on each call, so it describes the
// latest label only.
void XSite::SetLabel(const char *label) {
  const std::string_view text = label ? label : "";
  const size_t n = Utf8CutLength(text, sizeof label_ - 1);
  std::memcpy(label_, text.data(), n);
  label_[n] = '\0';
  if (n < text.size()) flags_ |= LABEL_CUT;
  else flags_ &= static_cast<unsigned short>(~LABEL_CUT);
}

// Adds charge times occupancy from site i onward: charges 2 and 3, each at occupancy 0.5, give
// 2.5. An index outside the list ends the walk, so a negative i returns 0.
float calc_Oxidation_Number(ObjVector<XSite> &sites, long i) {
  float sum = 0.0f;
  // Marks visited sites, so that links forming a loop end the walk and no site counts twice.
  std::vector<char> seen(sites.size(), 0);
  while (i >= 0 && (unsigned long)i < sites.size() && !seen[(unsigned long)i]) {
    seen[(unsigned long)i] = 1;
    const XSite *s = sites[(unsigned long)i];
    sum += s->charge_ * s->occupancy_;
    i = s->nextShared_;
  }
  return sum;
}
