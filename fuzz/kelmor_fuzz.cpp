// KELMOR input files from anywhere: reading must never crash, hang, leak or
// read out of bounds; a phase that was read can be written again with the
// shipped template.
#include <cstdint>

#include "core/formats/KelmorRead.h"
#include "core/formats/KelmorWrite.h"
#include "structure_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInputFile in(data, size, "x.inp");
  if (!in.ok()) return 0;
  FuzzScene scene;
  if (readINS_KELMOR(in.path(), 0, *scene) == 0) {
    scene->update_atom_type(false);
    AnyCode(exportKELMORfile(in.output(), *scene, 1, 0, progvar + "template.ins"));
  }
  return 0;
}
