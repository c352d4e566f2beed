#include "core/util/FixedDecimals.h"

#include <algorithm>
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
  int s = -e;
  // Most values have few bits (a float's 24 in a double's 53): without
  // their trailing zeros the product fits 64 bits.
  const int zeros = std::min(__builtin_ctzll(m), s);
  m >>= zeros;
  s -= zeros;
  if (s == 0) {
    const unsigned __int128 n = static_cast<unsigned __int128>(m) * p;
    if (n >= kPow10[19]) return false;
    scaled = static_cast<uint64_t>(n);
    return true;
  }
  if (s < 64 && m < (uint64_t{1} << 40) && p < (uint64_t{1} << 24)) {
    const uint64_t n = m * p;
    uint64_t q = n >> s;
    const uint64_t r = n - (q << s), half = uint64_t{1} << (s - 1);
    if (r > half || (r == half && (q & 1) != 0)) q++;
    scaled = q;
    return true;
  }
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

namespace {

const char kPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The digits of x with `decimals` of them after a point (at least one
// before it), written backwards to end at `end`; returns their start.
template <typename T>
char *DigitsBackwards(char *end, T x, int decimals) {
  char *out = end;
  int k = decimals;
  for (; k >= 2; k -= 2) {
    out -= 2;
    std::memcpy(out, kPairs + 2 * (x % 100), 2);
    x /= 100;
  }
  if (k == 1) {
    *--out = static_cast<char>('0' + x % 10);
    x /= 10;
  }
  if (decimals > 0) *--out = '.';
  for (; x >= 100; x /= 100) {
    out -= 2;
    std::memcpy(out, kPairs + 2 * (x % 100), 2);
  }
  if (x >= 10) {
    out -= 2;
    std::memcpy(out, kPairs + 2 * x, 2);
  } else {
    *--out = static_cast<char>('0' + x);
  }
  return out;
}

}  // namespace

std::to_chars_result FixedDecimalsTo(char *first, char *last, double v, int decimals) {
  uint64_t scaled;
  if (!ScaledMagnitude(v, decimals, scaled)) return std::to_chars(first, last, v, std::chars_format::fixed, decimals);
  // At most 19 digits, a point and a sign.
  char text[24];
  char *const end = text + sizeof text;
  char *start = scaled <= 0xFFFFFFFFu ? DigitsBackwards(end, static_cast<uint32_t>(scaled), decimals)
                                      : DigitsBackwards(end, scaled, decimals);
  if (std::signbit(v)) *--start = '-';
  const size_t size = static_cast<size_t>(end - start);
  if (static_cast<size_t>(last - first) < size) return {last, std::errc::value_too_large};
  std::memcpy(first, start, size);
  return {first + size, std::errc()};
}
