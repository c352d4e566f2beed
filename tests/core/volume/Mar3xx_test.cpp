// The packed difference coding of 16-bit images: against a stream written by
// fabio's independent implementation (tools/fixtures/make_pck_fixtures.py), round
// trips of awkward images, the prediction rules and hostile streams.
#include "core/volume/Mar3xx.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/util/TextSource.h"

namespace {

const std::string kPck = std::string(NORIX_TEST_DATA_DIR) + "volume/pck/";

// The test image of tools/fixtures/make_pck_fixtures.py, pixel for pixel.
std::vector<short> FixtureImage(int x, int y) {
  std::vector<short> img(static_cast<size_t>(x) * y);
  uint64_t state = 12345;
  for (long i = 0; i < static_cast<long>(img.size()); i++) {
    state = (state * 1103515245u + 12345u) % (1ull << 31);
    const long noise = static_cast<long>(state >> 16);
    const long r = i / x, c = i % x;
    long v;
    if (r < 10)
      v = c * 3 + r * 5;
    else if (r < 20)
      v = 0;
    else if (r < 40)
      v = c * 7 + r + noise % 16 - 8;
    else if (r < 60)
      v = 1000 + noise % 200;
    else if (r < 80)
      v = noise * 2 + (noise & 1);
    else if (r < 100)
      v = (c + r) % 2 ? 0xFFFF : 0;
    else
      v = noise % 9 - 4;
    img[i] = static_cast<short>(static_cast<uint16_t>(v & 0xFFFF));
  }
  return img;
}

std::string ReadAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Pack(const std::vector<short> &img, int x, int y) {
  Mar3xx m;
  std::ostringstream out;
  EXPECT_EQ(m.put_pck(img.data(), x, y, out), 1);
  return out.str();
}

std::vector<short> Unpack(const std::string &stream, int x, int y) {
  Mar3xx m;
  m.setxy(x, y);
  std::vector<short> img(static_cast<size_t>(x) * y, 77);
  m.unpack_word(stream.data(), static_cast<int>(stream.size()), 0, img.data());
  return img;
}

// Errors of the whole image as the packer makes them.
std::vector<long> Errors(const std::vector<short> &img, int x, int y) {
  std::vector<long> d(Mar3xx::kDiffBufferSize);
  const int n = Mar3xx::diff_words(img.data(), x, y, d.data(), 0);
  d.resize(n);
  return d;
}

}  // namespace

// fabio's stream of a test image, and the image as decoded from it.
struct FabioStream {
  std::string body;  // the stream after its header line
  std::vector<short> decoded;
  int x = 0, y = 0;
};

FabioStream ReadFabio(const std::string &name) {
  FabioStream s;
  const std::string all = ReadAll(kPck + name);
  s.body = all.substr(all.find('\n', 1) + 1);
  std::FILE *f = std::fopen((kPck + name).c_str(), "rb");
  EXPECT_NE(f, nullptr);
  if (!f) return s;
  Mar3xx m;
  EXPECT_TRUE(m.get_pck(f, s.decoded));
  std::fclose(f);
  s.x = m.X;
  s.y = m.Y;
  return s;
}

TEST(PackedImage, DecodesFabioStreamsAndPacksLikeFabio) {
  std::ifstream meta(kPck + "fabio_streams.txt");
  std::string line;
  while (std::getline(meta, line) && line[0] == '#') {
  }
  long sums[2] = {0, 0};
  std::istringstream(line) >> sums[0] >> sums[1];
  const struct {
    const char *file;
    int x, y;
    long sum;
  } images[] = {{"fabio_131x127.pck", 131, 127, sums[0]}, {"fabio_120x100.pck", 120, 100, sums[1]}};
  for (const auto &im : images) {
    SCOPED_TRACE(im.file);
    const std::vector<short> want = FixtureImage(im.x, im.y);
    long sum = 0;
    for (short p : want) sum += static_cast<uint16_t>(p);
    ASSERT_EQ(sum, im.sum) << "the C++ copy of the test image drifted";
    const FabioStream fabio = ReadFabio(im.file);
    EXPECT_EQ(fabio.x, im.x);
    EXPECT_EQ(fabio.y, im.y);
    EXPECT_EQ(fabio.decoded, want);
  }
  // Within one block of errors our stream is fabio's byte for byte, but for
  // the zero byte that follows a stream ending on a byte boundary. (fabio
  // packs the whole image as one run; the larger image parts at the block
  // end, see tools/fixtures/make_pck_fixtures.py.)
  const FabioStream fabio = ReadFabio("fabio_120x100.pck");
  const std::string ours = Pack(FixtureImage(120, 100), 120, 100);
  ASSERT_GE(ours.size(), fabio.body.size());
  ASSERT_LE(ours.size(), fabio.body.size() + 1);
  EXPECT_EQ(ours.substr(0, fabio.body.size()), fabio.body);
  if (ours.size() > fabio.body.size()) {
    EXPECT_EQ(ours.back(), '\0');
  }
}

