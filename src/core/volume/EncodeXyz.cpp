#include "core/volume/EncodeXyz.h"

#include <cmath>
#include <iostream>

#include "core/volume/GridReaders.h"

namespace {

const char kBadWidth[] = "nbits in EncodeXyz should be 20,24,28,31 or 32\n";

}  // namespace

EncodeXyz::EncodeXyz() {}

EncodeXyz::EncodeXyz(int scaled) : isscl(scaled) { setNbits(31); }

EncodeXyz::EncodeXyz(int width, int scaled) : isscl(scaled) { setNbits(width); }

unsigned EncodeXyz::getMaxint(int width) {
  switch (width) {
    case 20: return 0xFFFFFu;
    case 24: return 0xFFFFFFu;
    case 28: return 0xFFFFFFFu;
    case 31: return 0x7FFFFFFFu;
    case 32: return 0xFFFFFFFFu;
    default: return 0;
  }
}

bool EncodeXyz::setMaxint(int width) {
  const unsigned m = getMaxint(width);
  if (m == 0) {
    std::cerr << kBadWidth;
    return false;
  }
  maxint = m;
  return true;
}

bool EncodeXyz::setNbits(int width) {
  if (!setMaxint(width)) return false;
  nbits = width;
  return true;
}

void EncodeXyz::setdminmax(float mn, float mx) {
  dmin = mn;
  dmax = mx;
  range = mx - mn;
  if (isscl == 0) {
    // Direct conversion: one code per unit of value. A range below one unit
    // (or not a number) leaves no codes at all.
    if (!(range >= 1.0f))
      maxint = 0;
    else if (range >= 4294967295.0f)
      maxint = 0xFFFFFFFFu;
    else
      maxint = static_cast<uint32_t>(range);
  }
  // A flat grid (range 0) would make the scale infinite and every code
  // 0 * infinity; all its values are dmin, so code 0 says everything.
  scale = range > 0 && maxint > 0 ? static_cast<float>(maxint) / range : 0.0f;
  if (!std::isfinite(scale)) scale = 0.0f;
}

void EncodeXyz::getdminmax(const float *values, long count, float &mn, float &mx) {
  bool any = false;
  for (long i = 0; i < count; i++) {
    const float v = values[i];
    if (std::isnan(v)) continue;
    if (!any) {
      mn = mx = v;
      any = true;
    } else {
      if (v < mn) mn = v;
      if (v > mx) mx = v;
    }
  }
  if (!any) mn = mx = 0.0f;
}

uint32_t EncodeXyz::code(float v) const {
  const float x = (v - dmin) * scale;
  if (!(x > 0.0f)) return 0;
  // Rounding in single precision can lift the largest value of a full
  // 32-bit range just past it; it keeps the largest code.
  if (x >= 4294967296.0f) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(static_cast<int64_t>(x));
}

float EncodeXyz::descale(float c) const { return scale == 0.0f ? dmin : c / scale + dmin; }

float EncodeXyz::descale(uint32_t c) const {
  return maxint == 0 ? dmin : static_cast<float>(c) * range / static_cast<float>(maxint) + dmin;
}

uint16_t EncodeXyz::encode(uint32_t c) {
  if (c < 32768u) return static_cast<uint16_t>(c);
  return static_cast<uint16_t>(((c >> 5) ^ 0xFFFFu) & 0xFFFFu);
}

uint32_t EncodeXyz::decode(uint16_t w) {
  if (w & 0x8000u) return static_cast<uint32_t>((w ^ 0xFFFFu) & 0xFFFFu) << 5;
  return w;
}

uint16_t EncodeXyz::byteoinv(uint16_t w) { return static_cast<uint16_t>((w >> 8) | (w << 8)); }

uint32_t EncodeXyz::byteoinv4(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

long EncodedGridSize(const int *counts) {
  long n = 1;
  for (int k = 0; k < 3; k++) {
    if (counts[k] < 1) return -1;
    n *= counts[k];
    if (static_cast<unsigned long>(n) > kMaxGridValues) return -1;
  }
  return n;
}
