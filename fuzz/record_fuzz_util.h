// Shared by the fuzz targets of the database and program structure readers
// (CrystalMaker text, CSSR, CRY, GSAS experiment, MDL, MOLDA, MINCRYST): the
// input is fed from memory to the reader's stream entry (or, for a reader
// that takes a path only, becomes a file of the format's extension), is read
// into a scene as
// the file-open road hands it over, and a successful read has its atom
// types refreshed as the read dispatcher does.
#pragma once

#include <cstdint>
#include <string>

#include "sim_fuzz_util.h"

namespace recordfuzz {

using Reader = int (*)(const std::string &, Scene &);

inline void ReadInput(FileFormat code, const char *name, Reader read, const uint8_t *data, size_t size) {
  static const bool ready = simfuzz::Setup();
  (void)ready;
  const std::string path = simfuzz::Write(name, data, size);
  simfuzz::Read(code, path, [read](const std::string &p, Scene &scene) {
    if (read(p, scene) == 0) scene.update_atom_type(false);
    return 0;
  });
}

using StreamReader = int (*)(FILE *, Scene &);

inline void ReadInput(FileFormat code, StreamReader read, const uint8_t *data, size_t size) {
  static const bool ready = simfuzz::Setup();
  (void)ready;
  simfuzz::ReadMemory(code, data, size, [read](FILE *file, Scene &scene) {
    const int r = read(file, scene);
    if (r == 0) scene.update_atom_type(false);
    return r;
  });
}

}  // namespace recordfuzz
