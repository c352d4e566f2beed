#include "core/scene/AtomGeneration.h"

#include "core/util/IO.h"

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>

#include "core/model/Crystal.h"
#include "core/model/SiteSymmetry.h"
#include "core/scene/LatticeIndex.h"
#include "core/scene/BondSearch.h"

namespace {

// The range is widened by this much (fractional) so that atoms on its faces
// survive float rounding of the coordinates.
constexpr float kRangeSlack = 2e-5f;

// Boundary mode 2 grows whole frameworks up to this many cells beyond the
// range; the extended grid is allocated for all of them up front.
constexpr double kFarCells = 3.5;
// Upper bound on the number of bins of the extended grid (each an empty list
// costs some 24 bytes): about 100 MB. A far search that would need more is
// given fewer extra cells (down to the one-bond-length margin of a near
// search, which is always kept).
constexpr double kMaxExtendedBins = 4194304.0;
// A grid axis longer than this many bins, or a grid of more bins than a
// 64-bit bin number holds, belongs to a range or a bond rule no memory
// could search.
constexpr double kMaxAxisBins = 1073741824.0;    // 2^30
constexpr double kMaxGridBins = 4.0e18;

// Memory of one generated atom during the search (the object, its lists,
// the list slot and the search index), and of one bond (the object, its
// slot and the two partner entries), in bytes.
constexpr double kBytesPerAtom = sizeof(XAtom) + 120.0;
constexpr double kBytesPerBond = sizeof(Bond) + 64.0;

// A lattice translation: Cartesian offset and whole-cell translation.
using Translation = LatticeIndex::Translation;

// Appends to `outside` a copy of a cell atom moved by one translation; code
// is the atom's entry in the search (negative: a list of atoms outside).
XAtom *AddTranslatedAtom(ObjVector<XAtom> &outside, const XAtom &cell, const Translation &tr,
                         long &code) {
  XAtom *a = new XAtom(cell);
  for (int r = 0; r < 3; r++) {
    a->p_[r] += tr.offset[r];
    a->trans_[r] += tr.t[r];
  }
  code = -static_cast<long>(outside.size()) - 1;
  outside.add(a);
  return a;
}

// Placing more atoms than this (cell atoms times translations) is refused:
// such a range cannot be drawn and would exhaust memory.
constexpr double kMaxPlacedAtoms = 268435456.0;  // 2^28

// A drawing range that holds more copies of the cell atoms than this is not
// built (some 2 GB of atoms, and a build of minutes with their bonds): a
// range far wider than the structure needs, or a cell far too small for
// its atoms.
constexpr double kMaxRangeCopies = 8388608.0;  // 2^23

// No crystal has this many atoms within a bond length of one atom: a cell
// that packs them so densely is too small for its atoms, and a search over
// it whose bonds would also pass kMaxSearchBonds is not made.
constexpr double kMaxNeighbours = 1000.0;
constexpr double kMaxSearchBonds = 16777216.0;  // 2^24

// floor(v) as a bin number; values far off any grid (or NaN) become a number
// that lies off every grid instead of overflowing.
long BinFloor(double v) {
  if (!(v > -1e12 && v < 1e12)) return -(1L << 40);
  return static_cast<long>(std::floor(v));
}

// Extended-grid bin of a fractional point; may lie outside the grid when the
// point does (callers check). -1 for a point far off any grid.
long ExtendedBin(double x, double y, double z, const int *n, const float *outer, long k, long ma,
                 long mb) {
  const long ex = BinFloor(n[0] * (x - outer[0]));
  const long ey = BinFloor(n[1] * (y - outer[2]));
  const long ez = BinFloor(n[2] * (z - outer[4]));
  const double bin = ((static_cast<double>(ez) + k) * mb + (ey + k)) * ma + (ex + k);
  if (!(bin > -kMaxGridBins && bin < kMaxGridBins)) return -1;
  return ((ez + k) * mb + (ey + k)) * ma + (ex + k);
}

// Bytes the process can still allocate: the kernel's estimate of available
// memory, or the physical memory where that is not known.
double AvailableMemory() {
  if (FILE *f = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    double kb = -1.0;
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "MemAvailable: %lf kB", &kb) == 1) break;
    std::fclose(f);
    if (kb > 0.0) return kb * 1024.0;
  }
  const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
  return (pages > 0 && size > 0) ? static_cast<double>(pages) * size : 1e18;
}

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

