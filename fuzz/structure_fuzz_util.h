// Shared set-up of the targets whose readers take a file path: the
// space-group tables and element data are loaded once, output is silenced,
// and each input is written to a private temporary file.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/model/SpaceGroup.h"
#include "core/util/IO.h"

inline bool LoadStructureTables() {
  if (!spaceGroup[0].empty()) return true;
  const char *dir = std::getenv("NORIX_FUZZ_DATA_DIR");
  progvar = dir ? dir : NORIX_DATA_DIR;
  IO::Printf = NoPrint;
  IO::PrintError = NoPrint;
  IO::PrintStatus = NoPrint;
  return _SpaceGroup::LoadSpaceGroupStd();
}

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
    std::remove((dir_ + "/out.ins").c_str());
    if (!path_.empty()) std::remove(path_.c_str());
    rmdir(dir_.c_str());
  }
  bool ok() const { return !path_.empty(); }
  const std::string &path() const { return path_; }
  // A path in the same folder for a writer's output.
  std::string output() const { return dir_ + "/out.ins"; }

 private:
  std::string dir_, path_;
};
