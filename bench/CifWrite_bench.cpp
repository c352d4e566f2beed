// Writing large CIF files: 100,000 and 1,000,000 sites of a P 1 cell, each
// its own labelled site (Na1, Cl2, ...), coordinates of seven decimals and no
// displacement parameters, as the large-cell road writes them. The cost
// should grow in proportion to the sites: compare the two sizes.
//
// The file goes to /dev/null, so the figures are the writer's own work.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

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
BENCHMARK(BM_WriteCif)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
