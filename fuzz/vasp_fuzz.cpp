// VASP structure files (POSCAR, CHGCAR-type heads, collections) from anywhere: reading must never crash, hang, leak or
// read out of bounds, whatever the bytes.
#include <cstdint>
#include <string>

#include "core/formats/VaspRead.h"
#include "sim_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = simfuzz::Setup();
  (void)ready;
  // The first byte picks the kind: a charge density, a single POSCAR or a
  // collection of blocks.
  if (size < 1) return 0;
  static const FileFormat codes[3] = {kFormatVasp, kFormatPoscar, kFormatPoscars};
  const FileFormat code = codes[data[0] % 3];
  // The file from memory, named as a grid file in the scratch folder, where
  // no OUTCAR lies beside it.
  const std::string path = simfuzz::Folder() + "/CHGCAR";
  simfuzz::ReadMemory(code, data + 1, size - 1,
                      [&](FILE *file, Scene &scene) { return readVASPstream(file, path, scene); });
  return 0;
}
