#include "core/util/TextFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/util/StrToken.h"

namespace {

FILE *FromBytes(const std::string &bytes) {
  FILE *f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  return f;
}

std::vector<std::string> AllLines(const std::string &bytes) {
  FILE *f = FromBytes(bytes);
  std::vector<std::string> lines;
  std::string line;
  while (more_lines(f)) {
    get_line(line, f);
    lines.push_back(line);
  }
  std::fclose(f);
  return lines;
}

TEST(LineReader, AcceptsLfCrAndCrLfEndings) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"a\n\rb", {"a", "", "b"}},  // LF CR is two endings
      {"a\r\n\r\nb\n", {"a", "", "b"}},
      {"\r", {""}},
      {"", {}},
  };
  for (const auto &c : cases) EXPECT_EQ(AllLines(c.bytes), c.lines) << c.bytes;
}

// A UTF-8 byte-order mark is no part of the first line; the same bytes
// anywhere else, or a mark that is not whole, stay.
TEST(LineReader, ByteOrderMarkAtTheStartIsPassedOver) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"\xEF\xBB\xBF" "a\r\nb", {"a", "b"}},
      {"\xEF\xBB\xBF" "\rb", {"", "b"}},
      {"\xEF\xBB\xBF", {""}},
      {"a\n\xEF\xBB\xBF" "b", {"a", "\xEF\xBB\xBF" "b"}},
      {"\xEF\xBB" "a", {"\xEF\xBB" "a"}},
      {"\xEF" "a", {"\xEF" "a"}},
  };
  for (const auto &c : cases) EXPECT_EQ(AllLines(c.bytes), c.lines) << c.bytes;
  FILE *f = FromBytes("\xEF\xBB\xBF" "abc\n");
  char buf[8];
  EXPECT_STREQ(get_line(buf, 8, f), "abc");
  std::fclose(f);
  // For readers that do not start with a line reader.
  f = FromBytes("\xEF\xBB\xBF" "12 x");
  EXPECT_TRUE(SkipByteOrderMark(f));
  int n = 0;
  EXPECT_EQ(std::fscanf(f, "%d", &n), 1);
  EXPECT_EQ(n, 12);
  EXPECT_FALSE(SkipByteOrderMark(f));  // not at the start
  std::fclose(f);
  f = FromBytes("\xEF\xBB" "x");
  EXPECT_FALSE(SkipByteOrderMark(f));
  EXPECT_EQ(std::ftell(f), 0);
  std::fclose(f);
}

// The number of the line a reader has just read, for its messages, with
// every kind of line end; the read position stays.
TEST(LineReader, LineNumbersOfWhatWasRead) {
  for (const char *end : {"\n", "\r\n", "\r"}) {
    std::string bytes;
    for (const char *l : {"one", "", "three", "four"}) bytes += std::string(l) + end;
    FILE *f = FromBytes(bytes);
    std::string line;
    for (long k = 1; k <= 4; k++) {
      get_line(line, f);
      const long at = std::ftell(f);
      EXPECT_EQ(LastLineNumber(f), k) << k;
      EXPECT_EQ(std::ftell(f), at);
    }
    EXPECT_EQ(LineNumberAt(f, 0), 1);  // the first line holds the first byte
    EXPECT_EQ(LineNumberAt(f, 2), 1);
    EXPECT_EQ(LineNumberAt(f, 3 + (long)std::strlen(end)), 1);  // where line 1 ends
    std::fclose(f);
  }
  FILE *f = FromBytes("a\nlast");
  std::string line;
  get_line(line, f);
  get_line(line, f);
  EXPECT_EQ(LastLineNumber(f), 2);  // a last line without its end
  std::fclose(f);
}

TEST(LineReader, FixedBufferDropsTheRestOfALongLine) {
  FILE *f = FromBytes("abcdef\r\nxy\n");
  char buf[4];
  EXPECT_STREQ(get_line(buf, 4, f), "abc");
  EXPECT_STREQ(get_line(buf, 4, f), "xy");
  EXPECT_STREQ(get_line(buf, 4, f), "");  // end of file: empty at once
  std::fclose(f);
}

TEST(LineReader, SkipLines) {
  FILE *f = FromBytes("1\n2\r\n3\r4\n");
  skipLines(f, 3);
  std::string line;
  get_line(line, f);
  EXPECT_EQ(line, "4");
  std::fclose(f);
}

