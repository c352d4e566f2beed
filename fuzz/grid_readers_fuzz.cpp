// Volumetric files of other programs from untrusted sources: the first byte
// picks the reader, the rest is the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/model/UnitCell.h"
#include "core/util/IO.h"
#include "core/volume/GridReaders.h"
#include "input_file_fuzz_util.h"

static int Quiet(const char *, ...) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  IO::Printf = Quiet;
  FuzzInputFile input(data + 1, size - 1, "x.grid");
  if (!input.ok()) return 0;
  const std::string &path = input.path();
  std::string title;
  std::vector<float> values;
  int n[3];
  UnitCell cell;
  float origin[3];
  switch (data[0] % 9) {
    case 0: readCUBEgrid(path, title, values, n, cell); break;
    case 1: readVASPgrid(path, title, values, n, cell, data[0] & 0x10); break;
    case 2: readXSFgrid(path, title, values, n, cell, origin); break;
    case 3: readCASTEP_CHG(path, title, values, n, cell); break;
    case 4: readWIEN2Kgrid(path, title, values, n, cell); break;
    case 5: readXPLORgrid(path, title, values, n, cell); break;
    case 6: readFOUgrid(path, title, values, n, cell); break;
    case 7: readMMPgrid(path, title, values, n, cell); break;
    default: readDVXAgrid(path, title, values, n, cell); break;
  }
  return 0;
}
