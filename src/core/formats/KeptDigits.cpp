#include "core/formats/KeptDigits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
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
  char buf[kKeptDecimalsSize];
  return std::string(buf, KeptDecimalsTo(buf, v, minDecimals));
}

char *KeptDecimalsTo(char *out, float v, int minDecimals) {
  char *const last = out + kKeptDecimalsSize;
  auto copy = [out, last](const std::string &text) {
    return std::copy_n(text.data(), std::min<size_t>(text.size(), last - out - 1), out);
  };
  if (!std::isfinite(v)) {
    const int n = std::snprintf(out, kKeptDecimalsSize, "%.*f", minDecimals, static_cast<double>(v));
    return out + std::clamp(n, 0, kKeptDecimalsSize - 1);
  }
  // The shortest decimal text that reads back as v; when it has no more
  // decimals than asked for, v rounded to that many is the same value with
  // the decimals filled (and the very text "%.*f" gives).
  std::to_chars_result r = std::to_chars(out, last, v, std::chars_format::fixed);
  if (r.ec != std::errc()) return copy(std::to_string(v));
  const char *dot = std::find(out, r.ptr, '.');
  const long decimals = dot == r.ptr ? 0 : r.ptr - dot - 1;
  if (decimals <= minDecimals) {
    r = std::to_chars(out, last, v, std::chars_format::fixed, minDecimals);
    if (r.ec != std::errc()) return copy(std::to_string(v));
  }
  return r.ptr;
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
