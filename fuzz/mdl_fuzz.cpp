// MDL molfiles from anywhere: reading must never crash, hang, leak or read out
// of bounds, whatever the bytes; a read that succeeds leaves a scene whose
// atom types can be refreshed.
#include <cstdint>
#include <string>

#include "core/formats/MoleculeTableRead.h"
#include "sim_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = simfuzz::Setup();
  (void)ready;
  const std::string path = simfuzz::Write("a.mol", data, size);
  simfuzz::Read(13, path, [](const std::string &p, Scene &scene) {
    if (readMDLfile(p, scene) == 0) scene.update_atom_type(false);
    return 0;
  });
  return 0;
}
