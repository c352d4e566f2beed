// SHELX instruction and result files from anywhere: reading must never
// crash, hang, leak or read out of bounds; a phase that was read can be
// written again.
#include <cstdint>

#include "core/formats/ShelxRead.h"
#include "core/formats/ShelxWrite.h"
#include "core/scene/Scene.h"
#include "structure_fuzz_util.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  LoadStructureTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool loaded = LoadStructureTables();
  (void)loaded;
  FuzzInputFile in(data, size, "x.res");
  if (!in.ok()) return 0;
  Scene *scene = new Scene(1);
  scene->AddRef();
  if (readINS_SHELX(in.path(), *scene) == 0) {
    scene->update_atom_type(false);
    exportSHELXfile(in.output(), *scene, 0);
  }
  Object::Release(scene);
  return 0;
}
