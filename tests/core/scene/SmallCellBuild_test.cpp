// Molecules' Cartesian atoms in placeholder cells far too small for them,
// read and built as the batch road does, with the shipped style's bond
// rules. Each atom then finds hundreds of copies of the others within its
// rules, and a build once took minutes: in the bonds, and in the polyhedra,
// whose faces are found over every triple of a centre's ligands. Both are
// bounded, and the user is told why.
#include <gtest/gtest.h>

#include <string>

#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/model/Crystal.h"
#include "core/model/SpaceGroupTestUtil.h"
#include "core/scene/Polyhedra.h"
#include "core/scene/Scene.h"
#include "SceneTestUtil.h"
#include "support/OutputCapture.h"
#include "support/ShippedElements.h"

namespace {

class SmallCellBuild : public scenetest::SceneTestWithShippedStyle {};

// Builds the test file `name` of tests/data/scene/; the scene, held.
Scene *BuildFile(const char *name) {
  Scene *scene = new Scene(1);
  scene->AddRef();
  scene->filePath_ = std::string(NORIX_TEST_DATA_DIR) + "scene/" + name;
  EXPECT_EQ(ReadFile(*scene), 0);
  scene->Build(nullptr, 1);
  return scene;
}

// 97 atoms of a protein in a cell of 1.5 A: some 700 atoms within the S-O
// rule of each, 1.8e7 pairs over the cells the search can reach. It once
// made 160,000 bonds and 160 polyhedra of 168 ligands in 11 s; the search is
// not made.
TEST_F(SmallCellBuild, ProteinInACellOfOneAndAHalfAngstromIsNotSearched) {
  OutputCapture capture;
  Scene *scene = BuildFile("protein_in_small_cell.pdb");
  ASSERT_EQ(scene->phases_.size(), 1u);
  const Crystal &phase = *scene->phases_[0];
  EXPECT_EQ(phase.sites_.size(), 97u);
  EXPECT_EQ(phase.atoms_.size(), 97u);
  EXPECT_TRUE(phase.bonds_.empty());
  EXPECT_TRUE(phase.polyhedra_.empty());
  EXPECT_EQ(OutputCapture::err(),
            "The bonds were not searched: the cell of 3.375 A^3 holds 97 atoms, so each atom "
            "would have about 702 others within the longest bond rule (1.8 A), and the search "
            "would make about 1.76e+07 bonds. The cell is far too small for its atoms, or the "
            "bond rules far too long.\n");
  Object::Release(scene);
}

// The two sulphate ions and 60 waters of a protein crystal in a cell of
// 2.7 A: few enough pairs to search, but each sulphur has 83 or 84 oxygens within
// its S-O rule, too many for a polyhedron. The bonds are made, the polyhedra
// are not, and the sulphurs are not marked as centres.
TEST_F(SmallCellBuild, SulphateInACellOfTwoAngstromGetsBondsButNoPolyhedra) {
  OutputCapture capture;
  Scene *scene = BuildFile("sulfate_water_in_small_cell.pdb");
  ASSERT_EQ(scene->phases_.size(), 1u);
  const Crystal &phase = *scene->phases_[0];
  EXPECT_GT(phase.bonds_.size(), 100u);
  EXPECT_TRUE(phase.polyhedra_.empty());
  EXPECT_EQ(scene->polyhedronCount_, 0);
  EXPECT_EQ(OutputCapture::err(),
            "No coordination polyhedra were made around 2 atoms of 2 sites of phase 1 (those of "
            "site S have 84 ligands each): a polyhedron has at most 48 ligands. The cell is far "
            "too small for its atoms, or the bond rules reach far too many of them.\n");
  int sulphurs = 0;
  for (unsigned long s = 0; s < phase.sites_.size(); s++) {
    const XSite &site = *phase.sites_[s];
    if (std::string(site.symbol_) != "S") continue;
    sulphurs++;
    EXPECT_GT(site.maxCoordination_, static_cast<int>(kMostPolyhedronLigands)) << site.label_;
    EXPECT_EQ(site.flags_ & XSite::FORMS_POLY, 0) << site.label_;
  }
  EXPECT_EQ(sulphurs, 2);
  Object::Release(scene);
}

}  // namespace
