// The grids the bond search scans: the extended grid of bins (a list of
// atom codes per bin) and the same grid held by an AtomIndex or a
// LatticeIndex, with the scan of the bins around one bin and the growth of
// the generated cells when a scan would leave them. Used by BondSearch.cpp.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "base/MatrixF.h"
#include "base/Vector.h"
#include "core/model/XAtom.h"
#include "core/scene/AtomGeneration.h"
#include "core/scene/AtomIndex.h"
#include "core/scene/LatticeIndex.h"

namespace bondsearch {

// The sides (2 a for the lower, 2 a + 1 for the upper side of axis a) where
// a scan of r bins around b would leave the generated cells and a layer of
// cells can still be added: upperSlack 1 keeps the new cells one bin inside
// the grid's upper edge, 0 lets them reach it. Returns whether there is one.
inline bool SidesToGrow(const int *grid, const int *binBounds, const long *b, long r,
                        int upperSlack, bool *grow) {
  bool any = false;
  for (int a = 0; a < 3; a++) {
    const int n = grid[a], m = grid[3 + a];
    grow[2 * a] = b[a] - r < binBounds[2 * a] && binBounds[2 * a] - n >= 1;
    grow[2 * a + 1] = b[a] + r > binBounds[2 * a + 1] && binBounds[2 * a + 1] + n < m - upperSlack;
    any = any || grow[2 * a] || grow[2 * a + 1];
  }
  return any;
}

// Whether GrowCells with these arguments would add cells.
inline bool WouldGrow(const int *grid, const int *binBounds, long bx, long by, long bz,
                      long r, int upperSlack) {
  const long b[3] = {bx, by, bz};
  bool grow[6];
  return SidesToGrow(grid, binBounds, b, r, upperSlack, grow);
}

// Grows the generated cells by one layer on each side where a scan of r bins
// around (bx, by, bz) would leave them (see SidesToGrow).
template <class Grid>
void GrowCells(Grid &g, const int *grid, int *binBounds, int *range, int *rangeCopy, long bx,
               long by, long bz, long r, int upperSlack) {
  const long b[3] = {bx, by, bz};
  bool grow[6];
  if (!SidesToGrow(grid, binBounds, b, r, upperSlack, grow)) return;
  for (int a = 0; a < 3; a++) {
    if (grow[2 * a]) {
      binBounds[2 * a] -= grid[a];
      rangeCopy[2 * a] -= 1;
    }
    if (grow[2 * a + 1]) {
      binBounds[2 * a + 1] += grid[a];
      rangeCopy[2 * a + 1] += 1;
    }
  }
  g.Generate(range, rangeCopy);
}

// Calls visit(binIndex, entry) for each code in the bins within r of bin t,
// dx outer, dz inner, skipping bins off the grid. visit returns false to stop.
template <class Visit>
void ScanBins(AtomBins &bins, const int *grid, long t, long r, Visit visit) {
  const long ma = grid[3], mb = grid[4], mc = grid[5];
  const long bx = t % ma, by = (t / ma) % mb, bz = (t / ma) / mb;
  for (long dx = -r; dx <= r; dx++) {
    if (bx + dx < 0 || bx + dx >= ma) continue;
    for (long dy = -r; dy <= r; dy++) {
      if (by + dy < 0 || by + dy >= mb) continue;
      for (long dz = -r; dz <= r; dz++) {
        if (bz + dz < 0 || bz + dz >= mc) continue;
        const long idx = t + dx + (dy + dz * mb) * ma;
        // The bin may gain entries while it is scanned: read by position.
        for (size_t e = 0; e < bins[idx].size(); e++)
          if (!visit(idx, e)) return;
      }
    }
  }
}

inline std::vector<unsigned long> Identity(size_t n) {
  std::vector<unsigned long> order(n);
  for (size_t i = 0; i < n; i++) order[i] = i;
  return order;
}

inline bool BinOf(const XAtom &a, const AtomBins &bins, long &t) {
  if (a.arrowIds_.empty()) return false;
  t = a.arrowIds_[0];
  return t >= 0 && static_cast<size_t>(t) < bins.size();
}

// Bins to scan on each side; never more than the grid is wide (a zero or
// non-finite bin width would otherwise ask for an endless scan).
inline long ScanRadius(float R, float w, const int *grid) {
  const double r = std::ceil(static_cast<double>(R / w));
  const long widest = std::max(grid[3], std::max(grid[4], grid[5]));
  if (!(r >= 0.0)) return 0;
  return r < static_cast<double>(widest) ? static_cast<long>(r) : widest;
}

// The extended grid as one list of codes per bin.
class BinGrid {
 public:
  BinGrid(ObjVector<XAtom> &atoms, ObjVector<XAtom> &outside, ObjVector<XAtom> &cellAtoms,
          AtomBins &bins, MatrixDF &c2xyz, int *grid)
      : atoms_(atoms), outside_(outside), cellAtoms_(cellAtoms), bins_(bins), c2xyz_(c2xyz),
        grid_(grid) {}
  bool ListBin(unsigned long i, long &t) const { return BinOf(*atoms_[i], bins_, t); }
  bool OutsideBin(unsigned long p, long &t) const { return BinOf(*outside_[p], bins_, t); }
  void Generate(int *range, int *rangeCopy) {
    GenOutAtomsAt(outside_, cellAtoms_, c2xyz_, bins_, grid_, range, rangeCopy);
  }
  // Every code in the bins within r of t; R and the centre are not used.
  template <class Visit>
  void Scan(long t, long r, float, const float *, Visit visit) {
    ScanBins(bins_, grid_, t, r, [&](long idx, size_t e) { return visit(bins_[idx][e]); });
  }
  void Promote(long &code, unsigned long n) { code = static_cast<long>(n); }
  std::vector<unsigned long> OutsideOrder(size_t n) const { return Identity(n); }
  void Release() {}

