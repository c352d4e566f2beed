// Coordination polyhedra of one phase: the centres, and their builds shared
// among threads. The faces of one centre are found by HullBuilder.
#include "core/scene/Polyhedra.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "CrowdedCentres.h"
#include "HullBuilder.h"
#include "core/util/Parallel.h"

namespace {

using polyhedra::CrowdedCentres;
using polyhedra::HullBuilder;

// A centre whose bonded_ list names an atom outside the list, or the centre
// itself, cannot be built (the bond search never produces such a list).
bool LigandsUsable(const InlineIntList &ligands, unsigned long centre, unsigned long n) {
  for (int a : ligands)
    if (a < 0 || static_cast<unsigned long>(a) >= n || static_cast<unsigned long>(a) == centre)
      return false;
  return true;
}

// A centre as the first pass finds it: its atom (an int, as a polyhedron
// keeps it, so that a centre takes 8 bytes) and whether its site shows its
// polyhedra.
struct Centre {
  unsigned atom;
  bool shown;
};

// Centres handed to a thread at a time: enough to keep the hand-over rare,
// few enough that the threads finish together.
constexpr size_t kCentresPerBlock = 256;

// At most this many threads: each one adds a heap arena of the C library
// (fresh memory for the faces it makes) and gains less than the one before,
// as the threads share the memory traffic of the scattered atoms.
constexpr int kMostThreads = 8;

// The polyhedra of centres [first, last) into made[first, last), each held
// once (by made) and numbered with its place in the list. Reads the atoms
// and writes nothing but the new objects, which no other thread touches
// before the join.
void BuildBlock(HullBuilder &builder, ObjVector<XAtom> &atoms, unsigned long phaseIndex,
                const std::vector<Centre> &centres, size_t first, size_t last,
                std::vector<Object *> &made) {
  // In a large structure the atoms of a centre lie anywhere in memory: the
  // atoms a few centres ahead are fetched early, their ligands a little
  // later (once their lists can be read).
  for (size_t k = first; k < last; k++) {
    if (k + 16 < last) {
      const XAtom *ahead = atoms[centres[k + 16].atom];
      __builtin_prefetch(ahead);
      __builtin_prefetch(&ahead->bonded_);
    }
    if (k + 8 < last) __builtin_prefetch(atoms[centres[k + 8].atom]->bonded_.data());
    if (k + 4 < last)
      for (int l : atoms[centres[k + 4].atom]->bonded_)
        __builtin_prefetch(atoms[static_cast<unsigned long>(l)]->p_);
    const unsigned long idx = centres[k].atom;
    Polyhedron *poly =
        new Polyhedron(static_cast<int>(phaseIndex), static_cast<int>(idx), static_cast<int>(k));
    poly->AddRef();
    made[k] = poly;
    poly->flags_ = centres[k].shown ? 1 : 0;
    builder.Build(idx, *poly);
  }
}

// Threads for a build of `centres` centres: one below the threshold or
// inside a parallel region, else as many as the process may use, at most
// kMostThreads.
int ThreadsFor(size_t centres) {
  if (centres < kPolyhedraThreadedCentres || omp_in_parallel()) return 1;
  return UsableThreads(kMostThreads);
}

}  // namespace

void MakePolyhedra(unsigned long phaseIndex, ObjVector<XSite> &sites, ObjVector<XAtom> &atoms,
                   ObjVector<BondSpec> &specs, ObjVector<Polyhedron> &polyhedra) {
  MakePolyhedraOnThreads(phaseIndex, sites, atoms, specs, polyhedra, 0);
}

void MakePolyhedraOnThreads(unsigned long phaseIndex, ObjVector<XSite> &sites,
                            ObjVector<XAtom> &atoms, ObjVector<BondSpec> & /*specs*/,
                            ObjVector<Polyhedron> &polyhedra, int threads) {
  polyhedra.clear();
  // 1. The centres, from the last atom to the first (the list runs in
  // decreasing centre index), and the sites' FORMS_POLY flags: the only
  // writes to the sites, all made before any thread starts. The atoms of a
  // site with more ligands than a polyhedron may have are left out and
  // reported.
  const unsigned long n = atoms.size();
  std::vector<Centre> centres;
  CrowdedCentres crowded(sites.size());
  for (unsigned long idx = n; idx-- > 0;) {
    if (idx >= 16) {
      const XAtom *ahead = atoms[idx - 16];
      __builtin_prefetch(ahead);
      __builtin_prefetch(&ahead->bonded_);
    }
    if (idx >= 8) __builtin_prefetch(atoms[idx - 8]->bonded_.data());
    XAtom *atom = atoms[idx];
    if (atom->site_ < 0 || static_cast<unsigned long>(atom->site_) >= sites.size()) continue;
    XSite *s = sites[static_cast<unsigned long>(atom->site_)];
    if ((s->flags_ & XSite::BOND_RESULT_2) || (atom->flags_ & XAtom::SECOND_END) ||
        s->maxCoordination_ < 3)
      continue;
    // A site with more ligands than a polyhedron may have forms none; its
    // fully coordinated atoms are counted for the message.
    const bool crowdedSite =
        static_cast<unsigned long>(s->maxCoordination_) > kMostPolyhedronLigands;
    if (!crowdedSite) s->flags_ |= XSite::FORMS_POLY;
    // Only a fully coordinated atom is a centre.
    if (static_cast<long>(atom->bonded_.size()) != s->maxCoordination_) continue;
    if (!LigandsUsable(atom->bonded_, idx, n)) continue;
    if (crowdedSite) {
      crowded.Add(atom->site_);
      continue;
    }
    centres.push_back({static_cast<unsigned>(idx), (s->flags_ & XSite::POLY_SHOWN) != 0});
  }
  crowded.Report(phaseIndex, sites);
  if (centres.empty()) return;

  // 2. The faces of each centre depend on its own atoms only: blocks of
  // centres go to the threads as they come free, each thread with its own
  // working data.
  const size_t blocks = (centres.size() + kCentresPerBlock - 1) / kCentresPerBlock;
  const int team = static_cast<int>(std::min(
      static_cast<size_t>(threads > 0 ? threads : ThreadsFor(centres.size())), blocks));
  std::vector<std::unique_ptr<HullBuilder>> builders;
  for (int t = 0; t < team; t++) builders.emplace_back(new HullBuilder(atoms));
  // Made as the list's own array, which takes it over without a copy.
  std::vector<Object *> made(centres.size(), nullptr);
  std::atomic<bool> failed{false};
  std::exception_ptr error;
  std::mutex errorLock;
  auto fail = [&]() {
    std::lock_guard<std::mutex> hold(errorLock);
    if (!error) error = std::current_exception();
    failed = true;
  };
  ParallelChunks(centres.size(), kCentresPerBlock, team,
                 [&](size_t begin, size_t end, int worker) {
                   if (failed.load(std::memory_order_relaxed)) return;
                   try {
                     BuildBlock(*builders[static_cast<size_t>(worker)], atoms, phaseIndex,
                                centres, begin, end, made);
                   } catch (...) {
                     fail();
                   }
                 });
  // The faces join their polyhedra here, on one thread.
  for (auto &b : builders) b->HandOver();
  builders.clear();

  // 3. The list in centre order.
  if (!error) {
    polyhedra.v.swap(made);
    return;
  }
  for (Object *p : made)
    if (p) Object::Release(p);
  std::rethrow_exception(error);
}
