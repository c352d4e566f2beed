#include "core/util/KeptDigits.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "core/util/FixedDecimals.h"

namespace {

// The uncertainty in units of the p-th decimal. Uncertainties are stored as
// floats: 0.0012 is 0.00120000006, which must still count as 12, so a
// rounding error far below one unit is taken off before rounding up.
double SuUnits(double su, int p) { return su * std::pow(10.0, p); }
double Noise(double units) { return 1e-5 * std::max(units, 1.0); }
int RoundedUp(double units) {
  // A huge uncertainty would not fit an int.
  if (!(units < 2147483647.0)) return 2147483647;
  return static_cast<int>(std::ceil(units - Noise(units)));
}
bool Whole(double v) { return std::fabs(v - std::round(v)) < Noise(v); }

}  // namespace

int getPrecision(double su, int &digits, int maxDecimals, bool asRead) {
  digits = 0;
  if (!(su >= 1e-7)) return std::min(6, maxDecimals);
  // The first decimal at which the uncertainty counts 1.9 or more; the
  // steps end at six decimals unless more are allowed.
  const int last = std::max(6, maxDecimals);
  int p = 0;
  while (p < last && SuUnits(su, p) < 1.9 - Noise(1.9)) p++;
  if (p > maxDecimals) return maxDecimals;
  digits = RoundedUp(SuUnits(su, p));
  // One digit that a file wrote as two at one decimal more: 0.0035 is 35,
  // not 4.
  if (asRead && digits <= 9 && p < maxDecimals) {
    const double finer = SuUnits(su, p + 1);
    if (Whole(finer) && std::round(finer) <= 99 && !Whole(SuUnits(su, p))) {
      digits = static_cast<int>(std::round(finer));
      return p + 1;
    }
  }
  return p;
}

std::string KeptDecimals(float v, int minDecimals) {
  char buf[kKeptDecimalsSize];
  return std::string(buf, KeptDecimalsTo(buf, v, minDecimals));
}

namespace {

// The text [out, end) of a fixed-point number without the sign of a zero:
// "-0.000" becomes "0.000". Returns the new end.
char *DropSignOfZero(char *out, char *end) {
  if (end - out < 2 || out[0] != '-') return end;
  for (const char *p = out + 1; p < end; p++)
    if (*p != '0' && *p != '.') return end;
  std::memmove(out, out + 1, static_cast<size_t>(end - out - 1));
  return end - 1;
}

}  // namespace

int StoredDecimals(double v) {
  const double a = std::fabs(v);
  int decimals = kStoredDigits;
  for (double p = 1.0; decimals > 0 && a >= p; p *= 10.0) decimals--;
  return decimals;
}

double StoredValue(double v) {
  if (!std::isfinite(v) || v == 0.0) return v == 0.0 ? 0.0 : v;
  char text[340];
  const std::to_chars_result r = FixedDecimalsTo(text, text + sizeof text, v, StoredDecimals(v));
  if (r.ec != std::errc()) return v;
  double rounded = v;
  std::from_chars(text, r.ptr, rounded);
  return rounded == 0.0 ? 0.0 : rounded;
}

double StoredValue(double v, int decimals) {
  // At no more decimals than the value holds, "%.*f" rounds v itself (once).
  if (decimals <= StoredDecimals(v)) return NoNegativeZero(v, decimals);
  return NoNegativeZero(StoredValue(v), decimals);
}

char *KeptDecimalsTo(char *out, float v, int minDecimals) {
  char *const last = out + kKeptDecimalsSize;
  minDecimals = std::clamp(minDecimals, 0, kKeptDecimalsSize / 2);
  if (!std::isfinite(v)) {
    const int n = std::snprintf(out, kKeptDecimalsSize, "%.*f", minDecimals, static_cast<double>(v));
    return out + std::clamp(n, 0, kKeptDecimalsSize - 1);
  }
  // The float's value rounded to the decimals it holds (to_chars rounds
  // the exact value of the double, which is the float's), its trailing
  // zeros dropped and zeros appended up to minDecimals.
  const int stored = StoredDecimals(v);
  std::to_chars_result r = FixedDecimalsTo(out, last - minDecimals - 2, static_cast<double>(v), stored);
  if (r.ec != std::errc()) {
    const std::string text = std::to_string(v);
    return std::copy_n(text.data(), std::min<size_t>(text.size(), kKeptDecimalsSize - 1), out);
  }
  char *end = r.ptr;
  char *dot = std::find(out, end, '.');
  if (dot != end) {
    while (end > dot + 1 && end[-1] == '0' && end - dot - 1 > minDecimals) end--;
    if (end == dot + 1 && minDecimals == 0) end = dot;
  }
  if (minDecimals > 0) {
    if (dot == end) *end++ = '.';
    const long have = end - dot - 1;
    if (have < minDecimals) end = std::fill_n(end, minDecimals - have, '0');
  }
  return DropSignOfZero(out, end);
}

double NoNegativeZero(double v, int decimals) {
  // Most values are not below zero, and most below it are not near it.
  if (!std::signbit(v) || v <= -1.0) return v;
  char text[64];
  const std::to_chars_result r = FixedDecimalsTo(text, text + sizeof text - 1, v, std::clamp(decimals, 0, 40));
  if (r.ec != std::errc()) return v;
  return DropSignOfZero(text, r.ptr) == r.ptr ? v : 0.0;
}

