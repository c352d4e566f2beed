/*
 * Reads and writes grids as text: a title line, six cell values, three counts, then the values
 * with x outermost and z innermost. The two readers share the header and size checks but count
 * differently: read3EDstream expects the repeated boundary points in the file, while readGRDstream
 * expects them left out and completes them itself. Both return the same layout, with n holding
 * intervals and the values one point more per axis. The caller's title, cell, counts and values
 * change only once the whole file has been accepted.
 */
#include "core/util/TextSource.h"
#include "core/volume/TextGrid.h"

#include <memory>

#include "core/model/Crystal.h"
#include "core/model/UnitCell.h"
#include "core/model/VolData.h"
#include "core/util/IO.h"
#include "core/volume/GridFile.h"
#include "core/volume/GridReaders.h"
#include "core/util/TextScanner.h"

namespace {

// Title, lattice parameters and the three counts of either form.
// `countsLine` gets the line of the last count, for messages.
bool ReadHeader(TextScanner &s, std::string &title, float *lattice, int *counts, long &countsLine) {
  if (!s.Line(title)) return false;
  for (int i = 0; i < 6; i++)
    if (!GridFileNumber(s, lattice[i], "cell value")) return false;
  for (int k = 0; k < 3; k++)
    if (!GridFileInteger(s, counts[k], "point count")) return false;
  // Must be taken right after the last count, before reading on moves the offset.
  countsLine = s.LineNumberAt(s.Offset());
  return true;
}

// The counts give no grid the file can hold: refused, naming their line.
int CountsRefused(long line, const int *counts, int least) {
  IO::SetLineProblem(line,
                     "the point counts %d %d %d give no grid: each must be at least %d, and the file must hold "
                     "all of its values.",
                     counts[0], counts[1], counts[2], least);
  return -1;
}

// Product of the counts when each is at least `least`, the grid is not too
// large and the rest of the file can hold `listed` numbers; else 0.
unsigned long CheckedSize(const long *points, int least, const TextScanner &s, double listed) {
  unsigned long size = 1;
  for (int k = 0; k < 3; k++) {
    // The limit is 16777216 points per axis. The running product is tested after each factor, so a
    // huge grid is refused before any memory is reserved for it.
    if (points[k] < least || points[k] > (1 << 24)) return 0;
    size *= (unsigned long)points[k];
    if (size > kMaxGridValues) return 0;
  }
  const long long left = s.Remaining();
  // A listed value takes at least one character, so a million values cannot fit in fewer than a
  // million remaining ones. A negative remainder skips this test.
  if (left >= 0 && (double)left < listed) return 0;
  return size;
}

}  // namespace

bool WriteGridText(FILE *f, Crystal &phase, bool withRepeat) {
  const VolData *vol = phase.volData_.get();
  if (!vol || !vol->HasData() || vol->data_.size() != vol->ExpectedSize()) return false;
  const float *c = phase.cell_.cellParam_;
  std::fprintf(f, "%s\n", phase.title_.c_str());
  std::fprintf(f, "%8.5f %8.5f %8.5f %8.4f %8.4f %8.4f\n", c[0], c[1], c[2], c[3], c[4], c[5]);
  // With the repeat, 40 intervals are written as 41 points, the last one being the boundary point.
  const int extra = withRepeat ? 1 : 0;
  const int nx = vol->n_[0] + extra, ny = vol->n_[1] + extra, nz = vol->n_[2] + extra;
  std::fprintf(f, "%5i %5i %5i\n", nx, ny, nz);
  for (int x = 0; x < nx; x++)
    for (int y = 0; y < ny; y++) {
      for (int z = 0; z < nz; z++) {
        std::fprintf(f, "%14E ", vol->data_[vol->Index(x, y, z)]);
        // Lines break after every six values and again after each run of z, so 7 values take two
        // lines.
        if ((z + 1) % 6 == 0) std::fputc('\n', f);
      }
      std::fputc('\n', f);
    }
  // The stream's error flag stays set once raised, so a single test covers the writes above.
  return !std::ferror(f);
}