TEST(TextUtilities, CheckVersion) {
  EXPECT_EQ(CheckVersion("2.9.0", 2, 10, 0), -1);
  EXPECT_EQ(CheckVersion("3.1", 3, 1, 0), 0);
  EXPECT_EQ(CheckVersion("3.1.1", 3, 1, 0), 1);
  EXPECT_EQ(CheckVersion("", 0, 0, 1), -1);
}

TEST(TextUtilities, Strcspns) {
  EXPECT_EQ(strcspns("abc", "x"), 0u);   // a single absent character gives 0
  EXPECT_EQ(strcspns("abc", "xy"), 3u);
  EXPECT_EQ(strcspns("abc", "c"), 2u);
}

TEST(TextUtilities, Up2LoStopsAtTheFirstStopCharacter) {
  char s[] = "FeO(OH)x";
  Up2Lo(s, "(");
  EXPECT_STREQ(s, "feo(OH)x");
  char t[] = "ABC";
  Up2Lo(t);
  EXPECT_STREQ(t, "abc");
}

TEST(TextUtilities, ValueAndEsd) {
  struct Case {
    const char *text;
    double value, esd;
  } cases[] = {
      {"1.234(5)", 1.234, 0.005},
      {"0.25(12) rest", 0.25, 0.12},
      {"12(3)", 12, 3},
      {"1/3", 1.0 / 3.0, 0},
      {"-0.5", -0.5, 0},
      {"2/0", 2, 0},  // a zero denominator gives no fraction
      {"", 0, 0},
      // The uncertainty counts in the last decimal of the mantissa and
      // follows the exponent; exponent characters are no decimals.
      {"1.5e3(2)", 1500, 200},
      {"1.5E+3(2)", 1500, 200},
      {"1.5e-3(2)", 0.0015, 0.0002},
      {"2.25e1(15)", 22.5, 1.5},
      {"12e2(3)", 1200, 300},
  };
  for (const auto &c : cases) {
    double v, e;
    getValueAndEsd(c.text, v, e);
    EXPECT_NEAR(v, c.value, 1e-12) << c.text;
    EXPECT_NEAR(e, c.esd, 1e-12) << c.text;
  }
  float fv, fe;
  getValueAndEsd("5.4307(2)", fv, fe);
  EXPECT_FLOAT_EQ(fv, 5.4307f);
  EXPECT_FLOAT_EQ(fe, 0.0002f);
}

TEST(TextUtilities, ByteOrder) {
  const char data[] = {0, 1, 0, 0, 2, 0, 0, 0};
  EXPECT_EQ(byte2value(0).getInt(data, 1), 0x02000001u);
  EXPECT_EQ(byte2value(1).getInt(data, 1), 0x01000002u);
  EXPECT_EQ(byte2value(7).getInt(data, 1), 0u);
  EXPECT_EQ(byte2value(0).getFloat(data, 4), 2.0f);  // numeric, not bit-cast
}

TEST(Tokenizer, SplitsAndLeavesTheTextUnchanged) {
  char text[] = "  a,b ,,c";
  const std::string before = text;
  StrToken tok(text, " ,");
  std::vector<std::string> got;
  while (char *t = tok.nextToken()) got.push_back(t);
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(tok.nextToken(), nullptr);
  EXPECT_EQ(std::string(text), before);
}

TEST(Tokenizer, PermanentCutsStayInTheText) {
  char text[] = "x y";
  StrToken tok(text, " ");
  tok.splitParmanently(true);
  EXPECT_STREQ(tok.nextToken(), "x");
  EXPECT_STREQ(tok.nextToken(), "y");
  EXPECT_EQ(text[1], '\0');
}

TEST(Tokenizer, NewTokenRestoresTheOldText) {
  char a[] = "p q", b[] = "r;s";
  StrToken tok(a, " ");
  EXPECT_STREQ(tok.nextToken(), "p");
  EXPECT_STREQ(tok.newToken(b, ";"), "r");
  EXPECT_STREQ(a, "p q");
  EXPECT_STREQ(tok.nextToken(), "s");
  char empty[] = "";
  EXPECT_EQ(tok.newToken(empty, nullptr), nullptr);
}

TEST(Tokenizer, FindNextWordSkipsBlankAndCommentLinesAndEnds) {
  FILE *f = FromBytes("# header\n\n  a b\n   # note\r\nc\n");
  char buf[64] = "";
  StrToken tok(buf, " \t");
  std::vector<std::string> words;
  while (char *w = tok.findNextWord(f, buf, sizeof buf, "#")) {
    words.push_back(w);
    ASSERT_LT(words.size(), 10u) << "the reader must end at the end of the file";
  }
  EXPECT_EQ(words, (std::vector<std::string>{"a", "b", "c"}));
  std::fclose(f);
}

