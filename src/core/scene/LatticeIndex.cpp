#include "core/scene/LatticeIndex.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <type_traits>
#include <utility>

#include "base/BlockPool.h"

namespace {

// Bins along one axis that a radius spans, with room for the rounding of
// float positions far from the origin (a position of 10^4 angstrom is good
// to about 10^-3).
double BinsFor(double R, double spacing) {
  const double v = std::ceil((R * 1.0001 + 0.01) / spacing);
  return (v >= 0.0 && v < 1e9) ? v : 1e9;
}

// floor(v) as a bin number; values far off any grid (or NaN) become a number
// that lies off every grid instead of overflowing.
long BinFloor(double v) {
  if (!(v > -1e12 && v < 1e12)) return -(1L << 40);
  return static_cast<long>(std::floor(v));
}

long FloorDiv(long a, long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
long CeilDiv(long a, long b) { return -FloorDiv(-a, b); }

// A cell atom at q moved by `offset` lies within the bound R2 (squared)
// of the centre: the distance in float, compared in double.
inline bool Near(const float *q, const float *offset, const float *centre, double R2) {
  const float p0 = q[0] + offset[0], p1 = q[1] + offset[1], p2 = q[2] + offset[2];
  const float dx = centre[0] - p0, dy = centre[1] - p1, dz = centre[2] - p2;
  const float d2 = dx * dx + dy * dy + dz * dz;
  return static_cast<double>(d2) <= R2;
}

inline uint64_t Hash(long seq) {
  return static_cast<uint64_t>(seq) * 0x9E3779B97F4A7C15ULL;
}

}  // namespace

namespace {

std::vector<LatticeIndex::CellAtom> RecordsOf(const ObjVector<XAtom> &cellAtoms) {
  std::vector<LatticeIndex::CellAtom> cells(cellAtoms.size());
  for (unsigned long c = 0; c < cellAtoms.size(); c++) {
    const XAtom &x = *cellAtoms[c];
    LatticeIndex::CellAtom &r = cells[c];
    r.site = x.site_;
    r.op = x.op_;
    r.count = x.count_;
    for (int a = 0; a < 3; a++) r.trans[a] = x.trans_[a];
    r.flags = x.flags_;
  }
  return cells;
}

std::vector<float> PositionsOf(const ObjVector<XAtom> &cellAtoms) {
  std::vector<float> pos(3 * cellAtoms.size());
  for (unsigned long c = 0; c < cellAtoms.size(); c++)
    for (int a = 0; a < 3; a++) pos[3 * c + a] = cellAtoms[c]->p_[a];
  return pos;
}

}  // namespace

LatticeIndex::LatticeIndex(const int *grid, const float *outer, int k, const double *spacing,
                           const ObjVector<XAtom> &cellAtoms, const std::vector<float> &frac,
                           const std::vector<long> &cellBins, ObjVector<XAtom> &outside)
    : LatticeIndex(grid, outer, k, spacing, RecordsOf(cellAtoms), PositionsOf(cellAtoms), frac,
                   cellBins, outside) {}

LatticeIndex::LatticeIndex(const int *grid, const float *outer, int k, const double *spacing,
                           std::vector<CellAtom> cells, std::vector<float> pos,
                           std::vector<float> frac, std::vector<long> cellBins,
                           ObjVector<XAtom> &outside)
    : outside_(outside) {
  for (int a = 0; a < 3; a++) {
    n_[a] = grid[a] > 0 ? grid[a] : 1;
    m_[a] = grid[3 + a] > 0 ? grid[3 + a] : 1;
    spacing_[a] = (spacing[a] > 0.0 && std::isfinite(spacing[a])) ? spacing[a] : 1.0;
    const double x0 = outer[2 * a];
    x0_[a] = (x0 > -1e15 && x0 < 1e15) ? static_cast<long>(x0) : 0;
  }
  for (int i = 0; i < 6; i++) outer_[i] = outer[i];
  k_ = k;
  total_ = m_[0] * m_[1] * m_[2];
  cells_ = cells.size();
  cell_ = std::move(cells);
  pos_ = std::move(pos);
  listFirst_.assign(cells_ + 1, 0);
  frac_ = std::move(frac);
  base_ = std::move(cellBins);
  // The cell atoms by their bin in one cell (z fastest), in list order
  // within a bin. A cell atom's bin along an axis is floor(n f); moved by a
  // translation, its grid bin is that plus the translation's first bin,
  // unless n f lies so close to a whole number that the rounding of the
  // grid-bin arithmetic can tip it over: such atoms are kept apart and
  // tested for every translation.
  const size_t nb = static_cast<size_t>(n_[0] * n_[1] * n_[2]);
  bucketStart_.assign(nb + 1, 0);
  std::vector<uint32_t> at(cells_);
  for (unsigned long c = 0; c < cells_; c++) {
    long l[3];
    bool edge = false;
    for (int a = 0; a < 3; a++) {
      const double v = n_[a] * static_cast<double>(frac_[3 * c + a]);
      const double whole = std::floor(v + 0.5);
      // Relative rounding of the grid-bin arithmetic, a few units of the
      // last place of numbers as large as the grid, with a wide margin.
      const double far = std::fabs(static_cast<double>(x0_[a])) + 2.0 +
                         static_cast<double>(m_[a]) / static_cast<double>(n_[a]);
      const double eps = 1e-12 * (static_cast<double>(m_[a]) + 4.0 * n_[a] + n_[a] * far);
      if (!(v >= 0.0 && v < static_cast<double>(n_[a])) ||
          (v != whole && std::fabs(v - whole) <= eps))
        edge = true;
      l[a] = static_cast<long>(std::floor(v));
      if (l[a] < 0) l[a] = 0;
      if (l[a] >= n_[a]) l[a] = n_[a] - 1;
    }
    if (edge) {
      edge_.push_back(static_cast<uint32_t>(c));
      at[c] = UINT32_MAX;
      continue;
    }
    const size_t b = static_cast<size_t>((l[0] * n_[1] + l[1]) * n_[2] + l[2]);
    at[c] = static_cast<uint32_t>(b);
    bucketStart_[b + 1]++;
  }
  for (size_t b = 1; b <= nb; b++) bucketStart_[b] += bucketStart_[b - 1];
  bucket_.resize(cells_ - edge_.size());
  std::vector<uint32_t> fill(bucketStart_.begin(), bucketStart_.end() - 1);
  for (unsigned long c = 0; c < cells_; c++)
    if (at[c] != UINT32_MAX) bucket_[fill[at[c]]++] = static_cast<uint32_t>(c);
  // Their positions in the same order, so that a scan reads them in a row.
  bucketPos_.resize(3 * bucket_.size());
  for (size_t e = 0; e < bucket_.size(); e++)
    for (int a = 0; a < 3; a++) bucketPos_[3 * e + a] = pos_[3 * static_cast<size_t>(bucket_[e]) + a];
}

long LatticeIndex::Reach(float R, int a) const {
  return static_cast<long>(BinsFor(static_cast<double>(R), spacing_[a]));
}

LatticeIndex::Batch &LatticeIndex::NewBatch(const int *box, std::vector<Translation> trans,
                                            bool placement) {
  Batch b;
  for (int a = 0; a < 3; a++) {
    b.lo[a] = box[2 * a];
    b.hi[a] = box[2 * a + 1] - 1;
  }
  b.count = static_cast<long>(trans.size());
  b.base = nextSeq_;
  b.placement = placement;
  b.regular = true;
  b.trans = std::move(trans);
  nextSeq_ += b.count * static_cast<long>(cells_);
  batches_.push_back(std::move(b));
  return batches_.back();
}

void LatticeIndex::Place(const int *box, std::vector<Translation> trans) {
  NewBatch(box, std::move(trans), true);
}

void LatticeIndex::AddCells(std::vector<Translation> trans, const int *newRange) {
  if (trans.empty()) return;
  Batch &b = NewBatch(newRange, std::move(trans), false);
  const long nx = b.hi[0] - b.lo[0] + 1, ny = b.hi[1] - b.lo[1] + 1, nz = b.hi[2] - b.lo[2] + 1;
  b.slot.assign(static_cast<size_t>(nx * ny * nz), -1);
  for (size_t j = 0; j < b.trans.size(); j++) {
    const int *t = b.trans[j].t;
    b.slot[static_cast<size_t>(((t[0] - b.lo[0]) * ny + (t[1] - b.lo[1])) * nz +
                               (t[2] - b.lo[2]))] = static_cast<int32_t>(j);
  }
  // The bins of these atoms are their cell atom's bin moved by whole cells;
  // where that stays inside the grid on every axis for every atom, the bins
  // are where the atoms are and a scan finds them by position. Otherwise
  // (a cell atom without a bin, or cells reaching past the grid) every
  // scan looks at all of the batch's atoms.
  b.regular = true;
  for (unsigned long c = 0; c < cells_ && b.regular; c++) {
    const long e[3] = {BinFloor(n_[0] * (static_cast<double>(frac_[3 * c]) - outer_[0])) + k_,
                       BinFloor(n_[1] * (static_cast<double>(frac_[3 * c + 1]) - outer_[2])) + k_,
                       BinFloor(n_[2] * (static_cast<double>(frac_[3 * c + 2]) - outer_[4])) + k_};
    if (base_[c] != (e[2] * m_[1] + e[1]) * m_[0] + e[0]) b.regular = false;
    for (int a = 0; a < 3; a++)
      if (e[a] + b.lo[a] * n_[a] < 0 || e[a] + b.hi[a] * n_[a] >= m_[a]) b.regular = false;
  }
}

long LatticeIndex::SlotOf(const Batch &b, const long *t) const {
  const long nx = b.hi[0] - b.lo[0] + 1, ny = b.hi[1] - b.lo[1] + 1, nz = b.hi[2] - b.lo[2] + 1;
  (void)nx;
  const long s = ((t[0] - b.lo[0]) * ny + (t[1] - b.lo[1])) * nz + (t[2] - b.lo[2]);
  return b.placement ? s : b.slot[static_cast<size_t>(s)];
}

long LatticeIndex::BinOf(const Batch &b, unsigned long c, int j) const {
  const int *t = b.trans[static_cast<size_t>(j)].t;
  if (b.placement) {
    long e[3];
    for (int a = 0; a < 3; a++) {
      const double g = static_cast<double>(frac_[3 * c + a]) + static_cast<double>(t[a]);
      e[a] = BinFloor(n_[a] * (g - outer_[2 * a])) + k_;
      if (e[a] < 0 || e[a] >= m_[a]) return -1;
    }
    return (e[2] * m_[1] + e[1]) * m_[0] + e[0];
  }
  const long bin = base_[c] + t[0] * n_[0] + (t[1] * n_[1] + t[2] * n_[2] * m_[1]) * m_[0];
  return (bin >= 0 && bin < total_) ? bin : -1;
}

void LatticeIndex::AddListAtom(unsigned long c, size_t j) {
  const Batch &b = batches_.front();
  const long bin = BinOf(b, c, static_cast<int>(j));
  // An atom off the grid is never found; its scans centre on its cell
  // atom's bin.
  listBin_.push_back(bin >= 0 ? bin : base_[c]);
  listJ_.push_back(static_cast<uint32_t>(j));
  listFirst_[c + 1]++;  // counted here, summed up before the first look-up
  listReady_ = false;
}

void LatticeIndex::Prepare() {
  if (listReady_) return;
  for (unsigned long q = 1; q <= cells_; q++) listFirst_[q] += listFirst_[q - 1];
  listReady_ = true;
}

long LatticeIndex::ListEntry(unsigned long c, long j) const {
  const auto first = listJ_.begin() + listFirst_[c], last = listJ_.begin() + listFirst_[c + 1];
  const auto at = std::lower_bound(first, last, static_cast<uint32_t>(j));
  if (at == last || *at != static_cast<uint32_t>(j)) return -1;
  return static_cast<long>(at - listJ_.begin());
}

void LatticeIndex::Promote(long &code, unsigned long n) {
  const long p = -code - 1;
  code = static_cast<long>(n);
  if (listBin_.size() == n)
    listBin_.push_back(p >= 0 && static_cast<size_t>(p) < outsideBin_.size() ? outsideBin_[p]
                                                                              : -1);
}

void LatticeIndex::SetFractionalMap(const double *rows) {
  bool finite = true;
  for (int i = 0; i < 12; i++) {
    toFrac_[i] = rows[i];
    finite = finite && std::isfinite(rows[i]);
  }
  haveFrac_ = finite;
}

bool LatticeIndex::TranslationWindow(const Batch &b, const long *lo, const long *hi, long *tlo,
                                     long *thi) const {
  // An atom of translation t lies in bins k + n (t - x0) .. k + n (t - x0) + n.
  for (int a = 0; a < 3; a++) {
    tlo[a] = std::max(b.lo[a], CeilDiv(lo[a] - k_ - n_[a], n_[a]) + x0_[a]);
    thi[a] = std::min(b.hi[a], FloorDiv(hi[a] - k_, n_[a]) + x0_[a]);
    if (tlo[a] > thi[a]) return false;
  }
  return true;
}

void LatticeIndex::Test(const Batch &b, unsigned long c, long j, const long *lo, const long *hi,
                        double R2, const float *centre, std::vector<Candidate> &out) const {
  if (!Near(&pos_[3 * c], b.trans[static_cast<size_t>(j)].offset, centre, R2)) return;
  const long bin = BinOf(b, c, static_cast<int>(j));
  if (bin < 0) return;
  long e[3];
  Split(bin, e);
  for (int a = 0; a < 3; a++)
    if (e[a] < lo[a] || e[a] > hi[a]) return;
  Take(b, c, j, e, out);
}

template <class F>
void LatticeIndex::ForEachSlot(const Batch &b, const long *lo, const long *hi, F &&f) const {
  long tlo[3], thi[3];
  if (!TranslationWindow(b, lo, hi, tlo, thi)) return;
  long t[3];
  for (t[0] = tlo[0]; t[0] <= thi[0]; t[0]++)
    for (t[1] = tlo[1]; t[1] <= thi[1]; t[1]++)
      for (t[2] = tlo[2]; t[2] <= thi[2]; t[2]++) {
        const long j = SlotOf(b, t);
        if (j >= 0) f(t, j);
      }
}

void LatticeIndex::Gather(const Batch &b, const long *lo, const long *hi, double R2,
                          const float *centre, const double *cu, double reach,
                          std::vector<Candidate> &out) const {
  auto test = [&](unsigned long c, long j) { Test(b, c, j, lo, hi, R2, centre, out); };
  if (!b.regular) {
    for (unsigned long c = 0; c < cells_; c++)
      for (long j = 0; j < b.count; j++) test(c, j);
    return;
  }
  // Translations whose cells can hold atoms of bins lo..hi.
  ForEachSlot(b, lo, hi, [&](const long *t, long j) {
    for (uint32_t c : edge_) test(c, j);
    // The cell bins of the window: there the atoms' grid bins are the
    // cell bin plus the translation's first bin.
    long llo[3], lhi[3];
    bool empty = false;
    for (int a = 0; a < 3; a++) {
      const long off = k_ + n_[a] * (t[a] - x0_[a]);
      llo[a] = std::max(0L, lo[a] - off);
      lhi[a] = std::min(n_[a] - 1, hi[a] - off);
      // Bins whose planes lie farther than the reach hold no atom
      // within the radius.
      if (reach >= 0.0) {
        while (llo[a] <= lhi[a] && Gap(a, cu[a], llo[a] + off) > reach) llo[a]++;
        while (lhi[a] >= llo[a] && Gap(a, cu[a], lhi[a] + off) > reach) lhi[a]--;
      }
      empty = empty || llo[a] > lhi[a];
    }
    if (empty) return;
    for (long x = llo[0]; x <= lhi[0]; x++)
      for (long y = llo[1]; y <= lhi[1]; y++) {
        const size_t row = static_cast<size_t>((x * n_[1] + y) * n_[2]);
        const uint32_t first = bucketStart_[row + static_cast<size_t>(llo[2])];
        const uint32_t last = bucketStart_[row + static_cast<size_t>(lhi[2]) + 1];
        for (uint32_t e = first; e < last; e++) test(bucket_[e], j);
      }
  });
}

void LatticeIndex::Take(const Batch &batch, unsigned long c, long j, const long *b,
                        std::vector<Candidate> &out) const {
  Candidate cand;
  for (int a = 0; a < 3; a++) cand.b[a] = b[a];
  cand.seq = batch.base + static_cast<long>(c) * batch.count + j;
  cand.c = static_cast<long>(c);
  cand.code = batch.placement ? ListEntry(c, j) : -1;
  cand.batch = &batch;
  cand.j = static_cast<int>(j);
  out.push_back(cand);
}

bool LatticeIndex::GatherInOrder(const long *lo, const long *hi, double R2, const float *centre,
                                 const double *cu, double reach, Found &found) const {
  for (const Batch &b : batches_)
    if (!b.regular) return false;
  std::vector<Candidate> &out = found.list;
  const size_t start = out.size();
  auto sortFound = [&]() { std::sort(out.begin() + static_cast<std::ptrdiff_t>(start), out.end()); };
  // The atoms next to a bin face first: their bins come from their
  // positions, so they are sorted in with the others below.
  bool sort = false;
  if (!edge_.empty()) {
    for (const Batch &b : batches_)
      ForEachSlot(b, lo, hi, [&](const long *, long j) {
        for (uint32_t c : edge_) Test(b, c, j, lo, hi, R2, centre, out);
      });
    sort = out.size() > start;
  }
  // Every other atom lies in its cell bin moved by its translation's first
  // bin: grid bin g along an axis is cell bin l of translation t with
  // g = k + n (t - x0) + l. Bins whose planes lie farther than the reach
  // hold no atom within the radius.
  long glo[3], ghi[3];
  for (int a = 0; a < 3; a++) {
    glo[a] = lo[a];
    ghi[a] = hi[a];
    if (reach >= 0.0) {
      while (glo[a] <= ghi[a] && Gap(a, cu[a], glo[a]) > reach) glo[a]++;
      while (ghi[a] >= glo[a] && Gap(a, cu[a], ghi[a]) > reach) ghi[a]--;
    }
    if (glo[a] > ghi[a]) {
      if (sort) sortFound();
      return true;
    }
    // Translation and cell bin of each grid bin of the window.
    const size_t w = static_cast<size_t>(ghi[a] - glo[a] + 1);
    if (found.axisT[a].size() < w) {
      found.axisT[a].resize(w);
      found.axisL[a].resize(w);
    }
    for (size_t i = 0; i < w; i++) {
      const long u = glo[a] + static_cast<long>(i) - k_;
      const long t = FloorDiv(u, n_[a]);
      found.axisL[a][i] = u - n_[a] * t;
      found.axisT[a][i] = t + x0_[a];
    }
  }
  const std::vector<long> *axisT = found.axisT, *axisL = found.axisL;
  const size_t w0 = static_cast<size_t>(ghi[0] - glo[0] + 1);
  const size_t w1 = static_cast<size_t>(ghi[1] - glo[1] + 1);
  const size_t w2 = static_cast<size_t>(ghi[2] - glo[2] + 1);
  long g[3], t[3];
  for (size_t i0 = 0; i0 < w0; i0++) {
    g[0] = glo[0] + static_cast<long>(i0);
    t[0] = axisT[0][i0];
    for (size_t i1 = 0; i1 < w1; i1++) {
      g[1] = glo[1] + static_cast<long>(i1);
      t[1] = axisT[1][i1];
      const size_t row = static_cast<size_t>((axisL[0][i0] * n_[1] + axisL[1][i1]) * n_[2]);
      // Runs of z bins of one translation: their cell bins lie side by side.
      for (size_t i2 = 0; i2 < w2;) {
        size_t end = i2 + 1;
        while (end < w2 && axisT[2][end] == axisT[2][i2]) end++;
        t[2] = axisT[2][i2];
        const size_t cell = row + static_cast<size_t>(axisL[2][i2]);
        const size_t runEnd = cell + (end - i2);
        if (bucketStart_[cell] != bucketStart_[runEnd]) {
          // The translations of different batches never coincide.
          const Batch *batch = nullptr;
          long j = -1;
          for (const Batch &b : batches_) {
            if (t[0] < b.lo[0] || t[0] > b.hi[0] || t[1] < b.lo[1] || t[1] > b.hi[1] ||
                t[2] < b.lo[2] || t[2] > b.hi[2])
              continue;
            j = SlotOf(b, t);
            if (j >= 0) {
              batch = &b;
              break;
            }
          }
          if (batch) {
            const float *offset = batch->trans[static_cast<size_t>(j)].offset;
            for (size_t bin = cell; bin < runEnd; bin++) {
              g[2] = glo[2] + static_cast<long>(i2 + (bin - cell));
              const uint32_t last = bucketStart_[bin + 1];
              for (uint32_t e = bucketStart_[bin]; e < last; e++)
                if (Near(&bucketPos_[3 * static_cast<size_t>(e)], offset, centre, R2))
                  Take(*batch, bucket_[e], j, g, out);
            }
          }
        }
        i2 = end;
      }
    }
  }
  if (sort) sortFound();
  return true;
}

void LatticeIndex::Collect(long t, long r, float R, const float *centre, Found &found) const {
  if (t < 0 || t >= total_ || r < 0) return;
  long b[3], lo[3], hi[3];
  Split(t, b);
  for (int a = 0; a < 3; a++) {
    const long ra = std::min(r, Reach(R, a));
    lo[a] = std::max(0L, b[a] - ra);
    hi[a] = std::min(m_[a] - 1, b[a] + ra);
    if (lo[a] > hi[a]) return;
  }
  // The bound of the pair test, a little loose so that rounding never drops
  // a pair the test accepts.
  const double R2 = static_cast<double>(R) * static_cast<double>(R) * (1.0 + 1e-5) + 1e-12;
  // The centre in grid-bin coordinates, and the reach beyond which a bin
  // is skipped: the radius with room for the rounding of float positions.
  double cu[3] = {0, 0, 0};
  double reach = -1.0;
  if (haveFrac_) {
    double big = 0.0;
    for (int a = 0; a < 3; a++) {
      const double *m = toFrac_ + 4 * a;
      const double f = m[0] * centre[0] + m[1] * centre[1] + m[2] * centre[2] + m[3];
      cu[a] = static_cast<double>(n_[a]) * (f - static_cast<double>(x0_[a])) +
              static_cast<double>(k_);
      big = std::max(big, std::fabs(static_cast<double>(centre[a])));
    }
    reach = static_cast<double>(R) * 1.0001 + 0.02 + 1e-5 * big;
    if (!std::isfinite(reach) || !std::isfinite(cu[0] + cu[1] + cu[2])) reach = -1.0;
  }
  if (!GatherInOrder(lo, hi, R2, centre, cu, reach, found)) {
    std::vector<Candidate> &out = found.list;
    const size_t start = out.size();
    out.resize(start);
    for (const Batch &batch : batches_) Gather(batch, lo, hi, R2, centre, cu, reach, out);
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(start), out.end());
  }
}

