// Point-list density files (".den") from untrusted sources: the first byte
// picks the layout the way the loader does (by the first data line) or
// forces one of the two readers, the rest is the file, read from memory.
#include <cstdint>
#include <cstdio>

#include "core/volume/DenFile.h"
#include "grid_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  return FuzzGridMemory(data, size, [](FILE *file, uint8_t pick, FuzzGrid &g) {
    switch (pick % 4) {
      case 0: return readDENstream(file, g.title, g.values, g.n, g.cell);
      case 1: return readDENgridStream(5, file, g.title, g.values, g.n, g.cell);
      case 2: return readDENgridStream(4, file, g.title, g.values, g.n, g.cell);
      default: return readDENgrid2Stream(file, g.title, g.values, g.n, g.cell);
    }
  });
}
