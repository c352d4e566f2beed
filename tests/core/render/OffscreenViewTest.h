// Drawing tests on an off-screen view of the fixture's size: every test
// starts from the default style of a fresh library with the shipped element
// and space-group tables.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "OffscreenView.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneTestUtil.h"
#include "support/OutputCapture.h"

namespace rendertest {

// One cell on each axis, as a drawing range.
const float kOneCell[6] = {0, 1, 0, 1, 0, 1};

class OffscreenViewTest : public scenetest::SceneTestWithTables {
 protected:
  OffscreenViewTest(int width, int height) : width_(width), height_(height) {}
  void SetUp() override {
    scenetest::SceneTestWithTables::SetUp();
    view_.reset(new OffscreenView(width_, height_));
    ASSERT_TRUE(view_->ok());
  }
  // Builds the scene with the view's context; its reports stay off the
  // test's output.
  void Build(Scene &scene) {
    OutputCapture quiet;
    scene.Build(view_.get(), 1);
  }

  std::unique_ptr<OffscreenView> view_;

 private:
  int width_, height_;
};

}  // namespace rendertest