// The translations of newRange (half-open per axis) that oldRange does not
// hold, x outer, z inner, with their Cartesian offsets.
std::vector<Translation> NewTranslations(MatrixDF &c2xyz, const int *oldRange,
                                         const int *newRange) {
  std::vector<Translation> trans;
  for (int tx = newRange[0]; tx < newRange[1]; tx++)
    for (int ty = newRange[2]; ty < newRange[3]; ty++)
      for (int tz = newRange[4]; tz < newRange[5]; tz++) {
        if (oldRange[0] <= tx && tx < oldRange[1] && oldRange[2] <= ty && ty < oldRange[3] &&
            oldRange[4] <= tz && tz < oldRange[5])
          continue;
        Translation tr;
        tr.t[0] = tx;
        tr.t[1] = ty;
        tr.t[2] = tz;
        for (int r = 0; r < 3; r++)
          tr.offset[r] = c2xyz(r, 0) * tx + c2xyz(r, 1) * ty + c2xyz(r, 2) * tz;
        trans.push_back(tr);
      }
  return trans;
}

}  // namespace

void ExtendBoxByRange(float box[6], const float range[6], const MatrixD &c2xyz) {
  const int n = c2xyz.Dim(0);
  if (n > 4) return;
  // Only a homogeneous 4 x 4 map carries three coordinates; anything smaller
  // has no corner to transform.
  if (n != 4 || c2xyz.Dim(1) != 4) return;
  for (int ix = 0; ix < 2; ix++)
    for (int iy = 0; iy < 2; iy++)
      for (int iz = 0; iz < 2; iz++) {
        const double c[3] = {range[ix], range[2 + iy], range[4 + iz]};
        for (int r = 0; r < 3; r++) {
          double v = c2xyz(r, 3);
          for (int q = 0; q < 3; q++) v += c2xyz(r, q) * c[q];
          const float f = static_cast<float>(v);
          if (f < box[2 * r]) box[2 * r] = f;
          if (f > box[2 * r + 1]) box[2 * r + 1] = f;
        }
      }
}

namespace {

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

}  // namespace

void Check_FC_Range1(XAtom &atom) { WrapIntoCell(atom.p_, atom.trans_); }

int CheckDuplicate(XAtom *candidate, float x, float y, float z, int &count) {
  const float p[3] = {x, y, z};
  if (!SamePosition(candidate->p_, p)) return 0;
  count += candidate->count_;
  delete candidate;
  return 1;
}

bool InsideRange(Vector3D &p, float *range) {
  for (int i = 0; i < 3; i++) {
    const double v = p.xyz_[i];
    if (!(static_cast<double>(range[2 * i]) <= v && v <= static_cast<double>(range[2 * i + 1])))
      return false;
  }
  return true;
}

bool is_inside_boundary(Vector3D &p, ObjVector<Slice> *planes) {
  if (!planes) return true;
  for (unsigned long i = 0; i < planes->size(); i++) {
    const Slice *s = (*planes)[i];
    const double v =
        s->hkl_[0] * p.xyz_[0] + s->hkl_[1] * p.xyz_[1] + s->hkl_[2] * p.xyz_[2] - s->w_;
    if (!(v <= 0.0)) return false;
  }
  return true;
}

