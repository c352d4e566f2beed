/*
 * Checks the plane records: the area a face computes from its corner table, and what each kind of
 * plane carries over when it is built or cloned. The area tests build a face from a flat list of
 * coordinates and compare CalcArea with hand-worked values, then with a table of areas read from a
 * file. The copy tests set fields to values unlike the defaults, clone the object and look at
 * which fields and tables arrive.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/model/Face.h"
#include "core/model/Form.h"
#include "core/model/HKLPlane.h"
#include "core/model/Slice.h"

namespace {

Face MakeFace(const std::vector<float> &corners) {
  Form form;
  const double plane[4] = {0, 0, 1, 0};
  Face f(0, plane, form);
  // Each step adds one corner of three floats. Writing the bound as i + 2 < size, not i < size -
  // 2, keeps an empty list from wrapping the unsigned size, and an incomplete last triple is left
  // out.
  for (size_t i = 0; i + 2 < corners.size(); i += 3) f.vertices_.add(&corners[i]);
  return f;
}

TEST(Face, AreaOfSmallPolygons) {
  struct Case {
    std::vector<float> corners;
    double area;
  } cases[] = {
      {{}, 0.0},
      {{0, 0, 0, 1, 0, 0}, 0.0},                       // two corners
      {{0, 0, 0, 1, 0, 0, 0, 1, 0}, 0.5},              // right triangle
      {{0, 0, 0, 2, 0, 0, 2, 3, 0, 0, 3, 0}, 6.0},     // rectangle
      {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 0.0},              // degenerate
      {{0, 0, 5, 0, 4, 5, 0, 4, 9}, 8.0},              // in the yz plane
  };
  // MakeFace gives every face the plane (0, 0, 1), yet the last case lies in the yz plane with
  // legs of 4 and 4, area 8: the area has to come from the corners, not from the stored indices.
  for (const auto &c : cases) EXPECT_NEAR(MakeFace(c.corners).CalcArea(), c.area, 1e-12);
}

// Convex polygons in general position; areas from scipy.
TEST(Face, AreaMatchesScipyConvexHull) {
  std::ifstream in(std::string(NORIX_TEST_DATA_DIR) + "model/face_areas.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    int m;
    is >> m;
    std::vector<float> corners(3 * m);
    for (auto &v : corners) is >> v;
    double area;
    is >> area;
    // A row with fewer numbers than its corner count calls for ends the test before a half-read
    // polygon is compared.
    ASSERT_FALSE(is.fail());
    // The tolerance is relative because the corners are held in single precision.
    EXPECT_NEAR(MakeFace(corners).CalcArea(), area, 2e-6 * area) << "corners " << m;
    count++;
  }
  // Without this a file holding only comments would pass.
  EXPECT_GT(count, 0);
}

TEST(Planes, DefaultsAndCopies) {
  HKLPlane p;
  EXPECT_EQ(p.hkl_[0], 1.0);
  EXPECT_EQ(p.hkl_[1], 0.0);
  EXPECT_EQ(p.w_, 1.0);
  EXPECT_EQ(p.flags_, HKLPlane::EQUIVALENTS);
  EXPECT_EQ(p.colour_[3], 255);

  Form form;
  // Differs from the 1 in the plane array below, so the check on the face's hkl_[1] shows that
  // indices come from the array, while colour and flags come from the form.
  form.hkl_[1] = 2;
  form.dist_ = 1.5;
  form.colour_[0] = 10;
  form.flags_ = 0x104;
  const double plane[4] = {1, 1, 0, 2.5};
  Face face(7, plane, form);
  EXPECT_EQ(face.id_, 7);
  EXPECT_EQ(face.hkl_[0], 1.0);
  EXPECT_EQ(face.hkl_[1], 1.0);
  EXPECT_EQ(face.w_, 2.5);
  EXPECT_EQ(face.colour_[0], 10);
  EXPECT_EQ(face.flags_, 0x104);
  EXPECT_EQ(face.vertices_.width_, 3u);
  EXPECT_EQ(face.edges_.width_, 3u);
  const float corner[3] = {1, 2, 3};
  face.vertices_.add(corner);
  face.edges_.add(corner);

  // Clones keep their class and every field; a face clone has its own tables.
  CloneableObj *fc = face.Clone(0);
  Face *f2 = dynamic_cast<Face *>(fc);
  ASSERT_NE(f2, nullptr);
  EXPECT_EQ(f2->refcount_, 0);
  EXPECT_EQ(f2->vertices_.rows(), 1u);
  // Equal pointers would mean that both faces share one corner table.
  EXPECT_NE(f2->vertices_.data(), face.vertices_.data());
  EXPECT_EQ(f2->edges_.rows(), 1u);
  Object::Release(fc);
  CloneableObj *fo = form.Clone(~0u);
  ASSERT_NE(dynamic_cast<Form *>(fo), nullptr);
  EXPECT_EQ(static_cast<Form *>(fo)->dist_, 1.5);
  Object::Release(fo);
}

TEST(Planes, SliceCopyTakesThePlaneButNotItsGeometry) {
  Slice s;
  s.hkl_[2] = -1;
  s.dist_ = 3.0;
  s.colour_[1] = 9;
  s.flags_ = 0;
  const float pt[3] = {0, 1, 2};
  s.outline_.add(pt);
  s.sectionVertices_.add(pt);
  s.sectionValues_.push_back(1);
  s.texCoords_.push_back(0.5f);
  s.triangles_ = {0, 0, 0};
  Slice *c = static_cast<Slice *>(s.Clone(~0u));
  EXPECT_EQ(c->hkl_[2], -1.0);
  EXPECT_EQ(c->dist_, 3.0);
  EXPECT_EQ(c->colour_[1], 9);
  EXPECT_EQ(c->flags_, 0);
  EXPECT_TRUE(c->outline_.empty());
  // The emptied outline must keep its row width of three, so that points can be added to the copy.
  EXPECT_EQ(c->outline_.width_, 3u);
  EXPECT_TRUE(c->sectionVertices_.empty());
  EXPECT_TRUE(c->triangles_.empty());
  Object::Release(c);
  // Clear drops the geometry but leaves the plane indices alone.
  s.Clear();
  EXPECT_TRUE(s.outline_.empty() && s.sectionValues_.empty() && s.texCoords_.empty());
  EXPECT_EQ(s.hkl_[2], -1.0);
}

}  // namespace
