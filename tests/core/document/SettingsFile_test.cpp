// The settings file "NORIX.ini": every line written and read back, the
// fallback to the shipped defaults, the recent files, the OpenGL attribute
// line and the repair of program paths.
#include <gtest/gtest.h>

#include "SettingsTestUtil.h"
#include "support/OutputCapture.h"

using namespace settingstest;

namespace {

class SettingsFile : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    pref_ = UsePrefFolder();
  }
  std::string pref_;
};

// Gives every value of the settings file a value of its own.
void FillSettings(const std::string &existing) {
  DefaultParam &d = defParam;
  d.kelmorPath_ = existing;
  d.viewerPath_ = existing;
  d.templatePath_ = existing;
  Document::max_history = 33;
  d.zoomStep_ = 7;
  d.sliceWindowValue_ = 2;
  d.stacksFactor_ = 9;
  d.bondLengthDefault_ = 2.345f;
  d.startupBondSearch_ = 0;
  d.exportDataType_ = 4;
  d.rasterType_ = 5;
  d.vectorType_ = 6;
  for (int k = 0; k < 4; k++) d.mainWindowRect_[k] = 100 + k;
  d.mainWindowPanes_[0] = 210;
  d.mainWindowPanes_[1] = 120;
  d.sidePanelValue_ = 3;
  d.windowFlags_ = 5;
  d.viewOptions_ = 1;
  d.rotationStep_ = 2.5f;
  d.animationStep_ = 0.75f;
  d.animationInterval_ = 40;
  d.translationStep_ = 12.125f;
  d.sliceWindowFloats_[0] = 1.5f;
  d.sliceWindowFloats_[1] = 0.25f;
  d.fontFace_ = "DejaVu Sans Mono";
  d.fontSize_ = 11;
  for (int i = 0; i < DefaultParam::kDialogKinds; i++)
    for (int k = 0; k < 4; k++) d.dialogLayouts_[i][k] = 10 * i + k - 5;
  Document::maxRecentFiles = 4;
  Document::recentFiles = {"/a/one.cif", "/b/two file.norix"};
}

TEST_F(SettingsFile, SavedLinesFollowTheLayout) {
  const std::string existing = root_.Write("kelmor", "x");
  FillSettings(existing);
  const int attrib[] = {5, 12, 24, 0};
  std::copy(attrib, attrib + 4, attrib_.begin());
  ASSERT_TRUE(Document::save_default_pref());
  std::vector<std::string> expected = {
      "#NORIX_INI_VER 3.1.8  3.4.5", existing, existing, existing, "33", "7 2 9", " 2.345 0",
      "4 5 6", "100 101 102 103", "210 120", "3 5 1", "2.5 0.75 40 12.125 0.25 1.5",
      "DejaVu Sans Mono", "11"};
  for (int i = 0; i < DefaultParam::kDialogKinds; i++) {
    char line[64];
    std::snprintf(line, sizeof line, "%3d %3d %3d %3d", 10 * i - 5, 10 * i - 4, 10 * i - 3,
                  10 * i - 2);
    expected.push_back(line);
  }
  expected.push_back("  5  12  24   0");
  expected.push_back("4 2 // Recent files");
  expected.push_back("/a/one.cif");
  expected.push_back("/b/two file.norix");
  EXPECT_EQ(ReadLines(pref_ + "NORIX.ini"), expected);
  // The default style is saved with the settings.
  EXPECT_EQ(ReadLines(pref_ + "style/default.ini").at(0), "#NORIX_STYLE_VER 3.3.9");
}

