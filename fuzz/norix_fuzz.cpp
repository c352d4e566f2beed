// Native structure files from anywhere: reading must never crash, hang, leak
// or read out of bounds, whatever the bytes; a scene that was read can be
// written again, and the second pass over the file (the saved object states)
// copes with the same bytes.
#include <cstdint>

#include "core/document/NativeFile.h"
#include "structure_fuzz_util.h"
#include "fuzz_result.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzScene scene;
  // The reader takes a path (imports are found relative to it).
  FuzzInputFile in(data, size, "x.nrx");
  if (!in.ok()) return 0;
  if (readNativeFile(in.path(), *scene) == 0) {
    get_spin_from_file(in.path(), *scene);
    AnyCode(save_data("/dev/null", *scene));
  }
  return 0;
}
