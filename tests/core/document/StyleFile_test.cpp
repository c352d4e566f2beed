// The default style file: the defaults for vectors and shapes, the default
// bond specifications and the STYLE block, written and read back; the
// fallback to the shipped style.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "SettingsTestUtil.h"
#include "core/model/BondRule.h"
#include "support/OutputCapture.h"

using namespace settingstest;

namespace {

class StyleFile : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    pref_ = UsePrefFolder();
  }
  std::string pref_;
};

BondSpec *Spec(const char *a, const char *b, float lo, float hi, int search, int boundary,
               unsigned short flags, unsigned char style) {
  BondSpec *s = new BondSpec;
  BondSpec::SetName(s->a1_, a);
  BondSpec::SetName(s->a2_, b);
  s->minLength_ = lo;
  s->maxLength_ = hi;
  s->searchMode_ = search;
  s->boundaryMode_ = boundary;
  s->flags_ = flags;
  s->style_ = style;
  return s;
}

// The values of the style file beside the STYLE block, each its own.
void FillStyleFileValues(DefaultParam &d) {
  d.bondStyle_ = 3;
  d.hbondSecond_ = 7;
  d.hbondFirst_ = 8;
  d.vectorMark_ = 2;
  d.vectorRadius_ = 0.25f;
  d.vectorLength_ = 1.75f;
  const unsigned char vc[4] = {1, 2, 3, 4}, sc[4] = {5, 6, 7, 8};
  std::memcpy(d.vectorColour_, vc, 4);
  std::memcpy(d.formColour_, sc, 4);
  for (int i = 0; i < 4; i++)
    for (int k = 0; k < 4; k++) d.styleColours_[i][k] = static_cast<unsigned char>(20 + 4 * i + k);
  d.styleFloats_[0] = 0.5f;
  d.styleFloats_[1] = 1.25f;
  d.styleFloats_[2] = -2.0f;
  d.shapeMark_ = -3;
  d.sectionMode_ = -1;
  d.textureMode_ = 2;
  d.isoLevelParam_ = 1.5f;
  d.sectionLevels_[0] = 0.125f;
  d.sectionLevels_[1] = 0.25f;
  d.sectionLevels_[2] = 0.75f;
  d.textureLevels_[0] = 0.375f;
  d.textureLevels_[1] = 0.625f;
  d.bondRadius_ = 0.15f;
  d.bondLineWidth_ = 1.5f;
  const unsigned char bc[4] = {90, 91, 92, 93};
  std::memcpy(d.bondColour_, bc, 4);
  d.flags_ |= XStyle::LightingOff;
  d.bondSpecs_.clear();
  d.bondSpecs_.add(Spec("Si", "O", 0.0f, 2.0f, 0, 1, BondSpec::ALWAYS | BondSpec::SHOW_POLY, 3));
  d.bondSpecs_.add(Spec("C1", "C2", 1.25f, 1.6f, 2, 0, BondSpec::ALWAYS | BondSpec::BY_LABEL, 0));
}

