/*
 * Holds the symmetry arithmetic on whole-number grid coordinates and, built on it, the writer and
 * reader of a binary grid file. Cell operators are turned into twelve integers each, which serve
 * to pick one point per symmetry class when writing and to spread stored points back over the grid
 * when reading. Stored grids have n + 1 points per axis, the last plane repeating the first, while
 * the symmetry works on indices 0 to n - 1. The reader checks counts and sizes before it
 * allocates, and hands over results only when everything was read.
 */
#include "core/volume/GridFile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "base/MatrixD.h"
#include "core/model/Crystal.h"
#include "core/model/UnitCell.h"
#include "core/model/VolData.h"
#include "core/util/AtomicWrite.h"
#include "core/util/IO.h"
#include "core/util/TextSource.h"
#include "core/volume/BinaryStream.h"
#include "core/volume/GridReaders.h"

namespace {

long long Wrap(long long v, long long n) {
  const long long r = v % n;
  return r < 0 ? r + n : r;
}

// Halves go towards positive infinity: 2.5 gives 3 and -2.5 gives -2.
long long RoundHalfUp(double x) { return (long long)std::floor(x + 0.5); }

// Index of (x, y, z) in the stored layout of n intervals.
unsigned long Stored(const int *n, long long x, long long y, long long z) {
  return VolData::IndexIn(n, x, y, z);
}

// Image of p under operator `op` (twelve integers), reduced into the grid.
void Image(const long long *op, const long long *p, const int *n, long long *q) {
  // Element 3 * j + i of the operator carries axis j of p into axis i of q, and the last three are
  // translations in grid intervals. For {0,1,0, -1,0,0, 0,0,1, 0,0,2} and p = (1, 2, 3) on n = 8
  // the image is (-2, 1, 5), reduced to (6, 1, 5).
  for (int i = 0; i < 3; i++)
    q[i] = Wrap(op[i] * p[0] + op[3 + i] * p[1] + op[6 + i] * p[2] + op[9 + i], n[i]);
}

// Stored size of a grid of n intervals, or 0 when a count is not positive or
// the grid would be too large.
unsigned long GridSize(const int *n) {
  // Counts n + 1 points per axis, so 4 x 4 x 4 intervals need 125 values.
  unsigned long size = 1;
  for (int k = 0; k < 3; k++) {
    if (n[k] <= 0 || n[k] >= (1 << 24)) return 0;
    if (__builtin_mul_overflow(size, (unsigned long)n[k] + 1, &size)) return 0;
  }
  return size > kMaxGridValues ? 0 : size;
}

bool ReadInts(BinaryIn &in, int32_t *v, int count) {
  // After a failure the words already read stay in v, so callers must not use it.
  for (int i = 0; i < count; i++)
    if (!in.Int32(v[i])) return false;
  return true;
}

}  // namespace

// Writes w to the image of the point under each combination of inversion pass, centring and
// operator; where images coincide the value is simply written again. n must be positive and values
// must have the stored size. When an image overflows the function returns false at once, with the
// earlier images already written.
bool GridSymmetry::Expand(long long x, long long y, long long z, float w,
                          std::vector<float> &values, bool repeated) const {
  const long long p[3] = {x, y, z};
  const size_t nops = ops.size() / 12, ncen = centrings.size() / 3;
  for (int pass = 0; pass <= inversion; pass++)
    for (size_t c = 0; c < ncen; c++)
      for (size_t o = 0; o < nops; o++) {
        const long long *op = &ops[12 * o];
        long long q[3];
        for (int i = 0; i < 3; i++) {
          // The image in whole numbers, refused where it leaves their range.
          long long v = op[9 + i], t;
          for (int j = 0; j < 3; j++)
            if (__builtin_mul_overflow(op[3 * j + i], p[j], &t) || __builtin_add_overflow(v, t, &v))
              return false;
          // The inversion negates the image with its translation, before the centring is added.
          // The smallest 64-bit integer has no positive counterpart, so it is refused.
          if (pass == 1) {
            if (v == LLONG_MIN) return false;
            v = -v;
          }
          if (__builtin_add_overflow(v, centrings[3 * c + i], &v)) return false;
          q[i] = Wrap(v, n[i]);
        }
        values[Stored(n, q[0], q[1], q[2])] = w;
        // A point with no zero coordinate has no copy on a repeated plane.
        if (!repeated || (q[0] != 0 && q[1] != 0 && q[2] != 0)) continue;
        // The same point on the repeated planes: every combination of the
        // axes on which it lies on plane 0.
        for (int mask = 1; mask < 8; mask++) {
          long long r[3];
          bool ok = true;
          for (int i = 0; i < 3; i++) {
            r[i] = q[i];
            if (mask & (1 << i)) {
              if (q[i] != 0) ok = false;
              r[i] = n[i];
            }
          }
          if (ok) values[Stored(n, r[0], r[1], r[2])] = w;
        }
      }
  return true;
}

