// The room check before the object lists are compiled: asked for only where
// the caller wants it and the new drawing is larger than the one compiled,
// for the difference; a refusal leaves every list, and what
// the context knows of them, as it was.
#include <gtest/gtest.h>

#include <vector>

#include "OffscreenView.h"
#include "OffscreenViewTest.h"
#include "RenderTestUtil.h"
#include "core/render/DisplayLists.h"
#include "core/render/ListRoom.h"

namespace {

using namespace rendertest;

std::vector<std::size_t> asked;
bool answer = false;
bool Probe(std::size_t bytes) {
  asked.push_back(bytes);
  return answer;
}

class ListRoom : public OffscreenViewTest {
 protected:
  ListRoom() : OffscreenViewTest(200, 200) {}
  void SetUp() override {
    OffscreenViewTest::SetUp();
    saved_ = HasAddressRoom;
    HasAddressRoom = Probe;
    asked.clear();
  }
  void TearDown() override {
    HasAddressRoom = saved_;
    OffscreenViewTest::TearDown();
  }
  bool (*saved_)(std::size_t) = nullptr;
};

const float kThreeCells[6] = {0, 3, 0, 3, 0, 3};

}  // namespace

TEST_F(ListRoom, RefusalLeavesTheCompiledListsAndIsAskedOnlyForALargerDrawing) {
  Scene small(0), large(0);
  PlainStyle(small.style_);
  PlainStyle(large.style_);
  small.phases_.add(RockSalt(kOneCell));
  large.phases_.add(RockSalt(kThreeCells));
  Build(small);
  {
    OutputCapture quiet;
    large.Build(nullptr, 1);
  }
  // The build compiled without the check: nothing asked, and the context
  // knows what its lists take.
  EXPECT_TRUE(asked.empty());
  const std::size_t held = DisplayListBytes(small);
  EXPECT_EQ(view_->listBytes_, held);
  const unsigned long generation = view_->listGeneration_;
  const std::vector<unsigned> atomPieces = view_->atomPieces_, bondPieces = view_->bondPieces_;

  // The estimate covers what was measured for each atom and bond.
  const std::size_t atoms = large.phases_[0]->atoms_.size();
  const std::size_t bonds = large.phases_[0]->bonds_.size();
  ASSERT_GT(bonds, atoms);
  EXPECT_GE(DisplayListBytes(large), atoms * (158 + 43) + bonds * (365 + 43));

  view_->checkListRoom_ = true;
  answer = false;
  EXPECT_THROW(SetDisplayList(large, *view_), ListsDoNotFit);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], DisplayListBytes(large) - held);
  EXPECT_EQ(view_->listGeneration_, generation);
  EXPECT_EQ(view_->atomPieces_, atomPieces);
  EXPECT_EQ(view_->bondPieces_, bondPieces);
  EXPECT_EQ(view_->listBytes_, held);

  // A drawing no larger than the one compiled takes the room of its lists.
  asked.clear();
  SetDisplayList(small, *view_);
  EXPECT_TRUE(asked.empty());
  EXPECT_GT(view_->listGeneration_, generation);

  // With room, the larger one is compiled and becomes what is held.
  answer = true;
  SetDisplayList(large, *view_);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(view_->listBytes_, DisplayListBytes(large));
  // Without the check nothing is asked, however little room there is.
  view_->checkListRoom_ = false;
  answer = false;
  asked.clear();
  view_->listBytes_ = 0;
  SetDisplayList(large, *view_);
  EXPECT_TRUE(asked.empty());
}
