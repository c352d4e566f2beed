// The bond-rule line of the files: the current form of the native file and
// the style file, and the form of native files before 2.10.0.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/model/BondRule.h"

namespace {

struct Expected {
  const char *a1, *a2;
  float minLength, maxLength;
  int searchMode, boundaryMode;
  unsigned short flags;
  int style = -1;          // -1: the default of a new rule
  float radius = -1.0f;    // below 0: the default
  int red = -1;            // -1: the default
};

void ExpectRule(const char *line, BondSpec::LineForm form, const Expected &e) {
  SCOPED_TRACE(line);
  const BondSpec fresh;
  std::unique_ptr<BondSpec> spec(BondSpec::FromLine(line, form));
  ASSERT_TRUE(spec);
  EXPECT_STREQ(spec->a1_, e.a1);
  EXPECT_STREQ(spec->a2_, e.a2);
  EXPECT_FLOAT_EQ(spec->minLength_, e.minLength);
  EXPECT_FLOAT_EQ(spec->maxLength_, e.maxLength);
  EXPECT_EQ(spec->searchMode_, e.searchMode);
  EXPECT_EQ(spec->boundaryMode_, e.boundaryMode);
  EXPECT_EQ(spec->flags_, e.flags);
  EXPECT_EQ(spec->style_, e.style < 0 ? fresh.style_ : e.style);
  EXPECT_FLOAT_EQ(spec->radius_, e.radius < 0.0f ? fresh.radius_ : e.radius);
  EXPECT_EQ(spec->colour_[0], e.red < 0 ? fresh.colour_[0] : e.red);
}

const unsigned short kAlways = BondSpec::ALWAYS;
const unsigned short kPoly = BondSpec::ALWAYS | BondSpec::SHOW_POLY;
const unsigned short kLabel = BondSpec::ALWAYS | BondSpec::BY_LABEL;

TEST(BondRuleLine, CurrentForm) {
  const BondSpec fresh;
  const struct {
    const char *line;
    Expected e;
  } cases[] = {
      // As the native file writes it: every value.
      {"  1    Si     O    0.50000    1.80000  0  1  1  0  3  0.250  2.000 300   0   0",
       {"Si", "O", 0.5f, 1.8f, 0, 1, kPoly, 3, 0.25f, 44}},
      // As the style file writes it: no drawing values.
      {"  2    Si     O    0.00000    2.00000  1  2  0  1  4",
       {"Si", "O", 0.0f, 2.0f, 1, 2, kLabel, 4}},
      // Cut after the maximum: the rest keeps the defaults of a new rule.
      {"3 C C 1.0 1.6", {"C", "C", 1.0f, 1.6f, fresh.searchMode_, fresh.boundaryMode_, kAlways}},
      // A name longer than its field is read whole and cut: the values
      // after it stay in place.
      {"4 ABCDEFGHIJKLMNOP O 0.0 2.0 0 1 1 1 2",
       {"ABCDEFGHIJ", "O", 0.0f, 2.0f, 0, 1, kPoly | kLabel, 2}},
  };
  for (const auto &c : cases) ExpectRule(c.line, BondSpec::LineForm::CURRENT, c.e);
}

TEST(BondRuleLine, FormBefore210) {
  const struct {
    const char *line;
    Expected e;
  } cases[] = {
      // The maximum comes before the modes, the minimum after the first flag.
      {"  1 Si O 2.0 0 1 1 0.5 0", {"Si", "O", 0.5f, 2.0f, 0, 1, kPoly}},
      // Search mode 2 with any boundary mode adds partners recursively.
      {"  2 XX XX 3.0 2 1 0 0.0 1", {"XX", "XX", 0.0f, 3.0f, 2, 2, kLabel}},
      {"  3 XX XX 3.0 2 0 0 0.0 0", {"XX", "XX", 0.0f, 3.0f, 2, 0, kAlways}},
      // A line of the current form read in the old one: the maximum is the
      // fourth value, and the scan stops at the first value that is no
      // whole number.
      {"  4    Si     O    0.50000    1.80000  0  1  1  0  0  0.250  2.000 255   0   0",
       {"Si", "O", 0.0f, 0.5f, 1, 1, kAlways}},
  };
  for (const auto &c : cases) ExpectRule(c.line, BondSpec::LineForm::BEFORE_2_10, c.e);
}

// The closing line, and lines that give no number, make no rule in either
// form.
TEST(BondRuleLine, ClosingAndEmptyLines) {
  for (const char *line : {"  0 0 0 0", "0", "", "   ", "STYLE", "Si O 1.0 2.0"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(BondSpec::FromLine(line, BondSpec::LineForm::CURRENT), nullptr);
    EXPECT_EQ(BondSpec::FromLine(line, BondSpec::LineForm::BEFORE_2_10), nullptr);
  }
}

}  // namespace
