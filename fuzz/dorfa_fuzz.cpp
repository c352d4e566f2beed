// DORFA binary grid files from untrusted sources: the first byte picks the
// data set, the rest is the file.
#include <cstdint>
#include <string>

#include "core/util/IO.h"
#include "core/volume/DorfaFile.h"
#include "grid_fuzz_util.h"

static int Quiet(const char *, ...) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  IO::Printf = Quiet;
  return FuzzGridFile(data, size, "x.dor", [](const std::string &path, uint8_t pick, FuzzGrid &g) {
    AnyCode(readDORfile(path, g.title, g.values, g.n, g.cell, pick % 3));
    AnyCode(ReadDataSetCount(path));
  });
}