long *LatticeIndex::Find(long seq) {
  if (keys_.empty()) return nullptr;
  const size_t mask = keys_.size() - 1;
  for (size_t h = Hash(seq) & mask;; h = (h + 1) & mask) {
    if (keys_[h] == seq) return &codes_[h];
    if (keys_[h] < 0) return nullptr;
  }
}

long *LatticeIndex::Insert(long seq, long code) {
  if (2 * (used_ + 1) > keys_.size()) {
    std::vector<long> keys(std::max<size_t>(1024, 2 * keys_.size()), -1), codes(keys.size());
    const size_t mask = keys.size() - 1;
    for (size_t i = 0; i < keys_.size(); i++) {
      if (keys_[i] < 0) continue;
      size_t h = Hash(keys_[i]) & mask;
      while (keys[h] >= 0) h = (h + 1) & mask;
      keys[h] = keys_[i];
      codes[h] = codes_[i];
    }
    keys_.swap(keys);
    codes_.swap(codes);
  }
  const size_t mask = keys_.size() - 1;
  size_t h = Hash(seq) & mask;
  while (keys_[h] >= 0 && keys_[h] != seq) h = (h + 1) & mask;
  if (keys_[h] < 0) used_++;
  keys_[h] = seq;
  codes_[h] = code;
  return &codes_[h];
}

