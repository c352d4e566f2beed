// Whether the bond search of a large cell fits into memory: a search is
// made when what it holds fits, and refused, or stopped, with the reason
// when it does not. Each case runs in a process of its own whose address
// space may grow only by a given room, so that memory truly runs out there.
#include <gtest/gtest.h>
#include <malloc.h>
#include <omp.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BuildTestUtil.h"
#include "core/math/Matrix4D.h"
#include "support/OutputCapture.h"

using namespace buildtest;

namespace {

constexpr float kRockSaltEdge = 5.64f;

// A bond rule: names, search mode, boundary mode and extra flags.
struct Rule {
  const char *a1, *a2;
  int searchMode, boundaryMode;
  unsigned short flags;
};

// P 1 rock salt of n x n x n conventional cells, every atom a site of its
// own, drawn over one cell, with the given rules up to 3 A.
std::unique_ptr<Crystal> RockSalt(int n, const std::vector<Rule> &rules) {
  std::unique_ptr<Crystal> phase(new Crystal(3));
  const float a = kRockSaltEdge * static_cast<float>(n);
  const float cell[6] = {a, a, a, 90, 90, 90};
  SetCellAndGroup(*phase, cell, 0);
  phase->cell_.ops_.clear();
  phase->cell_.ops_.add(new Matrix4D);
  static const float na[4][3] = {{0, 0, 0}, {0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0.5f, 0}};
  static const float cl[4][3] = {{0.5f, 0.5f, 0.5f}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}};
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++)
      for (int k = 0; k < n; k++)
        for (int s = 0; s < 4; s++) {
          phase->sites_.add(MakeSite("Na", "Na", (i + na[s][0]) / n, (j + na[s][1]) / n,
                                     (k + na[s][2]) / n));
          phase->sites_.add(MakeSite("Cl", "Cl", (i + cl[s][0]) / n, (j + cl[s][1]) / n,
                                     (k + cl[s][2]) / n));
        }
  for (int k = 0; k < 6; k++) phase->range_[k] = (k % 2) ? 1.0f : 0.0f;
  for (const Rule &r : rules)
    phase->bondSpecs_.add(Spec(r.a1, r.a2, 3.0f, r.searchMode, r.boundaryMode, r.flags));
  return phase;
}

const std::vector<Rule> kNaCl = {{"Na", "Cl", 0, 1, 0}};

double VirtualSize() {
  double kb = 0.0;
  if (FILE *f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "VmSize: %lf kB", &kb) == 1) break;
    std::fclose(f);
  }
  return kb * 1024.0;
}

// From here on the process may take at most `mb` more megabytes of address
// space, on one thread and in one heap (so that neither thread stacks nor
// further heaps take the room).
void LimitGrowth(double mb) {
  omp_set_num_threads(1);
  mallopt(M_ARENA_MAX, 1);
  struct rlimit r;
  getrlimit(RLIMIT_AS, &r);
  r.rlim_cur = static_cast<rlim_t>(VirtualSize() + mb * 1048576.0);
  setrlimit(RLIMIT_AS, &r);
}

// The atoms that one cell of the n^3 supercell draws: (2n + 1)^3.
unsigned long AtomsOfOneCell(int n) {
  const unsigned long m = 2ul * static_cast<unsigned long>(n) + 1ul;
  return m * m * m;
}

constexpr int kCells = 14;  // 21,952 sites

}  // namespace

