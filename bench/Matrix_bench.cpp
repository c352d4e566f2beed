// Products of 4 x 4 operators and point transforms, the inner loops of
// operator generation and atom placement.
#include <benchmark/benchmark.h>

#include "core/math/Matrix4D.h"

namespace {

// Operands are built once before the timed loop, which then repeats a single Matrix4D call on
// them. DoNotOptimize on the result keeps the compiler from dropping work nobody reads.
void BM_MgMM(benchmark::State &state) {
  Matrix4D a, b, c;
  a.RotateZ(0.5);
  a.Translate(0.25, 0.5, 0);
  b.RotateX(0.3);
  b(3, 3) = -1;
  for (auto _ : state) {
    c.MgMM(a, b);
    benchmark::DoNotOptimize(c.m);
  }
}
BENCHMARK(BM_MgMM);

void BM_GEMV1(benchmark::State &state) {
  Matrix4D a;
  a.RotateZ(0.5);
  a.Translate(0.25, 0.5, 0);
  double x[3] = {0.1, 0.2, 0.3}, y[3];
  for (auto _ : state) {
    a.GEMV1(x, y, 1.0, 0.0);
    benchmark::DoNotOptimize(y);
  }
}
BENCHMARK(BM_GEMV1);

void BM_Transform(benchmark::State &state) {
  Matrix4D a;
  a.RotateZ(0.5);
  a.Translate(0.25, 0.5, 0);
  float x[3] = {0.1f, 0.2f, 0.3f}, y[3];
  for (auto _ : state) {
    a.Transform(x, y);
    benchmark::DoNotOptimize(y);
  }
}
BENCHMARK(BM_Transform);

void BM_IsEqualTo(benchmark::State &state) {
  Matrix4D a, b;
  a.RotateZ(0.5);
  b.RotateZ(0.5);
  // Both matrices carry the same rotation, so no differing element can end the comparison early.
  for (auto _ : state) benchmark::DoNotOptimize(a.IsEqualTo(b));
}
BENCHMARK(BM_IsEqualTo);

}  // namespace
