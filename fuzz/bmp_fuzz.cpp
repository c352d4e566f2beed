// BMP files handed to the JPEG 2000 conversion: decoding must never crash,
// hang or read out of bounds, whatever the bytes, and a picture it accepts
// has the size its header claims.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/render/BitmapFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<unsigned char> rgb;
  int width = 0, height = 0;
  if (DecodeBmp(data, size, rgb, width, height) &&
      rgb.size() != (size_t)width * (size_t)height * 3)
    std::abort();
  return 0;
}
