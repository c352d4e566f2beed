// CASTEP cell files, alone and beside a formatted charge density from anywhere: reading must never crash, hang, leak or
// read out of bounds, whatever the bytes.
#include <cstdint>
#include <string>

#include "core/formats/CastepCell.h"
#include "sim_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = simfuzz::Setup();
  (void)ready;
  // The whole input as a cell file; and, split at its first NUL, as a
  // charge density with the cell file beside it.
  size_t first, restSize;
  const uint8_t *rest;
  const std::string cell = simfuzz::Write("a.cell", data, size);
  simfuzz::Read(34, cell, readCASTEPcellfile);
  if (simfuzz::Split(data, size, first, rest, restSize)) {
    const std::string chg = simfuzz::Write("a.charg_frm", data, first);
    simfuzz::Write("a.cell", rest, restSize);
    simfuzz::Read(35, chg, readCASTEPcellfile);
    simfuzz::Remove("a.charg_frm");
  }
  return 0;
}
