// Plain-text grid files (".3ed", ".grd") from untrusted sources: the first
// byte picks the form, the rest is the file.
#include <cstdint>
#include <string>

#include "core/volume/TextGrid.h"
#include "grid_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  return FuzzGridMemory(data, size, [](FILE *file, uint8_t pick, FuzzGrid &g) {
    return pick & 1 ? readGRDstream(file, g.title, g.values, g.n, g.cell)
                    : read3EDstream(file, g.title, g.values, g.n, g.cell);
  });
}
