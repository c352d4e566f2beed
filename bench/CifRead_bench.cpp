// Reading large CIF files: 50,000 sites with uncertainties, occupancies and
// displacement parameters, isotropic and anisotropic.
//
// BM_ReadCifSites reads 100,000 and 1,000,000 sites and reports the cost
// per site ("us_per_site"): the read is linear when the two agree.
//
// BM_ReadCifWideSiteLoop reads a site loop of tens of thousands of columns.
//
// BM_ReadCifFile reads the file named by NORIX_CIF_BENCH_FILE (so that
// tools/speed/cif_speed.py and tools/speed/real_cif_speed.py can time the same file as
// another reader); without it the benchmark is skipped.
//
// The reader's notes (cell angles taken from the lattice, ...) go nowhere:
// standard output holds only the benchmark's own report
// (--benchmark_format=json stays JSON).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/formats/CifRead.h"
#include "core/model/SpaceGroup.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "core/util/MemoryReuse.h"

namespace {

int Quiet(const char *, ...) { return 0; }

bool LoadTables() {
  IO::Printf = Quiet;
  IO::PrintError = Quiet;
  IO::PrintStatus = Quiet;
  progvar = NORIX_DATA_DIR;
  return _SpaceGroup::LoadSpaceGroupStd();
}

// The same layout as tools/speed/cif_speed.py writes; with sharedLabels every
// site is labelled by its element alone, as some writers do, and the
// displacement rows go to the sites of a label in order.
std::string MakeCif(int sites, bool sharedLabels = false) {
  std::string s =
      "data_large\n_cell_length_a 40.123(4)\n_cell_length_b 50.234(5)\n_cell_length_c 60.345(6)\n"
      "_cell_angle_alpha 90\n_cell_angle_beta 101.25(3)\n_cell_angle_gamma 90\n"
      "_symmetry_space_group_name_H-M 'P 1 21/c 1'\nloop_\n_symmetry_equiv_pos_as_xyz\n"
      "'x, y, z'\n'-x, y+1/2, -z+1/2'\n'-x, -y, -z'\n'x, -y+1/2, z+1/2'\nloop_\n"
      "_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
      "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n_atom_site_adp_type\n_atom_site_occupancy\n";
  static const char *const elements[4] = {"C", "O", "N", "Fe"};
  char row[160];
  unsigned seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % 100000;
  };
  for (int i = 0; i < sites; i++) {
    std::snprintf(row, sizeof row, "%s%d %s 0.%05u(%u) 0.%05u(%u) 0.%05u(%u) 0.0%04u(%u) Uani 1\n",
                  elements[i % 4], sharedLabels ? 0 : i + 1, elements[i % 4], next(), next() % 9 + 1, next(),
                  next() % 9 + 1, next(), next() % 9 + 1, next() % 10000, next() % 9 + 1);
    s += row;
  }
  s += "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n"
       "_atom_site_aniso_U_33\n_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n_atom_site_aniso_U_23\n";
  for (int i = 0; i < sites; i++) {
    std::snprintf(row, sizeof row, "%s%d 0.0%04u(3) 0.0%04u(3) 0.0%04u(3) 0.00%03u(2) -0.00%03u(2) 0.00%03u(2)\n",
                  elements[i % 4], sharedLabels ? 0 : i + 1, next() % 10000, next() % 10000, next() % 10000,
                  next() % 1000, next() % 1000, next() % 1000);
    s += row;
  }
  return s;
}

}  // namespace