int DecimalsOf(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  size_t k = 0;
  if (k < text.size() && (text[k] == '-' || text[k] == '+')) k++;
  size_t digits = 0;
  while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) k++, digits++;
  int decimals = 0;
  if (k < text.size() && text[k] == '.') {
    k++;
    while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) k++, decimals++;
  }
  if (digits + static_cast<size_t>(decimals) == 0 || decimals > 60) return -1;
  // The uncertainty in parentheses may follow; anything else (an exponent,
  // a fraction) leaves the decimals unknown.
  if (k < text.size() && text[k] != '(') return -1;
  return decimals;
}

namespace {

// Twelve check bits of a float's bit pattern.
unsigned short CheckBits(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return static_cast<unsigned short>(((bits * 2654435761u) >> 20) << 4);
}

}  // namespace

bool ReadForm::Matches(float v) const { return Decimals() >= 0 && (tag & 0xFFF0) == CheckBits(v); }

double ReadForm::Su() const {
  return Decimals() >= 0 ? suDigits * std::pow(10.0, -Decimals()) : 0.0;
}

ReadForm ReadForm::Of(std::string_view text, float value) {
  ReadForm form;
  const int decimals = DecimalsOf(text);
  if (decimals < 0 || decimals > 14 || !std::isfinite(value)) return form;
  form.tag = static_cast<unsigned short>(CheckBits(value) | (decimals + 1));
  // The digits in parentheses: more than a short holds is no uncertainty
  // any file gives, and leaves the form without one.
  const size_t open = text.find('(');
  if (open == std::string_view::npos) return form;
  unsigned long digits = 0;
  for (size_t k = open + 1; k < text.size() && text[k] != ')'; k++) {
    if (!std::isdigit(static_cast<unsigned char>(text[k])) || digits > 65535) return form;
    digits = digits * 10 + static_cast<unsigned long>(text[k] - '0');
  }
  if (digits <= 65535) form.suDigits = static_cast<unsigned short>(digits);
  return form;
}

namespace {

// v with exactly `decimals` decimals, when the float holds them all: the
// text is the shortest one that reads back as v, followed by zeros (0.012
// read as "0.0120"). A number read with more digits than a float holds
// ("4.75914783", held as 4.7591476) has no such text: "%.8f" would write
// digits it never had (4.75914764).
bool AsReadText(float v, int decimals, char *buf, size_t size) {
  if (decimals < 0 || !std::isfinite(v) || size == 0) return false;
  const std::to_chars_result fixed = FixedDecimalsTo(buf, buf + size - 1, static_cast<double>(v), decimals);
  if (fixed.ec != std::errc()) return false;
  *fixed.ptr = '\0';
  const size_t n = static_cast<size_t>(fixed.ptr - buf);
  char shortest[kKeptDecimalsSize];
  const std::to_chars_result r = std::to_chars(shortest, shortest + sizeof shortest, v, std::chars_format::fixed);
  if (r.ec != std::errc()) return false;
  const std::string_view s(shortest, static_cast<size_t>(r.ptr - shortest));
  const std::string_view t(buf, n);
  if (t.size() < s.size() || t.compare(0, s.size(), s) != 0) return false;
  return t.find_first_not_of(".0", s.size()) == std::string_view::npos;
}

}  // namespace

bool IsAsRead(float v, const ReadForm &form) {
  // The check bits, and a value that its decimals give back: a value
  // changed since is told but for one in 4096 of those that also have no
  // more decimals than the one read.
  if (!form.Matches(v)) return false;
  char buf[kKeptDecimalsSize];
  const std::to_chars_result r = FixedDecimalsTo(buf, buf + sizeof buf - 1, static_cast<double>(v), form.Decimals());
  float back;
  return r.ec == std::errc() && std::from_chars(buf, r.ptr, back).ec == std::errc() && back == v;
}

std::string ValueText(float v, double su, int decimals, int minDecimals, int maxDecimals) {
  char buf[kKeptDecimalsSize];
  if (su > 0.0 && std::isfinite(su) && std::isfinite(v)) {
    int d = 0;
    const int p = getPrecision(su, d, maxDecimals, true);
    if (d > 0) {
      // The value (a float has at most 39 digits before the point), then
      // its uncertainty in parentheses.
      char *const last = buf + sizeof buf;
      std::to_chars_result r = FixedDecimalsTo(buf, last - 14, static_cast<double>(v), p);
      if (r.ec == std::errc()) {
        *r.ptr++ = '(';
        r = std::to_chars(r.ptr, last - 1, d);
        *r.ptr++ = ')';
        return std::string(buf, r.ptr);
      }
    }
  }
  if (AsReadText(v, decimals, buf, sizeof buf)) return buf;
  return KeptDecimals(v, minDecimals);
}

std::string ValueText(float v, const ReadForm &form, int minDecimals) {
  if (!IsAsRead(v, form)) return KeptDecimals(v, minDecimals);
  return ValueText(v, form.Su(), form.Decimals(), minDecimals);
}
