// UTF-8 checks, cuts between characters and text of older 8-bit files.
#include <gtest/gtest.h>

#include <string>

#include "core/util/Utf8.h"

TEST(Utf8, ValidTextAndEachKindOfBrokenSequence) {
  const struct {
    std::string text;
    bool valid;
  } cases[] = {
      {"", true},
      {"Fe1 O(2)", true},
      {"\xCE\xB1\xE2\x80\x93\xF0\x9F\x98\x80", true},   // alpha, en dash, an emoji
      {"\xF4\x8F\xBF\xBF", true},                       // U+10FFFF, the last code point
      {"\x96", false},                                  // Windows-1252 en dash
      {"caf\xE9", false},                               // Latin-1 e acute
      {"\xC3", false},                                  // a lead byte at the end
      {"\xE2\x80", false},                              // a sequence cut short
      {"\xC0\xAF", false},                              // overlong "/"
      {"\xE0\x80\xAF", false},                          // overlong, three bytes
      {"\xED\xA0\x80", false},                          // a surrogate
      {"\xF4\x90\x80\x80", false},                      // beyond U+10FFFF
      {"\xBF", false},                                  // a lone continuation byte
      {std::string("a\0b", 3), true},                   // a NUL is a character
  };
  for (const auto &c : cases) EXPECT_EQ(IsUtf8(c.text), c.valid) << c.text;
}

TEST(Utf8, CutsFallBetweenCharacters) {
  const std::string greek = "Fe\xCE\xB1\xCE\xB2";  // 6 bytes: F e alpha beta
  EXPECT_EQ(Utf8CutLength(greek, 10), 6u);
  EXPECT_EQ(Utf8CutLength(greek, 6), 6u);
  EXPECT_EQ(Utf8CutLength(greek, 5), 4u);
  EXPECT_EQ(Utf8CutLength(greek, 3), 2u);
  EXPECT_EQ(Utf8CutLength(greek, 0), 0u);
}

TEST(Utf8, LegacyBytesReadAsWindows1252) {
  EXPECT_EQ(Utf8FromLegacyText("plain"), "plain");
  EXPECT_EQ(Utf8FromLegacyText("\xCE\xB1 stays"), "\xCE\xB1 stays");
  // en dash, curly quotes, e acute; UTF-8 beside them is kept
  EXPECT_EQ(Utf8FromLegacyText("a \x96 \x93q\x94 caf\xE9 \xCE\xB1"),
            "a \xE2\x80\x93 \xE2\x80\x9Cq\xE2\x80\x9D caf\xC3\xA9 \xCE\xB1");
  // A byte Windows-1252 leaves unassigned becomes U+FFFD.
  EXPECT_EQ(Utf8FromLegacyText("x\x81y"), "x\xEF\xBF\xBDy");
  EXPECT_TRUE(IsUtf8(Utf8FromLegacyText("\xC3\x28\xA0\xA1\xE2\x82\x28")));
}

TEST(Utf8, PrefixesEndBetweenCharacters) {
  const std::string title = "Fe\xC3\xBC\xE2\x82\xAC";  // F e u-umlaut euro: 7 bytes
  const char *prefixes[] = {"", "F", "Fe", "Fe", "Fe\xC3\xBC", "Fe\xC3\xBC", "Fe\xC3\xBC",
                            "Fe\xC3\xBC\xE2\x82\xAC", "Fe\xC3\xBC\xE2\x82\xAC"};
  for (size_t n = 0; n < sizeof prefixes / sizeof *prefixes; n++) {
    EXPECT_EQ(Utf8Prefix(title, n), prefixes[n]) << n;
    EXPECT_TRUE(IsUtf8(Utf8Prefix(title, n))) << n;
  }
}
