// GAMESS input files with their grid file from anywhere: reading must never crash, hang, leak or
// read out of bounds, whatever the bytes.
#include <cstdint>
#include <string>

#include "core/formats/GamessRead.h"
#include "sim_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = simfuzz::Setup();
  (void)ready;
  // Split at its first NUL byte: the input file, read from memory, and the
  // grid file beside it, which the reader opens itself.
  size_t first, restSize;
  const uint8_t *rest;
  const bool grid = simfuzz::Split(data, size, first, rest, restSize);
  if (grid) simfuzz::Write("a.mmp", rest, restSize);
  else simfuzz::Remove("a.mmp");
  const std::string path = simfuzz::Folder() + "/a.inp";
  simfuzz::ReadMemory(kFormatGamess, data, first, [&](FILE *file, Scene &scene) { return readGAMESSstream(file, path, scene); });
  return 0;
}
