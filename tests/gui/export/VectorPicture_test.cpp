// What a vector picture keeps of a captured drawing and in which order:
// squares in window coordinates over a 40 x 40 viewport.
#include <gtest/gtest.h>

#include <gl2ps.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gui/export/VectorPicture.h"

namespace {

// Adds the convex polygon `xy` (counter-clockwise) at depth z, opaque.
int Polygon(CapturedPicture &p, const std::vector<std::pair<float, float>> &xy, float z) {
  PicturePrimitive q;
  q.first = static_cast<int>(p.vertices.size());
  q.count = static_cast<short>(xy.size());
  q.kind = PicturePrimitive::POLYGON;
  q.layer = 0;
  for (const auto &v : xy) p.vertices.push_back({v.first, v.second, z, {0.5f, 0.5f, 0.5f, 1}});
  p.primitives.push_back(q);
  return static_cast<int>(p.primitives.size()) - 1;
}

// Adds the square [x0, x1] x [y0, y1] at depth z with opacity a.
int Square(CapturedPicture &p, float x0, float y0, float x1, float y1, float z, float a = 1) {
  const float xy[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  PicturePrimitive q;
  q.first = static_cast<int>(p.vertices.size());
  q.count = 4;
  q.kind = PicturePrimitive::POLYGON;
  q.layer = 0;
  for (const auto &v : xy) p.vertices.push_back({v[0], v[1], z, {0.5f, 0.5f, 0.5f, a}});
  p.primitives.push_back(q);
  return static_cast<int>(p.primitives.size()) - 1;
}

// Adds the square [x0, x1] x [y0, y1] whose depth runs from z0 at x0 to
// z1 at x1.
int Slope(CapturedPicture &p, float x0, float y0, float x1, float y1, float z0, float z1) {
  const float xyz[4][3] = {{x0, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z0}};
  PicturePrimitive q;
  q.first = static_cast<int>(p.vertices.size());
  q.count = 4;
  q.kind = PicturePrimitive::POLYGON;
  q.layer = 0;
  for (const auto &v : xyz) p.vertices.push_back({v[0], v[1], v[2], {0.5f, 0.5f, 0.5f, 1}});
  p.primitives.push_back(q);
  return static_cast<int>(p.primitives.size()) - 1;
}

// Adds a black line from (x0, y0) to (x1, y1) at depth z.
int Line(CapturedPicture &p, float x0, float y0, float x1, float y1, float z) {
  PicturePrimitive line;
  line.first = static_cast<int>(p.vertices.size());
  line.count = 2;
  line.kind = PicturePrimitive::LINE;
  line.layer = 0;
  p.vertices.push_back({x0, y0, z, {0, 0, 0, 1}});
  p.vertices.push_back({x1, y1, z, {0, 0, 0, 1}});
  p.primitives.push_back(line);
  return static_cast<int>(p.primitives.size()) - 1;
}

CapturedPicture Viewport() {
  CapturedPicture p;
  p.viewport[2] = 40;
  p.viewport[3] = 40;
  return p;
}

int Rank(const PicturePlan &plan, int i) {
  const auto at = std::find(plan.order.begin(), plan.order.end(), i);
  return at == plan.order.end() ? -1 : static_cast<int>(at - plan.order.begin());
}

// Writes the planned picture as PostScript without an OpenGL context, with
// translucent faces painted opaque in the colours they show when
// `blendBehind`, into `text` when given; returns the primitives written.
long WriteEps(const CapturedPicture &p, const PicturePlan &plan, bool blendBehind = true,
              float inset = 0.0f, std::string *text = nullptr, bool alongAxes = false,
              bool forPdf = false) {
  FILE *out = std::tmpfile();
  if (!out) return -1;
  GLint viewport[4] = {0, 0, p.viewport[2], p.viewport[3]};
  if (gl2psBeginPage("test", "test", viewport, GL2PS_EPS, GL2PS_NO_SORT,
                     GL2PS_NO_OPENGL_CONTEXT | GL2PS_NO_BLENDING | GL2PS_SILENT, GL_RGBA, 0,
                     nullptr, 0, 0, 0, 0, out, "test") != GL2PS_SUCCESS) {
    std::fclose(out);
    return -1;
  }
  const long written =
      WritePicture(p, plan, false, blendBehind, PictureTextWriter(), inset, alongAxes, forPdf);
  gl2psEndPage();
  if (text) {
    std::rewind(out);
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, out)) > 0;) text->append(chunk, n);
  }
  std::fclose(out);
  return written;
}