void *OutsideAtom::operator new(std::size_t size) { return KindPool<OutsideAtom>::Allocate(size); }
void OutsideAtom::operator delete(void *p, std::size_t size) {
  KindPool<OutsideAtom>::Free(p, size);
}

long *LatticeIndex::CodeOf(const Candidate &cand) {
  if (long *code = Find(cand.seq)) return code;
  const Translation &tr = cand.batch->trans[static_cast<size_t>(cand.j)];
  const unsigned long c = static_cast<unsigned long>(cand.c);
  const CellAtom &r = cell_[c];
  XAtom *a = new OutsideAtom(r.site);
  a->op_ = r.op;
  a->count_ = r.count;
  a->flags_ = r.flags;
  for (int t = 0; t < 3; t++) {
    a->p_[t] = pos_[3 * c + t] + tr.offset[t];
    a->trans_[t] = r.trans[t] + tr.t[t];
  }
  const long p = static_cast<long>(outside_.size());
  outside_.add(a);
  outsideSeq_.push_back(cand.seq);
  outsideBin_.push_back((cand.b[2] * m_[1] + cand.b[1]) * m_[0] + cand.b[0]);
  return Insert(cand.seq, -p - 1);
}

std::vector<unsigned long> LatticeIndex::OutsideOrder() const {
  std::vector<unsigned long> order(outsideSeq_.size());
  std::iota(order.begin(), order.end(), 0UL);
  std::sort(order.begin(), order.end(),
            [&](unsigned long x, unsigned long y) { return outsideSeq_[x] < outsideSeq_[y]; });
  return order;
}

