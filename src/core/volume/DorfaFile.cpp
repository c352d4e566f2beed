/*
 * Writes and reads a binary grid file that holds a list of points with their values, followed by
 * the cell, the grid counts and the symmetry that spreads those points over the grid. Writing
 * keeps one point per symmetry class when the file's restricted form of symmetry reproduces the
 * cell's operators, and otherwise stores every point under the identity alone. Because the
 * symmetry follows the records, reading skips them, checks the tail, then seeks back and expands
 * each record into the grid. The caller's variables change only after the whole read has
 * succeeded.
 */
#include "core/volume/DorfaFile.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>

#include "core/model/Crystal.h"
#include "core/model/UnitCell.h"
#include "core/model/VolData.h"
#include "core/util/IO.h"
#include "core/util/TextSource.h"
#include "core/volume/BinaryStream.h"
#include "core/volume/GridFile.h"
#include "core/volume/GridReaders.h"

namespace {

const long long kTitleBytes = 80;

// The centring translations of a lattice letter on a grid of n intervals,
// the first k of the letter's list; an unknown letter gives none.
std::vector<long long> Centrings(char letter, const int *n, int k) {
  // The halves and thirds below are integer divisions, so a count that does not divide is
  // truncated: letter 'C' on n = 5 gives 2, not 2.5. FileSymmetry compares the resulting operators
  // with the cell's before they are used.
  const long long a = n[0], b = n[1], c = n[2];
  std::vector<std::array<long long, 3>> t;
  switch (letter) {
    case 'P': t = {{0, 0, 0}}; break;
    case 'A': t = {{0, 0, 0}, {0, b / 2, c / 2}}; break;
    case 'B': t = {{0, 0, 0}, {a / 2, 0, c / 2}}; break;
    case 'C': t = {{0, 0, 0}, {a / 2, b / 2, 0}}; break;
    case 'I': t = {{0, 0, 0}, {a / 2, b / 2, c / 2}}; break;
    case 'F': t = {{0, 0, 0}, {0, b / 2, c / 2}, {a / 2, 0, c / 2}, {a / 2, b / 2, 0}}; break;
    case 'R':
      if (k == 3)
        t = {{0, 0, 0}, {2 * a / 3, b / 3, c / 3}, {a / 3, 2 * b / 3, 2 * c / 3}};
      else
        t = {{0, 0, 0}};
      break;
    default: break;
  }
  std::vector<long long> out;
  for (int i = 0; i < k && i < (int)t.size(); i++) out.insert(out.end(), t[i].begin(), t[i].end());
  return out;
}

using OpKey = std::array<long long, 12>;

// The % operator keeps the sign of v, so -3 % 8 is -3 and becomes 5 here. n must be positive.
long long Wrap(long long v, long long n) {
  const long long r = v % n;
  return r < 0 ? r + n : r;
}

// The operators a symmetry expands with, translations reduced, as a set.
std::set<OpKey> ExpandedOps(const GridSymmetry &s) {
  std::set<OpKey> out;
  // The inversion pass negates rotation and translation before the centring is added, the same
  // order as in GridSymmetry::Expand. A translation of 3 on n = 8 becomes -3, then 5 after
  // wrapping; with a centring of 4 it becomes 1. Being a set, the result ignores the order of
  // operators and duplicates.
  for (int pass = 0; pass <= s.inversion; pass++)
    for (size_t c = 0; c < s.centrings.size() / 3; c++)
      for (size_t o = 0; o < s.ops.size() / 12; o++) {
        OpKey k;
        const long long sign = pass == 1 ? -1 : 1;
        for (int i = 0; i < 9; i++) k[i] = sign * s.ops[12 * o + i];
        for (int i = 0; i < 3; i++)
          k[9 + i] = Wrap(sign * s.ops[12 * o + 9 + i] + s.centrings[3 * c + i], s.n[i]);
        out.insert(k);
      }
  return out;
}

// The file's symmetry for the phase: every f-th operator (f = 2 with an
// inversion flag), the centring translations of the lattice letter. False
// when that does not reproduce the cell's operators on the grid.
bool FileSymmetry(Crystal &phase, const int *n, GridSymmetry &s) {
  const UnitCell &cell = phase.cell_;
  const int f = cell.centro_ ? 2 : 1;
  const int k = cell.latticePoints_;
  const unsigned long total = cell.ops_.size();
  if (k < 1 || k > kMaxGridFileCentrings || total == 0 || total % (unsigned long)(f * k) != 0)
    return false;
  // Number of operators written out. With 16 operators, an inversion flag (f = 2) and two lattice
  // points, m = 16 / 4 = 4, and the loop below takes operators 0, 2, 4 and 6.
  const unsigned long m = total / (unsigned long)(f * k);
  if (m > (unsigned long)kMaxGridFileOps) return false;
  const std::vector<long long> all = GridOperators(n, cell);
  for (int i = 0; i < 3; i++) s.n[i] = n[i];
  s.inversion = f - 1;
  s.ops.clear();
  for (unsigned long o = 0; o < m; o++)
    s.ops.insert(s.ops.end(), all.begin() + 12 * (long)(o * f), all.begin() + 12 * (long)(o * f + 1));
  s.centrings = Centrings(cell.spgName_[0], n, k);
  // Centrings returns fewer than k translations for an unknown letter or when k exceeds the
  // letter's list, so the symmetry cannot be written in this form.
  if ((int)s.centrings.size() != 3 * k) return false;
  GridSymmetry full;
  for (int i = 0; i < 3; i++) full.n[i] = n[i];
  full.ops = all;
  full.centrings = {0, 0, 0};
  // The operators were picked by position in the list, which proves nothing about their order;
  // only this comparison shows that the short form generates exactly the full set.
  return ExpandedOps(s) == ExpandedOps(full);
}

}  // namespace