TEST_F(SettingsFile, SaveAndLoadReproduceEveryValue) {
  const std::string existing = root_.Write("kelmor", "x");
  FillSettings(existing);
  const int attrib[] = {1, 4, 11, 24, 0};
  std::copy(attrib, attrib + 5, attrib_.begin());
  ASSERT_TRUE(Document::save_default_pref());
  const DefaultParam saved = defParam;
  const std::vector<std::string> recent = Document::recentFiles;

  defParam = DefaultParam();
  Document::max_history = 20;
  Document::maxRecentFiles = 20;
  Document::recentFiles.clear();
  std::fill(attrib_.begin(), attrib_.end(), 99);
  ASSERT_TRUE(Document::load_default_pref());

  const DefaultParam &d = defParam;
  EXPECT_EQ(d.kelmorPath_, existing);
  EXPECT_EQ(d.viewerPath_, existing);
  EXPECT_EQ(d.templatePath_, existing);
  EXPECT_EQ(Document::max_history, 33u);
  EXPECT_EQ(d.zoomStep_, saved.zoomStep_);
  EXPECT_EQ(d.sliceWindowValue_, saved.sliceWindowValue_);
  EXPECT_EQ(d.stacksFactor_, saved.stacksFactor_);
  EXPECT_FLOAT_EQ(d.bondLengthDefault_, 2.345f);  // three decimals
  EXPECT_EQ(d.startupBondSearch_, 0);
  EXPECT_EQ(d.exportDataType_, 4);
  EXPECT_EQ(d.rasterType_, 5);
  EXPECT_EQ(d.vectorType_, 6);
  for (int k = 0; k < 4; k++) EXPECT_EQ(d.mainWindowRect_[k], 100 + k);
  EXPECT_EQ(d.mainWindowPanes_[0], 210);
  EXPECT_EQ(d.mainWindowPanes_[1], 120);
  EXPECT_EQ(d.sidePanelValue_, 3);
  EXPECT_EQ(d.windowFlags_, 5);
  EXPECT_EQ(d.viewOptions_, 1);
  EXPECT_FLOAT_EQ(d.rotationStep_, 2.5f);
  EXPECT_FLOAT_EQ(d.animationStep_, 0.75f);
  EXPECT_EQ(d.animationInterval_, 40);
  EXPECT_FLOAT_EQ(d.translationStep_, 12.125f);
  EXPECT_FLOAT_EQ(d.sliceWindowFloats_[0], 1.5f);
  EXPECT_FLOAT_EQ(d.sliceWindowFloats_[1], 0.25f);
  EXPECT_EQ(d.fontFace_, "DejaVu Sans Mono");
  EXPECT_EQ(d.fontSize_, 11);
  for (int i = 0; i < DefaultParam::kDialogKinds; i++)
    for (int k = 0; k < 4; k++) EXPECT_EQ(d.dialogLayouts_[i][k], 10 * i + k - 5);
  // The attributes read fill the first places; the others keep theirs.
  EXPECT_EQ(std::vector<int>(attrib_.begin(), attrib_.begin() + 6),
            (std::vector<int>{1, 4, 11, 24, 0, 99}));
  EXPECT_EQ(attrib_.back(), 0);  // the list always ends within the array
  EXPECT_EQ(Document::maxRecentFiles, 4u);
  EXPECT_EQ(Document::recentFiles, recent);
}

TEST_F(SettingsFile, OtherFormatVersionsFallBackToTheShippedDefaults) {
  // The shipped file with values of its own, to tell it from the user's.
  std::vector<std::string> shipped = ReadLines(prog_ + "NORIX_def.ini");
  shipped[4] = "17";
  std::string text;
  for (const std::string &l : shipped) text += l + "\n";
  root_.Write("prog/NORIX_def.ini", text);

  const char *firstLines[] = {"#NORIX_INI_VER 3.1.7  3.4.5",  // older format
                              "#NORIX_INI_VER 3.2.0  3.5.0",  // a later one is not trusted either
                              "#NORIX_INI_VER",               // no version
                              "#SOMETHING 3.1.8  3.4.5",      // not a settings file
                              "/usr/bin/kelmor"};             // no version line at all
  for (const char *first : firstLines) {
    SCOPED_TRACE(first);
    root_.Write("pref/NORIX.ini", std::string(first) + "\n\n\n\n42\n");
    Document::max_history = 1;
    ASSERT_TRUE(Document::load_default_pref());
    EXPECT_EQ(Document::max_history, 17u);
    EXPECT_EQ(defParam.fontFace_, "Monospace");
  }
  // The next save writes the current format.
  ASSERT_TRUE(Document::save_default_pref());
  EXPECT_EQ(ReadLines(pref_ + "NORIX.ini").at(0), "#NORIX_INI_VER 3.1.8  3.4.5");
}

