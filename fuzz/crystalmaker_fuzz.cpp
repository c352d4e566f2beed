// CrystalMaker text files from anywhere: reading must never crash, hang, leak or read out
// of bounds, whatever the bytes.
#include "core/formats/CrystalMakerRead.h"
#include "record_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  recordfuzz::ReadInput(kFormatCrystalMaker, readCMstream, data, size);
  return 0;
}
