#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BuildTestUtil.h"
#include "SceneTestUtil.h"
#include "base/BlockPool.h"
#include "core/model/Crystal.h"
#include "core/model/ModelFixtures.h"
#include "core/scene/FileFormat.h"
#include "core/scene/Polyhedra.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "core/volume/Isosurf.h"
#include "support/OutputCapture.h"

namespace {

using namespace buildtest;

std::vector<std::string> Lines(const std::string &s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i < s.size(); i++)
    if (s[i] == '\n') {
      out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  return out;
}

// A phase of the reference cases with an octahedron-forming bond rule.
Crystal *RefPhase(const RefCase &rc) {
  Crystal *phase = PhaseFor(rc).release();
  phase->bondSpecs_.add(
      Spec(rc.a1.c_str(), rc.a2.c_str(), rc.maxLength, 0, 1, BondSpec::SHOW_POLY));
  for (unsigned long s = 0; s < phase->sites_.size(); s++)
    phase->sites_[s]->flags_ |= XSite::POLY_SHOWN;
  return phase;
}

// Water and methane side by side, without a lattice.
Crystal *MoleculePhase() {
  Crystal *phase = new Crystal(3);
  phase->cell_.latticeId_ = -1;
  const struct {
    const char *symbol;
    float x, y, z;
  } s[] = {{"O", 0, 0, 0},         {"H", 0.96f, 0, 0},       {"H", -0.24f, 0.93f, 0},
           {"C", 5, 0, 0},         {"H", 5.63f, 0.63f, 0.63f}, {"H", 4.37f, -0.63f, 0.63f},
           {"H", 4.37f, 0.63f, -0.63f}, {"H", 5.63f, -0.63f, -0.63f}};
  int n = 0;
  for (const auto &a : s) {
    std::string label = a.symbol + std::to_string(++n);
    phase->sites_.add(MakeSite(label.c_str(), a.symbol, a.x, a.y, a.z));
  }
  phase->bondSpecs_.add(Spec("O", "H", 1.2f, 0, 0));
  phase->bondSpecs_.add(Spec("C", "H", 1.2f, 0, 0));
  return phase;
}

class SceneBuildTest : public scenetest::SceneTestWithTables {
 protected:
  // Builds the scene quietly or normally and returns the printed lines.
  std::vector<std::string> Run(Scene &scene, int mode) {
    OutputCapture::out().clear();
    scene.Build(nullptr, mode);
    return Lines(OutputCapture::out());
  }

