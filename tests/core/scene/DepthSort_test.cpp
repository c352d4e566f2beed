// Back-to-front order of polyhedra, their faces, crystal-shape faces and
// isosurface triangles, and the view-dependent isosurface vertex colours.
// Orders are compared with tests/data/scene/depth_sort.txt, written by
// tools/fixtures/make_depth_sort_fixture.py from numpy argsort of the depth keys.
#include "core/scene/DepthSort.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/model/Crystal.h"
#include "core/model/Face.h"
#include "core/model/Form.h"
#include "core/model/Polyhedron.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneTestUtil.h"
#include "core/volume/IsoLevel.h"
#include "core/volume/Isosurf.h"

using scenetest::SceneTest;

namespace {

// Each order list holds indices into its matching item list, and entry i names the item that must
// stand at place i after sorting. The view is row-major, so elements 8 to 11 are the row that
// gives an item's view z.
struct Fixture {
  double view[16];
  std::vector<std::array<float, 3>> vertices, centres;
  std::vector<std::array<int, 3>> triangles;
  std::vector<std::array<double, 4>> faces;  // normal, distance
  std::vector<int> triangleOrder, polyhedronOrder, faceOrder;
};

// Reads keyword-led blocks until the stream runs out. The lists carry their own count, but the
// order blocks don't: their length comes from the list already read, so each order must follow its
// list in the file.
Fixture Load() {
  Fixture f;
  std::ifstream in(std::string(NORIX_TEST_DATA_DIR) + "scene/depth_sort.txt");
  std::string word;
  auto order = [&](std::vector<int> &o, size_t n) {
    o.resize(n);
    for (int &v : o) in >> v;
  };
  while (in >> word) {
    size_t n = 0;
    // The marker must stand as a word of its own. The rest of its line is read into word only to
    // drop it, and the loop then overwrites word.
    if (word == "#") {
      std::getline(in, word);
    } else if (word == "view") {
      for (double &v : f.view) in >> v;
    } else if (word == "vertices") {
      in >> n;
      f.vertices.resize(n);
      for (auto &v : f.vertices) in >> v[0] >> v[1] >> v[2];
    } else if (word == "triangles") {
      in >> n;
      f.triangles.resize(n);
      for (auto &t : f.triangles) in >> t[0] >> t[1] >> t[2];
    } else if (word == "centres") {
      in >> n;
      f.centres.resize(n);
      for (auto &c : f.centres) in >> c[0] >> c[1] >> c[2];
    } else if (word == "faces") {
      in >> n;
      f.faces.resize(n);
      for (auto &c : f.faces) in >> c[0] >> c[1] >> c[2] >> c[3];
    } else if (word == "triangle_order") {
      order(f.triangleOrder, f.triangles.size());
    } else if (word == "polyhedron_order") {
      order(f.polyhedronOrder, f.centres.size());
    } else if (word == "face_order") {
      order(f.faceOrder, f.faces.size());
    }
  }
  // If the file can't be opened, the loop never runs and the lists stay empty. This check reports
  // that, but it is non-fatal, so the caller still gets the fixture back.
  EXPECT_FALSE(f.triangleOrder.empty());
  return f;
}

void SetView(Scene &s, const double *rowMajor) {
  // Copies element by element through the (row, column) accessor, so the storage order of view_
  // doesn't matter here.
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) s.view_(i, j) = rowMajor[4 * i + j];
}

