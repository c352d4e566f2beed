// The scene build at scale: atoms, bonds and coordination polyhedra of rock
// salt (a = 5.64 A, Na-Cl up to 3 A) over growing drawing ranges, and one P 1
// cell of 500 random sites. Each case reports the build time, the counts,
// and two memory figures: the peak resident memory the build added and the
// memory the built scene still holds.
//
// tools/speed/scene_build_vs_ckdtree.py runs these cases next to scipy's cKDTree
// on the same coordinates and prints the ratios.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/model/Crystal.h"
#include "core/model/Element.h"
#include "core/model/SpaceGroup.h"
#include "core/model/UnitCell.h"
#include "core/scene/Polyhedra.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"

namespace {

int Quiet(const char *, ...) { return 0; }
void NoFlush() {}

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  progvar = NORIX_DATA_DIR;
  _SpaceGroup::LoadSpaceGroupStd();
  Element::loadDefPar();
  IO::Printf = Quiet;
  IO::PrintError = Quiet;
  IO::Flush = NoFlush;
}

// Resident memory of the process in kB: current (VmRSS) or peak (VmHWM).
long StatusKb(const char *key) {
  FILE *f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  long kb = 0;
  const size_t n = std::strlen(key);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, key, n) == 0) {
      std::sscanf(line + n, ": %ld", &kb);
      break;
    }
  std::fclose(f);
  return kb;
}