 private:
  OutputCapture capture_;
};

// The count line without its time, which varies.
std::string CountPart(const std::string &line) { return line.substr(0, line.find("; CPU time")); }

TEST_F(SceneBuildTest, RockSaltRutileAndMolecule) {
  const struct {
    const char *name;
    unsigned long centres;  // octahedron centres in [0, 1]^3
  } cases[] = {{"nacl", 14}, {"rutile", 9}};
  for (const auto &c : cases) {
    const RefCase rc = CaseNamed(c.name);
    Scene scene(0);
    scene.phases_.add(RefPhase(rc));
    const auto all = Run(scene, 0);
    const Crystal &phase = *scene.phases_[0];
    ASSERT_EQ(phase.atoms_.size(), rc.extended.size()) << c.name;
    // The phase's structure report comes first; the build's own lines close
    // the output.
    ASSERT_GT(all.size(), 3u) << OutputCapture::out();
    const std::vector<std::string> lines(all.end() - 3, all.end());
    ExpectSameAtoms(phase, rc.extended, c.name);
    EXPECT_EQ(phase.bonds_.size(), 6 * c.centres) << c.name;
    ASSERT_EQ(phase.polyhedra_.size(), c.centres) << c.name;
    EXPECT_EQ(scene.atomCount_, rc.extended.size());
    EXPECT_EQ(scene.bondCount_, 6 * c.centres);
    EXPECT_EQ(scene.polyhedronCount_, c.centres);
    // The scene's polyhedron list holds the phase's polyhedra themselves.
    ASSERT_EQ(scene.polyhedra_.size(), c.centres);
    for (unsigned long p = 0; p < c.centres; p++)
      EXPECT_EQ(scene.polyhedra_[p], phase.polyhedra_[p]);
    for (int i = 0; i < 3; i++) EXPECT_EQ(std::string(phase.axisLabels_[i]), std::string(1, "abc"[i]));
    EXPECT_EQ(lines[0], "Number of polygons and unique vertices on isosurface = 0 (0)");
    EXPECT_EQ(CountPart(lines[1]), std::to_string(rc.extended.size()) + " atoms, " +
                                       std::to_string(6 * c.centres) + " bonds, " +
                                       std::to_string(c.centres) + " polyhedra");
    EXPECT_EQ(lines[2], "");
    int ms = -1;
    EXPECT_EQ(std::sscanf(lines[1].c_str() + lines[1].find("CPU time = "), "CPU time = %d ms", &ms),
              1);
    EXPECT_GE(ms, 0);
  }

  // Both crystals and the molecule in one scene: the counts are summed.
  Scene scene(0);
  scene.phases_.add(RefPhase(CaseNamed("nacl")));
  scene.phases_.add(RefPhase(CaseNamed("rutile")));
  scene.phases_.add(MoleculePhase());
  const auto lines = Run(scene, 1);
  const Crystal &mol = *scene.phases_[2];
  EXPECT_EQ(mol.atoms_.size(), 8u);
  EXPECT_EQ(mol.bonds_.size(), 6u);
  for (int i = 0; i < 3; i++) EXPECT_EQ(std::string(mol.axisLabels_[i]), std::string(1, "xyz"[i]));
  const unsigned long atoms = CaseNamed("nacl").extended.size() + CaseNamed("rutile").extended.size() + 8;
  EXPECT_EQ(scene.atomCount_, atoms);
  EXPECT_EQ(scene.bondCount_, 6u * 23 + 6);
  EXPECT_EQ(scene.polyhedronCount_, 23u);
  EXPECT_EQ(scene.polyhedra_.size(), 23u);
  // Quiet mode: the count line alone.
  ASSERT_EQ(lines.size(), 2u) << OutputCapture::out();
  EXPECT_EQ(CountPart(lines[0]), std::to_string(atoms) + " atoms, 144 bonds, 23 polyhedra");
}

TEST_F(SceneBuildTest, RebuildGivesSameAtomsInSameOrder) {
  Scene scene(0);
  scene.phases_.add(RefPhase(CaseNamed("rutile")));
  scene.phases_.add(MoleculePhase());
  Run(scene, 1);
  struct Snap {
    std::vector<float> p;
    std::vector<long> site, bonds;
    unsigned long long counts[5];
  };
  auto take = [&]() {
    Snap s;
    for (unsigned long ph = 0; ph < scene.phases_.size(); ph++) {
      const Crystal &c = *scene.phases_[ph];
      for (unsigned long i = 0; i < c.atoms_.size(); i++) {
        for (int k = 0; k < 3; k++) s.p.push_back(c.atoms_[i]->p_[k]);
        s.site.push_back(c.atoms_[i]->site_);
      }
      for (unsigned long i = 0; i < c.bonds_.size(); i++) {
        s.bonds.push_back(c.bonds_[i]->atom1_);
        s.bonds.push_back(c.bonds_[i]->atom2_);
      }
    }
    const unsigned long long n[5] = {scene.atomCount_, scene.bondCount_, scene.polyhedronCount_,
                                     scene.planeCount_, scene.faceCount_};
    for (int k = 0; k < 5; k++) s.counts[k] = n[k];
    return s;
  };
  const Snap first = take();
  const float centre[3] = {scene.centre_[0], scene.centre_[1], scene.centre_[2]};
  const double scale = scene.scale_;
  Run(scene, 1);
  const Snap second = take();
  EXPECT_EQ(first.p, second.p);
  EXPECT_EQ(first.site, second.site);
  EXPECT_EQ(first.bonds, second.bonds);
  for (int k = 0; k < 5; k++) EXPECT_EQ(first.counts[k], second.counts[k]);
  EXPECT_EQ(scene.polyhedra_.size(), scene.polyhedronCount_);  // not appended twice
  for (int k = 0; k < 3; k++) EXPECT_EQ(centre[k], scene.centre_[k]);
  EXPECT_EQ(scale, scene.scale_);
}

// A scene of thousands of atoms, bonds and polyhedra (their faces found on
// several threads where the machine has them), then released as a closed
// document is: the pools of every kind give all their blocks back.
TEST_F(SceneBuildTest, ReleasingALargeSceneLeavesNoBlockInThePools) {
  auto blocks = []() {
    return std::vector<size_t>{
        KindPool<XSite>::Shared().BlockCount(), KindPool<XAtom>::Shared().BlockCount(),
        KindPool<Bond>::Shared().BlockCount(), KindPool<Polyhedron>::Shared().BlockCount(),
        KindPool<Polyface>::Shared().BlockCount()};
  };
  const std::vector<size_t> none(5, 0);
  // Nothing of these kinds lives before the test.
  ASSERT_EQ(blocks(), none);

  Scene *scene = new Scene(0);
  scene->AddRef();
  Crystal *phase = RefPhase(CaseNamed("nacl"));
  const float range[6] = {0, 9, 0, 9, 0, 9};
  std::copy(range, range + 6, phase->range_);
  scene->phases_.add(phase);
  Run(*scene, 1);
  ASSERT_GT(phase->atoms_.size(), 6000u);
  ASSERT_GE(phase->polyhedra_.size(), kPolyhedraThreadedCentres);
#ifndef __SANITIZE_ADDRESS__
  // Every kind fills blocks of its own (sites: one block for the two).
  const std::vector<size_t> built = blocks();
  EXPECT_EQ(built[0], 1u);
  for (size_t k = 1; k < built.size(); k++) EXPECT_GE(built[k], 2u) << k;
#endif
  // The last holder lets go: the scene and everything it built go.
  Object::Release(scene);
  EXPECT_EQ(blocks(), none);
}

TEST_F(SceneBuildTest, UncertaintiesTiedToLattice) {
  const float esd[6] = {0.001f, 0.002f, 0.003f, 0.04f, 0.05f, 0.06f};
  const struct {
    int group, setting;
    float cell[6];
    float want[6];
  } cases[] = {
      // Monoclinic: an angle that is 90 in float loses its uncertainty.
      {14, 1, {5, 6, 7, 90.00000005f, 103, 90}, {0.001f, 0.002f, 0.003f, 0, 0.05f, 0}},
      {14, 1, {5, 6, 7, 90.001f, 103, 90}, {0.001f, 0.002f, 0.003f, 0.04f, 0.05f, 0}},
      {62, 1, {5, 6, 7, 90, 90, 90}, {0.001f, 0.002f, 0.003f, 0, 0, 0}},
      {136, 1, {5, 5, 3, 90, 90, 90}, {0.001f, 0.001f, 0.003f, 0, 0, 0}},
      {194, 1, {3, 3, 5, 90, 90, 120}, {0.001f, 0.001f, 0.003f, 0, 0, 0}},
      {225, 1, {5, 5, 5, 90, 90, 90}, {0.001f, 0.001f, 0.001f, 0, 0, 0}},
      // Rhombohedral lattice: hexagonal axes as a hexagonal cell,
      // rhombohedral axes tie lengths and angles and keep the angles'.
      {166, 1, {4, 4, 12, 90, 90, 120}, {0.001f, 0.001f, 0.003f, 0, 0, 0}},
      {166, 2, {5, 5, 5, 70, 70, 70}, {0.001f, 0.001f, 0.001f, 0.04f, 0.04f, 0.04f}},
      {2, 1, {5, 6, 7, 80, 85, 95}, {0.001f, 0.002f, 0.003f, 0.04f, 0.05f, 0.06f}},
  };
  for (const auto &c : cases) {
    Scene scene(0);
    Crystal *phase = new Crystal(3);
    scene.phases_.add(phase);
    for (int k = 0; k < 6; k++) phase->cell_.cellParam_[k] = c.cell[k];
    ASSERT_EQ(phase->cell_.setSpgNumber(c.group, c.setting), c.group);
    for (int k = 0; k < 6; k++) phase->cell_.cellEsd_[k] = esd[k];
    Run(scene, 1);
    for (int k = 0; k < 6; k++)
      EXPECT_EQ(phase->cell_.cellEsd_[k], c.want[k])
          << "group " << c.group << " setting " << c.setting << " parameter " << k;
  }
}

// From group 142 on the build snaps coordinates near twelfths first, so a
// site 1.7e-4 off the three-fold axis (1/3, 2/3, z) of R -3 c, beyond the
// special position's tolerance, is put on it; below 142 only sites within
// the tolerance move. A site on a general position moves in neither (in
// I 41/a c d it was once snapped to (1/3, 2/3, z)).
TEST_F(SceneBuildTest, SpecialPositionsFromGroup142On) {
  const struct {
    int group;
    float cell[6];
    float x, y;
    bool snapped;
  } cases[] = {{141, {5, 5, 9, 90, 90, 90}, 0.3333f, 0.6667f, false},
               {142, {5, 5, 9, 90, 90, 90}, 0.3333f, 0.6667f, false},
               {167, {5, 5, 13, 90, 90, 120}, 0.3335f, 0.6665f, true}};
  for (const auto &c : cases) {
    Scene scene(0);
    Crystal *phase = new Crystal(3);
    scene.phases_.add(phase);
    for (int k = 0; k < 6; k++) phase->cell_.cellParam_[k] = c.cell[k];
    ASSERT_EQ(phase->cell_.setSpgNumber(c.group, 1), c.group);
    phase->sites_.add(MakeSite("X1", "Ca", c.x, c.y, 0.1f));
    Run(scene, 1);
    const float *x = phase->sites_[0]->xyz_;
    if (c.snapped) {
      EXPECT_EQ(x[0], static_cast<float>(1.0 / 3.0)) << c.group;
      EXPECT_EQ(x[1], static_cast<float>(2.0 / 3.0)) << c.group;
    } else {
      EXPECT_EQ(x[0], c.x) << c.group;
      EXPECT_EQ(x[1], c.y) << c.group;
    }
    EXPECT_EQ(x[2], 0.1f) << c.group;
  }
}

// Sites a little off a special position (within 1.01e-4 in every
// coordinate; trigonal and hexagonal operators move them two and three
// times as far from themselves) get the position's multiplicity and letter
// from the build, below and above group 142 alike. Values from cctbx
// (tests/data/model/site_symmetry_positions_cctbx.txt).
TEST_F(SceneBuildTest, SitesNearSpecialPositionsGetTheirMultiplicityAndLetter) {
  const float hex[6] = {7.1f, 7.1f, 9.7f, 90, 90, 120};
  const float tric[6] = {5, 6, 7, 80, 95, 100};
  const struct {
    int group;
    const float *cell;
    float x, y, z;
    int mult;
    char letter;
  } cases[] = {
      {147, hex, 0.50004f, -0.00004f, 0.50004f, 3, 'f'},
      {147, hex, -0.00004f, 0.00004f, 0.00004f, 1, 'a'},
      {189, hex, -0.000087697f, 0, 0.208567294f, 2, 'e'},
      {194, hex, 0.2918f, 0.5836f, 0.25f, 6, 'h'},
      {191, hex, 0.29175f, 0.5835f, 0.5f, 6, 'm'},
      {2, tric, 0.00009f, 0.5f, 0.49993f, 1, 'g'},
  };
  for (const auto &c : cases) {
    Scene scene(0);
    Crystal *phase = new Crystal(3);
    scene.phases_.add(phase);
    SetCellAndGroup(*phase, c.cell, c.group);
    phase->sites_.add(MakeSite("X1", "Ca", c.x, c.y, c.z));
    Run(scene, 1);
    EXPECT_EQ(phase->sites_[0]->multiplicity_, c.mult) << c.group << " " << c.x;
    EXPECT_EQ(phase->sites_[0]->wyckoff_, c.letter) << c.group << " " << c.x;
  }
}

TEST_F(SceneBuildTest, CentreAndScaleFromTheTwoBoxes) {
  // A cubic cell with its range [0, 1]^3 drawn in the cell's own frame: both
  // boxes are [0, a]^3 and the balls on its corners (the shown-phase box only
  // with the phase shown).
  const float a = 4.0f;
  const float cell[6] = {a, a, a, 90, 90, 90};
  for (int c = 0; c < 4; c++) {
    const bool shown = c < 2;
    const int model = c % 2;  // ball-and-stick, space-filling
    Scene scene(0);
    scene.style_.modelKind_ = model;
    Crystal *phase = new Crystal(3);
    scene.phases_.add(phase);
    SetCellAndGroup(*phase, cell, 221);
    for (int k = 0; k < 6; k++) phase->range_[k] = (k % 2) ? 1.0f : 0.0f;
    phase->sites_.add(MakeSite("Cs1", "Cs", 0, 0, 0));
    phase->forms_.clear();
    if (!shown) phase->displayMask_ &= ~static_cast<unsigned>(Crystal::SHOW_PHASE);
    const auto lines = Run(scene, 0);
    // The boxes hold the drawn balls too: the corner atoms stick out of the
    // range by the site's full radius, in ball-and-stick as in the
    // space-filling model, so that the scale does not change with the model.
    const float r = shown ? phase->sites_[0]->radius_ : 0.0f;
    if (shown) {
      ASSERT_GT(r, 0.0f);
    }
    const float h = std::sqrt(3.0f * (a / 2 + r) * (a / 2 + r));
    EXPECT_NEAR(scene.scale_, 0.9 / h, 1e-6) << shown << " model " << model;
    if (shown) {
      for (int k = 0; k < 3; k++) EXPECT_NEAR(scene.centre_[k], -a / 2, 1e-5) << k;
      EXPECT_EQ(scene.atomCount_, 8u);
    } else {
      // No atoms, no report of the phase, the count line still printed; the
      // shown-phase box keeps its start values, so the centre is 0.
      for (int k = 0; k < 3; k++) EXPECT_EQ(scene.centre_[k], 0.0f) << k;
      EXPECT_EQ(scene.atomCount_, 0u);
      EXPECT_EQ(scene.bondCount_, 0u);
      EXPECT_EQ(scene.polyhedronCount_, 0u);
      ASSERT_EQ(lines.size(), 3u) << OutputCapture::out();
      EXPECT_EQ(CountPart(lines[1]), "0 atoms, 0 bonds, 0 polyhedra");
    }
  }
}

TEST_F(SceneBuildTest, EmptySceneAndModes) {
  Scene scene(0);
  auto lines = Run(scene, 1);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(CountPart(lines[0]), "0 atoms, 0 bonds, 0 polyhedra");
  EXPECT_EQ(scene.centre_[0], 0.0f);
  EXPECT_TRUE(std::isfinite(scene.scale_));
  EXPECT_GT(scene.scale_, 0.0);
  // Mode 2 on a foreign format, and unknown modes, behave as mode 0.
  scene.formatCode_ = kFormatCssr;
  for (int mode : {0, 2, 5, -3}) {
    lines = Run(scene, mode);
    ASSERT_EQ(lines.size(), 3u) << mode;
    EXPECT_EQ(lines[0], "Number of polygons and unique vertices on isosurface = 0 (0)");
  }
}

TEST_F(SceneBuildTest, AxisVectorsAndLatticePlanes) {
  const float cells[][6] = {{2, 3, 50, 90, 90, 90}, {5.1f, 6.2f, 7.3f, 80, 103.5f, 95}};
  for (const auto &cell : cells) {
    Scene scene(0);
    Crystal *phase = new Crystal(3);
    scene.phases_.add(phase);
    SetCellAndGroup(*phase, cell, 0);
    Slice *plane = new Slice;
    plane->hkl_[0] = 1;
    plane->hkl_[1] = 0;
    plane->hkl_[2] = 0;
    plane->w_ = 0.5f;
    phase->planes_.add(plane);
    Run(scene, 1);
    for (int i = 0; i < 3; i++) {
      const float *v = phase->axes_[i];
      EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 0.08, 1e-6);
    }
    EXPECT_EQ(phase->planesExpanded_.size(), 1u);
    EXPECT_EQ(scene.planeCount_, 1u);
  }
}

// The isosurface store is renewed, not emptied in place: an undo clone that
// shares the old store keeps its surface.
TEST_F(SceneBuildTest, IsosurfaceStoreRenewed) {
  Scene scene(0);
  const float v[3] = {1, 2, 3};
  scene.isosurface_->vertices_.add(v);
  Isosurf *old = scene.isosurface_.get();
  old->AddRef();
  Run(scene, 1);
  EXPECT_EQ(old->vertices_.rows(), 1u);
  EXPECT_EQ(scene.isosurface_->vertices_.rows(), 0u);
  Object::Release(old);
}

}  // namespace
