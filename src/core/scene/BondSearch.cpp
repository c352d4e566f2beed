#include "core/scene/BondSearch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <typeinfo>
#include <vector>

#include "BondPairTest.h"
#include "BondSearchGrid.h"
#include "core/util/IO.h"
#include "core/scene/Polyhedra.h"
#include "core/util/Parallel.h"

using namespace bondsearch;

namespace {

float RadiusOf(const std::vector<float> &radius, int site) {
  return (site >= 0 && static_cast<size_t>(site) < radius.size()) ? radius[site] : 0.0f;
}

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

// What the steps of one search share: the grid and the lists, the drawing
// range in bins and cells, each site's search radius and the names the
// sites have under the rules, and the pairs deferred by the main pass.
template <class Grid>
struct SearchState {
  SearchState(Grid &grid_, ObjVector<XSite> &sites_, ObjVector<XAtom> &atoms_,
              ObjVector<XAtom> &outside_, ObjVector<BondSpec> &specs_, ObjVector<Bond> &bonds_,
              int *gridSizes, int *binBounds_, int *range_, float w_,
              const SearchMemory &memory_)
      : g(grid_), sites(sites_), atoms(atoms_), outside(outside_), specs(specs_),
        bonds(bonds_), grid(gridSizes), binBounds(binBounds_), range(range_), w(w_),
        limit(atoms_.size()), memory(memory_), names(sites_, specs_, radius) {
    for (int i = 0; i < 6; i++) rangeCopy[i] = range[i];
  }
  XSite *siteOf(const XAtom &a) const {
    return (a.site_ >= 0 && static_cast<unsigned long>(a.site_) < sites.size()) ? sites[a.site_]
                                                                                : nullptr;
  }