void LatticeIndex::Release() {
  auto drop = [](auto &v) { std::decay_t<decltype(v)>().swap(v); };
  drop(pos_);
  drop(frac_);
  drop(base_);
  drop(cell_);
  drop(bucketStart_);
  drop(bucket_);
  drop(bucketPos_);
  for (int a = 0; a < 3; a++) {
    drop(found_.axisT[a]);
    drop(found_.axisL[a]);
  }
  drop(edge_);
  drop(batches_);
  drop(listBin_);
  drop(outsideBin_);
  drop(outsideSeq_);
  drop(listFirst_);
  drop(listJ_);
  drop(keys_);
  drop(codes_);
  drop(found_.list);
  used_ = 0;
  cells_ = 0;
}

size_t LatticeIndex::Bytes() const {
  size_t bytes = (pos_.capacity() + frac_.capacity()) * sizeof(float) +
                 base_.capacity() * sizeof(long) +
                 (bucketStart_.capacity() + bucket_.capacity()) * sizeof(uint32_t) +
                 bucketPos_.capacity() * sizeof(float) +
                 (listBin_.capacity() + outsideBin_.capacity() + outsideSeq_.capacity() +
                  keys_.capacity() + codes_.capacity()) * sizeof(long) +
                 (listFirst_.capacity() + listJ_.capacity()) * sizeof(uint32_t) +
                 cell_.capacity() * sizeof(CellAtom) +
                 found_.list.capacity() * sizeof(Candidate);
  for (const Batch &b : batches_)
    bytes += b.slot.capacity() * sizeof(int32_t) + b.trans.capacity() * sizeof(Translation);
  return bytes;
}
