// Loading the four space-group tables, which every program start does.
#include <benchmark/benchmark.h>

#include "core/model/SpaceGroup.h"
#include "core/util/IO.h"

static void BM_LoadSpaceGroupTables(benchmark::State &state) {
  progvar = NORIX_DATA_DIR;
  for (auto _ : state) {
    _SpaceGroup::ClearTables();
    bool ok = _SpaceGroup::LoadSpaceGroupStd();
    benchmark::DoNotOptimize(ok);
    if (!ok) state.SkipWithError("the tables did not load");
  }
  _SpaceGroup::ClearTables();
}
BENCHMARK(BM_LoadSpaceGroupTables)->Unit(benchmark::kMillisecond);

// The ordinary tables alone ("spgro.dat", "spgra.dat", "wyckoff.dat").
static void BM_LoadOrdinaryTables(benchmark::State &state) {
  progvar = NORIX_DATA_DIR;
  for (auto _ : state) {
    _SpaceGroup::ClearTables();
    bool ok = _SpaceGroup::ReadSpaceGroupData();
    benchmark::DoNotOptimize(ok);
    if (!ok) state.SkipWithError("the tables did not load");
  }
  _SpaceGroup::ClearTables();
}
BENCHMARK(BM_LoadOrdinaryTables)->Unit(benchmark::kMillisecond);
