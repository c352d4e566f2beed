// Duplicate removal on operator lists of supercells: the 192 operators of
// F m -3 m times the translations of an n x n x n supercell, each operator
// present twice (as the centring and extra-translation copies produce them).
#include <benchmark/benchmark.h>

#include "base/MatrixD.h"
#include "base/Vector.h"
#include "core/math/Matrix4D.h"

namespace {

void Fill(ObjVector<MatrixD> &list, int cells) {
  // 48 rotations of the cube as signed permutations, 4 centrings.
  const int perms[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {1, 0, 2}, {0, 2, 1}, {2, 1, 0}};
  const double centring[4][3] = {{0, 0, 0}, {0, .5, .5}, {.5, 0, .5}, {.5, .5, 0}};
  for (int copy = 0; copy < 2; copy++)
    for (int u = 0; u < cells; u++)
      for (int v = 0; v < cells; v++)
        for (int w = 0; w < cells; w++)
          for (const auto &t : centring)
            for (const auto &p : perms)
              for (int s = 0; s < 8; s++) {
                Matrix4D *m = new Matrix4D;
                for (int i = 0; i < 3; i++) {
                  for (int j = 0; j < 3; j++) (*m)(i, j) = 0.0;
                  (*m)(i, p[i]) = (s >> i) & 1 ? -1.0 : 1.0;
                }
                const double shift[3] = {double(u), double(v), double(w)};
                for (int i = 0; i < 3; i++) (*m)(i, 3) = (t[i] + shift[i]) / cells;
                list.add(m);
              }
}

void BM_RemoveDuplicates(benchmark::State &state) {
  const int cells = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    ObjVector<MatrixD> list;
    Fill(list, cells);
    state.ResumeTiming();
    MatrixD::RemoveDuplicates(list);
    benchmark::DoNotOptimize(list.size());
    state.PauseTiming();
    list.clear();
    state.ResumeTiming();
  }
  state.SetLabel(std::to_string(2 * 192 * cells * cells * cells) + " operators");
}

}  // namespace

BENCHMARK(BM_RemoveDuplicates)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
