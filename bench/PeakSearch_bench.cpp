// Peak search with Voronoi integration on grids of g^3 points holding a few
// dozen Gaussian peaks: the cost should grow with the number of points, not
// with its square.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/model/Crystal.h"
#include "core/util/IO.h"
#include "core/volume/PeakSearch.h"

static int Quiet(const char *, ...) { return 0; }

// 32 Gaussians of width 0.6 A at pseudo-random positions of a 12 A cubic cell.
static std::vector<float> Grid(int g) {
  std::vector<double> pos;
  unsigned s = 12345;
  for (int p = 0; p < 32 * 3; p++) {
    s = s * 1103515245u + 12345u;
    pos.push_back(((s >> 8) % 10000) / 10000.0);
  }
  const double a = 12.0, w = 0.6;
  std::vector<float> v((size_t)(g + 1) * (g + 1) * (g + 1));
  for (int k = 0; k <= g; k++)
    for (int j = 0; j <= g; j++)
      for (int i = 0; i <= g; i++) {
        double sum = 0;
        for (int p = 0; p < 32; p++) {
          double d2 = 0;
          const double x[3] = {(double)(i % g) / g, (double)(j % g) / g, (double)(k % g) / g};
          for (int c = 0; c < 3; c++) {
            double t = x[c] - pos[3 * p + c];
            t -= std::nearbyint(t);
            d2 += t * t * a * a;
          }
          sum += (1.0 + p % 5) * std::exp(-d2 / (2 * w * w));
        }
        v[i + (g + 1) * (j + (g + 1) * k)] = (float)sum;
      }
  return v;
}

static void BM_PeakSearch(benchmark::State &state) {
  const int g = (int)state.range(0);
  Crystal phase(3);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) phase.cell_.c2o_(i, j) = i == j ? 12.0 : 0.0;
  std::vector<float> v = Grid(g);
  int n[3] = {g, g, g};
  IO::Printf = Quiet;
  for (auto _ : state) Search_Peak_from_3Ddata(phase, n, v.data(), 0, false);
  state.SetItemsProcessed(state.iterations() * (int64_t)g * g * g);
}
BENCHMARK(BM_PeakSearch)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);
