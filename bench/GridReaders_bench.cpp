// Reading large text grids: a VASP charge density (CHGCAR layout, five
// values a line) and a Gaussian cube (six a line, z fastest), the cost per
// value of the text readers.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/model/UnitCell.h"
#include "core/volume/GridReaders.h"

namespace {

// The file of the last layout and size written; removed when the program
// ends.
struct BenchFile {
  std::string path;
  int size = 0;
  char layout = 0;
  ~BenchFile() {
    if (!path.empty()) unlink(path.c_str());
  }
};
BenchFile g_file;

// A g^3 grid in the layout 'v' (CHGCAR) or 'c' (cube).
std::string WriteGrid(char layout, int g) {
  std::string &path = g_file.path;
  if (g_file.size == g && g_file.layout == layout) return path;
  if (!path.empty()) unlink(path.c_str());
  char tmpl[] = "/tmp/norix-bench-grid-XXXXXX";
  const int fd = mkstemp(tmpl);
  close(fd);
  path = tmpl;
  FILE *f = std::fopen(path.c_str(), "w");
  const long n = (long)g * g * g;
  if (layout == 'v') {
    std::fprintf(f, "bench\n 1.0\n 10 0 0\n 0 10 0\n 0 0 10\n Si\n 1\nDirect\n 0 0 0\n\n %d %d %d\n", g, g, g);
    for (long i = 0; i < n; i++)
      std::fprintf(f, " %.11E%s", 0.1 + (double)(i % 977) * 1.37e-3, (i % 5 == 4) ? "\n" : "");
  } else {
    std::fprintf(f, "bench\ncube\n    1    0.000000    0.000000    0.000000\n");
    for (int k = 0; k < 3; k++)
      std::fprintf(f, "%5d %11.6f %11.6f %11.6f\n", g, k == 0 ? 0.1 : 0.0, k == 1 ? 0.1 : 0.0, k == 2 ? 0.1 : 0.0);
    std::fprintf(f, "   14    0.000000    0.000000    0.000000    0.000000\n");
    // A line of six values at most, each row of z values on lines of its own.
    for (long i = 0; i < n; i++) {
      const long z = i % g;
      std::fprintf(f, " %12.5E%s", 0.1 + (double)(i % 977) * 1.37e-3, (z % 6 == 5 || z == g - 1) ? "\n" : "");
    }
  }
  std::fclose(f);
  g_file.size = g;
  g_file.layout = layout;
  return path;
}

void ReadGrid(benchmark::State &state, char layout) {
  const int g = (int)state.range(0);
  const std::string path = WriteGrid(layout, g);
  std::string title;
  std::vector<float> values;
  int n[3];
  for (auto _ : state) {
    UnitCell cell;
    const int r = layout == 'v' ? readVASPgrid(path, title, values, n, cell, 1) : readCUBEgrid(path, title, values, n, cell);
    if (r != 0) state.SkipWithError("read failed");
  }
  FILE *f = std::fopen(path.c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  const long bytes = std::ftell(f);
  std::fclose(f);
  state.SetBytesProcessed(state.iterations() * bytes);
  state.SetItemsProcessed(state.iterations() * (int64_t)g * g * g);
}

void BM_ReadChgcar(benchmark::State &state) { ReadGrid(state, 'v'); }
void BM_ReadCube(benchmark::State &state) { ReadGrid(state, 'c'); }

}  // namespace

BENCHMARK(BM_ReadChgcar)->Arg(64)->Arg(200)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ReadCube)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(2);
