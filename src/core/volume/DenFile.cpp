#include "core/volume/DenFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/model/UnitCell.h"
#include "core/util/IO.h"
#include "core/util/LineNumbers.h"
#include "core/util/NumberWords.h"
#include "core/util/TextSource.h"
#include "core/volume/GridFile.h"
#include "core/volume/GridReaders.h"
#include "core/util/TextScanner.h"

namespace {

// Lines are read as a 256-byte line buffer would hold them.
const size_t kLineBytes = 256;

struct Point {
  long long p[3];
  float w;
};

bool Comment(const std::string &line, bool star) {
  return !line.empty() && (line[0] == '#' || (star && line[0] == '*'));
}

// Skips the comment lines and reads the title and the point count; the
// scanner then stands at the first data line.
bool ReadHead(TextScanner &s, bool star, std::string &title, long long &np) {
  std::string line;
  do {
    if (!s.Line(line, kLineBytes)) return false;
  } while (Comment(line, star));
  title = line;
  long count;
  if (!GridFileInteger(s, count, "point count") || count < 0) return false;
  // Every point needs a few characters: a count beyond the rest of the file
  // is not believed.
  const long long left = s.Remaining();
  if (left >= 0 && count > left) return false;
  np = count;
  s.SkipSpace();
  return true;
}

// The numbers of one data line, three indices and up to three values, each
// a whole word: the count read up to the first word that is missing or
// text; -1 for an index beyond the range of whole numbers, -2 for a word
// that only begins with a number ("1.5x", "2.0" for an index).
int ParseLine(const std::string &line, long long *ijk, float *u) {
  const char *at = line.c_str(), *word;
  size_t n;
  int done = 0;
  for (int k = 0; k < 3; k++, done++) {
    at = NextLineWord(at, word, n);
    if (n == 0) return done;
    long v;
    if (!ReadIntegerWord(word, n, v)) {
      if (IsIntegerWord(word, n)) return -1;
      return IsNumberWord(word, n) || IsDamagedNumber(word, n) ? -2 : done;
    }
    ijk[k] = v;
  }
  for (int k = 0; k < 3; k++, done++) {
    at = NextLineWord(at, word, n);
    if (n == 0) return done;
    double v;
    if (!ReadNumberWord(word, n, v)) return IsDamagedNumber(word, n) ? -2 : done;
    u[k] = static_cast<float>(v);
  }
  return done;
}

// Cell, counts and symmetry after the data block. Translations are grid
// points (`fractions` false) or fractions of the cell.
bool ReadSymmetry(TextScanner &s, bool fractions, UnitCell &cell, GridSymmetry &sym) {
  float lattice[6];
  for (float &c : lattice)
    if (!GridFileNumber(s, c, "cell value")) return false;
  int counts[6];
  for (int &c : counts)
    if (!GridFileInteger(s, c, "count")) return false;
  unsigned long size = 1;
  for (int k = 0; k < 3; k++) {
    if (counts[k] <= 0 || counts[k] >= (1 << 24)) return false;
    size *= (unsigned long)counts[k] + 1;
    if (size > kMaxGridValues) return false;
    sym.n[k] = counts[k];
  }
  const int nops = counts[3], ncen = counts[5];
  if (nops < 0 || nops > kMaxGridFileOps || ncen < 0 || ncen > kMaxGridFileCentrings ||
      counts[4] > 1)
    return false;
  sym.inversion = counts[4];
  auto translation = [&](int axis, long long &out) {
    if (!fractions) {
      long v;
      if (!GridFileInteger(s, v, "translation")) return false;
      out = v;
      return true;
    }
    double t;
    if (!GridFileNumber(s, t, "translation") || !(std::fabs(t) < 1e9)) return false;
    out = (long long)std::floor(sym.n[axis] * t + 0.5);
    return true;
  };
  for (int o = 0; o < nops; o++) {
    for (int i = 0; i < 9; i++) {
      long v;
      if (!GridFileInteger(s, v, "operator element")) return false;
      sym.ops.push_back(v);
    }
    for (int i = 0; i < 3; i++) {
      long long t;
      if (!translation(i, t)) return false;
      sym.ops.push_back(t);
    }
  }
  for (int c = 0; c < ncen; c++)
    for (int i = 0; i < 3; i++) {
      long long t;
      if (!translation(i, t)) return false;
      sym.centrings.push_back(t);
    }
  for (int i = 0; i < 6; i++) cell.cellParam_[i] = lattice[i];
  return true;
}

// Fills the grid from the points and hands everything to the caller.
// firstLine: the line of the first point when the points take a line each
// (for messages), else 0.
int Finish(const std::vector<Point> &points, const GridSymmetry &sym, const std::string &text,
           std::string &title, std::vector<float> &values, int *n, long firstLine) {
  unsigned long size = 1;
  for (int k = 0; k < 3; k++) size *= (unsigned long)sym.n[k] + 1;
  std::vector<float> grid(size, 0.0f);
  for (size_t k = 0; k < points.size(); k++) {
    const Point &p = points[k];
    if (!sym.Expand(p.p[0], p.p[1], p.p[2], p.w, grid, true)) {
      IO::SetLineProblem(firstLine > 0 ? firstLine + (long)k : 0,
                         "point %zu (%lld %lld %lld): its images under the symmetry operators lie beyond the "
                         "range of whole numbers.",
                         k + 1, p.p[0], p.p[1], p.p[2]);
      return -1;
    }
  }
  title = text;
  for (int k = 0; k < 3; k++) n[k] = sym.n[k];
  values.swap(grid);
  return 0;
}

// The token count of the first data line, the scanner reading the stream
// from where it stands on; `line` gets that line's number.
int TokenCount(FILE *file, long &lineNumber) {
  TextScanner s(file);
  std::string line;
  do {
    if (!s.Line(line, kLineBytes)) return -1;
  } while (Comment(line, true));
  // That line is the title; then the point count, then the first data line.
  if (!s.Line(line, kLineBytes) || !s.Line(line, kLineBytes)) return -1;
  lineNumber = s.LastLineNumber();
  int tokens = 0;
  bool inToken = false;
  for (char c : line) {
    const bool delimiter = c == ' ' || c == ',' || c == '\t' || c == '\n';
    if (!delimiter && !inToken) tokens++;
    inToken = !delimiter;
  }
  return tokens;
}

}  // namespace

