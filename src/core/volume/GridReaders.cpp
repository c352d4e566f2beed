#include "core/util/FileHandle.h"
#include "core/util/TextSource.h"
#include "core/volume/GridReaders.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "base/MatrixD.h"
#include "base/Vec3.h"
#include "core/model/CellEdges.h"
#include "core/model/UnitCell.h"
#include "core/model/VolData.h"
#include "core/util/IO.h"
#include "core/util/LineNumbers.h"
#include "core/util/NumberWords.h"
#include "core/util/Units.h"
#include "core/util/TextScanner.h"
#include "core/volume/VaspHeader.h"

namespace {

// Sizes a stored grid of n intervals per axis, zero-filled; false when a
// count is not positive or the grid would be too large. Nothing is allocated
// for a grid that the rest of the file is too short to fill: it needs at
// least `fileValues` more numbers, one character each at the very least.
bool SizeGrid(const int *n, std::vector<float> &values, const TextScanner &s, double fileValues) {
  unsigned long size = 1;
  for (int k = 0; k < 3; k++) {
    if (n[k] <= 0 || n[k] >= (1 << 24)) return false;
    if (__builtin_mul_overflow(size, (unsigned long)n[k] + 1, &size)) return false;
  }
  if (size > kMaxGridValues) return false;
  const long long left = s.Remaining();
  if (left >= 0 && (double)left < fileValues) return false;
  values.assign(size, 0.0f);
  return true;
}

// Lattice parameters from three cell edges (the columns of m, angstrom).
void CellFromEdges(const double m[3][3], UnitCell &cell) {
  MatrixDD M(3, 3);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) M(i, j) = m[i][j];
  M.Matrix2Cell(cell.cellParam_);
}

// Volume spanned by the three columns of m.
double CellVolume(const double m[3][3]) {
  return std::fabs(m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                   m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                   m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]));
}

// One number of a grid file (`what` names it for the message). A word
// that is no number whole ("1.2.3", "0.5x") is refused naming its line;
// the end of the file, as the end of the values.
template <typename T>
bool NumberOrProblem(TextScanner &s, T &v, const char *what) {
  if (s.Number(v)) return true;
  s.SkipSpace();
  const long long at = s.Offset();
  std::string word;
  // (at + 1: the line that holds the word's first character; at the very
  // start of a line, LineNumberAt(at) names the line that ends there.)
  if (s.Word(word, 41))
    IO::SetLineProblem(s.LineNumberAt(at + 1), "the %s %s is no number.", what, word.c_str());
  else
    IO::SetReadProblem("It ends before its last %s.", what);
  return false;
}


// One whole integer of a grid file's head, as NumberOrProblem: "2.5" or
// "4x" is refused naming its line.
template <typename T>
bool IntegerOrProblem(TextScanner &s, T &v, const char *what) {
  if (s.Integer(v)) return true;
  s.SkipSpace();
  const long long at = s.Offset();
  std::string word;
  if (s.Word(word, 41))
    IO::SetLineProblem(s.LineNumberAt(at + 1), "the %s %s is no whole number.", what, word.c_str());
  else
    IO::SetReadProblem("It ends before its last %s.", what);
  return false;
}

// Three point counts.
bool CountsOrProblem(TextScanner &s, int *points) {
  for (int k = 0; k < 3; k++)
    if (!IntegerOrProblem(s, points[k], "point count")) return false;
  return true;
}

bool GridValue(TextScanner &s, float &v) { return NumberOrProblem(s, v, "grid value"); }

unsigned long At(const int *n, long x, long y, long z) { return VolData::IndexIn(n, x, y, z); }

// Reads a VASP grid (n points per axis, x fastest) into the stored layout.
// The values come in rows of one width (as many as the first row holds);
// only the grid's last row may hold fewer, and the grid ends with a row. A
// row cut short would otherwise pull the values of the next rows, and then
// of what follows the grid (a second grid, as in a spin-polarised file),
// into the wrong points: such a grid is refused, naming the line.
bool ReadVaspRows(TextScanner &s, const int *n, std::vector<float> &values) {
  const long long total = (long long)n[0] * n[1] * n[2];
  long long done = 0, width = 0, inRow = 0;
  float v;
  for (long z = 0; z < n[2]; z++)
    for (long y = 0; y < n[1]; y++) {
      float *row = values.data() + At(n, 0, y, z);
      for (long x = 0; x < n[0]; x++) {
        if (!s.Number(v)) {
          const long long at = s.Offset();
          std::string word;
          if (s.Word(word, 41))
            IO::SetLineProblem(s.LineNumberAt(at + 1), "the grid value %s is no number.", word.c_str());
          else
            IO::SetLineProblem(s.LastLineNumber(), "the grid's values end after %lld of %lld.", done, total);
          return false;
        }
        row[x] = v;
        done++;
        inRow++;
        const bool ends = s.AtLineEnd();
        if (!ends && width > 0 && inRow >= width) {
          IO::SetLineProblem(s.LastLineNumber(), "a row of the grid holds more values than the %lld of its first row.",
                             width);
          return false;
        }
        if (!ends) continue;
        if (width == 0) width = inRow;
        if (inRow != width && done < total) {
          IO::SetLineProblem(s.LastLineNumber(),
                             "a row of the grid holds %lld values where its first row holds %lld; only the last row "
                             "may hold fewer.",
                             inRow, width);
          return false;
        }
        inRow = 0;
      }
    }
  if (inRow != 0) {
    IO::SetLineProblem(s.LastLineNumber(), "the grid's last value does not end its row.");
    return false;
  }
  return true;
}

