// The atoms of one cell: the distinct positions that the operators make of
// the sites, wrapped into the cell, with each site's multiplicity, its
// stabilising operators and the sites that share its position.
#include "core/scene/AtomGeneration.h"

#include <cmath>

#include "AtomGenerationSteps.h"
#include "core/model/SiteSymmetry.h"

namespace {

// Neighbours -1, 0, +1 of bin i among n, in that order, each listed once; a
// neighbour beyond a cell face wraps to the opposite face unless that bin is
// already a direct neighbour.
int NeighbourBins(int i, int n, int *out) {
  int count = 0;
  for (int d = -1; d <= 1; d++) {
    int j = i + d;
    if (j < 0 || j >= n) {
      j = ((j % n) + n) % n;
      if (j >= i - 1 && j <= i + 1) continue;  // reached directly
    }
    bool seen = false;
    for (int q = 0; q < count; q++) seen = seen || out[q] == j;
    if (!seen) out[count++] = j;
  }
  return count;
}

int CellBin(float c, int n) {
  int b = static_cast<int>(std::floor(n * c));
  if (b < 0) b = 0;
  if (b >= n) b = n - 1;
  return b;
}

// Wraps fractional coordinates into [0, 1) and sets the whole-cell
// translation that does so.
void WrapIntoCell(float *p, int *trans) {
  for (int i = 0; i < 3; i++) {
    const float c = p[i];
    // A coordinate that is not finite, or whose whole-cell part does not fit
    // the int translation, has no place in the cell: it goes to 0 untranslated.
    if (!(std::fabs(c) < 1073741824.0f)) {
      p[i] = 0.0f;
      trans[i] = 0;
      continue;
    }
    const float n = std::floor(c);
    const double r = static_cast<double>(c - n);
    const int t = -static_cast<int>(n);
    if (std::fabs(r) < 1e-6) {
      p[i] = 0.0f;
      trans[i] = t;
    } else if (std::fabs(r - 1.0) < 1e-6) {
      p[i] = 0.0f;
      trans[i] = t - 1;
    } else {
      p[i] = static_cast<float>(r);
      trans[i] = t;
    }
  }
}

// Two positions in the cell within the special-position tolerance of each
// other on every axis: the atoms the operators put there are one.
bool SamePosition(const float *p, const float *q) {
  const float tolerance = static_cast<float>(kSpecialPositionTol);
  for (int i = 0; i < 3; i++) {
    // Coordinates lie in [0, 1): compare across the cell faces as well.
    float d = std::fabs(p[i] - q[i]);
    if (d > 0.5f) d = 1.0f - d;
    if (!(d < tolerance)) return false;
  }
  return true;
}

// Site i sits on the position of the earlier site `earlier`: it makes no
// atoms of its own, takes that site's multiplicity and ends its sharing
// chain.
void JoinSharingChain(ObjVector<XSite> &sites, unsigned long i, int earlier) {
  XSite *site = sites[i];
  XSite *s = sites[earlier];
  site->flags_ = static_cast<unsigned short>(site->flags_ & ~XSite::OWN_ATOMS);
  site->multiplicity_ = s->multiplicity_;
  long last = earlier;
  for (unsigned long guard = 0; guard < sites.size(); guard++) {
    const long next = sites[last]->nextShared_;
    if (next < 0 || next >= static_cast<long>(sites.size())) break;
    last = next;
  }
  sites[last]->nextShared_ = static_cast<int>(i);
}

// The cell atoms by cell bin, each bin in insertion order: a chain of atom
// indices per bin, without a list object per bin.
class CellBins {
 public:
  explicit CellBins(size_t bins) : first_(bins, -1), last_(bins, -1) {}
  void Add(size_t bin, long atom) {
    if (static_cast<size_t>(atom) >= next_.size()) next_.resize(static_cast<size_t>(atom) + 1, -1);
    if (last_[bin] < 0)
      first_[bin] = atom;
    else
      next_[static_cast<size_t>(last_[bin])] = atom;
    last_[bin] = atom;
  }
  long First(size_t bin) const { return first_[bin]; }
  long Next(long atom) const { return next_[static_cast<size_t>(atom)]; }

 private:
  std::vector<long> first_, last_, next_;
};

}  // namespace

void Check_FC_Range1(XAtom &atom) { WrapIntoCell(atom.p_, atom.trans_); }

int CheckDuplicate(XAtom *candidate, float x, float y, float z, int &count) {
  const float p[3] = {x, y, z};
  if (!SamePosition(candidate->p_, p)) return 0;
  count += candidate->count_;
  delete candidate;
  return 1;
}

