// KELMOR input files from anywhere: reading must never crash, hang, leak or
// read out of bounds; a phase that was read can be written again with the
// shipped template.
#include <cstdint>

#include "core/formats/KelmorRead.h"
#include "core/formats/KelmorWrite.h"
#include "core/util/TextSource.h"
#include "structure_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzScene scene;
  const int r = ReadFromMemory(data, size, [&](FILE *file) { return readINS_KELMORstream(file, *scene, "x.inp"); });
  if (r == 0) {
    scene->update_atom_type(false);
    AnyCode(exportKELMORfile("/dev/null", *scene, 1, 0, progvar + "template.ins"));
  }
  return 0;
}