int DENTokenCount(const std::string &path) {
  return ReadFromPath(path, -1, [](FILE *file) {
    long line = 0;
    return TokenCount(file, line);
  });
}

int readDENgridStream(int tokens, FILE *file, std::string &title, std::vector<float> &values, int *n,
                      UnitCell &cell) {
  TextScanner s(file);
  std::string text, line;
  long long np;
  if (!ReadHead(s, true, text, np)) return -1;
  const long long firstPoint = s.Offset();  // the points take a line each from here on
  std::vector<Point> points;
  points.reserve((size_t)std::min<long long>(np, 1 << 20));
  for (long long i = 0; i < np; i++) {
    if (!s.Line(line, kLineBytes)) return -1;
    Point p;
    float u[3] = {0, 0, 0};
    const int done = ParseLine(line, p.p, u);
    if (done == -1)
      IO::SetLineProblem(s.LastLineNumber(), "a grid index lies beyond the range of whole numbers.");
    if (done == -2) IO::SetLineProblem(s.LastLineNumber(), "a word of the line is no whole number.");
    if (done >= 0 && done < 4)
      IO::SetLineProblem(s.LastLineNumber(), "the line of a point does not give i, j, k and a value: \"%.40s\".",
                         line.c_str());
    if (done < 4) return -1;
    p.w = done == 5 ? u[0] + u[1] : u[0];
    points.push_back(p);
  }
  GridSymmetry sym;
  if (!ReadSymmetry(s, tokens != 5, cell, sym) || !sym.Fillable(np)) return -1;
  return Finish(points, sym, text, title, values, n, s.LineNumberAt(firstPoint) + 1);
}

int readDENgrid(int tokens, const std::string &path, std::string &title,
                std::vector<float> &values, int *n, UnitCell &cell) {
  return ReadFromPath(path, -3, [&](FILE *file) {
    return readDENgridStream(tokens, file, title, values, n, cell);
  });
}

int readDENgrid2Stream(FILE *file, std::string &title, std::vector<float> &values, int *n,
                       UnitCell &cell) {
  TextScanner s(file);
  std::string text;
  long long np;
  if (!ReadHead(s, false, text, np)) return -1;
  std::vector<Point> points;
  points.reserve((size_t)std::min<long long>(np, 1 << 20));
  for (long long i = 0; i < np; i++) {
    Point p;
    long ijk[3];
    if (!GridFileInteger(s, ijk[0], "grid index") || !GridFileInteger(s, ijk[1], "grid index") ||
        !GridFileInteger(s, ijk[2], "grid index") || !GridFileNumber(s, p.w, "grid value"))
      return -1;
    for (int k = 0; k < 3; k++) p.p[k] = ijk[k];
    p.w = std::fabs(p.w);
    points.push_back(p);
  }
  GridSymmetry sym;
  if (!ReadSymmetry(s, false, cell, sym) || !sym.Fillable(np)) return -1;
  return Finish(points, sym, text, title, values, n, 0);
}

int readDENgrid2(const std::string &path, std::string &title, std::vector<float> &values, int *n,
                 UnitCell &cell) {
  return ReadFromPath(path, -3,
                      [&](FILE *file) { return readDENgrid2Stream(file, title, values, n, cell); });
}

int readDENstream(FILE *file, std::string &title, std::vector<float> &values, int *n, UnitCell &cell) {
  // The first data line chooses the layout; the chosen reader then reads
  // the text again from where it started.
  const long start = std::ftell(file);
  if (start < 0) return -1;
  long line = 0;
  const int tokens = TokenCount(file, line);
  if (tokens >= 0 && tokens != 8 && !(tokens >= 4 && tokens <= 6))
    IO::SetLineProblem(line, "the first line of points holds %d words: a point takes i, j, k and one to three "
                       "values, or a line of the other layout eight words.", tokens);
  if (tokens != 8 && !(tokens >= 4 && tokens <= 6)) return -1;
  if (std::fseek(file, start, SEEK_SET) != 0) return -1;
  if (tokens == 8) return readDENgrid2Stream(file, title, values, n, cell);
  return readDENgridStream(tokens, file, title, values, n, cell);
}

int readDENfile(const std::string &path, std::string &title, std::vector<float> &values, int *n,
                UnitCell &cell) {
  return ReadFromPath(path, -1, [&](FILE *file) { return readDENstream(file, title, values, n, cell); });
}
