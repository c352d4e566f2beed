// The program's own binary grid files (".ggrid", ".pgrid") from untrusted
// sources: the first byte picks the data set, the rest is the file, read
// from memory.
#include <cstdint>
#include <cstdio>

#include "core/volume/GridFile.h"
#include "grid_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  return FuzzGridMemory(data, size, [](FILE *file, uint8_t pick, FuzzGrid &g) {
    AnyCode(readGridStream(file, g.title, g.values, g.n, g.cell, pick % 4));
    // The count reads the same bytes again from the first.
    return GridFileValueCountStream(file);
  });
}