long WriteOpaque(const CapturedPicture &p, const PicturePlan &plan) { return WriteEps(p, plan); }

// The triangles of a PostScript page as written: flat ("x y x y x y T")
// and smoothly shaded ("x y r g b" three times, "ST"), each as its corners
// followed by its corners' colours (the colour is empty for flat ones).
struct PageTriangle {
  std::vector<double> corners, colours;
};
std::vector<PageTriangle> PageTriangles(const std::string &text) {
  std::vector<PageTriangle> triangles;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::vector<double> v;
    std::string word;
    while (in >> word) {
      char *end = nullptr;
      const double x = std::strtod(word.c_str(), &end);
      if (end && *end == 0) {
        v.push_back(x);
        continue;
      }
      PageTriangle t;
      if (word == "T" && v.size() == 6) {
        t.corners = v;
      } else if (word == "ST" && v.size() == 15) {
        for (int k = 0; k < 3; k++) {
          t.corners.insert(t.corners.end(), v.begin() + 5 * k, v.begin() + 5 * k + 2);
          t.colours.insert(t.colours.end(), v.begin() + 5 * k + 2, v.begin() + 5 * k + 5);
        }
      }
      if (!t.corners.empty()) triangles.push_back(t);
      break;
    }
  }
  return triangles;
}

// The triangles' corners, as written.
std::vector<std::vector<double>> Triangles(const std::string &text) {
  std::vector<std::vector<double>> triangles;
  for (const PageTriangle &t : PageTriangles(text)) triangles.push_back(t.corners);
  return triangles;
}

std::set<std::pair<double, double>> TriangleCorners(const std::string &text) {
  std::set<std::pair<double, double>> corners;
  for (const auto &t : Triangles(text))
    for (int k = 0; k < 6; k += 2) corners.insert({t[k], t[k + 1]});
  return corners;
}

}  // namespace

// A face wholly behind an opaque one is left out; one partly behind it is
// painted before it, whatever the order of the drawing or the mean depths
// (the big far face's mean depth is nearer than the small face's).
TEST(VectorPicture, HiddenFacesAreLeftOutAndTheRestPaintedBackToFront) {
  CapturedPicture p = Viewport();
  const int front = Square(p, 5, 5, 25, 25, 0.3f);
  const int hidden = Square(p, 10, 10, 20, 20, 0.5f);
  const int partly = Square(p, 20, 20, 35, 35, 0.4f);
  const PicturePlan plan = PlanPicture(p, 3);
  EXPECT_EQ(Rank(plan, hidden), -1);
  ASSERT_GE(Rank(plan, front), 0);
  ASSERT_GE(Rank(plan, partly), 0);
  EXPECT_LT(Rank(plan, partly), Rank(plan, front));
  EXPECT_EQ(plan.order.size(), 2u);
}