bool WriteDORfile(FILE *f, Crystal &phase) {
  const VolData *vol = phase.volData_.get();
  if (!vol || !vol->HasData() || vol->data_.size() != vol->ExpectedSize()) return false;
  const int *n = vol->n_;
  GridSymmetry sym;
  std::vector<int> points;
  // CanStoreAsymmetric has to come first: it checks that the operators fit the grid, and
  // FileSymmetry works with their rounded integer form.
  if (!CanStoreAsymmetric(phase, points) || !FileSymmetry(phase, n, sym)) {
    // Every point, expanded by the identity alone.
    for (int i = 0; i < 3; i++) sym.n[i] = n[i];
    sym.ops = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    sym.inversion = 0;
    sym.centrings = {0, 0, 0};
    // AsymmetricUnit appends, and CanStoreAsymmetric may have left a reduced list here when it was
    // FileSymmetry that failed. With the identity as sole operator each point below n is listed,
    // without the repeated planes.
    points.clear();
    AsymmetricUnit(n, sym.ops, points, nullptr);
  }
  BinaryOut out(f);
  out.Text(phase.title_.c_str(), (size_t)kTitleBytes);
  out.Int32(0);
  out.Int32((int32_t)(points.size() / 3));
  // One record is three coordinates and one value, 16 bytes, which is the size the reader assumes
  // for type 0.
  for (size_t i = 0; i < points.size(); i += 3) {
    for (int k = 0; k < 3; k++) out.Int32(points[i + k]);
    out.Float(vol->data_[vol->Index(points[i], points[i + 1], points[i + 2])]);
  }
  for (int i = 0; i < 6; i++) out.Float(phase.cell_.cellParam_[i]);
  for (int i = 0; i < 3; i++) out.Int32(n[i]);
  out.Int32((int32_t)(sym.ops.size() / 12));
  out.Int32(sym.inversion);
  out.Int32((int32_t)(sym.centrings.size() / 3));
  for (long long v : sym.ops) out.Int32((int32_t)v);
  for (long long v : sym.centrings) out.Int32((int32_t)v);
  return out.Ok();
}

int exportDORfile(const std::string &path, Crystal &phase) {
  return ExportGridWith(path, phase, [](FILE *f, Crystal &c, int) { return WriteDORfile(f, c); }, 0);
}

