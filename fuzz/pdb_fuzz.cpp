// PDB files from anywhere: reading must never crash, hang, leak or read out
// of bounds, whatever the bytes. The input is read as a text in memory, by
// the parser the file road uses.
#include <cstdint>
#include <string>

#include "core/formats/PdbFile.h"
#include "sim_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = simfuzz::Setup();
  (void)ready;
  const std::string text(reinterpret_cast<const char *>(data), size);
  simfuzz::Read(kFormatPdb, text, readPDBtext);
  return 0;
}
