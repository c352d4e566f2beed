// STRUCTURE TIDY result files from anywhere: reading must never crash, hang,
// leak or read out of bounds, whatever the bytes. A result that reads into a
// new phase is read once more onto that phase, as the standardisation
// command does with the phase it sent.
#include <cstdint>
#include <string>

#include "core/formats/TidyFiles.h"
#include "sim_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = simfuzz::Setup();
  (void)ready;
  FuzzScene scene;
  if (scene->phases_.empty()) scene->phases_.add(new Crystal(3));
  scene->formatCode_ = kFormatTidy;
  const auto read = [&](int phaseNo) {
    return ReadFromMemory(data, size, [&](FILE *file) { return readTIDYstream(file, phaseNo, *scene); });
  };
  if (read(0) == 0) AnyCode(read(1));
  return 0;
}
