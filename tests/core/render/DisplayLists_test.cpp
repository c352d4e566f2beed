#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "FeedbackUtil.h"
#include "OffscreenView.h"
#include "OffscreenViewTest.h"
#include "RenderTestUtil.h"
#include "core/formats/ModelExport.h"
#include "core/render/AtomDrawing.h"
#include "core/render/DisplayLists.h"
#include "core/render/Picking.h"
#include "core/render/Repaint.h"
#include "core/scene/PolyhedralHiding.h"
#include "support/FileText.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

namespace {

using namespace rendertest;

class DisplayLists : public OffscreenViewTest {
 protected:
  DisplayLists() : OffscreenViewTest(300, 300) {}
  std::set<GLuint> NamesOfList(unsigned list) {
    WideView();
    return NamesDrawn([&] { glCallList(list); });
  }
};

std::set<GLuint> Range(unsigned long first, unsigned long last) {
  std::set<GLuint> s;
  for (unsigned long n = first; n <= last; n++) s.insert(static_cast<GLuint>(n));
  return s;
}

}  // namespace

TEST_F(DisplayLists, SelectionNamesFollowOnOverPhases) {
  Scene scene(0);
  PlainStyle(scene.style_);
  scene.style_.modelKind_ = 2;  // polyhedral, polyhedra and bonds both drawn
  scene.style_.polyhedronStyle_ = 1;
  scene.phases_.add(RockSalt(kOneCell));
  scene.phases_.add(RockSalt(kOneCell));
  // The first phase's atoms are not shown; they still take their names.
  scene.phases_[0]->displayMask_ &= ~Crystal::SHOW_ATOMS;
  Build(scene);
  const unsigned long A0 = scene.phases_[0]->atoms_.size();
  const unsigned long A = scene.atomCount_, B = scene.bondCount_, P = scene.polyhedronCount_;
  ASSERT_EQ(A, 2 * A0);
  ASSERT_GT(B, 0u);
  ASSERT_EQ(P, 28u);  // 14 octahedra per phase
  EXPECT_EQ(NamesOfList(LIST_ATOMS), Range(A0 + 1, A));
  EXPECT_EQ(NamesOfList(LIST_BONDS), Range(A + 1, A + B));
  EXPECT_EQ(NamesOfList(LIST_POLYHEDRA), Range(A + B + 1, A + B + P));
  // The cell carries the largest name, labels name 0.
  EXPECT_EQ(NamesOfList(LIST_CELL), std::set<GLuint>{kNoObjectName});
}

// What the polyhedral model hides follows the polyhedron style; drawing the
// lists leaves every atom and bond flag as the build made it.
TEST_F(DisplayLists, PolyhedralModelHidingWritesNoFlags) {
  Scene scene(0);
  PlainStyle(scene.style_);
  scene.phases_.add(RockSalt(kOneCell));
  Build(scene);
  const Crystal &phase = *scene.phases_[0];
  auto flags = [&] {
    std::vector<unsigned> f;
    for (unsigned long i = 0; i < phase.atoms_.size(); i++) f.push_back(phase.atoms_[i]->flags_);
    for (unsigned long i = 0; i < phase.bonds_.size(); i++) f.push_back(phase.bonds_[i]->flags_);
    return f;
  };
  auto count = [](const std::vector<unsigned char> &v) {
    unsigned long n = 0;
    for (unsigned char c : v) n += c != 0;
    return n;
  };
  const std::vector<unsigned> built = flags();
  const struct {
    int style;
    bool centres, ligands, bonds;
  } cases[] = {{1, false, false, false}, {2, false, false, true}, {3, false, true, true},
               {4, true, true, true},    {5, true, true, false}};
  for (const auto &c : cases) {
    scene.style_.modelKind_ = 2;
    scene.style_.polyhedronStyle_ = c.style;
    SetDisplayList(scene, *view_);
    EXPECT_EQ(flags(), built) << "style " << c.style;
    const PolyhedralHiding hiding = PolyhedralModelHiding(phase, scene.style_);
    unsigned long expectAtoms = 0;
    for (unsigned long i = 0; i < phase.atoms_.size(); i++) {
      bool centre = false, ligand = false;
      for (unsigned long k = 0; k < phase.bonds_.size(); k++) {
        centre = centre || phase.bonds_[k]->atom1_ == static_cast<long>(i);
        ligand = ligand || phase.bonds_[k]->atom2_ == static_cast<long>(i);
      }
      expectAtoms += (c.centres && centre) || (c.ligands && ligand);
    }
    EXPECT_EQ(count(hiding.atoms), expectAtoms) << "style " << c.style;
    EXPECT_EQ(count(hiding.bonds), c.bonds ? phase.bonds_.size() : 0u) << "style " << c.style;
  }
  // Outside the polyhedral model nothing is hidden.
  scene.style_.modelKind_ = 0;
  SetDisplayList(scene, *view_);
  EXPECT_EQ(flags(), built);
  const PolyhedralHiding none = PolyhedralModelHiding(phase, scene.style_);
  EXPECT_EQ(count(none.atoms) + count(none.bonds), 0u);
}

