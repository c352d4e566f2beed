// Flat spatial index of the atoms placed for the bond search of a phase.
//
// The atoms keep the bins of the extended search grid (fine bins, about one
// cell atom each) as their logical address: a scan visits the atoms within a
// bin radius in the grid's order (bins x outer, z inner, within a bin in
// the order the atoms were added), so the bonds and the shown atoms come out
// in the same order whatever the storage. The storage is coarse: blocks of
// several grid bins, sized so that a block holds about one atom or more and
// a search radius spans about one block, each block a run of one flat array
// (offsets plus entries, no list per bin). Atoms arrive in batches (the
// placed atoms, then each layer of cells generated on demand); every batch
// gets its own flat array over the blocks it touches.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

// Used by the tests only, with the SearchBonds2 that takes it: the scene searches over a
// LatticeIndex.
class AtomIndex {
 public:
  // grid: na, nb, nc (bins per cell), ma, mb, mc (bins of the extended
  // grid). spacing: the bin width (angstrom) along each axis, the distance
  // between neighbouring bin faces. longest: the largest search radius any
  // scan will use (angstrom). cellAtoms: atoms per cell, to size the blocks.
  AtomIndex(const int *grid, const double *spacing, float longest, unsigned long cellAtoms);

  // Records the next atom. code: k >= 0 for entry k of the atom list (given
  // in list order), -(k + 1) for entry k of the outside list (in that
  // order). bin: its grid bin (the centre of its scans; -1 for none).
  // filed: whether scans can find it (its bin lies inside the grid).
  void Add(long code, const float *p, long bin, bool filed);
  // Room for this many more atoms.
  void Reserve(size_t more);
  // Makes the atoms added since the last call findable.
  void Seal();

  // Grid bin of entry i of the atom list or of entry p of the outside list;
  // false when it has none.
  bool ListBin(unsigned long i, long &t) const {
    return BinOfSeq(i < listSeq_.size() ? listSeq_[i] : -1, t);
  }
  bool OutsideBin(unsigned long p, long &t) const {
    return BinOfSeq(p < outsideSeq_.size() ? outsideSeq_[p] : -1, t);
  }

  // The atom whose code is `code` (a reference handed to a scan's visitor)
  // moves from the outside list to entry n of the atom list.
  void Promote(long &code, unsigned long n) {
    const long seq = static_cast<long>(&code - code_.data());
    code = static_cast<long>(n);
    if (listSeq_.size() == n) listSeq_.push_back(seq);
  }

  // Calls visit(long &code) for the atoms in the bins within r of bin t
  // (cut to the grid) that lie within R (angstrom) of `centre`, in grid
  // order; visit returns false to stop. Atoms farther than R are left out:
  // the callers test nothing beyond R.
  template <class Visit>
  void Scan(long t, long r, float R, const float *centre, Visit visit);

  size_t Bytes() const;

 private:
  struct Entry {
    float p[3];
    uint32_t seq;
  };
  // One batch: blocks lo..hi (inclusive) on each axis, start offsets per
  // block (x fastest) into entries.
  struct Batch {
    long lo[3], hi[3];
    std::vector<uint32_t> start;
    std::vector<Entry> entries;
  };
  struct Candidate {
    long b[3];
    long seq;
    bool operator<(const Candidate &o) const {
      if (b[0] != o.b[0]) return b[0] < o.b[0];
      if (b[1] != o.b[1]) return b[1] < o.b[1];
      if (b[2] != o.b[2]) return b[2] < o.b[2];
      return seq < o.seq;
    }
  };

  bool BinOfSeq(long seq, long &t) const {
    if (seq < 0) return false;
    t = bin_[static_cast<size_t>(seq)];
    return t >= 0 && t < total_;
  }
  void Split(long t, long *b) const {
    b[0] = t % m_[0];
    b[1] = (t / m_[0]) % m_[1];
    b[2] = (t / m_[0]) / m_[1];
  }
  // Bins along axis a that a radius R can reach.
  long Reach(float R, int a) const;

  long m_[3] = {1, 1, 1};
  long total_ = 1;
  long block_[3] = {1, 1, 1};
  double spacing_[3] = {1, 1, 1};
  std::vector<long> code_, bin_;
  std::vector<float> pos_;  // positions of the atoms not sealed yet
  std::vector<unsigned char> filed_;
  std::vector<long> listSeq_, outsideSeq_;
  size_t sealed_ = 0;
  std::vector<Batch> batches_;
  std::vector<Candidate> found_;
};

template <class Visit>
void AtomIndex::Scan(long t, long r, float R, const float *centre, Visit visit) {
  if (t < 0 || t >= total_ || r < 0) return;
  long b[3], lo[3], hi[3], blo[3], bhi[3];
  Split(t, b);
  for (int a = 0; a < 3; a++) {
    const long ra = std::min(r, Reach(R, a));
    lo[a] = std::max(0L, b[a] - ra);
    hi[a] = std::min(m_[a] - 1, b[a] + ra);
    if (lo[a] > hi[a]) return;
    blo[a] = lo[a] / block_[a];
    bhi[a] = hi[a] / block_[a];
  }
  // Squared distances are summed in float as the pair test does; the bound
  // is a little loose so that rounding never drops a pair the test accepts.
  const double R2 = static_cast<double>(R) * static_cast<double>(R) * (1.0 + 1e-5) + 1e-12;
  found_.clear();
  for (const Batch &batch : batches_) {
    long c0[3], c1[3];
    bool overlap = true;
    for (int a = 0; a < 3; a++) {
      c0[a] = std::max(blo[a], batch.lo[a]);
      c1[a] = std::min(bhi[a], batch.hi[a]);
      overlap = overlap && c0[a] <= c1[a];
    }
    if (!overlap) continue;
    const long nx = batch.hi[0] - batch.lo[0] + 1, ny = batch.hi[1] - batch.lo[1] + 1;
    for (long z = c0[2]; z <= c1[2]; z++)
      for (long y = c0[1]; y <= c1[1]; y++) {
        const long row = ((z - batch.lo[2]) * ny + (y - batch.lo[1])) * nx - batch.lo[0];
        const uint32_t first = batch.start[static_cast<size_t>(row + c0[0])];
        const uint32_t last = batch.start[static_cast<size_t>(row + c1[0] + 1)];
        for (uint32_t e = first; e < last; e++) {
          const Entry &en = batch.entries[e];
          const float dx = centre[0] - en.p[0], dy = centre[1] - en.p[1],
                      dz = centre[2] - en.p[2];
          const float d2 = dx * dx + dy * dy + dz * dz;
          if (!(static_cast<double>(d2) <= R2)) continue;
          Candidate c;
          Split(bin_[en.seq], c.b);
          if (c.b[0] < lo[0] || c.b[0] > hi[0] || c.b[1] < lo[1] || c.b[1] > hi[1] ||
              c.b[2] < lo[2] || c.b[2] > hi[2])
            continue;
          c.seq = en.seq;
          found_.push_back(c);
        }
      }
  }
  std::sort(found_.begin(), found_.end());
  for (const Candidate &c : found_)
    if (!visit(code_[static_cast<size_t>(c.seq)])) return;
}
