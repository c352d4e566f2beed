#include "core/util/FixedDecimals.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace {

const uint64_t kPow10[20] = {1ull,
                             10ull,
                             100ull,
                             1000ull,
                             10000ull,
                             100000ull,
                             1000000ull,
                             10000000ull,
                             100000000ull,
                             1000000000ull,
                             10000000000ull,
                             100000000000ull,
                             1000000000000ull,
                             10000000000000ull,
                             100000000000000ull,
                             1000000000000000ull,
                             10000000000000000ull,
                             100000000000000000ull,
                             1000000000000000000ull,
                             10000000000000000000ull};

// |v| * 10^decimals rounded to an integer (a tie to the even one) when
// that integer is below 10^19 and decimals at most 17; false otherwise.
// v is m * 2^e exactly, so the product is m * 10^decimals * 2^e: an
// integer of at most 110 bits shifted, its remainder deciding the
// rounding.
bool ScaledMagnitude(double v, int decimals, uint64_t &scaled) {
  if (decimals < 0 || decimals > 17) return false;
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  if (biased == 0x7FF) return false;  // infinite or NaN
  uint64_t m = bits & ((uint64_t{1} << 52) - 1);
  int e = -1074;
  if (biased != 0) {
    m |= uint64_t{1} << 52;
    e = biased - 1075;
  }
  const uint64_t p = kPow10[decimals];
  if (m == 0) {
    scaled = 0;
    return true;
  }
  if (e >= 0) {
    // A whole number of up to 63 bits, times 10^decimals.
    if (e > 10) return false;
    const unsigned __int128 n = static_cast<unsigned __int128>(m << e) * p;
    if (n >= kPow10[19]) return false;
    scaled = static_cast<uint64_t>(n);
    return true;
  }
  const int s = -e;
  const unsigned __int128 n = static_cast<unsigned __int128>(m) * p;  // below 2^110
  if (s >= 120) {
    // Below half a unit of the last decimal.
    scaled = 0;
    return true;
  }
  unsigned __int128 q = n >> s;
  const unsigned __int128 r = n - (q << s);
  const unsigned __int128 half = static_cast<unsigned __int128>(1) << (s - 1);
  if (r > half || (r == half && (q & 1) != 0)) q++;
  if (q >= kPow10[19]) return false;
  scaled = static_cast<uint64_t>(q);
  return true;
}

}  // namespace

std::to_chars_result FixedDecimalsTo(char *first, char *last, double v, int decimals) {
  uint64_t scaled;
  if (!ScaledMagnitude(v, decimals, scaled)) return std::to_chars(first, last, v, std::chars_format::fixed, decimals);
  // The digits from the last one on, at least one before the point.
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + scaled % 10);
    scaled /= 10;
  } while (scaled != 0);
  while (n < decimals + 1) digits[n++] = '0';
  const bool negative = std::signbit(v);
  const long size = (negative ? 1 : 0) + n + (decimals > 0 ? 1 : 0);
  if (last - first < size) return {last, std::errc::value_too_large};
  char *out = first;
  if (negative) *out++ = '-';
  for (int k = n - 1; k >= 0; k--) {
    *out++ = digits[k];
    if (k == decimals && decimals > 0) *out++ = '.';
  }
  return {out, std::errc()};
}
