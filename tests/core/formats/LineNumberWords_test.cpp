// The numbers of a line as the readers of simulation-code files and the
// records of database files take them: words between blanks and tabs, each
// a whole number, so that "0,5" (a decimal comma) or "1.5x" ends the list
// instead of giving 0 and 5, or 1.5.
#include <gtest/gtest.h>

#include <string>

#include "core/formats/DatabaseText.h"
#include "core/formats/StructureText.h"

namespace {

TEST(LineNumberWords, ScanNumbersStopsAtTheFirstWordThatIsNoWholeNumber) {
  const struct {
    const char *text;
    int count;  // numbers read of at most 4
  } cases[] = {
      {"0.25 0.5\t0.75", 3},   {"  1 2 3 4 5", 4},     {"0.25 0,764150 0.25", 1}, {"0,5", 0},
      {"6,249,999,872 0 0", 0}, {"1.0 2.0,3.0", 1},     {"1 2.5x 3", 1},           {"1 1e308", 1},
      {"1, 2, 3", 0},          {"", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    double v[4] = {-1, -1, -1, -1};
    EXPECT_EQ(structtext::ScanNumbers(c.text, v, 4), c.count);
    // Values after those read stay as they were.
    for (int k = c.count; k < 4; k++) EXPECT_EQ(v[k], -1);
  }
  std::string word;
  double v[3];
  EXPECT_EQ(structtext::ScanWordNumbers("Si 0.25 0,25 0.25", word, 64, v, 3), 1);
  EXPECT_EQ(word, "Si");
  EXPECT_EQ(structtext::ScanWordNumbers("Silicon 1 2 3", word, 4, v, 3), 3);
  EXPECT_EQ(word, "Sil");
  EXPECT_EQ(structtext::ScanWordNumbers(" \t", word, 64, v, 3), -1);
  std::string words[3];
  EXPECT_EQ(structtext::SplitWords("a,b 0,5\tc", words, 3), 3);
  EXPECT_EQ(words[1], "0,5");
  EXPECT_EQ(structtext::DamagedNumberWord("Si 0.25 0,25", 1, 2, word), 2);
  EXPECT_EQ(word, "0,25");
}

// A number of a fixed-column record is a whole word: what is glued to it
// makes it none, where the first number of the text once was taken.
TEST(LineNumberWords, NumberAtRefusesANumberWithTextGluedToIt) {
  const struct {
    const char *line;
    bool read;
    float value;
  } cases[] = {
      {"800      4.5937  0.0002", true, 4.5937f}, {"800      4.5937", true, 4.5937f},
      {"800      4.5937\r\n", true, 4.5937f},     {"800      1.5x 0.1", false, 0},
      {"800      0,5 0.1", false, 0},             {"800      0x1p2", false, 0},
      {"800      ", false, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    float v = -1;
    EXPECT_EQ(dbtext::NumberAt(c.line, 10, v), c.read);
    EXPECT_EQ(v, c.read ? c.value : -1.0f);
  }
}

}  // namespace
