// The XY observed-pattern reader on untrusted bytes: no crash, no hang,
// no read past the input.
#include "fuzz_result.h"
#include "obs_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  return FuzzObsReader(data, size,
                       [](ObsDataPowder &obs, FILE *f) { AnyCode(obs.ImportDataXY(f)); });
}
