// DORFA binary grid files from untrusted sources: the first byte picks the
// data set, the rest is the file.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/model/UnitCell.h"
#include "core/util/IO.h"
#include "core/volume/DorfaFile.h"

static int Quiet(const char *, ...) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  IO::Printf = Quiet;
  char path[] = "/tmp/norix-fuzz-dorfa-XXXXXX";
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
  readDORfile(path, title, values, n, cell, data[0] % 3);
  ReadDataSetCount(path);
  unlink(path);
  return 0;
}
