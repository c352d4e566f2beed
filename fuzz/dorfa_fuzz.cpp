// DORFA binary grid files from untrusted sources: the first byte picks the
// data set, the rest is the file.
#include <cstdint>
#include <string>
#include <vector>

#include "core/model/UnitCell.h"
#include "core/util/IO.h"
#include "core/volume/DorfaFile.h"
#include "input_file_fuzz_util.h"

static int Quiet(const char *, ...) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  IO::Printf = Quiet;
  FuzzInputFile input(data + 1, size - 1, "x.dor");
  if (!input.ok()) return 0;
  const std::string &path = input.path();
  std::string title;
  std::vector<float> values;
  int n[3];
  UnitCell cell;
  readDORfile(path, title, values, n, cell, data[0] % 3);
  ReadDataSetCount(path);
  return 0;
}