// A scene with the fixture's polyhedra (centres as atoms of one phase, each
// with three faces), crystal-shape faces and isosurface.
Scene *MakeScene(const Fixture &f) {
  // The caller owns the returned scene; the tests hand it straight to an ObjContainer.
  Scene *s = new Scene(1);
  SetView(*s, f.view);
  Crystal &phase = *s->phases_[0];
  for (size_t i = 0; i < f.centres.size(); i++) {
    XAtom *a = new XAtom(0);
    for (int r = 0; r < 3; r++) a->p_[r] = f.centres[i][r];
    phase.atoms_.add(a);
    // Atom i and polyhedron i are both made from centre i, so the tests can use a polyhedron's
    // centre_ as an index into f.centres.
    Polyhedron *p = new Polyhedron(0, static_cast<int>(i), static_cast<int>(i));
    const double normals[3][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}};
    for (const auto &n : normals) {
      // The same three indices serve every face: the depths the tests expect for these faces
      // depend on the normal alone.
      std::vector<int> v = {0, 1, 2};
      p->faces_.add(new Polyface(v, n));
    }
    s->polyhedra_.add(p);
  }
  Form form;
  for (size_t i = 0; i < f.faces.size(); i++) {
    // A placeholder plane to satisfy the constructor; the fixture's normal and distance replace it
    // just below. The id is the fixture index, which lets a face be recognised after sorting.
    const double plane[4] = {1, 0, 0, 1};
    Face *face = new Face(static_cast<int>(i), plane, form);
    for (int r = 0; r < 3; r++) face->normal_[r] = f.faces[i][r];
    face->dist_ = f.faces[i][3];
    s->faces_.add(face);
  }
  Isosurf &iso = *s->isosurface_;
  for (const auto &v : f.vertices) {
    iso.vertices_.add(v.data());
    const float n[3] = {0, 0, 1};
    iso.normals_.add(n);
    // A recognisable starting colour, so a test can tell whether the sort recoloured a vertex.
    const unsigned char c[4] = {1, 2, 3, 4};
    iso.colours_.add(c);
  }
  for (const auto &t : f.triangles) iso.triangles_.add(t.data());
  return s;
}

// Copies the rows into plain arrays that can be compared with == and that outlive the scene they
// came from.
std::vector<std::array<int, 3>> Triangles(const Isosurf &iso) {
  std::vector<std::array<int, 3>> out(iso.triangles_.rows());
  for (size_t t = 0; t < out.size(); t++)
    for (int c = 0; c < 3; c++) out[t][c] = iso.triangles_.row(t)[c];
  return out;
}

}  // namespace

// Every list against numpy's order; with ReverseSurfaceOrder only the
// triangles turn round. A second call keeps the order.
TEST_F(SceneTest, DepthOrderMatchesNumpy) {
  const Fixture f = Load();
  for (bool reverse : {false, true}) {
    SCOPED_TRACE(reverse);
    ObjContainer<Scene> s(MakeScene(f));
    if (reverse) s->style_.flags_ |= XStyle::ReverseSurfaceOrder;
    // The pointers are saved in fixture order before any sorting, so polys[k] and faces[k] remain
    // fixture items k while the scene's own lists are rearranged.
    std::vector<Polyhedron *> polys;
    std::vector<Face *> faces;
    for (unsigned long i = 0; i < s->polyhedra_.size(); i++) polys.push_back(s->polyhedra_[i]);
    for (unsigned long i = 0; i < s->faces_.size(); i++) faces.push_back(s->faces_[i]);
    // The second pass starts from an already sorted list. In the reversed case this catches a sort
    // that merely flips the triangles it finds, as that would turn them back.
    for (int pass = 0; pass < 2; pass++) {
      s->Sort_polygon();
      for (size_t i = 0; i < polys.size(); i++)
        ASSERT_EQ(s->polyhedra_[i], polys[f.polyhedronOrder[i]]) << i;
      for (size_t i = 0; i < faces.size(); i++)
        ASSERT_EQ(s->faces_[i], faces[f.faceOrder[i]]) << i;
      const auto tris = Triangles(*s->isosurface_);
      ASSERT_EQ(tris.size(), f.triangles.size());
      for (size_t i = 0; i < tris.size(); i++) {
        // Reversal mirrors the places: with 10 triangles, the one expected at place 0 is looked
        // for at place 9.
        const size_t k = reverse ? tris.size() - 1 - i : i;
        ASSERT_EQ(tris[k], f.triangles[f.triangleOrder[i]]) << i;
      }
    }
    // Polyhedron depth keys are the centres' view z; faces inside each
    // polyhedron ascend by the z of their normals.
    for (unsigned long i = 0; i < s->polyhedra_.size(); i++) {
      const Polyhedron &p = *s->polyhedra_[i];
      const float *c = f.centres[p.centre_].data();
      EXPECT_NEAR(p.depth_, f.view[8] * c[0] + f.view[9] * c[1] + f.view[10] * c[2] + f.view[11],
                  1e-5);
      // Fatal on a mismatch, because the lines below index faces 0 to 2.
      ASSERT_EQ(p.faces_.size(), 3u);
      for (unsigned long j = 1; j < 3; j++) EXPECT_LE(p.faces_[j - 1]->depth_, p.faces_[j]->depth_);
      // The normals (0,0,1), (0,0,-1) and (1,0,0) have the keys v10 + v11, -v10 + v11 and v8 +
      // v11. The second comes first as long as the fixture's v10 is positive and v8 is not below
      // -v10.
      EXPECT_NEAR(p.faces_[0]->depth_, -f.view[10] + f.view[11], 1e-6);
    }
  }
}