void GenOutAtomsAt(ObjVector<XAtom> &outside, ObjVector<XAtom> &cellAtoms, MatrixDF &c2xyz,
                   AtomBins &bins, int *grid, int *oldRange, int *newRange) {
  const std::vector<Translation> trans = NewTranslations(c2xyz, oldRange, newRange);
  const long na = grid[0], nb = grid[1], nc = grid[2], ma = grid[3], mb = grid[4];
  const long nBins = static_cast<long>(bins.size());
  for (unsigned long c = 0; c < cellAtoms.size(); c++) {
    XAtom *cell = cellAtoms[c];
    if (cell->arrowIds_.empty()) continue;
    const long base = cell->arrowIds_[0];
    for (const Translation &tr : trans) {
      long code;
      XAtom *a = AddTranslatedAtom(outside, *cell, tr, code);
      const long bin = base + tr.t[0] * na + (tr.t[1] * nb + tr.t[2] * nc * mb) * ma;
      if (bin >= 0 && bin < nBins) {
        bins[bin].push_back(code);
        a->arrowIds_[0] = static_cast<int>(bin);
      }
    }
  }
  for (int i = 0; i < 6; i++) oldRange[i] = newRange[i];
}

namespace {

// What the bond rules ask of the search: how far beyond the drawing range
// it looks (0 nowhere, 1 about one bond length, 2 whole cells) and the
// longest rule.
struct SearchReach {
  int extent = 0;
  float longest = 0.0f;  // the longest rule as the user gave it
  float L = 0.0f;        // that, widened by a tenth
};

SearchReach ReachOfRules(const ObjVector<BondSpec> &specs) {
  SearchReach reach;
  for (unsigned long i = 0; i < specs.size(); i++) {
    const BondSpec *s = specs[i];
    if (reach.extent < 1) reach.extent = 1;
    if (s->boundaryMode_ == 2) reach.extent = 2;
    if (s->maxLength_ > reach.longest) reach.longest = s->maxLength_;
  }
  reach.L = reach.longest * 1.1f;
  return reach;
}

// The grid over one cell, with about one cell atom per bin: n bins along
// each axis, d the spacing of the lattice planes (100), (010), (001), w the
// narrowest bin.
struct CellGrid {
  double d[3];
  int n[3] = {1, 1, 1};
  float w = 1.0f;
};

CellGrid SizeCellGrid(const MatrixD &xyz2c, double atomsInCell) {
  CellGrid g;
  for (int i = 0; i < 3; i++) {
    double s = 0.0;
    for (int j = 0; j < 3; j++) s += xyz2c(i, j) * xyz2c(i, j);
    g.d[i] = 1.0 / std::sqrt(s);
    if (!(g.d[i] > 0.0) || !std::isfinite(g.d[i])) g.d[i] = 1.0;  // degenerate frame
  }
  const double *d = g.d;
  int *n = g.n;
  while (static_cast<double>(n[0]) * n[1] * n[2] < atomsInCell) {
    int axis = (d[1] / n[1] >= d[0] / n[0]) ? 1 : 0;
    if (!(d[axis] / n[axis] > d[2] / n[2])) axis = 2;
    n[axis]++;
  }
  g.w = static_cast<float>(std::fmin(d[0] / n[0], std::fmin(d[1] / n[1], d[2] / n[2])));
  return g;
}

// The range widened so that atoms on its faces survive float rounding, and
// put back (the same float steps the other way).
void WidenRange(float *range) {
  for (int i = 0; i < 3; i++) {
    range[2 * i] -= kRangeSlack;
    range[2 * i + 1] += kRangeSlack;
  }
}

void RestoreRange(float *range) {
  for (int i = 0; i < 3; i++) {
    range[2 * i] += kRangeSlack;
    range[2 * i + 1] -= kRangeSlack;
  }
}

// The search grid: the outer range (whole cells around the drawing range),
// the margin k in bins, the grid sizes na, nb, nc, ma, mb, mc, and whether
// there is a grid to search at all.
struct SearchGrid {
  float outer[6];
  int k = 0;
  int grid[6];
  bool have = false;
  long ma() const { return grid[3]; }
  long mb() const { return grid[4]; }
  // Back to no search: the outer range is the drawing range itself.
  void Drop(const float *range) {
    have = false;
    k = 0;
    grid[3] = grid[4] = grid[5] = 1;
    for (int i = 0; i < 6; i++) outer[i] = range[i];
  }
};

SearchGrid ChooseSearchGrid(const SearchReach &reach, const CellGrid &cells, const float *range) {
  SearchGrid s;
  const int *n = cells.n;
  for (int i = 0; i < 3; i++) s.grid[i] = n[i];
  s.Drop(range);
  if (reach.extent == 0) return s;
  const float K = reach.L / cells.w;
  // A bond length of more than a million bins cannot be searched; such a
  // grid is refused below through its size.
  const double kkd = std::ceil(static_cast<double>(reach.L / cells.w));
  const int kk = (kkd >= 0.0 && kkd < 1e6) ? static_cast<int>(kkd) : 1000000;
  double sizes[3];
  float *outer = s.outer;
  auto outerFor = [&](int mode, double beyond) {
    for (int i = 0; i < 3; i++) {
      if (mode == 1) {
        outer[2 * i] = std::floor(range[2 * i] - K / n[i]);
        outer[2 * i + 1] = std::ceil(range[2 * i + 1] + K / n[i]);
      } else {
        outer[2 * i] = static_cast<float>(std::floor(static_cast<double>(range[2 * i]) - beyond));
        outer[2 * i + 1] =
            static_cast<float>(std::ceil(static_cast<double>(range[2 * i + 1]) + beyond));
      }
      const double width = static_cast<double>(outer[2 * i + 1] - outer[2 * i]);
      sizes[i] = std::ceil(n[i] * width) + 2.0 * kk;
      if (!(sizes[i] >= 1.0)) sizes[i] = 1.0;
    }
    return sizes[0] * sizes[1] * sizes[2];
  };
  double total = 0.0;
  if (reach.extent == 2) {
    // Fewer whole cells when the grid would grow beyond its memory bound.
    double beyond = kFarCells;
    for (; beyond > 0.0; beyond -= 1.0) {
      total = outerFor(2, beyond);
      if (total <= kMaxExtendedBins) break;
    }
    if (!(beyond > 0.0)) total = outerFor(1, 0.0);
    // Frameworks that grow beyond the range may then end short of where
    // they would: the user is told.
    if (beyond < kFarCells && std::isfinite(total) && total < kMaxGridBins) {
      if (beyond > 0.0)
        IO::Printf("To bound memory, atoms bonded across the drawing range are searched "
                   "only %g cells beyond it instead of %g.\n", beyond, kFarCells);
      else
        IO::Printf("To bound memory, atoms bonded across the drawing range are searched "
                   "only one bond length beyond it instead of %g cells.\n", kFarCells);
    }
  } else {
    total = outerFor(1, 0.0);
  }
  // A grid no bin number can address (or a non-finite range) gets no bond
  // search, and the user is told why the bonds are missing. Whether the
  // search fits into memory is decided once the cell atoms are known.
  const bool addressable = std::isfinite(total) && total < kMaxGridBins &&
                           sizes[0] < kMaxAxisBins && sizes[1] < kMaxAxisBins &&
                           sizes[2] < kMaxAxisBins;
  if (addressable) {
    s.k = kk;
    s.grid[3] = static_cast<int>(sizes[0]);
    s.grid[4] = static_cast<int>(sizes[1]);
    s.grid[5] = static_cast<int>(sizes[2]);
    s.have = true;
  } else {
    for (int i = 0; i < 6; i++) outer[i] = range[i];
    IO::PrintError("The bonds were not searched: the drawing range is too large for the "
                   "search grid of the longest bond rule (%g A).\n",
                   static_cast<double>(reach.longest));
  }
  return s;
}

// The whole-cell translations that reach into the range, half-open per
// axis: [floor(minimum), ceil(maximum)).
void TranslationRange(const float *range, int *trange) {
  for (int i = 0; i < 3; i++) {
    const double lo = std::floor(range[2 * i]), hi = std::ceil(range[2 * i + 1]);
    // A range beyond int (or NaN) yields no translations at all.
    if (!(lo > INT_MIN / 2 && hi < INT_MAX / 2)) {
      trange[2 * i] = 0;
      trange[2 * i + 1] = 0;
    } else {
      trange[2 * i] = static_cast<int>(lo);
      trange[2 * i + 1] = static_cast<int>(hi);
    }
  }
}

// The operators as float matrices, with their determinants x 1000 rounded.
void FloatOperators(ObjVector<MatrixD> &symops, std::vector<MatrixDF> &ops,
                    std::vector<long long> &det) {
  ops.reserve(symops.size());
  for (unsigned long j = 0; j < symops.size(); j++) {
    ops.emplace_back(*symops[j]);
    det.push_back(static_cast<long long>(std::floor(symops[j]->Determinant() * 1000.0 + 0.5)));
  }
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
  sites[last]->nextShared_ = static_cast<long>(i);
}

// The cell atoms: what their copies start from, and their positions
// (fractional while the cell is made, then Cartesian; three floats each).
struct CellAtoms {
  std::vector<LatticeIndex::CellAtom> rec;
  std::vector<float> p;
  size_t size() const { return rec.size(); }
};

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

// The copies of the cell atoms that the (widened) range holds, about: the
// atoms of one cell times the cells the range spans.
double CopiesInRange(const float *range, size_t cellAtomCount) {
  double cellsSpanned = 1.0;
  for (int i = 0; i < 3; i++)
    cellsSpanned *= std::fmax(0.0, static_cast<double>(range[2 * i + 1]) - static_cast<double>(range[2 * i]));
  return cellsSpanned * static_cast<double>(cellAtomCount);
}

// False, with the reason printed, when the range holds too many copies of
// the cell atoms to be built.
bool RangeCanBeBuilt(unsigned long phaseIndex, const Crystal &phase, const float *range,
                     size_t cellAtomCount) {
  const double copies = CopiesInRange(range, cellAtomCount);
  if (!(copies > kMaxRangeCopies)) return true;
  const float *c = phase.cell_.cellParam_;
  IO::PrintError("The atoms of phase %lu were not generated: its drawing range would hold about %.3g "
                 "copies of the %zu atoms of one cell (%.3g x %.3g x %.3g A), more than the %.0f "
                 "million a build makes. The range may be far too wide, or the cell far too small "
                 "for its atoms.\n",
                 phaseIndex + 1, copies, cellAtomCount, static_cast<double>(c[0]),
                 static_cast<double>(c[1]), static_cast<double>(c[2]), kMaxRangeCopies / 1048576.0);
  return false;
}

// The translations of trange, x outer, z inner, with their Cartesian
// offsets; none (and an empty trange) when placing the cell atoms at all of
// them would exhaust memory.
std::vector<Translation> LatticeTranslations(MatrixDF &c2xyz, int *trange,
                                             unsigned long cellAtomCount) {
  std::vector<Translation> trans;
  const double nTrans = (static_cast<double>(trange[1]) - trange[0]) *
                        (static_cast<double>(trange[3]) - trange[2]) *
                        (static_cast<double>(trange[5]) - trange[4]);
  // The translation records themselves count too, also without cell atoms.
  if (nTrans * std::fmax(1.0, static_cast<double>(cellAtomCount)) > kMaxPlacedAtoms)
    for (int i = 0; i < 6; i++) trange[i] = 0;
  for (int tx = trange[0]; tx < trange[1]; tx++)
    for (int ty = trange[2]; ty < trange[3]; ty++)
      for (int tz = trange[4]; tz < trange[5]; tz++) {
        Translation tr;
        tr.t[0] = tx;
        tr.t[1] = ty;
        tr.t[2] = tz;
        for (int r = 0; r < 3; r++)
          tr.offset[r] = static_cast<float>(static_cast<double>(c2xyz(r, 0)) * tx +
                                            static_cast<double>(c2xyz(r, 1)) * ty +
                                            static_cast<double>(c2xyz(r, 2)) * tz);
        trans.push_back(tr);
      }
  return trans;
}

// The search holds every atom of the search grid's cells in the worst case
// (a framework grown through all of them) and the bonds among them. When
// that cannot fit into memory the search is dropped, with the reason, and
// the cell atoms' bins follow. Returns the bonds per atom expected at the
// cell's density (0 without a search).
double FitSearchIntoMemory(const Crystal &phase, const ObjVector<BondSpec> &specs,
                           const SearchReach &reach, const CellGrid &cells, const float *range,
                           const CellAtoms &cellAtoms, std::vector<long> &cellBins,
                           SearchGrid &search) {
  if (!search.have || specs.empty()) return 0.0;
  const float *outer = search.outer;
  double cellCount = 1.0;
  for (int i = 0; i < 3; i++)
    cellCount *= std::fmax(1.0, static_cast<double>(outer[2 * i + 1]) - outer[2 * i]);
  const double maxAtoms = cellCount * static_cast<double>(cellAtoms.size());
  const MatrixD &m = phase.c2xyz_;
  const double volume = std::fabs(m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
                                  m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
                                  m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0)));
  const double longest = static_cast<double>(reach.L) / 1.1;
  double partners = static_cast<double>(cellAtoms.size()) / volume * 4.0 / 3.0 * M_PI *
                    longest * longest * longest;
  if (!(partners >= 0.0)) partners = 1e30;  // a flat cell: no bound
  const double bondsPerAtom = 0.5 * partners;
  // The atoms the search meets: those of the range and of one bond length
  // around it. A cell that puts a thousand of them within a bond length of
  // each is too small for its atoms: every atom then bonds to a crowd of
  // copies of itself and its neighbours, and the bonds and polyhedra of
  // such a search would take minutes.
  double reached = static_cast<double>(cellAtoms.size());
  for (int i = 0; i < 3; i++)
    reached *= std::fmax(0.0, static_cast<double>(range[2 * i + 1]) - static_cast<double>(range[2 * i]) +
                                  2.0 * longest * 1.1 / cells.d[i]);
  if (partners > kMaxNeighbours && reached * bondsPerAtom > kMaxSearchBonds) {
    search.Drop(range);
    for (size_t c = 0; c < cellAtoms.size(); c++) {
      const float *p = &cellAtoms.p[3 * c];
      cellBins[c] =
          ExtendedBin(p[0], p[1], p[2], cells.n, search.outer, search.k, search.ma(), search.mb());
    }
    IO::PrintError("The bonds were not searched: the cell of %.4g A^3 holds %zu atoms, so each atom "
                   "would have about %.0f others within the longest bond rule (%g A), and the search "
                   "would make about %.3g bonds. The cell is far too small for its atoms.\n",
                   volume, cellAtoms.size(), partners, longest, reached * bondsPerAtom);
    return 0.0;
  }
  const double need = maxAtoms * (kBytesPerAtom + bondsPerAtom * kBytesPerBond);
  const double available = AvailableMemory();
  if (need <= available) return bondsPerAtom;
  search.Drop(range);
  for (size_t c = 0; c < cellAtoms.size(); c++) {
    const float *p = &cellAtoms.p[3 * c];
    cellBins[c] =
        ExtendedBin(p[0], p[1], p[2], cells.n, search.outer, search.k, search.ma(), search.mb());
  }
  IO::PrintError("The bonds were not searched: the search would need about %.0f MB of "
                 "memory and %.0f MB are available.\n", need / 1048576.0,
                 available / 1048576.0);
  return bondsPerAtom;
}