static void BM_ReadCif50000Sites(benchmark::State &state) {
  if (!LoadTables()) state.SkipWithError("the space-group tables did not load");
  const std::string text = MakeCif(50000);
  for (auto _ : state) {
    Scene *scene = new Scene(1);
    scene->AddRef();
    int r = readCIFbuffer(text.data(), text.size(), *scene);
    benchmark::DoNotOptimize(r);
    if (r != 0 || scene->phases_[0]->sites_.size() != 50000) state.SkipWithError("not read");
    Object::Release(scene);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadCif50000Sites)->Unit(benchmark::kMillisecond);

// Four labels shared by all sites: the cost per site stays the same as the
// file grows.
static void BM_ReadCifSharedLabels(benchmark::State &state) {
  if (!LoadTables()) state.SkipWithError("the space-group tables did not load");
  const int sites = static_cast<int>(state.range(0));
  const std::string text = MakeCif(sites, true);
  for (auto _ : state) {
    Scene *scene = new Scene(1);
    scene->AddRef();
    int r = readCIFbuffer(text.data(), text.size(), *scene);
    benchmark::DoNotOptimize(r);
    if (r != 0 || scene->phases_[0]->sites_.size() != static_cast<unsigned long>(sites))
      state.SkipWithError("not read");
    Object::Release(scene);
  }
  state.SetComplexityN(sites);
}
BENCHMARK(BM_ReadCifSharedLabels)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// A site loop of many columns whose tags contain the names the reader looks
// up without being them (_atom_site_fract_x_1, ...): matching the columns
// costs in step with their number, not with its square.
static void BM_ReadCifWideSiteLoop(benchmark::State &state) {
  if (!LoadTables()) state.SkipWithError("the space-group tables did not load");
  const int extra = static_cast<int>(state.range(0));
  std::string text =
      "data_wide\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n_cell_angle_alpha 90\n"
      "_cell_angle_beta 90\n_cell_angle_gamma 90\nloop_\n";
  for (int i = 0; i < extra; i++) text += "_atom_site_fract_x_" + std::to_string(i + 1) + "\n";
  // The columns named exactly come last, after all that only contain them.
  text += "_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
          "_atom_site_fract_z\n";
  for (int site = 0; site < 2; site++) {
    for (int i = 0; i < extra; i++) text += "0 ";
    text += site ? "O1 O 0.5 0.5 0.5\n" : "Fe1 Fe 0 0 0\n";
  }
  for (auto _ : state) {
    Scene *scene = new Scene(1);
    scene->AddRef();
    int r = readCIFbuffer(text.data(), text.size(), *scene);
    benchmark::DoNotOptimize(r);
    if (r != 0 || scene->phases_[0]->sites_.size() != 2) state.SkipWithError("not read");
    Object::Release(scene);
  }
  state.SetComplexityN(extra);
}
BENCHMARK(BM_ReadCifWideSiteLoop)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The cost per site at two sizes, ten times apart, in a process whose heap
// is set up as the batch road sets it up (room in huge pages, freed memory
// kept): every read after the first then finds its heap pages touched, at
// either size, as the heap of a program that reads one file after another
// does. (tools/speed/real_cif_speed.py --linear also times a first read in a
// fresh process at both sizes.)
static void BM_ReadCifSites(benchmark::State &state) {
  if (!LoadTables()) state.SkipWithError("the space-group tables did not load");
  static const bool reserved = ReserveHeapInLargePages(std::size_t{256} << 20);
  (void)reserved;
  const int sites = static_cast<int>(state.range(0));
  const std::string text = MakeCif(sites);
  // One read before the timed ones, at either size: the first read of a
  // process touches its heap's pages for the first time.
  {
    Scene *scene = new Scene(1);
    scene->AddRef();
    if (readCIFbuffer(text.data(), text.size(), *scene) != 0) state.SkipWithError("not read");
    Object::Release(scene);
  }
  for (auto _ : state) {
    Scene *scene = new Scene(1);
    scene->AddRef();
    int r = readCIFbuffer(text.data(), text.size(), *scene);
    benchmark::DoNotOptimize(r);
    if (r != 0 || scene->phases_[0]->sites_.size() != static_cast<unsigned long>(sites))
      state.SkipWithError("not read");
    Object::Release(scene);
  }
  state.counters["us_per_site"] = benchmark::Counter(
      static_cast<double>(sites) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * sites);
}
BENCHMARK(BM_ReadCifSites)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

static void BM_ReadCifFile(benchmark::State &state) {
  const char *path = std::getenv("NORIX_CIF_BENCH_FILE");
  if (!path) {
    state.SkipWithError("NORIX_CIF_BENCH_FILE is not set");
    return;
  }
  if (!LoadTables()) state.SkipWithError("the space-group tables did not load");
  FILE *f = std::fopen(path, "rb");
  long size = 0;
  if (f) {
    std::fseek(f, 0, SEEK_END);
    size = std::ftell(f);
    std::fclose(f);
  }
  for (auto _ : state) {
    Scene *scene = new Scene(1);
    scene->AddRef();
    int r = readCIFfile(path, *scene);
    benchmark::DoNotOptimize(r);
    if (r != 0) state.SkipWithError("not read");
    Object::Release(scene);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_ReadCifFile)->Unit(benchmark::kMillisecond);
