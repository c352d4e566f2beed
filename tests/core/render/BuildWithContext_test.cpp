/*
 * Builds scenes from structures listed in a text file and checks the atom and bond counts, which
 * were worked out independently of this program. Each case is built twice from a fresh scene, once
 * with an offscreen view and once with a null view, and both must print the same count line. With
 * the view, the display lists are also drawn in selection mode and the names found are counted.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FeedbackUtil.h"
#include "OffscreenView.h"
#include "RenderTestUtil.h"
#include "core/render/DisplayLists.h"
#include "support/OutputCapture.h"

namespace {

using namespace rendertest;

// Structures of the shared test files with their atom and bond counts over
// one cell (tests/data/render/build_counts.txt, written by
// tools/fixtures/make_build_counts_fixture.py from gemmi and a scipy KD-tree).
struct CountCase {
  std::string name;
  float cell[6];
  int group = 0;
  struct Site {
    std::string label, symbol;
    float xyz[3];
  };
  std::vector<Site> sites;
  std::string a1, a2;
  float maxLength = 0;
  unsigned long atoms = 0, bonds = 0;
};

// Each line starts with a keyword that says what follows. A "case" line must come before the
// others, since they fill in out.back(), which is not valid on an empty vector. A missing file
// gives no cases, which the test catches by asking for exactly two.
std::vector<CountCase> LoadCases() {
  std::vector<CountCase> out;
  std::ifstream in(std::string(NORIX_TEST_DATA_DIR) + "render/build_counts.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string word;
    s >> word;
    if (word == "case") {
      out.emplace_back();
      s >> out.back().name;
    } else if (word == "cell") {
      for (float &v : out.back().cell) s >> v;
    } else if (word == "group") {
      s >> out.back().group;
    } else if (word == "site") {
      CountCase::Site site;
      s >> site.label >> site.symbol >> site.xyz[0] >> site.xyz[1] >> site.xyz[2];
      out.back().sites.push_back(site);
    } else if (word == "spec") {
      s >> out.back().a1 >> out.back().a2 >> out.back().maxLength;
    } else if (word == "counts") {
      s >> out.back().atoms >> out.back().bonds;
    }
  }
  return out;
}

// Makes a newly allocated phase that the caller hands to a scene. The range runs from 0 to 1 on
// each axis because the expected counts are for one cell.
Crystal *PhaseOf(const CountCase &c) {
  Crystal *phase = new Crystal(3);
  buildtest::SetCellAndGroup(*phase, c.cell, c.group);
  const float range[6] = {0, 1, 0, 1, 0, 1};
  for (int k = 0; k < 6; k++) phase->range_[k] = range[k];
  for (const auto &s : c.sites)
    phase->sites_.add(MakeSite(s.label.c_str(), s.symbol.c_str(), s.xyz[0], s.xyz[1], s.xyz[2]));
  phase->bondSpecs_.add(buildtest::Spec(c.a1.c_str(), c.a2.c_str(), c.maxLength, 0, 0));
  return phase;
}

// The count line of a build, without its time.
std::string CountLine(const std::string &out) {
  // Searching backwards finds the latest build. If the count line is the first line of the output,
  // start is npos and start + 1 wraps round to 0, so the length is still end.
  const size_t end = out.rfind("; CPU time");
  const size_t start = out.rfind('\n', end);
  return out.substr(start == std::string::npos ? 0 : start + 1, end - (start + 1));
}

class BuildWithContext : public scenetest::SceneTestWithTables {};

}  // namespace

TEST_F(BuildWithContext, PrintsTheCountsAndCompilesTheLists) {
  const std::vector<CountCase> cases = LoadCases();
  ASSERT_EQ(cases.size(), 2u);
  for (const CountCase &c : cases) {
    OffscreenView view(200, 200);
    ASSERT_TRUE(view.ok());
    const std::string expected = std::to_string(c.atoms) + " atoms, " + std::to_string(c.bonds) +
                                 " bonds, 0 polyhedra";
    // Declared outside the blocks so that both lines outlive their scene and capture and can be
    // compared at the end.
    std::string withContext, without;
    {
      Scene scene(0);
      PlainStyle(scene.style_);
      scene.phases_.add(PhaseOf(c));
      OutputCapture out;
      scene.Build(&view, 0);
      withContext = CountLine(OutputCapture::out());
      // OpenGL ignores a call to a list that does not exist, so without this check a missing list
      // would show up only as a wrong count.
      ASSERT_TRUE(glIsList(LIST_ATOMS)) << c.name;
      // Every atom is named in the atom list, every bond in the bond list.
      WideView();
      // NamesDrawn returns a set, so an object drawn in several pieces under one name counts once.
      EXPECT_EQ(NamesDrawn([] { glCallList(LIST_ATOMS); }).size(), c.atoms) << c.name;
      EXPECT_EQ(NamesDrawn([] { glCallList(LIST_BONDS); }).size(), c.bonds) << c.name;
      view.Paint(scene);
      view.SavePng(c.name + ".png");
    }
    {
      Scene scene(0);
      PlainStyle(scene.style_);
      scene.phases_.add(PhaseOf(c));
      OutputCapture out;
      // The phase is made anew, so nothing from the first build can supply these counts.
      scene.Build(nullptr, 0);
      without = CountLine(OutputCapture::out());
    }
    EXPECT_EQ(withContext, expected) << c.name;
    EXPECT_EQ(without, expected) << c.name;
  }
}