// Decimal numbers beyond the range come back as they read (the header says
// so); words that only the C conversions read begin no number.
TEST(TextUtilities, ValueAndEsdPassesNonFiniteValuesOn) {
  double v, e;
  EXPECT_EQ(getValueAndEsd("1e400", v, e), 1);
  EXPECT_TRUE(std::isinf(v));
  for (const char *word : {"nan(5)", "inf", "0x1p2", "0x1p2(3)", "-0x1/2", "infinity(1)"}) {
    v = e = 9.0;
    EXPECT_EQ(getValueAndEsd(word, v, e), 0) << word;
    EXPECT_EQ(v, 0.0) << word;
    EXPECT_EQ(e, 0.0) << word;
  }
  EXPECT_EQ(getValueAndEsd("1/0x2", v, e), 2);  // "0" of the denominator: no fraction
  EXPECT_EQ(v, 1.0);
}

// An exponent of hundreds of digits once overflowed the power of ten of
// the uncertainty (undefined behaviour; in practice an infinite
// uncertainty of a value 0). It is read saturated: the value is 0 or
// infinite as strtod gives it, the uncertainty 0 or infinite with it.
TEST(TextUtilities, ValueAndEsdReadsAnExponentOfAnyLength) {
  const std::string digits(400, '9');
  double v = 9.0, e = 9.0;
  EXPECT_EQ(getValueAndEsd(("1.5e-" + digits + "(2)").c_str(), v, e), 2);
  EXPECT_EQ(v, 0.0);
  EXPECT_EQ(e, 0.0);
  EXPECT_EQ(getValueAndEsd(("1.5e+" + digits + "(2)").c_str(), v, e), 2);
  EXPECT_TRUE(std::isinf(v));
  EXPECT_TRUE(std::isinf(e));
  EXPECT_EQ(getValueAndEsd(("1.5e-" + std::string(400, '0') + "3(2)").c_str(), v, e), 2);
  EXPECT_DOUBLE_EQ(v, 0.0015);
  EXPECT_NEAR(e, 0.0002, 1e-15);
  // 19 digits overflow a long as well.
  EXPECT_EQ(getValueAndEsd("1.25e-9223372036854775808(4)", v, e), 2);
  EXPECT_EQ(e, 0.0);
  float fv, fe;
  EXPECT_EQ(getValueAndEsd(("2.5e-" + digits + "(1)").c_str(), fv, fe), 2);
  EXPECT_EQ(fe, 0.0f);
}

// A buffer of size 0 cannot take a line, and a size beyond the line
// reader's int count once wrapped to a negative one: both read nothing
// and never passed a blank or comment line.
TEST(Tokenizer, FindNextWordEndsWhateverTheBufferSize) {
  for (unsigned long size : {0ul, 1ul, 2147483648ul, 4294967296ul}) {
    FILE *f = FromBytes("\n# c\nword more\n");
    std::vector<char> storage(64, '\0');
    StrToken tok(storage.data(), " ");
    std::vector<std::string> words;
    // The buffer really holds 64 bytes; the large sizes promise more, which
    // a line of this file never needs.
    while (char *w = tok.findNextWord(f, storage.data(), size, "#")) {
      words.push_back(w);
      ASSERT_LT(words.size(), 10u) << size;
    }
    if (size >= 2)
      EXPECT_EQ(words, (std::vector<std::string>{"word", "more"})) << size;
    else
      EXPECT_TRUE(words.empty()) << size;
    std::fclose(f);
  }
}

TEST(Tokenizer, FindNextWordReadsOnPastALineOfDelimitersOnly) {
  // A line holding nothing but delimiters has no word; it must not end the
  // reading as if the file were over.
  FILE *f = FromBytes("a\n,,\nb\n");
  char buf[64] = "";
  StrToken tok(buf, " ,");
  std::vector<std::string> words;
  while (char *w = tok.findNextWord(f, buf, sizeof buf, "#")) {
    words.push_back(w);
    ASSERT_LT(words.size(), 10u);
  }
  EXPECT_EQ(words, (std::vector<std::string>{"a", "b"}));
  std::fclose(f);
}

}  // namespace