namespace atomgen {

// The operators as float matrices, with their determinants x 1000 rounded.
void FloatOperators(ObjVector<MatrixD> &symops, std::vector<MatrixDF> &ops,
                    std::vector<long long> &det) {
  ops.reserve(symops.size());
  for (unsigned long j = 0; j < symops.size(); j++) {
    ops.emplace_back(*symops[j]);
    det.push_back(static_cast<long long>(std::floor(symops[j]->Determinant() * 1000.0 + 0.5)));
  }
}

// The distinct positions of the sites in one cell, in (site, operator)
// order, with their bins in the search grid; each site gets its
// multiplicity, the operators that map it onto its first atom, and its
// place in a sharing chain.
void MakeCellAtoms(ObjVector<XSite> &sites, const std::vector<MatrixDF> &ops,
                   const std::vector<long long> &det, const CellGrid &cells,
                   const SearchGrid &search, CellAtoms &cellAtoms, std::vector<long> &cellBins) {
  const int *n = cells.n;
  CellBins cellGrid(static_cast<size_t>(n[0]) * n[1] * n[2]);
  std::vector<LatticeIndex::CellAtom> &rec = cellAtoms.rec;
  std::vector<float> &pos = cellAtoms.p;
  for (unsigned long i = 0; i < sites.size(); i++) {
    XSite *site = sites[i];
    site->arrowIds_.clear();
    site->siteOps_.clear();
    site->nextShared_ = -1;
    site->maxCoordination_ = 0;
    site->flags_ = static_cast<unsigned short>((site->flags_ | XSite::OWN_ATOMS) & ~XSite::BOND_BITS);
    const unsigned long first = rec.size();
    bool shared = false;
    for (unsigned long j = 0; j < ops.size() && !shared; j++) {
      LatticeIndex::CellAtom cand;
      cand.site = static_cast<int>(i);
      cand.op = static_cast<int>(j);
      cand.flags = static_cast<unsigned short>(site->flags_ & XSite::ATOM_BITS);
      cand.count = static_cast<int>(det[j]);
      const float xyz[3] = {site->xyz_[0], site->xyz_[1], site->xyz_[2]};
      float p[3];
      ops[j].GEMV1(xyz, p);
      WrapIntoCell(p, cand.trans);
      const int b[3] = {CellBin(p[0], n[0]), CellBin(p[1], n[1]), CellBin(p[2], n[2])};
      // Look for the same position among the earlier cell atoms, across the
      // cell faces too (a position at 0.99995 and one at 0.00002 are one).
      int nb[3][3], cnt[3];
      for (int a = 0; a < 3; a++) cnt[a] = NeighbourBins(b[a], n[a], nb[a]);
      bool dropped = false;
      for (int ix = 0; ix < cnt[0] && !dropped; ix++)
        for (int iy = 0; iy < cnt[1] && !dropped; iy++)
          for (int iz = 0; iz < cnt[2] && !dropped; iz++) {
            const size_t bin = (static_cast<size_t>(nb[2][iz]) * n[1] + nb[1][iy]) * n[0] +
                               nb[0][ix];
            for (long q = cellGrid.First(bin); q >= 0 && !dropped; q = cellGrid.Next(q)) {
              LatticeIndex::CellAtom &earlier = rec[static_cast<size_t>(q)];
              if (!SamePosition(p, &pos[3 * static_cast<size_t>(q)])) continue;
              dropped = true;
              if (earlier.site == static_cast<int>(i)) {
                earlier.count += cand.count;
                if (earlier.op == 0) site->siteOps_.push_back(static_cast<int>(j));
              } else if (j == 0 && earlier.op == 0) {
                JoinSharingChain(sites, i, earlier.site);
                shared = true;
              }
            }
          }
      if (dropped) continue;
      const long index = static_cast<long>(rec.size());
      cellGrid.Add((static_cast<size_t>(b[2]) * n[1] + b[1]) * n[0] + b[0], index);
      // The bins live in the search index, not in the atoms' arrowIds_: one
      // allocation less per generated atom.
      cellBins.push_back(
          ExtendedBin(p[0], p[1], p[2], n, search.outer, search.k, search.ma(), search.mb()));
      rec.push_back(cand);
      pos.insert(pos.end(), p, p + 3);
    }
    if (!shared) site->multiplicity_ = static_cast<unsigned short>(rec.size() - first);
  }
}

// The determinant sums of the cell atoms become flags (0: a proper and an
// improper operator met there; negative: improper), then the counts restart.
void MarkDeterminantSigns(CellAtoms &cellAtoms) {
  for (LatticeIndex::CellAtom &a : cellAtoms.rec) {
    if (a.count == 0) a.flags |= XAtom::DET_ZERO;
    if (a.count < 0) a.flags |= XAtom::DET_NEGATIVE;
    a.count = 0;
  }
}

}  // namespace atomgen
