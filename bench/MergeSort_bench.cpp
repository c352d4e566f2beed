// The merge sort orders polygons by depth on every redraw of a translucent
// scene; measure it on lists of the sizes large isosurfaces produce.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "base/Vector.h"

namespace {

bool Before(void *a, void *b) { return *static_cast<float *>(a) < *static_cast<float *>(b); }

void BM_MergeSortDepths(benchmark::State &state) {
  const long n = state.range(0);
  std::vector<float> depth(n);
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> u(-10.0f, 10.0f);
  for (auto &d : depth) d = u(rng);
  std::vector<void *> a(n), tmp(n);
  for (auto _ : state) {
    for (long i = 0; i < n; i++) a[i] = &depth[i];
    MergeSort(a.data(), tmp.data(), 0, n - 1, Before, 1);
    benchmark::DoNotOptimize(a.data());
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_MergeSortDepths)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity();

}  // namespace
