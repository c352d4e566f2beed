// Writing large CIF files: 100,000 and 1,000,000 sites of a P 1 cell, each
// its own labelled site (Na1, Cl2, ...), coordinates of seven decimals and no
// displacement parameters, as the large-cell road writes them. The cost
// should grow in proportion to the sites: compare the two sizes.
//
// BM_WriteCif writes to /dev/null, so its figures are the writer's own work.
// BM_SaveCifOfBuiltScene times the output step of the batch road as it runs
// (`-nogui -i cell.cif -o out.cif`): the rock-salt supercell of
// tools/speed/large_cell_speed.py is read and built with the default style
// (atoms, Na-Cl bonds, octahedra) as the road builds it, and the "-o"
// command then writes it into a file of a temporary folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/commands/Commands.h"
#include "core/document/Document.h"
#include "core/formats/CifWrite.h"
#include "core/model/Crystal.h"
#include "core/model/IsoNotGiven.h"
#include "core/model/SpaceGroup.h"
#include "core/model/XSite.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"

namespace {

bool LoadTables() {
  progvar = NORIX_DATA_DIR;
  return _SpaceGroup::LoadSpaceGroupStd();
}

Scene *MakeScene(long sites) {
  Scene *scene = new Scene(1);
  scene->AddRef();
  Crystal &phase = *scene->phases_[0];
  UnitCell &cell = phase.cell_;
  const float edge = 5.64f * static_cast<float>(std::cbrt(sites / 8.0));
  for (int k = 0; k < 3; k++) {
    cell.cellParam_[k] = edge;
    cell.cellParam_[k + 3] = 90.0f;
  }
  cell.setSpgNumber(1, 1);
  cell.UpdateMatrices();
  cell.createSymmetryOP();
  phase.isoIsB_ = 0;
  unsigned seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return static_cast<float>((seed >> 8) % 10000000) * 1e-7f;
  };
  char label[32];
  for (long i = 0; i < sites; i++) {
    XSite *s = new XSite;
    const char *symbol = i % 2 ? "Cl" : "Na";
    std::snprintf(label, sizeof label, "%s%ld", symbol, i + 1);
    s->SetLabel(label);
    s->SetSymbol(symbol);
    for (int k = 0; k < 3; k++) s->xyz_[k] = next();
    s->flags_ |= kSiteIsoNotGiven;
    phase.sites_.add(s);
  }
  return scene;
}

}  // namespace

static void BM_WriteCif(benchmark::State &state) {
  if (!LoadTables()) state.SkipWithError("the space-group tables did not load");
  Scene *scene = MakeScene(state.range(0));
  for (auto _ : state) {
    const int r = exportCIFfile("/dev/null", *scene);
    benchmark::DoNotOptimize(r);
    if (r != 0) state.SkipWithError("not written");
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
  Object::Release(scene);
}
// The rows of a large phase are made on several threads: the processor
// time is the whole process's.
BENCHMARK(BM_WriteCif)->Arg(100000)->Arg(1000000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

namespace {

int Quiet(const char *, ...) { return 0; }

// A temporary folder, also the settings folder, so that the user's own is
// never touched; empty when none could be made.
const std::string &Folder() {
  static std::string folder;
  if (folder.empty()) {
    char name[] = "/tmp/norix-bench.XXXXXX";
    if (!mkdtemp(name)) return folder;
    folder = std::string(name) + "/";
    setenv("NORIX_PREF", folder.c_str(), 1);
  }
  return folder;
}

// The P 1 rock salt of n^3 conventional cells (a = 5.64 A), every atom its
// own site, as tools/speed/large_cell_speed.py writes it.
bool WriteSupercell(const std::string &path, int n) {
  static const double kNa[4][3] = {{0, 0, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}};
  static const double kCl[4][3] = {{0.5, 0.5, 0.5}, {0.5, 0, 0}, {0, 0.5, 0}, {0, 0, 0.5}};
  FILE *f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fprintf(f, "data_rocksalt_%d\n", n);
  for (const char *axis : {"a", "b", "c"}) std::fprintf(f, "_cell_length_%s %.4f\n", axis, 5.64 * n);
  for (const char *angle : {"alpha", "beta", "gamma"}) std::fprintf(f, "_cell_angle_%s 90\n", angle);
  std::fprintf(f, "_symmetry_space_group_name_H-M 'P 1'\n_symmetry_Int_Tables_number 1\n");
  std::fprintf(f, "loop_\n_symmetry_equiv_pos_as_xyz\n'x, y, z'\n");
  std::fprintf(f, "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
                  "_atom_site_fract_y\n_atom_site_fract_z\n");
  long k = 0;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++)
      for (int m = 0; m < n; m++)
        for (int kind = 0; kind < 2; kind++)
          for (const auto &s : kind ? kCl : kNa) {
            const char *symbol = kind ? "Cl" : "Na";
            std::fprintf(f, "%s%ld %s %.7f %.7f %.7f\n", symbol, ++k, symbol, (i + s[0]) / n,
                         (j + s[1]) / n, (m + s[2]) / n);
          }
  return std::fclose(f) == 0;
}

}  // namespace

// The argument is the supercell's n: 8 n^3 sites (23: 97,336; 50: 1,000,000).
static void BM_SaveCifOfBuiltScene(benchmark::State &state) {
  const std::string &folder = Folder();
  if (folder.empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  progvar = NORIX_DATA_DIR;
  IO::Printf = Quiet;
  if (!Document::InitializeLibrary()) {
    state.SkipWithError("the library did not start");
    return;
  }
  const std::string source = folder + "cell.cif", out = folder + "out.cif";
  if (!WriteSupercell(source, static_cast<int>(state.range(0)))) {
    state.SkipWithError("the supercell was not written");
    return;
  }
  // The road's reading and build (parse_cmd_line before its commands).
  Scene *scene = new Scene(0);
  scene->AddRef();
  char readWord[] = "-i", saveWord[] = "-o";
  char *read[] = {readWord, const_cast<char *>(source.c_str())};
  char *save[] = {saveWord, const_cast<char *>(out.c_str())};
  if (NORIX_cmd_Read(read, 2, scene) != 0 || scene->phases_.empty()) {
    state.SkipWithError("the supercell was not read");
  } else {
    scene->update_atom_type(false);
    scene->CheckElementNo();
    scene->Build(nullptr, 1);
    for (auto _ : state) {
      const int r = NORIX_cmd_Save(save, 2, scene);
      benchmark::DoNotOptimize(r);
      if (r != 0) state.SkipWithError("not written");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 8 * state.range(0) *
                            state.range(0) * state.range(0));
  }
  Object::Release(scene);
  std::remove(source.c_str());
  std::remove(out.c_str());
}
BENCHMARK(BM_SaveCifOfBuiltScene)->Arg(23)->Arg(50)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
