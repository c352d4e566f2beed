// Spatial index of a crystal's atoms for the bond search, without an object
// per atom outside the drawing range.
//
// Every atom the search may meet is a cell atom c moved by a lattice
// translation: the cells placed first (a box of translations) and the
// layers of cells added on demand. Only the atoms inside the drawing range
// exist as objects from the start. An atom outside the range becomes an
// object (appended to the outside list) the first time a scan finds it;
// the others, most of a large cell's neighbouring copies, never cost more
// than arithmetic.
//
// A scan answers exactly as a list of codes per grid bin would: the atoms
// in the bins within a radius, bins x outer and z inner, within a bin in
// the order the atoms were generated (cell atom outer, translation inner,
// batch after batch). That generation order is each atom's sequence
// number; the outside list keeps the order in which scans found its atoms,
// and OutsideOrder() gives it back in sequence order.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/Vector.h"
#include "core/model/XAtom.h"

// An atom outside the drawing range, as a scan finds it. Most of them are
// dropped once the search ends: they come from a pool of their own, which
// gives its blocks back to the heap when the last of them goes (the
// search's end keeps copies of those it shows), where the atoms' pool
// would keep their slots for atoms that are never made.
class OutsideAtom : public XAtom {
 public:
  explicit OutsideAtom(int site) : XAtom(site) {}
  ~OutsideAtom() override {}
  static void *operator new(std::size_t size);
  static void operator delete(void *p, std::size_t size);
};

class LatticeIndex {
  struct Batch;

 public:
  // A lattice translation: Cartesian offset and whole-cell translation.
  struct Translation {
    float offset[3];
    int t[3];
  };
  // What a copy of a cell atom starts from besides its position.
  struct CellAtom {
    int site, op, count;
    int trans[3];
    unsigned short flags;
  };

  // grid: na, nb, nc (bins per cell), ma, mb, mc (bins of the extended
  // grid); outer: the outer range (six floats, whole cells); k: the margin
  // in bins; spacing: the bin width (angstrom) along each axis. The cell
  // atoms hold Cartesian positions; frac their fractional ones (three
  // floats each) and cellBins their bins in the extended grid (-1 for none).
  // The index keeps what it needs of the cell atoms: they may be released
  // once the atom list is made. Objects for atoms found outside the range
  // are appended to `outside`.
  LatticeIndex(const int *grid, const float *outer, int k, const double *spacing,
               const ObjVector<XAtom> &cellAtoms, const std::vector<float> &frac,
               const std::vector<long> &cellBins, ObjVector<XAtom> &outside);
  // The same from the cell atoms' records and their Cartesian positions
  // (three floats each), taken over by the index.
  LatticeIndex(const int *grid, const float *outer, int k, const double *spacing,
               std::vector<CellAtom> cells, std::vector<float> pos, std::vector<float> frac,
               std::vector<long> cellBins, ObjVector<XAtom> &outside);

  // The cells placed first: the translations of box (half-open per axis),
  // x outer, z inner.
  void Place(const int *box, std::vector<Translation> trans);
  // Entry n of the atom list (given in list order, so with c and then j
  // ascending): cell atom c moved by translation j of the placement.
  void AddListAtom(unsigned long c, size_t j);
  // The map from the scene frame to fractional coordinates (three rows of
  // a homogeneous 4 x 4 matrix, row-major): lets scans skip the bins
  // farther than their radius. Without it every bin of a scan is looked at.
  void SetFractionalMap(const double *rows);
  // Further cells: the translations of newRange (half-open per axis) not
  // generated before, in the order given (x outer, z inner).
  void AddCells(std::vector<Translation> trans, const int *newRange);

  // The cell atoms as the index holds them: count, record, Cartesian and
  // fractional position (three floats).
  unsigned long CellCount() const { return cells_; }
  const CellAtom &Cell(unsigned long c) const { return cell_[c]; }
  const float *Position(unsigned long c) const { return &pos_[3 * c]; }
  const float *Fraction(unsigned long c) const { return &frac_[3 * c]; }

