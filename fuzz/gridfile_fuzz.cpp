// The program's own binary grid files (".ggrid", ".pgrid") from untrusted
// sources: the first byte picks the data set, the rest is the file.
#include <cstdint>
#include <string>
#include <vector>

#include "core/model/UnitCell.h"
#include "core/volume/GridFile.h"
#include "input_file_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  FuzzInputFile input(data + 1, size - 1, "x.ggrid");
  if (!input.ok()) return 0;
  const std::string &path = input.path();
  std::string title;
  std::vector<float> values;
  int n[3];
  UnitCell cell;
  readGridFile(path, title, values, n, cell, data[0] % 4);
  GridFileValueCount(path);
  return 0;
}
