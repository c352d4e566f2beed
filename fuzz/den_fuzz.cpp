// Point-list density files (".den") from untrusted sources: the first byte
// picks the layout the way the loader does (by the first data line) or
// forces one of the two readers, the rest is the file.
#include <cstdint>
#include <string>
#include <vector>

#include "core/model/UnitCell.h"
#include "core/volume/DenFile.h"
#include "input_file_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  FuzzInputFile input(data + 1, size - 1, "x.den");
  if (!input.ok()) return 0;
  const std::string &path = input.path();
  std::string title;
  std::vector<float> values;
  int n[3];
  UnitCell cell;
  switch (data[0] % 4) {
    case 0: readDENfile(path, title, values, n, cell); break;
    case 1: readDENgrid(5, path, title, values, n, cell); break;
    case 2: readDENgrid(4, path, title, values, n, cell); break;
    default: readDENgrid2(path, title, values, n, cell); break;
  }
  return 0;
}