// The cell atoms move into the scene frame; their fractional positions are
// returned (three floats each).
std::vector<float> MoveCellAtomsToSceneFrame(CellAtoms &cellAtoms, MatrixDF &c2xyz) {
  std::vector<float> cellFrac = cellAtoms.p;
  for (size_t c = 0; c < cellAtoms.size(); c++) c2xyz.GEMV1(&cellFrac[3 * c], &cellAtoms.p[3 * c]);
  return cellFrac;
}

// The whole-cell translations t of [trange[0], trange[1]) along one axis
// that keep the coordinate f inside [lo, hi] (the range test per axis).
int TranslationsInside(double f, const int *trange, float lo, float hi, int *out) {
  int count = 0;
  for (int t = trange[0]; t < trange[1]; t++) {
    const double g = f + static_cast<double>(t);
    if (static_cast<double>(lo) <= g && g <= static_cast<double>(hi)) out[count++] = t;
  }
  return count;
}

// The copies of the cell atoms inside the range and the boundary planes
// become the phase's atoms (cell atom outer, translation inner) and are
// filed in the index. The copies outside are made by the index when the
// bond search meets them (the others are never needed). `trans` holds the
// translations of trange, x outer, z inner.
void PlaceAtomsInRange(Crystal &phase, const std::vector<Translation> &trans, const int *trange,
                       float *range, ObjVector<XAtom> &atoms, LatticeIndex &index, bool indexed) {
  if (trans.empty()) return;
  const long ny = trange[3] - trange[2], nz = trange[5] - trange[4];
  // Along each axis at most this many translations can keep a coordinate
  // inside the range; more are looked at one by one.
  const int span[3] = {trange[1] - trange[0], trange[3] - trange[2], trange[5] - trange[4]};
  std::vector<int> inside[3];
  for (int a = 0; a < 3; a++) inside[a].resize(static_cast<size_t>(std::max(span[a], 0)));
  for (unsigned long c = 0; c < index.CellCount(); c++) {
    const LatticeIndex::CellAtom &cell = index.Cell(c);
    const float *frac = index.Fraction(c), *pos = index.Position(c);
    const double f[3] = {frac[0], frac[1], frac[2]};
    int count[3];
    for (int a = 0; a < 3; a++)
      count[a] = TranslationsInside(f[a], trange + 2 * a, range[2 * a], range[2 * a + 1],
                                    inside[a].data());
    for (int ix = 0; ix < count[0]; ix++)
      for (int iy = 0; iy < count[1]; iy++)
        for (int iz = 0; iz < count[2]; iz++) {
          const int t[3] = {inside[0][ix], inside[1][iy], inside[2][iz]};
          const size_t j = static_cast<size_t>(
              ((t[0] - trange[0]) * ny + (t[1] - trange[2])) * nz + (t[2] - trange[4]));
          const Translation &tr = trans[j];
          Vector3D g(f[0] + static_cast<double>(tr.t[0]), f[1] + static_cast<double>(tr.t[1]),
                     f[2] + static_cast<double>(tr.t[2]));
          if (!is_inside_boundary(g, &phase.cutPlanesExpanded_)) continue;
          XAtom *a = new XAtom(cell.site);
          a->op_ = cell.op;
          a->count_ = cell.count;
          a->flags_ = static_cast<unsigned short>(cell.flags | XAtom::IN_LIST);
          for (int r = 0; r < 3; r++) {
            a->p_[r] = pos[r] + tr.offset[r];
            a->trans_[r] = cell.trans[r] + tr.t[r];
          }
          atoms.add(a);
          if (indexed) index.AddListAtom(c, j);
        }
  }
}