// Tells whether the records could cover the grid even if no two images coincided. With 100
// records, an inversion, 2 centrings and 4 operators at most 100 * 2 * 2 * 4 = 1600 points can be
// reached. Grids up to kAlwaysFillable points pass regardless.
bool GridSymmetry::Fillable(long long records) const {
  const double points = (double)n[0] * n[1] * n[2];
  if (points <= (double)kAlwaysFillable) return true;
  // Expand makes no pass at all for a negative inversion, so it counts as zero; doubles keep the
  // product from overflowing.
  const double passes = inversion < 0 ? 0 : inversion + 1;
  return (double)records * passes * (double)(centrings.size() / 3) * (double)(ops.size() / 12) >=
         points;
}

std::vector<long long> GridOperators(const int *n, const UnitCell &cell) {
  std::vector<long long> out;
  out.reserve(cell.ops_.size() * 12);
  for (unsigned long o = 0; o < cell.ops_.size(); o++) {
    const MatrixD &m = *cell.ops_[o];
    // The row index runs fastest, which gives the layout that Image and Expand read.
    for (int j = 0; j < 3; j++)
      for (int i = 0; i < 3; i++) out.push_back(RoundHalfUp(m(i, j)));
    // Translations become intervals: 0.5 on n = 48 gives 24. Rounding hides a poor fit, as 1/3 on
    // n = 10 becomes 3, so exact use needs GridFitsSymmetry first.
    for (int j = 0; j < 3; j++) out.push_back(RoundHalfUp(n[j] * m(j, 3)));
  }
  return out;
}

// True when each operator maps grid points onto grid points, which makes the rounding in
// GridOperators harmless.
bool GridFitsSymmetry(const int *n, const UnitCell &cell) {
  for (unsigned long o = 0; o < cell.ops_.size(); o++) {
    const MatrixD &m = *cell.ops_[o];
    if (m.Dim(0) < 4 || m.Dim(1) < 4) return false;
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) {
        const double r = m(i, j);
        if (std::fabs(r - (double)RoundHalfUp(r)) > 1e-4) return false;
        // Grid indices carry the rotation only between axes of equal counts.
        if (i != j && RoundHalfUp(r) != 0 && n[i] != n[j]) return false;
      }
      // The tolerance is in intervals: 0.33333 on n = 48 gives 15.99984 and passes, while 1/3 on n
      // = 10 is a third of an interval off and fails.
      const double t = n[i] * m(i, 3);
      if (std::fabs(t - (double)RoundHalfUp(t)) > 1e-3) return false;
    }
  }
  return true;
}

