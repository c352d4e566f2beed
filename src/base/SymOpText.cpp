#include "base/SymOpText.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/util/NumberWords.h"

namespace SymOpText {

const char *const kXYZQ[4] = {"x", "y", "z", "q"};
const char *const kABCQ[4] = {"a", "b", "c", "q"};
const char *const kXYZ[4] = {"x", "y", "z", ""};
const char *const kX123[4] = {"x1", "x2", "x3", ""};
const char *const kMxMyMz[4] = {"mx", "my", "mz", nullptr};

namespace {

// Two matrix elements are the same number when closer than 2^-23.
const double kZero = 1.1920928955078125e-07;
// Output fractions are multiples of 1/432 = 1/(2^4 3^3), enough for every
// translation and coefficient of the space-group settings (halves, thirds,
// quarters, sixths, eighths, twelfths and their products with 1/3, 1/16).
const int kDenominator = 432;

// Reads a decimal number at the start of s (leading blanks, a sign, digits,
// a fraction and an exponent; no hexadecimal, no "inf" or "nan" word); end
// is set past it. False when there is none or it is not finite (an input
// such as "1e999" must not reach a matrix).
bool ReadNumber(const char *s, double &v, const char **end = nullptr) {
  while (*s == ' ' || *s == '\t') s++;
  const size_t n = ReadDecimalNumber(s, v);
  if (n == 0) return false;
  if (end) *end = s + n;
  return std::isfinite(v);
}

// One term: the text from its sign (or the start) up to the next sign.
void ParseTerm(MatrixD &M, int row, const char *term, const char *const *names) {
  const int cols = M.Dim(1);
  // A number that only the C conversions read ("0x1p-1", "nan") makes the
  // term unreadable, as do those numbers after a slash.
  const char *slash = std::strchr(term, '/');
  if (StartsDamagedNumber(term) || (slash && StartsDamagedNumber(slash + 1))) return;
  for (int j = 0; j < cols - 1; j++) {
    const char *name = names[j];
    if (!name || !*name) continue;
    // Most names are one letter; strchr finds those faster than strstr.
    if (!(name[1] ? std::strstr(term, name) : std::strchr(term, name[0]))) continue;
    double coef;
    if (!ReadNumber(term, coef)) coef = term[0] == '-' ? -1.0 : 1.0;
    if (slash) {
      double d;
      if (ReadNumber(slash + 1, d)) {
        if (d == 0.0) return;  // "x/0" names no coefficient
        coef /= d;
      }
    }
    // Two finite numbers can still divide to an infinity (1e308x/0.1).
    if (!std::isfinite(coef)) return;
    M(row, j) = coef;
    return;
  }
  // A constant "n" or "n/d" (the "%lf/%lf" of the formats).
  double num, den = 1.0;
  const char *end;
  if (!ReadNumber(term, num, &end)) return;
  if (*end == '/') {
    if (!ReadDecimalNumber(end + 1, den)) den = 1.0;
    else if (!std::isfinite(den) || den == 0.0) return;
  }
  double v = num / den;
  if (!std::isfinite(v)) return;  // 1e308/0.1 is refused like 1/0
  for (int k = 1; k <= 11; k++) {
    if (std::fabs(k / 12.0 - v) < 1e-4) {
      v = k / 12.0;
      break;
    }
  }
  M(row, cols - 1) = v;
}

// The sign at p follows the 'e' of a number's exponent: a digit or a point
// (inside the term that starts at begin) comes before the 'e'.
bool IsExponentSign(const char *begin, const char *p) {
  if (p - begin < 2 || (p[-1] != 'e' && p[-1] != 'E')) return false;
  const char c = p[-2];
  return (c >= '0' && c <= '9') || c == '.';
}

bool IsPartDelimiter(char c) { return c == ';' || c == '|'; }
bool IsRowDelimiter(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == '\'' || c == '"';
}

// Calls fn(begin, end) for each maximal run of characters for which isDelim
// is false, at most `max` runs.
template <class D, class F>
void ForEachRun(const char *begin, const char *end, D isDelim, int max, F fn) {
  const char *p = begin;
  int n = 0;
  while (p < end && n < max) {
    while (p < end && isDelim(*p)) p++;
    if (p == end) break;
    const char *q = p;
    while (q < end && !isDelim(*q)) q++;
    fn(p, q);
    n++;
    p = q;
  }
}

// The coefficient text of v: f is the fractional part to print, i the whole
// part that is folded into the numerator.
std::string Coefficient(double v, double i, double f) {
  double t = std::floor(std::fabs(kDenominator * f) + 0.5);
  if (t >= 1 && std::fabs(std::fabs(f) - t / kDenominator) < 1e-6) {
    long num = static_cast<long>(t), den = kDenominator;
    while (num % 2 == 0 && den % 2 == 0) {
      num /= 2;
      den /= 2;
    }
    while (num % 3 == 0 && den % 3 == 0) {
      num /= 3;
      den /= 3;
    }
    num += den * static_cast<long>(std::fabs(i));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%ld/%ld", f < 0 ? "-" : "", num, den);
    return buf;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

}  // namespace

std::string FormatTerm(double v, const char *name) {
  if (std::fabs(v) < kZero) return "";
  if (name && *name) {
    if (std::fabs(std::fabs(v) - 1.0) < kZero) return (v < 0 ? "-" : "") + std::string(name);
    double i = std::trunc(v);
    return Coefficient(v, i, v - i) + name;
  }
  return Coefficient(v, 0.0, v - std::floor(v));
}

void SetRowFromString(MatrixD &M, int row, const char *text, const char *const *names) {
  if (!text) return;
  // Terms start at the beginning or at a sign and run up to the next sign;
  // the sign of an exponent (2.5e-1, 1E+1) belongs to its number.
  std::string term;
  const char *start = text;
  while (*start) {
    const char *end = start + 1;
    while (*end && ((*end != '+' && *end != '-') || IsExponentSign(start, end))) end++;
    term.assign(start, end);
    ParseTerm(M, row, term.c_str(), names);
    start = end;
  }
}

void SetFromString(MatrixD &M, const char *text, const char *const *names, int nrows,
                   bool keepCase) {
  const int rows = M.Dim(0), cols = M.Dim(1);
  for (int j = 0; j < cols; j++)
    for (int i = 0; i < rows; i++) M(i, j) = 0.0;
  if (rows > 0 && cols > 0) M(rows - 1, cols - 1) = 1.0;
  if (!text) return;
  std::string s(text);
  if (!keepCase)
    for (char &c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (nrows > rows) nrows = rows;
  std::string expr;
  const char *b = s.c_str(), *e = b + s.size();
  ForEachRun(b, e, IsPartDelimiter, 2, [&](const char *pb, const char *pe) {
    int r = 0;
    ForEachRun(pb, pe, IsRowDelimiter, nrows, [&](const char *xb, const char *xe) {
      expr.assign(xb, xe);
      SetRowFromString(M, r++, expr.c_str(), names);
    });
  });
}

void Row2String(const MatrixD &M, int row, std::string &out, const char *const *names,
                double scale) {
  bool any = false;
  for (int j = 0; j < M.Dim(1); j++) {
    if (!names[j]) continue;
    std::string piece = FormatTerm(scale * M(row, j), names[j]);
    if (piece.empty()) continue;
    if (any && piece[0] != '-') out += '+';
    out += piece;
    any = true;
  }
  if (!any) out += '0';
}

void Col2String(const MatrixD &M, int col, std::string &out, const char *const *names,
                double scale) {
  bool any = false;
  for (int i = 0; i < M.Dim(0); i++) {
    if (!names[i]) continue;
    double v = scale * M(i, col);
    std::string piece = FormatTerm(v, names[i]);
    if (piece.empty()) continue;
    if (any && v > 0) out += '+';
    out += piece;
    any = true;
  }
  if (!any) out += '0';
}

void Convert2String(const MatrixD &M, int n, std::string &out, const char *const *names,
                    const char *sep, double scale) {
  out.clear();
  if (n > M.Dim(0)) n = M.Dim(0);
  for (int i = 0; i < n; i++) {
    if (i) out += sep;
    Row2String(M, i, out, names, scale);
  }
}

void ConvertCol2String(const MatrixD &M, int n, std::string &out, const char *const *names,
                       const char *sep, double scale) {
  out.clear();
  const int cols = M.Dim(1), rows = M.Dim(0);
  if (n > cols) n = cols;
  for (int j = 0; j < n - 1; j++) {
    if (j) out += sep;
    Col2String(M, j, out, names, scale);
  }
  out += "; ";
  for (int i = 0; i < rows - 1; i++) {
    if (i) out += sep;
    double v = M(i, cols - 1);
    out += std::fabs(v) < kZero ? std::string("0") : FormatTerm(v, "");
  }
}

}  // namespace SymOpText
