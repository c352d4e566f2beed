// Native structure files from anywhere: reading must never crash, hang, leak
// or read out of bounds, whatever the bytes; a scene that was read can be
// written again, and the second pass over the file (the saved object states)
// copes with the same bytes.
#include <cstdint>

#include "core/document/NativeFile.h"
#include "core/util/TextSource.h"
#include "structure_fuzz_util.h"
#include "fuzz_result.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzScene scene;
  // The text is read from memory; the files it imports are looked for
  // beside a name in a folder that does not exist, so that only absolute
  // paths in the input lead anywhere.
  const char *name = "/nonexistent-norix-fuzz/x.norix";
  const int code = ReadFromMemory(data, size, [&](FILE *f) {
    return readNativeStream(f, *scene, name);
  });
  if (code == 0) {
    AnyCode(ReadFromMemory(data, size, [&](FILE *f) {
      get_spin_from_stream(f, *scene);
      return 0;
    }));
    AnyCode(save_data("/dev/null", *scene));
  }
  return 0;
}