// Point counts of a general grid (the repeated planes are in the file) as
// interval counts; false when a count is below 2.
bool GeneralCounts(const int *points, int *n) {
  for (int k = 0; k < 3; k++) {
    if (points[k] < 2) return false;
    n[k] = points[k] - 1;
  }
  return true;
}

}  // namespace

bool GridEndsOrProblem(TextScanner &s, unsigned long count) {
  s.SkipSpace();
  const long long at = s.Offset();
  std::string word;
  if (!s.Word(word, 41)) return true;
  IO::SetLineProblem(s.LineNumberAt(at + 1), "%s stands after the last of the grid's %lu values.", word.c_str(),
                     count);
  return false;
}

bool GridFileNumber(TextScanner &s, float &v, const char *what) { return NumberOrProblem(s, v, what); }
bool GridFileNumber(TextScanner &s, double &v, const char *what) { return NumberOrProblem(s, v, what); }
bool GridFileInteger(TextScanner &s, int &v, const char *what) { return IntegerOrProblem(s, v, what); }
bool GridFileInteger(TextScanner &s, long &v, const char *what) { return IntegerOrProblem(s, v, what); }

void CompleteGridBoundary(std::vector<float> &values, const int *n) {
  const long sx = n[0] + 1, sy = n[1] + 1;
  if (n[0] <= 0 || n[1] <= 0 || n[2] <= 0 || values.size() < (size_t)(sx * sy * (n[2] + 1))) return;
  for (long y = 0; y < n[1]; y++)
    for (long x = 0; x < n[0]; x++) values[At(n, x, y, n[2])] = values[At(n, x, y, 0)];
  for (long z = 0; z <= n[2]; z++)
    for (long x = 0; x < n[0]; x++) values[At(n, x, n[1], z)] = values[At(n, x, 0, z)];
  for (long z = 0; z <= n[2]; z++)
    for (long y = 0; y <= n[1]; y++) values[At(n, n[0], y, z)] = values[At(n, 0, y, z)];
}

// ---------------------------------------------------------------- cube

namespace {

// A line of the cube head: a whole count and three numbers, each a whole
// word ("0.5.1" or "2.0x" is none; the writers may put more after them).
// False, naming the line, otherwise.
bool CubeHeadLine(TextScanner &s, long &count, double *v) {
  std::string line;
  if (!s.Line(line, 256)) return false;
  const char *p = line.c_str();
  for (int k = 0; k < 4; k++) {
    while (*p == ' ' || *p == '\t') p++;
    const char *b = p;
    while (*p && *p != ' ' && *p != '\t') p++;
    const size_t n = static_cast<size_t>(p - b);
    double x = 0.0;
    const bool ok = k == 0 ? ReadIntegerWord(b, n, count) : ReadNumberWord(b, n, x) && std::isfinite(x);
    if (!ok) {
      IO::SetLineProblem(s.LastLineNumber(), "the head line does not begin with a count and three numbers (\"%.40s\").",
                         std::string(b, n).c_str());
      return false;
    }
    if (k > 0) v[k - 1] = x;
  }
  return true;
}

}  // namespace

bool ReadCubeHeader(TextScanner &s, CubeHeader &h) {
  if (!s.Line(h.title) || !s.SkipLine()) return false;
  if (!CubeHeadLine(s, h.natoms, h.origin)) return false;
  if (h.natoms < -(1L << 40) || h.natoms > (1L << 40)) return false;
  for (int k = 0; k < 3; k++) {
    long c;
    double v[3];
    if (!CubeHeadLine(s, c, v)) return false;
    if (c == 0 || std::labs(c) >= (1 << 24)) return false;
    h.counts[k] = c;
    for (int i = 0; i < 3; i++) h.step[k][i] = v[i];
  }
  return true;
}

