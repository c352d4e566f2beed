// The input of a fuzz target as a file, for readers that open a path: the
// bytes are written to a file of the given name in a private folder of its
// own (readers derive further names from the path), and the file, a
// writer's output beside it and the folder are removed again at the end.
#pragma once

#include "fuzz_result.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

class FuzzInputFile {
 public:
  FuzzInputFile(const uint8_t *data, size_t size, const char *name) {
    char dir[] = "/tmp/norix-fuzz-XXXXXX";
    if (!mkdtemp(dir)) return;
    dir_ = dir;
    path_ = dir_ + "/" + name;
    FILE *f = std::fopen(path_.c_str(), "wb");
    if (!f || (size > 0 && std::fwrite(data, 1, size, f) != size)) path_.clear();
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
