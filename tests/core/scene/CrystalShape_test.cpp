// Crystal shapes from forms: face polygons against scipy's half-space
// intersection, and the cases of faces that repeat, miss the shape or meet
// the shape of another phase.
#include "core/scene/CrystalShape.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/model/SpaceGroupTestUtil.h"
#include "core/scene/Scene.h"

namespace {

struct FaceRef {
  double hkl[3], normal[3], dist, area;
  std::vector<std::array<double, 3>> corners;
};

struct ShapeCase {
  std::string name;
  float cell[6];
  int group = 0;
  std::vector<std::array<double, 4>> forms;
  std::vector<FaceRef> faces;
};

std::vector<ShapeCase> ReadShapeCases() {
  std::vector<ShapeCase> out;
  std::ifstream in(std::string(NORIX_TEST_DATA_DIR) + "scene/crystal_shapes.txt");
  std::string line;
  ShapeCase c;
  while (std::getline(in, line)) {
    std::istringstream ss(line);
    std::string key;
    ss >> key;
    if (key == "case") {
      c = ShapeCase();
      ss >> c.name;
    } else if (key == "cell") {
      for (float &v : c.cell) ss >> v;
    } else if (key == "group") {
      ss >> c.group;
    } else if (key == "form") {
      std::array<double, 4> f;
      ss >> f[0] >> f[1] >> f[2] >> f[3];
      c.forms.push_back(f);
    } else if (key == "face") {
      FaceRef f;
      int n;
      ss >> f.hkl[0] >> f.hkl[1] >> f.hkl[2] >> f.normal[0] >> f.normal[1] >> f.normal[2] >>
          f.dist >> n >> f.area;
      c.faces.push_back(f);
    } else if (key == "v") {
      std::array<double, 3> v;
      ss >> v[0] >> v[1] >> v[2];
      c.faces.back().corners.push_back(v);
    } else if (key == "end") {
      out.push_back(c);
    }
  }
  return out;
}

Form *MakeForm(double h, double k, double l, double dist, bool equivalents) {
  Form *f = new Form;
  f->hkl_[0] = h;
  f->hkl_[1] = k;
  f->hkl_[2] = l;
  f->dist_ = dist;
  f->flags_ = equivalents ? HKLPlane::EQUIVALENTS : 0;
  for (int i = 0; i < 4; i++) f->colour_[i] = 200;
  return f;
}

// A phase of the table's first setting of `group`, with its cell and
// point-group operators.
Crystal *AddPhase(Scene &scene, const float *cell, int group) {
  Crystal *phase = new Crystal(3);
  for (int k = 0; k < 6; k++) phase->cell_.cellParam_[k] = cell[k];
  EXPECT_EQ(phase->cell_.setSpgNumber(group, 1), group);
  phase->cell_.createSymmetryOP();
  scene.phases_.add(phase);
  return phase;
}

void EmptyBoxes(float *bbox) {
  for (int k = 0; k < 12; k++) bbox[k] = (k % 2 == 0) ? 1e16f : -1e16f;
}

double Dist(const float *a, const std::array<double, 3> &b) {
  double s = 0;
  for (int k = 0; k < 3; k++) s += (a[k] - b[k]) * (a[k] - b[k]);
  return std::sqrt(s);
}

// The corners go round the polygon: every edge between consecutive corners
// has all other corners on one side within the face plane.
void ExpectConvexOrder(const Face &face) {
  const unsigned long n = face.vertices_.rows();
  int sense = 0;
  for (unsigned long i = 0; i < n; i++) {
    const float *a = face.vertices_.row(i), *b = face.vertices_.row((i + 1) % n);
    const float *c = face.vertices_.row((i + 2) % n);
    double u[3], v[3];
    for (int k = 0; k < 3; k++) u[k] = b[k] - a[k], v[k] = c[k] - b[k];
    double turn = (u[1] * v[2] - u[2] * v[1]) * face.normal_[0] +
                  (u[2] * v[0] - u[0] * v[2]) * face.normal_[1] +
                  (u[0] * v[1] - u[1] * v[0]) * face.normal_[2];
    int s = turn > 0 ? 1 : -1;
    if (sense == 0) sense = s;
    EXPECT_EQ(s, sense) << "corner " << i;
  }
}

class CrystalShape : public sgtest::WithTables {};

}  // namespace