// The model exports work out what the polyhedral model hides themselves: a
// scene exported before any picture was drawn gives the same files as after
// drawing, and the covered atoms are left out of both.
TEST_F(DisplayLists, ModelExportDoesNotDependOnDrawingFirst) {
  TempDir dir;
  for (int style : {3, 4, 5}) {
    SCOPED_TRACE(style);
    Scene scene(0);
    PlainStyle(scene.style_);
    scene.style_.modelKind_ = 2;
    scene.style_.polyhedronStyle_ = style;
    scene.phases_.add(RockSalt(kOneCell));
    {
      OutputCapture quiet;
      scene.Build(nullptr, 1);
    }
    const Crystal &phase = *scene.phases_[0];
    const PolyhedralHiding hiding = PolyhedralModelHiding(phase, scene.style_);
    unsigned long shown = 0;
    for (unsigned long i = 0; i < phase.atoms_.size(); i++)
      shown += (phase.atoms_[i]->flags_ & XAtom::SHOWN) && !hiding.atoms[i];
    ASSERT_LT(shown, phase.atoms_.size());

    ASSERT_TRUE(exportVRMLfile(dir / "before.wrl", scene));
    ASSERT_TRUE(exportSTLfile(dir / "before.stl", scene));
    SetDisplayList(scene, *view_);  // the picture's lists are drawn
    ASSERT_TRUE(exportVRMLfile(dir / "after.wrl", scene));
    ASSERT_TRUE(exportSTLfile(dir / "after.stl", scene));
    const std::string before = ReadText(dir / "before.wrl");
    EXPECT_EQ(before, ReadText(dir / "after.wrl"));
    EXPECT_EQ(ReadText(dir / "before.stl"), ReadText(dir / "after.stl"));
    // One "Transform" with a "scale" line per exported atom.
    unsigned long atoms = 0;
    for (size_t at = before.find("\tscale "); at != std::string::npos;
         at = before.find("\tscale ", at + 1))
      atoms++;
    EXPECT_EQ(atoms, shown);
  }
}

