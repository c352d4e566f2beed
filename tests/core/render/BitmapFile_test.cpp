/*
 * Checks the picture writers and the BMP reader by filling small RGB buffers in memory, writing
 * them into a temporary folder and looking at what lands on disk. PPM, raw, SGI, TGA and EPS
 * output is held against expected bytes built here, while TIFF and JPEG 2000 output is decoded
 * again through libtiff and OpenJPEG and compared as pixels. Buffers hold three bytes per pixel,
 * top row first, without padding. The failure tests combine the return value with errno, the
 * printed messages and the folder's contents. The two entry points report in opposite ways:
 * WriteBitmapFile gives 1 for success, ConvertBmpToJp2 gives 0.
 */
#include "core/render/BitmapFile.h"

#include <gtest/gtest.h>
#include <openjpeg.h>
#include <tiffio.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/FileText.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"
#include "support/WriteLimits.h"

namespace {

// A picture whose every byte differs from its neighbours, so that a swapped
// channel, a flipped row or a shifted pixel shows.
std::vector<unsigned char> Picture(int w, int h) {
  // The cast comes first so that the whole product is computed in size_t. The bytes run 1, 8, 15
  // and so on modulo 256, and since 7 and 256 share no factor the pattern repeats only after 256
  // bytes.
  std::vector<unsigned char> p((size_t)w * h * 3);
  for (size_t i = 0; i < p.size(); ++i) p[i] = (unsigned char)(i * 7 + 1);
  return p;
}

// The pattern of the BMP fixtures made by Pillow (tools/fixtures/make_bitmap_fixtures.py).
std::vector<unsigned char> FixturePattern(int w, int h) {
  // These formulas must stay in step with the script, because the fixtures on disk are compared
  // with them. At 5 x 3 no value wraps round: the last pixel, x = 4 and y = 2, is 162, 132, 161.
  std::vector<unsigned char> p;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      p.push_back((unsigned char)(40 * x + y));
      p.push_back((unsigned char)(60 * y + 3 * x));
      p.push_back((unsigned char)(255 - 20 * x - 7 * y));
    }
  return p;
}

// Writes one picture and hands back the file's bytes for comparison. The buffer goes down as a
// bare pointer, so rgb must hold w * h * 3 bytes. A failed write is only an EXPECT: the test goes
// on and compares whatever is read back.
std::string Write(const TempDir &dir, const std::string &name, const std::vector<unsigned char> &rgb,
                  int w, int h, int mode) {
  std::string path = dir / name;
  EXPECT_EQ(WriteBitmapFile(path.c_str(), rgb.data(), w, h, mode), 1) << name;
  return ReadText(path);
}

TEST(BitmapFile, PpmAndRawHoldThePixelsInBufferOrder) {
  TempDir dir;
  auto rgb = Picture(3, 2);
  const std::string pixels(rgb.begin(), rgb.end());
  EXPECT_EQ(Write(dir, "a.ppm", rgb, 3, 2, BITMAP_PPM), "P6\n3 2\n255\n" + pixels);
  EXPECT_EQ(Write(dir, "a.raw", rgb, 3, 2, BITMAP_RAW), pixels);
}

TEST(BitmapFile, SgiHasAHeaderThenOnePlanePerChannelBottomRowFirst) {
  TempDir dir;
  auto rgb = Picture(3, 2);
  std::string f = Write(dir, "a.rgb", rgb, 3, 2, BITMAP_SGI);
  // 512 bytes of header plus 3 * 2 pixels in 3 channels, 18 bytes. This is an ASSERT because the
  // substr calls below need a file of at least that length.
  ASSERT_EQ(f.size(), 530u);
  // Numbers are big-endian: the magic 0x01da, no compression, one byte per channel, three
  // dimensions, then 3 x 2 x 3 and the value range 0 to 255. The length 32 is passed explicitly,
  // as the string would otherwise end at its first zero byte.
  const std::string head("\x01\xda\x00\x01\x00\x03\x00\x03\x00\x02\x00\x03"
                         "\x00\x00\x00\x00\x00\x00\x00\xff\x00\x00\x00\x00RGB file",
                         32);
  EXPECT_EQ(f.substr(0, 32), head);
  EXPECT_EQ(f.substr(32, 480), std::string(480, '\0'));
  std::string planes;
  // The first byte expected is the red of the lower left pixel, rgb[9], which is 64.
  for (int c = 0; c < 3; ++c)
    for (int y = 1; y >= 0; --y)
      for (int x = 0; x < 3; ++x) planes.push_back((char)rgb[(y * 3 + x) * 3 + c]);
  EXPECT_EQ(f.substr(512), planes);
}

