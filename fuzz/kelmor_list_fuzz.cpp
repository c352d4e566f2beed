// KELMOR result lists from anywhere: reading, in both modes, must never
// crash, hang, leak or read out of bounds.
#include <cstdint>

#include "core/formats/KelmorList.h"
#include "core/scene/Scene.h"
#include "structure_fuzz_util.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  LoadStructureTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool loaded = LoadStructureTables();
  (void)loaded;
  FuzzInputFile in(data, size, "x.lst");
  if (!in.ok()) return 0;
  for (int mode = 0; mode < 2; mode++) {
    Scene *scene = new Scene(1);
    scene->AddRef();
    readLSTfile(in.path(), *scene, mode);
    Object::Release(scene);
  }
  return 0;
}