int readCUBEgridStream(FILE *file, std::string &title, std::vector<float> &values, int *n,
                       UnitCell &cell) {
  TextScanner s(file);
  CubeHeader h;
  if (!ReadCubeHeader(s, h)) return -1;
  title = h.title;
  const long natoms = h.natoms;
  // Each axis: a point count and a step vector, in Bohr for a positive
  // count and in angstrom for a negative one; the cell edge is count x step.
  double edge[3][3];
  int counts[3];
  for (int k = 0; k < 3; k++) {
    const long c = h.counts[k];
    const double scale = c > 0 ? c * units::kBohr : (double)-c;
    counts[k] = (int)std::labs(c);
    for (int i = 0; i < 3; i++) edge[i][k] = h.step[k][i] * scale;
  }
  // The box the grid fills is the cell: its edges are lengths a cell can
  // have (axis lines 4 to 6).
  const int bad = UnusableLatticeVector(edge);
  if (bad >= 0) {
    IO::SetLineProblem(4 + bad, "the grid's edge %c is %g A long, outside %s.", "abc"[bad],
                       LatticeVectorLength(edge, bad), kCellEdgeRange);
    return -1;
  }
  int nn[3] = {counts[0], counts[1], counts[2]};
  // The atom lines.
  if (std::labs(natoms) > (1L << 28)) return -1;
  for (long a = 0; a < std::labs(natoms); a++)
    if (!s.SkipLine()) return -1;
  // A negative atom count: the values are those of orbitals, whose count and
  // numbers follow the atoms (over more lines where there are many), and
  // every point gives one value of each orbital in turn. The first
  // orbital's values are read.
  long orbitals = 1;
  std::vector<long> numbers;
  if (natoms < 0) {
    s.SkipSpace();
    const long long at = s.Offset();
    if (!GridFileInteger(s, orbitals, "grid's orbital count")) return -1;
    if (orbitals < 1 || orbitals >= (1L << 20)) {
      IO::SetLineProblem(s.LineNumberAt(at + 1), "the grid's orbital count %ld is no count of orbitals (1 or more).",
                         orbitals);
      return -1;
    }
    numbers.resize(static_cast<size_t>(orbitals));
    for (long &number : numbers)
      if (!GridFileInteger(s, number, "grid's orbital number")) return -1;
  }
  std::vector<float> grid;
  if (!SizeGrid(nn, grid, s, (double)nn[0] * nn[1] * nn[2] * (double)orbitals)) return -1;
  // z fastest in the file.
  float v;
  for (long x = 0; x < nn[0]; x++)
    for (long y = 0; y < nn[1]; y++)
      for (long z = 0; z < nn[2]; z++) {
        if (!GridValue(s, v)) return -1;
        grid[At(nn, x, y, z)] = v;
        for (long k = 1; k < orbitals; k++)
          if (!GridValue(s, v)) return -1;
      }
  // The values end the file: one more than the counts take means a value
  // too many somewhere, and every value after it one point off.
  s.SkipSpace();
  if (!s.AtEnd()) {
    const long long at = s.Offset();
    std::string word;
    s.Word(word, 41);
    IO::SetLineProblem(s.LineNumberAt(at),
                       "the grid holds more than the %d x %d x %d values of its counts (\"%s\" after the last).",
                       nn[0], nn[1], nn[2], word.c_str());
    return -1;
  }
  if (orbitals > 1) {
    std::string list;
    for (size_t k = 0; k < numbers.size() && k < 10; k++) list += (k ? ", " : "") + std::to_string(numbers[k]);
    if (numbers.size() > 10) list += ", ...";
    IO::Printf("The cube file holds the values of %ld orbitals (%s): those of the first, orbital %ld, are read.\n",
               orbitals, list.c_str(), numbers[0]);
  }
  CompleteGridBoundary(grid, nn);
  CellFromEdges(edge, cell);
  values.swap(grid);
  for (int k = 0; k < 3; k++) n[k] = nn[k];
  return 0;
}

int readCUBEgrid(const std::string &path, std::string &title, std::vector<float> &values, int *n,
                 UnitCell &cell) {
  return ReadFromPath(path, -3, [&](FILE *file) { return readCUBEgridStream(file, title, values, n, cell); });
}

// ---------------------------------------------------------------- VASP

int readVASPgridStream(FILE *file, std::string &title, std::vector<float> &values, int *n,
                       UnitCell &cell, int volumeFlag) {
  TextScanner s(file);
  VaspHeader h;
  if (ReadVaspHeader(s, h) != kVaspHeaderOk) return -1;
  title = h.title;
  double axis[3];
  if (!VaspAxisScales(h, axis)) return -1;
  double lat[3][3];  // columns: the three lattice vectors
  for (int k = 0; k < 3; k++)
    for (int i = 0; i < 3; i++) lat[i][k] = h.lattice[i][k] * axis[i];
  if (!VaspLatticeUsable(s, h, lat)) return -1;
  for (long long a = 0; a < h.atomCount; a++)
    if (!s.SkipLine()) return -1;
  int nn[3];
  if (!CountsOrProblem(s, nn)) return -1;
  std::vector<float> grid;
  if (!SizeGrid(nn, grid, s, (double)nn[0] * nn[1] * nn[2])) return -1;
  if (!ReadVaspRows(s, nn, grid)) return -1;
  if (volumeFlag) {
    const double V = CellVolume(lat);
    if (V > 0) {
      const double div = V / units::kBohr3;
      for (float &v : grid) v = (float)(v / div);
    }
  }
  CompleteGridBoundary(grid, nn);
  CellFromEdges(lat, cell);
  values.swap(grid);
  for (int k = 0; k < 3; k++) n[k] = nn[k];
  return 0;
}

