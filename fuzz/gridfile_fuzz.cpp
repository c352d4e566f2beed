// The program's own binary grid files (".ggrid", ".pgrid") from untrusted
// sources: the first byte picks the data set, the rest is the file.
#include <cstdint>
#include <string>

#include "core/volume/GridFile.h"
#include "grid_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  return FuzzGridFile(data, size, "x.ggrid",
                      [](const std::string &path, uint8_t pick, FuzzGrid &g) {
                        AnyCode(readGridFile(path, g.title, g.values, g.n, g.cell, pick % 4));
                        GridFileValueCount(path);
                      });
}