// The bond search over the index, from the drawing range in grid bins;
// further cells are added as the search reaches them.
void SearchBondsOfPhase(unsigned long phaseIndex, ObjVector<XSite> &sites,
                        ObjVector<XAtom> &atoms, ObjVector<XAtom> &outside,
                        ObjVector<BondSpec> &specs, ObjVector<Bond> &bonds,
                        ObjVector<Polyhedron> &polyhedra, LatticeIndex &index, MatrixDF &c2xyz,
                        const CellGrid &cells, SearchGrid &search, int *trange) {
  int binBounds[6];
  for (int i = 0; i < 3; i++) {
    binBounds[2 * i] =
        static_cast<int>(std::floor((trange[2 * i] - search.outer[2 * i]) * cells.n[i])) +
        search.k;
    binBounds[2 * i + 1] =
        static_cast<int>(std::floor((trange[2 * i + 1] - search.outer[2 * i]) * cells.n[i])) - 1 +
        search.k;
  }
  const std::function<void(int *, int *)> generate = [&](int *oldRange, int *newRange) {
    index.AddCells(NewTranslations(c2xyz, oldRange, newRange), newRange);
    for (int i = 0; i < 6; i++) oldRange[i] = newRange[i];
  };
  SearchBonds2(phaseIndex, sites, atoms, outside, specs, bonds, polyhedra, index, generate,
               search.grid, binBounds, trange, cells.w);
}

}  // namespace

