// 16-bit images read into an image stack, and the conversion of their
// packed pixel values.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/model/VolDataImg.h"
#include "core/util/TextSource.h"
#include "core/volume/GridFileTestUtil.h"
#include "core/volume/ImageStack.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

namespace {

// A 2048-byte header with the given words, then the pixels.
std::string Image(int width, int height, int bytesA, int bytesB, const std::string &pixels) {
  std::string h(2048, '\0');
  auto put = [&](int at, int32_t v) { h.replace(at, 4, gridtest::Bytes().I(v).s); };
  put(768, width);
  put(772, height);
  put(784, bytesA);
  put(788, bytesB);
  const int kept[9] = {292, 344, 552, 520, 548, 524, 528, 540, 544};
  for (int i = 0; i < 9; i++) put(kept[i], 100 + i);
  return h + pixels;
}

// One image fed from memory.
int ReadBytes(const std::string &bytes, VolDataImg &stack) {
  return ReadFromMemory(bytes.data(), bytes.size(), [&](FILE *file) { return ReadImgDataStream(file, stack); });
}

}  // namespace

TEST(ImageStack, ConvertPackedPixels) {
  short in[4] = {-32768, -1, 100, 32767};
  float out[4];
  ConvertLBuffer(in, out, 4);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(out[1], 32767.0f * 8);
  EXPECT_EQ(out[2], 100.0f);
  EXPECT_EQ(out[3], 32767.0f);
}

TEST(ImageStack, ReadsHeaderWordsAndPixels) {
  TempDir dir;
  // Three pixels of a 2 x 2 image: 1, -2 and 0x1234; the fourth is missing.
  const std::string pixels("\x01\x00\xfe\xff\x34\x12", 6);
  const std::string image = Image(2, 2, 3, 2, pixels);
  // The same image twice, from a file and from memory: two images of one stack.
  VolDataImg stack(0, 0);
  ASSERT_EQ(ReadImgData(dir.Write("a.img", image), stack), 0);
  ASSERT_EQ(ReadBytes(image, stack), 0);
  ASSERT_EQ(stack.slices_.size(), 2u);
  EXPECT_EQ(stack.n_[0], 2);
  EXPECT_EQ(stack.n_[1], 2);
  EXPECT_EQ(stack.n_[2], 2);
  for (unsigned long k = 0; k < 2; k++) {
    SCOPED_TRACE(k);
    const ImgSliceData &s = *stack.slices_[k];
    for (int i = 0; i < 9; i++) EXPECT_EQ(s.header_[i], 100 + i);
    ASSERT_EQ(s.pixels_.size(), 4u);
    EXPECT_EQ(s.pixels_[0], 1);
    EXPECT_EQ(s.pixels_[1], -2);
    EXPECT_EQ(s.pixels_[2], 0x1234);
    EXPECT_EQ(s.pixels_[3], 0);
  }
}

TEST(ImageStack, ByteCountIsBoundedByTheImage) {
  const std::string pixels(64, '\x07');
  VolDataImg stack(0, 0);
  ASSERT_EQ(ReadBytes(Image(2, 1, 1 << 20, 1 << 10, pixels), stack), 0);
  EXPECT_EQ(stack.slices_[0]->pixels_.size(), 2u);
  EXPECT_EQ(stack.slices_[0]->pixels_[1], 0x0707);
}

TEST(ImageStack, MissingShortOrHostileFiles) {
  TempDir dir;
  OutputCapture out;
  VolDataImg stack(0, 0);
  EXPECT_EQ(ReadImgData(dir / "missing.img", stack), -1);
  EXPECT_NE(out.err().find("Failed to read"), std::string::npos);
  EXPECT_EQ(stack.slices_.size(), 1u);  // the new, empty image stays
  EXPECT_EQ(ReadBytes(std::string(100, '\0'), stack), -1);
  EXPECT_EQ(ReadBytes(Image(1 << 30, 1 << 30, 2, 2, ""), stack), -1);
  EXPECT_EQ(ReadBytes(Image(-4, 2, 2, 2, ""), stack), -1);
  EXPECT_EQ(ReadBytes(Image(1 << 16, 1 << 16, 2, 2, ""), stack), -1);
  EXPECT_EQ(stack.slices_.size(), 5u);
  for (unsigned long i = 0; i < stack.slices_.size(); i++)
    EXPECT_TRUE(stack.slices_[i]->pixels_.empty());
}
