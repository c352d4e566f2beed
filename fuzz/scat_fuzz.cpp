// SCAT f01 atom files and their C04D box files from anywhere: reading must
// never crash, hang, leak or read out of bounds, whatever the bytes. The
// input up to its first NUL byte is the f01 file, read from memory, the
// rest (when there is a NUL) the C04D file beside it, which the reader
// opens itself.
#include <cstdint>
#include <string>

#include "core/formats/ScatFile.h"
#include "sim_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = simfuzz::Setup();
  (void)ready;
  size_t first;
  const uint8_t *rest;
  size_t restSize;
  if (simfuzz::Split(data, size, first, rest, restSize))
    simfuzz::Write("C04D", rest, restSize);
  else
    simfuzz::Remove("C04D");
  const std::string path = simfuzz::Folder() + "/f01";
  simfuzz::ReadMemory(kFormatScat, data, first, [&](FILE *file, Scene &scene) { return readSCATstream(file, path, scene); });
  return 0;
}