// A half turn about the vertical axis (view y) reverses every order: the
// translation z stays, so each depth key d becomes 2 t - d.
TEST_F(SceneTest, HalfTurnReversesEveryList) {
  Fixture f = Load();
  // Indices 0, 5, 10 and 15 are the diagonal of a row-major 4x4 matrix, so this is the identity
  // and view z equals model z.
  for (int i = 0; i < 16; i++) f.view[i] = (i % 5 == 0) ? 1.0 : 0.0;
  f.view[11] = 0.0;
  ObjContainer<Scene> a(MakeScene(f));
  a->Sort_polygon();
  // Negates x and z and keeps y, so a point at z = 2 gets view z = -2.
  double turned[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
  ObjContainer<Scene> b(MakeScene(f));
  SetView(*b, turned);
  b->Sort_polygon();
  const unsigned long P = a->polyhedra_.size(), F = a->faces_.size();
  for (unsigned long i = 0; i < P; i++)
    EXPECT_EQ(a->polyhedra_[i]->centre_, b->polyhedra_[P - 1 - i]->centre_);
  // Both this check and the one on polyhedra expect exactly mirrored places, so they rely on
  // distinct depth keys; tied items need not swap.
  for (unsigned long i = 0; i < F; i++) EXPECT_EQ(a->faces_[i]->id_, b->faces_[F - 1 - i]->id_);
  // Face normals (0,0,1), (0,0,-1), (1,0,0): z keys 1, -1, 0 and -1, 1, 0.
  EXPECT_EQ(a->polyhedra_[0]->faces_[0]->normal_[2], -1.0f);
  EXPECT_EQ(b->polyhedra_[0]->faces_[0]->normal_[2], 1.0f);
  const auto ta = Triangles(*a->isosurface_), tb = Triangles(*b->isosurface_);
  // Triangles with equal keys (the same vertex set) may swap; compare keys.
  auto key = [&](const std::array<int, 3> &t) {
    // Uses the unturned model z for both scenes. Equal values at mirrored places therefore mean
    // the same depth, even where tied triangles changed places.
    return f.vertices[t[0]][2] + f.vertices[t[1]][2] + f.vertices[t[2]][2];
  };
  for (size_t i = 0; i < ta.size(); i++) EXPECT_EQ(key(ta[i]), key(tb[ta.size() - 1 - i]));
}

// Empty lists and an empty isosurface: nothing changes. A single polyhedron
// keeps its place but its faces are sorted. Vertices without triangles are
// coloured and the triangle table stays empty.
TEST_F(SceneTest, DepthSortSmallCases) {
  ObjContainer<Scene> s(new Scene(1));
  s->Sort_polygon();
  EXPECT_TRUE(s->isosurface_->triangles_.empty());

  // Built by hand without order lists, which MakeScene doesn't read.
  Fixture f;
  f.centres = {{{0, 0, 0}}};
  for (int i = 0; i < 16; i++) f.view[i] = (i % 5 == 0) ? 1.0 : 0.0;
  f.vertices = {{{0, 0, 0}}, {{1, 0, 0}}};
  ObjContainer<Scene> t(MakeScene(f));
  Polyhedron *only = t->polyhedra_[0];
  t->Sort_polygon();
  EXPECT_EQ(t->polyhedra_[0], only);
  // Under the identity view the keys 1, -1, 0 sort to -1, 0, 1, so the (0,0,-1) face leads and
  // (0,0,1) ends the list.
  EXPECT_EQ(only->faces_[0]->normal_[2], -1.0f);
  EXPECT_EQ(only->faces_[2]->normal_[2], 1.0f);
  IsoLevel *level = new IsoLevel;
  level->level_ = 1.0f;
  level->colour_[0] = 9;
  t->style_.isoLevels_.add(level);
  // The pairs are half-open vertex ranges: the first puts vertices 0 and 1 on the positive
  // surface, the second leaves the negative one empty.
  t->isosurface_->levelRanges_.push_back({{0, 2}, {2, 2}, {0, 0}, {0, 0}});
  t->Sort_polygon();
  EXPECT_TRUE(t->isosurface_->triangles_.empty());
  EXPECT_EQ(t->isosurface_->colours_.row(1)[0], 9);
  // The normal (0,0,1) faces along the view axis, so the vertex takes the full facing opacity.
  EXPECT_EQ(t->isosurface_->colours_.row(1)[3], level->opacity1_);
}

namespace {

// One row of the colour table. In the cases below, sides 0 colours both surfaces, 1 only the
// positive, 2 only the negative and 7 neither.
struct ColourCase {
  const char *name;
  float level;
  int sides;
  bool secondGrid;  // ColourBySecondGrid and a second grid present
  // Expected RGBA of the four vertices; {1, 2, 3, 4} is "untouched".
  unsigned char expect[4][4];
};

}  // namespace

// Vertices 0, 1 form the +level surface, 2, 3 the -level one, 4 no surface.
// View z of the normals: 1, 0, -1, 0.3334 and 1; the level colour is
// (10, 20, 30), opacities 200 (facing) and 100 (edge-on).
TEST_F(SceneTest, IsosurfaceVertexColours) {
  // The negative surface takes the level colour with its channels rotated, (10, 20, 30) to (30,
  // 10, 20), unless it is shown alone. Opacity follows |z| between the two values: 100 + 100 *
  // 0.3334 gives 133. At level 0 the sign of z picks the colour instead of the range, and z = 0
  // counts as negative. With a second grid, white replaces the colour of the positive surface, and
  // at level 0 that of both.
  const ColourCase cases[] = {
      {"both sides", 1.0f, 0, false,
       {{10, 20, 30, 200}, {10, 20, 30, 100}, {30, 10, 20, 200}, {30, 10, 20, 133}}},
      {"positive only", 1.0f, 1, false,
       {{10, 20, 30, 200}, {10, 20, 30, 100}, {1, 2, 3, 4}, {1, 2, 3, 4}}},
      {"negative only, own colour", 1.0f, 2, false,
       {{1, 2, 3, 4}, {1, 2, 3, 4}, {10, 20, 30, 200}, {10, 20, 30, 133}}},
      {"no side", 1.0f, 7, false, {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}}},
      {"level 0 by facing", 0.0f, 0, false,
       {{10, 20, 30, 200}, {30, 10, 20, 100}, {30, 10, 20, 200}, {10, 20, 30, 133}}},
      {"NaN is not 0", std::numeric_limits<float>::quiet_NaN(), 0, false,
       {{10, 20, 30, 200}, {10, 20, 30, 100}, {30, 10, 20, 200}, {30, 10, 20, 133}}},
      {"second grid", 1.0f, 0, true,
       {{255, 255, 255, 200}, {255, 255, 255, 100}, {30, 10, 20, 200}, {30, 10, 20, 133}}},
      {"second grid, level 0", 0.0f, 0, true,
       {{255, 255, 255, 200}, {255, 255, 255, 100}, {255, 255, 255, 200}, {255, 255, 255, 133}}},
  };
  const float normals[5][3] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {0.9428f, 0, 0.3334f}, {0, 0, 1}};
  for (const ColourCase &c : cases) {
    SCOPED_TRACE(c.name);
    for (bool gridPresent : {false, true}) {
      // No view is set, so the expected values rely on a new scene's view leaving the z of the
      // normals unchanged.
      ObjContainer<Scene> s(new Scene(0));
      Isosurf &iso = *s->isosurface_;
      for (int k = 0; k < 5; k++) {
        const float v[3] = {0, 0, static_cast<float>(k)};
        iso.vertices_.add(v);
        iso.normals_.add(normals[k]);
        const unsigned char col[4] = {1, 2, 3, 4};
        iso.colours_.add(col);
      }
      // Vertex 4 lies outside both ranges, so it must keep its starting colour.
      iso.levelRanges_.push_back({{0, 2}, {2, 4}, {0, 0}, {0, 0}});
      IsoLevel *level = new IsoLevel;
      level->level_ = c.level;
      level->sides_ = c.sides;
      level->colour_[0] = 10;
      level->colour_[1] = 20;
      level->colour_[2] = 30;
      level->opacity1_ = 200;
      level->opacity2_ = 100;
      s->style_.isoLevels_.add(level);
      s->style_.flags_ |= XStyle::ColourBySecondGrid;
      // The style flag is set in every case and only the data flag varies, so the cases without a
      // second grid also show that the style flag alone changes nothing.
      s->dataFlags_ = gridPresent ? Crystal::HAS_TEXTURE : 0;
      // Each case is sorted and checked in just one of the two rounds, the one whose grid state
      // matches.
      if (c.secondGrid != gridPresent) continue;
      s->Sort_polygon();
      for (int k = 0; k < 4; k++)
        for (int j = 0; j < 4; j++) EXPECT_EQ(iso.colours_.row(k)[j], c.expect[k][j]) << k << j;
      for (int j = 0; j < 4; j++) EXPECT_EQ(iso.colours_.row(4)[j], j + 1);
    }
  }
}