TEST_F(DisplayLists, CellEdges) {
  Scene scene(0);
  PlainStyle(scene.style_);
  scene.phases_.add(RockSalt(kOneCell));
  Build(scene);
  Crystal &phase = *scene.phases_[0];
  const struct {
    int mode;
    float range[6];
    unsigned mask;
    int lines;
  } cases[] = {
      {1, {0, 1, 0, 1, 0, 1}, Crystal::SHOW_ALL, 12},
      {1, {-0.5f, 1.5f, 0, 3, 0, 1}, Crystal::SHOW_ALL, 12},  // one cell whatever the range
      {2, {0, 1, 0, 1, 0, 1}, Crystal::SHOW_ALL, 12},
      {2, {-0.5f, 1.5f, -0.5f, 1.5f, -0.5f, 1.5f}, Crystal::SHOW_ALL, 144},  // 27 cells
      {2, {0, 2, 0, 1, 0, 1}, Crystal::SHOW_ALL, 20},
      {0, {0, 1, 0, 1, 0, 1}, Crystal::SHOW_ALL, 0},
      {1, {0, 1, 0, 1, 0, 1}, Crystal::SHOW_ALL & ~Crystal::SHOW_PHASE, 0},
  };
  for (const auto &c : cases) {
    scene.style_.cellMode_ = static_cast<short>(c.mode);
    for (int k = 0; k < 6; k++) phase.range_[k] = c.range[k];
    phase.displayMask_ = c.mask;
    CreateCellList(scene, 1);
    WideView();
    const Primitives p = Count(Feedback([] { glCallList(LIST_CELL); }));
    EXPECT_EQ(p.lines, c.lines) << "mode " << c.mode << " range " << c.range[0] << ".." << c.range[1];
  }
}

TEST_F(DisplayLists, RepeatedBuildsCompileIdenticalLists) {
  Scene scene(0);
  PlainStyle(scene.style_);
  scene.style_.modelKind_ = 2;
  scene.style_.polyhedronStyle_ = 1;
  scene.style_.polyEdgeMode_ = 1;
  scene.phases_.add(RockSalt(kOneCell));
  auto snapshot = [&] {
    Build(scene);
    std::vector<std::vector<GLfloat>> lists;
    WideView();
    for (unsigned list : {LIST_CELL, LIST_ATOMS, LIST_BONDS, LIST_POLYHEDRA, LIST_PLANES})
      lists.push_back(Feedback([list] { glCallList(list); }));
    return lists;
  };
  const auto first = snapshot();
  const auto second = snapshot();
  ASSERT_EQ(first.size(), second.size());
  for (size_t k = 0; k < first.size(); k++) EXPECT_EQ(first[k], second[k]) << "list " << k;
  EXPECT_GT(Count(first[1]).polygons, 0);
  EXPECT_GT(Count(first[3]).polygons, 0);
  EXPECT_GT(Count(first[3]).lines, 0);
}

