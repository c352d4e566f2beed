// Plain-text grid files (".3ed", ".grd") from untrusted sources: the first
// byte picks the form, the rest is the file.
#include <cstdint>
#include <string>
#include <vector>

#include "core/model/UnitCell.h"
#include "core/volume/TextGrid.h"
#include "input_file_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  FuzzInputFile input(data + 1, size - 1, "x.grd");
  if (!input.ok()) return 0;
  const std::string &path = input.path();
  std::string title;
  std::vector<float> values;
  int n[3];
  UnitCell cell;
  if (data[0] & 1)
    readGRDgrid(path, title, values, n, cell);
  else
    read3EDgrid(path, title, values, n, cell);
  return 0;
}