  Grid &g;
  ObjVector<XSite> &sites;
  ObjVector<XAtom> &atoms, &outside;
  ObjVector<BondSpec> &specs;
  ObjVector<Bond> &bonds;
  int *grid, *binBounds, *range;
  const float w;
  // The atoms of the drawing range: those in the list before the search.
  const unsigned long limit;
  // The memory the search may take, and whether it ran out of it.
  const SearchMemory &memory;
  bool stopped = false;
  int rangeCopy[6];
  std::vector<float> radius;
  SiteNames names;
  // Shown atom, outside atom, and the length of the atom list then, of the
  // pairs that matched a rule without a bond.
  std::vector<std::array<unsigned long, 3>> deferred;
};

// A bond names its rule in 16 bits: a phase of more rules is not searched.
bool TooManyRules(const ObjVector<BondSpec> &specs) {
  if (specs.size() <= static_cast<unsigned long>(Bond::kMaxRules)) return false;
  IO::PrintError("The bonds were not searched: the phase has %lu bond rules, more than the "
                 "%d a search can use.\n",
                 specs.size(), static_cast<int>(Bond::kMaxRules));
  return true;
}

// Whether what the search has made (the outside atoms and the bonds) has
// outgrown the memory it may take; the search then stops, and the user is
// told why it made no bonds.
template <class Grid>
bool OutOfMemory(SearchState<Grid> &st) {
  const SearchMemory &m = st.memory;
  if (st.stopped) return true;
  if (!(m.bytes > 0.0)) return false;
  const double made = static_cast<double>(st.outside.size()) * m.perAtom +
                      static_cast<double>(st.bonds.size()) * m.perBond;
  if (!(made > m.bytes)) return false;
  st.stopped = true;
  SayNoRoomForSearch(m.fixed + made, m.available);
  return true;
}

// The scans of the atoms from `next` on, up to the end of a block (one
// atom where the grid does not collect ahead). A block ends before an atom
// whose scan needs more cells, so that every scan finds the cells it would
// find on its own. Returns the first atom after the block.
template <class Grid>
unsigned long GatherBlock(SearchState<Grid> &st, unsigned long next,
                          std::vector<PendingScan> &block) {
  using Ahead = CollectsAhead<Grid>;
  const int *grid = st.grid;
  const long ma = grid[3], mb = grid[4];
  block.clear();
  const unsigned long blockEnd = next + (Ahead::value ? kScanBlock : 1);
  for (; next < blockEnd && next < st.atoms.size(); next++) {
    XAtom *a = st.atoms[next];
    if (!st.siteOf(*a)) continue;
    const float R = RadiusOf(st.radius, a->site_);
    if (R == 0.0f) continue;
    long t;
    if (!st.g.ListBin(next, t)) continue;
    const long r = ScanRadius(R, st.w, grid);
    const long bx = t % ma, by = (t / ma) % mb, bz = (t / ma) / mb;
    if (!block.empty() && WouldGrow(grid, st.binBounds, bx, by, bz, r, 1)) break;
    GrowCells(st.g, grid, st.binBounds, st.range, st.rangeCopy, bx, by, bz, r, 1);
    block.push_back({next, t, r, R, 0, 0, 0});
  }
  return next;
}

// With a grid that collects ahead and a large block, the atoms found by the
// block's scans are collected first, on several threads (one list of
// `parts` each). On one thread each scan is found as it is visited: the
// atoms it meets are then still in the cache. Returns the threads used.
template <class Grid>
int CollectBlockAhead(SearchState<Grid> &st, std::vector<PendingScan> &block,
                      std::vector<typename CollectsAhead<Grid>::Found> &parts) {
  using Ahead = CollectsAhead<Grid>;
  using Found = typename Ahead::Found;
  const int wanted = Ahead::value && block.size() >= kThreadedScans
                         ? UsableThreads(kMaxScanThreads)
                         : 1;
  if constexpr (Ahead::value) {
    if (wanted > 1) {
      Grid &g = st.g;
      g.Prepare();
      if (parts.size() < static_cast<size_t>(wanted)) parts.resize(static_cast<size_t>(wanted));
      for (Found &f : parts) f.list.clear();
      ParallelChunks(block.size(), 64, wanted, [&](size_t begin, size_t end, int worker) {
        Found &f = parts[static_cast<size_t>(worker)];
        for (size_t k = begin; k < end; k++) {
          PendingScan &p = block[k];
          p.part = worker;
          p.begin = f.list.size();
          g.Collect(p.t, p.r, p.R, st.atoms[p.i]->p_, f);
          p.end = f.list.size();
        }
      });
    }
  } else {
    (void)st;
    (void)parts;
  }
  return wanted;
}

// The pairs that the scans of the block find, atom by atom in order: a
// shown partner later in the list is tested; an outside atom that gets a
// bond is shown (appended to the list, so that it is scanned too), one
// that matches a rule without a bond is deferred.
template <class Grid>
void VisitBlock(SearchState<Grid> &st, const std::vector<PendingScan> &block,
                const std::vector<typename CollectsAhead<Grid>::Found> &parts, int wanted) {
  using Ahead = CollectsAhead<Grid>;
  Grid &g = st.g;
  ObjVector<XAtom> &atoms = st.atoms, &outside = st.outside;
  ObjVector<BondSpec> &specs = st.specs;
  ObjVector<Bond> &bonds = st.bonds;
  const std::vector<float> &radius = st.radius;
  SiteNames &names = st.names;
  const unsigned long limit = st.limit;
  for (const PendingScan &p : block) {
    const unsigned long i = p.i;
    XAtom *a = atoms[i];
    XSite *s = st.siteOf(*a);
    int counter = a->count_;
    auto visit = [&](long &L) {
      if (L >= 0) {
        if (static_cast<unsigned long>(L) <= i || static_cast<unsigned long>(L) >= atoms.size())
          return true;
        XAtom *b = atoms[L];
        XSite *sb = st.siteOf(*b);
        if (sb && RadiusOf(radius, b->site_) != 0.0f)
          names.Test(specs, bonds, *s, *sb, *a, *b, i, L, limit, counter);
        return true;
      }
      const unsigned long q = static_cast<unsigned long>(-L - 1);
      if (q >= outside.size()) return true;
      XAtom *o = outside[q];
      XSite *so = st.siteOf(*o);
      if (!so || RadiusOf(radius, o->site_) == 0.0f) return true;
      const unsigned long n = atoms.size();
      const int result = names.Test(specs, bonds, *s, *so, *a, *o, i, n, n, counter);
      if (result > 0) {
        g.Promote(L, n);
        o->flags_ |= XAtom::IN_LIST;
        atoms.add(o);
      } else if (result == 0) {
        st.deferred.push_back({i, q, n});
      }
      return true;
    };
    bool visited = false;
    if constexpr (Ahead::value) {
      if (wanted > 1) {
        g.VisitFound(parts[static_cast<size_t>(p.part)], p.begin, p.end, visit);
        visited = true;
      }
    } else {
      (void)parts;
      (void)wanted;
    }
    if (!visited) g.Scan(p.t, p.r, p.R, a->p_, visit);
    if (counter > s->maxCoordination_) {
      s->maxCoordination_ = counter;
      s->flags_ |= XSite::BOND_RESULT_1;
    }
  }
}

// The main pass: every atom of the list is scanned for partners, also the
// atoms appended during the pass. With a grid that collects ahead and
// several threads, the atoms found by the scans of a large block of atoms
// are collected first, on those threads, then visited atom by atom in
// order, as single scans would be.
template <class Grid>
void ScanShownAtoms(SearchState<Grid> &st) {
  using Found = typename CollectsAhead<Grid>::Found;
  std::vector<PendingScan> block;
  std::vector<Found> parts;
  for (unsigned long next = 0; next < st.atoms.size();) {
    next = GatherBlock(st, next, block);
    const int wanted = CollectBlockAhead(st, block, parts);
    VisitBlock(st, block, parts, wanted);
    if (OutOfMemory(st)) return;
  }
}

// The largest coordination counts, also among the outside atoms, in the
// order the outside atoms were generated; an outside atom that reaches its
// site's largest count is scanned for bonds among the outside atoms.
template <class Grid>
void CountOutsideCoordination(SearchState<Grid> &st, const std::vector<unsigned long> &order) {
  Grid &g = st.g;
  ObjVector<XAtom> &atoms = st.atoms, &outside = st.outside;
  ObjVector<BondSpec> &specs = st.specs;
  ObjVector<Bond> &bonds = st.bonds;
  SiteNames &names = st.names;
  const unsigned long limit = st.limit;
  unsigned long counted = 0;
  for (unsigned long p : order) {
    if (++counted % kScanBlock == 0 && OutOfMemory(st)) return;
    XAtom *o = outside[p];
    XSite *s = st.siteOf(*o);
    if (!s) continue;
    if (s->maxCoordination_ < o->count_) s->maxCoordination_ = o->count_;
    if ((o->flags_ & XAtom::IN_LIST) || o->count_ < 1 || o->count_ != s->maxCoordination_) continue;
    int counter = o->count_;
    long t;
    if (!g.OutsideBin(p, t)) continue;
    const float R = RadiusOf(st.radius, o->site_);
    const long r = ScanRadius(R, st.w, st.grid);
    g.Scan(t, r, R, o->p_, [&](long &L) {
      if (L >= 0) return true;
      const unsigned long q = static_cast<unsigned long>(-L - 1);
      if (q == p || q >= outside.size()) return true;
      XAtom *b = outside[q];
      XSite *sb = st.siteOf(*b);
      if (!sb || (b->flags_ & XAtom::IN_LIST)) return true;
      names.Test(specs, bonds, *s, *sb, *o, *b, p, atoms.size(), limit, counter);
      return true;
    });
    if (counter > s->maxCoordination_) {
      s->maxCoordination_ = counter;
      s->flags_ |= XSite::BOND_RESULT_1;
    }
  }
}

// The outside atoms with their site's full coordination are shown (atoms
// found only by the scans of CountOutsideCoordination are untouched: they
// are not in `order`).
template <class Grid>
void ShowFullyCoordinated(SearchState<Grid> &st, const std::vector<unsigned long> &order) {
  ObjVector<XAtom> &atoms = st.atoms, &outside = st.outside;
  for (unsigned long p : order) {
    XAtom *o = outside[p];
    XSite *s = st.siteOf(*o);
    if (!s || (o->flags_ & XAtom::IN_LIST)) continue;
    if (o->count_ >= 1 && o->count_ == s->maxCoordination_) {
      o->flags_ |= XAtom::IN_LIST;
      atoms.add(o);
    }
  }
}

// The deferred pairs whose outside atom is now shown are tested again.
template <class Grid>
void BondDeferredPairs(SearchState<Grid> &st) {
  ObjVector<XAtom> &atoms = st.atoms, &outside = st.outside;
  for (const auto &row : st.deferred) {
    const unsigned long i = row[0], p = row[1], n = row[2];
    if (p >= outside.size() || i >= atoms.size()) continue;
    XAtom *o = outside[p];
    if (!(o->flags_ & XAtom::IN_LIST)) continue;
    for (unsigned long j = n; j < atoms.size(); j++) {
      if (atoms[j] != o) continue;
      XSite *sa = st.siteOf(*atoms[i]), *sb = st.siteOf(*o);
      int scratch = 0;
      if (sa && sb)
        st.names.Test(st.specs, st.bonds, *sa, *sb, *atoms[i], *o, i, j, atoms.size(), scratch);
      break;
    }
  }
}

// Outside atoms whose whole coordination is shown become shown too, where a
// rule reaches beyond the drawing range.
template <class Grid>
void ShowCoordinatedOutsideAtoms(SearchState<Grid> &st) {
  bool beyond = false;
  for (unsigned long k = 0; k < st.specs.size(); k++)
    beyond = beyond || st.specs[k]->boundaryMode_ > 0;
  if (!beyond) return;
  const std::vector<unsigned long> order = st.g.OutsideOrder(st.outside.size());
  CountOutsideCoordination(st, order);
  if (OutOfMemory(st)) return;
  ShowFullyCoordinated(st, order);
  BondDeferredPairs(st);
}

// The outside atoms that the search showed (appended to the atoms from
// `first` on) are replaced by plain copies, and the outside list lets go of
// its atoms: the last OutsideAtom gone, their pool's blocks are free for
// the polyhedra.
void KeepShownOutsideAtoms(ObjVector<XAtom> &atoms, ObjVector<XAtom> &outside,
                           unsigned long first) {
  for (unsigned long i = first; i < atoms.size(); i++)
    if (typeid(*atoms[i]) == typeid(OutsideAtom)) atoms.replace(i, new XAtom(*atoms[i]));
  outside.clear();
}

// No scan follows: the grid's memory goes back before the polyhedra take
// theirs, and so does the room beyond the ends of the complete lists (the
// bond list's estimate, doubled when the atoms had more bonds). The sites
// get their bond marks, the unused rules go, and the polyhedra are made.
template <class Grid>
void FinishSearch(SearchState<Grid> &st, unsigned long phaseIndex,
                  ObjVector<Polyhedron> &polyhedra) {
  std::vector<std::array<unsigned long, 3>>().swap(st.deferred);
  st.g.Release();
  st.bonds.v.shrink_to_fit();
  st.atoms.v.shrink_to_fit();
  st.names.Mark(st.sites);
  // The pair tables of the sites go back before the polyhedra too.
  st.names.Release();
  std::vector<float>().swap(st.radius);
  RemoveUnusedBondSpecs(st.specs, st.bonds);
  KeepShownOutsideAtoms(st.atoms, st.outside, st.limit);
  MakePolyhedra(phaseIndex, st.sites, st.atoms, st.specs, polyhedra);
}

// The rules as they were before a search, which may remove proposed rules,
// shorten them and accept them.
struct RulesBefore {
  explicit RulesBefore(const ObjVector<BondSpec> &specs) : list(specs) {
    for (unsigned long k = 0; k < specs.size(); k++) {
      flags.push_back(specs[k]->flags_);
      lengths.push_back(specs[k]->maxLength_);
    }
  }
  void Restore(ObjVector<BondSpec> &specs) const {
    specs = list;
    for (unsigned long k = 0; k < specs.size(); k++) {
      specs[k]->flags_ = flags[k];
      specs[k]->maxLength_ = lengths[k];
    }
  }
  ObjVector<BondSpec> list;
  std::vector<unsigned short> flags;
  std::vector<float> lengths;
};

// A search that ran out of memory leaves the phase as a build without a
// search does: the atoms of the drawing range without bonds or marks, the
// rules as they were, no polyhedra; what it made goes back.
template <class Grid>
void AbandonSearch(SearchState<Grid> &st, const RulesBefore &rules) {
  std::vector<std::array<unsigned long, 3>>().swap(st.deferred);
  st.g.Release();
  st.names.Release();
  std::vector<float>().swap(st.radius);
  while (st.atoms.size() > st.limit) st.atoms.remove(st.atoms.size() - 1);
  st.atoms.v.shrink_to_fit();
  for (unsigned long i = 0; i < st.atoms.size(); i++) {
    XAtom *a = st.atoms[i];
    a->bonded_.clear();
    a->count_ = 0;
    a->flags_ = static_cast<unsigned short>(
        a->flags_ & ~(XAtom::HAS_BOND | XAtom::FIRST_END | XAtom::SECOND_END));
  }
  st.bonds.clear();
  st.bonds.v.shrink_to_fit();
  st.outside.clear();
  for (unsigned long i = 0; i < st.sites.size(); i++) {
    XSite *s = st.sites[i];
    s->flags_ = static_cast<unsigned short>(s->flags_ & ~XSite::BOND_BITS);
    s->maxCoordination_ = 0;
  }
  rules.Restore(st.specs);
}

template <class Grid>
void SearchWith(Grid &g, unsigned long phaseIndex, ObjVector<XSite> &sites,
                ObjVector<XAtom> &atoms, ObjVector<XAtom> &outside, ObjVector<BondSpec> &specs,
                ObjVector<Bond> &bonds, ObjVector<Polyhedron> &polyhedra, int *grid,
                int *binBounds, int *range, float w, const SearchMemory &memory) {
  if (TooManyRules(specs)) return;
  SearchState<Grid> st(g, sites, atoms, outside, specs, bonds, grid, binBounds, range, w,
                       memory);
  const RulesBefore rules(memory.bytes > 0.0 ? specs : ObjVector<BondSpec>());
  // Proposed rules are first checked against the structure.
  if (!specs.empty() && (specs[0]->flags_ & BondSpec::PROVISIONAL)) {
    CheckRules(sites, atoms, outside, specs, g, grid, binBounds, range, st.rangeCopy, w,
               st.radius);
    st.names.Refresh(sites, specs);
  }
  ScanShownAtoms(st);
  if (!st.stopped) ShowCoordinatedOutsideAtoms(st);
  if (st.stopped) {
    AbandonSearch(st, rules);
    return;
  }
  FinishSearch(st, phaseIndex, polyhedra);
}

}  // namespace

