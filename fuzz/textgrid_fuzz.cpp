// Plain-text grid files (".3ed", ".grd") from untrusted sources: the first
// byte picks the form, the rest is the file.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/model/UnitCell.h"
#include "core/volume/TextGrid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  char path[] = "/tmp/norix-fuzz-textgrid-XXXXXX";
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
  if (data[0] & 1)
    readGRDgrid(path, title, values, n, cell);
  else
    read3EDgrid(path, title, values, n, cell);
  unlink(path);
  return 0;
}
