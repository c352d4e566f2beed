#include <gtest/gtest.h>

#include <vector>

#include "core/model/Bond.h"
#include "core/model/Polyface.h"
#include "core/model/Polyhedron.h"

namespace {

// Lists on both sides of the inline room, and the moves between them.
TEST(FaceVertices, KeepsItsEntriesInlineAndOnTheHeap) {
  for (size_t n = 0; n <= 9; n++) {
    std::vector<int> v;
    for (size_t i = 0; i < n; i++) v.push_back(static_cast<int>(10 * i + 1));
    FaceVertices f(v.data(), v.size());
    EXPECT_EQ(f.ToVector(), v) << n;
    EXPECT_EQ(f.empty(), n == 0);
    const FaceVertices copy(f);
    EXPECT_EQ(copy, f) << n;
    EXPECT_NE(copy.data(), f.data());
    FaceVertices other(v.data(), n > 0 ? n - 1 : 0);
    if (n > 0) {
      EXPECT_NE(other, f) << n;
    }
    other = f;
    EXPECT_EQ(other.ToVector(), v) << n;
    // Shrinking to every shorter length keeps the leading entries.
    for (size_t m = n; m-- > 0;) {
      FaceVertices g(f);
      g.resize(m);
      EXPECT_EQ(g.ToVector(), std::vector<int>(v.begin(), v.begin() + m)) << n << " " << m;
    }
    // Growing adds zeros.
    FaceVertices h(f);
    h.resize(n + 3);
    std::vector<int> longer = v;
    longer.resize(n + 3, 0);
    EXPECT_EQ(h.ToVector(), longer) << n;
  }
}

TEST(FaceVertices, TakesEntriesFromItself) {
  const int v[7] = {7, 6, 5, 4, 3, 2, 1};
  FaceVertices f(v, 7);
  f.assign(f.data() + 2, 5);
  EXPECT_EQ(f.ToVector(), (std::vector<int>{5, 4, 3, 2, 1}));
  f.assign(f.data() + 1, 3);
  EXPECT_EQ(f.ToVector(), (std::vector<int>{4, 3, 2}));
  f.assign(f.data() + 1, 2);
  EXPECT_EQ(f.ToVector(), (std::vector<int>{3, 2}));
}

TEST(Polyface, TakesOverTheCallersList) {
  std::vector<int> v = {3, 1, 4, 1, 5, 9};
  const double normal[3] = {0.5, -0.25, 1.0};
  Polyface face(v, normal);
  EXPECT_TRUE(v.empty());
  EXPECT_EQ(face.vertices_.ToVector(), (std::vector<int>{3, 1, 4, 1, 5, 9}));
  EXPECT_EQ(face.normal_[0], 0.5f);
  EXPECT_EQ(face.normal_[1], -0.25f);
  EXPECT_EQ(face.normal_[2], 1.0f);
  EXPECT_EQ(face.depth_, 0.0f);
  const int tri[3] = {2, 7, 1};
  Polyface small(tri, 3, normal);
  EXPECT_EQ(small.vertices_.ToVector(), (std::vector<int>{2, 7, 1}));
}

// A large structure holds hundreds of thousands of faces, bonds and
// polyhedra: on a 64-bit system each takes no more than its members need,
// the first of them in the room after the reference count.
TEST(Polyface, FacesBondsAndPolyhedraStayCompact) {
  if (sizeof(void *) != 8 || sizeof(int) != 4) GTEST_SKIP() << "sizes are for 64-bit systems";
  EXPECT_EQ(sizeof(FaceVertices), 20u);
  EXPECT_LE(sizeof(Polyface), 48u);
  EXPECT_LE(sizeof(Bond), 48u);
  EXPECT_LE(sizeof(Polyhedron), 56u);
}

}  // namespace
