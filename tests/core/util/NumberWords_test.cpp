// Which words of a line stand where numbers belong and are no numbers.
#include <gtest/gtest.h>

#include <cstring>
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
    EXPECT_EQ(IsNumberWord(word.data(), word.size()), c.number);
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

// Files of Fortran programs may write the exponent with "D": in the Fortran
// form such a word is one number with Fortran's value, in the plain form it
// is damaged. Text glued to a number is no number in either form.
TEST(NumberWords, FortranExponents) {
  const struct {
    const char *word;
    bool fortran;  // a number in the Fortran form
    double value;
  } cases[] = {
      {"1D-1", true, 0.1},    {"1d3", true, 1000.0},  {"-1.5D+02", true, -150.0}, {"2.5e1", true, 25.0},
      {".5d0", true, 0.5},    {"1D", false, 0.0},     {"1D+", false, 0.0},        {"1.2.3", false, 0.0},
      {"1D-1x", false, 0.0},  {"1Q2", false, 0.0},    {"D1", false, 0.0},         {"1d-1.5", false, 0.0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.word);
    const std::string w = c.word;
    EXPECT_EQ(IsNumberWord(w.data(), w.size(), NumberForm::kFortran), c.fortran);
    double v = -99.0;
    EXPECT_EQ(ReadNumberWord(w.data(), w.size(), v, NumberForm::kFortran), c.fortran);
    if (c.fortran) {
      EXPECT_DOUBLE_EQ(v, c.value);
    } else {
      EXPECT_EQ(v, -99.0);
    }
    // The plain form takes no D exponent, and sees a damaged number.
    const bool plain = w.find_first_of("dD") == std::string::npos && c.fortran;
    EXPECT_EQ(IsNumberWord(w.data(), w.size()), plain);
    EXPECT_EQ(IsDamagedNumber(w.data(), w.size()), !plain && w[0] != 'D');
  }
}

// Whole words only: an integer is digits alone, a value of a result file a
// number with at most its uncertainty or a denominator.
TEST(NumberWords, IntegerAndValueWords) {
  for (const char *w : {"4", "-12", "+3", "010"}) EXPECT_TRUE(IsIntegerWord(w, std::strlen(w))) << w;
  for (const char *w : {"", "-", "4.0", "4a", "0x8", "1e3", "1 2"}) EXPECT_FALSE(IsIntegerWord(w, std::strlen(w))) << w;
  for (const char *w : {"0.2624(12)", "1/8", "-2.000", "5(1)", "1e-3(2)"})
    EXPECT_TRUE(IsValueWord(w, std::strlen(w))) << w;
  for (const char *w : {"0.26x", "0.1.2", "1(2)x", "1()", "1(2", "1/8x", "1/", "(2)", "0x1p-3"})
    EXPECT_FALSE(IsValueWord(w, std::strlen(w))) << w;
  EXPECT_TRUE(WordsAreNumbers("3 4 5", "iii"));
  std::string bad;
  EXPECT_FALSE(WordsAreNumbers("3 4.0 5", "iii", &bad));
  EXPECT_EQ(bad, "4.0");
}