// Starts a new peak: the kernel forgets the old VmHWM.
void ResetPeak() {
  if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

XSite *NewSite(const char *label, const char *symbol, double x, double y, double z) {
  XSite *s = new XSite;
  s->SetLabel(label);
  s->SetSymbol(symbol);
  s->xyz_[0] = static_cast<float>(x);
  s->xyz_[1] = static_cast<float>(y);
  s->xyz_[2] = static_cast<float>(z);
  s->flags_ |= XSite::SHOWN | XSite::POLY_SHOWN;
  return s;
}

BondSpec *NewSpec(const char *a1, const char *a2, float maxLength, bool polyhedra) {
  BondSpec *s = new BondSpec;
  BondSpec::SetName(s->a1_, a1);
  BondSpec::SetName(s->a2_, a2);
  s->maxLength_ = maxLength;
  s->searchMode_ = 0;
  s->boundaryMode_ = polyhedra ? 1 : 0;
  if (polyhedra)
    s->flags_ |= BondSpec::SHOW_POLY;
  else
    s->flags_ &= static_cast<unsigned short>(~BondSpec::SHOW_POLY);
  return s;
}

void SetCell(Crystal &phase, double a, int group) {
  const float cell[6] = {static_cast<float>(a), static_cast<float>(a), static_cast<float>(a),
                         90.0f, 90.0f, 90.0f};
  for (int k = 0; k < 6; k++) phase.cell_.cellParam_[k] = cell[k];
  phase.cell_.SetC2Ortho(phase.cell_.cellParam_);
  phase.cell_.setSpgNumber(group, 1);
}

// Rock salt over the range [0, n] on each axis.
Crystal *RockSalt(int n, bool octahedra) {
  Crystal *phase = new Crystal(3);
  SetCell(*phase, 5.64, 225);
  phase->sites_.add(NewSite("Na1", "Na", 0, 0, 0));
  phase->sites_.add(NewSite("Cl1", "Cl", 0.5, 0.5, 0.5));
  phase->bondSpecs_.add(NewSpec("Na", "Cl", 3.0f, octahedra));
  for (int k = 0; k < 6; k++) phase->range_[k] = (k % 2) ? static_cast<float>(n) : 0.0f;
  return phase;
}

// The random sites of the P 1 cell: a 64-bit linear congruential generator
// (Knuth's MMIX constants) so that the comparison script can draw the very
// same sites; each site at least 1.5 A from every other, across the cell
// faces too.
std::vector<std::array<double, 3>> RandomSites(int count, double a, double minDistance) {
  uint64_t state = 20261217;
  auto next = [&]() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  std::vector<std::array<double, 3>> sites;
  while (static_cast<int>(sites.size()) < count) {
    std::array<double, 3> f = {next(), next(), next()};
    bool clear = true;
    for (const auto &s : sites) {
      double d2 = 0.0;
      for (int t = 0; t < 3; t++) {
        double d = f[t] - s[t];
        d -= std::round(d);
        d2 += d * d * a * a;
      }
      if (d2 < minDistance * minDistance) {
        clear = false;
        break;
      }
    }
    if (clear) sites.push_back(f);
  }
  return sites;
}

Crystal *RandomCell() {
  Crystal *phase = new Crystal(3);
  SetCell(*phase, 20.0, 1);
  const auto sites = RandomSites(500, 20.0, 1.5);
  for (size_t i = 0; i < sites.size(); i++) {
    const std::string label = "C" + std::to_string(i + 1);
    phase->sites_.add(NewSite(label.c_str(), "C", sites[i][0], sites[i][1], sites[i][2]));
  }
  phase->bondSpecs_.add(NewSpec("C", "C", 2.5f, false));
  for (int k = 0; k < 6; k++) phase->range_[k] = (k % 2) ? 1.0f : 0.0f;
  return phase;
}

// Atoms in a placeholder P 1 cell far too small for them: two sulphate ions
// and 60 water oxygens at random in a cube of 2.7 A, over the range 0..4,
// with the style's S-O rule (polyhedra shown). Each sulphur has some 80
// oxygens within the rule, too many for a polyhedron: the build makes the
// bonds and leaves the polyhedra out, where it once spent seconds on the
// faces of its 128 centres (for some 10,000 bonds).
Crystal *SulphateInSmallCell() {
  Crystal *phase = new Crystal(3);
  SetCell(*phase, 2.7, 1);
  const auto sites = RandomSites(70, 2.7, 0.0);
  for (size_t i = 0; i < sites.size(); i++) {
    const bool sulphur = i < 2;
    const std::string label = (sulphur ? "S" : "O") + std::to_string(i + 1);
    phase->sites_.add(NewSite(label.c_str(), sulphur ? "S" : "O", sites[i][0], sites[i][1],
                              sites[i][2]));
  }
  phase->bondSpecs_.add(NewSpec("S", "O", 1.8f, true));
  for (int k = 0; k < 6; k++) phase->range_[k] = (k % 2) ? 4.0f : 0.0f;
  return phase;
}

// A P 1 rock-salt supercell of n x n x n conventional cells, every atom its
// own site, over one cell: the large cell a user opens from a file.
Crystal *RockSaltSupercell(int n, bool octahedra) {
  static const double kNa[4][3] = {{0, 0, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}};
  static const double kCl[4][3] = {{0.5, 0.5, 0.5}, {0.5, 0, 0}, {0, 0.5, 0}, {0, 0, 0.5}};
  Crystal *phase = new Crystal(3);
  SetCell(*phase, 5.64 * n, 1);
  int k = 0;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++)
      for (int m = 0; m < n; m++)
        for (int kind = 0; kind < 2; kind++)
          for (int s = 0; s < 4; s++) {
            const double *f = kind == 0 ? kNa[s] : kCl[s];
            const std::string label = (kind == 0 ? "Na" : "Cl") + std::to_string(++k);
            phase->sites_.add(NewSite(label.c_str(), kind == 0 ? "Na" : "Cl", (i + f[0]) / n,
                                      (j + f[1]) / n, (m + f[2]) / n));
          }
  phase->bondSpecs_.add(NewSpec("Na", "Cl", 3.0f, octahedra));
  for (int q = 0; q < 6; q++) phase->range_[q] = (q % 2) ? 1.0f : 0.0f;
  return phase;
}

template <int N, bool Octahedra>
Crystal *SupercellCase() {
  return RockSaltSupercell(N, Octahedra);
}

