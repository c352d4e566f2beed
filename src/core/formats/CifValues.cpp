// Values of the CIF reader: numbers with their uncertainties, the text of
// a value as the sloppy forms need it, tags compared in their normalised
// form, and the problems a value gives (with the line it stands on).
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/formats/CifBlock.h"
#include "core/util/NumberWords.h"
#include "core/util/TextFile.h"

std::string_view CifTrimRight(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

static inline bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view CifTrimLeft(std::string_view s) {
  while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
  return s;
}

std::string CifValueText(const CifItem &item) { return std::string(CifValueView(item)); }

std::string_view CifValueView(const CifItem &item) {
  if (item.value.kind != CifToken::Value) return std::string_view();
  if (item.value.quoted || item.value.newLine) return item.value.text();
  // From the value to the end of its line, without a comment.
  std::string_view rest = item.rest;
  const char *v = item.value.text().data();
  if (v >= rest.data() && v <= rest.data() + rest.size())
    rest.remove_prefix(static_cast<size_t>(v - rest.data()));
  for (size_t i = 1; i < rest.size(); i++)
    if (rest[i] == '#' && (rest[i - 1] == ' ' || rest[i - 1] == '\t')) {
      rest = rest.substr(0, i);
      break;
    }
  return CifTrimRight(rest);
}

static inline char NormalTagChar(char c) {
  return c == '.' ? '_' : (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

size_t CifTagHash::operator()(std::string_view tag) const {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (char c : tag) h = (h ^ static_cast<unsigned char>(NormalTagChar(c))) * 1099511628211ull;
  return static_cast<size_t>(h);
}

bool CifTagEqual::operator()(std::string_view a, std::string_view b) const {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (NormalTagChar(a[i]) != NormalTagChar(b[i])) return false;
  return true;
}

const std::string_view *CifTagTable::Find(std::string_view tag) const {
  return slots_.empty() ? nullptr : FindHashed(tag, CifTagHash()(tag));
}

const std::string_view *CifTagTable::FindHashed(std::string_view tag, size_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask; slots_[i].tag.data(); i = (i + 1) & mask)
    if (CifTagEqual()(slots_[i].tag, tag)) return &slots_[i].value;
  return nullptr;
}

bool CifTagTable::Add(std::string_view tag, std::string_view value, std::string_view &held) {
  const size_t hash = CifTagHash()(tag);
  if (!slots_.empty())
    if (const std::string_view *found = FindHashed(tag, hash)) {
      held = *found;
      return false;
    }
  // At most half the slots in use: 64, 128, ... slots (a usual block's
  // tags fit the first).
  if ((used_ + 1) * 2 > slots_.size()) {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot());
    const size_t mask = slots_.size() - 1;
    for (const Slot &s : old) {
      if (!s.tag.data()) continue;
      size_t i = CifTagHash()(s.tag) & mask;
      while (slots_[i].tag.data()) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }
  const size_t mask = slots_.size() - 1;
  size_t i = hash & mask;
  while (slots_[i].tag.data()) i = (i + 1) & mask;
  // A tag is never empty (it begins with "_"), so its data is not null.
  slots_[i] = Slot{tag, value};
  used_++;
  return true;
}

void CifTagTable::Clear() {
  if (used_ == 0) return;
  for (Slot &s : slots_) s = Slot();
  used_ = 0;
}

// A number as "%lf" reads it, without leading blanks: an optional sign, then
// what from_chars accepts. `end` is set past it.
static bool ReadDouble(const char *p, const char *e, double &v, const char *&end) {
  bool negative = false;
  if (p < e && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    p++;
    if (p < e && (*p == '+' || *p == '-')) return false;
  }
  auto r = std::from_chars(p, e, v, std::chars_format::general);
  if (r.ec != std::errc() || !std::isfinite(v)) return false;
  if (negative) v = -v;
  end = r.ptr;
  return true;
}

// Digits with at most one point ("0.1234567", "12", "5.") whose digits
// make an integer m below 2^53 with at most 22 of them after the point: m
// and 10^decimals are exact doubles, so their quotient is the correctly
// rounded value, the one any exact parser gives. False for the others.
static bool ExactDecimal(const char *p, const char *e, double &v) {
  static const double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  uint64_t m = 0;
  int count = 0, decimals = 0;
  bool fraction = false;
  for (; p < e; p++) {
    if (*p == '.') {
      fraction = true;
      continue;
    }
    if (++count > 19) return false;  // m could overflow
    m = m * 10 + static_cast<uint64_t>(*p - '0');
    if (fraction) decimals++;
  }
  if (m > (uint64_t{1} << 53) || decimals > 22) return false;
  v = static_cast<double>(m) / kPow10[decimals];
  return true;
}

// 10^-d for d below kNegativePowersOfTen, the very values std::pow gives
// (looked up: a file of many uncertainties once spent a fifth of its read in
// pow).
constexpr long kNegativePowersOfTen = 23;
static double NegativePowerOfTen(long d) {
  static const struct Table {
    Table() {
      for (long k = 0; k < kNegativePowersOfTen; k++) v[k] = std::pow(10.0, static_cast<double>(0 - k));
    }
    double v[kNegativePowersOfTen];
  } table;
  return table.v[d];
}

// The common form of a number, a plain decimal with an optional uncertainty
// in parentheses ("-0.12345(6)", "12", ".5(1)"), read directly with the
// results getValueAndEsd gives; false for any other form (exponents,
// fractions, text after the number), which the general reader takes.
static bool ReadPlainDecimal(const char *word, size_t n, double &value, double &su) {
  const char *p = word, *e = word + n;
  bool negative = false;
  if (p < e && (*p == '+' || *p == '-')) negative = *p++ == '-';
  const char *mantissa = p, *dot = nullptr;
  int digits = 0;
  for (; p < e && (std::isdigit(static_cast<unsigned char>(*p)) || (*p == '.' && !dot)); p++) {
    if (*p == '.')
      dot = p;
    else
      digits++;
  }
  if (digits == 0) return false;
  const char *mantissaEnd = p;
  double esd = 0.0;
  if (p < e) {
    if (*p != '(') return false;
    const char *first = ++p;
    while (p < e && std::isdigit(static_cast<unsigned char>(*p))) p++;
    if (p == first || p + 1 != e || *p != ')') return false;
    if (p - first <= 15) {
      // Up to 15 digits make an integer below 2^53: exactly the double
      // from_chars gives.
      uint64_t digitsValue = 0;
      for (const char *c = first; c < p; c++) digitsValue = digitsValue * 10 + static_cast<uint64_t>(*c - '0');
      esd = static_cast<double>(digitsValue);
    } else {
      auto r = std::from_chars(first, p, esd, std::chars_format::fixed);
      if (r.ec != std::errc() || r.ptr != p) return false;
    }
    const long decimals = dot ? static_cast<long>(mantissaEnd - dot - 1) : 0;
    esd *= decimals < kNegativePowersOfTen ? NegativePowerOfTen(decimals)
                                           : std::pow(10.0, static_cast<double>(0 - decimals));
  }
  double v;
  if (!ExactDecimal(mantissa, mantissaEnd, v)) {
    auto r = std::from_chars(mantissa, mantissaEnd, v, std::chars_format::fixed);
    if (r.ec != std::errc() || r.ptr != mantissaEnd) return false;
  }
  value = negative ? -v : v;
  su = esd;
  return true;
}

// True when the word is a whole number as files write one: an optional
// sign, digits with at most one decimal point, an optional exponent and an
// optional uncertainty in parentheses ("-1.234e-2(5)"), or a fraction of two
// such numbers without uncertainty ("1/3", "-0.5/2") whose denominator is
// not 0. A word that only begins with a number ("24,525", "0.92r883",
// "0.25.5", a number followed by a NUL byte) is none. The number itself
// follows the rule of every text reader (core/util/NumberWords.h).
static bool IsCifNumberWord(const char *p, const char *e, bool allowSu = true) {
  const size_t length = DecimalNumberLength(p, e);
  if (length == 0) return false;
  p += length;
  if (p < e && *p == '/') {
    if (!allowSu) return false;
    // A fraction: a plain denominator that is not zero.
    const char *d = p + 1;
    if (!IsCifNumberWord(d, e, false) || *d == '+' || *d == '-') return false;
    for (const char *c = d; c < e; c++)
      if (*c >= '1' && *c <= '9') return true;
    return false;
  }
  if (p < e && *p == '(' && allowSu) {
    const char *d = ++p;
    while (p < e && std::isdigit(static_cast<unsigned char>(*p))) p++;
    if (p == d || p >= e || *p != ')') return false;
    p++;
  }
  return p == e;
}

bool ParseCifNumber(std::string_view text, float &value, float &su) {
  text = CifTrimLeft(text);
  // The first word, copied so that it ends in a NUL; the common short one
  // on the stack.
  size_t n = 0;
  while (n < text.size() && !IsWhite(text[n])) n++;
  double v, s;
  // The common plain decimal passes every test below: read it at once.
  const bool plain = ReadPlainDecimal(text.data(), n, v, s);
  if (!plain) {
    char shortWord[40];
    std::string longWord;
    char *word = shortWord;
    if (n < sizeof shortWord) {
      std::memcpy(shortWord, text.data(), n);
      shortWord[n] = '\0';
    } else {
      longWord.assign(text.data(), n);
      word = &longWord[0];
    }
    // Numbers only, written whole: no "nan", "inf" or hexadecimal forms,
    // which scanf would take, and nothing after the number.
    if (!IsCifNumberWord(word, word + n)) return false;
    if (getValueAndEsd(word, v, s) < 1) return false;
  }
  const float fv = static_cast<float>(v), fs = static_cast<float>(s);
  if (!std::isfinite(fv) || !std::isfinite(fs)) return false;
  value = fv;
  su = fs;
  return true;
}

std::string CifShown(std::string_view text) {
  std::string out;
  for (char c : text.substr(0, 40)) out += (c >= ' ' && c < 127) ? c : '?';
  if (text.size() > 40) out += "...";
  return out;
}

bool NoteCifSecondValue(const CifItem &item, CifPhaseState &state) {
  if (item.second.kind != CifToken::Value) return false;
  NoteCifProblem(state,
                 "the tag " + CifShown(item.tag) + " has a second value, \"" + CifShown(item.second.text()) +
                     "\" after \"" + CifShown(item.value.text()) + "\": a tag outside a loop has one value.",
                 item.second.ptr);
  return true;
}

void NoteCifProblem(CifPhaseState &state, const std::string &problem, const char *at) {
  if (!state.problem.empty()) return;
  state.problem = problem;
  // Counted only for the first problem: a damaged file may give one on
  // every line.
  state.problemLine = at ? CifLineOf(state, at) : 0;
}

bool TakeCifNumber(const CifToken &t, float &value, float &su, CifPhaseState &state,
                   std::string_view tag, std::string_view site) {
  if (IsCifNull(t)) return false;
  if (!t.unclosed && ParseCifNumber(t.text(), value, su)) return true;
  std::string problem = "the value of " + CifShown(tag);
  if (!site.empty()) problem += " for site " + CifShown(site);
  problem += " is \"" + CifShown(t.text()) + "\"";
  problem += t.unclosed ? ", a quoted value whose closing quote is missing." : ", not a number.";
  NoteCifProblem(state, problem, t.ptr);
  return false;
}

bool ParseCifNumber(std::string_view text, double &value) {
  text = CifTrimLeft(text);
  size_t n = 0;
  while (n < text.size() && !IsWhite(text[n])) n++;
  const char *p = text.data(), *e = p + n;
  if (!IsCifNumberWord(p, e)) return false;
  // Without the uncertainty; a fraction as its quotient.
  const char *stop = p;
  while (stop < e && *stop != '(' && *stop != '/') stop++;
  const char *after;
  double v;
  if (!ReadDouble(p, stop, v, after) || after != stop) return false;
  if (stop < e && *stop == '/') {
    double d;
    if (!ReadDouble(stop + 1, e, d, after) || after != e || d == 0.0) return false;
    v /= d;
    if (!std::isfinite(v)) return false;
  }
  value = v;
  return true;
}

unsigned long CifLineOf(const CifPhaseState &state, const char *at) { return CifLineOf(state.text, at); }

unsigned long CifLineOf(const char *text, const char *at) {
  unsigned long line = 1;
  if (!text || !at || at < text) return line;
  // Line ends as the lexer takes them: "\n", "\r\n" and a lone "\r".
  for (const char *p = text; p < at; p++)
    if (*p == '\n' || (*p == '\r' && (p + 1 >= at || p[1] != '\n'))) line++;
  return line;
}

std::string CifLinePrefix(unsigned long line) { return "Line " + std::to_string(line) + ": "; }
