// Reflection loops of CIF and FCF files.
//
// A loop counts as a reflection loop when it declares the three index tags;
// its rows then give F from the measured amplitudes (F_meas, or the root of
// F_squared_meas) and the calculated ones (A_calc and B_calc, or F_calc with
// phase_calc in degrees). A row gives a record only when its indices read
// and it has more than six tokens; a value that does not read (CIF's '?' and
// '.') counts as missing in that row. Without a usable calculated part the
// phase is taken as 0.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/Vec3.h"
#include "core/diffraction/ReflectionFile.h"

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

bool ReadDouble(const char *token, double &v) { return std::sscanf(token, "%lf", &v) == 1; }
bool ReadLong(const char *token, long &v) { return std::sscanf(token, "%ld", &v) == 1; }

// One row of a reflection loop; `cols` maps a column number to its Column.
void ReadRow(char *line, const std::vector<int> &cols, int choice,
             ObjVector<StructureFactor> &list) {
  std::vector<char *> tokens;
  for (char *t = std::strtok(line, " ,\t\r\n"); t; t = std::strtok(nullptr, " ,\t\r\n"))
    tokens.push_back(t);
  if (tokens.size() <= 6) return;

  long idx[3] = {0, 0, 0};
  bool haveIdx[3] = {false, false, false};
  double Fo = 0.0, A = 0.0, B = 0.0, Fc = 0.0, phi = 0.0;
  bool haveA = false, haveB = false, haveFc = false, havePhi = false;
  for (size_t c = 0; c < tokens.size() && c < cols.size(); c++) {
    double v;
    switch (cols[c]) {
      case COL_H:
      case COL_K:
      case COL_L:
        haveIdx[cols[c]] = ReadLong(tokens[c], idx[cols[c]]);
        break;
      case COL_F_MEAS:
        if (ReadDouble(tokens[c], v)) Fo = v;
        break;
      case COL_F2_MEAS:
        if (ReadDouble(tokens[c], v)) Fo = v > 0.0 ? std::sqrt(v) : 0.0;
        break;
      case COL_A_CALC:
        haveA = ReadDouble(tokens[c], A);
        break;
      case COL_B_CALC:
        haveB = ReadDouble(tokens[c], B);
        break;
      case COL_F_CALC:
        haveFc = ReadDouble(tokens[c], Fc);
        break;
      case COL_PHASE_CALC:
        havePhi = ReadDouble(tokens[c], phi);
        break;
      default:
        break;
    }
  }
  if (!haveIdx[0] || !haveIdx[1] || !haveIdx[2]) return;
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
}

bool EndsRows(const char *line) {
  const char *p = FirstNonBlank(line);
  return std::strstr(line, "loop_") || std::strstr(line, "data_") || *p == '_' || *p == ';';
}

}  // namespace

void readCIFreflections(FILE *file, ObjVector<StructureFactor> &list, double &f000, double f000X,
                        double f000N, int choice) {
  char line[150];
  bool have = ReadContentLine(file, line);
  while (have) {
    if (const char *tag = std::strstr(line, kF000Tag)) {
      double v;
      if (std::sscanf(tag + std::strlen(kF000Tag), "%lf", &v) == 1) {
        if (choice == SF_CHOICE_DIFFERENCE)
          v -= std::fabs(v - f000N) <= std::fabs(v - f000X) ? f000N : f000X;
        else if (choice == SF_CHOICE_CALCULATED)
          v = f000X;
        f000 = v;
      }
      have = ReadContentLine(file, line);
      continue;
    }
    if (!std::strstr(line, "loop_")) {
      have = ReadContentLine(file, line);
      continue;
    }

    // The loop's header: one tag a line.
    std::vector<int> cols;
    bool declared[3] = {false, false, false};
    have = ReadContentLine(file, line);
    while (have) {
      char word[30];
      if (std::sscanf(line, "%29s", word) != 1 || word[0] != '_') break;
      int col = COL_COUNT;
      for (int t = 0; t < COL_COUNT && col == COL_COUNT; t++)
        if (std::strstr(word, kTags[t])) col = t;
      if (col <= COL_L) declared[col] = true;
      cols.push_back(col);
      have = ReadContentLine(file, line);
    }
    const bool reflections = declared[0] && declared[1] && declared[2];
    // Its rows, up to the line that ends them, which is looked at again.
    while (have && !EndsRows(line)) {
      if (reflections) ReadRow(line, cols, choice, list);
      have = ReadContentLine(file, line);
    }
  }
}