int readVASPgrid(const std::string &path, std::string &title, std::vector<float> &values, int *n,
                 UnitCell &cell, int volumeFlag) {
  return ReadFromPath(path, -3, [&](FILE *file) { return readVASPgridStream(file, title, values, n, cell, volumeFlag); });
}

// ---------------------------------------------------------------- XSF

namespace {

// A line of no words, or a comment (its first word begins with "#").
bool BlankOrCommentLine(const std::string &line) {
  const size_t b = line.find_first_not_of(" \t\r");
  return b == std::string::npos || line[b] == '#';
}

// The next line of an XSF file that is neither blank nor a comment: the
// format is free, such lines may stand anywhere in a block's head.
bool XsfDataLine(TextScanner &s, std::string &line) {
  while (s.Line(line, 256))
    if (!BlankOrCommentLine(line)) return true;
  return false;
}

// Three numbers of a line of the data grid's head, and nothing after them
// (`what` names them); false, naming the line, otherwise.
template <typename T>
bool XsfHeadLine(TextScanner &s, T *v, const char *what) {
  std::string line, bad;
  if (!XsfDataLine(s, line)) {
    IO::SetReadProblem("It ends before the data grid's %s.", what);
    return false;
  }
  const char *rest = nullptr, *word = nullptr;
  size_t n = 0;
  bool whole;
  if (std::is_integral<T>::value) {
    int k[3];
    whole = ReadLineIntegers(line.c_str(), k, 3, &bad, &rest) == 3;
    for (int i = 0; whole && i < 3; i++) v[i] = static_cast<T>(k[i]);
  } else {
    double x[3];
    whole = ReadLineNumbers(line.c_str(), x, 3, &bad, NumberForm::kDecimal, &rest) == 3;
    for (int i = 0; whole && i < 3; i++) v[i] = static_cast<T>(x[i]);
  }
  if (whole) NextLineWord(rest, word, n);
  if (whole && n == 0) return true;
  IO::SetLineProblem(s.LastLineNumber(), "the data grid's %s are not a line of three numbers (\"%.40s\").", what,
                     line.c_str());
  return false;
}

}  // namespace

int readXSFgridStream(FILE *file, std::string &title, std::vector<float> &values, int *n,
                      UnitCell &cell, float *origin) {
  TextScanner s(file);
  std::string line;
  for (;;) {
    if (!s.Line(line, 80)) return -1;
    if (line.find("BEGIN_BLOCK_DATAGRID") != std::string::npos) break;
  }
  // The block's name and the line that begins the grid.
  if (!XsfDataLine(s, line) || !XsfDataLine(s, line)) return -1;
  int points[3];
  double o[3], m[3][3], span[3];
  if (!XsfHeadLine(s, points, "point counts") || !XsfHeadLine(s, o, "origin")) return -1;
  long vectorLines[3];
  for (int k = 0; k < 3; k++) {
    if (!XsfHeadLine(s, span, "spanning vectors")) return -1;
    for (int i = 0; i < 3; i++) m[i][k] = span[i];
    vectorLines[k] = s.LastLineNumber();
  }
  // The spanning vectors are the cell: each of a length a cell edge can
  // have, or refused on its own line.
  const int bad = UnusableLatticeVector(m);
  if (bad >= 0) {
    IO::SetLineProblem(vectorLines[bad], "the grid's spanning vector %c is %g A long, outside %s.", "abc"[bad],
                       LatticeVectorLength(m, bad), kCellEdgeRange);
    return -1;
  }
  int nn[3];
  if (!GeneralCounts(points, nn)) return -1;
  std::vector<float> grid;
  if (!SizeGrid(nn, grid, s, (double)points[0] * points[1] * points[2])) return -1;
  for (float &v : grid)
    if (!GridValue(s, v)) return -1;
  // The grid ends with its own mark (END_DATAGRID_3D): a value where the
  // mark belongs means a grid of more values than its counts, read shifted.
  {
    s.SkipSpace();
    const long long at = s.Offset();
    std::string word;
    if (!s.Word(word, 41)) {
      IO::SetReadProblem("Its data grid does not end with END_DATAGRID_3D.");
      return -1;
    }
    if (word.compare(0, 12, "END_DATAGRID") != 0) {
      IO::SetLineProblem(s.LineNumberAt(at),
                         "the data grid holds more than the %d x %d x %d values of its counts (\"%s\" where "
                         "END_DATAGRID_3D belongs).",
                         points[0], points[1], points[2], word.c_str());
      return -1;
    }
  }

  title = "XCrySDen XSF file";
  CellFromEdges(m, cell);
  // The origin in fractional coordinates, negated, places the grid; the
  // first spanning vector and the normal of the first two orient the phase.
  MatrixDD M(3, 3);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) M(i, j) = m[i][j];
  int info = 0;
  M.Inverse(&info);
  if (info == 0) {
    for (int i = 0; i < 3; i++) {
      double t = 0;
      for (int j = 0; j < 3; j++) t += M(i, j) * o[j];
      cell.layerPoint_[i] = (float)-t;
    }
  }
  const double a[3] = {m[0][0], m[1][0], m[2][0]}, b[3] = {m[0][1], m[1][1], m[2][1]};
  const double axb[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  for (int i = 0; i < 3; i++) {
    cell.layerRefAxis_[i] = (float)a[i];
    cell.layerRefUp_[i] = (float)axb[i];
  }
  if (origin)
    for (int i = 0; i < 3; i++) origin[i] = (float)o[i];
  values.swap(grid);
  for (int k = 0; k < 3; k++) n[k] = nn[k];
  return 0;
}