// The sphere and cylinder shapes carry exactly the facets their detail
// settings ask for: the hemisphere turned to the viewer has slices columns
// over the stacks - stacks / 2 bands between equator and pole, the full
// sphere (ellipsoids) slices x stacks, a sector one column of the upper
// half, the bond cylinder its own slices x stacks. Quads touching a pole
// are single triangles; nothing is drawn twice or behind the viewer's half.
TEST_F(DisplayLists, ShapeFacetsFollowTheDetailSettings) {
  Scene scene(0);
  PlainStyle(scene.style_);
  const struct {
    int slices, stacks, cylSlices, cylStacks;
  } cases[] = {{24, 24, 12, 1}, {16, 8, 6, 3}, {10, 7, 3, 1}, {3, 2, 5, 2}};
  scene.view_ = Matrix4D();  // not turned: the viewer looks down -z
  for (const auto &c : cases) {
    XStyle &style = scene.style_;
    style.sphereSlices_ = c.slices;
    style.sphereStacks_ = c.stacks;
    style.cylinderSlices_ = c.cylSlices;
    style.cylinderStacks_ = c.cylStacks;
    Create_Display_List_for_Object(scene, 1);
    const int bands = c.stacks - c.stacks / 2;
    const struct {
      unsigned list;
      int triangles;
    } shapes[] = {{LIST_HEMISPHERE, 2 * c.slices * bands - c.slices},
                  {LIST_SPHERE, 2 * c.slices * c.stacks - 2 * c.slices},
                  {LIST_SECTOR, 2 * (c.stacks / 2) - 1},
                  {LIST_CYLINDER, 2 * c.cylSlices * c.cylStacks}};
    for (const auto &shape : shapes) {
      WideView();
      const std::vector<GLfloat> fb = Feedback([&] {
        glScalef(100, 100, 100);
        glCallList(shape.list);
      }, 1 << 18);
      const Primitives p = Count(fb);
      EXPECT_EQ(p.polygons, shape.triangles)
          << "list " << shape.list << " slices " << c.slices << " stacks " << c.stacks;
      EXPECT_EQ(p.lines + p.points, 0) << "list " << shape.list;
    }
    // Every vertex of the hemisphere lies on the viewer's side of the
    // centre (depths without the canvas's polygon offset).
    WideView();
    glDisable(GL_POLYGON_OFFSET_FILL);
    const std::vector<GLfloat> fb = Feedback([] {
      glScalef(100, 100, 100);
      glCallList(LIST_HEMISPHERE);
    }, 1 << 18);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Window depth is 0.5 - z / 2000 under the wide box; the lowest ring
    // lies on the equator, or one band below it for an odd stack count.
    const double lowest = (2.0 * (c.stacks / 2) / c.stacks - 1.0) * M_PI / 2;
    const float bound = static_cast<float>(0.5 - 100.0 * std::sin(lowest) / 2000.0) + 1e-6f;
    ASSERT_FALSE(fb.empty());
    for (size_t i = 0; i < fb.size();) {
      ASSERT_EQ(fb[i++], GL_POLYGON_TOKEN);
      const size_t n = static_cast<size_t>(fb[i++]);
      for (size_t v = 0; v < n; v++, i += 7) ASSERT_LE(fb[i + 2], bound) << c.stacks;
    }
  }
}

TEST_F(DisplayLists, OccupancySectors) {
  Scene scene(0);
  PlainStyle(scene.style_);
  scene.style_.flags_ |= XStyle::LightingOff;  // plain colours in the feedback
  scene.style_.sphereSlices_ = 16;
  scene.style_.sphereStacks_ = 8;
  Crystal *phase = new Crystal(3);
  const float cell[6] = {5, 5, 5, 90, 90, 90};
  buildtest::SetCellAndGroup(*phase, cell, 1);
  scene.phases_.add(phase);
  const unsigned char c1[4] = {10, 20, 30, 255}, c2[4] = {200, 100, 50, 255};
  XSite *a = MakeSite("A", "Fe", 0, 0, 0), *b = MakeSite("B", "Co", 0, 0, 0);
  std::memcpy(a->colour_, c1, 4);
  std::memcpy(b->colour_, c2, 4);
  phase->sites_.add(a);
  phase->sites_.add(b);
  XAtom *atom = new XAtom(0);
  atom->flags_ = XAtom::SHOWN;
  phase->atoms_.add(atom);
  Create_Display_List_for_Object(scene, 1);
  const std::vector<int> w = {255, 255, 255}, k1 = {10, 20, 30}, k2 = {200, 100, 50};
  const struct {
    float occ1, occ2;
    bool chained;
    int n1, n2, white;
  } cases[] = {{0.5f, 0.25f, true, 8, 4, 4},
               {0.01f, 0.0f, false, 1, 0, 15},
               {0.7f, 0.7f, true, 11, 5, 0}};  // never more than 16 sectors
  for (const auto &c : cases) {
    a->occupancy_ = c.occ1;
    b->occupancy_ = c.occ2;
    a->nextShared_ = c.chained ? 1 : -1;
    WideView();
    const Primitives p = Count(Feedback([&] {
      glScalef(100, 100, 100);
      CreateAtomList(*phase, *view_, scene.style_, 0.0f, 0);
    }));
    // Every sector is the same strip turned, so the polygon counts are in
    // the ratio of the sector counts.
    const int per = p.polygons / 16;
    ASSERT_GT(per, 0);
    EXPECT_EQ(p.polygons, 16 * per);
    auto count = [&](const std::vector<int> &rgb) {
      auto it = p.polygonColours.find(rgb);
      return it == p.polygonColours.end() ? 0 : it->second;
    };
    EXPECT_EQ(count(k1), c.n1 * per) << c.occ1;
    EXPECT_EQ(count(k2), c.n2 * per) << c.occ1;
    EXPECT_EQ(count(w), c.white * per) << c.occ1;
  }
  // Occupancy 0 on the whole chain: not drawn, not named.
  a->occupancy_ = 0.0f;
  a->nextShared_ = -1;
  WideView();
  EXPECT_TRUE(NamesDrawn([&] { CreateAtomList(*phase, *view_, scene.style_, 0.0f, 0); }).empty());
}

