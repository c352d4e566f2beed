// The style block that ends every native file comes from outside: reading it
// must never crash, loop or read past a line, a level list or a light.
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/scene/XStyle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  if (text.empty()) return 0;
  FILE *f = fmemopen(&text[0], text.size(), "r");
  if (!f) return 0;
  XStyle style;
  style.read_style(f);
  std::fclose(f);
  // What was read can be written again.
  FILE *out = std::fopen("/dev/null", "w");
  if (out) {
    style.write_style(out);
    std::fclose(out);
  }
  return 0;
}
