// The program's own binary grid files, ".ggrid" (a general grid: n + 1
// points per axis, the repeated planes included) and ".pgrid" (a periodic
// grid: n points per axis), and the symmetry tools shared by every grid file
// that stores only an asymmetric unit of the grid (these files, DORFA grids
// and ".den" point lists).
//
// Layout (little-endian int32 and float32): four header words (the fourth is
// the length of an extra block that follows them), an 80-byte title, the
// periodic flag, the symmetry flag, the values per point, the dimension, the
// three point counts, the record count and the six lattice parameters. The
// full form then lists every point's values, x fastest. The symmetric form
// lists the operators in grid units (m, inversion flag, k, m times twelve
// ints, k centring translations) and one record per asymmetric-unit point:
// its index x + (na+1)(y + (nb+1)z) and its values.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class Crystal;
class UnitCell;

// Most operators and centring translations a grid file may declare.
const int kMaxGridFileOps = 201;
const int kMaxGridFileCentrings = 4;
// Most values per grid point a general grid file may carry.
const int kMaxGridFileValues = 64;

// The symmetry of a grid in grid units. Each operator is twelve integers:
// the rotation column by column (R00, R10, R20, R01, ...), then the
// translation in grid points. A point P has the images R P + T, also
// negated when the inversion flag is 1, each moved by every centring
// translation and reduced into 0..n-1 per axis.
struct GridSymmetry {
  int n[3] = {0, 0, 0};
  std::vector<long long> ops;        // 12 per operator
  int inversion = 0;                 // 1: a second pass with negated images
  std::vector<long long> centrings;  // 3 per translation

  // Stores w at every image of (x, y, z) in values (the stored layout of n);
  // with `repeated` also at the repeated planes of every image that lies on
  // plane 0 of an axis. False (with the grid partly written) when an
  // image does not fit into whole numbers of 64 bits.
  bool Expand(long long x, long long y, long long z, float w, std::vector<float> &values,
              bool repeated) const;
  // Whether `records` points can fill the grid: each sets at most one
  // point per pass, centring translation and operator. Small grids (up to
  // kAlwaysFillable points) always pass; a larger one that its records
  // cannot fill comes from a broken file, and is not allocated.
  bool Fillable(long long records) const;
};
const long long kAlwaysFillable = 1LL << 20;

// The operators of cell in grid units: the rotations rounded, the
// translations round(n_j t_j), twelve integers each as in GridSymmetry.
std::vector<long long> GridOperators(const int *n, const UnitCell &cell);

// Whether the operators of cell map the grid of n intervals onto itself:
// integer rotations that only mix axes of equal counts and translations
// that fall on grid points. Only then do the integer operators of
// GridOperators describe the group on the grid.
bool GridFitsSymmetry(const int *n, const UnitCell &cell);

// Walks the grid of n intervals (x fastest) and appends one (x, y, z) triple
// per asymmetric-unit point to `points` and the number of its distinct
// images to `multiplicity`. Returns nc.
// Used by the tests only: the asymmetric-unit points of a grid, which no writer needs yet.
int createAsym3Index(const int *n, UnitCell &cell, std::vector<int> &points,
                     std::vector<int> &multiplicity);

// The same walk with integer operators. With `values` (the stored grid) it
// also checks that every image holds the value of its asymmetric-unit point
// within `tolerance`, and returns false at the first that does not.
bool AsymmetricUnit(const int *n, const std::vector<long long> &ops, std::vector<int> &points,
                    std::vector<int> *multiplicity, const std::vector<float> *values = nullptr,
                    float tolerance = 0.0f);

// Whether the phase's main grid can be stored as an asymmetric unit with the
// operators of its cell and re-expanded without loss: the cell holds more
// than one operator, the grid fits the symmetry and the values are
// symmetric. `points` receives the asymmetric unit when it can.
bool CanStoreAsymmetric(Crystal &phase, std::vector<int> &points);

// Writes the phase's main grid: `periodic` 0 gives ".ggrid", 1 ".pgrid".
// The symmetric form is used only when CanStoreAsymmetric allows it, the
// full form otherwise. Returns 0; 1 with a message when the file cannot be
// created or the phase has no grid.
[[nodiscard]] int exportGridFile(const std::string &path, Crystal &phase, int periodic);
// The same into an open stream; false when writing failed.
[[nodiscard]] bool WriteGridFile(FILE *f, Crystal &phase, int periodic);

// Runs write on a temporary file that replaces path only once all of it was
// written: the shared frame of the grid writers. Returns 0; 1 with "Failed
// to write" (and the reason) when the phase has no grid, the file cannot be
// created or writing fails.
[[nodiscard]] int ExportGridWith(const std::string &path, Crystal &phase,
                                 bool (*write)(FILE *, Crystal &, int), int option);

// Reads either variant. `dataSet` 0 sums the values of each point, k > 0
// takes only the k-th. Returns 0; -3 when the file cannot be opened; -1 for
// a file that ends early, counts out of range (grid size, values per point,
// operators, centring translations, records), a record index outside the
// grid or a data-set index above the values per point.
[[nodiscard]] int readGridFile(const std::string &path, std::string &title, std::vector<float> &values, int *n,
                 UnitCell &cell, int dataSet);
// The same over an open stream, read from its first byte (the layout's
// offsets count from there); the caller keeps and closes it.
[[nodiscard]] int readGridStream(FILE *file, std::string &title, std::vector<float> &values, int *n,
                                 UnitCell &cell, int dataSet);

// The values-per-point word of a general grid file; 1 when it cannot be
// read.
int GridFileValueCount(const std::string &path);
// The same over an open stream, read from its first byte; the caller keeps
// and closes it.
int GridFileValueCountStream(FILE *file);