TEST(BitmapFile, TgaIsBottomRowFirstInBlueGreenRed) {
  TempDir dir;
  auto rgb = Picture(3, 2);
  std::string f = Write(dir, "a.tga", rgb, 3, 2, BITMAP_TGA);
  ASSERT_EQ(f.size(), 36u);
  // Type 2 is uncompressed true colour. Sizes are little-endian, 0x18 is 24 bits per pixel, and
  // the zero in the last byte means that rows start at the bottom left.
  EXPECT_EQ(f.substr(0, 18),
            std::string("\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x03\x00\x02\x00\x18\x00", 18));
  std::string body;
  for (int y = 1; y >= 0; --y)
    for (int x = 0; x < 3; ++x)
      for (int c = 2; c >= 0; --c) body.push_back((char)rgb[(y * 3 + x) * 3 + c]);
  EXPECT_EQ(f.substr(18), body);
}

TEST(BitmapFile, EpsWholeFileOfASmallPicture) {
  TempDir dir;
  std::vector<unsigned char> rgb = {0xff, 0x00, 0x10, 0x01, 0x02, 0x03, 0xab, 0xcd, 0xef,
                                    0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0x80, 0x7f, 0x0a};
  std::string f = Write(dir, "a.eps", rgb, 3, 2, BITMAP_EPS);
  // The matrix maps the unit square to image coordinates with y reversed: at the top, y = 1, it
  // gives -2 * 1 + 2 = 0, the first row. That is why the data can stay in buffer order. The string
  // of 3 * 3 bytes takes one row per read.
  EXPECT_EQ(f,
            "%!PS-Adobe-3.0 EPSF-3.0\n"
            "%%Creator: NORIX raster image export\n"
            "%%BoundingBox: 0 0 3 2\n"
            "%%LanguageLevel: 2\n%%Pages: 1\n%%DocumentData: Clean7Bit\n"
            "3 2 scale\n"
            "3 2 8 [3 0 0 -2 0 2]\n"
            "{currentfile 3 3 mul string readhexstring pop} bind\n"
            "false 3 colorimage\n"
            "ff0010\n010203\nabcdef\n000000\nffffff\n807f0a\n"
            "\n%%EOF\n");
}

// Hex lines run across rows: 72 characters, or for narrow pictures the
// smallest multiple of 6 that is not below the width in pixels.
TEST(BitmapFile, EpsLineBreaksFollowTheCharacterCount) {
  // The widths lie on both sides of the steps: 6 still fits a line of 6, 7 needs 12, 71 and 72
  // both give 72, and 100 is held at 72. At 7 x 3 a row takes 42 characters, so lines of 12 cross
  // the row ends, and the 126 characters leave a last line of 6.
  struct Case {
    int w, h;
    size_t lineLength;
  } cases[] = {{3, 2, 6}, {6, 2, 6}, {7, 3, 12}, {13, 2, 18}, {71, 2, 72}, {72, 1, 72}, {100, 3, 72}};
  TempDir dir;
  for (const Case &c : cases) {
    auto rgb = Picture(c.w, c.h);
    std::string f = Write(dir, "a.eps", rgb, c.w, c.h, BITMAP_EPS);
    size_t start = f.find("false 3 colorimage\n");
    ASSERT_NE(start, std::string::npos);
    // 19 is the length of the colorimage line with its newline, and the 7 below is that of the
    // trailer, which must be the very end of the file.
    start += 19;
    const size_t end = f.rfind("\n%%EOF\n");
    ASSERT_EQ(end + 7, f.size());
    std::string data = f.substr(start, end - start);
    std::string joined;
    size_t pos = 0;
    while (pos < data.size()) {
      size_t nl = data.find('\n', pos);
      std::string line = data.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
      // The last line may be short, so only the lines before it must have the exact length. It
      // counts as last both when no newline follows and when its newline ends the data.
      const bool last = nl == std::string::npos || nl + 1 >= data.size();
      if (!last) {
        EXPECT_EQ(line.size(), c.lineLength) << c.w << "x" << c.h;
      }
      EXPECT_LE(line.size(), c.lineLength);
      joined += line;
      if (nl == std::string::npos) break;
      pos = nl + 1;
    }
    std::string hex;
    char buf[3];
    for (unsigned char b : rgb) {
      std::snprintf(buf, sizeof buf, "%02x", b);
      hex += buf;
    }
    // Joining the lines shows that the breaks neither drop nor repeat a digit, which the length
    // checks alone would miss.
    EXPECT_EQ(joined, hex) << c.w << "x" << c.h;
  }
}

