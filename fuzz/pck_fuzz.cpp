// Packed 16-bit image streams from untrusted sources. The first two bytes
// give the image size (1 to 64 pixels per row, 1 to 64 rows), the rest is
// the stream. Whatever the stream decodes to must pack and unpack back to
// the same pixels. Every fourth input is read as an image file with its
// header line instead.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/volume/Mar3xx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  std::cerr.setstate(std::ios::badbit);  // the unpacker's progress lines
  Mar3xx m;
  std::vector<short> image;
  if ((data[0] & 0xC0) == 0xC0) {
    std::FILE *f = std::tmpfile();
    if (!f) return 0;
    std::fwrite(data + 2, 1, size - 2, f);
    m.get_pck(f, image, 1 << 16);
    std::fclose(f);
    return 0;
  }
  if ((data[0] & 0xC0) == 0x80) {
    if (m.get_pck(reinterpret_cast<const char *>(data) + 2, (long)size - 2, image, 1 << 16)) {
      if (image.size() != (size_t)m.X * m.Y) std::abort();
      for (const auto &h : m.highPixels())
        if (h.first < 0 || h.first >= (long)image.size()) std::abort();
    } else if (!image.empty() || !m.highPixels().empty()) {
      std::abort();
    }
    return 0;
  }
  const int x = 1 + data[0] % 64, y = 1 + data[1] % 64;
  m.setxy(x, y);
  image.assign((size_t)x * y, 0);
  m.unpack_word(reinterpret_cast<const char *>(data), (int)size, 2, image.data());
  std::ostringstream out;
  if (m.put_pck(image.data(), x, y, out) != 1) std::abort();
  const std::string packed = out.str();
  std::vector<short> back((size_t)x * y, 1);
  m.setxy(x, y);
  m.unpack_word(packed.data(), (int)packed.size(), 0, back.data());
  if (back != image) std::abort();
  return 0;
}
