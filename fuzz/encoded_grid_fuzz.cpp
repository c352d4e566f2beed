// The codec's text and 16-bit word grid files from untrusted sources: the
// first byte picks the reader and the codec's width and mode, the rest is
// the file.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "core/volume/EncodeXyz.h"
#include "input_file_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  std::cerr.setstate(std::ios::badbit);  // the readers' progress lines
  FuzzInputFile input(data + 1, size - 1, "x.egrid");
  if (!input.ok()) return 0;
  const std::string &path = input.path();
  static const int kWidths[5] = {20, 24, 28, 31, 32};
  EncodeXyz codec(kWidths[(data[0] >> 1) % 5], (data[0] >> 4) & 1);
  std::vector<float> values;
  int counts[3] = {0, 0, 0};
  float cell[6];
  const int rc = (data[0] & 1) ? codec.dxyzwinin(values, counts, cell, path)
                               : codec.dxyzascin(values, counts, cell, path);
  if (rc == 0 && values.size() != (size_t)counts[0] * counts[1] * counts[2]) std::abort();
  return 0;
}
