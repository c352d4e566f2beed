// Reflection loops of CIF and FCF files.
//
// A loop counts as a reflection loop when it declares the three index tags;
// its rows then give F from the measured amplitudes (F_meas, or the root of
// F_squared_meas) and the calculated ones (A_calc and B_calc, or F_calc with
// phase_calc in degrees). A row gives a record only when its indices read
// and it has more than six tokens; a value that does not read (CIF's '?' and
// '.') counts as missing in that row; one that only begins like a number
// ("1.2.3", "0.5x", "1.5" for an index) is a damaged file. A value may carry
// its standard uncertainty ("400.0(4)"). Without a usable calculated part
// the phase is taken as 0.
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/Vec3.h"
#include "core/diffraction/ReflectionFile.h"
#include "core/util/NumberWords.h"

namespace {

enum Column {
  COL_H,
  COL_K,
  COL_L,
  COL_F_MEAS,
  COL_F_SIGMA,
  COL_A_CALC,
  COL_B_CALC,
  COL_F2_MEAS,
  COL_F2_SIGMA,
  COL_F_CALC,
  COL_PHASE_CALC,
  COL_COUNT
};

// Tested in this order; the first one the tag contains decides.
const char *const kTags[COL_COUNT] = {
    "_refln_index_h", "_refln_index_k", "_refln_index_l",        "_refln_F_meas",
    "_refln_F_sigma", "_refln_A_calc",  "_refln_B_calc",         "_refln_F_squared_meas",
    "_refln_F_squared_sigma", "_refln_F_calc", "_refln_phase_calc"};

const char *const kF000Tag = "_exptl_crystal_F_000";

const char *FirstNonBlank(const char *s) {
  while (*s == ' ' || *s == '\t') s++;
  return s;
}

// How a value token reads: a number, text that stands for none ('?', '.'),
// or a damaged number.
enum class Token { kNumber, kNone, kDamaged };

// A value, perhaps with its standard uncertainty after it ("1.5(3)").
Token ReadDouble(const char *token, double &v) {
  const size_t n = std::strlen(token);
  if (ReadNumberWord(token, n, v)) return Token::kNumber;
  const char *open = std::strchr(token, '(');
  if (open && open > token && IsValueWord(token, n) && ReadNumberWord(token, static_cast<size_t>(open - token), v))
    return Token::kNumber;
  return IsDamagedNumber(token, n) ? Token::kDamaged : Token::kNone;
}

// An index: a whole integer; a number that is no integer is damaged.
Token ReadLong(const char *token, long &v) {
  const size_t n = std::strlen(token);
  if (ReadIntegerWord(token, n, v)) return Token::kNumber;
  return IsDamagedNumber(token, n) || IsNumberWord(token, n) ? Token::kDamaged : Token::kNone;
}

// One row of a reflection loop; `cols` maps a column number to its Column.
// False for a damaged number (`bad` gets it).
bool ReadRow(char *line, const std::vector<int> &cols, int choice, ObjVector<StructureFactor> &list,
             std::string &bad) {
  std::vector<char *> tokens;
  for (char *t = std::strtok(line, " ,\t\r\n"); t; t = std::strtok(nullptr, " ,\t\r\n"))
    tokens.push_back(t);
  if (tokens.size() <= 6) return true;

  long idx[3] = {0, 0, 0};
  bool haveIdx[3] = {false, false, false};
  double Fo = 0.0, A = 0.0, B = 0.0, Fc = 0.0, phi = 0.0;
  bool haveA = false, haveB = false, haveFc = false, havePhi = false;
  for (size_t c = 0; c < tokens.size() && c < cols.size(); c++) {
    double v = 0.0;
    Token got = Token::kNone;
    switch (cols[c]) {
      case COL_H:
      case COL_K:
      case COL_L:
        got = ReadLong(tokens[c], idx[cols[c]]);
        haveIdx[cols[c]] = got == Token::kNumber;
        break;
      case COL_F_MEAS:
        if ((got = ReadDouble(tokens[c], v)) == Token::kNumber) Fo = v;
        break;
      case COL_F2_MEAS:
        if ((got = ReadDouble(tokens[c], v)) == Token::kNumber) Fo = v > 0.0 ? std::sqrt(v) : 0.0;
        break;
      case COL_A_CALC:
        haveA = (got = ReadDouble(tokens[c], A)) == Token::kNumber;
        break;
      case COL_B_CALC:
        haveB = (got = ReadDouble(tokens[c], B)) == Token::kNumber;
        break;
      case COL_F_CALC:
        haveFc = (got = ReadDouble(tokens[c], Fc)) == Token::kNumber;
        break;
      case COL_PHASE_CALC:
        havePhi = (got = ReadDouble(tokens[c], phi)) == Token::kNumber;
        break;
      default:
        break;
    }
    if (got == Token::kDamaged) {
      bad = tokens[c];
      return false;
    }
  }
  if (!haveIdx[0] || !haveIdx[1] || !haveIdx[2]) return true;
  // F_calc with its phase stands for A and B (taken after the whole row, so
  // that the column order does not matter).
  if (haveFc && havePhi) {
    const double rad = phi * kDegToRad;
    A = Fc * std::cos(rad);
    B = Fc * std::sin(rad);
    haveA = haveB = true;
  }
  if (!haveA) A = 0.0;
  if (!haveB) B = 0.0;
  double ua = 1.0, ub = 0.0;
  const double c = std::sqrt(A * A + B * B);
  if (c > 0.0 && std::isfinite(c)) {
    ua = A / c;
    ub = B / c;
  }
  double re, im;
  switch (choice) {
    case SF_CHOICE_DIFFERENCE:
      re = ua * (Fo - c);
      im = ub * (Fo - c);
      break;
    case SF_CHOICE_OBSERVED:
      re = ua * Fo;
      im = ub * Fo;
      break;
    default:
      re = A;
      im = B;
      break;
  }
  AppendFileReflection(list, idx[0], idx[1], idx[2], re, im);
  return true;
}

bool EndsRows(const char *line) {
  const char *p = FirstNonBlank(line);
  return std::strstr(line, "loop_") || std::strstr(line, "data_") || *p == '_' || *p == ';';
}

}  // namespace

