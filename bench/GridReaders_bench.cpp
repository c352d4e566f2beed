// Reading a large VASP charge density (CHGCAR layout, five values a line):
// the cost per value of the text reader.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/model/UnitCell.h"
#include "core/volume/GridReaders.h"

namespace {

// The file of the last size written; removed when the program ends.
struct BenchFile {
  std::string path;
  int size = 0;
  ~BenchFile() {
    if (!path.empty()) unlink(path.c_str());
  }
};
BenchFile g_file;

std::string WriteChgcar(int g) {
  std::string &path = g_file.path;
  int &made = g_file.size;
  if (made == g) return path;
  if (!path.empty()) unlink(path.c_str());
  char tmpl[] = "/tmp/norix-bench-chgcar-XXXXXX";
  const int fd = mkstemp(tmpl);
  close(fd);
  path = tmpl;
  FILE *f = std::fopen(path.c_str(), "w");
  std::fprintf(f, "bench\n 1.0\n 10 0 0\n 0 10 0\n 0 0 10\n Si\n 1\nDirect\n 0 0 0\n\n %d %d %d\n", g, g, g);
  const long n = (long)g * g * g;
  for (long i = 0; i < n; i++)
    std::fprintf(f, " %.11E%s", 0.1 + (double)(i % 977) * 1.37e-3, (i % 5 == 4) ? "\n" : "");
  std::fclose(f);
  made = g;
  return path;
}

void BM_ReadChgcar(benchmark::State &state) {
  const int g = (int)state.range(0);
  const std::string path = WriteChgcar(g);
  std::string title;
  std::vector<float> values;
  int n[3];
  for (auto _ : state) {
    UnitCell cell;
    if (readVASPgrid(path, title, values, n, cell, 1) != 0) state.SkipWithError("read failed");
  }
  FILE *f = std::fopen(path.c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  const long bytes = std::ftell(f);
  std::fclose(f);
  state.SetBytesProcessed(state.iterations() * bytes);
  state.SetItemsProcessed(state.iterations() * (int64_t)g * g * g);
}

}  // namespace

BENCHMARK(BM_ReadChgcar)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(2);