// Returns the pixels as packed RGB. A file that does not open gives an empty vector and leaves the
// three outputs untouched; a layout other than 8-bit RGB gives no pixels but still reports its
// size, and a scanline that fails to read cuts the result short. In each case the comparison with
// the expected buffer fails.
std::vector<unsigned char> ReadTiff(const std::string &path, int &w, int &h, int &orientation) {
  std::vector<unsigned char> out;
  TIFF *tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return out;
  uint32_t tw = 0, th = 0;
  uint16_t spp = 0, bps = 0, photo = 0, orient = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &tw);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &th);
  TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photo);
  // The Defaulted call supplies the top-left default when the file carries no orientation tag, so
  // orient is set either way.
  TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orient);
  if (spp == 3 && bps == 8 && photo == PHOTOMETRIC_RGB) {
    std::vector<unsigned char> line(TIFFScanlineSize(tif));
    for (uint32_t y = 0; y < th; ++y) {
      if (TIFFReadScanline(tif, line.data(), y, 0) != 1) break;
      out.insert(out.end(), line.begin(), line.begin() + tw * 3);
    }
  }
  TIFFClose(tif);
  w = (int)tw;
  h = (int)th;
  orientation = orient;
  return out;
}

TEST(BitmapFile, TiffReadsBackPixelEqualTopRowFirst) {
  TempDir dir;
  for (auto [w, h] : {std::pair<int, int>{3, 2}, {1, 1}, {129, 37}}) {
    auto rgb = Picture(w, h);
    std::string path = dir / "a.tif";
    ASSERT_EQ(WriteBitmapFile(path.c_str(), rgb.data(), w, h, BITMAP_TIFF), 1);
    int rw = 0, rh = 0, orient = 0;
    EXPECT_EQ(ReadTiff(path, rw, rh, orient), rgb) << w << "x" << h;
    EXPECT_EQ(rw, w);
    EXPECT_EQ(rh, h);
    EXPECT_EQ(orient, ORIENTATION_TOPLEFT);
  }
}

TEST(BitmapFile, UnwritablePathsAndUnstorablePicturesReturnZeroAndLeaveNoFile) {
  TempDir dir;
  OutputCapture capture;
  auto rgb = Picture(3, 2);
  const std::string missing = dir / "no/such/folder/a.ppm";
  // Stepping through the modes as integers relies on their constants having no gaps between
  // BITMAP_EPS and BITMAP_TIFF.
  for (int mode = BITMAP_EPS; mode <= BITMAP_TIFF; ++mode)
    EXPECT_EQ(WriteBitmapFile(missing.c_str(), rgb.data(), 3, 2, mode), 0) << mode;
  EXPECT_FALSE(std::filesystem::exists(dir / "no"));
  // A folder where the file should be.
  std::filesystem::create_directory(dir / "sub");
  EXPECT_EQ(WriteBitmapFile((dir / "sub").c_str(), rgb.data(), 3, 2, BITMAP_TIFF), 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "sub"));
  // Unknown modes and empty pictures.
  const std::string path = dir / "a.img";
  // 0 and 7 stand for modes that no format uses. A new format given the number 7 would need
  // another value here.
  EXPECT_EQ(WriteBitmapFile(path.c_str(), rgb.data(), 3, 2, 0), 0);
  EXPECT_EQ(WriteBitmapFile(path.c_str(), rgb.data(), 3, 2, 7), 0);
  EXPECT_EQ(WriteBitmapFile(path.c_str(), rgb.data(), 0, 2, BITMAP_PPM), 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  // A side that the 16-bit size fields cannot hold is refused, not wrapped
  // round; the old file under that name stays as it was.
  TempDir other;
  const std::string kept = other.Write("wide.tga", "old");
  // One buffer serves both shapes, 65536 x 1 and 1 x 65536. 65535 is the largest side that 16 bits
  // hold; 65536 would be stored as 0.
  std::vector<unsigned char> wide((size_t)65536 * 3, 9);
  EXPECT_EQ(WriteBitmapFile(kept.c_str(), wide.data(), 65536, 1, BITMAP_TGA), 0);
  EXPECT_EQ(WriteBitmapFile(kept.c_str(), wide.data(), 1, 65536, BITMAP_SGI), 0);
  EXPECT_EQ(ReadText(kept), "old");
  // Only the requested file is left in the folder: no temporary files.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(other.path()),
                          std::filesystem::directory_iterator()),
            1);
  // The capture has run since the start of the test, so this covers every refused write above,
  // including messages that libtiff might print itself.
  EXPECT_EQ(OutputCapture::out() + OutputCapture::err(), "");
}

