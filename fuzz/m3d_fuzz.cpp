// Compressed grid files from untrusted sources.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "core/model/UnitCell.h"
#include "core/util/IO.h"
#include "core/volume/M3dFile.h"

static int Quiet(const char *, ...) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  IO::Printf = Quiet;
  std::cerr.setstate(std::ios::badbit);  // the reader's progress lines
  char path[] = "/tmp/norix-fuzz-m3d-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 0;
  if (size > 0 && write(fd, data, size) != (ssize_t)size) {
    close(fd);
    unlink(path);
    return 0;
  }
  close(fd);
  std::vector<float> values;
  int n[3] = {0, 0, 0};
  UnitCell cell;
  if (readM3Dfile(path, values, n, cell) == 0 &&
      values.size() != (size_t)(n[0] + 1) * (n[1] + 1) * (n[2] + 1))
    std::abort();
  unlink(path);
  return 0;
}
