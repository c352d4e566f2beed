// Helpers shared by the scene tests: the shipped element table (and the
// shipped space-group tables where a test needs them), phases with sites,
// and a default style that is put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/model/ModelFixtures.h"
#include "core/model/Element.h"
#include "core/model/SpaceGroupTestUtil.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"

namespace scenetest {

// Appends a new phase holding sites of the given symbols (labels A1, A2 ...).
inline Crystal *AddPhase(Scene &scene, std::initializer_list<const char *> symbols) {
  Crystal *phase = new Crystal(3);
  int n = 0;
  for (const char *symbol : symbols) {
    std::string label = "A" + std::to_string(++n);
    phase->sites_.add(MakeSite(label.c_str(), symbol, 0.1f * n, 0.0f, 0.0f));
  }
  scene.phases_.add(phase);
  return phase;
}

// Every test starts from the default style of a fresh library and the
// element table shipped in data/, and leaves both as it found them.
class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedDefaults_ = defParam;
    savedProgvar_ = progvar;
    progvar = NORIX_DATA_DIR;
    Element::dPar.clear();
    ASSERT_EQ(Element::loadDefPar(), 1);
  }
  void TearDown() override {
    Element::dPar.clear();
    progvar = savedProgvar_;
    defParam = savedDefaults_;
  }

 private:
  DefaultParam savedDefaults_;
  std::string savedProgvar_;
};

// The same, with the shipped space-group tables loaded as well.
class SceneTestWithTables : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    ASSERT_TRUE(sgtest::LoadShippedTables());
  }
};

// The same, with the shipped style's bond rules as a fresh start-up has
// them (read through the settings folder, which is put back afterwards).
class SceneTestWithShippedStyle : public SceneTestWithTables {
 protected:
  void SetUp() override {
    SceneTestWithTables::SetUp();
    savedPrefdir_ = prefdir;
    prefdir = NORIX_DATA_DIR;
    ASSERT_TRUE(defParam.load_style("style.ini"));
  }
  void TearDown() override {
    prefdir = savedPrefdir_;
    SceneTestWithTables::TearDown();
  }

 private:
  std::string savedPrefdir_;
};

}  // namespace scenetest
