// 16-bit images with a 2048-byte header from untrusted sources, read into
// an image stack.
#include <cstdint>
#include <string>
#include <vector>

#include "core/model/VolDataImg.h"
#include "core/util/IO.h"
#include "core/volume/ImageStack.h"
#include "input_file_fuzz_util.h"

static int Quiet(const char *, ...) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  IO::PrintError = Quiet;
  FuzzInputFile input(data, size, "x.img");
  if (!input.ok()) return 0;
  const std::string &path = input.path();
  VolDataImg stack(0, 0);
  AnyCode(ReadImgData(path, stack));
  std::vector<float> out((size_t)stack.n_[0] * (size_t)stack.n_[1]);
  stack.GetSliceZ(out.data(), 0);
  return 0;
}
