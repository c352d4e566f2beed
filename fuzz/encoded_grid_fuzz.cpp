// The codec's text and 16-bit word grid files from untrusted sources: the
// first byte picks the reader and the codec's width and mode, the rest is
// the file, read from memory.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "core/util/TextSource.h"
#include "core/volume/EncodeXyz.h"
#include "fuzz_result.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  std::cerr.setstate(std::ios::badbit);  // the readers' progress lines
  static const int kWidths[5] = {20, 24, 28, 31, 32};
  EncodeXyz codec(kWidths[(data[0] >> 1) % 5], (data[0] >> 4) & 1);
  std::vector<float> values;
  int counts[3] = {0, 0, 0};
  float cell[6];
  const int rc = ReadFromMemory(data + 1, size - 1, [&](FILE *file) {
    return (data[0] & 1) ? codec.dxyzwinin(values, counts, cell, file)
                         : codec.dxyzascin(values, counts, cell, file);
  });
  if (rc == 0 && values.size() != (size_t)counts[0] * counts[1] * counts[2]) std::abort();
  return 0;
}