  bool ListBin(unsigned long i, long &t) const {
    return Valid(i < listBin_.size() ? listBin_[i] : -1, t);
  }
  bool OutsideBin(unsigned long p, long &t) const {
    return Valid(p < outsideBin_.size() ? outsideBin_[p] : -1, t);
  }

  // The atom whose code is `code` (a reference handed to a scan's visitor)
  // moves from the outside list to entry n of the atom list.
  void Promote(long &code, unsigned long n);

  // Calls visit(long &code) for the atoms in the bins within r of bin t
  // (cut to the grid) that lie within R (angstrom) of `centre`, in grid
  // order; visit returns false to stop.
  template <class Visit>
  void Scan(long t, long r, float R, const float *centre, Visit visit);

  // A scan in two steps, so that the atoms of many scans can be found on
  // several threads: Collect appends the atoms Scan would visit to
  // found.list, changing nothing of the index (any number of threads may
  // collect at once, each into its own Found, once Prepare has run and
  // while nothing else changes the index); VisitFound then makes the objects of
  // outside atoms met for the first time and calls visit for entries
  // begin..end of the list, exactly as Scan does.
  struct Candidate {
    long b[3];
    long seq;
    long c;
    long code;  // entry of the atom list, or -1: an outside atom
    const Batch *batch;
    int j;
    bool operator<(const Candidate &o) const {
      if (b[0] != o.b[0]) return b[0] < o.b[0];
      if (b[1] != o.b[1]) return b[1] < o.b[1];
      if (b[2] != o.b[2]) return b[2] < o.b[2];
      return seq < o.seq;
    }
  };
  struct Found {
    std::vector<Candidate> list;
    std::vector<long> axisT[3], axisL[3];  // a scan's window (see GatherInOrder)
  };
  void Prepare();
  void Collect(long t, long r, float R, const float *centre, Found &found) const;
  template <class Visit>
  void VisitFound(const Found &found, size_t begin, size_t end, Visit visit);

  // Entries of the outside list in the order of generation.
  std::vector<unsigned long> OutsideOrder() const;

  // Frees the index's own memory; no scan may follow (the objects made stay
  // in the outside list).
  void Release();

  size_t Bytes() const;

 private:
  struct Batch {
    long lo[3], hi[3];          // translations, inclusive
    long base;                  // sequence number of its first atom
    long count;                 // translations in the batch
    bool placement;             // the first cells (bins from the positions)
    bool regular;               // bins where the atoms are (see AddCells)
    std::vector<int32_t> slot;  // translation number per box cell, -1 for none
    std::vector<Translation> trans;
  };
  // Appends a batch of the translations of box (half-open per axis).
  Batch &NewBatch(const int *box, std::vector<Translation> trans, bool placement);
  bool Valid(long bin, long &t) const {
    t = bin;
    return bin >= 0 && bin < total_;
  }
  void Split(long t, long *b) const {
    b[0] = t % m_[0];
    b[1] = (t / m_[0]) % m_[1];
    b[2] = (t / m_[0]) / m_[1];
  }
  long Reach(float R, int a) const;
  // Grid bin of cell atom c moved by translation j of the batch; -1 when
  // the atom is off the grid (never found by a scan).
  long BinOf(const Batch &b, unsigned long c, int j) const;
  long SlotOf(const Batch &b, const long *t) const;
  void Gather(const Batch &b, const long *lo, const long *hi, double R2, const float *centre,
              const double *cu, double reach, std::vector<Candidate> &out) const;
  // The same atoms as Gather over every batch, sorted, found bin by bin in
  // grid order so that most scans need no sort; appended to found.list.
  // False (nothing usable found) when a batch is not regular.
  bool GatherInOrder(const long *lo, const long *hi, double R2, const float *centre,
                     const double *cu, double reach, Found &found) const;
  // The translations of the batch whose cells can hold atoms of bins
  // lo..hi (inclusive per axis); false for none.
  bool TranslationWindow(const Batch &b, const long *lo, const long *hi, long *tlo,
                         long *thi) const;
  // Calls f(t, j) for every translation t of that window the batch holds
  // (slot j).
  template <class F>
  void ForEachSlot(const Batch &b, const long *lo, const long *hi, F &&f) const;
  // Cell atom c moved by translation j of the batch as a candidate of the
  // scan when it lies within R2 of the centre and its bin (from its
  // position) within lo..hi.
  void Test(const Batch &b, unsigned long c, long j, const long *lo, const long *hi, double R2,
            const float *centre, std::vector<Candidate> &out) const;
  // Cell atom c moved by translation j of the batch as a candidate in bin b.
  void Take(const Batch &batch, unsigned long c, long j, const long *b,
            std::vector<Candidate> &out) const;
  // Distance (angstrom) between the planes of a point at bin coordinate
  // cu and grid bin e along axis a: no atom of that bin is closer.
  double Gap(int a, double cu, long e) const {
    const double g = std::max(static_cast<double>(e) - cu, cu - static_cast<double>(e + 1));
    return g > 0.0 ? g * spacing_[a] : 0.0;
  }
  // Entry of the atom list of cell atom c moved by translation j of the
  // placement, or -1 (after Prepare).
  long ListEntry(unsigned long c, long j) const;
  // The code slot of an outside atom, made (with the object) when it is new.
  long *CodeOf(const Candidate &c);
  long *Find(long seq);
  long *Insert(long seq, long code);