TEST(PackedImage, RoundTripsAwkwardImagesExactly) {
  struct Case {
    const char *what;
    int x, y;
    std::vector<short> img;
  };
  std::vector<Case> cases;
  auto ramp = [](int n, int step) {
    std::vector<short> v(n);
    for (int i = 0; i < n; i++) v[i] = static_cast<short>(static_cast<uint16_t>(i * step));
    return v;
  };
  cases.push_back({"one row", 57, 1, ramp(57, 1001)});
  cases.push_back({"one column (left differences only)", 1, 40, ramp(40, 977)});
  cases.push_back({"one pixel", 1, 1, {-5}});
  cases.push_back({"two by two", 2, 2, {0, -1, 32767, -32768}});
  cases.push_back({"exactly one block", 128, 128, ramp(128 * 128, 13)});
  cases.push_back({"one block and one pixel", 16385, 1, ramp(16385, 3)});
  cases.push_back({"three blocks", 300, 170, FixtureImage(300, 170)});
  // Averages that mix pixels on both sides of 0x7FFF/0x8000: reconstruction
  // must wrap at 16 bits.
  std::vector<short> edge(40 * 30);
  for (size_t i = 0; i < edge.size(); i++)
    edge[i] = static_cast<short>(static_cast<uint16_t>(32767 + (i * 7919 % 5) - 2));
  cases.push_back({"values around 0x8000", 40, 30, edge});
  std::vector<short> noise(97 * 61);
  uint32_t s = 1;
  for (short &p : noise) {
    s = s * 1664525u + 1013904223u;
    p = static_cast<short>(s >> 16);
  }
  cases.push_back({"full 16-bit noise", 97, 61, noise});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Unpack(Pack(c.img, c.x, c.y), c.x, c.y), c.img);
  }
}

TEST(PackedImage, PredictionRules) {
  // First row: left differences; 0x0000 then 0xFFFF is the error -1.
  EXPECT_EQ(Errors({0, -1, -1, 5}, 4, 1), (std::vector<long>{0, -1, 0, 6}));
  // Pixel X (first of the second row) uses its left neighbour alone; pixel
  // X + 1 the average of four, truncated toward zero: (-1-1-1-2+2)/4 = 0.
  const std::vector<short> img = {-2, -1, -1, -1, 0, 9};
  const std::vector<long> d = Errors(img, 3, 2);
  ASSERT_EQ(d.size(), 6u);
  EXPECT_EQ(d[3], 0);  // -1 - (-1)
  EXPECT_EQ(d[4], 0);  // 0 - 0, not 0 - (-1)
  // A single row makes exactly X errors, none for a pixel beyond the image.
  EXPECT_EQ(Errors(std::vector<short>(7, 3), 7, 1).size(), 7u);
  // Blocks hold 16384 errors; the next starts where the first ended.
  std::vector<short> big(20000, 1);
  std::vector<long> buf(Mar3xx::kDiffBufferSize);
  EXPECT_EQ(Mar3xx::diff_words(big.data(), 200, 100, buf.data(), 0), 16384);
  EXPECT_EQ(Mar3xx::diff_words(big.data(), 200, 100, buf.data(), 16384), 20000 - 16384);
}

TEST(PackedImage, ChunkWidthsAndStreamEnd) {
  struct Case {
    std::vector<long> d;
    int bits;
  };
  const Case costs[] = {{{0, 0}, 0},          {{7, -7}, 8},       {{8}, 5},
                        {{-31}, 6},           {{63}, 7},          {{-127}, 8},
                        {{128, 0}, 32},       {{65535}, 16},      {{65536}, 32}};
  for (const Case &c : costs)
    EXPECT_EQ(Mar3xx::bits(c.d.data(), static_cast<int>(c.d.size())), c.bits) << c.d[0];

  // Zeros pack into 128-value chunks of width 0: six header bits each,
  // k = 7 and width code 0, lowest bit first (0xC7 0x71 0x1C ...).
  const std::string zeros = Pack(std::vector<short>(4096, 0), 64, 64);
  ASSERT_GE(zeros.size(), 3u);
  EXPECT_EQ(static_cast<unsigned char>(zeros[0]), 0xC7);
  EXPECT_EQ(static_cast<unsigned char>(zeros[1]), 0x71);
  EXPECT_EQ(static_cast<unsigned char>(zeros[2]), 0x1C);

  // One pixel is one chunk of 6 bits: one byte. A stream that ends on a
  // byte boundary gets one further zero byte.
  EXPECT_EQ(Pack({0}, 1, 1).size(), 1u);
  Mar3xx m;
  std::ostringstream out;
  const long four[4] = {0, 0, 0, 0};
  m.pack_chunk(four, 4, 0, out);   // 6 bits
  m.pack_chunk(four, 1, 0, out);   // 12
  m.pack_chunk(four, 2, 0, out);   // 18
  m.pack_chunk(four, 1, 0, out);   // 24: three whole bytes
  m.pack_chunk(nullptr, 0, 0, out);
  EXPECT_EQ(out.str().size(), 4u);
  EXPECT_EQ(out.str()[3], '\0');
  // An empty image is one zero byte.
  EXPECT_EQ(Pack({}, 0, 0), std::string(1, '\0'));
}