// Scans with x fastest and appends the first unmarked point of each class, marking its images so
// that they are passed over later. With values given, it also fails as soon as an image differs
// from its point by more than the tolerance, leaving a partial list. The caller clears points
// beforehand.
bool AsymmetricUnit(const int *n, const std::vector<long long> &ops, std::vector<int> &points,
                    std::vector<int> *multiplicity, const std::vector<float> *values,
                    float tolerance) {
  if (GridSize(n) == 0) return false;
  const size_t nops = ops.size() / 12;
  // Marks cover indices below n only; the repeated planes hold no points of their own.
  std::vector<unsigned char> mark((size_t)n[0] * n[1] * n[2], 0);
  for (long long z = 0; z < n[2]; z++)
    for (long long y = 0; y < n[1]; y++)
      for (long long x = 0; x < n[0]; x++) {
        if (mark[(size_t)(x + n[0] * (y + n[1] * z))]) continue;
        const long long p[3] = {x, y, z};
        const float w = values ? (*values)[Stored(n, x, y, z)] : 0.0f;
        int count = 0;
        for (size_t o = 0; o < nops; o++) {
          long long q[3];
          Image(&ops[12 * o], p, n, q);
          unsigned char &m = mark[(size_t)(q[0] + n[0] * (q[1] + n[1] * q[2]))];
          if (!m) {
            // Counts only images not marked before, so a point on a symmetry element gets a
            // smaller number. For identity and inversion on 4 x 1 x 1, points 0, 1 and 2 are
            // listed with 1, 2 and 1, which add up to the 4 grid points.
            count++;
            m = 1;
          }
          // Written as a negated comparison so that a NaN counts as a mismatch.
          if (values && !(std::fabs((*values)[Stored(n, q[0], q[1], q[2])] - w) <= tolerance))
            return false;
        }
        points.push_back((int)x);
        points.push_back((int)y);
        points.push_back((int)z);
        if (multiplicity) multiplicity->push_back(count);
      }
  return true;
}

// Appends to both lists. The return value is the interval count of the third axis, not a status or
// a number of points.
int createAsym3Index(const int *n, UnitCell &cell, std::vector<int> &points,
                     std::vector<int> &multiplicity) {
  AsymmetricUnit(n, GridOperators(n, cell), points, &multiplicity);
  return n[2];
}

bool CanStoreAsymmetric(Crystal &phase, std::vector<int> &points) {
  points.clear();
  const VolData *vol = phase.volData_.get();
  if (!vol || !vol->HasData() || vol->data_.size() != vol->ExpectedSize()) return false;
  const UnitCell &cell = phase.cell_;
  // A single operator offers nothing to save. The fit must be established before GridOperators
  // rounds the operators below.
  if (cell.ops_.size() <= 1 || !GridFitsSymmetry(vol->n_, cell)) return false;
  // Values that agree to a few units in the last place of the largest one
  // count as equal: symmetric data computed in floating point.
  float scale = 0.0f;
  // A NaN leaves the maximum unchanged, since std::max keeps its first argument then. A largest
  // magnitude of 250 gives a tolerance of 0.00025.
  for (float v : vol->data_) scale = std::max(scale, std::fabs(v));
  const float tolerance = scale * 1e-6f;
  if (!AsymmetricUnit(vol->n_, GridOperators(vol->n_, cell), points, nullptr, &vol->data_,
                      tolerance)) {
    // Drops the points collected before the mismatch, so that false comes with an empty list.
    points.clear();
    return false;
  }
  return true;
}

bool WriteGridFile(FILE *f, Crystal &phase, int periodic) {
  const VolData *vol = phase.volData_.get();
  if (!vol || !vol->HasData() || vol->data_.size() != vol->ExpectedSize()) return false;
  const int *n = vol->n_;
  const std::vector<float> &data = vol->data_;
  std::vector<int> points;
  const bool symmetric = CanStoreAsymmetric(phase, points);
  const int extra = periodic ? 0 : 1;
  // A periodic file leaves out the repeated planes: 48 intervals are written as count 48,
  // otherwise as 49. The reader undoes this from the periodic flag.
  const long long cx = n[0] + extra, cy = n[1] + extra, cz = n[2] + extra;

  BinaryOut out(f);
  // The fourth word is the number of bytes ReadHead skips before the title, none here.
  for (int h : {3, 0, 0, 0}) out.Int32(h);
  out.Text(phase.title_.c_str(), 80);
  out.Int32(periodic ? 1 : 0);
  out.Int32(symmetric ? 1 : 0);
  out.Int32(1);
  out.Int32(3);
  out.Int32((int32_t)cx);
  out.Int32((int32_t)cy);
  out.Int32((int32_t)cz);
  out.Int32((int32_t)(symmetric ? points.size() / 3 : cx * cy * cz));
  for (int i = 0; i < 6; i++) out.Float(phase.cell_.cellParam_[i]);
  if (symmetric) {
    const std::vector<long long> ops = GridOperators(n, phase.cell_);
    // The cell's operators are listed in full, so the inversion flag is 0 and the single centring
    // is the zero translation.
    out.Int32((int32_t)(ops.size() / 12));
    out.Int32(0);
    out.Int32(1);
    for (long long v : ops) out.Int32((int32_t)v);
    for (int k = 0; k < 3; k++) out.Int32(0);
    // Each record is the index in the stored n + 1 layout and one value; the index does not depend
    // on the periodic flag.
    for (size_t i = 0; i < points.size(); i += 3) {
      const unsigned long at = Stored(n, points[i], points[i + 1], points[i + 2]);
      out.Int32((int32_t)at);
      out.Float(data[at]);
    }
  } else {
    for (long long z = 0; z < cz; z++)
      for (long long y = 0; y < cy; y++)
        for (long long x = 0; x < cx; x++) out.Float(data[Stored(n, x, y, z)]);
  }
  return out.Ok();
}