// A top-down BMP of the picture: negative height, rows padded to 4 bytes.
std::string TopDownBmp(const std::vector<unsigned char> &rgb, int w, int h) {
  // Rounds the row up to a multiple of 4: 150 pixels take 450 bytes and are stored in 452, one
  // pixel takes 3 and is stored in 4. The padding stays zero from the vector's construction.
  const int stride = (w * 3 + 3) / 4 * 4;
  std::vector<unsigned char> bmp(54 + (size_t)stride * h, 0);
  // BMP numbers are little-endian whatever the host, so they are stored byte by byte. The pixels
  // start at 54, after a file header of 14 bytes and an info header of 40.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = (unsigned char)(v >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, (uint32_t)bmp.size());
  put32(10, 54);
  put32(14, 40);
  put32(18, (uint32_t)w);
  // The conversion to unsigned keeps the two's complement pattern, so a height of 70 is stored as
  // 0xffffffba, which a reader takes as -70.
  put32(22, (uint32_t)-h);
  bmp[26] = 1;
  bmp[28] = 24;
  // Rows keep their order because the negative height marks them as top-down; only the channels
  // are reversed, as BMP stores blue first.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        bmp[54 + (size_t)y * stride + x * 3 + c] = rgb[(size_t)(y * w + x) * 3 + (2 - c)];
  return std::string(bmp.begin(), bmp.end());
}

long FilesIn(const TempDir &dir) {
  return std::distance(std::filesystem::directory_iterator(dir.path()),
                       std::filesystem::directory_iterator());
}

// Writes that fail once the file is open, on a full disk and past the
// file-size limit, fail every format alike, those that libtiff and
// OpenJPEG write included: nothing replaces the file of that name, no
// temporary file stays, and errno tells why.
TEST(BitmapFile, FullDiskAndFileSizeLimitFailEveryFormat) {
  TempDir dir;
  OutputCapture capture;
  const int w = 40, h = 30;  // more than the limit's 1024 bytes in every format
  auto rgb = Picture(w, h);
  const std::string full = dir / "full";
  ASSERT_TRUE(MakeFullDisk(full));
  for (int mode = BITMAP_EPS; mode <= BITMAP_TIFF; ++mode) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    // Successful calls do not reset errno, so it is cleared before each attempt; otherwise a value
    // left by the previous mode could pass for this one.
    errno = 0;
    EXPECT_EQ(WriteBitmapFile(full.c_str(), rgb.data(), w, h, mode), 0);
    EXPECT_EQ(errno, ENOSPC) << std::strerror(errno);
    TempDir other;
    const std::string kept = other.Write("picture", "earlier picture");
    int result = -1, err = 0;
    {
      // The earlier picture is written before the limit applies and read after it is lifted. errno
      // is copied inside the block, before the limit's destructor can change it.
      FileSizeLimit limit(1024);
      ASSERT_TRUE(limit.ok());
      errno = 0;
      result = WriteBitmapFile(kept.c_str(), rgb.data(), w, h, mode);
      err = errno;
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(err, EFBIG) << std::strerror(err);
    EXPECT_EQ(ReadText(kept), "earlier picture");
    EXPECT_EQ(FilesIn(other), 1);
  }
  // The path still leads to a device after all the failed writes, so none of them put an ordinary
  // file in its place.
  EXPECT_TRUE(std::filesystem::is_character_file(full));
  EXPECT_EQ(OutputCapture::out() + OutputCapture::err(), "");

  // JPEG 2000: the BMP is read whole, the encoder's output does not reach
  // the disk.
  const std::string bmp = TopDownBmp(Picture(150, 70), 150, 70);
  // The converter drops the last character of the name, so the output of "full~" goes to the full
  // disk set up above.
  const std::string toFull = dir.Write("full~", bmp);
  errno = 0;
  EXPECT_EQ(ConvertBmpToJp2(toFull.c_str()), 1);
  EXPECT_EQ(errno, ENOSPC) << std::strerror(errno);
  TempDir other;
  const std::string kept = other.Write("picture.jp2", "earlier picture");
  // The BMP has 54 + 452 * 70 = 31694 bytes, far over the limit, so it has to be written before
  // the limit is set.
  const std::string limited = other.Write("picture.jp2~", bmp);
  // Drops the message of the first conversion so that the exact comparison below sees just the
  // second one.
  OutputCapture::err().clear();
  int result = -1, err = 0;
  {
    FileSizeLimit limit(1024);
    ASSERT_TRUE(limit.ok());
    errno = 0;
    result = ConvertBmpToJp2(limited.c_str());
    err = errno;
  }
  EXPECT_EQ(result, 1);
  EXPECT_EQ(err, EFBIG) << std::strerror(err);
  EXPECT_EQ(OutputCapture::err(), "error: cannot encode image\n");
  EXPECT_EQ(ReadText(kept), "earlier picture");
  EXPECT_EQ(FilesIn(other), 2);  // the picture and the BMP
}

