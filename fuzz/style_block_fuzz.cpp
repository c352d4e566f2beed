// The style block that ends every native file comes from outside: reading it
// must never crash, loop or read past a line, a level list or a light.
#include <cstdint>
#include <cstdio>

#include "core/scene/XStyle.h"
#include "stream_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  XStyle style;
  if (!WithInputStream(data, size, [&](FILE *f) { style.read_style(f); })) return 0;
  // What was read can be written again.
  FILE *out = std::fopen("/dev/null", "w");
  if (out) {
    style.write_style(out);
    std::fclose(out);
  }
  return 0;
}
