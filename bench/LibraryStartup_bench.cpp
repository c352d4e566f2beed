// The library's start-up, which every program start does before its first
// window: the settings folder, the element table, the settings and styles,
// and the space-group tables. The magnetic groups are put off until the
// whole table is first used; the first benchmark is the start-up alone, the
// second the start-up with the magnetic groups read.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "core/document/Document.h"
#include "core/model/SpaceGroup.h"
#include "core/util/IO.h"

namespace {

// A private settings folder, so that the user's own is never touched.
bool UsePrivateSettings() {
  static std::string folder;
  if (folder.empty()) {
    char name[] = "/tmp/norix-bench.XXXXXX";
    if (!mkdtemp(name)) return false;
    folder = std::string(name) + "/";
    setenv("NORIX_PREF", folder.c_str(), 1);
  }
  progvar = NORIX_DATA_DIR;
  return true;
}

}  // namespace

static void BM_InitializeLibrary(benchmark::State &state) {
  if (!UsePrivateSettings()) state.SkipWithError("no settings folder");
  for (auto _ : state) {
    const bool ok = Document::InitializeLibrary();
    benchmark::DoNotOptimize(ok);
    state.PauseTiming();
    spaceGroup.FinishReading();
    state.ResumeTiming();
    if (!ok) state.SkipWithError("the library did not start");
  }
}
BENCHMARK(BM_InitializeLibrary)->Unit(benchmark::kMillisecond);

static void BM_InitializeLibraryWithAllTables(benchmark::State &state) {
  if (!UsePrivateSettings()) state.SkipWithError("no settings folder");
  for (auto _ : state) {
    const bool ok = Document::InitializeLibrary();
    spaceGroup.FinishReading();
    benchmark::DoNotOptimize(ok);
    if (!ok) state.SkipWithError("the library did not start");
  }
}
BENCHMARK(BM_InitializeLibraryWithAllTables)->Unit(benchmark::kMillisecond);
