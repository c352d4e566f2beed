// 16-bit images with a 2048-byte header from untrusted sources, read from
// memory into an image stack.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/model/VolDataImg.h"
#include "core/util/IO.h"
#include "core/util/TextSource.h"
#include "core/volume/ImageStack.h"
#include "fuzz_result.h"

static int Quiet(const char *, ...) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  IO::PrintError = Quiet;
  VolDataImg stack(0, 0);
  AnyCode(ReadFromMemory(data, size, [&](FILE *file) { return ReadImgDataStream(file, stack); }));
  std::vector<float> out((size_t)stack.n_[0] * (size_t)stack.n_[1]);
  stack.GetSliceZ(out.data(), 0);
  return 0;
}
