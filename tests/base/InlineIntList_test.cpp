#include "base/InlineIntList.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>

#include <sstream>
#include <vector>

namespace {

// Seven entries fit the list's own 32 bytes: their addresses lie inside it.
// The eighth moves them into an array of their own, and the list keeps them
// there as it shrinks, until it is cleared.
TEST(InlineIntList, KeepsSevenInsideAndMovesOutAtTheEighth) {
  EXPECT_EQ(sizeof(InlineIntList), 32u);
  InlineIntList list;
  auto inside = [&list]() {
    const char *p = reinterpret_cast<const char *>(list.data());
    const char *self = reinterpret_cast<const char *>(&list);
    return p >= self && p < self + sizeof list;
  };
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.begin(), list.end());
  for (int v = 1; v <= 7; v++) {
    list.push_back(10 * v);
    ASSERT_TRUE(inside()) << v;
    ASSERT_EQ(list.size(), static_cast<size_t>(v));
  }
  EXPECT_EQ(list.capacity(), 7u);
  list.push_back(80);
  EXPECT_FALSE(inside());
  EXPECT_GE(list.capacity(), 8u);
  EXPECT_EQ(list.ToVector(), (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80}));
  list.pop_back();
  list.pop_back();
  EXPECT_FALSE(inside());
  EXPECT_EQ(list.ToVector(), (std::vector<int>{10, 20, 30, 40, 50, 60}));
  EXPECT_EQ(list.front(), 10);
  EXPECT_EQ(list.back(), 60);
  list.clear();
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(inside());
  list.reserve(3);
  EXPECT_TRUE(inside());
  list.reserve(20);
  EXPECT_FALSE(inside());
  EXPECT_EQ(list.capacity(), 20u);
  EXPECT_TRUE(list.empty());
}

// Growing, assigning (also from its own entries, inside and outside),
// copying either way and comparing keep the entries in order as a
// std::vector would.
// A list that moved into an array of its own holds the array's address as
// an aligned pointer word, where a leak checker scanning a live object finds
// it: else a scene kept to the end of a batch run shows every long bond list
// as leaked.
TEST(InlineIntList, KeepsTheArrayAddressWhereAPointerIsLookedFor) {
  struct Holder {
    const void *before = nullptr;
    InlineIntList list;
  };
  auto holder = std::make_unique<Holder>();
  for (int v = 0; v < 12; v++) holder->list.push_back(v);
  const int *array = holder->list.data();
  const char *bytes = reinterpret_cast<const char *>(holder.get());
  bool found = false;
  for (size_t at = 0; at + sizeof(void *) <= sizeof(Holder); at += alignof(void *)) {
    const void *word;
    std::memcpy(&word, bytes + at, sizeof word);
    found = found || word == array;
  }
  EXPECT_TRUE(found);
}

TEST(InlineIntList, KeepsItsEntriesAsAVectorWould) {
  InlineIntList list;
  std::vector<int> want;
  for (int v = 0; v < 100; v++) {
    list.push_back(3 * v - 7);
    want.push_back(3 * v - 7);
    ASSERT_EQ(list.ToVector(), want) << v;
  }
  list.assign(list.begin() + 10, 12);  // from its own array, still longer than seven
  EXPECT_EQ(list.ToVector(), (std::vector<int>{23, 26, 29, 32, 35, 38, 41, 44, 47, 50, 53, 56}));
  list.assign(list.begin() + 5, 3);  // from its own array into the list's own room
  EXPECT_EQ(list.ToVector(), (std::vector<int>{38, 41, 44}));
  list.assign(list.begin() + 1, 2);  // inside, from inside
  EXPECT_EQ(list.ToVector(), (std::vector<int>{41, 44}));

  const InlineIntList longer = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  InlineIntList copy = longer;
  copy[0] = 0;
  EXPECT_EQ(longer[0], 1);
  EXPECT_NE(copy, longer);
  copy = longer;
  EXPECT_EQ(copy, longer);
  copy = copy;
  EXPECT_EQ(copy.ToVector(), longer.ToVector());
  copy = list;  // from an array to the list's own room
  EXPECT_EQ(copy, list);
  copy = longer;  // and back
  EXPECT_EQ(copy, longer);
  copy.back() = copy.front();
  EXPECT_EQ(copy[8], 1);
  copy = {};
  EXPECT_TRUE(copy.empty());
  EXPECT_NE(copy, list);

  std::ostringstream text;
  text << InlineIntList{1, 3} << InlineIntList{};
  EXPECT_EQ(text.str(), "{1, 3}{}");
}

}  // namespace
