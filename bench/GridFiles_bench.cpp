// The system's own binary grid files and grid refinement on large grids:
// writing a grid of Fm-3m symmetry as its asymmetric unit (the orbit walk
// and the value check), reading it back (the expansion), writing and
// reading the whole periodic grid, and refining a grid twofold.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/model/Crystal.h"
#include "core/model/SpaceGroup.h"
#include "core/model/UnitCell.h"
#include "core/model/VolData.h"
#include "core/util/IO.h"
#include "core/volume/GridFile.h"
#include "core/volume/Resample.h"

namespace {

// A phase of space group `number` with a g^3 grid whose values carry the
// group's symmetry (each orbit takes the index of its first point).
Crystal *MakePhase(int number, int g) {
  static bool loaded = false;
  if (!loaded) {
    progvar = NORIX_DATA_DIR;
    loaded = _SpaceGroup::LoadSpaceGroupStd();
  }
  Crystal *c = new Crystal(3);
  c->cell_.setSpgNumber(number, 1);
  c->cell_.createSymmetryOP();
  for (int k = 0; k < 3; k++) c->cell_.cellParam_[k] = 5.0f;
  VolData &vol = *c->volData_;
  for (int k = 0; k < 3; k++) vol.n_[k] = g;
  vol.data_.assign(vol.ExpectedSize(), 0.0f);
  const std::vector<long long> ops = GridOperators(vol.n_, c->cell_);
  std::vector<int> points;
  AsymmetricUnit(vol.n_, ops, points, nullptr);
  for (size_t i = 0; i < points.size(); i += 3)
    for (size_t o = 0; o < ops.size(); o += 12) {
      long long q[3];
      for (int k = 0; k < 3; k++)
        q[k] = (((ops[o + k] * points[i] + ops[o + 3 + k] * points[i + 1] +
                  ops[o + 6 + k] * points[i + 2] + ops[o + 9 + k]) % g) + g) % g;
      vol.data_[vol.Index((int)q[0], (int)q[1], (int)q[2])] = (float)i;
    }
  for (int z = 0; z <= g; z++)
    for (int y = 0; y <= g; y++)
      for (int x = 0; x <= g; x++)
        vol.data_[vol.Index(x, y, z)] = vol.data_[vol.Index(x % g, y % g, z % g)];
  c->AddRef();
  return c;
}

void RoundTrip(benchmark::State &state, int number) {
  const int g = (int)state.range(0);
  Crystal *phase = MakePhase(number, g);
  char path[] = "/tmp/norix-bench-grid-XXXXXX";
  const int fd = mkstemp(path);
  close(fd);
  for (auto _ : state) {
    if (exportGridFile(path, *phase, 1) != 0) {
      state.SkipWithError("not written");
      break;
    }
    std::string title;
    std::vector<float> values;
    int n[3];
    UnitCell cell;
    if (readGridFile(path, title, values, n, cell, 0) != 0) {
      state.SkipWithError("not read");
      break;
    }
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * (long long)g * g * g);
  unlink(path);
  Object::Release(phase);
}

void BM_GridFileSymmetric(benchmark::State &state) { RoundTrip(state, 225); }
void BM_GridFileFull(benchmark::State &state) { RoundTrip(state, 1); }

void BM_Refine(benchmark::State &state) {
  const int g = (int)state.range(0);
  Crystal *phase = MakePhase(1, g);
  const std::vector<float> original = phase->volData_->data_;
  for (auto _ : state) {
    std::vector<float> values = original;
    int base[3] = {g, g, g};
    change_resolution(values, base, 1, 2, cubic_interpolate);
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * 8LL * g * g * g);
  Object::Release(phase);
}

}  // namespace

BENCHMARK(BM_GridFileSymmetric)->Arg(48)->Arg(96)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridFileFull)->Arg(48)->Arg(96)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refine)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);
