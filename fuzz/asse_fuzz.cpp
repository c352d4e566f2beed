// ASSE input files from anywhere: reading must never crash, hang, leak or read out of
// bounds, whatever the bytes.
#include <cstdint>
#include <string>

#include "core/formats/AsseFile.h"
#include "sim_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = simfuzz::Setup();
  (void)ready;
  simfuzz::ReadMemory(kFormatAsse, data, size, readASSEstream);
  return 0;
}