// A translucent face in front keeps what it covers and is painted after
// it, which it records as lying behind it; one behind an opaque face is
// left out.
TEST(VectorPicture, TranslucentFacesShowWhatLiesBehind) {
  CapturedPicture p = Viewport();
  const int glass = Square(p, 0, 0, 30, 30, 0.2f, 0.5f);
  const int ball = Square(p, 10, 10, 20, 20, 0.4f);
  const int wall = Square(p, 25, 25, 40, 40, 0.1f);
  const int behindWall = Square(p, 30, 30, 38, 38, 0.3f, 0.5f);
  const PicturePlan plan = PlanPicture(p, 3);
  ASSERT_GE(Rank(plan, glass), 0);
  ASSERT_GE(Rank(plan, ball), 0);
  EXPECT_LT(Rank(plan, ball), Rank(plan, glass));
  EXPECT_LT(Rank(plan, glass), Rank(plan, wall));
  EXPECT_EQ(Rank(plan, behindWall), -1);
  const std::vector<int> &under = plan.behind[static_cast<size_t>(glass)];
  EXPECT_NE(std::find(under.begin(), under.end(), ball), under.end());
  EXPECT_EQ(std::find(under.begin(), under.end(), wall), under.end());
}

// A face too thin to hold a sample, such as the rim of a small ball, is
// kept where nothing lies in front of it and left out where something does.
TEST(VectorPicture, ThinFacesAreKeptWhereTheyShow) {
  CapturedPicture p = Viewport();
  const int open = Square(p, 2, 2.02f, 12, 2.08f, 0.5f);
  Square(p, 20, 0, 40, 10, 0.1f);
  const int covered = Square(p, 25, 5.02f, 35, 5.08f, 0.5f);
  const PicturePlan plan = PlanPicture(p, 3);
  EXPECT_GE(Rank(plan, open), 0);
  EXPECT_EQ(Rank(plan, covered), -1);
}

// What follows a clear of the depth buffer (the axes inset) lies on top of
// everything drawn before it, nearer or not; texts are kept where they are
// not behind a face.
TEST(VectorPicture, LaterLayersLieOnTopAndHiddenTextsAreLeftOut) {
  CapturedPicture p = Viewport();
  const int scene = Square(p, 0, 0, 40, 40, 0.1f);
  const int inset = Square(p, 0, 0, 10, 10, 0.9f);
  p.primitives[static_cast<size_t>(inset)].layer = 1;
  p.layers = 2;
  PictureText shown{"a", "Helvetica", 12, 1, 0.0f, {5, 5, 0.9f, {0, 0, 0, 1}}, 1};
  PictureText hidden{"Na", "Helvetica", 12, 1, 0.0f, {20, 20, 0.5f, {0, 0, 0, 1}}, 0};
  p.texts = {shown, hidden};
  const PicturePlan plan = PlanPicture(p, 3);
  ASSERT_GE(Rank(plan, inset), 0);
  EXPECT_LT(Rank(plan, scene), Rank(plan, inset));
  ASSERT_EQ(plan.textShown.size(), 2u);
  EXPECT_TRUE(plan.textShown[0]);
  EXPECT_FALSE(plan.textShown[1]);
}

// A translucent face in front of another one is blended with what the one
// behind shows there, not once more with the ball behind both: only the
// nearer face is recorded as lying under it.
TEST(VectorPicture, AFaceOverAnotherIsBlendedWithThatOneOnly) {
  CapturedPicture p = Viewport();
  const int ball = Square(p, 10, 10, 30, 30, 0.6f);
  const int far = Square(p, 0, 0, 40, 40, 0.4f, 0.5f);
  const int near = Square(p, 5, 5, 35, 35, 0.2f, 0.5f);
  const PicturePlan plan = PlanPicture(p, 3);
  ASSERT_GE(Rank(plan, ball), 0);
  EXPECT_LT(Rank(plan, ball), Rank(plan, far));
  EXPECT_LT(Rank(plan, far), Rank(plan, near));
  const std::vector<int> &under = plan.behind[static_cast<size_t>(near)];
  EXPECT_NE(std::find(under.begin(), under.end(), far), under.end());
  EXPECT_EQ(std::find(under.begin(), under.end(), ball), under.end());
}