int ExportGridWith(const std::string &path, Crystal &phase, bool (*write)(FILE *, Crystal &, int),
                   int option) {
  const VolData *vol = phase.volData_.get();
  if (!vol || !vol->HasData()) {
    IO::PrintError("Failed to write %s\n\nThe phase has no volumetric data.\n", path.c_str());
    return 1;
  }
  // The grid replaces an existing file only once all of it was written.
  AtomicWrite out(path);
  // Commit is reached only when the writer reported success. Returns 0 for success and 1 for
  // failure.
  const bool ok = out.file() && write(out.file(), phase, option);
  if (!ok || !out.Commit()) {
    if (out.error())
      IO::PrintError("Failed to write %s\n\n%s.\n", path.c_str(), out.Reason().c_str());
    else
      IO::PrintError("Failed to write %s\n", path.c_str());
    return 1;
  }
  return 0;
}

int exportGridFile(const std::string &path, Crystal &phase, int periodic) {
  return ExportGridWith(path, phase, WriteGridFile, periodic);
}

namespace {

// The part of the header both readers of the file need: the title and
// everything up to the cell.
struct GridFileHead {
  std::string title;
  int32_t periodic = 0, symmetric = 0, perPoint = 0, dimension = 0;
  int32_t counts[3] = {0, 0, 0};
  // Used for the symmetric layout only; a full grid is sized by the counts.
  int32_t records = 0;
  float cell[6] = {0, 0, 0, 0, 0, 0};
};

// Reads up to the values-per-point word (`full` false) or the whole head.
bool ReadHead(BinaryIn &in, GridFileHead &h, bool full) {
  int32_t head[4];
  if (!ReadInts(in, head, 4) || !in.Skip(head[3])) return false;
  char title[80];
  if (!in.Bytes(title, 80)) return false;
  title[79] = '\0';
  h.title = title;
  if (!in.Int32(h.periodic) || !in.Int32(h.symmetric) || !in.Int32(h.perPoint)) return false;
  // Stopping here lets the value count be read from a file whose remaining header is damaged or
  // absent.
  if (!full) return true;
  if (!in.Int32(h.dimension) || !ReadInts(in, h.counts, 3) || !in.Int32(h.records)) return false;
  for (float &c : h.cell)
    if (!in.Float(c)) return false;
  return true;
}

// Reads the v values of one point and adds those the data set asks for.
bool AddPoint(BinaryIn &in, int perPoint, int dataSet, float &sum) {
  // Values that were not asked for are read too, so that the stream ends up at the next point. For
  // 1.5 and 0.5, data set 0 adds 2 and data set 2 adds 0.5; sum is added to, not set.
  for (int k = 1; k <= perPoint; k++) {
    float v;
    if (!in.Float(v)) return false;
    if (dataSet == 0 || dataSet == k) sum += v;
  }
  return true;
}

}  // namespace

