// Plain-text grid files (".3ed", ".grd") from untrusted sources: the first
// byte picks the form, the rest is the file.
#include <cstdint>
#include <string>

#include "core/volume/TextGrid.h"
#include "grid_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  return FuzzGridFile(data, size, "x.grd", [](const std::string &path, uint8_t pick, FuzzGrid &g) {
    if (pick & 1)
      AnyCode(readGRDgrid(path, g.title, g.values, g.n, g.cell));
    else
      AnyCode(read3EDgrid(path, g.title, g.values, g.n, g.cell));
  });
}