// Mesa crashes in selection and feedback mode on display lists that mix
// primitive types back to back; a scene with every kind of object drawn
// must survive both, ellipsoids and vectors included.
TEST_F(DisplayLists, SelectionAndFeedbackWithEveryKindOfObject) {
  const struct {
    int model;
    int bondStyle;
    unsigned extra;
  } styles[] = {{0, 0, XStyle::ShowEllipsoids | XStyle::MarkEnantiomorphs},
                {2, 0, XStyle::ShowEllipsoids},
                {3, 4, XStyle::DotSurface},
                {4, 1, XStyle::DotSurface | XStyle::LightingOff},
                {0, 5, XStyle::LightingOff | XStyle::ScaleIsotropicByUiso | XStyle::ShowEllipsoids}};
  for (const auto &st : styles) {
    Scene scene(0);
    PlainStyle(scene.style_);
    XStyle &style = scene.style_;
    style.modelKind_ = st.model;
    style.flags_ |= st.extra;
    style.polyhedronStyle_ = 1;
    style.polyEdgeMode_ = 1;
    style.principalEllipses_ = 1;
    style.cellLineStyle_ = 1;
    style.compassMode_ = 1;
    style.vectorScale_ = 1.0f;
    Crystal *phase = RockSalt(kOneCell);
    phase->anisoPresent_ = 1;
    phase->anisoKind_ = 0;
    const float u[6] = {0.01f, 0.02f, 0.015f, 0.002f, 0.0f, 0.001f};
    std::memcpy(phase->sites_[0]->aniso_, u, sizeof u);
    phase->sites_[1]->isoDisp_ = 0.02f;
    for (unsigned long s = 0; s < phase->sites_.size(); s++) phase->sites_[s]->flags_ |= XSite::LABEL_SHOWN;
    phase->bondSpecs_[0]->style_ = static_cast<unsigned char>(st.bondStyle);
    AtomArrow *arrow = new AtomArrow();
    arrow->comp_[2] = 0.3f;
    arrow->radius_ = 0.2f;
    arrow->siteIds_.push_back(1);
    phase->arrows_.add(arrow);
    scene.phases_.add(phase);
    Build(scene);
    // Seen obliquely, so that the atoms behind do not hide the ellipsoids.
    scene.view_.RotateX(0.5);
    scene.view_.RotateY(0.4);
    view_->Paint(scene);
    view_->SavePng("rocksalt_model" + std::to_string(st.model) + "_bonds" +
                   std::to_string(st.bondStyle) + ".png");
    OutputCapture out;
    // A click at the middle of the view and a rectangle over all of it.
    PickUpObj(scene, 150, 150, 1, 1, *view_, PICK_SELECT, 0);
    const int all = PickUpObj(scene, 150, 150, 300, 300, *view_, PICK_SELECT, 0);
    EXPECT_GT(all, 0) << "model " << st.model;
    const auto fb = Feedback([&] { Repaint(scene, *view_, false); });
    EXPECT_GT(Count(fb).polygons + Count(fb).lines, 0) << "model " << st.model;
  }
}