TEST_F(SettingsFile, MissingFilesFailWithAMessage) {
  {
    OutputCapture capture;
    EXPECT_FALSE(Document::load_default_pref());
    EXPECT_EQ(capture.err(), "The file (NORIX.ini) was not opend.\n");
  }
  // Another format, and no shipped defaults to read instead.
  root_.Write("pref/NORIX.ini", "#NORIX_INI_VER 3.0.0  3.0.0\n");
  std::remove((prog_ + "NORIX_def.ini").c_str());
  OutputCapture capture;
  EXPECT_FALSE(Document::load_default_pref());
  EXPECT_EQ(capture.err(), "The file (NORIX_def.ini) was not opend.\n");
}

// The first `count` lines of the shipped settings, then `tail`.
std::string SettingsWithTail(const std::string &prog, size_t count, const std::string &tail) {
  std::vector<std::string> lines = ReadLines(prog + "NORIX_def.ini");
  std::string text;
  for (size_t i = 0; i < count; i++) text += lines.at(i) + "\n";
  return text + tail;
}

TEST_F(SettingsFile, RecentFilesLine) {
  struct Case {
    const char *tail;
    unsigned long most;
    std::vector<std::string> files;
  } cases[] = {
      {"20 3 // Recent files\n\n/x/a.cif\n/x/b.cif\n", 20, {"/x/a.cif", "/x/b.cif"}},
      {"7\n/x/a.cif\n", 7, {}},  // the limit alone: no files are read
      {"", 20, {}},              // no line at all
      // Listed twice: one entry, in its newer place; beyond the limit only
      // the newest stay.
      {"2 4 // Recent files\n/x/a.cif\n/x/b.cif\n/x/a.cif\n/x/c.cif\n", 2, {"/x/a.cif", "/x/c.cif"}},
      // A count far beyond the file ends at the end of the file.
      {"20 2000000000 // Recent files\n/x/a.cif\n", 20, {"/x/a.cif"}},
      {"-3 1 // Recent files\n/x/a.cif\n", 20, {"/x/a.cif"}},  // a negative limit is not taken
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.tail);
    root_.Write("pref/NORIX.ini", SettingsWithTail(prog_, 33, c.tail));
    Document::maxRecentFiles = 20;
    Document::recentFiles = {"/old/entry"};
    ASSERT_TRUE(Document::load_default_pref());
    EXPECT_EQ(Document::maxRecentFiles, c.most);
    EXPECT_EQ(Document::recentFiles, c.files);
  }
}

TEST_F(SettingsFile, AttributeLineStaysWithinItsArray) {
  // 25 numbers: only 21 places, and the last of them ends the list.
  std::string line;
  for (int k = 1; k <= 25; k++) line += std::to_string(k) + " ";
  root_.Write("pref/NORIX.ini", SettingsWithTail(prog_, 32, line + "\n20 0 // Recent files\n"));
  ASSERT_TRUE(Document::load_default_pref());
  for (int k = 0; k < kGLAttribSize - 1; k++) EXPECT_EQ(attrib_[k], k + 1);
  EXPECT_EQ(attrib_[kGLAttribSize - 1], 0);

  // A full array without its closing 0 (the program may fill all 21 places)
  // is written up to its 20th entry, never past its end.
  for (int k = 0; k < kGLAttribSize; k++) attrib_[k] = 100 + k;
  ASSERT_TRUE(Document::save_default_pref());
  std::string expected;
  for (int k = 0; k < kGLAttribSize - 1; k++) expected += std::to_string(100 + k) + " ";
  EXPECT_EQ(ReadLines(pref_ + "NORIX.ini").at(32), expected + "  0");
}

