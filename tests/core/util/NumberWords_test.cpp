// Which words of a line stand where numbers belong and are no numbers.
#include <gtest/gtest.h>

#include <string>

#include "core/util/NumberWords.h"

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
      {"nan inf -1E+05 +.5 0x1p3", "nnnnn", true, ""},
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