// Painted opaque, translucent faces hide what lies wholly under them, also
// where no single face covers it: a ball behind two faces that meet across
// it is left out. Each square is written as two triangles: the two faces
// over the background and the two halves of the ball seen through them.
TEST(VectorPicture, WithoutOpacityWhatFacesCoverTogetherIsLeftOut) {
  CapturedPicture p = Viewport();
  const int ball = Square(p, 10, 10, 30, 30, 0.6f);
  const int left = Square(p, 0, 0, 20, 40, 0.2f, 0.5f);
  const int right = Square(p, 20, 0, 40, 40, 0.2f, 0.5f);
  const PicturePlan plan = PlanPicture(p, 3);
  ASSERT_GE(Rank(plan, ball), 0);
  ASSERT_GE(Rank(plan, left), 0);
  ASSERT_GE(Rank(plan, right), 0);
  EXPECT_EQ(WriteOpaque(p, plan), 8);
  // A ball that shows beside the faces stays.
  CapturedPicture q = Viewport();
  Square(q, 10, 10, 30, 30, 0.6f);
  Square(q, 0, 0, 20, 25, 0.2f, 0.5f);
  Square(q, 20, 0, 40, 25, 0.2f, 0.5f);
  EXPECT_EQ(WriteOpaque(q, PlanPicture(q, 3)), 10);
}

// For renderers that paint every pixel a face touches, the outline of a
// surface moves half a pixel in (a corner along its bisector); where two
// faces meet they keep their common edge, so no gap opens between them.
TEST(VectorPicture, OutlinesMoveInHalfAPixelAndSharedEdgesStay) {
  CapturedPicture p = Viewport();
  Square(p, 0, 10, 20, 30, 0.5f);
  Square(p, 20, 10, 40, 30, 0.5f);
  const PicturePlan plan = PlanPicture(p, 3);
  ASSERT_EQ(plan.order.size(), 2u);
  std::string text;
  ASSERT_EQ(WriteEps(p, plan, false, 0.5f, &text), 4);
  const std::set<std::pair<double, double>> inset = {
      {0.5, 10.5}, {0.5, 29.5}, {20, 10.5}, {20, 29.5}, {39.5, 10.5}, {39.5, 29.5}};
  EXPECT_EQ(TriangleCorners(text), inset);
  // Without, as captured.
  std::string plain;
  ASSERT_EQ(WriteEps(p, plan, false, 0.0f, &plain), 4);
  const std::set<std::pair<double, double>> asCaptured = {
      {0, 10}, {0, 30}, {20, 10}, {20, 30}, {40, 10}, {40, 30}};
  EXPECT_EQ(TriangleCorners(plain), asCaptured);
}

// The faces along a surface's outline may be thinner than the inset, as
// the rim of a small ball or the side of a thin stick is: the vertices
// inside them, within half a pixel of the outline, move in as far as the
// outline does, or the renderer still paints the pixels the rim touches.
// The rim here is a fifth of a pixel deep along the bottom edge of a
// rectangle and at its left, made of faces of their own.
TEST(VectorPicture, VerticesNearTheOutlineMoveInWithIt) {
  CapturedPicture p = Viewport();
  Polygon(p, {{0.2f, 10}, {40, 10}, {40, 10.2f}, {0.2f, 10.2f}}, 0.5f);     // bottom rim
  Polygon(p, {{0, 10}, {0.2f, 10}, {0.2f, 10.2f}, {0.2f, 30}, {0, 30}}, 0.5f);  // left rim
  Polygon(p, {{0.2f, 10.2f}, {40, 10.2f}, {40, 30}, {0.2f, 30}}, 0.5f);
  const PicturePlan plan = PlanPicture(p, 3);
  ASSERT_EQ(plan.order.size(), 3u);
  std::string text;
  ASSERT_GT(WriteEps(p, plan, false, 0.5f, &text), 0);
  const std::set<std::pair<double, double>> corners = TriangleCorners(text);
  ASSERT_FALSE(corners.empty());
  for (const auto &c : corners) {
    EXPECT_GE(c.first, 0.5 - 1e-6) << c.first << " " << c.second;
    EXPECT_LE(c.first, 39.5 + 1e-6) << c.first << " " << c.second;
    EXPECT_GE(c.second, 10.5 - 1e-6) << c.first << " " << c.second;
    EXPECT_LE(c.second, 29.5 + 1e-6) << c.first << " " << c.second;
  }
}

