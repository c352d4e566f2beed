// Which words of a line stand where numbers belong and are no numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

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
// A damaged number is what strtod reads beyond the decimal number at the
// start of a text: every word built from the pieces below, with and without
// a sign, is judged as strtod judges it.
TEST(NumberWords, DamagedStartsAreThoseOfStrtod) {
  const char *const heads[] = {"", "+", "-", " ", " -"};
  const char *const bodies[] = {"0x", "0X", "0x1", "0xg", "0x.", "0x.8", "0x.g", "0xp1", "0X1P2", "00x1", "x1",
                                "inf", "INF", "iNfInItY", "in", "i", "nan", "NaN(7)", "na", "n", "1e", "1.5",
                                ".5", ".", "1x", "0", "", "Si", "e5", "1inf"};
  for (const char *head : heads)
    for (const char *body : bodies) {
      const std::string word = std::string(head) + body;
      SCOPED_TRACE(word);
      const char *p = word.c_str();
      while (*p == ' ') p++;
      char *end;
      std::strtod(p, &end);
      EXPECT_EQ(StartsDamagedNumber(word.c_str()), end != p + DecimalNumberLength(p));
    }
}

// Float and int fields take the numbers of their range: one beyond it is
// no value of the field, never an infinity or the low bits of a long.
TEST(NumberWords, FloatAndIntFieldsTakeTheirRange) {
  const struct {
    const char *word;
    bool isFloat;
  } floats[] = {{"1.5", true}, {"-3.4e38", true}, {"1e-50", true}, {"3.5e38", false}, {"-1e39", false},
                {"1.5x", false}};
  for (const auto &c : floats) {
    SCOPED_TRACE(c.word);
    float f = -99.0f;
    EXPECT_EQ(ReadNumberWord(c.word, std::strlen(c.word), f), c.isFloat);
    if (c.isFloat) EXPECT_EQ(f, static_cast<float>(std::strtod(c.word, nullptr)));
    else EXPECT_EQ(f, -99.0f);
  }
  const struct {
    const char *word;
    bool isInt;
  } ints[] = {{"2147483647", true}, {"-2147483648", true}, {"2147483648", false}, {"-2147483649", false},
              {"12.0", false}};
  for (const auto &c : ints) {
    SCOPED_TRACE(c.word);
    int i = -99;
    EXPECT_EQ(ReadIntegerWord(c.word, std::strlen(c.word), i), c.isInt);
    if (c.isInt) EXPECT_EQ(i, std::strtol(c.word, nullptr, 10));
    else EXPECT_EQ(i, -99);
  }
}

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

