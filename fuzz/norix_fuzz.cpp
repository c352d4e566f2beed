// Native structure files from anywhere: reading must never crash, hang, leak
// or read out of bounds, whatever the bytes; a scene that was read can be
// written again, and the second pass over the file (the saved object states)
// copes with the same bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/document/NativeFile.h"
#include "core/model/Element.h"
#include "core/model/SpaceGroup.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"

namespace {

int Answer(int, const char *, const char *, ...) { return IO::DLG_CANCEL; }

// The space-group tables, read once: GROUP blocks look settings up in them.
bool LoadTables() {
  if (!spaceGroup[0].empty()) return true;
  const char *dir = std::getenv("NORIX_FUZZ_DATA_DIR");
  progvar = dir ? dir : NORIX_DATA_DIR;
  IO::Printf = NoPrint;
  IO::PrintError = NoPrint;
  IO::PrintStatus = NoPrint;
  IO::PrintDialog = Answer;
  return _SpaceGroup::LoadSpaceGroupStd();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  LoadTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool loaded = LoadTables();
  (void)loaded;
  // The reader takes a path (imports are found relative to it).
  char name[] = "/tmp/norix_fuzz_XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return 0;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
  Scene *scene = new Scene(1);
  scene->AddRef();
  if (readNativeFile(name, *scene) == 0) {
    get_spin_from_file(name, *scene);
    save_data("/dev/null", *scene);
  }
  Object::Release(scene);
  std::remove(name);
  return 0;
}