// A stick thinner than its two sides move in together, here 0.8 pixels
// across in two strips as a thin bond's faces are, is squeezed towards its
// middle for PDF: its sides keep their order, a fifth of a pixel apart,
// where moving each in by half a pixel would cross them over (a face
// turned over, painted wider than the stick). Its ends still move in.
TEST(VectorPicture, ThinSticksAreSqueezedForPdfNotTurnedOver) {
  CapturedPicture p = Viewport();
  Polygon(p, {{0, 10}, {40, 10}, {40, 10.4f}, {0, 10.4f}}, 0.5f);
  Polygon(p, {{0, 10.4f}, {40, 10.4f}, {40, 10.8f}, {0, 10.8f}}, 0.5f);
  const PicturePlan plan = PlanPicture(p, 3);
  ASSERT_EQ(plan.order.size(), 2u);
  std::string text;
  ASSERT_EQ(WriteEps(p, plan, false, 0.5f, &text, true, true), 4);
  // Each triangle turns the way it does written as captured.
  std::string plain;
  ASSERT_EQ(WriteEps(p, plan, false, 0.0f, &plain, true, true), 4);
  const std::vector<std::vector<double>> triangles = Triangles(text), captured = Triangles(plain);
  ASSERT_EQ(triangles.size(), 4u);
  ASSERT_EQ(captured.size(), 4u);
  auto turn = [](const std::vector<double> &t) {
    return (t[2] - t[0]) * (t[5] - t[1]) - (t[4] - t[0]) * (t[3] - t[1]);
  };
  for (size_t k = 0; k < triangles.size(); k++)
    EXPECT_GT(turn(triangles[k]) * turn(captured[k]), 0.0) << "face " << k << " turned over";
  const std::set<std::pair<double, double>> squeezed = {
      {0.5, 10.3}, {0.5, 10.4}, {0.5, 10.5}, {39.5, 10.3}, {39.5, 10.4}, {39.5, 10.5}};
  const std::set<std::pair<double, double>> corners = TriangleCorners(text);
  ASSERT_EQ(corners.size(), squeezed.size());
  for (auto a = corners.begin(), b = squeezed.begin(); a != corners.end(); ++a, ++b) {
    EXPECT_NEAR(a->first, b->first, 1e-4);
    EXPECT_NEAR(a->second, b->second, 1e-4);
  }
}

// A renderer that paints every pixel a face touches reaches half a pixel
// past it along each axis: an edge at 45 degrees moves in 0.71 pixels, one
// along an axis half a pixel. A square with one corner cut off at 45
// degrees keeps its right angles' corners half a pixel in from both sides;
// the cut's ends lie half a pixel in from the side they end and 0.71 from
// the cut.
TEST(VectorPicture, OutlinesMoveInAlongEachAxis) {
  CapturedPicture p = Viewport();
  Polygon(p, {{0, 0}, {20, 0}, {20, 10}, {10, 20}, {0, 20}}, 0.5f);
  const PicturePlan plan = PlanPicture(p, 3);
  ASSERT_EQ(plan.order.size(), 1u);
  std::string text;
  ASSERT_EQ(WriteEps(p, plan, false, 0.5f, &text, true), 3);
  const std::set<std::pair<double, double>> along = {
      {0.5, 0.5}, {19.5, 0.5}, {19.5, 9.5}, {9.5, 19.5}, {0.5, 19.5}};
  EXPECT_EQ(TriangleCorners(text), along);
  // Half a pixel across each edge, whatever its direction.
  std::string across;
  ASSERT_EQ(WriteEps(p, plan, false, 0.5f, &across), 3);
  const std::set<std::pair<double, double>> uniform = {
      {0.5, 0.5}, {19.5, 0.5}, {19.5, 9.8}, {9.8, 19.5}, {0.5, 19.5}};
  EXPECT_EQ(TriangleCorners(across), uniform);
}

