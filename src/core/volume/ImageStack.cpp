#include "core/volume/ImageStack.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/model/VolDataImg.h"
#include "core/util/IO.h"
#include "core/util/TextSource.h"
#include "core/volume/BinaryStream.h"

namespace {

const size_t kHeaderBytes = 2048;
// Byte positions of the nine header words kept with each image, in the
// order they are kept.
const int kKeptWords[9] = {292, 344, 552, 520, 548, 524, 528, 540, 544};

int32_t Word(const unsigned char *h, int at) {
  const uint32_t u = (uint32_t)h[at] | (uint32_t)h[at + 1] << 8 | (uint32_t)h[at + 2] << 16 |
                     (uint32_t)h[at + 3] << 24;
  int32_t v;
  std::memcpy(&v, &u, 4);
  return v;
}

// Appends a new, empty image to the stack and returns it.
ImgSliceData *AppendImage(VolDataImg &stack) {
  ImgSliceData *slice = new ImgSliceData;
  stack.slices_.add(slice);
  stack.n_[2] = (int)stack.slices_.size();
  return slice;
}

// Reads one image from the stream into the new image `slice` of the stack.
int ReadImage(FILE *file, VolDataImg &stack, ImgSliceData *slice) {
  BinaryIn in(file);
  unsigned char h[kHeaderBytes];
  if (!in.Bytes(h, kHeaderBytes)) return -1;
  const int32_t width = Word(h, 768), height = Word(h, 772);
  if (width < 0 || height < 0 || width > kMaxImageSide || height > kMaxImageSide ||
      (long long)width * height > kMaxImagePixels)
    return -1;
  stack.n_[0] = width;
  stack.n_[1] = height;
  for (int i = 0; i < 9; i++) slice->header_[i] = Word(h, kKeptWords[i]);

  const size_t pixels = (size_t)width * (size_t)height;
  slice->pixels_.assign(pixels, 0);
  if (pixels == 0) return 0;
  // The header's byte count, but never more than the image holds or the
  // file still has.
  long long bytes = (long long)Word(h, 784) * (long long)Word(h, 788);
  if (bytes < 0) bytes = 0;
  if (bytes > (long long)(2 * pixels)) bytes = (long long)(2 * pixels);
  if (bytes > in.Remaining()) bytes = in.Remaining();
  std::vector<unsigned char> raw((size_t)bytes);
  if (bytes > 0 && !in.Bytes(raw.data(), raw.size())) return -1;
  for (size_t i = 0; i + 1 < raw.size(); i += 2) {
    const uint16_t u = (uint16_t)(raw[i] | raw[i + 1] << 8);
    int16_t v;
    std::memcpy(&v, &u, 2);
    slice->pixels_[i / 2] = v;
  }
  return 0;
}

}  // namespace

int ReadImgDataStream(FILE *file, VolDataImg &stack) { return ReadImage(file, stack, AppendImage(stack)); }

int ReadImgData(const std::string &path, VolDataImg &stack) {
  // The new image is there even when the file cannot be opened.
  ImgSliceData *slice = AppendImage(stack);
  int error = 0;
  FileHandle f = OpenSourceFile(path, error);
  if (!f) {
    IO::PrintError("Failed to read %s\n", path.c_str());
    return -1;
  }
  return ReadImage(f.get(), stack, slice);
}

void ConvertLBuffer(short *in, float *out, int count) {
  for (int i = 0; i < count; i++) out[i] = ImagePixelValue(in[i]);
}
