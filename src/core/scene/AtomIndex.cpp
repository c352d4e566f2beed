#include "core/scene/AtomIndex.h"

#include <cmath>

namespace {

// Bins along one axis that a radius spans, with room for the rounding of
// float positions far from the origin (a position of 10^4 angstrom is good
// to about 10^-3).
double BinsFor(double R, double spacing) {
  const double v = std::ceil((R * 1.0001 + 0.01) / spacing);
  return (v >= 0.0 && v < 1e9) ? v : 1e9;
}

}  // namespace

AtomIndex::AtomIndex(const int *grid, const double *spacing, float longest,
                     unsigned long cellAtoms) {
  for (int a = 0; a < 3; a++) {
    m_[a] = grid[3 + a] > 0 ? grid[3 + a] : 1;
    spacing_[a] = (spacing[a] > 0.0 && std::isfinite(spacing[a])) ? spacing[a] : 1.0;
  }
  total_ = m_[0] * m_[1] * m_[2];
  // Blocks at least as wide as the longest radius reaches, so that a scan
  // covers three or four blocks per axis, and at least as large as the bins
  // of one atom, so that the offsets never outnumber the atoms.
  const double binsPerCell = static_cast<double>(grid[0]) * grid[1] * grid[2];
  const double binsPerAtom = binsPerCell / static_cast<double>(cellAtoms > 0 ? cellAtoms : 1);
  const long fill = static_cast<long>(std::ceil(std::cbrt(binsPerAtom)));
  for (int a = 0; a < 3; a++) {
    long s = static_cast<long>(BinsFor(longest, spacing_[a]));
    s = std::max(s, fill);
    block_[a] = std::max(1L, std::min(s, m_[a]));
  }
}

long AtomIndex::Reach(float R, int a) const {
  return static_cast<long>(BinsFor(static_cast<double>(R), spacing_[a]));
}

void AtomIndex::Add(long code, const float *p, long bin, bool filed) {
  const long seq = static_cast<long>(code_.size());
  code_.push_back(code);
  bin_.push_back(bin);
  pos_.insert(pos_.end(), p, p + 3);
  filed_.push_back(filed && bin >= 0 && bin < total_ ? 1 : 0);
  if (code >= 0)
    listSeq_.push_back(seq);
  else
    outsideSeq_.push_back(seq);
}

void AtomIndex::Reserve(size_t more) {
  const size_t n = code_.size() + more;
  code_.reserve(n);
  bin_.reserve(n);
  filed_.reserve(n);
  pos_.reserve(3 * (n - sealed_));
  listSeq_.reserve(n);
  outsideSeq_.reserve(n);
}

void AtomIndex::Seal() {
  const size_t end = code_.size();
  Batch batch;
  bool any = false;
  for (size_t s = sealed_; s < end; s++) {
    if (!filed_[s]) continue;
    long b[3];
    Split(bin_[s], b);
    for (int a = 0; a < 3; a++) {
      const long k = b[a] / block_[a];
      if (!any || k < batch.lo[a]) batch.lo[a] = k;
      if (!any || k > batch.hi[a]) batch.hi[a] = k;
    }
    any = true;
  }
  if (!any) {
    sealed_ = end;
    pos_.clear();
    return;
  }
  const long nx = batch.hi[0] - batch.lo[0] + 1, ny = batch.hi[1] - batch.lo[1] + 1,
             nz = batch.hi[2] - batch.lo[2] + 1;
  auto blockOf = [&](size_t s) {
    long b[3];
    Split(bin_[s], b);
    return static_cast<size_t>(((b[2] / block_[2] - batch.lo[2]) * ny +
                                (b[1] / block_[1] - batch.lo[1])) *
                                   nx +
                               (b[0] / block_[0] - batch.lo[0]));
  };
  // Counting sort by block; within a block the atoms keep the order in
  // which they were added.
  batch.start.assign(static_cast<size_t>(nx * ny * nz) + 1, 0);
  size_t count = 0;
  for (size_t s = sealed_; s < end; s++)
    if (filed_[s]) {
      batch.start[blockOf(s) + 1]++;
      count++;
    }
  for (size_t q = 1; q < batch.start.size(); q++) batch.start[q] += batch.start[q - 1];
  batch.entries.resize(count);
  std::vector<uint32_t> fillAt(batch.start.begin(), batch.start.end() - 1);
  for (size_t s = sealed_; s < end; s++) {
    if (!filed_[s]) continue;
    Entry &e = batch.entries[fillAt[blockOf(s)]++];
    for (int a = 0; a < 3; a++) e.p[a] = pos_[3 * (s - sealed_) + a];
    e.seq = static_cast<uint32_t>(s);
  }
  batches_.push_back(std::move(batch));
  sealed_ = end;
  pos_.clear();
  pos_.shrink_to_fit();
}

size_t AtomIndex::Bytes() const {
  size_t bytes = code_.capacity() * sizeof(long) + bin_.capacity() * sizeof(long) +
                 pos_.capacity() * sizeof(float) + filed_.capacity() +
                 (listSeq_.capacity() + outsideSeq_.capacity()) * sizeof(long);
  for (const Batch &b : batches_)
    bytes += b.start.capacity() * sizeof(uint32_t) + b.entries.capacity() * sizeof(Entry);
  return bytes;
}
