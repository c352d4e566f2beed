// KELMOR result lists from anywhere: reading, in both modes, must never
// crash, hang, leak or read out of bounds.
#include <cstdint>

#include "core/formats/KelmorList.h"
#include "core/util/TextSource.h"
#include "structure_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  for (int mode = 0; mode < 2; mode++) {
    FuzzScene scene;
    AnyCode(ReadFromMemory(data, size, [&](FILE *file) { return readLSTstream(file, *scene, mode, "x.lst"); }));
  }
  return 0;
}