// A line that runs behind an opaque face for part of its length (an edge of
// a polyhedron running into the ball at its corner) keeps only the part in
// front, up to where the face begins; one seen whole keeps no parts.
TEST(VectorPicture, LinesSeenInPartKeepThePartsSeen) {
  CapturedPicture p = Viewport();
  Square(p, 20, 0, 40, 40, 0.2f);
  const int partly = Line(p, 0, 10.5f, 40, 10.5f, 0.5f);
  const int whole = Line(p, 30, 5.5f, 30, 35.5f, 0.1f);
  const PicturePlan plan = PlanPicture(p, 3);
  ASSERT_GE(Rank(plan, partly), 0);
  ASSERT_GE(Rank(plan, whole), 0);
  const auto &parts = plan.lineParts[static_cast<size_t>(partly)];
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_FLOAT_EQ(parts[0].first, 0.0f);
  EXPECT_NEAR(parts[0].second, 0.5f, 0.02f);
  EXPECT_TRUE(plan.lineParts[static_cast<size_t>(whole)].empty());
}

// Two faces that cut through each other (each in front of the other on one
// side of the cut) cannot both be painted after the other; a face in front
// of both, farther back on the whole (it slopes away behind them), must
// still be painted after both, not first because it is the farthest.
TEST(VectorPicture, WhatLiesBeforeACycleIsPaintedAfterAllOfIt) {
  CapturedPicture p = Viewport();
  const int a = Slope(p, 5, 5, 25, 25, 0.2f, 0.6f);
  const int b = Slope(p, 5, 5, 25, 25, 0.6f, 0.2f);
  const int front = Slope(p, 22, 10, 39, 20, 0.05f, 0.815f);
  const PicturePlan plan = PlanPicture(p, 1);
  ASSERT_EQ(plan.order.size(), 3u);
  EXPECT_GT(Rank(plan, front), Rank(plan, a));
  EXPECT_GT(Rank(plan, front), Rank(plan, b));
}

// A translucent face that cuts through an opaque one (the polyhedron's
// face through the ball at its corner) is painted before it when most of
// the opaque face lies in front, although the opaque face's mean depth is
// the farther: the tilted glass runs from 0.6 to 0.2 across the page, the
// flat face at 0.42 lies in front of it over four fifths of its width.
TEST(VectorPicture, AFaceCutThroughByATranslucentOneGoesOnTheSideMostOfItLies) {
  CapturedPicture p = Viewport();
  const int glass = Slope(p, 0, 0, 40, 40, 0.6f, 0.2f);
  const int first = p.primitives[static_cast<size_t>(glass)].first;
  for (int k = 0; k < 4; k++) p.vertices[static_cast<size_t>(first + k)].rgba[3] = 0.5f;
  const int ball = Square(p, 10, 10, 20, 20, 0.42f);
  const PicturePlan plan = PlanPicture(p, 3);
  ASSERT_EQ(plan.order.size(), 2u);
  EXPECT_LT(Rank(plan, glass), Rank(plan, ball));
}