int readXSFgrid(const std::string &path, std::string &title, std::vector<float> &values, int *n,
                UnitCell &cell, float *origin) {
  return ReadFromPath(path, -3, [&](FILE *file) { return readXSFgridStream(file, title, values, n, cell, origin); });
}

// ---------------------------------------------------------------- CASTEP

int readCASTEP_CHGStream(FILE *file, std::string &title, std::vector<float> &values,
                         int *n, UnitCell &cell) {
  TextScanner s(file);
  if (!s.SkipLine()) return -1;
  // The list "i j k value", indices from 1 (a spin density gives a second
  // value after the first). The head is the first line, or, in a file that
  // has the mark, every line up to and including the one that begins with
  // "END header"; every line after it that is not blank is a row, read
  // whole or refused naming its line. Whether the file has the mark is
  // known only at the mark: until then the rows read are kept, and the
  // first line that is no row is remembered, both given up at the mark.
  struct Point {
    int i, j, k;
    float v;
  };
  std::vector<Point> list;
  std::string line;
  bool marked = false;
  long badLine = 0;
  std::string bad;
  int nn[3] = {0, 0, 0};
  // The values of a row (the charge, or the charge and the spin density):
  // as many as the head's count of spins says ("2   ! nspins"), or else as
  // the first row gives; every row gives as many.
  int width = 0, spins = 0;
  while (s.Line(line, 120)) {
    int ijk[3];
    float values[2];
    std::string word40;
    const char *rest = line.c_str(), *word;
    size_t n;
    int count = 0;
    bool row = ReadLineIntegers(rest, ijk, 3, &word40, &rest) == 3 &&
               (count = ReadLineNumbers(rest, values, 2, &word40, NumberForm::kDecimal, &rest)) >= 1 &&
               word40.empty() && (NextLineWord(rest, word, n), n == 0);
    // A point outside the grid's indices is no row either.
    for (int k = 0; row && k < 3; k++) row = ijk[k] >= 1 && ijk[k] < (1 << 20);
    if (!row) {
      const char *first = NextLineWord(line.c_str(), word, n);
      if (n == 0) continue;  // a blank line
      const char *second;
      size_t m;
      const char *afterSecond = NextLineWord(first, second, m);
      if (!marked && m == 1 && *second == '!') {
        const char *third;
        size_t t;
        NextLineWord(afterSecond, third, t);
        long count = 0;
        if (t >= 6 && std::strncmp(third, "nspins", 6) == 0 && ReadIntegerWord(word, n, count) &&
            (count == 1 || count == 2))
          spins = static_cast<int>(count);
      }
      if (!marked && n == 3 && std::strncmp(word, "END", 3) == 0 && m >= 6 && std::strncmp(second, "header", 6) == 0) {
        // The head ends here: what came before it was head too.
        marked = true;
        list.clear();
        nn[0] = nn[1] = nn[2] = 0;
        badLine = 0;
        width = spins;
        continue;
      }
      if (marked) {
        IO::SetLineProblem(s.LastLineNumber(), "the row \"%.40s\" is no grid point \"i j k value\".",
                           word40.empty() ? line.c_str() : word40.c_str());
        return -1;
      }
      if (badLine == 0) {
        badLine = s.LastLineNumber();
        IO::Sprintf(bad, "the row \"%.40s\" is no grid point \"i j k value\".",
                    word40.empty() ? line.c_str() : word40.c_str());
      }
      continue;
    }
    if (width == 0) width = count;
    if (count != width) {
      // A row of another width than the first, after the mark or in a file
      // with no mark, where the head is the first line alone.
      std::string problem;
      IO::Sprintf(problem, "the row \"%.40s\" gives %d values after i j k, where the rows of the file give %d.",
                  line.c_str(), count, width);
      if (marked) {
        IO::SetLineProblem(s.LastLineNumber(), "%s", problem.c_str());
        return -1;
      }
      if (badLine == 0) {
        badLine = s.LastLineNumber();
        bad = problem;
      }
      continue;
    }
    Point p;
    p.i = ijk[0];
    p.j = ijk[1];
    p.k = ijk[2];
    p.v = values[0];
    list.push_back(p);
    nn[0] = std::max(nn[0], p.i);
    nn[1] = std::max(nn[1], p.j);
    nn[2] = std::max(nn[2], p.k);
  }
  // Without the mark the head was the first line alone.
  if (badLine > 0) {
    IO::SetLineProblem(badLine, "%s", bad.c_str());
    return -1;
  }
  if ((long)nn[0] * nn[1] * nn[2] == 0) return -1;
  // A list names every point of its grid; one that names a small part of
  // what its largest indices span is not a grid to allocate for.
  if ((double)nn[0] * nn[1] * nn[2] > 8.0 * (double)list.size() + 64) return -1;
  std::vector<float> grid;
  if (!SizeGrid(nn, grid, s, 0)) return -1;
  // Each point goes where its indices put it, so a list in any order, or
  // one with points left out, still lands in the right places.
  for (const Point &p : list) grid[At(nn, p.i - 1, p.j - 1, p.k - 1)] = p.v;
  CompleteGridBoundary(grid, nn);
  title.clear();
  (void)cell;
  values.swap(grid);
  for (int k = 0; k < 3; k++) n[k] = nn[k];
  return 0;
}

