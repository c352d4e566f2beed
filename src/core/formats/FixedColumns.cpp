/*
 * Cuts fixed-width fields out of a text line and reads them as numbers, strictly or by their
 * leading integer.
 */
#include "core/formats/FixedColumns.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "core/formats/StructureText.h"
#include "core/util/NumberWords.h"

namespace fixedcol {

// Columns count from 1, last included: 45 to 47 takes three characters from index 44, fewer if the
// line ends inside them.
std::string Columns(const std::string &line, size_t first, size_t last) {
  if (first < 1 || last < first || line.size() < first) return std::string();
  return line.substr(first - 1, last - first + 1);
}

bool WholeNumber(const std::string &field, double &v, NumberForm form) {
  const char *p = field.c_str();
  while (*p == ' ') p++;
  double x[1];
  if (!*p || structtext::ScanNumbers(p, x, 1, form) != 1) return false;
  const char *end = p + DecimalNumberLength(p, nullptr, form);
  while (*end == ' ') end++;
  // Only spaces may follow the number; otherwise v keeps its old value.
  if (*end != '\0') return false;
  v = x[0];
  return true;
}

bool Integer(const std::string &field, long &v) {
  const char *p = field.c_str();
  while (*p == ' ' || *p == '\t') p++;
  // The integer the field begins with (a sign and digits).
  size_t n = (*p == '+' || *p == '-') ? 1 : 0;
  while (p[n] >= '0' && p[n] <= '9') n++;
  // Text after the digits is ignored: "12 x" passes on just "12".
  return ReadIntegerWord(p, n, v);
}

float ClampToFloat(double v) {
  // NaN would fail both comparisons below.
  if (std::isnan(v)) return 0.0f;
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(v);
}

}  // namespace fixedcol
