// The codec's 16-bit word form and its two simple grid files: the text file
// of all values and the file of one 16-bit word per value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/util/TextSource.h"
#include "core/volume/EncodeXyz.h"
#include "support/TempDir.h"

namespace {

const float kCell[6] = {3.5f, 4.25f, 12.0f, 90.0f, 90.0f, 120.0f};
const int kCounts[3] = {4, 3, 5};

std::vector<float> Values() {
  std::vector<float> v;
  for (int i = 0; i < 60; i++) v.push_back(static_cast<float>(std::sin(i * 0.7) * 12.5 - 3.0));
  return v;
}

std::string ReadAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(EncodedGrid, WordFormAndByteOrder) {
  struct Case {
    uint32_t code;
    uint16_t word;
    uint32_t back;
  };
  const Case cases[] = {
      {0, 0, 0},
      {32767, 32767, 32767},
      {32768, 0xFBFF, 32768},
      {32768 + 31, 0xFBFF, 32768},             // five low bits lost
      {(1u << 20) - 32, 0x8000, (1u << 20) - 32},  // the largest code kept
      {1u << 20, 0x7FFF, 32767},               // 2^20 no longer sets the top bit
  };
  for (const Case &c : cases) {
    EXPECT_EQ(EncodeXyz::encode(c.code), c.word) << c.code;
    EXPECT_EQ(EncodeXyz::decode(c.word), c.back) << c.code;
  }
  EXPECT_EQ(EncodeXyz::byteoinv(0x1234), 0x3412);
  EXPECT_EQ(EncodeXyz::byteoinv4(0x12345678u), 0x78563412u);
}

TEST(EncodedGrid, CodecWidthsAndRanges) {
  EncodeXyz c;
  EXPECT_EQ(c.getMaxint(), 0xFFFFFFFFu);
  EXPECT_EQ(EncodeXyz(1).getNbits(), 31);
  EXPECT_EQ(EncodeXyz(24, 1).getMaxint(), 0xFFFFFFu);
  EXPECT_EQ(EncodeXyz::getMaxint(20), 0xFFFFFu);
  EXPECT_EQ(EncodeXyz::getMaxint(28), 0xFFFFFFFu);
  EXPECT_FALSE(c.setNbits(16));  // refused, nothing changed
  EXPECT_EQ(c.getNbits(), 32);
  // Direct conversion: maxint is the range truncated, one code per unit.
  c.setdminmax(-2.0f, 7.9f);
  EXPECT_EQ(c.getMaxint(), 9u);
  EXPECT_EQ(c.code(7.9f), 9u);
  // Flat and sub-unit ranges give code 0 for everything and decode to dmin
  // (no infinite scale, no division by zero).
  EncodeXyz scaled(20, 1);
  scaled.setdminmax(5.0f, 5.0f);
  EXPECT_EQ(scaled.code(5.0f), 0u);
  EXPECT_EQ(scaled.descale(0.0f), 5.0f);
  c.setdminmax(0.25f, 0.75f);
  EXPECT_EQ(c.getMaxint(), 0u);
  EXPECT_EQ(c.descale(7.0f), 0.25f);
  EXPECT_EQ(c.descale(7u), 0.25f);
}

TEST(EncodedGrid, TextFileRoundTripsWithinItsSixDigits) {
  TempDir dir;
  const std::vector<float> v = Values();
  EncodeXyz out;
  const std::string path = dir / "grid.txt";
  ASSERT_EQ(out.dxyzascout(v.data(), kCounts, kCell, path), 0);
  const std::string text = ReadAll(path);
  EXPECT_EQ(text.substr(0, 5), "cell\n");
  EXPECT_NE(text.find("\n4 3 5    3.50000    4.25000   12.00000\n"), std::string::npos);
  EXPECT_NE(text.back(), '\n');  // no line end after the last value
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4 + 60 / 5 - 1);

  EncodeXyz in;
  std::vector<float> back;
  int counts[3];
  float cell[6];
  ASSERT_EQ(in.dxyzascin(back, counts, cell, path), 0);
  EXPECT_EQ(counts[2], 5);
  for (int k = 0; k < 6; k++) EXPECT_EQ(cell[k], kCell[k]);
  ASSERT_EQ(back.size(), v.size());
  for (size_t i = 0; i < v.size(); i++) EXPECT_NEAR(back[i], v[i], 5e-6 * std::fabs(v[i]) + 1e-12);
  float mn = v[0], mx = v[0];
  for (float x : v) mn = std::min(mn, x), mx = std::max(mx, x);
  EXPECT_NEAR(in.getDmin(), mn, 1e-4);
  EXPECT_NEAR(in.getDmax(), mx, 1e-4);