int exportGridTextFile(const std::string &path, Crystal &phase) {
  // The repeat is always written, matching the counts read3EDstream expects.
  return ExportGridWith(
      path, phase, [](FILE *f, Crystal &c, int) { return WriteGridText(f, c, true); }, 0);
}

int read3EDstream(FILE *file, std::string &title, std::vector<float> &values, int *n,
                  UnitCell &cell) {
  TextScanner s(file);
  std::string text;
  float lattice[6];
  int counts[3];
  long countsLine = 0;
  if (!ReadHeader(s, text, lattice, counts, countsLine)) return -1;
  const long points[3] = {counts[0], counts[1], counts[2]};
  // At least 2 points per axis are needed, as one of them is the repeat. The product is formed in
  // double, so large counts cannot overflow it.
  const unsigned long size = CheckedSize(points, 2, s, (double)points[0] * points[1] * points[2]);
  if (size == 0) return CountsRefused(countsLine, counts, 2);
  // The file runs fastest along z but storage runs fastest along x: with counts 3 4 5, point (1,
  // 2, 3) goes to 1 + 3 * (2 + 4 * 3) = 43.
  std::vector<float> grid(size, 0.0f);
  // x outermost, z innermost; the file's point counts are the stored layout.
  for (long x = 0; x < points[0]; x++)
    for (long y = 0; y < points[1]; y++)
      for (long z = 0; z < points[2]; z++)
        if (!GridFileNumber(s, grid[(size_t)(x + points[0] * (y + points[1] * z))], "grid value")) return -1;
  if (!GridEndsOrProblem(s, size)) return -1;
  title = text;
  for (int i = 0; i < 6; i++) cell.cellParam_[i] = lattice[i];
  for (int k = 0; k < 3; k++) n[k] = counts[k] - 1;
  values.swap(grid);
  return 0;
}

int read3EDgrid(const std::string &path, std::string &title, std::vector<float> &values, int *n,
                UnitCell &cell) {
  return ReadFromPath(path, -3, [&](FILE *file) { return read3EDstream(file, title, values, n, cell); });
}

int readGRDstream(FILE *file, std::string &title, std::vector<float> &values, int *n,
                  UnitCell &cell) {
  TextScanner s(file);
  std::string text;
  float lattice[6];
  int m[3];
  long countsLine = 0;
  if (!ReadHeader(s, text, lattice, m, countsLine)) return -1;
  // Widened to long before adding, and one larger per axis than the file's counts to leave room
  // for the boundary.
  const long points[3] = {(long)m[0] + 1, (long)m[1] + 1, (long)m[2] + 1};
  if (m[0] < 1 || m[1] < 1 || m[2] < 1) return CountsRefused(countsLine, m, 1);
  // The stored size and the listed number differ here: counts 2 2 2 store 27 points but list 8
  // values.
  const unsigned long size = CheckedSize(points, 2, s, (double)m[0] * m[1] * m[2]);
  if (size == 0) return CountsRefused(countsLine, m, 1);
  std::vector<float> grid(size, 0.0f);
  for (long x = 0; x < m[0]; x++)
    for (long y = 0; y < m[1]; y++)
      for (long z = 0; z < m[2]; z++)
        if (!GridFileNumber(s, grid[(size_t)(x + points[0] * (y + points[1] * z))], "grid value")) return -1;
  if (!GridEndsOrProblem(s, (unsigned long)m[0] * m[1] * m[2])) return -1;
  // Runs only after all values are in, since the boundary points, still 0 until now, depend on
  // them.
  CompleteGridBoundary(grid, m);
  title = text;
  for (int i = 0; i < 6; i++) cell.cellParam_[i] = lattice[i];
  // These counts already are intervals, so nothing is subtracted as in read3EDstream.
  for (int k = 0; k < 3; k++) n[k] = m[k];
  values.swap(grid);
  return 0;
}

int readGRDgrid(const std::string &path, std::string &title, std::vector<float> &values, int *n,
                UnitCell &cell) {
  return ReadFromPath(path, -3, [&](FILE *file) { return readGRDstream(file, title, values, n, cell); });
}
