// The hooks the higher layers give the scene build are set by the start-up
// of every program, by name, and setting them again changes nothing.
#include <gtest/gtest.h>

#include "core/document/LibraryHooks.h"
#include "core/render/DisplayLists.h"
#include "core/scene/Scene.h"

namespace {

TEST(LibraryHooks, TheStartUpInstallsEveryHookOnce) {
  // The test program's main starts the library as the programs do.
  EXPECT_EQ(Scene::compileDisplayLists_, &SetDisplayList);
  ASSERT_NE(Scene::reapplyStoredStates_, nullptr);
  const auto reapply = Scene::reapplyStoredStates_;
  Scene::compileDisplayLists_ = nullptr;
  Scene::reapplyStoredStates_ = nullptr;
  InstallLibraryHooks();
  InstallLibraryHooks();
  EXPECT_EQ(Scene::compileDisplayLists_, &SetDisplayList);
  EXPECT_EQ(Scene::reapplyStoredStates_, reapply);
}

}  // namespace