int readDORstream(FILE *file, std::string &title, std::vector<float> &values, int *n, UnitCell &cell,
                  int dataSet) {
  BinaryIn in(file);
  char text[kTitleBytes];
  int32_t type, records;
  if (!in.Bytes(text, kTitleBytes)) return -1;
  // The last title byte is given up for the terminator, since a full field carries none.
  text[kTitleBytes - 1] = '\0';
  if (!in.Int32(type)) return -1;
  if (type != 0 && type != 1) {
    IO::Printf("=====================================\n");
    IO::Printf("Wrong type of the MEM data set file.\n");
    IO::Printf("=====================================\n");
    return -1;
  }
  // Type 1 records carry two values after the three coordinates, type 0 records one: 12 + 8 or 12
  // + 4 bytes.
  const long long recordBytes = type == 1 ? 20 : 16;
  if (!in.Int32(records) || records < 0 || !in.Skip(records * recordBytes)) return -1;

  float lattice[6];
  for (float &c : lattice)
    if (!in.Float(c)) return -1;
  GridSymmetry sym;
  int32_t words[12];
  for (int k = 0; k < 3; k++) {
    if (!in.Int32(words[k])) return -1;
    sym.n[k] = words[k];
  }
  unsigned long size = 1;
  for (int k = 0; k < 3; k++) {
    // Bounding each count, and the product after each factor, stops the loop before an oversized
    // product is multiplied further. The extra 1 per axis is the repeated plane of the stored
    // layout.
    if (sym.n[k] <= 0 || sym.n[k] >= (1 << 24)) return -1;
    size *= (unsigned long)sym.n[k] + 1;
    if (size > kMaxGridValues) return -1;
  }
  int32_t nops, inversion, ncen;
  if (!in.Int32(nops) || !in.Int32(inversion) || !in.Int32(ncen)) return -1;
  if (nops < 0 || nops > kMaxGridFileOps || ncen < 0 || ncen > kMaxGridFileCentrings ||
      inversion > 1)
    return -1;
  sym.inversion = inversion;
  for (int o = 0; o < nops; o++) {
    for (int i = 0; i < 12; i++)
      if (!in.Int32(words[i])) return -1;
    sym.ops.insert(sym.ops.end(), words, words + 12);
  }
  for (int c = 0; c < ncen; c++) {
    for (int i = 0; i < 3; i++)
      if (!in.Int32(words[i])) return -1;
    sym.centrings.insert(sym.centrings.end(), words, words + 3);
  }

  // Checked before the grid is allocated, so that a few records cannot claim a huge one.
  if (!sym.Fillable(records)) return -1;
  std::vector<float> grid(size, 0.0f);
  // Back to the first record at byte 88: 80 title bytes plus the type and record count of four
  // bytes each.
  if (!in.Seek(kTitleBytes + 8)) return -1;
  for (int32_t r = 0; r < records; r++) {
    int32_t p[3];
    float v[2] = {0.0f, 0.0f};
    // A coordinate equal to the count is accepted, as it lies on the repeated plane; Expand
    // reduces the images into the grid.
    for (int k = 0; k < 3; k++)
      if (!in.Int32(p[k]) || p[k] < 0 || p[k] > sym.n[k]) return -1;
    if (!in.Float(v[0]) || (type == 1 && !in.Float(v[1]))) return -1;
    float w = v[0];
    // For two values, data set 0 is their sum, 2 the second and any other number the first. Type 0
    // ignores the choice.
    if (type == 1) w = dataSet == 0 ? v[0] + v[1] : dataSet == 2 ? v[1] : v[0];
    // The result can be ignored: 32-bit operator words times coordinates below 2^24 give sums
    // under 2^57, so the overflow checks in Expand cannot trigger.
    sym.Expand(p[0], p[1], p[2], w, grid, false);
  }
  // Expand was told not to fill the repeated planes, so the planes at index n are still zero at
  // this point.
  CompleteGridBoundary(grid, sym.n);

  title = text;
  for (int i = 0; i < 6; i++) cell.cellParam_[i] = lattice[i];
  for (int k = 0; k < 3; k++) n[k] = sym.n[k];
  values.swap(grid);
  return 0;
}

int readDORfile(const std::string &path, std::string &title, std::vector<float> &values, int *n,
                UnitCell &cell, int dataSet) {
  return ReadFromPath(path, -3,
                      [&](FILE *file) { return readDORstream(file, title, values, n, cell, dataSet); });
}

int ReadDataSetCountStream(FILE *file) {
  BinaryIn in(file);
  int32_t type;
  // An unreadable header or unknown type also answers 1, so the result is no proof of a valid
  // file.
  if (!in.Skip(kTitleBytes) || !in.Int32(type) || (type != 0 && type != 1)) return 1;
  return type + 1;
}

int ReadDataSetCount(const std::string &path) {
  return ReadFromPath(path, 1, [](FILE *file) { return ReadDataSetCountStream(file); });
}
