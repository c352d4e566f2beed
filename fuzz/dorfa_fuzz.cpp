// DORFA binary grid files from untrusted sources: the first byte picks the
// data set, the rest is the file, read from memory.
#include <cstdint>
#include <cstdio>

#include "core/util/IO.h"
#include "core/volume/DorfaFile.h"
#include "grid_fuzz_util.h"

static int Quiet(const char *, ...) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  IO::Printf = Quiet;
  return FuzzGridMemory(data, size, [](FILE *file, uint8_t pick, FuzzGrid &g) {
    AnyCode(readDORstream(file, g.title, g.values, g.n, g.cell, pick % 3));
    // The count reads the same bytes again from the first.
    return ReadDataSetCountStream(file);
  });
}
