// SHELX instruction and result files from anywhere: reading must never
// crash, hang, leak or read out of bounds; a phase that was read can be
// written again.
#include <cstdint>

#include "core/formats/ShelxRead.h"
#include "core/formats/ShelxWrite.h"
#include "structure_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInputFile in(data, size, "x.res");
  if (!in.ok()) return 0;
  FuzzScene scene;
  if (readINS_SHELX(in.path(), *scene) == 0) {
    scene->update_atom_type(false);
    AnyCode(exportSHELXfile(in.output(), *scene, 0));
  }
  return 0;
}
