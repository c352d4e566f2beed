// Volumetric files of other programs from untrusted sources: the first byte
// picks the reader, the rest is the file.
#include <cstdint>
#include <string>

#include "core/util/IO.h"
#include "core/volume/GridReaders.h"
#include "grid_fuzz_util.h"

static int Quiet(const char *, ...) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  IO::Printf = Quiet;
  return FuzzGridFile(data, size, "x.grid", [](const std::string &path, uint8_t pick, FuzzGrid &g) {
    float origin[3];
    switch (pick % 9) {
      case 0: AnyCode(readCUBEgrid(path, g.title, g.values, g.n, g.cell)); break;
      case 1: AnyCode(readVASPgrid(path, g.title, g.values, g.n, g.cell, pick & 0x10)); break;
      case 2: AnyCode(readXSFgrid(path, g.title, g.values, g.n, g.cell, origin)); break;
      case 3: AnyCode(readCASTEP_CHG(path, g.title, g.values, g.n, g.cell)); break;
      case 4: AnyCode(readWIEN2Kgrid(path, g.title, g.values, g.n, g.cell)); break;
      case 5: AnyCode(readXPLORgrid(path, g.title, g.values, g.n, g.cell)); break;
      case 6: AnyCode(readFOUgrid(path, g.title, g.values, g.n, g.cell)); break;
      case 7: AnyCode(readMMPgrid(path, g.title, g.values, g.n, g.cell)); break;
      default: AnyCode(readDVXAgrid(path, g.title, g.values, g.n, g.cell)); break;
    }
  });
}
