// A molecule's Cartesian atoms in a placeholder cell far too small for them,
// read and built as the batch road does, with the shipped style's bond
// rules: every sulphur then finds hundreds of copies of the oxygens within
// its bond rule. The bonds are searched; the polyhedra, whose faces would be
// found over every triple of those hundreds of ligands (minutes for the
// build), are not made, and the user is told why.
#include <gtest/gtest.h>

#include <string>

#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/model/Crystal.h"
#include "core/model/SpaceGroupTestUtil.h"
#include "core/scene/Polyhedra.h"
#include "core/scene/Scene.h"
#include "support/OutputCapture.h"
#include "support/ShippedElements.h"

namespace {

class SmallCellBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sgtest::LoadShippedTables());
    ASSERT_TRUE(LoadShippedElements());
    savedDefaults_ = defParam;
    savedPrefdir_ = prefdir;
    prefdir = NORIX_DATA_DIR;
    ASSERT_TRUE(defParam.load_style("style.ini"));
  }
  void TearDown() override {
    defParam = savedDefaults_;
    prefdir = savedPrefdir_;
  }
  DefaultParam savedDefaults_;
  std::string savedPrefdir_;
};

TEST_F(SmallCellBuild, ProteinInACellOfOneAndAHalfAngstromGetsBondsButNoPolyhedra) {
  Scene *scene = new Scene(1);
  scene->AddRef();
  scene->filePath_ = std::string(NORIX_TEST_DATA_DIR) + "scene/protein_in_small_cell.pdb";
  OutputCapture capture;
  ASSERT_EQ(ReadFile(*scene), 0);
  ASSERT_EQ(scene->phases_.size(), 1u);
  Crystal &phase = *scene->phases_[0];
  ASSERT_EQ(phase.sites_.size(), 97u);
  scene->Build(nullptr, 1);

  EXPECT_GT(phase.atoms_.size(), 3000u);
  EXPECT_GT(phase.bonds_.size(), 100000u);
  EXPECT_EQ(phase.polyhedra_.size(), 0u);
  EXPECT_EQ(scene->polyhedronCount_, 0);
  EXPECT_NE(OutputCapture::err().find(
                "No coordination polyhedra were made around 160 atoms of 6 sites of phase 1 (those "
                "of site SD have 168 ligands each): a polyhedron has at most 48 ligands."),
            std::string::npos)
      << OutputCapture::err();
  // The sulphurs are the sites that would have been centres; none is
  // marked as one.
  int sulphurs = 0;
  for (unsigned long s = 0; s < phase.sites_.size(); s++) {
    const XSite &site = *phase.sites_[s];
    if (std::string(site.symbol_) != "S") continue;
    sulphurs++;
    EXPECT_GT(site.maxCoordination_, static_cast<int>(kMostPolyhedronLigands)) << site.label_;
    EXPECT_EQ(site.flags_ & XSite::FORMS_POLY, 0) << site.label_;
  }
  EXPECT_EQ(sulphurs, 6);
  Object::Release(scene);
}

}  // namespace