int readCIFreflections(FILE *file, ObjVector<StructureFactor> &list, double &f000, double f000X,
                       double f000N, int choice) {
  char line[150];
  long at = 0;
  ObjVector<StructureFactor> read;
  double f000Read = 0.0;
  bool haveF000 = false;
  std::string bad;
  bool have = ReadContentLine(file, line, &at);
  while (have) {
    if (const char *tag = std::strstr(line, kF000Tag)) {
      // The value is the word after the tag.
      const char *p = FirstNonBlank(tag + std::strlen(kF000Tag));
      const std::string word(p, std::strcspn(p, " \t\r\n"));
      double v;
      const Token got = word.empty() ? Token::kNone : ReadDouble(word.c_str(), v);
      if (got == Token::kDamaged) return DamagedReflectionNumber(at, word.data(), word.size());
      if (got == Token::kNumber) {
        if (choice == SF_CHOICE_DIFFERENCE)
          v -= std::fabs(v - f000N) <= std::fabs(v - f000X) ? f000N : f000X;
        else if (choice == SF_CHOICE_CALCULATED)
          v = f000X;
        f000Read = v;
        haveF000 = true;
      }
      have = ReadContentLine(file, line, &at);
      continue;
    }
    if (!std::strstr(line, "loop_")) {
      have = ReadContentLine(file, line, &at);
      continue;
    }

    // The loop's header: one tag a line.
    std::vector<int> cols;
    bool declared[3] = {false, false, false};
    have = ReadContentLine(file, line, &at);
    while (have) {
      const char *first = FirstNonBlank(line);
      const std::string word(first, std::min<size_t>(29, std::strcspn(first, " \t\r\n")));
      if (word.empty() || word[0] != '_') break;
      int col = COL_COUNT;
      for (int t = 0; t < COL_COUNT && col == COL_COUNT; t++)
        if (std::strstr(word.c_str(), kTags[t])) col = t;
      if (col <= COL_L) declared[col] = true;
      cols.push_back(col);
      have = ReadContentLine(file, line, &at);
    }
    const bool reflections = declared[0] && declared[1] && declared[2];
    // Its rows, up to the line that ends them, which is looked at again.
    while (have && !EndsRows(line)) {
      if (reflections && !ReadRow(line, cols, choice, read, bad))
        return DamagedReflectionNumber(at, bad.data(), bad.size());
      have = ReadContentLine(file, line, &at);
    }
  }
  if (haveF000) f000 = f000Read;
  list.append(read);
  return 0;
}
