// Compressed grid files from untrusted sources, read from memory.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "core/model/UnitCell.h"
#include "core/util/IO.h"
#include "core/util/TextSource.h"
#include "core/volume/M3dFile.h"
#include "fuzz_result.h"

// Reads the whole input as one grid and aborts when a successful read leaves a value count that
// disagrees with its interval counts.
static int Quiet(const char *, ...) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  IO::Printf = Quiet;
  std::cerr.setstate(std::ios::badbit);  // the reader's progress lines
  std::vector<float> values;
  int n[3] = {0, 0, 0};
  UnitCell cell;
  // Each axis has one point more than intervals: n = {1, 2, 3} needs 2 * 3 * 4 = 24 values.
  if (ReadFromMemory(data, size, [&](FILE *file) { return readM3Dstream(file, values, n, cell); }) == 0 &&
      values.size() != (size_t)(n[0] + 1) * (n[1] + 1) * (n[2] + 1))
    std::abort();
  return 0;
}
