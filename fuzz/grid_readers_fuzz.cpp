// Volumetric files of other programs from untrusted sources: the first byte
// picks the reader, the rest is the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/model/UnitCell.h"
#include "core/util/IO.h"
#include "core/volume/GridReaders.h"

static int Quiet(const char *, ...) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  IO::Printf = Quiet;
  char path[] = "/tmp/norix-fuzz-grid-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 0;
  if (size > 1 && write(fd, data + 1, size - 1) != (ssize_t)(size - 1)) {
    close(fd);
    unlink(path);
    return 0;
  }
  close(fd);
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
  unlink(path);
  return 0;
}