  // A stream is read from where it stands: the header, then the values
  // from the same place again.
  const std::string prefix = "not part of the file\n", bytes = prefix + text;
  EncodeXyz fromMemory;
  std::vector<float> again;
  ASSERT_EQ(ReadFromMemory(bytes.data(), bytes.size(),
                           [&](FILE *file) {
                             if (std::fseek(file, (long)prefix.size(), SEEK_SET) != 0) return -9;
                             return fromMemory.dxyzascin(again, counts, cell, file);
                           }),
            0);
  EXPECT_EQ(again, back);
}

TEST(EncodedGrid, WordFileRoundTripsWithinItsCodes) {
  TempDir dir;
  const std::vector<float> v = Values();
  EncodeXyz out(20, 1);  // the reader must use the same width and mode
  const std::string path = dir / "grid.win";
  ASSERT_EQ(out.dxyzwinout(v.data(), kCounts, kCell, path), 0);
  const std::string b = ReadAll(path);
  ASSERT_EQ(b.size(), 148u + 2 * 60);
  EXPECT_EQ(b.substr(0, 10), std::string("1234\0     ", 10));
  EXPECT_EQ(b.substr(10, 39), " 3.50000e+00  4.25000e+00  1.20000e+01" + std::string(1, '\0'));
  char countText[40];
  std::snprintf(countText, sizeof countText, "%9d %9d %9d", 4, 3, 5);
  EXPECT_EQ(b.substr(90, 31), std::string(countText) + std::string("\0 ", 2));
  EXPECT_EQ(b[147], ' ');

  EncodeXyz in(20, 1);
  std::vector<float> back;
  int counts[3];
  float cell[6];
  ASSERT_EQ(in.dxyzwinin(back, counts, cell, path), 0);
  // The same bytes from memory read alike.
  EncodeXyz fromMemory(20, 1);
  std::vector<float> again;
  ASSERT_EQ(ReadFromMemory(b.data(), b.size(),
                           [&](FILE *file) { return fromMemory.dxyzwinin(again, counts, cell, file); }),
            0);
  EXPECT_EQ(again, back);
  EXPECT_EQ(counts[0], 4);
  EXPECT_EQ(cell[5], 120.0f);
  ASSERT_EQ(back.size(), v.size());
  // Codes of 32768 and more keep all but their five low bits, and the
  // header keeps dmin and dmax to six digits.
  const double step = 32.0 * (in.getDmax() - in.getDmin()) / 0xFFFFF;
  const double digits = 1e-5 * (std::fabs(in.getDmin()) + std::fabs(in.getDmax()));
  for (size_t i = 0; i < v.size(); i++) EXPECT_NEAR(back[i], v[i], step + digits) << i;
}

TEST(EncodedGrid, BadFilesAreRefusedAndLeaveTheValues) {
  TempDir dir;
  const std::vector<float> v = Values();
  EncodeXyz w(20, 1);
  const std::string win = dir / "grid.win";
  const std::string txt = dir / "grid.txt";
  ASSERT_EQ(w.dxyzwinout(v.data(), kCounts, kCell, win), 0);
  ASSERT_EQ(w.dxyzascout(v.data(), kCounts, kCell, txt), 0);
  const std::string wb = ReadAll(win), tb = ReadAll(txt);
  std::string bigCounts = wb;
  bigCounts.replace(90, 29, "   100000    100000    100000");
  std::string zeroCount = wb;
  zeroCount.replace(90, 9, "        0");
  struct Case {
    const char *what;
    std::string bytes;
    bool word;
  };
  const Case cases[] = {
      {"word file cut short", wb.substr(0, 200), true},
      {"word file header only", wb.substr(0, 100), true},
      {"word file counts beyond the limit", bigCounts, true},
      {"word file count 0", zeroCount, true},
      {"text file with a value missing", tb.substr(0, tb.rfind(' ', tb.size() - 2)), false},
      {"text file without counts", "cell\n1 1 1\n90 90 90\nnone\n", false},
      {"text file counts far beyond its values", "cell\n1 1 1\n90 90 90\n1000 1000 1000\n1 2 3",
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> values = {7.0f};
    int counts[3] = {0, 0, 0};
    float cell[6] = {};
    EncodeXyz r(20, 1);
    const int rc = ReadFromMemory(c.bytes.data(), c.bytes.size(), [&](FILE *file) {
      return c.word ? r.dxyzwinin(values, counts, cell, file) : r.dxyzascin(values, counts, cell, file);
    });
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(values, std::vector<float>{7.0f});
    EXPECT_EQ(counts[0], 0);
  }
  EncodeXyz r;
  std::vector<float> values;
  int counts[3];
  float cell[6];
  EXPECT_EQ(r.dxyzwinin(values, counts, cell, dir / "missing"), -3);
  EXPECT_EQ(r.dxyzascin(values, counts, cell, dir / "missing"), -3);
}