// The search of a large cell holds the atoms of the range, a layer of atoms
// around it and their bonds: some 20 MB here. It was once estimated as if
// the atoms of every cell of the search grid took part (some 270 MB, 27
// cells), and a cell of a million sites lost its bonds on any machine with
// less than about 12 GB free. With 120 MB of room each search below is made
// in full, as without a bound: one that ends a layer beyond the range, one
// that never shows an atom beyond it, and one from Na to any atom, whose
// rule could spread but does not in rock salt (an outside Cl is never the
// rule's first name).
TEST(SearchMemoryDeathTest, LargeCellIsSearchedWhenWhatItHoldsFits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char *name;
    std::vector<Rule> rules;
  } cases[] = {
      {"Na-Cl, boundary mode 1", kNaCl},
      {"Na-Cl, boundary mode 0", {{"Na", "Cl", 0, 0, 0}}},
      {"Na to any atom, boundary mode 1", {{"Na", "Cl", 1, 1, 0}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The same search without a bound on memory.
    unsigned long atoms = 0, bonds = 0;
    {
      auto free = RockSalt(kCells, c.rules);
      Build(*free);
      atoms = free->atoms_.size();
      bonds = free->bonds_.size();
    }
    // Some three bonds per atom of the range.
    EXPECT_GE(atoms, AtomsOfOneCell(kCells));
    EXPECT_GT(bonds, 2ul * AtomsOfOneCell(kCells));
    EXPECT_EXIT(
        {
          auto phase = RockSalt(kCells, c.rules);
          OutputCapture capture;
          LimitGrowth(120.0);
          Build(*phase);
          const bool ok = OutputCapture::err().empty() && phase->atoms_.size() == atoms &&
                          phase->bonds_.size() == bonds;
          std::fprintf(stderr, "atoms %lu bonds %lu errors: %s\n", phase->atoms_.size(),
                       phase->bonds_.size(), OutputCapture::err().c_str());
          std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

// Where even the atoms of the range, their layer and their bonds do not fit,
// the search is not made and the user is told so; the atoms are drawn.
TEST(SearchMemoryDeathTest, SearchThatDoesNotFitIsRefused) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto phase = RockSalt(kCells, kNaCl);
        OutputCapture capture;
        LimitGrowth(12.0);
        Build(*phase);
        const std::string &err = OutputCapture::err();
        const bool ok =
            err.rfind("The bonds were not searched: the search would need about ", 0) == 0 &&
            err.find(" MB of memory and ") != std::string::npos &&
            err.find(" MB are available.\n") != std::string::npos &&
            phase->atoms_.size() == AtomsOfOneCell(kCells) && phase->bonds_.empty() &&
            phase->polyhedra_.empty();
        std::fprintf(stderr, "atoms %lu bonds %lu errors: %s\n", phase->atoms_.size(),
                     phase->bonds_.size(), err.c_str());
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// In boundary mode 2, or with rules from Na to Cl and back in mode 1, the
// framework grows through every cell of the search grid (27 or 125 cells
// here, hundreds of megabytes with its bonds). With 60 MB of room, enough
// for the first layer (some 20 MB) but not for all of it, the search is
// begun, stops when what it has made no longer fits, and leaves the phase
// as a refused search does: the atoms of the range without bonds or marks,
// and the rules as they were (a proposed rule that made bonds stays
// proposed).
TEST(SearchMemoryDeathTest, SpreadingSearchStopsWhenMemoryRunsOut) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char *name;
    std::vector<Rule> rules;
  } cases[] = {
      {"Na-Cl, boundary mode 2", {{"Na", "Cl", 0, 2, 0}}},
      {"Na-Cl and Cl-Na, boundary mode 1", {{"Na", "Cl", 0, 1, 0}, {"Cl", "Na", 0, 1, 0}}},
      {"proposed Na-Cl, boundary mode 2", {{"Na", "Cl", 0, 2, BondSpec::PROVISIONAL}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          auto phase = RockSalt(kCells, c.rules);
          OutputCapture capture;
          LimitGrowth(60.0);
          Build(*phase);
          const std::string &err = OutputCapture::err();
          bool clean = phase->bondSpecs_.size() == c.rules.size();
          for (unsigned long k = 0; clean && k < c.rules.size(); k++) {
            const BondSpec &r = *phase->bondSpecs_[k];
            const unsigned short proposed = BondSpec::PROVISIONAL;
            clean = r.maxLength_ == 3.0f && std::strcmp(r.a1_, c.rules[k].a1) == 0 &&
                    (r.flags_ & proposed) == (c.rules[k].flags & proposed);
          }
          for (unsigned long i = 0; i < phase->atoms_.size(); i++) {
            const XAtom &a = *phase->atoms_[i];
            clean = clean && a.bonded_.size() == 0 && a.count_ == 0 &&
                    (a.flags_ & (XAtom::HAS_BOND | XAtom::FIRST_END | XAtom::SECOND_END)) == 0;
          }
          for (unsigned long i = 0; i < phase->sites_.size(); i++)
            clean = clean && (phase->sites_[i]->flags_ & XSite::BOND_BITS) == 0 &&
                    phase->sites_[i]->maxCoordination_ == 0;
          const bool ok =
              err.rfind("The bonds were not searched: the search would need about ", 0) == 0 &&
              err.find(" MB are available.\n") != std::string::npos &&
              phase->atoms_.size() == AtomsOfOneCell(kCells) && phase->bonds_.empty() &&
              phase->polyhedra_.empty() && clean;
          std::fprintf(stderr, "atoms %lu bonds %lu clean %d errors: %s\n",
                       phase->atoms_.size(), phase->bonds_.size(), clean ? 1 : 0, err.c_str());
          std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}