TEST_F(StyleFile, SavedAndLoadedIsTheSameStyle) {
  FillStyleFileValues(defParam);
  const DefaultParam saved = defParam;
  defParam.save_style("style/default.ini");
  EXPECT_EQ(ReadLines(pref_ + "style/default.ini").at(0), "#NORIX_STYLE_VER 3.3.9");

  DefaultParam &d = defParam;
  d = DefaultParam();
  for (auto &c : d.styleColours_) c[3] = 200;
  ASSERT_TRUE(d.load_style("style/default.ini"));
  EXPECT_EQ(d.bondStyle_, 3);
  EXPECT_EQ(d.hbondSecond_, 7);
  EXPECT_EQ(d.hbondFirst_, 8);
  EXPECT_EQ(d.vectorMark_, 2);
  EXPECT_EQ(d.vectorRadius_, 0.25f);
  EXPECT_EQ(d.vectorLength_, 1.75f);
  EXPECT_EQ(0, std::memcmp(d.vectorColour_, saved.vectorColour_, 4));
  EXPECT_EQ(0, std::memcmp(d.formColour_, saved.formColour_, 4));
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(0, std::memcmp(d.styleColours_[i], saved.styleColours_[i], 3)) << i;
    EXPECT_EQ(d.styleColours_[i][3], 200) << i;  // the fourth byte is not read back
  }
  for (int k = 0; k < 3; k++) EXPECT_EQ(d.styleFloats_[k], saved.styleFloats_[k]);
  EXPECT_EQ(d.shapeMark_, -3);
  EXPECT_EQ(d.sectionMode_, -1);
  EXPECT_EQ(d.textureMode_, 2);
  EXPECT_EQ(d.isoLevelParam_, 1.5f);
  for (int k = 0; k < 3; k++) EXPECT_EQ(d.sectionLevels_[k], saved.sectionLevels_[k]);
  for (int k = 0; k < 2; k++) EXPECT_EQ(d.textureLevels_[k], saved.textureLevels_[k]);
  EXPECT_TRUE(d.flags_ & XStyle::LightingOff);  // from the STYLE block

  ASSERT_EQ(d.bondSpecs_.size(), 2u);
  for (unsigned long i = 0; i < 2; i++) {
    const BondSpec &a = *saved.bondSpecs_[i], &b = *d.bondSpecs_[i];
    SCOPED_TRACE(i);
    EXPECT_STREQ(a.a1_, b.a1_);
    EXPECT_STREQ(a.a2_, b.a2_);
    EXPECT_EQ(a.minLength_, b.minLength_);
    EXPECT_EQ(a.maxLength_, b.maxLength_);
    EXPECT_EQ(a.searchMode_, b.searchMode_);
    EXPECT_EQ(a.boundaryMode_, b.boundaryMode_);
    // Default specifications are marked as such.
    EXPECT_EQ(b.flags_, a.flags_ | BondSpec::PROVISIONAL);
    EXPECT_EQ(a.style_, b.style_);
    // and draw with the style's bond values.
    EXPECT_EQ(b.radius_, 0.15f);
    EXPECT_EQ(b.width_, 1.5f);
    EXPECT_EQ(0, std::memcmp(b.colour_, saved.bondColour_, 3));
    EXPECT_EQ(0, std::memcmp(b.colour_, d.bondColour_, 4));
  }
}

std::string StyleHead() {
  return "#NORIX_STYLE_VER 3.3.9\n  1   0   0\n 0 0.1 2.0\n 255 0 0 255\n 1 1 1 255\n"
         " 0 0 0 0\n 0 0 0 0\n 0 0 0 0\n 0 0 0 0\n 0 0 0\n 0 1 1\n 1 0 0 1 0 1\n";
}

