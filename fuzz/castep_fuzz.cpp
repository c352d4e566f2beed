// CASTEP cell files, alone and beside a formatted charge density from anywhere: reading must never crash, hang, leak or
// read out of bounds, whatever the bytes.
#include <cstdint>
#include <string>

#include "core/formats/CastepCell.h"
#include "sim_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = simfuzz::Setup();
  (void)ready;
  // The whole input as a cell file from memory; and, split at its first
  // NUL, as a charge density from memory with the cell file beside it (the
  // one file the reader opens itself).
  size_t first, restSize;
  const uint8_t *rest;
  simfuzz::ReadMemory(kFormatCastepCell, data, size, readCASTEPcellStream);
  if (simfuzz::Split(data, size, first, rest, restSize)) {
    simfuzz::Write("a.cell", rest, restSize);
    const std::string chg = simfuzz::Folder() + "/a.charg_frm";
    simfuzz::ReadMemory(kFormatCastepDensity, data, first,
                        [&](FILE *file, Scene &scene) { return readCASTEPdensityStream(file, chg, scene); });
  }
  return 0;
}