int readCASTEP_CHG(const std::string &path, std::string &title, std::vector<float> &values,
                   int *n, UnitCell &cell) {
  return ReadFromPath(path, -3, [&](FILE *file) { return readCASTEP_CHGStream(file, title, values, n, cell); });
}

// ---------------------------------------------------------------- general grids, z fastest

namespace {

// Reads a general grid that the file lists with z fastest, then y, then x.
bool ReadGeneralZFastest(TextScanner &s, const int *nn, std::vector<float> &grid) {
  const long cx = nn[0] + 1, cy = nn[1] + 1, cz = nn[2] + 1;
  float v;
  for (long x = 0; x < cx; x++)
    for (long y = 0; y < cy; y++)
      for (long z = 0; z < cz; z++) {
        if (!GridValue(s, v)) return false;
        grid[x + cx * (y + cy * z)] = v;
      }
  return true;
}

}  // namespace

int readWIEN2KgridStream(FILE *file, std::string &title, std::vector<float> &values,
                         int *n, UnitCell &cell) {
  TextScanner s(file);
  std::string word;
  if (!s.Word(word, 80)) return -1;
  const int mode = word.find("free") != std::string::npos ? 1 : 0;
  IO::Printf("Mode = %i\n", mode);
  float p[6];
  for (int i = 0; i < 6; i++)
    if (!NumberOrProblem(s, p[i], "cell value")) return -1;
  int points[3];
  if (!CountsOrProblem(s, points)) return -1;
  for (int i = 0; i < 3; i++)
    if (!NumberOrProblem(s, p[i], "cell value")) return -1;
  int nn[3];
  if (!GeneralCounts(points, nn)) return -1;
  std::vector<float> grid;
  if (!SizeGrid(nn, grid, s, (double)points[0] * points[1] * points[2])) return -1;
  if (!ReadGeneralZFastest(s, nn, grid) ||
      !GridEndsOrProblem(s, (unsigned long)points[0] * points[1] * points[2]))
    return -1;
  title = "WIEN2K file";
  for (int i = 0; i < 3; i++) cell.cellParam_[i] = (float)(p[i] * units::kBohr);
  for (int i = 3; i < 6; i++) cell.cellParam_[i] = mode == 1 ? 90.0f : p[i];
  values.swap(grid);
  for (int k = 0; k < 3; k++) n[k] = nn[k];
  return 0;
}

int readWIEN2Kgrid(const std::string &path, std::string &title, std::vector<float> &values,
                   int *n, UnitCell &cell) {
  return ReadFromPath(path, -3, [&](FILE *file) { return readWIEN2KgridStream(file, title, values, n, cell); });
}