TEST(PackedImage, FailedWriteStopsTheRunAndTheNextStartsAfresh) {
  const std::vector<short> img = FixtureImage(131, 127);
  Mar3xx m;
  std::ostringstream bad;
  bad.setstate(std::ios::badbit);
  EXPECT_EQ(m.put_pck(img.data(), 131, 127, bad), 0);
  std::ostringstream good;
  EXPECT_EQ(m.put_pck(img.data(), 131, 127, good), 1);
  EXPECT_EQ(good.str(), Pack(img, 131, 127));
}

TEST(PackedImage, ShortOrGarbageStreamsStayInBounds) {
  // Bytes past the end read as all ones: every pixel is still set and
  // nothing outside the data is read (the sanitizers watch this).
  for (const std::string &s : {std::string(), std::string("\x3f"), std::string(5, '\xff'),
                               std::string("\x07\x00\x00", 3)}) {
    Mar3xx m;
    m.setxy(33, 17);
    std::vector<short> img(33 * 17, 123);
    m.unpack_word(s.data(), static_cast<int>(s.size()), 0, img.data());
    m.unpack_word(s.data(), static_cast<int>(s.size()), 1000, img.data());  // offset past the end
  }
  // A file without the header line is refused; one with a huge image too.
  std::FILE *f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::fputs("no header here\n", f);
  Mar3xx m;
  std::vector<short> img;
  EXPECT_FALSE(m.get_pck(f, img));
  std::fputs("\nCCP4 packed image, X: 9999, Y: 9999\n", f);
  EXPECT_FALSE(m.get_pck(f, img, 1000000));
  std::fclose(f);
}

namespace {

// One file of plate_expected.txt (tools/fixtures/make_plate_fixtures.py).
struct PlateExpected {
  std::string file;
  int x = 0, y = 0, pixels = 0, nhigh = 0;
  double pixelLength = 0, pixelHeight = 0, wavelength = 0, distance = 0;
  long sum = 0;
  std::vector<std::pair<long, int32_t>> high;
};

std::vector<PlateExpected> ReadPlateExpected() {
  std::vector<PlateExpected> all;
  std::ifstream in(kPck + "plate_expected.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    PlateExpected e;
    int count = 0;
    std::istringstream(line) >> e.file >> e.x >> e.y >> e.pixels >> e.nhigh >> e.pixelLength >>
        e.pixelHeight >> e.wavelength >> e.distance >> e.sum >> count;
    for (int i = 0; i < count && std::getline(in, line); i++) {
      long index = 0;
      int32_t value = 0;
      std::istringstream(line) >> index >> value;
      e.high.emplace_back(index, value);
    }
    all.push_back(e);
  }
  return all;
}

}  // namespace

