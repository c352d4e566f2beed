// Isosurface levels and the surface store.
#include <gtest/gtest.h>

#include "core/volume/IsoLevel.h"
#include "core/volume/Isosurf.h"

// Checks the settings of a single isosurface level and the arrays that hold generated surfaces.
// The level tests cover defaults and cloning. The store tests fill the arrays through one helper,
// then check that a copy or a clear leaves no rows but keeps the row widths, and that recorded
// ranges are cut to the rows present.
TEST(IsoLevel, NewLevelIsYellowAndHalfTransparentFacingTheViewer) {
  IsoLevel level;
  EXPECT_EQ(level.colour_[0], 255);
  EXPECT_EQ(level.colour_[1], 255);
  EXPECT_EQ(level.colour_[2], 0);
  EXPECT_EQ(level.opacity1_, 127);
  EXPECT_EQ(level.opacity2_, 255);
  EXPECT_EQ(level.GetRefCount(), 0);
}

TEST(IsoLevel, CloneCopiesEveryValue) {
  IsoLevel level;
  // With the source's count raised first, the zero expected of the copy shows that Clone does not
  // carry the count over.
  level.AddRef();
  level.level_ = 0.75f;
  level.sides_ = IsoLevel::NEGATIVE_SIDE;
  level.colour_[1] = 3;
  level.opacity2_ = 4;
  IsoLevel *copy = level.Clone(0xFFFFFFFFu);
  EXPECT_EQ(copy->GetRefCount(), 0);
  EXPECT_EQ(copy->level_, 0.75f);
  EXPECT_EQ(copy->sides_, IsoLevel::NEGATIVE_SIDE);
  EXPECT_EQ(copy->colour_[1], 3);
  EXPECT_EQ(copy->opacity2_, 4);
  Object::Release(copy);
}

// Keeps the per-vertex arrays equally long. Pass at least 3 for n, since the one triangle added
// refers to vertices 0, 1 and 2.
static void AddVertices(Isosurf &s, int n) {
  for (int i = 0; i < n; i++) {
    const float v[3] = {(float)i, 0.0f, 0.0f};
    const unsigned char c[4] = {1, 2, 3, 4};
    s.vertices_.add(v);
    s.normals_.add(v);
    s.colours_.add(c);
    s.values_.push_back(0.0f);
    s.texCoords_.push_back(0.0f);
  }
  const int t[3] = {0, 1, 2};
  s.triangles_.add(t);
}

TEST(Isosurf, CopyAndClearGiveAnEmptyStoreWithItsRowWidths) {
  Isosurf s;
  AddVertices(s, 3);
  s.levelRanges_.push_back({{0, 3}, {3, 3}, {0, 1}, {1, 1}});
  Isosurf copy(s);
  EXPECT_TRUE(copy.vertices_.empty());
  EXPECT_TRUE(copy.triangles_.empty());
  EXPECT_TRUE(copy.levelRanges_.empty());
  EXPECT_EQ(copy.colours_.width_, 4u);

  s.Clear();
  EXPECT_TRUE(s.vertices_.empty() && s.normals_.empty() && s.triangles_.empty() &&
              s.colours_.empty() && s.values_.empty() && s.texCoords_.empty() &&
              s.levelRanges_.empty());
  EXPECT_EQ(s.vertices_.width_, 3u);
  EXPECT_EQ(s.normals_.width_, 3u);
  EXPECT_EQ(s.triangles_.width_, 3u);
  EXPECT_EQ(s.colours_.width_, 4u);
}

// The ranges never reach beyond the store they describe, whatever was
// recorded (a store shared with another scene may be shorter than a range
// recorded elsewhere would say).
TEST(Isosurf, RangesStayInsideTheStore) {
  Isosurf s;
  AddVertices(s, 4);
  // The pairs are vertex starts, vertex ends, triangle starts and triangle ends, each indexed by
  // side: side 1 has vertices 2 to 9 and triangles 0 to 5.
  s.levelRanges_.push_back({{0, 2}, {2, 9}, {0, 0}, {1, 5}});
  // Side 0 runs from -3 to 7 and becomes 0 to 4; side 1 runs from 6 to 1 and becomes the empty
  // range 4 to 4.
  s.levelRanges_.push_back({{-3, 6}, {7, 1}, {2, 1}, {1, 1}});
  struct Case {
    unsigned long level;
    int side;
    bool found;
    int first, end;
  };
  const Case vertexCases[] = {
      {0, 0, true, 0, 2},  {0, 1, true, 2, 4},   // end 9 clipped to 4 vertices
      {1, 0, true, 0, 4},  {1, 1, true, 4, 4},   // negative start, end before start
      {2, 0, false, 0, 0}, {0, 2, false, 0, 0}, {0, -1, false, 0, 0},
  };
  for (const Case &c : vertexCases) {
    SCOPED_TRACE(testing::Message() << c.level << " " << c.side);
    int first = -1, end = -1;
    EXPECT_EQ(s.VertexRange(c.level, c.side, first, end), c.found);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(end, c.end);
  }
  int first = -1, end = -1;
  EXPECT_TRUE(s.TriangleRange(0, 1, first, end));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(end, 1);  // end 5 clipped to the one triangle in the store
}