bool ReadMmpHeader(TextScanner &s, MmpHeader &h) {
  std::string line;
  if (!s.Line(h.title)) return false;
  // Whole words: "2.5" is no count, "0.5x" no step.
  std::string bad;
  const char *what = "point counts";
  bool ok = s.Line(line, 80) && ReadLineIntegers(line.c_str(), h.points, 3, &bad) == 3;
  if (ok) {
    what = "origin";
    ok = s.Line(line, 80) && ReadLineNumbers(line.c_str(), h.origin, 3, &bad) == 3;
  }
  if (ok) {
    what = "steps";
    ok = s.Line(line, 80) && ReadLineNumbers(line.c_str(), h.step, 3, &bad) == 3;
  }
  if (!ok && !bad.empty()) IO::SetLineProblem(s.LastLineNumber(), "the %s hold \"%s\", no number.", what, bad.c_str());
  else if (!ok && !s.AtEnd()) IO::SetLineProblem(s.LastLineNumber(), "the %s are fewer than three.", what);
  return ok;
}

int readMMPgridStream(FILE *file, std::string &title, std::vector<float> &values, int *n,
                      UnitCell &cell) {
  TextScanner s(file);
  MmpHeader h;
  if (!ReadMmpHeader(s, h)) return -1;
  const std::string &t = h.title;
  const int *points = h.points;
  const float *step = h.step;
  int nn[3];
  if (!GeneralCounts(points, nn)) return -1;
  std::vector<float> grid;
  if (!SizeGrid(nn, grid, s, (double)points[0] * points[1] * points[2])) return -1;
  if (!ReadGeneralZFastest(s, nn, grid)) return -1;
  title = t;
  for (int i = 0; i < 3; i++) {
    cell.cellParam_[i] = points[i] * step[i];
    cell.cellParam_[i + 3] = 90.0f;
  }
  values.swap(grid);
  for (int k = 0; k < 3; k++) n[k] = nn[k];
  return 0;
}

int readMMPgrid(const std::string &path, std::string &title, std::vector<float> &values, int *n,
                UnitCell &cell) {
  return ReadFromPath(path, -3, [&](FILE *file) { return readMMPgridStream(file, title, values, n, cell); });
}

// ---------------------------------------------------------------- X-PLOR

namespace {

bool WholeInteger(const std::string &word) {
  size_t p = word.size() > 1 && (word[0] == '-' || word[0] == '+') ? 1 : 0;
  if (p == word.size()) return false;
  for (; p < word.size(); p++)
    if (word[p] < '0' || word[p] > '9') return false;
  return true;
}

}  // namespace

int readXPLORgridStream(FILE *file, std::string &title, std::vector<float> &values, int *n,
                        UnitCell &cell) {
  TextScanner s(file);
  if (!s.SkipLine()) return -1;
  // The title count, then that many title lines; the last one is kept.
  int ntitle;
  if (!IntegerOrProblem(s, ntitle, "title count") || ntitle < 0 || ntitle > 10000) return -1;
  s.SkipLine();
  std::string t;
  for (int i = 0; i < ntitle; i++)
    if (!s.Line(t)) return -1;
  // Title lines are records of a fixed width (80 characters, or more) that
  // writers pad with blanks: the padding is no part of the title, which
  // names the grid in lists and messages.
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r')) t.pop_back();
  int h[9];
  for (int &v : h)
    if (!IntegerOrProblem(s, v, "index")) return -1;
  float p[6];
  for (float &v : p)
    if (!NumberOrProblem(s, v, "cell value")) return -1;
  s.SkipSpace();
  if (!s.SkipLine()) return -1;  // the axis order, "ZYX"
  int nn[3] = {h[0], h[3], h[6]};
  const int lo[3] = {h[1], h[4], h[7]}, hi[3] = {h[2], h[5], h[8]};
  double count = 1;
  for (int k = 0; k < 3; k++) {
    if (hi[k] < lo[k] || (double)hi[k] - lo[k] >= (1 << 24)) return -1;
    count *= (double)hi[k] - lo[k] + 1;
  }
  std::vector<float> grid;
  if (!SizeGrid(nn, grid, s, count)) return -1;
  // Indices wrap periodically onto 0 .. n-1, so a map indexed 1 .. n puts
  // its last plane at 0; the repeated planes are completed afterwards.
  auto wrap = [](long k, long m) { return ((k % m) + m) % m; };
  for (long z = lo[2]; z <= hi[2]; z++) {
    // Each section opens with its number, a word of digits alone: where a
    // value stands instead, the file holds more (or fewer) values per
    // section than its index ranges say.
    std::string section;
    if (!s.Word(section, 32) || !WholeInteger(section)) return -1;
    const long pz = wrap(z, nn[2]);
    for (long y = lo[1]; y <= hi[1]; y++) {
      const long py = wrap(y, nn[1]);
      for (long x = lo[0]; x <= hi[0]; x++) {
        float v;
        if (!GridValue(s, v)) return -1;
        grid[At(nn, wrap(x, nn[0]), py, pz)] = v;
      }
    }
  }
  CompleteGridBoundary(grid, nn);
  title = t;
  for (int i = 0; i < 6; i++) cell.cellParam_[i] = p[i];
  values.swap(grid);
  for (int k = 0; k < 3; k++) n[k] = nn[k];
  return 0;
}