// Returns interleaved RGB, or an empty vector if a decoding step fails or the image does not have
// three components; w and h are then left as they were.
std::vector<unsigned char> ReadJp2(const std::string &path, int &w, int &h) {
  std::vector<unsigned char> out;
  opj_stream_t *stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_TRUE);
  if (!stream) return out;
  opj_codec_t *codec = opj_create_decompress(OPJ_CODEC_JP2);
  opj_dparameters_t params;
  opj_set_default_decoder_parameters(&params);
  opj_image_t *image = nullptr;
  // The && chain keeps OpenJPEG's order of calls and stops at the first failure. image stays null
  // until the header has been read, hence the check before it is destroyed.
  if (opj_setup_decoder(codec, &params) && opj_read_header(stream, codec, &image) &&
      opj_decode(codec, stream, image) && opj_end_decompress(codec, stream) &&
      image->numcomps == 3) {
    w = (int)image->comps[0].w;
    h = (int)image->comps[0].h;
    // OpenJPEG keeps each component as a separate plane of integers, so the samples are gathered
    // pixel by pixel. The size of component 0 is used for all three.
    for (int i = 0; i < w * h; ++i)
      for (int c = 0; c < 3; ++c) out.push_back((unsigned char)image->comps[c].data[i]);
  }
  if (image) opj_image_destroy(image);
  opj_destroy_codec(codec);
  opj_stream_destroy(stream);
  return out;
}

// The BMP files were written by Pillow (24 bits with padded rows, and 32
// bits); the JPEG 2000 file is lossless, so it decodes to the same pixels.
TEST(BitmapFile, ConvertBmpToJp2WritesTheFileWithoutTheLastCharacter) {
  for (const char *fixture : {"pattern_5x3_24.bmp", "pattern_5x3_32.bmp"}) {
    TempDir dir;
    OutputCapture capture;
    const std::string bmp = dir / "picture.jp2~";
    // The fixture is copied because the output is written beside the input, and the test data
    // folder must stay unchanged.
    std::filesystem::copy_file(std::string(NORIX_TEST_DATA_DIR) + "render/" + fixture, bmp);
    ASSERT_EQ(ConvertBmpToJp2(bmp.c_str()), 0) << fixture << OutputCapture::err();
    EXPECT_EQ(OutputCapture::out(),
              "Convert image file from BMP to JPEG2000 format. Working...\n"
              "...................OK!!!\n");
    EXPECT_TRUE(std::filesystem::exists(bmp));
    int w = 0, h = 0;
    EXPECT_EQ(ReadJp2(dir / "picture.jp2", w, h), FixturePattern(5, 3)) << fixture;
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
  }
}