// Image-plate files written by fabio: one little-endian without high pixels,
// one big-endian with eleven (two records, the second padded).
TEST(PlateFile, ReadsFilesWrittenByFabio) {
  const std::vector<PlateExpected> all = ReadPlateExpected();
  ASSERT_EQ(all.size(), 2u);
  for (const PlateExpected &e : all) {
    SCOPED_TRACE(e.file);
    Mar3xx m;
    std::vector<short> img;
    ASSERT_TRUE(m.get_pck(kPck + e.file, img));
    // The same bytes from a stream read alike.
    const std::string bytes = ReadAll(kPck + e.file);
    Mar3xx fromStream;
    std::vector<short> again;
    EXPECT_EQ(ReadFromMemory(bytes.data(), bytes.size(),
                             [&](FILE *f) { return fromStream.readPlate(f, again) ? 0 : 1; }),
              0);
    EXPECT_EQ(again, img);
    EXPECT_EQ(m.X, e.x);
    EXPECT_EQ(m.Y, e.y);
    const Mar3xx::PlateHeader &h = m.plateHeader();
    EXPECT_EQ(h.bigEndian, e.file.find("_be_") != std::string::npos);
    EXPECT_EQ(h.side, e.x);
    EXPECT_EQ(h.pixels, e.pixels);
    EXPECT_EQ(h.nhigh, e.nhigh);
    EXPECT_EQ(h.format, 1);  // packed
    EXPECT_NEAR(h.pixelLength, e.pixelLength, 1e-9);
    EXPECT_NEAR(h.pixelHeight, e.pixelHeight, 1e-9);
    EXPECT_NEAR(h.wavelength, e.wavelength, 1e-6);
    EXPECT_NEAR(h.distance, e.distance, 1e-3);
    EXPECT_EQ(m.getHintr(), (e.nhigh + 7) / 8);
    EXPECT_EQ(m.highPixels(), e.high);
    // The pixels: the test image, with the high pixels held at 0xFFFF in the
    // stream.
    std::vector<short> want = FixtureImage(e.x, e.y);
    for (const auto &p : e.high) want[p.first] = -1;
    long sum = 0;
    for (short p : want) sum += static_cast<uint16_t>(p);
    ASSERT_EQ(sum, e.sum) << "the C++ copy of the test image drifted";
    EXPECT_EQ(img, want);
  }
}

TEST(PlateFile, DamagedFilesAreRefusedAndLeaveNothing) {
  const std::string le = ReadAll(kPck + "plate_le_96.mar");
  const std::string be = ReadAll(kPck + "plate_be_high.mar");
  ASSERT_GT(le.size(), 4200u);
  ASSERT_GT(be.size(), 4300u);
  auto set_word = [](std::string s, int k, uint32_t v, bool bigEndian) {
    for (int b = 0; b < 4; b++)
      s[4 * k + b] = static_cast<char>(bigEndian ? v >> (24 - 8 * b) : v >> (8 * b));
    return s;
  };
  auto replace = [](std::string s, const std::string &from, const std::string &to) {
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  const size_t records = 4096, line = be.find("CCP4");
  const struct {
    const char *what;
    std::string data;
  } cases[] = {
      {"empty", ""},
      {"cut in the binary words", le.substr(0, 40)},
      {"cut in the header text", le.substr(0, 3000)},
      {"cut in the high-pixel records", be.substr(0, records + 70)},
      {"cut in the header line", be.substr(0, line + 10)},
      {"cut in the stream", le.substr(0, le.size() - 40)},
      {"no byte-order mark", set_word(le, 0, 1235, false)},
      {"side 0", set_word(le, 1, 0, false)},
      {"negative side", set_word(le, 1, 0xFFFFFFF0u, false)},
      {"side other than the line's X", set_word(le, 1, 95, false)},
      {"more high pixels than the file holds", set_word(be, 2, 0x7FFFFFFF, true)},
      {"negative high-pixel count", set_word(be, 2, 0xFFFFFFFFu, true)},
      {"high pixel 0 (numbers start at 1)", set_word(be, 1024 + 0, 0, true)},
      {"high pixel past the image", set_word(be, 1024 + 2, 64 * 64 + 1, true)},
      {"no stream header line", replace(le, "CCP4 packed", "CCP5 packed")},
      {"row count 0 in the line", replace(le, "Y: 0096", "Y: 0000")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Mar3xx m;
    std::vector<short> img(5, 1);
    EXPECT_FALSE(m.get_pck(c.data.data(), static_cast<long>(c.data.size()), img));
    EXPECT_TRUE(img.empty());
    EXPECT_TRUE(m.highPixels().empty());
  }
  // The good files read; a pixel limit below their size refuses them.
  Mar3xx m;
  std::vector<short> img;
  EXPECT_TRUE(m.get_pck(be.data(), static_cast<long>(be.size()), img));
  EXPECT_FALSE(m.get_pck(be.data(), static_cast<long>(be.size()), img, 64 * 64 - 1));
  EXPECT_TRUE(m.highPixels().empty());
  EXPECT_FALSE(m.get_pck(kPck + "no_such_file.mar", img));
  // The byte source: -1 at and past the end, the byte otherwise.
  long pos = 0;
  const char two[2] = {'\xfe', 'a'};
  EXPECT_EQ(Mar3xx::getSpill(two, 2, pos), 0xFE);
  EXPECT_EQ(Mar3xx::getSpill(two, 2, pos), 'a');
  EXPECT_EQ(Mar3xx::getSpill(two, 2, pos), -1);
  EXPECT_EQ(pos, 2);
}
