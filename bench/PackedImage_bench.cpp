// Packing and unpacking the 16-bit code image of a grid (one a-b layer per
// row), the bulk of writing and reading a compressed ".m3d" grid file.
#include <benchmark/benchmark.h>

#include <cmath>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/volume/Mar3xx.h"

namespace {

// Codes of a smooth density with a little noise on a g^3 grid.
std::vector<short> Codes(int g) {
  std::vector<short> img(static_cast<size_t>(g) * g * g);
  uint32_t s = 7;
  for (size_t i = 0; i < img.size(); i++) {
    s = s * 1664525u + 1013904223u;
    const double x = double(i % g) / g, z = double(i / (size_t(g) * g)) / g;
    img[i] = static_cast<short>(20000 + 9000 * std::cos(6.283 * x) * std::sin(6.283 * z) +
                                (s >> 28));
  }
  return img;
}

void BM_PackCodes(benchmark::State &state) {
  const int g = static_cast<int>(state.range(0));
  const std::vector<short> img = Codes(g);
  Mar3xx m;
  for (auto _ : state) {
    std::ostringstream out;
    m.put_pck(img.data(), g * g, g, out);
    benchmark::DoNotOptimize(out.str().size());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(img.size()));
}

void BM_UnpackCodes(benchmark::State &state) {
  const int g = static_cast<int>(state.range(0));
  const std::vector<short> img = Codes(g);
  Mar3xx m;
  std::ostringstream out;
  m.put_pck(img.data(), g * g, g, out);
  const std::string packed = out.str();
  std::vector<short> back(img.size());
  m.setxy(g * g, g);
  std::cerr.setstate(std::ios::badbit);  // the unpacker's progress lines
  for (auto _ : state) {
    m.unpack_word(packed.data(), static_cast<int>(packed.size()), 0, back.data());
    benchmark::DoNotOptimize(back.data());
  }
  std::cerr.clear();
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(img.size()));
}

}  // namespace

BENCHMARK(BM_PackCodes)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackCodes)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);
