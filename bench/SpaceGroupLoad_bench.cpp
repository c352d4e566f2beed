// Loading the four space-group tables, which every program start does, and
// looking settings up in them.
#include <benchmark/benchmark.h>

#include "core/model/SpaceGroup.h"
#include "core/model/UnitCell.h"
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

// Looking up every ordinary setting by number and setting, as reading a
// structure file does, once the tables are loaded.
static void BM_OrdinarySettingLookups(benchmark::State &state) {
  progvar = NORIX_DATA_DIR;
  _SpaceGroup::ClearTables();
  if (!_SpaceGroup::ReadSpaceGroupData()) {
    state.SkipWithError("the tables did not load");
    return;
  }
  long found = 0;
  for (auto _ : state) {
    for (int n = 1; n <= 230; n++)
      for (int s = 1; s <= nSpgSetting[n - 1]; s++) found += UnitCell::tableSetting(n, s) != nullptr;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(found);
  _SpaceGroup::ClearTables();
}
BENCHMARK(BM_OrdinarySettingLookups);
