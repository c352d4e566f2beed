// Shared set-up of the structure-reader targets: the space-group tables and
// element data are loaded once, every output hook is silenced and every
// question is answered "cancel", and each input is read into a fresh scene.
#pragma once

#include "fuzz_result.h"

#include <cstdlib>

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