int readXPLORgrid(const std::string &path, std::string &title, std::vector<float> &values, int *n,
                  UnitCell &cell) {
  return ReadFromPath(path, -3, [&](FILE *file) { return readXPLORgridStream(file, title, values, n, cell); });
}

// ---------------------------------------------------------------- ".fou"

int readFOUgridStream(FILE *file, std::string &title, std::vector<float> &values, int *n,
                      UnitCell &cell) {
  TextScanner s(file);
  for (int i = 0; i < 15; i++)
    if (!s.SkipLine()) return -1;
  float p[6];
  for (float &v : p)
    if (!NumberOrProblem(s, v, "cell value")) return -1;
  s.SkipSpace();
  for (int i = 0; i < 14; i++)
    if (!s.SkipLine()) return -1;
  int points[3];
  if (!CountsOrProblem(s, points)) return -1;
  s.SkipSpace();
  int nn[3];
  if (!GeneralCounts(points, nn)) return -1;
  std::vector<float> grid;
  if (!SizeGrid(nn, grid, s, (double)points[0] * points[1] * points[2])) return -1;
  const long cx = points[0], cy = points[1];
  std::string line, bad;
  for (long z = 0; z < points[2]; z++) {
    if (!s.SkipLine() || !s.SkipLine()) return -1;
    for (long x = 0; x < cx; x++)
      for (long y = 0; y < cy; y++) {
        // One value a line, a whole number ("2.0.7" or "5.0abc" is none).
        if (!s.Line(line, 256)) {
          IO::SetReadProblem("It ends before its last grid value.");
          return -1;
        }
        float v;
        const char *rest = nullptr;
        if (ReadLineNumbers(line.c_str(), &v, 1, &bad, NumberForm::kDecimal, &rest) != 1) {
          if (bad.empty())
            IO::SetLineProblem(s.LastLineNumber(), "the line of a grid value is blank.");
          else
            IO::SetLineProblem(s.LastLineNumber(), "the grid value \"%s\" is no number.", bad.c_str());
          return -1;
        }
        const char *more = nullptr;
        size_t moreLength = 0;
        if (rest) NextLineWord(rest, more, moreLength);
        if (moreLength > 0) {
          IO::SetLineProblem(s.LastLineNumber(), "the line of a grid value holds more: \"%.*s\".",
                             static_cast<int>(std::min<size_t>(moreLength, 40)), more);
          return -1;
        }
        grid[x + cx * (y + cy * z)] = v;
      }
  }
  title = "3D Fourier Map";
  for (int i = 0; i < 3; i++) {
    cell.cellParam_[i] = p[i];
    // The file's angles are radians in single precision; so is the product.
    cell.cellParam_[i + 3] = p[i + 3] * static_cast<float>(kRadToDeg);
  }
  values.swap(grid);
  for (int k = 0; k < 3; k++) n[k] = nn[k];
  return 0;
}

int readFOUgrid(const std::string &path, std::string &title, std::vector<float> &values, int *n,
                UnitCell &cell) {
  return ReadFromPath(path, -3, [&](FILE *file) { return readFOUgridStream(file, title, values, n, cell); });
}

// ---------------------------------------------------------------- DVXa

int readDVXAgridStream(FILE *file, std::string &title, std::vector<float> &values, int *n,
                       UnitCell &cell) {
  TextScanner s(file);
  int points[3];
  float abc[3];
  if (!CountsOrProblem(s, points)) return -1;
  for (float &v : abc)
    if (!NumberOrProblem(s, v, "cell value")) return -1;
  int nn[3];
  if (!GeneralCounts(points, nn)) return -1;
  std::vector<float> grid;
  if (!SizeGrid(nn, grid, s, (double)points[0] * points[1] * points[2])) return -1;
  for (float &v : grid)  // x fastest, z slowest
    if (!GridValue(s, v)) return -1;
  if (!GridEndsOrProblem(s, grid.size())) return -1;
  title = "DVXa file";
  for (int i = 0; i < 3; i++) {
    cell.cellParam_[i] = abc[i] * units::kBohrSingle;
    cell.cellParam_[i + 3] = 90.0f;
  }
  values.swap(grid);
  for (int k = 0; k < 3; k++) n[k] = nn[k];
  return 0;
}

int readDVXAgrid(const std::string &path, std::string &title, std::vector<float> &values, int *n,
                 UnitCell &cell) {
  return ReadFromPath(path, -3, [&](FILE *file) { return readDVXAgridStream(file, title, values, n, cell); });
}
