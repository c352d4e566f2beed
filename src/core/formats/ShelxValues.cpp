// The numbers of SHELX instruction files: the translations of symmetry
// cards written as decimals, and the coded values of atom records.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <string>
#include <vector>

#include "core/formats/ShelxRead.h"
#include "core/util/NumberWords.h"

std::string ShelxSymmFractions(const std::string &card) {
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.'; };
  const size_t n = card.size();
  std::string out;
  out.reserve(n);
  char before = '\0';  // the last character other than a blank
  for (size_t i = 0; i < n;) {
    // A number starts at a digit, or a point before a digit, that ends no
    // word ("X1" and "1E-3" hold no number of their own).
    const bool starts = (isDigit(card[i]) || (card[i] == '.' && i + 1 < n && isDigit(card[i + 1]))) &&
                        !(i > 0 && isWordChar(card[i - 1]));
    if (!starts) {
      if (card[i] != ' ' && card[i] != '\t') before = card[i];
      out += card[i++];
      continue;
    }
    size_t j = i;
    while (j < n && isDigit(card[j])) j++;
    int decimals = 0;
    if (j < n && card[j] == '.')
      for (j++; j < n && isDigit(card[j]); j++) decimals++;
    size_t next = j;
    while (next < n && (card[next] == ' ' || card[next] == '\t')) next++;
    const char after = next < n ? card[next] : '\0';
    const std::string number = card.substr(i, j - i);
    // A number that multiplies a coordinate ("0.5X", "0.5*X"), has an
    // exponent, divides or is divided is no translation.
    const bool translation = decimals >= 2 && before != '/' && after != '*' && after != '/' &&
                             !std::isalpha(static_cast<unsigned char>(after));
    i = j;
    before = number.back();
    double v = NAN;
    ReadNumberWord(number.data(), number.size(), v);
    const double twentyFourths = std::nearbyint(v * 24.0);
    // The nearest multiple of 1/24 (halves, thirds, quarters, sixths,
    // eighths and twelfths: every translation of the space groups'
    // settings) is what the decimal was rounded from when it lies within a
    // unit of the decimal's last digit: 0.333 and 0.3333 are 1/3, 0.1667
    // is 1/6, 0.125 is 1/8, 0.36 stays. With two or more decimals the
    // multiples lie too far apart for two of them to qualify.
    if (translation && std::isfinite(v) &&
        std::fabs(twentyFourths / 24.0 - v) <= std::pow(10.0, -decimals) * (1.0 + 1e-9)) {
      char fraction[48];
      std::snprintf(fraction, sizeof fraction, "%.0f/24", twentyFourths);
      out += fraction;
    } else {
      out += number;
    }
  }
  return out;
}

int ShelxFreeVariable(double coded) {
  if (!std::isfinite(coded)) return 0;
  double k;
  std::modf((std::fabs(coded) + 1.0) / 10.0, &k);
  const double m = std::min(std::floor(k + 0.5), 2147483647.0);
  return static_cast<int>(coded < 0.0 ? -m : m);
}

double DecodeShelxValue(double coded, const std::vector<float> &freeVars) {
  const double s = coded < 0.0 ? -1.0 : 1.0;
  double k;
  const double f = std::modf((std::fabs(coded) + 1.0) / 10.0, &k);
  const double p = (10.0 * f - 1.0) * s;
  const double m = std::floor(k + 0.5) * s;
  if (std::fabs(m) < 2.0 || std::fabs(m) > static_cast<double>(freeVars.size())) return p;
  const size_t index = static_cast<size_t>(std::fabs(m)) - 1;
  if (m >= 2.0) return p * freeVars[index];
  return p * (freeVars[index] - 1.0);
}