// For PDF every line is stroked on its own, as the view blends each line it
// draws (gl2ps would stroke lines of one colour and width that follow each
// other as one path, painted once where it overlaps itself), and a line
// along an axis leans by a hundredth of a pixel, so that pdftoppm smooths
// it as the view does instead of snapping it to whole pixels. An edge drawn
// twice and a line meeting it at a right angle: three strokes, no segment
// exactly along an axis. Other formats keep gl2ps's paths as drawn.
TEST(VectorPicture, PdfStrokesEachLineOnItsOwnAndLeansThoseAlongAnAxis) {
  CapturedPicture p = Viewport();
  const float ends[3][4] = {{10, 20, 30, 20}, {30, 20, 10, 20}, {30, 20, 30, 35}};
  for (const auto &e : ends) Line(p, e[0], e[1], e[2], e[3], 0.5f);
  const PicturePlan plan = PlanPicture(p, 3);
  ASSERT_EQ(plan.order.size(), 3u);
  for (bool pdfLines : {true, false}) {
    SCOPED_TRACE(pdfLines ? "for PDF" : "as drawn");
    FILE *out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    GLint viewport[4] = {0, 0, 40, 40};
    ASSERT_EQ(gl2psBeginPage("test", "test", viewport, GL2PS_PDF, GL2PS_NO_SORT,
                             GL2PS_NO_OPENGL_CONTEXT | GL2PS_NO_BLENDING | GL2PS_SILENT, GL_RGBA, 0,
                             nullptr, 0, 0, 0, 0, out, "test"),
              GL2PS_SUCCESS);
    EXPECT_EQ(WritePicture(p, plan, false, false, PictureTextWriter(), 0.0f, false, pdfLines), 3);
    gl2psEndPage();
    std::rewind(out);
    std::string text;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, out)) > 0;) text.append(chunk, n);
    std::fclose(out);
    // The strokes, their widths ("w w"), and the segments' ends ("x y m"
    // then "x y l").
    std::istringstream lines(text);
    size_t strokes = 0, alongAxis = 0, segments = 0;
    double from[2] = {0, 0};
    std::vector<double> widths;
    for (std::string l; std::getline(lines, l);) {
      if (l == "S") strokes++;
      std::istringstream in(l);
      double x, y;
      std::string op;
      std::istringstream width(l);
      if (width >> x >> op && op == "w") widths.push_back(x);
      if (!(in >> x >> y >> op) || (op != "m" && op != "l")) continue;
      if (op == "l") {
        segments++;
        if (x == from[0] || y == from[1]) alongAxis++;
      }
      from[0] = x;
      from[1] = y;
    }
    EXPECT_EQ(segments, 3u);
    EXPECT_EQ(strokes, pdfLines ? 3u : 1u);
    EXPECT_EQ(alongAxis, pdfLines ? 0u : 3u);
    // pdftoppm paints a stroke wider than it is by up to a quarter of a
    // pixel at each edge: for PDF the lines are written a tenth narrower.
    ASSERT_FALSE(widths.empty());
    for (double w : widths) EXPECT_NEAR(w, pdfLines ? 0.9 : 1.0, 1e-4);
  }
}

// Surfaces that only meet at a point on the page (the ball at a
// polyhedron's corner, whose front lies over the corner) each move the
// point in as their own outline needs: two squares at different depths
// touching at a corner keep all their corners half a pixel inside their
// own sides, not one moved as the other's outline asks.
TEST(VectorPicture, SurfacesMeetingAtAPointEachMoveItForTheirOwnOutline) {
  CapturedPicture p = Viewport();
  Square(p, 0, 10, 20, 30, 0.5f);
  Square(p, 20, 30, 40, 40, 0.4f);
  const PicturePlan plan = PlanPicture(p, 3);
  ASSERT_EQ(plan.order.size(), 2u);
  std::string text;
  ASSERT_EQ(WriteEps(p, plan, false, 0.5f, &text), 4);
  const std::set<std::pair<double, double>> inset = {
      {0.5, 10.5}, {19.5, 10.5}, {19.5, 29.5}, {0.5, 29.5},
      {20.5, 30.5}, {39.5, 30.5}, {39.5, 39.5}, {20.5, 39.5}};
  EXPECT_EQ(TriangleCorners(text), inset);
}

// A face without area on the page (the rim of a ball hidden behind one
// just as large, which the renderer still paints along its length) has no
// outline of its own: its corners move as the surface they lie on moves
// them. Its middle, on no vertex of that surface, stays.
TEST(VectorPicture, AFaceWithoutAreaMovesWithTheOutlineItLiesOn) {
  CapturedPicture p = Viewport();
  Square(p, 0, 10, 20, 30, 0.5f);
  Polygon(p, {{0, 10}, {10, 10}, {20, 10}}, 0.4f);
  const PicturePlan plan = PlanPicture(p, 3);
  ASSERT_EQ(plan.order.size(), 2u);
  std::string text;
  ASSERT_EQ(WriteEps(p, plan, false, 0.5f, &text), 3);
  const std::set<std::pair<double, double>> corners = {
      {0.5, 10.5}, {19.5, 10.5}, {19.5, 29.5}, {0.5, 29.5}, {10, 10}};
  EXPECT_EQ(TriangleCorners(text), corners);
}

