// Which words of a line stand where numbers belong and are no numbers.
#include <gtest/gtest.h>

#include <string>

#include "core/util/NumberWords.h"
#include "support/NumberWordCases.h"

TEST(NumberWords, WordsWhereNumbersBelong) {
  const struct {
    const char *line, *kinds;
    bool ok;
    const char *bad;
  } cases[] = {
      {"  1 Na Na1 1.0 0.5 -0.25 1e-3 4a m-3m", "nwwnnnnm", true, ""},
      {"  1 Na Na1 1.0 abc 0 0 4a", "nwwnnnnm", false, "abc"},
      {"  1 Na Na1 1.0 0.5x 0 0 4a", "nwwnnnnm", false, "0.5x"},
      {"  1 Na Na1 1.0 0 0 0 a4", "nwwnnnnm", false, "a4"},
      {"5.64 5.64", "nnnnnn", true, ""},          // missing words are not checked
      {"5.64 5.64 5.64 x y z", "nnn", true, ""},  // nor words beyond the kinds
      {"-1E+05 +.5 1. 007", "nnnn", true, ""},
      // Only decimal numbers: no hexadecimal, infinity or NaN.
      {"1 0x1p3", "nn", false, "0x1p3"},
      {"nan 1", "nn", false, "nan"},
      {"1 2 -inf", "*", false, "-inf"},
      {"  1 Na Na1 1.0 0 0 0 0x4a", "nwwnnnnm", false, "0x4a"},
      {"  1 Na Na1 1.0 0 0 0 inf", "nwwnnnnm", false, "inf"},
      {"\t2\t1 P 1\r", "nn", true, ""},
      {"", "nnn", true, ""},
      {"1 2 3 4 5 6 7 8 9 10 11 x", "*", false, "x"},
      {"1 2 3 4 5 6 7 8 9 10 11 12", "*", true, ""},
      {"MODEL 2 1 -", "w*", false, "-"},
      {"1 .", "nn", false, "."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    std::string bad;
    EXPECT_EQ(WordsAreNumbers(c.line, c.kinds, &bad), c.ok);
    EXPECT_EQ(bad, c.bad);
  }
  EXPECT_TRUE(IsNumberWord("12"));
  EXPECT_FALSE(IsNumberWord(""));
  EXPECT_FALSE(IsNumberWord(" 12"));
}

// The one rule of every text reader: each word of the table alone, as the
// word checks, the damaged-number test and the reading see it.
TEST(NumberWords, DecimalNumbersOnly) {
  for (const NumberWordCase &c : kNumberWordCases) {
    SCOPED_TRACE(c.word);
    const std::string word = c.word;
    EXPECT_EQ(IsNumberWord(word), c.number);
    EXPECT_EQ(IsDecimalNumber(word.data(), word.size()), c.number);
    EXPECT_EQ(WordsAreNumbers(("1 " + word).c_str(), "nn"), c.number);
    EXPECT_EQ(IsDamagedNumber(word.data(), word.size()), !c.number);
    EXPECT_EQ(StartsDamagedNumber(word.c_str()), !c.number);
    double v = -99.0;
    const size_t n = ReadDecimalNumber(word.c_str(), v);
    if (c.number) {
      EXPECT_EQ(n, word.size());
      EXPECT_DOUBLE_EQ(v, c.value);
    } else {
      EXPECT_LT(n, word.size());  // at most the "0" of "0x1p2"
    }
  }
  // Text after a number is no part of it, and a bound ends the number.
  double v = 0.0;
  EXPECT_EQ(ReadDecimalNumber("1.5(2)", v), 3u);
  EXPECT_FALSE(StartsDamagedNumber("1.5(2)"));
  EXPECT_FALSE(StartsDamagedNumber("4a"));
  EXPECT_FALSE(StartsDamagedNumber("Si"));
  const char text[] = "12345";
  EXPECT_EQ(ReadDecimalNumber(text, v, text + 2), 2u);
  EXPECT_EQ(v, 12.0);
  EXPECT_EQ(DecimalNumberLength("1e"), 1u);
  EXPECT_EQ(DecimalNumberLength("1e+"), 1u);
  EXPECT_EQ(DecimalNumberLength("."), 0u);
  EXPECT_EQ(DecimalNumberLength("-.e1"), 0u);
  EXPECT_FALSE(IsDamagedNumber("abc", 3));
}