TEST_F(StyleFile, BondSpecificationSection) {
  struct Case {
    const char *section;
    std::vector<std::pair<std::string, unsigned short>> specs;  // name1 + flags
    int bondStyle = 1;  // from the head, or the STYLE block after the section
  } cases[] = {
      {"SBOND\n  1 Si O 0.0 2.0 0 1 1 0 1\n  2 C C 0.0 1.6 0 1 0 1 1\n  0 0 0 0\n",
       {{"Si", 0x15}, {"C", 0x19}}},
      // No closing line: every specification before the end stays.
      {"SBOND\n  1 Si O 0.0 2.0 0 1 1 0 1\n  2 C C 0.0 1.6 0 1 0 1 1\n", {{"Si", 0x15}, {"C", 0x19}}},
      {"SBOND\n  1 Si O 0.0 2.0 0 1 1 0 1\n  2 C C 0.0 1.6 0 1 0 1 1", {{"Si", 0x15}, {"C", 0x19}}},
      {"SBOND\n", {}},
      // Missing its closing line, the section ends at the blank line before
      // the style block, which is still read.
      {"SBOND\n  1 Si O 0.0 2.0 0 1 1 0 1\n\nSTYLE\nBONDS 5\n", {{"Si", 0x15}}, 5},
      // Names longer than their ten characters are cut, not overrun.
      {"SBOND\n  1 ABCDEFGHIJKLMNOP O 0.0 2.0 0 1 0 0 1\n  0 0 0 0\n", {{"ABCDEFGHIJ", 0x11}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.section);
    root_.Write("pref/style/default.ini", StyleHead() + c.section);
    defParam.bondSpecs_.clear();
    defParam.bondSpecs_.add(Spec("Xx", "Yy", 0, 1, 0, 0, 1, 0));  // replaced by the file's
    defParam.bondRadius_ = 0.5f;
    ASSERT_TRUE(defParam.load_style("style/default.ini"));
    ASSERT_EQ(defParam.bondSpecs_.size(), c.specs.size());
    for (size_t i = 0; i < c.specs.size(); i++) {
      EXPECT_EQ(defParam.bondSpecs_[i]->a1_, c.specs[i].first);
      EXPECT_EQ(defParam.bondSpecs_[i]->flags_, c.specs[i].second);
      EXPECT_EQ(defParam.bondSpecs_[i]->radius_, 0.5f);
    }
    EXPECT_EQ(defParam.bondStyle_, c.bondStyle);
  }
}

// The section's lines are read as the native file's bond lines are: a name
// longer than its ten characters is read whole, so the second name and the
// values after it stay in their places.
TEST_F(StyleFile, LongBondNamesKeepTheValuesAfterThem) {
  root_.Write("pref/style/default.ini",
              StyleHead() + "SBOND\n  1 ABCDEFGHIJKLMNOP O 0.5 2.5 1 2 1 0 3\n  0 0 0 0\n");
  ASSERT_TRUE(defParam.load_style("style/default.ini"));
  ASSERT_EQ(defParam.bondSpecs_.size(), 1u);
  const BondSpec &spec = *defParam.bondSpecs_[0];
  EXPECT_STREQ(spec.a1_, "ABCDEFGHIJ");
  EXPECT_STREQ(spec.a2_, "O");
  EXPECT_FLOAT_EQ(spec.minLength_, 0.5f);
  EXPECT_FLOAT_EQ(spec.maxLength_, 2.5f);
  EXPECT_EQ(spec.searchMode_, 1);
  EXPECT_EQ(spec.boundaryMode_, 2);
  EXPECT_EQ(spec.flags_, BondSpec::ALWAYS | BondSpec::SHOW_POLY | BondSpec::PROVISIONAL);
  EXPECT_EQ(spec.style_, 3);
}

TEST_F(StyleFile, OtherVersionsReadTheShippedStyle) {
  const char *firstLines[] = {"#NORIX_STYLE_VER 3.3.8", "#NORIX_STYLE_VER 3.4.0", "", "SBOND"};
  for (const char *first : firstLines) {
    SCOPED_TRACE(first);
    root_.Write("pref/style/default.ini", std::string(first) + "\n  4   0   0\n");
    defParam.bondSpecs_.clear();
    ASSERT_TRUE(defParam.load_style("style/default.ini"));
    EXPECT_EQ(defParam.bondStyle_, 1);  // the shipped style's
    EXPECT_EQ(defParam.bondSpecs_.size(), 25u);
  }
  // A missing user file reads the shipped one as well.
  std::remove((pref_ + "style/default.ini").c_str());
  ASSERT_TRUE(defParam.load_style("style/default.ini"));
  EXPECT_EQ(defParam.isoLevelParam_, 2.0f);
}

TEST_F(StyleFile, NoStyleFileAtAll) {
  std::remove((prog_ + "style.ini").c_str());
  defParam.bondStyle_ = 4;
  OutputCapture capture;
  EXPECT_FALSE(defParam.load_style("style/default.ini"));
  EXPECT_EQ(capture.err(), "The style file could not be open.\n");
  EXPECT_EQ(defParam.bondStyle_, 4);
}

TEST_F(StyleFile, UnwritableStyleFileReportsIt) {
  prefdir = root_ / "missing/";
  OutputCapture capture;
  defParam.save_style("style/default.ini");
  EXPECT_EQ(capture.err(),
            "The style file \nstyle/default.ini\ncould not be opened for writing.\n\n"
            "No such file or directory.\n");
}

TEST_F(StyleFile, ShippedStyleReadsWholeAndWritesBackUnchanged) {
  std::remove((pref_ + "style/default.ini").c_str());
  ASSERT_TRUE(defParam.load_style("style/default.ini"));
  defParam.save_style("style/default.ini");
  // The shipped file is in the program's own layout, line for line.
  EXPECT_EQ(ReadText(pref_ + "style/default.ini"), ReadText(prog_ + "style.ini"));
}

// The shipped defaults of the 2D window: grid edges and both kinds of
// contour line stand out from the background and have a width, so a new
// slice with lines on an unfilled map shows them.
TEST_F(StyleFile, ShippedTwoDimensionalLinesShowOnTheShippedBackground) {
  std::remove((pref_ + "style/default.ini").c_str());
  ASSERT_TRUE(defParam.load_style("style/default.ini"));
  const unsigned char *background = defParam.styleColours_[0];
  const char *names[3] = {"grid edges", "major contour lines", "minor contour lines"};
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(names[i]);
    const unsigned char *line = defParam.styleColours_[i + 1];
    int contrast = 0;
    for (int k = 0; k < 3; k++) contrast = std::max(contrast, std::abs(line[k] - background[k]));
    EXPECT_GE(contrast, 96);
    EXPECT_GE(defParam.styleFloats_[i], 1.0f);
  }
}

}  // namespace