void Run(benchmark::State &state, Crystal *(*make)()) {
  Setup();
  double peakMb = 0.0, sceneMb = 0.0;
  unsigned long atoms = 0, bonds = 0, polyhedra = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Scene *scene = new Scene(0);
    scene->phases_.add(make());
    malloc_trim(0);
    const long base = StatusKb("VmRSS");
    ResetPeak();
    state.ResumeTiming();
    scene->Build(nullptr, 1);
    state.PauseTiming();
    const long peak = StatusKb("VmHWM");
    malloc_trim(0);
    const long after = StatusKb("VmRSS");
    peakMb = (peak - base) / 1024.0;
    sceneMb = (after - base) / 1024.0;
    const Crystal &phase = *scene->phases_[0];
    atoms = phase.atoms_.size();
    bonds = phase.bonds_.size();
    polyhedra = phase.polyhedra_.size();
    delete scene;
    malloc_trim(0);
    state.ResumeTiming();
  }
  state.counters["atoms"] = static_cast<double>(atoms);
  state.counters["bonds"] = static_cast<double>(bonds);
  state.counters["polyhedra"] = static_cast<double>(polyhedra);
  state.counters["peak_MB"] = peakMb;
  state.counters["scene_MB"] = sceneMb;
  state.counters["peak_ratio"] = sceneMb > 0.0 ? peakMb / sceneMb : 0.0;
}

template <int N, bool Octahedra>
Crystal *RockSaltCase() {
  return RockSalt(N, Octahedra);
}

}  // namespace

// Ranges 0..5, 0..10, 0..23 and 0..47: about 1k, 10k, 100k and 1M atoms.
BENCHMARK_CAPTURE(Run, rocksalt_5, &RockSaltCase<5, false>)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, rocksalt_5_octahedra, &RockSaltCase<5, true>)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, rocksalt_10, &RockSaltCase<10, false>)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, rocksalt_10_octahedra, &RockSaltCase<10, true>)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, rocksalt_23, &RockSaltCase<23, false>)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, rocksalt_23_octahedra, &RockSaltCase<23, true>)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, rocksalt_47, &RockSaltCase<47, false>)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Run, rocksalt_47_octahedra, &RockSaltCase<47, true>)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Run, p1_random_500, &RandomCell)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, p1_sulphate_in_small_cell, &SulphateInSmallCell)
    ->Unit(benchmark::kMillisecond);
// 23^3 conventional cells as 97,336 sites of one P 1 cell.
BENCHMARK_CAPTURE(Run, p1_supercell_23, &SupercellCase<23, false>)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, p1_supercell_23_octahedra, &SupercellCase<23, true>)
    ->Unit(benchmark::kMillisecond);

// The polyhedra alone, made again over the atoms of a large build where the
// build left them (the 0..47 rock salt with octahedra): what the face search
// costs with a real memory layout (items_per_second: polyhedra per second).
// Second argument: threads (0: as MakePolyhedra chooses, 1: the calling
// thread alone); timed by the clock, as the other threads' work counts.
static void BM_PolyhedraOfLargeBuild(benchmark::State &state) {
  Setup();
  Scene *scene = new Scene(0);
  scene->phases_.add(RockSalt(static_cast<int>(state.range(0)), true));
  scene->Build(nullptr, 1);
  Crystal &phase = *scene->phases_[0];
  unsigned long made = 0;
  const int threads = static_cast<int>(state.range(1));
  for (auto _ : state) {
    ObjVector<Polyhedron> polyhedra;
    MakePolyhedraOnThreads(0, phase.sites_, phase.atoms_, phase.bondSpecs_, polyhedra, threads);
    state.PauseTiming();
    made = polyhedra.size();
    polyhedra.clear();
    state.ResumeTiming();
  }
  state.counters["polyhedra"] = static_cast<double>(made);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(made));
  delete scene;
}
BENCHMARK(BM_PolyhedraOfLargeBuild)
    ->Args({47, 0})
    ->Args({47, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
