#include "core/scene/BondSearch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>

#include "base/Vec3.h"
#include "core/util/IO.h"
#include "core/scene/Polyhedra.h"
#include "core/util/Parallel.h"

namespace {

// A bonded_ list never grows beyond this many partners.
constexpr size_t kMaxPartners = 1073741823;

const char *NameOf(const XSite &site, const BondSpec &spec) {
  return (spec.flags_ & BondSpec::BY_LABEL) ? site.label_ : site.symbol_;
}

// Names rarely share their first letter with the one they are compared to:
// that letter decides most comparisons of the pair tests.
bool Same(const char *a, const char *b) { return a[0] == b[0] && std::strcmp(a, b) == 0; }

bool IsHydrogen(const XSite &site) {
  const char *s = site.symbol_;
  return (s[0] == 'H' || s[0] == 'D') && s[1] == '\0';
}

// Room for six partners costs no more than room for one (the smallest block
// the allocator hands out holds six ints): octahedral centres, the most
// common, then never move their lists.
void AddPartner(XAtom &a, long index) {
  if (a.bonded_.capacity() == 0) a.bonded_.reserve(6);
  a.bonded_.push_back(static_cast<int>(index));
}

float RadiusOf(const std::vector<float> &radius, int site) {
  return (site >= 0 && static_cast<size_t>(site) < radius.size()) ? radius[site] : 0.0f;
}

// The sides (2 a for the lower, 2 a + 1 for the upper side of axis a) where
// a scan of r bins around b would leave the generated cells and a layer of
// cells can still be added: upperSlack 1 keeps the new cells one bin inside
// the grid's upper edge, 0 lets them reach it. Returns whether there is one.
bool SidesToGrow(const int *grid, const int *binBounds, const long *b, long r, int upperSlack,
                 bool *grow) {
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
bool WouldGrow(const int *grid, const int *binBounds, long bx, long by, long bz, long r,
               int upperSlack) {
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

std::vector<unsigned long> Identity(size_t n) {
  std::vector<unsigned long> order(n);
  for (size_t i = 0; i < n; i++) order[i] = i;
  return order;
}

bool BinOf(const XAtom &a, const AtomBins &bins, long &t) {
  if (a.arrowIds_.empty()) return false;
  t = a.arrowIds_[0];
  return t >= 0 && static_cast<size_t>(t) < bins.size();
}

// Bins to scan on each side; never more than the grid is wide (a zero or
// non-finite bin width would otherwise ask for an endless scan).
long ScanRadius(float R, float w, const int *grid) {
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

}  // namespace

namespace {

// AddBond, with the marking of the two sites (a bond not drawn as a
// polyhedron edge) left to `markSites`.
template <class MarkSites>
int MakeBond(ObjVector<Bond> &bonds, long indexA, long indexB, XAtom &a, XAtom &b, char match,
             short specFlags, int specIndex, double length, MarkSites markSites) {
  if (a.bonded_.size() >= kMaxPartners || b.bonded_.size() >= kMaxPartners) return 0;
  const bool poly = (specFlags & BondSpec::SHOW_POLY) != 0;
  if (match == kMatchInOrder) {
    b.flags_ |= XAtom::SECOND_END;
  } else if (match == kMatchReversed) {
    a.flags_ |= XAtom::SECOND_END;
  } else if (match == kMatchSameName && poly) {
    if ((a.flags_ & XAtom::SECOND_END) || (b.flags_ & XAtom::FIRST_END)) {
      b.flags_ |= XAtom::FIRST_END;
      a.flags_ |= XAtom::SECOND_END;
    } else {
      a.flags_ |= XAtom::FIRST_END;
      b.flags_ |= XAtom::SECOND_END;
    }
  }
  if (match != kMatchAnyPair) {
    AddPartner(a, indexB);
    AddPartner(b, indexA);
  }
  Bond *bond = new Bond;
  const bool reversed = match == kMatchReversed;
  bond->atom1_ = reversed ? indexB : indexA;
  bond->atom2_ = reversed ? indexA : indexB;
  bond->spec_ = static_cast<short>(specIndex);
  bond->length_ = length;
  bond->flags_ = Bond::SHOWN;
  a.flags_ |= XAtom::HAS_BOND;
  b.flags_ |= XAtom::HAS_BOND;
  if (poly)
    bond->flags_ |= Bond::SPANS_POLY;
  else
    markSites();
  // The second atom may not be in the list yet: take the positions from the
  // atoms themselves.
  const XAtom &first = reversed ? b : a, &second = reversed ? a : b;
  const double v = static_cast<double>(second.p_[2] - first.p_[2]);
  if (std::fabs(v) - length > static_cast<double>(-1e-5f))
    bond->angle_ = v > 0.0 ? 0.0 : 180.0;
  else
    bond->angle_ = std::acos(v / length) * 180.0 / kPi;
  bonds.add(bond);
  return 1;
}

}  // namespace

int AddBond(ObjVector<Bond> &bonds, long indexA, long indexB, XSite &siteA, XSite &siteB,
            XAtom &a, XAtom &b, char match, short specFlags, int specIndex, double length) {
  return MakeBond(bonds, indexA, indexB, a, b, match, specFlags, specIndex, length, [&] {
    siteA.flags_ |= XSite::BOND_RESULT_2;
    siteB.flags_ |= XSite::BOND_RESULT_2;
  });
}

namespace {

// Which names of a pair the rules give, read from the sites' texts.
struct NamesByText {
  const XSite &a, &b;
  bool FirstIsA1(const BondSpec &spec, unsigned long) const { return Same(spec.a1_, NameOf(a, spec)); }
  bool SecondIsA1(const BondSpec &spec, unsigned long) const { return Same(spec.a1_, NameOf(b, spec)); }
  bool FirstIsA2(const BondSpec &spec, unsigned long) const { return Same(spec.a2_, NameOf(a, spec)); }
  bool SecondIsA2(const BondSpec &spec, unsigned long) const { return Same(spec.a2_, NameOf(b, spec)); }
  bool BothNamesSame(const BondSpec &spec, unsigned long) const { return Same(spec.a1_, spec.a2_); }
};

// The same answers from a table made once per search (see SiteNames): two
// bits per rule and site, and one per rule for equal names.
struct NamesByTable {
  uint32_t a, b;
  const std::vector<unsigned char> &sameNames;
  bool FirstIsA1(const BondSpec &, unsigned long k) const { return (a >> (2 * k)) & 1u; }
  bool SecondIsA1(const BondSpec &, unsigned long k) const { return (b >> (2 * k)) & 1u; }
  bool FirstIsA2(const BondSpec &, unsigned long k) const { return (a >> (2 * k + 1)) & 1u; }
  bool SecondIsA2(const BondSpec &, unsigned long k) const { return (b >> (2 * k + 1)) & 1u; }
  bool BothNamesSame(const BondSpec &, unsigned long k) const { return sameNames[k] != 0; }
};

template <class Names, class MarkSites>
int TestPair(ObjVector<BondSpec> &specs, ObjVector<Bond> &bonds, XAtom &a, XAtom &b,
             unsigned long indexA, unsigned long indexB, unsigned long limit, int &counter,
             bool bothHydrogen, const Names &names, MarkSites markSites) {
  const float dx = a.p_[0] - b.p_[0], dy = a.p_[1] - b.p_[1], dz = a.p_[2] - b.p_[2];
  const double e = std::sqrt(static_cast<double>(dx * dx + dy * dy + dz * dz));
  if (specs.empty()) return -1;
  bool matched = false;
  for (unsigned long k = 0; k < specs.size(); k++) {
    BondSpec &spec = *specs[k];
    if (!(spec.minLength_ <= e && e <= spec.maxLength_)) continue;
    char kind = 0;
    if (spec.searchMode_ == 2) {
      kind = kMatchAnyPair;
    } else if (names.FirstIsA1(spec, k)) {
      if (spec.searchMode_ == 1)
        kind = names.SecondIsA1(spec, k) ? kMatchSameName : kMatchInOrder;
      else if (names.SecondIsA2(spec, k))
        kind = names.BothNamesSame(spec, k) ? kMatchSameName : kMatchInOrder;
    } else if (names.SecondIsA1(spec, k)) {
      if (spec.searchMode_ == 1 || names.FirstIsA2(spec, k)) kind = kMatchReversed;
    }
    if (!kind) continue;
    if (bothHydrogen && spec.searchMode_ != 0) continue;
    if (!matched) counter++;
    if (!(a.flags_ & XAtom::IN_LIST)) return -1;
    if (!matched) {
      a.count_++;
      if ((b.flags_ & XAtom::IN_LIST) || spec.boundaryMode_ > 0) b.count_++;
    }
    bool make;
    if (indexB < limit || (b.flags_ & XAtom::IN_LIST))
      make = true;
    else if (spec.boundaryMode_ == 0)
      make = false;
    else if (kind == kMatchReversed && spec.boundaryMode_ == 1)
      make = false;
    else if (kind == kMatchReversed && spec.boundaryMode_ == 2)
      make = true;
    else if (spec.boundaryMode_ == 2)
      make = true;
    else if (kind == kMatchSameName && (a.flags_ & XAtom::SECOND_END))
      make = false;
    else
      make = indexA < limit;
    if (!make) {
      matched = true;
      continue;
    }
    spec.flags_ &= static_cast<unsigned short>(~BondSpec::PROVISIONAL);
    return MakeBond(bonds, static_cast<long>(indexA), static_cast<long>(indexB), a, b, kind,
                    static_cast<short>(spec.flags_ & ~BondSpec::PROVISIONAL),
                    static_cast<int>(k), e, markSites);
  }
  return matched ? 0 : -1;
}

}  // namespace

int TestAtomPair(ObjVector<BondSpec> &specs, ObjVector<Bond> &bonds, XSite &siteA, XSite &siteB,
                 XAtom &a, XAtom &b, unsigned long indexA, unsigned long indexB,
                 unsigned long limit, int &counter) {
  const bool bothHydrogen = IsHydrogen(siteA) && IsHydrogen(siteB);
  return TestPair(specs, bonds, a, b, indexA, indexB, limit, counter, bothHydrogen,
                  NamesByText{siteA, siteB}, [&] {
                    siteA.flags_ |= XSite::BOND_RESULT_2;
                    siteB.flags_ |= XSite::BOND_RESULT_2;
                  });
}

void RemoveUnusedBondSpecs(ObjVector<BondSpec> &specs, ObjVector<Bond> &bonds) {
  for (unsigned long i = 0; i < specs.size(); i++) {
    while (i < specs.size() && (specs[i]->flags_ & BondSpec::PROVISIONAL)) {
      for (unsigned long b = 0; b < bonds.size(); b++)
        if (bonds[b]->spec_ > static_cast<int>(i)) bonds[b]->spec_--;
      specs.remove(i);
    }
  }
}

namespace {

// The names each site has under the rules, as bits: two per rule (the
// site's name is the rule's first, second name) and one for hydrogen, so
// that a pair test reads no site. Made in one pass with the search radii;
// without the bits (more rules than they hold) pairs are tested by name.
class SiteNames {
 public:
  static constexpr unsigned long kMaxRules = 15;
  static constexpr uint32_t kHydrogen = 1u << 31;

  SiteNames(ObjVector<XSite> &sites, ObjVector<BondSpec> &specs, std::vector<float> &radius) {
    radius.assign(sites.size(), 0.0f);
    const bool bits = specs.size() <= kMaxRules;
    if (bits) bits_.assign(sites.size(), 0u);
    for (unsigned long i = 0; i < sites.size(); i++) {
      const XSite &s = *sites[i];
      uint32_t v = 0;
      for (unsigned long k = 0; k < specs.size(); k++) {
        const BondSpec &b = *specs[k];
        const char *name = NameOf(s, b);
        const bool first = Same(b.a1_, name), second = Same(b.a2_, name);
        const bool applies = b.searchMode_ >= 1 || first || second;
        if (applies && b.maxLength_ > radius[i]) radius[i] = b.maxLength_;
        if (bits) v |= (first ? 1u : 0u) << (2 * k) | (second ? 1u : 0u) << (2 * k + 1);
      }
      if (bits) bits_[i] = v | (IsHydrogen(s) ? kHydrogen : 0u);
    }
    Keep(specs);
  }

  // After the rules changed (a rule removed): the bits are made again.
  void Refresh(ObjVector<XSite> &sites, ObjVector<BondSpec> &specs) {
    if (Unchanged(specs)) return;
    std::vector<float> unused;
    *this = SiteNames(sites, specs, unused);
  }

  // TestAtomPair for atoms a and b of sites siteA and siteB (the sites of
  // their site_ entries). The sites a bond marks are marked by Mark().
  int Test(ObjVector<BondSpec> &specs, ObjVector<Bond> &bonds, XSite &siteA, XSite &siteB,
           XAtom &a, XAtom &b, unsigned long indexA, unsigned long indexB, unsigned long limit,
           int &counter) {
    if (bits_.empty() || !Unchanged(specs))
      return TestAtomPair(specs, bonds, siteA, siteB, a, b, indexA, indexB, limit, counter);
    const size_t sa = static_cast<size_t>(a.site_), sb = static_cast<size_t>(b.site_);
    const uint32_t A = bits_[sa], B = bits_[sb];
    return TestPair(specs, bonds, a, b, indexA, indexB, limit, counter, (A & B & kHydrogen) != 0,
                    NamesByTable{A, B, sameNames_}, [&] {
                      if (marked_.empty()) marked_.assign(bits_.size(), 0);
                      marked_[sa] = marked_[sb] = 1;
                    });
  }

  // The sites marked by bonds of the pair tests get their flag.
  void Mark(ObjVector<XSite> &sites) {
    for (size_t i = 0; i < marked_.size() && i < sites.size(); i++)
      if (marked_[i]) sites[i]->flags_ |= XSite::BOND_RESULT_2;
    marked_.clear();
  }

  // The tables go back once no pair is tested any more.
  void Release() {
    std::vector<uint32_t>().swap(bits_);
    std::vector<const BondSpec *>().swap(rules_);
    std::vector<unsigned char>().swap(sameNames_);
    std::vector<unsigned char>().swap(marked_);
  }

 private:
  void Keep(ObjVector<BondSpec> &specs) {
    rules_.clear();
    sameNames_.clear();
    for (unsigned long k = 0; k < specs.size(); k++) {
      rules_.push_back(specs[k]);
      sameNames_.push_back(Same(specs[k]->a1_, specs[k]->a2_) ? 1 : 0);
    }
  }
  // The rules are the ones the bits were made for, with the same names.
  bool Unchanged(ObjVector<BondSpec> &specs) const {
    if (specs.size() != rules_.size()) return false;
    for (unsigned long k = 0; k < specs.size(); k++)
      if (specs[k] != rules_[k]) return false;
    return true;
  }

  std::vector<uint32_t> bits_;
  std::vector<const BondSpec *> rules_;
  std::vector<unsigned char> sameNames_;
  std::vector<unsigned char> marked_;
};

template <class Grid>
void CheckRules(ObjVector<XSite> &sites, ObjVector<XAtom> &atoms, ObjVector<XAtom> &outside,
                ObjVector<BondSpec> &specs, Grid &g, int *grid, int *binBounds, int *range,
                int *rangeCopy, float w, const std::vector<float> &radius) {
  static const char *const kCandidates[] = {"Cl", "Br", "P", "S", "As", "Se", "Sb", "Te"};
  for (unsigned long ei = 0; ei < specs.size(); ei++) {
    BondSpec *e = specs[ei];
    bool candidate = false;
    for (const char *c : kCandidates) candidate = candidate || Same(e->a1_, c);
    const bool hydride =
        (Same(e->a1_, "C") || Same(e->a1_, "O")) && (Same(e->a2_, "H") || Same(e->a2_, "D"));
    if (!(candidate || hydride) || Same(e->a1_, e->a2_)) continue;

    // Witness: an A1 atom with an A2 neighbour closer than the maximum length.
    bool witness = false;
    int previousSite = -1;
    for (unsigned long i = 0; i < atoms.size() && !witness; i++) {
      XAtom *a = atoms[i];
      if (i > 0 && a->site_ == previousSite) continue;
      previousSite = a->site_;
      if (a->site_ < 0 || static_cast<unsigned long>(a->site_) >= sites.size()) continue;
      const float R = RadiusOf(radius, a->site_);
      if (!Same(sites[a->site_]->symbol_, e->a1_) || R == 0.0f) continue;
      long t;
      if (!g.ListBin(i, t)) continue;
      const long r = ScanRadius(R, w, grid);
      const long ma = grid[3], mb = grid[4];
      GrowCells(g, grid, binBounds, range, rangeCopy, t % ma, (t / ma) % mb, (t / ma) / mb, r, 0);
      // The symbols decide here, not the rule's names: e may reach further
      // than the radius of a's site.
      const float reach = std::max(R, e->maxLength_);
      g.Scan(t, r, reach, a->p_, [&](long &L) {
        XAtom *b;
        if (L >= 0) {
          if (static_cast<unsigned long>(L) >= atoms.size() || static_cast<unsigned long>(L) == i)
            return true;
          b = atoms[L];
        } else {
          if (static_cast<unsigned long>(-L - 1) >= outside.size()) return true;
          b = outside[-L - 1];
        }
        if (b->site_ < 0 || static_cast<unsigned long>(b->site_) >= sites.size()) return true;
        if (!Same(sites[b->site_]->symbol_, e->a2_)) return true;
        const float dx = a->p_[0] - b->p_[0], dy = a->p_[1] - b->p_[1], dz = a->p_[2] - b->p_[2];
        const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy + dz * dz));
        if (d < e->maxLength_) witness = true;
        return !witness;
      });
    }
    if (!witness) continue;

    if (hydride) {
      // Hydrogen bonds to C or O: drop the proposals that bond H to anything else.
      for (unsigned long z = 0; z < specs.size();) {
        BondSpec *s = specs[z];
        if (s != e && (Same(s->a2_, "H") || Same(s->a2_, "D")) && !Same(s->a1_, "C") &&
            !Same(s->a1_, "O")) {
          specs.remove(z);
          if (z < ei) ei--;
        } else {
          z++;
        }
      }
    } else {
      // A bond to the anion former may not be longer than the bond to its
      // ligand: with P-O bonds present, Ca-P is cut to Ca-O.
      for (unsigned long z = 0; z < specs.size(); z++) {
        BondSpec *Z = specs[z];
        if (Z == e || !Same(Z->a2_, e->a1_)) continue;
        for (unsigned long q = 0; q < specs.size(); q++) {
          BondSpec *K = specs[q];
          if (K == e || K == Z || !Same(K->a1_, Z->a1_) || !Same(K->a2_, e->a2_)) continue;
          if (Z->maxLength_ >= K->maxLength_) {
            Z->maxLength_ = K->maxLength_;
            break;
          }
        }
      }
    }
  }
}

// Grids whose scans can be collected ahead of their visits.
struct NoFound {};
template <class Grid>
struct CollectsAhead {
  static constexpr bool value = false;
  using Found = NoFound;
};
template <>
struct CollectsAhead<IndexedGrid<LatticeIndex>> {
  static constexpr bool value = true;
  using Found = LatticeIndex::Found;
};

// A scan of the main pass: the atom, its bin, bins to scan and radius, and
// where its atoms lie among those collected.
struct PendingScan {
  unsigned long i;
  long t, r;
  float R;
  int part;
  size_t begin, end;
};

// Scans collected ahead per block; a block of at least kThreadedScans scans
// is collected on up to kMaxScanThreads threads.
constexpr unsigned long kScanBlock = 4096;
constexpr size_t kThreadedScans = 2048;
constexpr int kMaxScanThreads = 8;

template <class Grid>
void SearchWith(Grid &g, unsigned long phaseIndex, ObjVector<XSite> &sites,
                ObjVector<XAtom> &atoms, ObjVector<XAtom> &outside, ObjVector<BondSpec> &specs,
                ObjVector<Bond> &bonds, ObjVector<Polyhedron> &polyhedra, int *grid,
                int *binBounds, int *range, float w) {
  // A bond names its rule in 16 bits: a phase of more rules is not searched.
  if (specs.size() > static_cast<unsigned long>(Bond::kMaxRules)) {
    IO::PrintError("The bonds were not searched: the phase has %lu bond rules, more than the "
                   "%d a search can use.\n",
                   specs.size(), static_cast<int>(Bond::kMaxRules));
    return;
  }
  // 1-3.
  const unsigned long limit = atoms.size();
  int rangeCopy[6];
  for (int i = 0; i < 6; i++) rangeCopy[i] = range[i];
  std::vector<float> radius;
  SiteNames names(sites, specs, radius);
  auto siteOf = [&](const XAtom &a) -> XSite * {
    return (a.site_ >= 0 && static_cast<unsigned long>(a.site_) < sites.size()) ? sites[a.site_]
                                                                                : nullptr;
  };
  if (!specs.empty() && (specs[0]->flags_ & BondSpec::PROVISIONAL)) {
    CheckRules(sites, atoms, outside, specs, g, grid, binBounds, range, rangeCopy, w, radius);
    names.Refresh(sites, specs);
  }

  const long ma = grid[3], mb = grid[4];
  std::vector<std::array<unsigned long, 3>> deferred;

  // 4. Main pass; atoms appended during the pass are processed too. With a
  // grid that collects ahead and several threads, the atoms found by the
  // scans of a large block of atoms are collected first, on those threads,
  // then visited atom by atom in order, as single scans would be. A block
  // ends before an atom whose scan needs more cells, so that every scan
  // finds the cells it would find on its own.
  using Ahead = CollectsAhead<Grid>;
  using Found = typename Ahead::Found;
  std::vector<PendingScan> block;
  std::vector<Found> parts;
  for (unsigned long next = 0; next < atoms.size();) {
    block.clear();
    const unsigned long blockEnd = next + (Ahead::value ? kScanBlock : 1);
    for (; next < blockEnd && next < atoms.size(); next++) {
      XAtom *a = atoms[next];
      if (!siteOf(*a)) continue;
      const float R = RadiusOf(radius, a->site_);
      if (R == 0.0f) continue;
      long t;
      if (!g.ListBin(next, t)) continue;
      const long r = ScanRadius(R, w, grid);
      const long bx = t % ma, by = (t / ma) % mb, bz = (t / ma) / mb;
      if (!block.empty() && WouldGrow(grid, binBounds, bx, by, bz, r, 1)) break;
      GrowCells(g, grid, binBounds, range, rangeCopy, bx, by, bz, r, 1);
      block.push_back({next, t, r, R, 0, 0, 0});
    }
    // On one thread each scan is found as it is visited: the atoms it
    // meets are then still in the cache.
    const int wanted = Ahead::value && block.size() >= kThreadedScans
                           ? UsableThreads(kMaxScanThreads)
                           : 1;
    if constexpr (Ahead::value) {
      if (wanted > 1) {
        g.Prepare();
        if (parts.size() < static_cast<size_t>(wanted)) parts.resize(static_cast<size_t>(wanted));
        for (Found &f : parts) f.list.clear();
        ParallelChunks(block.size(), 64, wanted, [&](size_t begin, size_t end, int worker) {
          Found &f = parts[static_cast<size_t>(worker)];
          for (size_t k = begin; k < end; k++) {
            PendingScan &p = block[k];
            p.part = worker;
            p.begin = f.list.size();
            g.Collect(p.t, p.r, p.R, atoms[p.i]->p_, f);
            p.end = f.list.size();
          }
        });
      }
    }
    for (const PendingScan &p : block) {
      const unsigned long i = p.i;
      XAtom *a = atoms[i];
      XSite *s = siteOf(*a);
      int counter = a->count_;
      auto visit = [&](long &L) {
        if (L >= 0) {
          if (static_cast<unsigned long>(L) <= i || static_cast<unsigned long>(L) >= atoms.size())
            return true;
          XAtom *b = atoms[L];
          XSite *sb = siteOf(*b);
          if (sb && RadiusOf(radius, b->site_) != 0.0f)
            names.Test(specs, bonds, *s, *sb, *a, *b, i, L, limit, counter);
          return true;
        }
        const unsigned long q = static_cast<unsigned long>(-L - 1);
        if (q >= outside.size()) return true;
        XAtom *o = outside[q];
        XSite *so = siteOf(*o);
        if (!so || RadiusOf(radius, o->site_) == 0.0f) return true;
        const unsigned long n = atoms.size();
        const int result = names.Test(specs, bonds, *s, *so, *a, *o, i, n, n, counter);
        if (result > 0) {
          g.Promote(L, n);
          o->flags_ |= XAtom::IN_LIST;
          atoms.add(o);
        } else if (result == 0) {
          deferred.push_back({i, q, n});
        }
        return true;
      };
      bool visited = false;
      if constexpr (Ahead::value) {
        if (wanted > 1) {
          g.VisitFound(parts[static_cast<size_t>(p.part)], p.begin, p.end, visit);
          visited = true;
        }
      }
      if (!visited) g.Scan(p.t, p.r, p.R, a->p_, visit);
      if (counter > s->maxCoordination_) {
        s->maxCoordination_ = counter;
        s->flags_ |= XSite::BOND_RESULT_1;
      }
    }
  }

  // 5. Outside atoms whose whole coordination is shown become shown too.
  bool beyond = false;
  for (unsigned long k = 0; k < specs.size(); k++) beyond = beyond || specs[k]->boundaryMode_ > 0;
  if (beyond) {
    // A: largest coordination counts, also among the outside atoms, in the
    // order the outside atoms were generated.
    const std::vector<unsigned long> order = g.OutsideOrder(outside.size());
    for (unsigned long p : order) {
      XAtom *o = outside[p];
      XSite *s = siteOf(*o);
      if (!s) continue;
      if (s->maxCoordination_ < o->count_) s->maxCoordination_ = o->count_;
      if ((o->flags_ & XAtom::IN_LIST) || o->count_ < 1 || o->count_ != s->maxCoordination_) continue;
      int counter = o->count_;
      long t;
      if (!g.OutsideBin(p, t)) continue;
      const float R = RadiusOf(radius, o->site_);
      const long r = ScanRadius(R, w, grid);
      g.Scan(t, r, R, o->p_, [&](long &L) {
        if (L >= 0) return true;
        const unsigned long q = static_cast<unsigned long>(-L - 1);
        if (q == p || q >= outside.size()) return true;
        XAtom *b = outside[q];
        XSite *sb = siteOf(*b);
        if (!sb || (b->flags_ & XAtom::IN_LIST)) return true;
        names.Test(specs, bonds, *s, *sb, *o, *b, p, atoms.size(), limit, counter);
        return true;
      });
      if (counter > s->maxCoordination_) {
        s->maxCoordination_ = counter;
        s->flags_ |= XSite::BOND_RESULT_1;
      }
    }
    // B (atoms found only by the scans of A are untouched: not among them).
    for (unsigned long p : order) {
      XAtom *o = outside[p];
      XSite *s = siteOf(*o);
      if (!s || (o->flags_ & XAtom::IN_LIST)) continue;
      if (o->count_ >= 1 && o->count_ == s->maxCoordination_) {
        o->flags_ |= XAtom::IN_LIST;
        atoms.add(o);
      }
    }
    // C: the deferred pairs whose outside atom is now shown.
    for (const auto &row : deferred) {
      const unsigned long i = row[0], p = row[1], n = row[2];
      if (p >= outside.size() || i >= atoms.size()) continue;
      XAtom *o = outside[p];
      if (!(o->flags_ & XAtom::IN_LIST)) continue;
      for (unsigned long j = n; j < atoms.size(); j++) {
        if (atoms[j] != o) continue;
        XSite *sa = siteOf(*atoms[i]), *sb = siteOf(*o);
        int scratch = 0;
        if (sa && sb)
          names.Test(specs, bonds, *sa, *sb, *atoms[i], *o, i, j, atoms.size(), scratch);
        break;
      }
    }
  }

  // 6-7. No scan follows: the grid's memory, and the atoms that the
  // threads collected for the scans, go back before the polyhedra take
  // theirs.
  std::vector<Found>().swap(parts);
  std::vector<PendingScan>().swap(block);
  std::vector<std::array<unsigned long, 3>>().swap(deferred);
  g.Release();
  // Both lists are complete: the room beyond their ends (the bond list's
  // estimate, doubled when the atoms had more bonds) goes back too.
  bonds.v.shrink_to_fit();
  atoms.v.shrink_to_fit();
  names.Mark(sites);
  // The pair tables of the sites go back before the polyhedra too.
  names.Release();
  std::vector<float>().swap(radius);
  RemoveUnusedBondSpecs(specs, bonds);
  MakePolyhedra(phaseIndex, sites, atoms, specs, polyhedra);
}

}  // namespace

void CheckBondSpec(ObjVector<XSite> &sites, ObjVector<XAtom> &atoms, ObjVector<XAtom> &outside,
                   ObjVector<XAtom> &cellAtoms, ObjVector<BondSpec> &specs, AtomBins &bins,
                   MatrixDF &c2xyz, int *grid, int *binBounds, int *range, int *rangeCopy,
                   float w, const std::vector<float> &radius) {
  BinGrid g(atoms, outside, cellAtoms, bins, c2xyz, grid);
  CheckRules(sites, atoms, outside, specs, g, grid, binBounds, range, rangeCopy, w, radius);
}

void SearchBonds2(unsigned long phaseIndex, ObjVector<XSite> &sites, ObjVector<XAtom> &atoms,
                  ObjVector<XAtom> &outside, ObjVector<XAtom> &cellAtoms,
                  ObjVector<BondSpec> &specs, ObjVector<Bond> &bonds,
                  ObjVector<Polyhedron> &polyhedra, AtomBins &bins, MatrixDF &c2xyz, int *grid,
                  int *binBounds, int *range, float w) {
  BinGrid g(atoms, outside, cellAtoms, bins, c2xyz, grid);
  SearchWith(g, phaseIndex, sites, atoms, outside, specs, bonds, polyhedra, grid, binBounds,
             range, w);
}

void SearchBonds2(unsigned long phaseIndex, ObjVector<XSite> &sites, ObjVector<XAtom> &atoms,
                  ObjVector<XAtom> &outside, ObjVector<BondSpec> &specs, ObjVector<Bond> &bonds,
                  ObjVector<Polyhedron> &polyhedra, AtomIndex &index,
                  const std::function<void(int *, int *)> &generate, int *grid, int *binBounds,
                  int *range, float w) {
  IndexedGrid<AtomIndex> g(index, generate);
  SearchWith(g, phaseIndex, sites, atoms, outside, specs, bonds, polyhedra, grid, binBounds,
             range, w);
}

void SearchBonds2(unsigned long phaseIndex, ObjVector<XSite> &sites, ObjVector<XAtom> &atoms,
                  ObjVector<XAtom> &outside, ObjVector<BondSpec> &specs, ObjVector<Bond> &bonds,
                  ObjVector<Polyhedron> &polyhedra, LatticeIndex &index,
                  const std::function<void(int *, int *)> &generate, int *grid, int *binBounds,
                  int *range, float w) {
  IndexedGrid<LatticeIndex> g(index, generate);
  SearchWith(g, phaseIndex, sites, atoms, outside, specs, bonds, polyhedra, grid, binBounds,
             range, w);
}
