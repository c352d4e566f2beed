// A bond search carried into a document: the rules of a working copy become
// the current scene's, the scene is rebuilt with the bonds they make, and one
// undo step gives the old rules and bonds back.
#include <gtest/gtest.h>

#include <string>

#include "core/document/ApplyBondSearch.h"
#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/document/ReadFile.h"
#include "core/document/ReadingTest.h"
#include "core/model/BondRule.h"
#include "core/model/Crystal.h"
#include "core/model/SpaceGroupTestUtil.h"
#include "core/model/XSite.h"
#include "core/scene/Scene.h"
#include "support/OutputCapture.h"
#include "support/ShippedElements.h"
#include "support/TempDir.h"

namespace {

const char kNaCl[] =
    "data_NaCl\n_cell_length_a 5.64\n_cell_length_b 5.64\n_cell_length_c 5.64\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
    "_symmetry_space_group_name_H-M 'F m -3 m'\n"
    "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
    "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n"
    "Na1 Na 0 0 0 0.01\nCl1 Cl 0.5 0.5 0.5 0.02\n";

BondSpec *NaCl(float maxLength) {
  BondSpec *s = new BondSpec;
  BondSpec::SetName(s->a1_, "Na");
  BondSpec::SetName(s->a2_, "Cl");
  s->minLength_ = 0.0f;
  s->maxLength_ = maxLength;
  s->searchMode_ = 0;
  s->boundaryMode_ = 0;
  s->flags_ = BondSpec::ALWAYS;
  s->style_ = 0;
  s->radius_ = 0.125f;
  s->width_ = 1.0f;
  return s;
}

class ApplyBondSearchTest : public ReadingTest {
 protected:
  OutputCapture quiet_;
  TempDir dir_;
};

TEST_F(ApplyBondSearchTest, RulesOfTheWorkingCopyAreBuiltAndUndoable) {
  Document doc(1);
  Scene *scene = doc.GetCurrent();
  scene->filePath_ = dir_.Write("NaCl.cif", kNaCl);
  ASSERT_EQ(ReadFile(*scene), 0);
  scene->phases_[0]->bondSpecs_.clear();
  scene->Build(nullptr, 1);
  doc.PushHistory(2);
  ASSERT_TRUE(scene->phases_[0]->bonds_.empty());
  const int level = doc.MaxUndoLevel();
  XSite *siteBefore = scene->phases_[0]->sites_[0];

  ObjContainer<Scene> working;
  working.set(scene->Clone(2));
  working->phases_[0]->bondSpecs_.add(NaCl(3.0f));
  ASSERT_TRUE(ApplyBondSearch(doc, *working, nullptr));
  Scene &now = *doc.GetCurrent();
  ASSERT_EQ(now.phases_[0]->bondSpecs_.size(), 1u);
  EXPECT_EQ(now.phases_[0]->bondSpecs_[0]->maxLength_, 3.0f);
  EXPECT_FALSE(now.phases_[0]->bonds_.empty());
  // The sites are fresh copies, not the ones the history holds.
  EXPECT_NE(now.phases_[0]->sites_[0], siteBefore);
  EXPECT_EQ(doc.MaxUndoLevel(), level + 1);

  ASSERT_TRUE(doc.undo(1));
  EXPECT_TRUE(doc.GetCurrent()->phases_[0]->bondSpecs_.empty());
  EXPECT_TRUE(doc.GetCurrent()->phases_[0]->bonds_.empty());

  // No current scene: nothing happens.
  Document empty(0);
  EXPECT_FALSE(ApplyBondSearch(empty, *working, nullptr));
  EXPECT_EQ(empty.MaxUndoLevel(), -1);
}

}  // namespace
