// Shared by the fuzz targets of the simulation-code structure readers: an
// input fed from memory to a reader's stream entry, or, for the readers
// that open further files beside their own, a private scratch folder where
// an input becomes the files the reader opens (the set-up is that of every
// structure target).
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/model/Crystal.h"
#include "core/scene/FileFormat.h"
#include "core/util/TextSource.h"
#include "structure_fuzz_util.h"

namespace simfuzz {

inline bool Setup() { return LoadStructureTables(); }

inline std::string &FolderPath() {
  static std::string path;
  return path;
}

// Removes the scratch folder when the process ends.
inline void RemoveFolder() {
  std::error_code ec;
  if (!FolderPath().empty()) std::filesystem::remove_all(FolderPath(), ec);
}

// The scratch folder, made once per process.
inline const std::string &Folder() {
  static std::string folder = [] {
    // In memory where the system has such a folder: every input is
    // written and read again.
    char shm[] = "/dev/shm/norix-simfuzz-XXXXXX";
    char tmpl[] = "/tmp/norix-simfuzz-XXXXXX";
    const char *p = mkdtemp(shm);
    if (!p) p = mkdtemp(tmpl);
    if (!p) return std::string("/tmp");
    FolderPath() = p;
    std::atexit(RemoveFolder);
    return FolderPath();
  }();
  return folder;
}

inline std::string Write(const std::string &name, const uint8_t *data, size_t size) {
  const std::string path = Folder() + "/" + name;
  FILE *f = std::fopen(path.c_str(), "wb");
  if (f) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return path;
}

inline void Remove(const std::string &name) { std::remove((Folder() + "/" + name).c_str()); }

// A scene as the file-open road hands it to a reader.
template <class Reader>
void Read(FileFormat code, const std::string &path, Reader read) {
  FuzzScene scene;
  if (scene->phases_.empty()) scene->phases_.add(new Crystal(3));
  scene->formatCode_ = code;
  read(path, *scene);
}

// The same with the input read from memory by a reader's stream entry,
// parse(FILE *, Scene &): no file is written.
template <class Parse>
void ReadMemory(FileFormat code, const uint8_t *data, size_t size, Parse parse) {
  FuzzScene scene;
  if (scene->phases_.empty()) scene->phases_.add(new Crystal(3));
  scene->formatCode_ = code;
  AnyCode(ReadFromMemory(data, size, [&](FILE *file) { return parse(file, *scene); }));
}

// Splits an input at its first NUL byte: the main file and a second file
// beside it (absent when there is no NUL).
inline bool Split(const uint8_t *data, size_t size, size_t &first, const uint8_t *&rest,
                  size_t &restSize) {
  for (size_t i = 0; i < size; i++)
    if (data[i] == 0) {
      first = i;
      rest = data + i + 1;
      restSize = size - i - 1;
      return true;
    }
  first = size;
  rest = nullptr;
  restSize = 0;
  return false;
}

}  // namespace simfuzz
