#include "core/util/NumberWords.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// Characters strtod takes before it reads anything, which sscanf's number
// conversions pass over as well.
bool Blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool Digit(char c) { return c >= '0' && c <= '9'; }

bool ExponentLetter(char c, NumberForm form) {
  return c == 'e' || c == 'E' || (form == NumberForm::kFortran && (c == 'd' || c == 'D'));
}

}  // namespace

size_t DecimalNumberLength(const char *p, const char *end, NumberForm form) {
  const auto at = [end](const char *c) { return c == end ? '\0' : *c; };
  const char *q = p;
  if (at(q) == '+' || at(q) == '-') q++;
  const char *digits = q;
  while (Digit(at(q))) q++;
  size_t count = static_cast<size_t>(q - digits);
  if (at(q) == '.') {
    const char *fraction = ++q;
    while (Digit(at(q))) q++;
    count += static_cast<size_t>(q - fraction);
  }
  if (count == 0) return 0;
  if (ExponentLetter(at(q), form)) {
    const char *e = q + 1;
    if (at(e) == '+' || at(e) == '-') e++;
    if (Digit(at(e))) {
      while (Digit(at(e))) e++;
      q = e;
    }
  }
  return static_cast<size_t>(q - p);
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

bool StartsDamagedNumber(const char *p) {
  while (*p && Blank(*p)) p++;
  char *end;
  std::strtod(p, &end);
  return end != p + DecimalNumberLength(p);
}

size_t ReadDecimalNumber(const char *p, double &value, const char *end, NumberForm form) {
  const size_t n = DecimalNumberLength(p, end, form);
  if (n == 0) return 0;
  if (form == NumberForm::kFortran && DecimalNumberLength(p, end) != n) {
    // A "d" exponent: strtod reads the number with "e" in its place.
    std::string copy(p, n);
    for (char &c : copy)
      if (c == 'd' || c == 'D') c = 'e';
    value = std::strtod(copy.c_str(), nullptr);
    return n;
  }
  // strtod reads as far as its own rule goes, which may be beyond the
  // decimal number ("0x1p2" from its "0"), and must not look past `end`:
  // then it reads a copy of the number alone.
  if (!end) {
    char *stop;
    const double v = std::strtod(p, &stop);
    if (stop == p + n) {
      value = v;
      return n;
    }
  }
  char small[64];
  std::string large;
  char *copy = small;
  if (n < sizeof small) {
    std::memcpy(small, p, n);
    small[n] = '\0';
  } else {
    large.assign(p, n);
    copy = &large[0];
  }
  value = std::strtod(copy, nullptr);
  return n;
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
  value = std::strtol(std::string(p, n).c_str(), nullptr, 10);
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
  if (!IsNumberWord(p, n, form)) return false;
  ReadDecimalNumber(p, value, p + n, form);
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
