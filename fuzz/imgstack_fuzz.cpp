// 16-bit images with a 2048-byte header from untrusted sources, read into
// an image stack.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/model/VolDataImg.h"
#include "core/util/IO.h"
#include "core/volume/ImageStack.h"

static int Quiet(const char *, ...) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  IO::PrintError = Quiet;
  char path[] = "/tmp/norix-fuzz-img-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 0;
  if (size > 0 && write(fd, data, size) != (ssize_t)size) {
    close(fd);
    unlink(path);
    return 0;
  }
  close(fd);
  VolDataImg stack(0, 0);
  ReadImgData(path, stack);
  std::vector<float> out((size_t)stack.n_[0] * (size_t)stack.n_[1]);
  stack.GetSliceZ(out.data(), 0);
  unlink(path);
  return 0;
}