TEST(BitmapFile, ConvertBmpToJp2OfLargerPicturesKeepsEveryPixel) {
  // Large enough for several resolution levels and code blocks; one pixel
  // wide tests the other end.
  for (auto [w, h] : {std::pair<int, int>{150, 70}, {1, 9}}) {
    TempDir dir;
    OutputCapture capture;
    auto rgb = Picture(w, h);
    const std::string path = dir.Write("big.jp2~", TopDownBmp(rgb, w, h));
    ASSERT_EQ(ConvertBmpToJp2(path.c_str()), 0) << OutputCapture::err();
    int rw = 0, rh = 0;
    EXPECT_EQ(ReadJp2(dir / "big.jp2", rw, rh), rgb) << w << "x" << h;
  }
}

TEST(BitmapFile, ConvertBmpToJp2FailuresLeaveNoOutput) {
  TempDir dir;
  OutputCapture capture;
  // The text begins with BM, so the magic alone does not rule it out, but its 42 bytes are fewer
  // than the 54 of the two headers.
  const std::string garbage = dir.Write("bad.jp2~", "BM this is not a picture at all, just text");
  EXPECT_EQ(ConvertBmpToJp2(garbage.c_str()), 1);
  EXPECT_EQ(OutputCapture::err(), "error: cannot load image data\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "bad.jp2"));
  OutputCapture::err().clear();
  EXPECT_EQ(ConvertBmpToJp2((dir / "missing.jp2~").c_str()), 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.jp2"));
  EXPECT_NE(OutputCapture::err(), "");
  // An output folder that does not exist.
  const std::string bmp = dir / "x~";
  std::filesystem::copy_file(std::string(NORIX_TEST_DATA_DIR) + "render/pattern_5x3_24.bmp", bmp);
  // The output name, "x", is taken by a folder, so a readable BMP still cannot be converted, and
  // the folder must survive.
  std::filesystem::create_directory(dir / "x");
  EXPECT_EQ(ConvertBmpToJp2(bmp.c_str()), 1);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "x"));
  // An empty name has no last character to drop, and "~" leaves an empty output name.
  EXPECT_EQ(ConvertBmpToJp2(""), 1);
  EXPECT_EQ(ConvertBmpToJp2("~"), 1);
}

// Damaged BMP headers are refused without reading outside the data.
TEST(BitmapFile, DecodeBmpRefusesDamagedFiles) {
  const std::string good = ReadText(std::string(NORIX_TEST_DATA_DIR) + "render/pattern_5x3_24.bmp");
  // 54 bytes of headers and three rows of 15 bytes, each padded to 16. The offsets patched below
  // rely on this layout.
  ASSERT_EQ(good.size(), 102u);
  auto decode = [](const std::string &s) {
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    return DecodeBmp((const unsigned char *)s.data(), s.size(), rgb, w, h);
  };
  EXPECT_TRUE(decode(good));
  // Returns a copy of the good file with bytes replaced from offset at onwards, so each case
  // differs from a file that decodes in one field only.
  auto with = [&](size_t at, std::initializer_list<unsigned char> bytes) {
    std::string s = good;
    for (unsigned char b : bytes) s[at++] = (char)b;
    return s;
  };
  // The offsets are 10 for the start of the pixels, 14 for the info header's size, 18 and 22 for
  // width and height, 28 for the bit depth and 30 for the compression. A width of 0x7fffffff
  // overflows 32 bits once multiplied by 3, and a height of 0x80000000 has no positive counterpart
  // in an int. The file cut short lacks just the last padding byte and is refused all the same.
  struct Case {
    const char *what;
    std::string data;
  } cases[] = {
      {"cut short", good.substr(0, good.size() - 1)},
      {"header only", good.substr(0, 54)},
      {"no magic", with(0, {'X'})},
      {"8 bits per pixel", with(28, {8})},
      {"run-length compressed", with(30, {1})},
      {"zero width", with(18, {0, 0, 0, 0})},
      {"huge width", with(18, {0xff, 0xff, 0xff, 0x7f})},
      {"huge height", with(22, {0xff, 0xff, 0xff, 0x7f})},
      {"most negative height", with(22, {0, 0, 0, 0x80})},
      {"pixels past the end", with(10, {0xf0, 0, 0, 0})},
      {"info header past the end", with(14, {0xff, 0xff, 0, 0})},
  };
  for (const Case &c : cases) EXPECT_FALSE(decode(c.data)) << c.what;
}

}  // namespace