TEST_F(CrystalShape, FacesMatchScipyHalfspaceIntersection) {
  std::vector<ShapeCase> cases = ReadShapeCases();
  ASSERT_EQ(cases.size(), 5u);
  for (const ShapeCase &c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene(0);
    Crystal *phase = AddPhase(scene, c.cell, c.group);
    for (const auto &f : c.forms) phase->forms_.add(MakeForm(f[0], f[1], f[2], f[3], true));
    scene.BuildOrientMatrix();
    float bbox[12];
    EmptyBoxes(bbox);
    CalcShape(scene, bbox);

    ASSERT_EQ(phase->faces_.size(), c.faces.size());
    ASSERT_EQ(scene.faces_.size(), c.faces.size());
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (unsigned long i = 0; i < phase->faces_.size(); i++) {
      const Face &face = *phase->faces_[i];
      EXPECT_EQ(scene.faces_[i], &face);
      const FaceRef *ref = nullptr;
      for (const FaceRef &r : c.faces)
        if (std::fabs(r.hkl[0] - face.hkl_[0]) < 1e-9 &&
            std::fabs(r.hkl[1] - face.hkl_[1]) < 1e-9 && std::fabs(r.hkl[2] - face.hkl_[2]) < 1e-9)
          ref = &r;
      ASSERT_NE(ref, nullptr) << face.hkl_[0] << " " << face.hkl_[1] << " " << face.hkl_[2];
      SCOPED_TRACE(::testing::Message()
                   << "face " << face.hkl_[0] << " " << face.hkl_[1] << " " << face.hkl_[2]);
      for (int k = 0; k < 3; k++) EXPECT_NEAR(face.normal_[k], ref->normal[k], 1e-9);
      EXPECT_NEAR(face.dist_, ref->dist, 1e-6);
      // Face ids: phase 0 of 1, so the form index.
      ASSERT_EQ(face.vertices_.rows(), ref->corners.size());
      for (const auto &corner : ref->corners) {
        bool found = false;
        for (unsigned long r = 0; r < face.vertices_.rows(); r++)
          found = found || Dist(face.vertices_.row(r), corner) < 1e-5;
        EXPECT_TRUE(found) << corner[0] << " " << corner[1] << " " << corner[2];
        for (int k = 0; k < 3; k++) {
          lo[k] = std::fmin(lo[k], corner[k]);
          hi[k] = std::fmax(hi[k], corner[k]);
        }
      }
      EXPECT_NEAR(face.CalcArea(), ref->area, 1e-5 * (1 + ref->area));
      if (ref->corners.empty()) {
        EXPECT_TRUE(face.edges_.empty());
      } else {
        ExpectConvexOrder(face);
        // One edge (two rows) per corner.
        EXPECT_EQ(face.edges_.rows(), 2 * ref->corners.size());
      }
    }
    // Both boxes hold the shape's extent.
    for (int box = 0; box < 2; box++)
      for (int k = 0; k < 3; k++) {
        EXPECT_NEAR(bbox[6 * box + 2 * k], lo[k], 1e-5);
        EXPECT_NEAR(bbox[6 * box + 2 * k + 1], hi[k], 1e-5);
      }
  }
}

TEST_F(CrystalShape, FormIdsAndSingleFaceWithoutEquivalents) {
  const float cubic[6] = {4, 4, 4, 90, 90, 90};
  Scene scene(0);
  Crystal *p0 = AddPhase(scene, cubic, 221);
  Crystal *p1 = AddPhase(scene, cubic, 221);
  p0->forms_.add(MakeForm(1, 0, 0, 1, false));
  p1->forms_.add(MakeForm(1, 0, 0, 1, true));
  p1->forms_.add(MakeForm(1, 1, 1, 1.5, true));
  scene.BuildOrientMatrix();
  float bbox[12];
  EmptyBoxes(bbox);
  CalcShape(scene, bbox);
  // One face, not closed: no segment, no corners.
  ASSERT_EQ(p0->faces_.size(), 1u);
  EXPECT_TRUE(p0->faces_[0]->vertices_.empty());
  EXPECT_TRUE(p0->faces_[0]->edges_.empty());
  EXPECT_EQ(p0->faces_[0]->id_, 0);
  // id = phase + form * phase count.
  ASSERT_EQ(p1->faces_.size(), 14u);
  for (unsigned long i = 0; i < 14; i++) EXPECT_EQ(p1->faces_[i]->id_, i < 6 ? 1 : 3);
  EXPECT_EQ(scene.faces_.size(), 15u);
  // The form's lattice value D = d |o2c^T h|.
  EXPECT_NEAR(p1->forms_[1]->w_, 1.5 * std::sqrt(3.0) / 4, 1e-12);

  // A hidden phase has no faces; a phase without the shape shown keeps its
  // faces out of the scene's list.
  p0->displayMask_ &= ~Crystal::SHOW_PHASE;
  p1->displayMask_ &= ~Crystal::SHOW_SHAPE;
  CalcShape(scene, bbox);
  EXPECT_TRUE(p0->faces_.empty());
  EXPECT_EQ(p1->faces_.size(), 14u);
  EXPECT_TRUE(scene.faces_.empty());
  EXPECT_TRUE(p1->faces_[0]->vertices_.empty());
}