// pdftoppm rounds the edges of a mesh in one colour to whole pixels instead
// of painting every pixel it touches, which the outlines are moved in for:
// for PDF a face in one colour has one corner's colour moved by two in 255,
// the least that 8 bits per channel keep, so that it is painted as every
// shaded face is; written for other formats it keeps its one colour.
TEST(VectorPicture, PdfFacesInOneColourVaryByTheLeastTheFileKeeps) {
  CapturedPicture p = Viewport();
  Square(p, 0, 10, 20, 30, 0.5f);
  const PicturePlan plan = PlanPicture(p, 3);
  ASSERT_EQ(plan.order.size(), 1u);
  for (bool forPdf : {true, false}) {
    SCOPED_TRACE(forPdf ? "for PDF" : "as drawn");
    std::string text;
    ASSERT_EQ(WriteEps(p, plan, false, 0.0f, &text, false, forPdf), 2);
    const std::vector<PageTriangle> triangles = PageTriangles(text);
    ASSERT_EQ(triangles.size(), 2u);
    for (const PageTriangle &t : triangles) {
      if (!forPdf) {
        EXPECT_TRUE(t.colours.empty());
        continue;
      }
      ASSERT_EQ(t.colours.size(), 9u);
      double spread = 0;
      for (int m = 0; m < 3; m++)
        for (int k = 0; k < 3; k++) {
          EXPECT_NEAR(t.colours[3 * k + m], 0.5, 2.5 / 255);
          spread = std::max(spread, std::fabs(t.colours[3 * k + m] - t.colours[m]));
        }
      EXPECT_GE(spread, 2.0 / 255 - 1e-3);
    }
  }
}

// A polyhedron's edge lies on the outline of its faces, where its own
// samples may fall just outside the face beside it; the screen draws it
// over that face on the pixels they share. The line here runs a third of a
// pixel inside the edge of a translucent face at its depth, drawn before
// the face: it is still painted after it.
TEST(VectorPicture, AnEdgeOnATranslucentFacesOutlineIsPaintedOverIt) {
  CapturedPicture p = Viewport();
  const int edge = Line(p, 20.3f, 5, 20.3f, 35, 0.5f);
  const int glass = Square(p, 20.3f, 0, 40, 40, 0.5f, 0.5f);
  const PicturePlan plan = PlanPicture(p, 3);
  ASSERT_EQ(plan.order.size(), 2u);
  EXPECT_GT(Rank(plan, edge), Rank(plan, glass));
}

// A text is seen where its anchor is, not where the file's text starts: a
// label whose start lies behind a nearer face, its anchor in the open, is
// kept; one whose anchor lies behind the face is left out.
TEST(VectorPicture, TextsAreSeenWhereTheirAnchorIs) {
  CapturedPicture p = Viewport();
  Square(p, 0, 0, 15, 15, 0.1f);
  PictureText open{"Na", "Helvetica", 12, 5, 0.0f, {12, 12, 0.5f, {0, 0, 0, 1}}, 0};
  open.shift[0] = open.shift[1] = -8.0f;  // anchored at (20, 20)
  PictureText hidden = open;
  hidden.at.x = hidden.at.y = 2.0f;
  hidden.shift[0] = hidden.shift[1] = -8.0f;  // anchored at (10, 10)
  p.texts = {open, hidden};
  const PicturePlan plan = PlanPicture(p, 3);
  ASSERT_EQ(plan.textShown.size(), 2u);
  EXPECT_TRUE(plan.textShown[0]);
  EXPECT_FALSE(plan.textShown[1]);
}