void BuildCrystal2(unsigned long phaseIndex, Crystal &phase, ObjVector<XSite> &sites,
                   ObjVector<XAtom> &atoms, ObjVector<BondSpec> &specs, ObjVector<Bond> &bonds,
                   float *range, ObjVector<Slice> &boundary, ObjVector<MatrixD> &symops,
                   ObjVector<Polyhedron> &polyhedra, float *boxes) {
  MatrixDF c2xyz(phase.c2xyz_);
  ExtendBoxByRange(boxes, range, phase.c2xyz_);
  atoms.clear();
  bonds.clear();
  polyhedra.clear();
  // The planes always come from the phase's own cutPlanes_ and are expanded
  // into its cutPlanesExpanded_, whichever of the two lists the caller hands
  // over as `boundary` (expanding a list into itself would empty it).
  (void)boundary;
  RebuildEquivSlice(phase, phase.cutPlanes_, phase.cutPlanesExpanded_, true);
  if (!(phase.displayMask_ & Crystal::SHOW_PHASE)) return;
  ExtendBoxByRange(boxes + 6, range, phase.c2xyz_);

  const SearchReach reach = ReachOfRules(specs);
  const CellGrid cells = SizeCellGrid(
      phase.xyz2c_, static_cast<double>(symops.size()) * static_cast<double>(sites.size()));
  WidenRange(range);
  SearchGrid search = ChooseSearchGrid(reach, cells, range);
  int trange[6];
  TranslationRange(range, trange);

  std::vector<MatrixDF> ops;
  std::vector<long long> det;
  FloatOperators(symops, ops, det);
  CellAtoms cellAtoms;
  std::vector<long> cellBins;
  MakeCellAtoms(sites, ops, det, cells, search, cellAtoms, cellBins);
  MarkDeterminantSigns(cellAtoms);
  if (!RangeCanBeBuilt(phaseIndex, phase, range, cellAtoms.size())) {
    RestoreRange(range);
    return;
  }

  const std::vector<Translation> trans = LatticeTranslations(c2xyz, trange, cellAtoms.size());
  const double bondsPerAtom =
      FitSearchIntoMemory(phase, specs, reach, cells, range, cellAtoms, cellBins, search);

  // The lattice index keeps the cell atoms' fractional positions and bins
  // and makes the translated copies.
  std::vector<float> cellFrac = MoveCellAtomsToSceneFrame(cellAtoms, c2xyz);
  double spacing[3];
  for (int i = 0; i < 3; i++) spacing[i] = cells.d[i] / cells.n[i];
  ObjVector<XAtom> outside;
  LatticeIndex index(search.grid, search.outer, search.k, spacing, std::move(cellAtoms.rec),
                     std::move(cellAtoms.p), std::move(cellFrac), std::move(cellBins), outside);
  if (search.have) index.Place(trange, trans);
  const MatrixD &xyz2c = phase.xyz2c_;
  if (xyz2c.Dim(0) == 4 && xyz2c.Dim(1) == 4) {
    double rows[12];
    for (int r = 0; r < 3; r++)
      for (int q = 0; q < 4; q++) rows[4 * r + q] = xyz2c(r, q);
    index.SetFractionalMap(rows);
  }
  PlaceAtomsInRange(phase, trans, trange, range, atoms, index, search.have);

  // The bond list gets room for the bonds of all shown atoms at the density
  // of the cell (at most a few per atom): no copying as it grows.
  if (search.have && bondsPerAtom > 0.0)
    bonds.v.reserve(static_cast<size_t>(static_cast<double>(atoms.size()) *
                                        std::fmin(bondsPerAtom, 8.0)));
  if (!atoms.empty() && !specs.empty() && search.have)
    SearchBondsOfPhase(phaseIndex, sites, atoms, outside, specs, bonds, polyhedra, index, c2xyz,
                       cells, search, trange);
  RestoreRange(range);
}