TEST_F(CrystalShape, RepeatedIndicesAndFacesOutsideTheShape) {
  const float cubic[6] = {4, 4, 4, 90, 90, 90};
  Scene scene(0);
  Crystal *p = AddPhase(scene, cubic, 221);
  p->forms_.add(MakeForm(1, 0, 0, 1, true));
  p->forms_.add(MakeForm(1, 0, 0, 1, true));     // same distance: skipped
  p->forms_.add(MakeForm(1, 0, 0, 2, true));     // further out: skipped
  p->forms_.add(MakeForm(2, 0, 0, 3, true));     // proportional indices: kept, outside
  p->forms_.add(MakeForm(0, 0, 1, 0.5, false));  // closer: added, cuts the cube
  p->forms_.add(MakeForm(0, 0, 0, 1, false));    // no plane at all
  scene.BuildOrientMatrix();
  float bbox[12];
  EmptyBoxes(bbox);
  CalcShape(scene, bbox);
  ASSERT_EQ(p->faces_.size(), 6u + 6u + 1u + 1u);
  for (unsigned long i = 0; i < p->faces_.size(); i++) {
    const Face &f = *p->faces_[i];
    const double *h = f.hkl_;
    const bool outside = std::fabs(h[0]) + std::fabs(h[1]) + std::fabs(h[2]) > 1.5;  // {200} at 3
    const bool cut = i < 6 && h[2] > 0.5;  // (001) at 1, beyond (001) at 0.5
    const bool none = h[0] == 0 && h[1] == 0 && h[2] == 0;
    SCOPED_TRACE(i);
    if (outside || cut || none) {
      EXPECT_TRUE(f.vertices_.empty());
      EXPECT_TRUE(f.edges_.empty());
    } else {
      EXPECT_EQ(f.vertices_.rows(), 4u);
    }
  }
  EXPECT_EQ(p->faces_[13]->hkl_[2], 0.0);
  // The cut face: the square z = 0.5.
  const Face &top = *p->faces_[12];
  EXPECT_NEAR(top.dist_, 0.5, 1e-12);
  EXPECT_NEAR(top.CalcArea(), 4.0, 1e-5);
  EXPECT_NEAR(bbox[5], 0.5f, 1e-6);
  EXPECT_NEAR(bbox[4], -1.0f, 1e-6);
}

TEST_F(CrystalShape, TwoIntergrownPhasesShareIntersectionSegments) {
  // Two cubes, the second shifted by (1, 1, 1) in the frame: they overlap in
  // the cube [0, 1]^3, and the faces x = 1, y = 1, z = 1 of the first meet
  // the faces x = 0, y = 0, z = 0 of the second.
  const float cubic[6] = {4, 4, 4, 90, 90, 90};
  Scene scene(0);
  Crystal *p0 = AddPhase(scene, cubic, 221);
  Crystal *p1 = AddPhase(scene, cubic, 221);
  p0->forms_.add(MakeForm(1, 0, 0, 1, true));
  p1->forms_.add(MakeForm(1, 0, 0, 1, true));
  for (int k = 0; k < 3; k++) p1->cell_.layerTarget_[k] = 1.0f;
  scene.BuildOrientMatrix();
  float bbox[12];
  EmptyBoxes(bbox);
  CalcShape(scene, bbox);
  ASSERT_EQ(scene.faces_.size(), 12u);
  for (int ph = 0; ph < 2; ph++) {
    Crystal *p = ph == 0 ? p0 : p1;
    for (unsigned long i = 0; i < 6; i++) {
      const Face &f = *p->faces_[i];
      SCOPED_TRACE(::testing::Message() << "phase " << ph << " face " << i);
      EXPECT_EQ(f.vertices_.rows(), 4u);
      // Outward faces of the overlap: the first phase's + faces, the
      // second's - faces; each meets two faces of the other cube.
      const double s = f.hkl_[0] + f.hkl_[1] + f.hkl_[2];
      const bool meets = ph == 0 ? s > 0 : s < 0;
      ASSERT_EQ(f.edges_.rows(), meets ? 8u + 4u : 8u);
      // Own edges are 2 long; the segments where the cubes meet run along
      // the overlap's edges: 1 long, inside [0, 1]^3.
      int shared = 0;
      for (unsigned long r = 0; r < f.edges_.rows(); r += 2) {
        const float *a = f.edges_.row(r), *b = f.edges_.row(r + 1);
        double len = 0;
        bool inOverlap = true;
        for (int k = 0; k < 3; k++) {
          len += (a[k] - b[k]) * (a[k] - b[k]);
          inOverlap =
              inOverlap && a[k] > -1e-6 && a[k] < 1 + 1e-6 && b[k] > -1e-6 && b[k] < 1 + 1e-6;
        }
        len = std::sqrt(len);
        if (std::fabs(len - 1.0) < 1e-5 && inOverlap)
          shared++;
        else
          EXPECT_NEAR(len, 2.0, 1e-5);
      }
      EXPECT_EQ(shared, meets ? 2 : 0);
    }
  }
  // Both cubes are inside the boxes.
  for (int box = 0; box < 2; box++)
    for (int k = 0; k < 3; k++) {
      EXPECT_LE(bbox[6 * box + 2 * k], -1.0f + 1e-6f);
      EXPECT_GE(bbox[6 * box + 2 * k + 1], 2.0f - 1e-6f);
    }
}

