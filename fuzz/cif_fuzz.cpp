// CIF files from anywhere: reading must never crash, hang, leak or read out
// of bounds, whatever the bytes; a phase that was read can be written again.
#include <cstdint>

#include "core/formats/CifRead.h"
#include "core/formats/CifWrite.h"
#include "structure_fuzz_util.h"
#include "fuzz_result.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzScene scene;
  if (readCIFbuffer(reinterpret_cast<const char *>(data), size, *scene) == 0)
    AnyCode(exportCIFfile("/dev/null", *scene));
  return 0;
}
