// Compressed grid files from untrusted sources.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "core/model/UnitCell.h"
#include "core/util/IO.h"
#include "core/volume/M3dFile.h"
#include "input_file_fuzz_util.h"

static int Quiet(const char *, ...) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  IO::Printf = Quiet;
  std::cerr.setstate(std::ios::badbit);  // the reader's progress lines
  FuzzInputFile input(data, size, "x.m3d");
  if (!input.ok()) return 0;
  const std::string &path = input.path();
  std::vector<float> values;
  int n[3] = {0, 0, 0};
  UnitCell cell;
  if (readM3Dfile(path, values, n, cell) == 0 &&
      values.size() != (size_t)(n[0] + 1) * (n[1] + 1) * (n[2] + 1))
    std::abort();
  return 0;
}
