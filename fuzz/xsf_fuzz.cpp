// XSF structure files (with their data grids) from anywhere: reading must never crash, hang, leak or
// read out of bounds, whatever the bytes.
#include <cstdint>
#include <string>

#include "core/formats/XsfRead.h"
#include "sim_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = simfuzz::Setup();
  (void)ready;
  simfuzz::ReadMemory(kFormatXsf, data, size, [](FILE *file, Scene &scene) { return readXSFstream(file, "a.xsf", scene); });
  return 0;
}
