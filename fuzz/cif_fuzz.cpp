// CIF files from anywhere: reading must never crash, hang, leak or read out
// of bounds, whatever the bytes; a phase that was read can be written again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/formats/CifRead.h"
#include "core/formats/CifWrite.h"
#include "core/model/SpaceGroup.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"

namespace {

// The space-group tables, read once: operators and symbols are looked up in
// them while a file is completed.
bool LoadTables() {
  if (!spaceGroup[0].empty()) return true;
  const char *dir = std::getenv("NORIX_FUZZ_DATA_DIR");
  progvar = dir ? dir : NORIX_DATA_DIR;
  IO::Printf = NoPrint;
  IO::PrintError = NoPrint;
  IO::PrintStatus = NoPrint;
  return _SpaceGroup::LoadSpaceGroupStd();
}

}  // namespace

// The fuzzing engine loads the tables before the first input, so that
// their loading never counts against an input's time limit.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  LoadTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The replay program calls no initialiser.
  static const bool loaded = LoadTables();
  (void)loaded;
  Scene *scene = new Scene(1);
  scene->AddRef();
  if (readCIFbuffer(reinterpret_cast<const char *>(data), size, *scene) == 0)
    exportCIFfile("/dev/null", *scene);
  Object::Release(scene);
  return 0;
}