namespace {

// Words of every shape a converter gets wrong at its edges: exact halves
// between two doubles, the ends of the normal and denormal ranges, values
// that round to infinity or to zero, exponents far beyond any range, more
// digits than any double holds, leading and trailing zeros, signs.
std::vector<std::string> EdgeWords() {
  std::vector<std::string> words = {
      "0", "-0", "+0", "-0.0e5", "0e999999999999999999", "-0e-99999999999", "000.000", ".0",
      "1", "-1", "+1.5", "0.1", "0.2", "0.3", "1.", ".5", "0.99995", "9.9999999999999999e22",
      // 2^53 and the halves around it: ties to even.
      "9007199254740992", "9007199254740993", "9007199254740994", "9007199254740995",
      "9007199254740993.0000000000000000000000000000000000001", "9007199254740992.9999999999",
      "1e22", "1e23", "8.589973e9", "123456789012345678901234567890",
      // The normal range's ends and the denormals.
      "2.2250738585072014e-308", "2.2250738585072011e-308", "2.2250738585072012e-308",
      "4.9406564584124654e-324", "2.4703282292062328e-324", "2.4703282292062327e-324",
      "2.4703282292062327208828439643411068618252990130716238221279284125033775363510437593264991818"
      "08e-324",
      "1e-320", "-1e-320", "3e-324", "1e-324", "1e-330", "-1e-400", "1e-99999999999999",
      "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308",
      "179769313486231580793728971405301e276", "1e308", "1e309", "-1e309", "1e400",
      "1e99999999999999999999", "-12345e99999999",
      // Digits far from the exponent's side.
      "0.000000000000000000000000000000000000000000000000000000000000000000000001e72",
      "100000000000000000000000000000000000000000000000000000000000000000000000e-72",
      "0000000000000000000000000000001.25", "1.2500000000000000000000000000000000000",
      "1.00000000000000011102230246251565404236316680908203125",   // 1 + half an ulp: even, 1
      "1.000000000000000111022302462515654042363166809082031251",  // just above the half
      "0.1000000000000000055511151231257827021181583404541015625",
      "3.14159265358979323846264338327950288419716939937510582097494459230781640628620899863",
      "1e-5", "1E+05", "7.0E-10", "1.23456789012E-11", "-9.87654321098E+02",
  };
  // Many digits: 800 of them, the last one deciding a tie.
  std::string longer = "4.";
  longer.append(798, '9');
  words.push_back(longer);
  words.push_back(longer + "e-300");
  words.push_back("0." + std::string(400, '0') + "1e400");
  words.push_back("1" + std::string(310, '0'));
  words.push_back("1" + std::string(308, '0'));
  // Out of range whichever way the exponent's sign points.
  words.push_back("1" + std::string(400, '0') + "e-50");
  words.push_back("-0." + std::string(400, '0') + "1e-10");
  words.push_back("0." + std::string(400, '0') + "1e80");
  words.push_back("0." + std::string(20, '0') + "1e330");
  return words;
}

// A random decimal number: a sign, up to 40 digits with a point anywhere,
// and perhaps an exponent over the whole range of a double and beyond.
std::string RandomWord(std::mt19937_64 &rng) {
  std::string w;
  const unsigned shape = static_cast<unsigned>(rng() % 8);
  if (shape == 0) w += '-';
  if (shape == 1) w += '+';
  const int digits = 1 + static_cast<int>(rng() % (rng() % 4 == 0 ? 40 : 17));
  const int point = static_cast<int>(rng() % static_cast<uint64_t>(digits + 2)) - 1;
  for (int k = 0; k < digits; k++) {
    if (k == point) w += '.';
    w += static_cast<char>('0' + rng() % 10);
  }
  if (point == digits) w += '.';
  if (rng() % 3 != 0) {
    w += rng() % 2 ? 'e' : 'E';
    const unsigned sign = static_cast<unsigned>(rng() % 3);
    if (sign == 1) w += '-';
    if (sign == 2) w += '+';
    w += std::to_string(rng() % (rng() % 4 == 0 ? 400 : 40));
  }
  return w;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// The value read is strtod's, bit for bit (the sign of zero too), for
// every word: the edge cases, and many random ones. Each word is read
// whole, bounded by the word's end with more digits beyond it, and in
// the Fortran form with a "D" exponent.
TEST(NumberWords, ValuesAreThoseOfStrtod) {
  std::vector<std::string> words = EdgeWords();
  std::mt19937_64 rng(20261226);
  for (int k = 0; k < 200000; k++) words.push_back(RandomWord(rng));
  int mismatches = 0;
  for (const std::string &w : words) {
    if (mismatches > 10) break;
    const double expected = std::strtod(w.c_str(), nullptr);
    double v = -99.0;
    ASSERT_TRUE(ReadNumberWord(w.data(), w.size(), v)) << w;
    if (!SameBits(v, expected)) {
      ADD_FAILURE() << w << ": " << v << ", strtod " << expected;
      mismatches++;
      continue;
    }
    double unbounded = -99.0;
    EXPECT_EQ(ReadDecimalNumber(w.c_str(), unbounded), w.size()) << w;
    const std::string glued = w + "123";
    double bounded = -99.0;
    EXPECT_EQ(ReadDecimalNumber(glued.data(), bounded, glued.data() + w.size()), w.size()) << w;
    std::string fortran = w;
    const size_t e = fortran.find_first_of("eE");
    if (e != std::string::npos) fortran[e] = 'D';
    double fortranValue = -99.0;
    EXPECT_TRUE(ReadNumberWord(fortran.data(), fortran.size(), fortranValue, NumberForm::kFortran)) << fortran;
    if (!SameBits(unbounded, expected) || !SameBits(bounded, expected) || !SameBits(fortranValue, expected)) {
      ADD_FAILURE() << w << ": " << unbounded << ", " << bounded << ", " << fortranValue << ", strtod " << expected;
      mismatches++;
    }
  }
}