 private:
  ObjVector<XAtom> &atoms_, &outside_, &cellAtoms_;
  AtomBins &bins_;
  MatrixDF &c2xyz_;
  int *grid_;
};

// The same grid held by an index (AtomIndex or LatticeIndex); further cells
// come from `generate`.
template <class Index>
class IndexedGrid {
 public:
  IndexedGrid(Index &index, const std::function<void(int *, int *)> &generate)
      : index_(index), generate_(generate) {}
  bool ListBin(unsigned long i, long &t) const { return index_.ListBin(i, t); }
  bool OutsideBin(unsigned long p, long &t) const { return index_.OutsideBin(p, t); }
  void Generate(int *range, int *rangeCopy) { generate_(range, rangeCopy); }
  template <class Visit>
  void Scan(long t, long r, float R, const float *centre, Visit visit) {
    index_.Scan(t, r, R, centre, visit);
  }
  void Promote(long &code, unsigned long n) { index_.Promote(code, n); }
  std::vector<unsigned long> OutsideOrder(size_t n) const { return Order(index_, n); }
  void Release() { Free(index_); }
  // Scans in two steps (LatticeIndex only; see there).
  void Prepare() { index_.Prepare(); }
  template <class Found>
  void Collect(long t, long r, float R, const float *centre, Found &found) const {
    index_.Collect(t, r, R, centre, found);
  }
  template <class Found, class Visit>
  void VisitFound(const Found &found, size_t begin, size_t end, Visit visit) {
    index_.VisitFound(found, begin, end, visit);
  }

 private:
  // An AtomIndex holds the outside atoms in the order they were generated;
  // a LatticeIndex makes them as scans find them and knows their order.
  static std::vector<unsigned long> Order(const AtomIndex &, size_t n) { return Identity(n); }
  static std::vector<unsigned long> Order(const LatticeIndex &index, size_t) {
    return index.OutsideOrder();
  }
  static void Free(AtomIndex &) {}
  static void Free(LatticeIndex &index) { index.Release(); }

  Index &index_;
  const std::function<void(int *, int *)> &generate_;
};

}  // namespace bondsearch