int readGridStream(FILE *file, std::string &title, std::vector<float> &values, int *n, UnitCell &cell,
                   int dataSet) {
  BinaryIn in(file);
  GridFileHead h;
  if (!ReadHead(in, h, true)) return -1;
  const int v = h.perPoint;
  if (v < 1 || v > kMaxGridFileValues || dataSet < 0 || dataSet > v) return -1;
  int m[3];
  for (int k = 0; k < 3; k++) {
    // Without the periodic flag the counts include the repeated plane, so 49 points mean 48
    // intervals. Subtracting in 64 bits keeps the smallest 32-bit count from overflowing.
    const long long c = h.periodic == 0 ? (long long)h.counts[k] - 1 : h.counts[k];
    if (c < 1 || c >= (1 << 24)) return -1;
    m[k] = (int)c;
  }
  const unsigned long size = GridSize(m);
  if (size == 0) return -1;
  const long long pointBytes = 4LL * v;

  GridSymmetry sym;
  for (int k = 0; k < 3; k++) sym.n[k] = m[k];
  if (h.symmetric) {
    int32_t counts[3];
    if (!ReadInts(in, counts, 3)) return -1;
    const int32_t nops = counts[0], nc = counts[2];
    if (nops < 0 || nops > kMaxGridFileOps || nc < 0 || nc > kMaxGridFileCentrings) return -1;
    if (counts[1] > 1) return -1;
    sym.inversion = counts[1];
    int32_t words[12];
    for (int o = 0; o < nops; o++) {
      if (!ReadInts(in, words, 12)) return -1;
      sym.ops.insert(sym.ops.end(), words, words + 12);
    }
    for (int c = 0; c < nc; c++) {
      if (!ReadInts(in, words, 3)) return -1;
      sym.centrings.insert(sym.centrings.end(), words, words + 3);
    }
    // A record is a four-byte index plus its values, 12 bytes for two values. A file too short for
    // its own record count is refused before the grid is allocated.
    if (h.records < 0 || (long long)h.records * (4 + pointBytes) > in.Remaining()) return -1;
    if (!sym.Fillable(h.records)) return -1;
  } else {
    // GridSize has already limited the intervals, which bounds this product as well.
    const long long points = (long long)h.counts[0] * h.counts[1] * h.counts[2];
    if (points * pointBytes > in.Remaining()) return -1;
  }

  std::vector<float> grid(size, 0.0f);
  if (h.symmetric) {
    for (int32_t r = 0; r < h.records; r++) {
      int32_t index;
      if (!in.Int32(index)) return -1;
      if (index < 0 || (unsigned long)index >= size) return -1;
      float &at = grid[(size_t)index];
      if (!AddPoint(in, v, dataSet, at)) return -1;
      long long p[3];
      // The stored index is turned back into coordinates because the operators act on those.
      // Expand takes the value by copy, so its writes into the grid cannot alter it midway.
      VolData::PointIn(m, index, p);
      if (!sym.Expand(p[0], p[1], p[2], at, grid, false)) return -1;
    }
  } else {
    // Loops over the counts in the file but places values by the interval layout, so a periodic
    // file leaves the planes at index m unset.
    for (long long z = 0; z < h.counts[2]; z++)
      for (long long y = 0; y < h.counts[1]; y++)
        for (long long x = 0; x < h.counts[0]; x++)
          if (!AddPoint(in, v, dataSet, grid[Stored(m, x, y, z)])) return -1;
  }
  // A full grid without the periodic flag brought its own repeated planes, which are kept as read.
  if (h.symmetric || h.periodic != 0) CompleteGridBoundary(grid, m);

  // Nothing of the caller's is touched before this point, so a failed read leaves the earlier grid
  // and cell intact.
  title = h.title;
  for (int i = 0; i < 6; i++) cell.cellParam_[i] = h.cell[i];
  for (int k = 0; k < 3; k++) n[k] = m[k];
  values.swap(grid);
  return 0;
}

int readGridFile(const std::string &path, std::string &title, std::vector<float> &values, int *n,
                 UnitCell &cell, int dataSet) {
  return ReadFromPath(path, -3,
                      [&](FILE *file) { return readGridStream(file, title, values, n, cell, dataSet); });
}

int GridFileValueCountStream(FILE *file) {
  BinaryIn in(file);
  GridFileHead h;
  // An unreadable header or a count out of range answers 1, the same as a file with one value per
  // point.
  if (!ReadHead(in, h, false) || h.perPoint < 1 || h.perPoint > kMaxGridFileValues) return 1;
  return h.perPoint;
}

int GridFileValueCount(const std::string &path) {
  return ReadFromPath(path, 1, [](FILE *file) { return GridFileValueCountStream(file); });
}
