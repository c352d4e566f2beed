#include "core/volume/VaspHeader.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/model/CellEdges.h"
#include "core/util/IO.h"
#include "core/util/LineNumbers.h"
#include "core/util/NumberWords.h"
#include "core/util/TextScanner.h"

namespace {

const char *SkipBlanks(const char *p) {
  while (*p == ' ' || *p == '\t') p++;
  return p;
}

bool WordEnd(char c) { return c == '\0' || c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; }

// Numbers from the start of a line (at most 3), whole words of one decimal
// number each with blanks or tabs between them (a comma separates none:
// "0,5" is a word that is no number); stops at the first word that is
// none, or not finite. `damaged` tells whether that word only starts a
// number ("1.2.3", "0x1p0", "0,5") or is one beyond the range of a double.
int Numbers(const char *p, double *out, int max, bool *damaged = nullptr) {
  double v[3];
  std::string bad;
  const int got = static_cast<int>(ReadLineNumbers(p, v, max < 3 ? static_cast<size_t>(max) : 3, &bad));
  int n = 0;
  while (n < got && std::isfinite(v[n])) {
    out[n] = v[n];
    n++;
  }
  if (damaged) *damaged = n < got || (!bad.empty() && (IsNumberWord(bad) || IsDamagedNumber(bad.data(), bad.size())));
  return n;
}

bool StartsWithInteger(const char *p) {
  p = SkipBlanks(p);
  if (*p == '+' || *p == '-') p++;
  return *p >= '0' && *p <= '9';
}

// True for a line of whole numbers (with blanks or commas between them)
// and nothing else.
bool OnlyWholeNumbers(const char *p) {
  bool any = false;
  for (;;) {
    while (*p == ' ' || *p == '\t' || *p == ',') p++;
    if (!*p) return any;
    if (*p == '+' || *p == '-') p++;
    if (*p < '0' || *p > '9') return false;
    while (*p >= '0' && *p <= '9') p++;
    if (*p && *p != ' ' && *p != '\t' && *p != ',') return false;
    any = true;
  }
}

double Det3(const double m[3][3]) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

}  // namespace

int ReadVaspHeader(TextScanner &s, VaspHeader &h) {
  std::string line;
  if (!s.Line(h.title)) return kVaspHeaderNoLattice;
  if (!s.Line(line, 256)) return kVaspHeaderNoLattice;
  bool damaged = false;
  h.scaleCount = Numbers(line.c_str(), h.scale, 3, &damaged);
  if (h.scaleCount == 0 || damaged) return kVaspHeaderBad;
  if (h.scaleCount == 2) h.scaleCount = 1;  // not a form of the format: the first number counts
  h.latticeOffset = s.Offset();
  for (int k = 0; k < 3; k++) {
    if (!s.Line(line, 120)) return kVaspHeaderNoLattice;
    double v[3];
    if (Numbers(line.c_str(), v, 3) != 3) return kVaspHeaderBad;
    for (int i = 0; i < 3; i++) h.lattice[i][k] = v[i];
  }
  // Names (VASP 5 and later) when the line does not begin with a number;
  // writers that keep their lines short carry a long list on into further
  // lines, up to the counts line, which begins with a number.
  h.namesOffset = s.Offset();
  if (!s.Line(line, 4096)) return kVaspHeaderPartial;
  while (!StartsWithInteger(line.c_str())) {
    h.hasNames = true;
    const char *p = line.c_str();
    while ((int)h.names.size() < VaspHeader::kMaxSpecies) {
      p = SkipBlanks(p);
      if (!*p) break;
      const char *b = p;
      while (*p && *p != ' ' && *p != '\t') p++;
      h.names.emplace_back(b, (size_t)(p - b));
    }
    if (!s.Line(line, 4096)) return kVaspHeaderPartial;
    // A blank line ends the head as a line that is not a count would.
    if (*SkipBlanks(line.c_str()) == '\0') return kVaspHeaderBad;
  }
  // Counts: positive whole numbers (some writers separate them with commas);
  // a species of no atoms would leave its atom lines to the next species.
  // A long list may go on in further lines of whole numbers only, up to the
  // line of the coordinate mode, which begins with a letter.
  for (;;) {
    const char *p = line.c_str();
    while ((int)h.counts.size() < VaspHeader::kMaxSpecies) {
      while (*p == ' ' || *p == '\t' || *p == ',') p++;
      // A count is a whole word of digits: "4.5" or "4a" counts no atoms.
      const char *b = p;
      while (!WordEnd(*p)) p++;
      const size_t len = static_cast<size_t>(p - b);
      if (len == 0) break;
      if (!IsNumberWord(b, len) && !IsDamagedNumber(b, len)) break;  // text after the counts
      long v;
      if (!ReadIntegerWord(b, len, v)) return kVaspHeaderBad;
      if (v <= 0 || v > (1L << 40)) return kVaspHeaderBad;
      h.counts.push_back(v);
      h.atomCount += v;
      if (h.atomCount > (1LL << 40)) return kVaspHeaderBad;
    }
    if (h.counts.empty()) return kVaspHeaderBad;
    if (!s.Line(line, 256)) return kVaspHeaderPartial;
    if (!OnlyWholeNumbers(line.c_str()) || (int)h.counts.size() >= VaspHeader::kMaxSpecies) break;
  }
  // Every atom takes a line of three numbers: at least six characters.
  const long long left = s.Remaining();
  if (left >= 0 && h.atomCount > left / 6 + 1) return kVaspHeaderBad;
  const char *mode = SkipBlanks(line.c_str());
  if (*mode == 'S' || *mode == 's') {
    h.selective = true;
    if (!s.Line(line, 256)) return kVaspHeaderPartial;
    mode = SkipBlanks(line.c_str());
  }
  h.cartesian = *mode == 'C' || *mode == 'c' || *mode == 'K' || *mode == 'k';
  return kVaspHeaderOk;
}

bool VaspAxisScales(const VaspHeader &h, double f[3]) {
  if (h.scaleCount == 3) {
    for (int i = 0; i < 3; i++) f[i] = h.scale[i];
  } else {
    double s = h.scale[0];
    if (s < 0) {
      // The cell volume: the factor that gives the lattice that volume
      // (a left-handed lattice keeps its handedness).
      const double det = std::fabs(Det3(h.lattice));
      if (!(det > 0)) return false;
      s = std::cbrt(-s / det);
    }
    f[0] = f[1] = f[2] = s;
  }
  for (int i = 0; i < 3; i++)
    if (!std::isfinite(f[i]) || !(f[i] > 0)) return false;
  const double det = Det3(h.lattice) * f[0] * f[1] * f[2];
  return std::isfinite(det) && det != 0.0;
}

bool VaspLatticeUsable(const TextScanner &s, const VaspHeader &h, const double scaled[3][3]) {
  const int k = UnusableLatticeVector(scaled);
  if (k < 0) return true;
  IO::SetLineProblem(s.LineNumberAt(h.latticeOffset) + 1 + k, "lattice vector %c is %g A long (scaled), outside %s.",
                     "abc"[k], LatticeVectorLength(scaled, k), kCellEdgeRange);
  return false;
}
