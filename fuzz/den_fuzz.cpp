// Point-list density files (".den") from untrusted sources: the first byte
// picks the layout the way the loader does (by the first data line) or
// forces one of the two readers, the rest is the file.
#include <cstdint>
#include <string>

#include "core/volume/DenFile.h"
#include "grid_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  return FuzzGridFile(data, size, "x.den", [](const std::string &path, uint8_t pick, FuzzGrid &g) {
    switch (pick % 4) {
      case 0: AnyCode(readDENfile(path, g.title, g.values, g.n, g.cell)); break;
      case 1: AnyCode(readDENgrid(5, path, g.title, g.values, g.n, g.cell)); break;
      case 2: AnyCode(readDENgrid(4, path, g.title, g.values, g.n, g.cell)); break;
      default: AnyCode(readDENgrid2(path, g.title, g.values, g.n, g.cell)); break;
    }
  });
}
