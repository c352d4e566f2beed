// Shared set-up of the structure-reader targets: the space-group tables and
// element data are loaded once, every output hook is silenced and every
// question is answered "cancel", inputs become private temporary files, and
// each input is read into a fresh scene.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/model/Element.h"
#include "core/model/SpaceGroup.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"

namespace fuzzutil {
inline int Cancel(int, const char *, const char *, ...) { return IO::DLG_CANCEL; }
inline int NoAnswer(const char *, const char *, ...) { return 0; }
}  // namespace fuzzutil

inline bool LoadStructureTables() {
  IO::Printf = NoPrint;
  IO::PrintError = NoPrint;
  IO::PrintStatus = NoPrint;
  IO::PrintDialog = fuzzutil::Cancel;
  IO::scanf = fuzzutil::NoAnswer;
  const char *dir = std::getenv("NORIX_FUZZ_DATA_DIR");
  progvar = dir ? dir : NORIX_DATA_DIR;
  if (Element::dPar.empty()) Element::loadDefPar();
  return !spaceGroup[0].empty() || _SpaceGroup::LoadSpaceGroupStd();
}

// The engine sets up before the first input, so that loading the tables
// never counts against an input's time limit; the replay program calls no
// initialiser, so targets also set up on their first input (FuzzScene does).
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  LoadStructureTables();
  return 0;
}

// A fresh scene for one input, released when the input is done.
class FuzzScene {
 public:
  FuzzScene() {
    static const bool loaded = LoadStructureTables();
    (void)loaded;
    scene_ = new Scene(1);
    scene_->AddRef();
  }
  ~FuzzScene() { Object::Release(scene_); }
  FuzzScene(const FuzzScene &) = delete;
  FuzzScene &operator=(const FuzzScene &) = delete;
  Scene &operator*() { return *scene_; }
  Scene *operator->() { return scene_; }

 private:
  Scene *scene_;
};

// The input as a file in a folder of its own (readers derive further names
// from the path), removed again with the folder.
class FuzzInputFile {
 public:
  FuzzInputFile(const uint8_t *data, size_t size, const char *name) {
    char dir[] = "/tmp/norix-fuzz-XXXXXX";
    if (!mkdtemp(dir)) return;
    dir_ = dir;
    path_ = dir_ + "/" + name;
    FILE *f = std::fopen(path_.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size) path_.clear();
    if (f) std::fclose(f);
  }
  ~FuzzInputFile() {
    if (dir_.empty()) return;
    std::remove(output().c_str());
    if (!path_.empty()) std::remove(path_.c_str());
    rmdir(dir_.c_str());
  }
  FuzzInputFile(const FuzzInputFile &) = delete;
  FuzzInputFile &operator=(const FuzzInputFile &) = delete;
  bool ok() const { return !path_.empty(); }
  const std::string &path() const { return path_; }
  // A path in the same folder for a writer's output.
  std::string output() const { return dir_ + "/out.ins"; }

 private:
  std::string dir_, path_;
};
