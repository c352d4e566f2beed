#include "core/util/NumberWords.h"

#include <charconv>
#include <cmath>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

namespace {

// Characters strtod takes before it reads anything, which sscanf's number
// conversions pass over as well.
bool Blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool Digit(char c) { return c >= '0' && c <= '9'; }

bool ExponentLetter(char c, NumberForm form) {
  return c == 'e' || c == 'E' || (form == NumberForm::kFortran && (c == 'd' || c == 'D'));
}

// What one pass over a decimal number finds: its length, and its value as
// mantissa * 10^exponent while it has at most 19 digits (then the
// mantissa holds them all).
struct Scan {
  size_t length = 0;
  uint64_t mantissa = 0;
  long exponent = 0;
  bool exact = true;     // the digits are in the mantissa
  bool negative = false;
  bool fortran = false;  // the exponent letter is "d" or "D"
};

// Whether the eight bytes of `word` (in the order of memory) are all
// digits, and their value: both with a few operations on the whole word.
bool EightDigits(uint64_t word) {
  return ((word & 0xF0F0F0F0F0F0F0F0u) | (((word + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u) >> 4)) ==
         0x3333333333333333u;
}
uint32_t EightDigitsValue(uint64_t word) {
  // Pairs, then fours, then the eight, the first byte the highest digit.
  word -= 0x3030303030303030u;
  word = word * 10 + (word >> 8);
  word = (((word & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
          (((word >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
         32;
  return static_cast<uint32_t>(word);
}

// The digits from q on, each into m (which wraps beyond 19 digits); q is
// left after them. Bounded text on a little-endian machine is taken eight
// digits at a time where eight bytes remain (the first byte in memory is
// then the lowest of the word).
template <bool kBounded>
__attribute__((always_inline)) inline void TakeDigits(const char *&q, const char *end, uint64_t &m) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  if (kBounded) {
    uint64_t word;
    while (end - q >= 8 && (std::memcpy(&word, q, 8), EightDigits(word))) {
      m = m * 100000000u + EightDigitsValue(word);
      q += 8;
    }
  }
#endif
  for (unsigned d; !(kBounded && q == end) && (d = static_cast<unsigned char>(*q) - unsigned{'0'}) <= 9; q++) m = m * 10 + d;
}

// The decimal number at p, up to `end` (when bounded) or the null byte; one
// pass over its characters.
template <bool kBounded>
__attribute__((always_inline)) inline Scan ScanNumber(const char *p, const char *end, NumberForm form) {
  const auto at = [end](const char *c) { return kBounded && c == end ? '\0' : *c; };
  Scan s;
  const char *q = p;
  if (at(q) == '+' || at(q) == '-') s.negative = *q++ == '-';
  // Every digit goes into the mantissa; beyond 19 of them it may wrap, and
  // the number is converted from its text instead.
  uint64_t m = 0;
  const char *digits = q;
  for (unsigned d; !(kBounded && q == end) && (d = static_cast<unsigned char>(*q) - unsigned{'0'}) <= 9; q++) m = m * 10 + d;
  long count = q - digits, fraction = 0;
  if (at(q) == '.') {
    const char *first = ++q;
    TakeDigits<kBounded>(q, end, m);
    fraction = q - first;
    count += fraction;
  }
  if (count == 0) return s;
  s.mantissa = m;
  s.exponent = -fraction;
  s.exact = count <= 19;
  const char letter = at(q);
  if (ExponentLetter(letter, form)) {
    const char *e = q + 1;
    bool below = false;
    if (at(e) == '+' || at(e) == '-') below = *e++ == '-';
    if (!(kBounded && e == end) && static_cast<unsigned char>(*e - '0') <= 9) {
      // An exponent beyond any double's range stays beyond it, held at a
      // bound far past that range.
      long x = 0;
      for (unsigned d; !(kBounded && e == end) && (d = static_cast<unsigned char>(*e) - unsigned{'0'}) <= 9; e++)
        if (x < 100000000) x = x * 10 + d;
      s.exponent += below ? -x : x;
      s.fortran = letter == 'd' || letter == 'D';
      q = e;
    }
  }
  s.length = static_cast<size_t>(q - p);
  return s;
}

inline Scan ScanNumber(const char *p, const char *end, NumberForm form) {
  return end ? ScanNumber<true>(p, end, form) : ScanNumber<false>(p, nullptr, form);
}

// The value of a number beyond the range of a double, whose first
// significant digit says which way: infinite or 0 (without its sign).
double OutOfRange(const char *p, const Scan &s) {
  // The digits d[0..n) make an integer times 10^exponent.
  long n = 0, first = -1;
  for (const char *q = p; q < p + s.length; q++) {
    if (ExponentLetter(*q, NumberForm::kFortran)) break;
    if (!Digit(*q)) continue;
    if (first < 0 && *q != '0') first = n;
    n++;
  }
  return first >= 0 && n - 1 - first + s.exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

// The value of the scanned number [p, p + s.length) from its text, by
// from_chars, which is exact (correctly rounded) as strtod is.
__attribute__((noinline)) double ConvertText(const char *p, const Scan &s) {
  // from_chars takes no sign but '-', and no "d" exponent.
  const char *q = p;
  if (*q == '+' || *q == '-') q++;
  const char *e = p + s.length;
  char copy[64];
  std::string large;
  if (s.fortran) {
    const size_t n = static_cast<size_t>(e - q);
    char *c = copy;
    if (n < sizeof copy) {
      std::memcpy(copy, q, n);
    } else {
      large.assign(q, e);
      c = &large[0];
    }
    for (size_t k = 0; k < n; k++)
      if (c[k] == 'd' || c[k] == 'D') c[k] = 'e';
    q = c;
    e = c + n;
  }
  double v;
  const std::from_chars_result r = std::from_chars(q, e, v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != e) v = OutOfRange(p, s);
  return s.negative ? -v : v;
}

// The value of the scanned number [p, p + s.length), as strtod converts it
// (correctly rounded; beyond the range of a double infinite, below it 0),
// whatever the locale. A mantissa below 2^53 times a power of ten up to
// 10^22 is one exact double times another: one rounding, the correct one.
// Other numbers are converted from their text.
inline double Convert(const char *p, const Scan &s) {
  static const double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (!s.exact || s.mantissa > (uint64_t{1} << 53) || s.exponent < -22 || s.exponent > 22) {
    if (!s.exact || s.mantissa != 0) return ConvertText(p, s);
    return s.negative ? -0.0 : 0.0;
  }
  const double m = static_cast<double>(s.mantissa);
  const double v = s.exponent < 0 ? m / kPow10[-s.exponent] : m * kPow10[s.exponent];
  return s.negative ? -v : v;
}

}  // namespace

size_t DecimalNumberLength(const char *p, const char *end, NumberForm form) {
  return ScanNumber(p, end, form).length;
}

bool IsNumberWord(const char *p, size_t n, NumberForm form) {
  return n > 0 && DecimalNumberLength(p, p + n, form) == n;
}

bool IsDamagedNumber(const char *p, size_t n, NumberForm form) {
  if (n == 0 || IsNumberWord(p, n, form) || Blank(p[0])) return false;
  const std::string word(p, n);
  char *end;
  std::strtod(word.c_str(), &end);
  return end != word.c_str();
}

// What strtod reads beyond a decimal number, after an optional sign: a
// hexadecimal number ("0x" and a hexadecimal digit, or a point and one), an
// infinity or a NaN, in any case. Told from the text itself, without
// converting anything.
bool StartsDamagedNumber(const char *p) {
  while (*p && Blank(*p)) p++;
  if (*p == '+' || *p == '-') p++;
  const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return hex(p[2]) || (p[2] == '.' && hex(p[3]));
  const auto starts = [p](const char *word) {
    for (size_t k = 0; word[k]; k++)
      if (std::tolower(static_cast<unsigned char>(p[k])) != word[k]) return false;
    return true;
  };
  return starts("inf") || starts("nan");
}

size_t ReadDecimalNumber(const char *p, double &value, const char *end, NumberForm form) {
  const Scan s = ScanNumber(p, end, form);
  if (s.length == 0) return 0;
  value = Convert(p, s);
  return s.length;
}

bool IsIntegerWord(const char *p, size_t n) {
  size_t k = n > 0 && (p[0] == '+' || p[0] == '-') ? 1 : 0;
  if (k == n) return false;
  for (; k < n; k++)
    if (!Digit(p[k])) return false;
  return true;
}

bool ReadIntegerWord(const char *p, size_t n, long &value) {
  if (n > 12 || !IsIntegerWord(p, n)) return false;
  // At most 12 characters: the digits fit a long as they are summed.
  const bool negative = p[0] == '-';
  long v = 0;
  for (size_t k = p[0] == '+' || p[0] == '-' ? 1 : 0; k < n; k++) v = v * 10 + (p[k] - '0');
  value = negative ? -v : v;
  return true;
}

bool ReadIntegerWord(const char *p, size_t n, int &value) {
  long l;
  if (!ReadIntegerWord(p, n, l) || l > std::numeric_limits<int>::max() || l < std::numeric_limits<int>::min())
    return false;
  value = static_cast<int>(l);
  return true;
}

bool IsValueWord(const char *p, size_t n) {
  const char *e = p + n;
  const size_t len = DecimalNumberLength(p, e);
  if (len == 0) return false;
  const char *q = p + len;
  if (q == e) return true;
  if (*q == '/') return IsNumberWord(q + 1, static_cast<size_t>(e - q - 1));
  if (*q != '(') return false;
  const char *d = ++q;
  while (q < e && Digit(*q)) q++;
  return q > d && q + 1 == e && *q == ')';
}

bool ReadNumberWord(const char *p, size_t n, double &value, NumberForm form) {
  if (n == 0) return false;
  const Scan s = ScanNumber<true>(p, p + n, form);
  if (s.length != n) return false;
  value = Convert(p, s);
  return true;
}

bool ReadNumberWord(const char *p, size_t n, float &value, NumberForm form) {
  double d;
  if (!ReadNumberWord(p, n, d, form)) return false;
  if (std::isfinite(d) && !std::isfinite(static_cast<float>(d))) return false;
  value = static_cast<float>(d);
  return true;
}

bool IsNumberWord(const std::string &word, NumberForm form) {
  return IsNumberWord(word.data(), word.size(), form);
}

bool WordsAreNumbers(const char *line, const char *kinds, std::string *bad) {
  const char *p = line;
  for (const char *k = kinds; *k; k += *k == '*' ? 0 : 1) {
    while (*p && Blank(*p)) p++;
    if (!*p) return true;
    const char *q = p;
    while (*q && !Blank(*q)) q++;
    const size_t n = static_cast<size_t>(q - p);
    const bool ok = (*k == 'n' || *k == '*') ? IsNumberWord(p, n)
                    : *k == 'i'                ? IsIntegerWord(p, n)
                    : *k == 'm'                ? DecimalNumberLength(p, q) > 0 && !StartsDamagedNumber(p)
                                               : true;
    if (!ok) {
      if (bad) *bad = std::string(p, q).substr(0, 40);
      return false;
    }
    p = q;
  }
  return true;
}
