// The number scanner of the grid and structure readers: numbers cut inside
// or run into words are no numbers, and single-precision values must be
// finite; packed columns ("-1.5E-01-2.0E+00") still read.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/util/TextScanner.h"

namespace {

// The floats read from `text` until the first that does not read, and
// whether the whole text was used.
std::string FloatsOf(const std::string &text, bool *allRead) {
  FILE *f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  TextScanner s(f);
  std::string out;
  float v;
  while (s.Number(v)) {
    char word[32];
    std::snprintf(word, sizeof word, "%g;", v);
    out += word;
  }
  *allRead = s.AtEnd();
  std::fclose(f);
  return out;
}

TEST(TextScanner, CutNumbersAndValuesOutOfRangeAreNoNumbers) {
  const struct {
    const char *text, *read;
    bool all;
  } cases[] = {
      {"1.5 -2.5e-1\n3\n", "1.5;-0.25;3;", true},
      {"-1.5E-01-2.0E+00 3.0E+00", "-0.15;-2;3;", true},  // packed columns
      // Cut inside the exponent: once read as 1.25.
      {"1 1.25e", "1;", false},
      {"1 1.25e-", "1;", false},
      {"1 2.5x 3", "1;", false},
      {"1 2.5.5", "1;", false},
      // Not finite in single precision: once stored as nan or infinity.
      {"1 nan 2", "1;", false},
      {"1 1e308 2", "1;", false},
      {"1 -inf", "1;", false},
      {"1 +-2", "1;", false},
      {"1 0x1p2", "1;", false},
      // A decimal comma: no 0 followed by 5, nor 89 followed by 136.
      {"1 0,5 2", "1;", false},
      {"1 89,136", "1;", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    bool all = false;
    EXPECT_EQ(FloatsOf(c.text, &all), c.read);
    EXPECT_EQ(all, c.all);
  }
  // Beyond the range of a double whichever way its exponent points: a
  // value of 10^350 written with a negative exponent is no 0, and one of
  // 10^-350 with a positive exponent is 0.
  bool all = false;
  EXPECT_EQ(FloatsOf("1 1" + std::string(400, '0') + "e-50 2", &all), "1;");
  EXPECT_FALSE(all);
  EXPECT_EQ(FloatsOf("1 0." + std::string(400, '0') + "1e50 2", &all), "1;0;2;");
  EXPECT_TRUE(all);
}

}  // namespace

namespace {

FILE *FileOf(const std::string &text) {
  FILE *f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  return f;
}

// A UTF-8 byte-order mark before the first line is passed over, by lines
// and by numbers alike; the same bytes later in the text stay.
TEST(TextScanner, ByteOrderMarkAtTheStartIsPassedOver) {
  FILE *f = FileOf("\xEF\xBB\xBF" "2\r\nline\r\n\xEF\xBB\xBF");
  TextScanner s(f);
  long n = 0;
  ASSERT_TRUE(s.Integer(n));
  EXPECT_EQ(n, 2);
  std::string line;
  s.SkipLine();
  ASSERT_TRUE(s.Line(line));
  EXPECT_EQ(line, "line");
  EXPECT_EQ(s.LastLineNumber(), 2);
  ASSERT_TRUE(s.Line(line));
  EXPECT_EQ(line, "\xEF\xBB\xBF");
  EXPECT_EQ(s.LastLineNumber(), 3);
  std::fclose(f);
  f = FileOf("\xEF\xBB" "x\n");
  TextScanner t(f);
  ASSERT_TRUE(t.Line(line));
  EXPECT_EQ(line, "\xEF\xBB" "x");
  std::fclose(f);
}

// Line numbers for messages, counted the same for every kind of line end,
// and from wherever the scanner started.
TEST(TextScanner, LineNumbersOfWhatWasRead) {
  for (const char *end : {"\n", "\r\n", "\r"}) {
    std::string text;
    for (const char *l : {"a", "", "1 2 3", "d"}) text += std::string(l) + end;
    FILE *f = FileOf(text);
    TextScanner s(f);
    std::string line;
    for (long k = 1; k <= 4; k++) {
      ASSERT_TRUE(s.Line(line));
      EXPECT_EQ(s.LastLineNumber(), k) << k;
    }
    EXPECT_EQ(s.LineNumberAt(0), 1);
    std::fclose(f);
  }
}

}  // namespace
