// Column text of reflections: the plain layout "h k l Fo Fc A B x" a line
// (the phase of the calculated structure factor given by A + iB, the last
// column unused), or the table that this program's structure-factor
// calculation writes, told by its heading: "h k l d (Å) F(real) F(imag) |F|
// 2θ I M", with "ID(λ) Phase" after it in the powder form, whose F is
// F(real) + i F(imag). A table of other columns is refused, naming them.
// The rows of that table keep F(h) and F(-h) apart in the synthesis, as
// the calculation's own list does.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/diffraction/ReflectionFile.h"
#include "core/util/IO.h"
#include "core/util/LineNumbers.h"
#include "core/util/NumberWords.h"

namespace {

// The number of columns of the plain layout.
const size_t kPlainColumns = 8;
// The heading of the structure-factor table, its words up to |F|.
const char *const kOwnHeading[] = {"h", "k", "l", "d", "(\xC3\x85)", "F(real)", "F(imag)", "|F|"};
// Where F(real) and F(imag) stand among the numbers of a row of that table.
const size_t kOwnReal = 4, kOwnImaginary = 5;

// The numbers a row begins with, when it begins with at least three (h, k
// and l; words of text after the numbers are passed over); false for a
// line of text. `damaged` gets the word the numbers stop at when it only
// begins like a number ("1.2.3", "0.5x"), else stays empty.
bool RowNumbers(const std::vector<std::string> &words, std::vector<double> &v, std::string &damaged) {
  v.clear();
  damaged.clear();
  for (const std::string &w : words) {
    double x;
    if (!ReadNumberWord(w.data(), w.size(), x) || !std::isfinite(x)) {
      if (IsDamagedNumber(w.data(), w.size())) damaged = w;
      break;
    }
    v.push_back(x);
  }
  return v.size() >= 3;
}

bool IsOwnHeading(const std::vector<std::string> &words) {
  const size_t n = sizeof kOwnHeading / sizeof *kOwnHeading;
  if (words.size() < n) return false;
  for (size_t k = 0; k < n; k++)
    if (words[k] != kOwnHeading[k]) return false;
  return true;
}

std::string Joined(const std::vector<std::string> &words) {
  std::string text;
  for (const std::string &w : words) text += (text.empty() ? "" : " ") + w;
  return text.size() > 100 ? text.substr(0, 100) + "..." : text;
}

}  // namespace

int readColumnReflections(FILE *file, ObjVector<StructureFactor> &list, int choice) {
  enum { UNDECIDED, PLAIN, OWN } layout = UNDECIDED;
  // The last line of text before the first row: a heading when it names as
  // many columns as the rows hold (or is the structure-factor table's),
  // else a title.
  std::vector<std::string> heading;
  // Read into a list of its own: a table that is refused adds nothing.
  ObjVector<StructureFactor> read;
  char line[150];
  std::vector<double> v;
  std::string damaged;
  long at = 0;
  while (ReadContentLine(file, line, &at)) {
    const std::vector<std::string> words = LineWords(line);
    const bool row = RowNumbers(words, v, damaged);
    // A damaged number in a row, or among the numbers a line begins with
    // once the rows have begun (before them, a title may begin with digits).
    if (!damaged.empty() && (row || layout != UNDECIDED))
      return DamagedReflectionNumber(at, damaged.data(), damaged.size());
    if (!row) {
      if (layout == UNDECIDED) heading = words;
      continue;
    }
    if (layout == UNDECIDED) {
      if (IsOwnHeading(heading)) {
        layout = OWN;
      } else if (heading.size() == v.size()) {
        IO::SetReadProblem("The columns of its table (%s) cannot be told: the import reads the columns h k l Fo "
                           "Fc A B and one more, without a heading, or the table of the structure-factor "
                           "calculation (h k l d (\xC3\x85) F(real) F(imag) |F| ...).",
                           Joined(heading).c_str());
        return -1;
      } else if (v.size() != kPlainColumns) {
        IO::SetReadProblem("Its rows hold %zu numbers, and no heading names them: which are the structure "
                           "factors cannot be told. The import reads the columns h k l Fo Fc A B and one more, or "
                           "the table of the structure-factor calculation with its heading.",
                           v.size());
        return -1;
      } else {
        layout = PLAIN;
      }
    }
    if (v.size() < (layout == OWN ? kOwnImaginary + 1 : kPlainColumns)) continue;
    bool usable = true;
    long idx[3];
    for (int i = 0; i < 3; i++) {
      if (!(std::fabs(v[i]) <= kMaxFileIndex)) usable = false;
      else idx[i] = (long)std::floor(v[i] + 0.5);
    }
    if (!usable) continue;
    if (layout == OWN) {
      // The table holds F as the structure gives it, with anomalous
      // scattering where it was computed so, and lists -h beside h where
      // no operator joins them: the synthesis takes F(-h) from the list
      // (or from the inversion among the equivalents) instead of as
      // conj F(h). Without anomalous scattering the two agree.
      if (AppendFileReflection(read, idx[0], idx[1], idx[2], v[kOwnReal], v[kOwnImaginary]))
        read[read.size() - 1]->flags_ |= StructureFactor::ANOMALOUS;
      continue;
    }
    // A phase pair (0, 0) has no direction; it counts as phase 0.
    double ua = 1.0, ub = 0.0;
    const double r = std::sqrt(v[5] * v[5] + v[6] * v[6]);
    if (r > 0.0 && std::isfinite(r)) {
      ua = v[5] / r;
      ub = v[6] / r;
    }
    const double Fo = v[3], Fc = v[4];
    const double m = choice == SF_CHOICE_DIFFERENCE ? Fo - Fc
                     : choice == SF_CHOICE_OBSERVED ? Fo
                                                    : Fc;
    AppendFileReflection(read, idx[0], idx[1], idx[2], m * ua, m * ub);
  }
  list.append(read);
  return 0;
}