void SayNoRoomForSearch(double need, double available) {
  IO::PrintError("The bonds were not searched: the search would need about %.0f MB of "
                 "memory and %.0f MB are available.\n", need / 1048576.0, available / 1048576.0);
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
             range, w, SearchMemory());
}

void SearchBonds2(unsigned long phaseIndex, ObjVector<XSite> &sites, ObjVector<XAtom> &atoms,
                  ObjVector<XAtom> &outside, ObjVector<BondSpec> &specs, ObjVector<Bond> &bonds,
                  ObjVector<Polyhedron> &polyhedra, AtomIndex &index,
                  const std::function<void(int *, int *)> &generate, int *grid, int *binBounds,
                  int *range, float w) {
  IndexedGrid<AtomIndex> g(index, generate);
  SearchWith(g, phaseIndex, sites, atoms, outside, specs, bonds, polyhedra, grid, binBounds,
             range, w, SearchMemory());
}

void SearchBonds2(unsigned long phaseIndex, ObjVector<XSite> &sites, ObjVector<XAtom> &atoms,
                  ObjVector<XAtom> &outside, ObjVector<BondSpec> &specs, ObjVector<Bond> &bonds,
                  ObjVector<Polyhedron> &polyhedra, LatticeIndex &index,
                  const std::function<void(int *, int *)> &generate, int *grid, int *binBounds,
                  int *range, float w, const SearchMemory &memory) {
  IndexedGrid<LatticeIndex> g(index, generate);
  SearchWith(g, phaseIndex, sites, atoms, outside, specs, bonds, polyhedra, grid, binBounds,
             range, w, memory);
}