TEST_F(SettingsFile, ProgramPathsThatNoLongerExistAreRepaired) {
  const std::string existing = root_.Write("template.ins", "t");
  const std::string gone = root_ / "gone/file";
  struct Case {
    std::string kelmor, viewer, templ;
    std::string wantKelmor, wantViewer, wantTemplate;
  } cases[] = {
      {gone, gone, gone, "", prog_ + "Kavander/Kavander.jar", prog_ + "template.ins"},
      {"", "", "", "", "", prog_ + "template.ins"},  // an empty viewer stays empty
      {existing, existing, existing, existing, existing, existing},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kelmor + "|" + c.viewer);
    std::vector<std::string> lines = ReadLines(prog_ + "NORIX_def.ini");
    lines[1] = c.kelmor;
    lines[2] = c.viewer;
    lines[3] = c.templ;
    std::string text;
    for (const std::string &l : lines) text += l + "\n";
    root_.Write("pref/NORIX.ini", text);
    ASSERT_TRUE(Document::load_default_pref());
    EXPECT_EQ(defParam.kelmorPath_, c.wantKelmor);
    EXPECT_EQ(defParam.viewerPath_, c.wantViewer);
    EXPECT_EQ(defParam.templatePath_, c.wantTemplate);
  }
  // Saved as repaired: a vanished program is an empty line.
  defParam.kelmorPath_ = gone;
  defParam.viewerPath_ = gone;
  std::vector<std::string> lines = ReadLines(prog_ + "NORIX_def.ini");
  lines[1] = gone;
  lines[2] = gone;
  std::string text;
  for (const std::string &l : lines) text += l + "\n";
  root_.Write("pref/NORIX.ini", text);
  ASSERT_TRUE(Document::load_default_pref());
  ASSERT_TRUE(Document::save_default_pref());
  lines = ReadLines(pref_ + "NORIX.ini");
  EXPECT_EQ(lines.at(1), "");
  EXPECT_EQ(lines.at(2), prog_ + "Kavander/Kavander.jar");
}

TEST_F(SettingsFile, TextsWithLineBreaksDoNotShiftTheFile) {
  defParam.fontFace_ = "Mono\nspace";
  defParam.kelmorPath_ = "/bin/a\nb";
  Document::recentFiles = {"/x/a.cif", "/x/evil\n20 0 // Recent files", "/x/b.cif"};
  Document::maxRecentFiles = 20;
  Document::max_history = 12;
  ASSERT_TRUE(Document::save_default_pref());
  std::vector<std::string> lines = ReadLines(pref_ + "NORIX.ini");
  ASSERT_EQ(lines.size(), 36u);
  EXPECT_EQ(lines[4], "12");
  EXPECT_EQ(lines[12], "Mono");
  EXPECT_EQ(lines[33], "20 2 // Recent files");
  ASSERT_TRUE(Document::load_default_pref());
  EXPECT_EQ(Document::max_history, 12u);
  EXPECT_EQ(Document::recentFiles, (std::vector<std::string>{"/x/a.cif", "/x/b.cif"}));
}

TEST_F(SettingsFile, TruncatedOrGarbageFilesKeepEarlierValues) {
  const char *bodies[] = {
      "#NORIX_INI_VER 3.1.8  3.4.5\n",
      "#NORIX_INI_VER 3.1.8  3.4.5\n\n\n\n",
      "#NORIX_INI_VER 3.1.8  3.4.5\n\n\n\nfive\n",
      "#NORIX_INI_VER 3.1.8  3.4.5\n\n\n\n9\n1 2",
      "#NORIX_INI_VER 3.1.8  3.4.5\r\n\r\n\r\n\r\n9\r\n",
  };
  for (const char *body : bodies) {
    SCOPED_TRACE(body);
    root_.Write("pref/NORIX.ini", body);
    Document::max_history = 5;
    defParam.fontSize_ = 13;
    ASSERT_TRUE(Document::load_default_pref());
    EXPECT_TRUE(Document::max_history == 5u || Document::max_history == 9u);
    EXPECT_EQ(defParam.fontSize_, 13);
  }
}

TEST_F(SettingsFile, UnwritableSettingsFileReportsFailure) {
  prefdir = root_ / "no/such/folder/";
  EXPECT_FALSE(Document::save_default_pref());
}

}  // namespace
