#include "base/IntList.h"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>
#include <vector>

namespace {

// The list takes one pointer's room, and an empty list no block.
TEST(IntList, IsOnePointerAndEmptyWithoutABlock) {
  EXPECT_EQ(sizeof(IntList), sizeof(void *));
  IntList empty;
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_EQ(empty.data(), nullptr);
  EXPECT_EQ(empty.begin(), empty.end());
  IntList none = {};
  EXPECT_EQ(none.data(), nullptr);
}

// Growing, assigning (also from its own elements), copying, moving and
// clearing keep the elements in order as a std::vector would.
TEST(IntList, KeepsItsElementsAsAVectorWould) {
  IntList list;
  std::vector<int> want;
  for (int v = 0; v < 100; v++) {
    list.push_back(3 * v - 7);
    want.push_back(3 * v - 7);
    ASSERT_EQ(list, want) << v;
  }
  list.assign(list.begin() + 10, list.begin() + 15);  // from its own block
  EXPECT_EQ(list, (std::vector<int>{23, 26, 29, 32, 35}));
  list.assign(list.begin() + 1, list.end());
  EXPECT_EQ(list, (std::vector<int>{26, 29, 32, 35}));

  IntList copy = list;
  copy[0] = 1;
  EXPECT_EQ(list[0], 26);
  EXPECT_NE(copy, list);
  copy = list;
  EXPECT_EQ(copy, list);
  copy = copy;
  EXPECT_EQ(copy.ToVector(), (std::vector<int>{26, 29, 32, 35}));

  IntList moved = std::move(copy);
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(moved, list);
  moved = std::move(list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(moved.size(), 4u);

  moved = std::vector<int>{9};
  EXPECT_EQ(moved, std::vector<int>{9});
  moved.clear();
  EXPECT_TRUE(moved.empty());
  EXPECT_EQ(moved.data(), nullptr);
  moved.push_back(4);
  EXPECT_EQ(moved, IntList({4}));

  std::ostringstream text;
  text << IntList{1, 3} << IntList{};
  EXPECT_EQ(text.str(), "{1, 3}{}");
}

}  // namespace
