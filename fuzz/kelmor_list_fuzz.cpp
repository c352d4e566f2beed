// KELMOR result lists from anywhere: reading, in both modes, must never
// crash, hang, leak or read out of bounds.
#include <cstdint>

#include "core/formats/KelmorList.h"
#include "structure_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInputFile in(data, size, "x.lst");
  if (!in.ok()) return 0;
  for (int mode = 0; mode < 2; mode++) {
    FuzzScene scene;
    AnyCode(readLSTfile(in.path(), *scene, mode));
  }
  return 0;
}