  long m_[3] = {1, 1, 1}, n_[3] = {1, 1, 1}, x0_[3] = {0, 0, 0};
  double toFrac_[12] = {0};
  bool haveFrac_ = false;
  float outer_[6] = {0, 0, 0, 0, 0, 0};
  long k_ = 0;
  long total_ = 1;
  double spacing_[3] = {1, 1, 1};
  ObjVector<XAtom> &outside_;
  unsigned long cells_ = 0;
  std::vector<CellAtom> cell_;
  std::vector<float> pos_;    // Cartesian positions of the cell atoms
  std::vector<float> frac_;   // fractional positions of the cell atoms
  std::vector<long> base_;    // extended-grid bins of the cell atoms
  std::vector<uint32_t> bucketStart_, bucket_;  // cell atoms by cell bin
  std::vector<float> bucketPos_;                // their positions, in that order
  std::vector<uint32_t> edge_;  // cell atoms next to a bin face (see above)
  long nextSeq_ = 0;
  std::vector<Batch> batches_;
  std::vector<long> listBin_, outsideBin_, outsideSeq_;
  // The atom list's entries of the placement: per cell atom a run of
  // translation numbers (ascending), listFirst_[c] its start.
  std::vector<uint32_t> listFirst_, listJ_;
  bool listReady_ = true;
  // Open addressing: sequence number -> code, for the outside atoms that
  // have become objects.
  std::vector<long> keys_, codes_;
  size_t used_ = 0;
  Found found_;  // Scan's own
};

template <class Visit>
void LatticeIndex::Scan(long t, long r, float R, const float *centre, Visit visit) {
  if (!listReady_) Prepare();
  found_.list.clear();
  Collect(t, r, R, centre, found_);
  VisitFound(found_, 0, found_.list.size(), visit);
}

template <class Visit>
void LatticeIndex::VisitFound(const Found &found, size_t begin, size_t end, Visit visit) {
  // Objects for the outside atoms met for the first time, then the visits
  // (the code slots stay where they are while the visitors run).
  for (size_t e = begin; e < end; e++)
    if (found.list[e].code < 0) CodeOf(found.list[e]);
  for (size_t e = begin; e < end; e++) {
    const Candidate &c = found.list[e];
    long listCode = c.code;
    if (!visit(c.code >= 0 ? listCode : *Find(c.seq))) return;
  }
}
