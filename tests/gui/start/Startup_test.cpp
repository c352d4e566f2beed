// The parts of start-up that are decided without a window: the choice of an
// OpenGL attribute list the display accepts (with a display stand-in that
// accepts only some lists), the multisampling drop, the numeric locale and
// the recognition of the batch switch.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gui/start/Startup.h"

namespace {

std::vector<int> Prefix(const int *list) {
  std::vector<int> v;
  for (int k = 0; k < kGLAttribCount && list[k] != 0; k++) v.push_back(list[k]);
  return v;
}

bool Has(const int *list, int code) {
  const int k = FindGLAttribute(list, code);
  return k >= 0 && list[k] == code;
}

int Value(const int *list, int code) {
  const int k = FindGLAttribute(list, code);
  return k >= 0 && list[k] == code ? list[k + 1] : -999;
}

}  // namespace

TEST(GLAttributes, BuiltInList) {
  ResetGuiGLAttribs();
  EXPECT_EQ(Prefix(GuiGLAttribs),
            (std::vector<int>{1, 4, 11, 1, 7, -1, 8, -1, 9, -1, 13, 1, 14, 1, 15, 1, 17, 1, 18, 4}));
  for (int k = 20; k < kGLAttribCount; k++) EXPECT_EQ(GuiGLAttribs[k], 0);
}

// Each display stand-in accepts the lists its predicate allows; the chosen
// list is the first accepted form of the fallback order, and the number of
// questions asked shows where the search stopped.
TEST(GLAttributes, FallbackOrder) {
  struct Case {
    const char *name;
    std::function<bool(const int *)> accepts;
    std::vector<int> expected;
    int questions;
  };
  const std::vector<int> full = {1, 4, 11, 1, 7, -1, 8, -1, 9, -1, 13, 1, 14, 1, 15, 1, 17, 1, 18, 4};
  const std::vector<int> noMultisample(full.begin(), full.begin() + 16);
  const std::vector<int> noAccum(full.begin(), full.begin() + 10);
  auto depthIs = [noAccum](int d) {
    std::vector<int> v = noAccum;
    v[3] = d;
    return v;
  };
  // Multisampled forms without an accumulation buffer, as Mesa offers them:
  // the accumulation requests go, multisampling stays.
  std::vector<int> multisampleOnly(full.begin(), full.begin() + 10);
  multisampleOnly.insert(multisampleOnly.end(), {17, 1, 18, 4});
  auto noAccumRequest = [](const int *l) {
    for (int code : {13, 14, 15, 16})
      if (Has(l, code)) return false;
    return true;
  };
  const std::vector<Case> cases = {
      {"everything", [](const int *) { return true; }, full, 1},
      {"multisampling without accumulation", noAccumRequest, multisampleOnly, 2},
      {"no multisampling", [](const int *l) { return !Has(l, 17); }, noMultisample, 3},
      {"no accumulation buffer",
       [](const int *l) { return !Has(l, 13) && !Has(l, 17); }, noAccum, 4},
      {"depth 32", [](const int *l) { return !Has(l, 13) && Value(l, 11) == 32; }, depthIs(32), 5},
      {"depth 24", [](const int *l) { return !Has(l, 13) && Value(l, 11) == 24; }, depthIs(24), 6},
      {"depth 16", [](const int *l) { return !Has(l, 13) && Value(l, 11) == 16; }, depthIs(16), 7},
      {"nothing", [](const int *) { return false; }, {}, 8},
  };
  for (const Case &c : cases) {
    ResetGuiGLAttribs();
    int asked = 0;
    ChooseGLAttributes(GuiGLAttribs, [&](const int *l) {
      asked++;
      return c.accepts(l);
    });
    EXPECT_EQ(Prefix(GuiGLAttribs), c.expected) << c.name;
    EXPECT_EQ(asked, c.questions) << c.name;
  }
}

// A list without a depth request gets one at its end.
TEST(GLAttributes, DepthRequestAddedWhenMissing) {
  int list[kGLAttribCount] = {1, 4, 0};
  ChooseGLAttributes(list, [](const int *l) { return Value(l, 11) == 16; });
  EXPECT_EQ(Prefix(list), (std::vector<int>{1, 4, 11, 16}));
  EXPECT_EQ(list[4], 0);
}

// Values are not codes: a value that equals a code is passed over.
TEST(GLAttributes, ValuesAreNotTakenForCodes) {
  int list[kGLAttribCount] = {1, 11, 17, 18, 13, 17, 1, 0};
  DropSampleBuffers(list);
  EXPECT_EQ(Prefix(list), (std::vector<int>{1, 11, 17, 18, 13}));
}

TEST(GLAttributes, SampleBuffersDroppedWhenTheDisplayHasNone) {
  ResetGuiGLAttribs();
  DropSampleBuffers(GuiGLAttribs);
  EXPECT_EQ(Prefix(GuiGLAttribs),
            (std::vector<int>{1, 4, 11, 1, 7, -1, 8, -1, 9, -1, 13, 1, 14, 1, 15, 1}));
  // A list without the request stays as it is.
  int list[kGLAttribCount] = {1, 4, 11, 24, 0};
  DropSampleBuffers(list);
  EXPECT_EQ(Prefix(list), (std::vector<int>{1, 4, 11, 24}));
}

// A locale with a decimal comma is switched to the decimal point for
// numbers only (when such a locale is installed here).
TEST(Locale, DecimalCommaIsSwitchedForNumbersOnly) {
  const std::string savedNumeric = std::setlocale(LC_NUMERIC, nullptr);
  const char *comma = nullptr;
  for (const char *name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "ru_RU.UTF-8"})
    if (std::setlocale(LC_NUMERIC, name)) {
      comma = name;
      break;
    }
  if (!comma) {
    std::setlocale(LC_NUMERIC, savedNumeric.c_str());
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  const bool switched = EnsureDecimalPoint();
  const std::string now = std::setlocale(LC_NUMERIC, nullptr);
  std::setlocale(LC_NUMERIC, savedNumeric.c_str());
  if (!std::setlocale(LC_NUMERIC, "en_US.UTF-8")) {
    std::setlocale(LC_NUMERIC, savedNumeric.c_str());
    EXPECT_FALSE(switched);
    return;
  }
  std::setlocale(LC_NUMERIC, savedNumeric.c_str());
  EXPECT_TRUE(switched);
  EXPECT_EQ(now, "en_US.UTF-8");
}

TEST(Locale, PointLocaleIsKept) {
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_TRUE(EnsureDecimalPoint());
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(CommandLine, BatchSwitchIsAWholeWordAfterTheProgram) {
  const struct {
    std::vector<std::string> words;
    bool batch;
  } cases[] = {
      {{"NORIX-gui"}, false},
      {{"NORIX-gui", "-nogui"}, true},
      {{"NORIX-gui", "-i", "x.cif", "-nogui", "-o", "y.cif"}, true},
      {{"-nogui"}, false},  // the program path itself
      {{"NORIX-gui", "-noguix"}, false},
      {{"NORIX-gui", "x-nogui"}, false},
  };
  for (const auto &c : cases) {
    NarrowArgs a;
    a.Set(c.words);
    EXPECT_EQ(IsBatchCommandLine(a.argc(), a.argv.data()), c.batch) << c.words.back();
  }
}
