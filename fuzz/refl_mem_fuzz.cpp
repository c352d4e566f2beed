// The mem reflection reader on untrusted bytes: no crash, no hang, no
// read past the input.
#include "reflection_fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  return FuzzReflectionReader(data, size, [size](FILE *f, ObjVector<StructureFactor> &list) {
    double f000 = 0.0;
    (void)readMEMreflections(f, list, f000);
    (void)f000;
  });
}
