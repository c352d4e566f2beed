#include "core/formats/KeptDigits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace {

// The uncertainty in units of the p-th decimal, rounded up. Uncertainties are
// stored as floats: 0.0012 is 0.00120000006, which must still count as 12,
// so a rounding error far below one unit is taken off before rounding up.
double SuUnits(double su, int p) { return su * std::pow(10.0, p); }
int SuDigits(double su, int p) { return static_cast<int>(std::ceil(SuUnits(su, p) - 1e-4)); }
bool Whole(double v) { return std::fabs(v - std::round(v)) < 1e-4; }

}  // namespace

std::string KeptDecimals(float v, int minDecimals) {
  char buf[128];
  if (!std::isfinite(v)) {
    std::snprintf(buf, sizeof buf, "%.*f", minDecimals, static_cast<double>(v));
    return buf;
  }
  // The shortest decimal text that reads back as v; when it has no more
  // decimals than asked for, v rounded to that many is the same value with
  // the decimals filled (and the very text "%.*f" gives).
  std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (r.ec != std::errc()) return std::to_string(v);
  const char *dot = std::find(buf, r.ptr, '.');
  const long decimals = dot == r.ptr ? 0 : r.ptr - dot - 1;
  if (decimals <= minDecimals) {
    r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, minDecimals);
    if (r.ec != std::errc()) return std::to_string(v);
  }
  return std::string(buf, r.ptr);
}

void UncertaintyPlaces(double su, int maxDecimals, int &p, int &d) {
  // The first decimal at which the uncertainty takes two digits.
  p = 0;
  while (p < maxDecimals && SuDigits(su, p) < 10) p++;
  d = SuDigits(su, p);
  // 20 and more: one digit, one decimal less.
  if (d > 19 && p > 0) {
    p--;
    d = SuDigits(su, p);
    // Unless it was written with two digits there: 0.0035 is 35, not 4.
    const double finer = SuUnits(su, p + 1);
    if (Whole(finer) && std::round(finer) <= 99 && !Whole(SuUnits(su, p))) {
      p++;
      d = static_cast<int>(std::round(finer));
    }
  }
}