TEST(CalcLineVertices, ParallelUnboundedAndClippedSegments) {
  Form form;
  const double t[4] = {0, 0, 0, 0};
  auto face = [&](double nx, double ny, double nz, double d) {
    Face *f = new Face(0, t, form);
    f->normal_[0] = nx, f->normal_[1] = ny, f->normal_[2] = nz, f->dist_ = d;
    return f;
  };
  ObjVector<Face> faces;
  faces.add(face(1, 0, 0, 1));
  faces.add(face(0, 1, 0, 1));
  faces.add(face(0, 0, 1, 2));
  faces.add(face(0, 0, -1, 3));
  float seg[6], bbox[12];
  EmptyBoxes(bbox);
  // Parallel planes.
  EXPECT_FALSE(CalcLineVertices(faces[0]->normal_, faces[0]->normal_, faces, seg, bbox, 0));
  // x = 1, y = 1 clipped by z <= 2 and z >= -3.
  ASSERT_TRUE(CalcLineVertices(faces[0]->normal_, faces[1]->normal_, faces, seg, bbox, 0));
  const float lo = std::fmin(seg[2], seg[5]), hi = std::fmax(seg[2], seg[5]);
  EXPECT_FLOAT_EQ(lo, -3.0f);
  EXPECT_FLOAT_EQ(hi, 2.0f);
  EXPECT_FLOAT_EQ(bbox[4], -3.0f);
  EXPECT_FLOAT_EQ(bbox[11], 2.0f);
  // Mode 4 starts from the segment: a segment outside z <= 2 is rejected.
  float high[6] = {1, 1, 5, 1, 1, 7};
  EXPECT_FALSE(CalcLineVertices(faces[0]->normal_, faces[1]->normal_, faces, high, bbox, 4));
  // Only faces parallel to the line: unbounded.
  ObjVector<Face> sides;
  sides.add(faces[0]);
  sides.add(faces[1]);
  EXPECT_FALSE(CalcLineVertices(faces[0]->normal_, faces[1]->normal_, sides, seg, bbox, 0));
  // A parallel face that excludes the line.
  sides.add(face(-1, 0, 0, -2));
  sides.add(faces[2]);
  EXPECT_FALSE(CalcLineVertices(faces[0]->normal_, faces[1]->normal_, sides, seg, bbox, 0));
}

TEST(SortVertices, OrdersByAngleWithPointZeroFixed) {
  // A square's corners each twice, as CalcShape collects them.
  float pts[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                     {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
  float *p[8];
  for (int i = 0; i < 8; i++) p[i] = pts[i];
  double normal[3] = {0, 0, 1};
  SortVertices(p, 8, normal);
  EXPECT_EQ(p[0], pts[0]);
  const float expect[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (int k = 0; k < 4; k++)
    for (int a = 0; a < 3; a++) EXPECT_EQ(p[2 * k][a], expect[k][a]) << k;
  EXPECT_EQ(p[7], pts[7]);  // the second copy of point 0 last
  // Too few points or a zero first direction leave the order alone.
  float *q[3] = {pts[0], pts[7], pts[2]};
  SortVertices(q, 3, normal);
  EXPECT_EQ(q[2], pts[2]);
}