// One thread or two: the same triangle order and the same colours.
TEST_F(SceneTest, DepthSortSameWithOneAndTwoThreads) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  Fixture f = Load();
  // Only the surface is replaced; the view, centres and faces still come from the file. The loaded
  // triangle order no longer fits, but this test doesn't use it.
  f.vertices.clear();
  f.triangles.clear();
  for (int i = 0; i < 3000; i++) f.vertices.push_back({{5 * u(rng), 5 * u(rng), 5 * u(rng)}});
  std::uniform_int_distribution<int> pick(0, 2999);
  for (int i = 0; i < 6000; i++) f.triangles.push_back({{pick(rng), pick(rng), pick(rng)}});
  std::vector<std::vector<std::array<int, 3>>> tris;
  std::vector<std::vector<unsigned char>> colours;
  // The thread setting outlasts this test, so it is put back before the comparisons.
  const int saved = omp_get_max_threads();
  for (int threads : {1, 2}) {
    omp_set_num_threads(threads);
    // A fresh scene for each thread count, because sorting rearranges the triangles in place and
    // the second run must start from the same input.
    ObjContainer<Scene> s(MakeScene(f));
    Isosurf &iso = *s->isosurface_;
    for (size_t k = 0; k < f.vertices.size(); k++) {
      float *n = iso.normals_.row(k);
      // Unit normals, since 0.36 + 0.64 = 1, with z alternating in sign so that both halves of the
      // vertex range contain both directions.
      n[0] = 0.6f;
      n[1] = 0.0f;
      n[2] = (k % 2) ? 0.8f : -0.8f;
    }
    iso.levelRanges_.push_back({{0, 1500}, {1500, 3000}, {0, 0}, {0, 0}});
    s->style_.isoLevels_.add(new IsoLevel);
    s->style_.isoLevels_[0]->level_ = 0.5f;
    s->Sort_polygon();
    tris.push_back(Triangles(iso));
    colours.push_back(iso.colours_.data_);
  }
  omp_set_num_threads(saved);
  // The comparison is exact, so triangles with equal depth must also come out in the same order
  // for either thread count.
  EXPECT_EQ(tris[0], tris[1]);
  EXPECT_EQ(colours[0], colours[1]);
}
