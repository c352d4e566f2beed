// Volumetric files of other programs from untrusted sources: the first byte
// picks the reader, the rest is the file.
#include <cstdint>
#include <string>

#include "core/util/IO.h"
#include "core/volume/GridReaders.h"
#include "grid_fuzz_util.h"

// Silences IO::Printf, then has FuzzGridMemory run one of nine readers on a fresh grid; the
// reader's return code is dropped, so only a crash, hang or sanitizer report counts as a finding.
static int Quiet(const char *, ...) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  IO::Printf = Quiet;
  return FuzzGridMemory(data, size, [](FILE *file, uint8_t pick, FuzzGrid &g) {
    float origin[3];
    switch (pick % 9) {
      case 0: return readCUBEgridStream(file, g.title, g.values, g.n, g.cell);
      // Bit 4 of the same byte sets the last argument: 1 and 19 both leave 1 modulo 9, but only 19
      // (0x13) passes a nonzero value.
      case 1: return readVASPgridStream(file, g.title, g.values, g.n, g.cell, pick & 0x10);
      case 2: return readXSFgridStream(file, g.title, g.values, g.n, g.cell, origin);
      case 3: return readCASTEP_CHGStream(file, g.title, g.values, g.n, g.cell);
      case 4: return readWIEN2KgridStream(file, g.title, g.values, g.n, g.cell);
      case 5: return readXPLORgridStream(file, g.title, g.values, g.n, g.cell);
      case 6: return readFOUgridStream(file, g.title, g.values, g.n, g.cell);
      case 7: return readMMPgridStream(file, g.title, g.values, g.n, g.cell);
      default: return readDVXAgridStream(file, g.title, g.values, g.n, g.cell);
    }
  });
}
