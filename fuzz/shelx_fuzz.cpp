// SHELX instruction and result files from anywhere: reading must never
// crash, hang, leak or read out of bounds; a phase that was read can be
// written again.
#include <cstdint>

#include "core/formats/ShelxRead.h"
#include "core/formats/ShelxWrite.h"
#include "core/util/TextSource.h"
#include "structure_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzScene scene;
  if (ReadFromMemory(data, size, [&](FILE *file) { return readINS_SHELXstream(file, *scene, "x.res"); }) == 0) {
    scene->update_atom_type(false);
    AnyCode(exportSHELXfile("/dev/null", *scene, 0));
  }
  return 0;
}
