// MINCRYST cards from anywhere: reading must never crash, hang, leak or read out
// of bounds, whatever the bytes; a read that succeeds leaves a scene whose
// atom types can be refreshed.
#include <cstdint>
#include <string>

#include "core/formats/MincrystRead.h"
#include "sim_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = simfuzz::Setup();
  (void)ready;
  const std::string path = simfuzz::Write("a.min", data, size);
  simfuzz::Read(14, path, [](const std::string &p, Scene &scene) {
    if (readMINCRYSTfile(p, scene) == 0) scene.update_atom_type(false);
    return 0;
  });
  return 0;
}
