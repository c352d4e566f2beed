// Construction, copying and cloning of a scene, its content flags and its
// reaction to change flags.
#include <gtest/gtest.h>

#include "base/Clone.h"
#include "core/diffraction/DataSet.h"
#include "core/scene/FileFormat.h"
#include "core/scene/Scene.h"
#include "core/volume/IsoLevel.h"
#include "core/scene/SceneTestUtil.h"

using scenetest::AddPhase;
using scenetest::SceneTest;

// The constructor reads the global defParam when it runs, so the altered bond radius and flags
// must be in place before new Scene. SceneTest::TearDown puts defParam back, which keeps the
// change out of other tests.
TEST_F(SceneTest, NewSceneHasDefaultsWithAndWithoutPhase) {
  defParam.bondRadius_ = 0.31f;
  defParam.flags_ = XStyle::DepthCueing;
  for (int withPhase : {0, 1}) {
    SCOPED_TRACE(withPhase);
    ObjContainer<Scene> s(new Scene(withPhase));
    ASSERT_EQ(s->phases_.size(), (unsigned long)withPhase);
    if (withPhase) {
      EXPECT_EQ(s->phases_[0]->title_, "New structure");
      // -1 marks a phase that has no number yet; NotifyChange gives out the numbers, counting from
      // 0.
      EXPECT_EQ(s->phases_[0]->phaseIndex_, -1);
      EXPECT_EQ(s->phases_[0]->GetRefCount(), 1);
    }
    ASSERT_NE(s->isosurface_.get(), nullptr);
    EXPECT_EQ(s->isosurface_->GetRefCount(), 1);
    EXPECT_TRUE(s->isosurface_->vertices_.empty());
    EXPECT_TRUE(s->isosurface_->triangles_.empty());
    EXPECT_EQ(s->zoom_, 1.0f);
    EXPECT_EQ(s->scale_, 0.0);
    EXPECT_EQ(s->translation_[0], 0.0f);
    EXPECT_EQ(s->translation_[1], 0.0f);
    EXPECT_EQ(s->view_.Compare(Matrix4D::E), 0);
    // The counts are unsigned, so short of a wraparound their sum is 0 only if every one of them
    // is 0.
    EXPECT_EQ(s->atomCount_ + s->bondCount_ + s->polyhedronCount_ + s->planeCount_ +
                  s->faceCount_, 0ull);
    EXPECT_EQ(s->pickCount_, 0);
    EXPECT_EQ(s->formatCode_, 0);
    EXPECT_EQ(s->modified_, 0);
    EXPECT_EQ(s->changeFlags_, 0u);
    EXPECT_EQ(s->dataFlags_, 0);
    // The data range starts inverted, its low end above its high end, so it holds no value. The
    // texture range below starts as the plain interval from 0 to 0 instead.
    EXPECT_EQ(s->dataRange_[0], 1e30f);
    EXPECT_EQ(s->dataRange_[1], -1e30f);
    EXPECT_EQ(s->textureRange_[0], 0.0f);
    EXPECT_EQ(s->textureRange_[1], 0.0f);
    EXPECT_TRUE(s->atomTypes_.empty());
    EXPECT_TRUE(s->comment_.empty() && s->filePath_.empty() && s->fileName_.empty());
    // The default style, with the model, isosurfaces, sections, second-grid
    // colouring and the crystal shape switched on.
    EXPECT_EQ(s->style_.bondRadius_, 0.31f);
    // 0x3C2 is 0x2 + 0x40 + 0x80 + 0x100 + 0x200, one bit for each of the five items. They are
    // ORed into the default flags, so DepthCueing must survive beside them.
    EXPECT_EQ(s->style_.flags_, XStyle::DepthCueing | 0x3C2u);
  }
}

TEST_F(SceneTest, NewSceneSharesTheDefaultLevels) {
  IsoLevel *level = new IsoLevel;
  // The list in defParam takes the first reference. It still holds the level after the scene is
  // gone, which keeps the raw pointer valid for the last check.
  defParam.isoLevels_.add(level);
  {
    ObjContainer<Scene> s(new Scene(1));
    ASSERT_EQ(s->style_.isoLevels_.size(), 1u);
    EXPECT_EQ(s->style_.isoLevels_[0], level);
    // One reference belongs to defParam and one to the scene's style: the level is shared, not
    // copied. Leaving the block destroys the scene and must give back exactly its own reference.
    EXPECT_EQ(level->GetRefCount(), 2);
  }
  EXPECT_EQ(level->GetRefCount(), 1);
}

TEST_F(SceneTest, InitializeResetsTheDocumentState) {
  ObjContainer<Scene> s(new Scene(1));
  // Each field gets a value that differs from its initial one, so a field that Initialize forgets
  // shows up. The five counts are set to 7 each and would otherwise sum to 35.
  s->modified_ = 1;
  s->changeFlags_ = 0x44;
  s->pickCount_ = 3;
  s->formatCode_ = kFormatIcsd;
  s->atomCount_ = s->bondCount_ = s->polyhedronCount_ = s->planeCount_ = s->faceCount_ = 7;
  s->zoom_ = 2.5f;
  s->dataFlags_ = 0x1F;
  s->style_.modelKind_ = 3;
  s->style_.flags_ = 0;
  s->dataRange_[0] = -4.0f;
  s->textureRange_[1] = 9.0f;
  s->Initialize();
  EXPECT_EQ(s->modified_, 0);
  EXPECT_EQ(s->changeFlags_, 0u);
  EXPECT_EQ(s->pickCount_, 0);
  EXPECT_EQ(s->formatCode_, 0);
  EXPECT_EQ(s->atomCount_ + s->bondCount_ + s->polyhedronCount_ + s->planeCount_ +
                s->faceCount_, 0ull);
  EXPECT_EQ(s->zoom_, 1.0f);
  EXPECT_EQ(s->dataFlags_, 0);
  EXPECT_EQ(s->style_.modelKind_, defParam.modelKind_);
  EXPECT_EQ(s->style_.flags_, defParam.flags_ | 0x3C2u);
  EXPECT_EQ(s->dataRange_[0], 1e30f);
  EXPECT_EQ(s->textureRange_[1], 0.0f);
  // The phases stay.
  EXPECT_EQ(s->phases_.size(), 1u);
}

// A scene with something in every list, for the clone tests.
static Scene *FilledScene() {
  // The scene is returned with no reference taken. The caller must take one, through AddRef or an
  // ObjContainer, or nothing will ever free it.
  Scene *s = new Scene(0);
  AddPhase(*s, {"Fe", "O"});
  AddPhase(*s, {"Si"});
  s->dataSets_.add(new DataSet);
  s->polyhedra_.add(new Polyhedron(0, 0, 0));
  s->slices_.add(new Slice);
  s->atomTypes_.add(new Element);
  s->style_.isoLevels_.add(new IsoLevel);
  s->comment_ = "comment";
  s->filePath_ = "/tmp/x.norix";
  s->formatCode_ = kFormatMagneticCif;
  s->zoom_ = 1.5f;
  s->scale_ = 0.25;
  s->pickCount_ = 2;
  s->pickIndex_[1] = 41;
  s->atomCount_ = 17;
  s->dataRange_[0] = -3.0f;
  s->isoSignMode_ = 2;
  s->view_.RotateX(0.5);
  return s;
}

// Which objects a clone shares with its source, by flags, and how the
// reference counts follow; releasing both scenes frees everything (the
// sanitizer build checks for leaks).
TEST_F(SceneTest, CloneSharesOrCopiesPhasesByFlags) {
  struct Case {
    unsigned flags;
    bool ownPhases;
    bool ownSites;
  };
  // Bits 0x2 and 0x1000 each copy the phases but leave their sites shared, and 0x10 copies both.
  // Bit 0x1 copies nothing, so 3 behaves as 2 does.
  const Case cases[] = {
      {0, false, false},     {1, false, false},      {2, true, false},
      {3, true, false},      {0x10, true, true},     {0x1000, true, false},
      {0xFFFFFFFFu, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.flags);
    Scene *src = FilledScene();
    src->AddRef();
    Scene *copy = src->Clone(c.flags);
    copy->AddRef();
    EXPECT_EQ(copy->GetRefCount(), 1);
    // The clone keeps the flags it was made with as its own change flags; they are not taken from
    // the source.
    EXPECT_EQ(copy->changeFlags_, c.flags);

    // Values are copied.
    EXPECT_EQ(copy->comment_, "comment");
    EXPECT_EQ(copy->filePath_, "/tmp/x.norix");
    EXPECT_EQ(copy->formatCode_, 4);
    EXPECT_EQ(copy->zoom_, 1.5f);
    EXPECT_EQ(copy->scale_, 0.25);
    EXPECT_EQ(copy->pickCount_, 2);
    EXPECT_EQ(copy->pickIndex_[1], 41);
    EXPECT_EQ(copy->atomCount_, 17u);
    EXPECT_EQ(copy->dataRange_[0], -3.0f);
    EXPECT_EQ(copy->isoSignMode_, 2);
    EXPECT_EQ(copy->view_.Compare(src->view_.m), 0);

    ASSERT_EQ(copy->phases_.size(), 2u);
    for (unsigned long i = 0; i < 2; i++) {
      Crystal *a = src->phases_[i], *b = copy->phases_[i];
      EXPECT_EQ(a != b, c.ownPhases);
      // A shared phase sits in the lists of both scenes and counts 2; a copied phase and its
      // source have one holder each.
      EXPECT_EQ(a->GetRefCount(), c.ownPhases ? 1 : 2);
      EXPECT_EQ(b->GetRefCount(), c.ownPhases ? 1 : 2);
      EXPECT_EQ(a->title_, b->title_);
      ASSERT_EQ(a->sites_.size(), b->sites_.size());
      for (unsigned long k = 0; k < a->sites_.size(); k++) {
        EXPECT_EQ(a->sites_[k] != b->sites_[k], c.ownSites);
        // One list holds the site when the phase itself is shared.
        EXPECT_EQ(a->sites_[k]->GetRefCount(), c.ownPhases && !c.ownSites ? 2 : 1);
      }
    }
    // Everything else is shared whatever the flags.
    EXPECT_EQ(copy->dataSets_[0], src->dataSets_[0]);
    EXPECT_EQ(copy->polyhedra_[0], src->polyhedra_[0]);
    EXPECT_EQ(copy->slices_[0], src->slices_[0]);
    EXPECT_EQ(copy->atomTypes_[0], src->atomTypes_[0]);
    EXPECT_EQ(copy->isosurface_.get(), src->isosurface_.get());
    EXPECT_EQ(copy->style_.isoLevels_[0], src->style_.isoLevels_[0]);
    EXPECT_EQ(src->dataSets_[0]->GetRefCount(), 2);
    EXPECT_EQ(src->atomTypes_[0]->GetRefCount(), 2);
    EXPECT_EQ(src->isosurface_->GetRefCount(), 2);
    EXPECT_EQ(src->style_.isoLevels_[0]->GetRefCount(), 2);

    // The source may go first: the clone keeps what it shares alive.
    Object::Release(src);
    // These counts are 1 in every case: what both scenes held drops from 2, and what the clone
    // copied was at 1 already.
    EXPECT_EQ(copy->dataSets_[0]->GetRefCount(), 1);
    EXPECT_EQ(copy->isosurface_->GetRefCount(), 1);
    EXPECT_EQ(copy->phases_[0]->GetRefCount(), 1);
    EXPECT_EQ(copy->phases_[0]->sites_[0]->GetRefCount(), 1);
    Object::Release(copy);
  }
}

TEST_F(SceneTest, SharedPhaseChangesShowInBothScenes) {
  ObjContainer<Scene> src(FilledScene());
  ObjContainer<Scene> shared(src->Clone(1));
  ObjContainer<Scene> own(src->Clone(2));
  src->phases_[0]->title_ = "changed";
  EXPECT_EQ(shared->phases_[0]->title_, "changed");
  // AddPhase sets no title, so the copy still has the one a new Crystal starts with.
  EXPECT_EQ(own->phases_[0]->title_, "New structure");
}

TEST_F(SceneTest, CopiedStyleKeepsItsOwnValues) {
  ObjContainer<Scene> src(FilledScene());
  ObjContainer<Scene> copy(src->Clone(0));
  copy->style_.bondRadius_ = 0.5f;
  copy->style_.flags_ = 0;
  EXPECT_NE(src->style_.bondRadius_, 0.5f);
  // The source's flags cannot be 0, because a new scene always has the 0x3C2 bits switched on.
  EXPECT_NE(src->style_.flags_, 0u);
}

// ---- content flags

TEST_F(SceneTest, ResetDataFlagCollectsTheContentOfEveryPhase) {
  // Stale bits go in first: with no phase to contribute, the result must be 0, so the flags are
  // rebuilt and not added to the old ones.
  ObjContainer<Scene> s(new Scene(0));
  s->dataFlags_ = 0xFF;
  s->ResetDataFlag();
  EXPECT_EQ(s->dataFlags_, 0);

  // A molecule with sites and no grid.
  Crystal *molecule = AddPhase(*s, {"C", "H"});
  // A lattice id of -1 means no cell, which keeps HAS_CELL out of the molecule's flags although it
  // is a Crystal like the other phase.
  molecule->cell_.latticeId_ = -1;
  molecule->contentFlags_ = 0xFF;
  s->ResetDataFlag();
  EXPECT_EQ(molecule->contentFlags_, Crystal::HAS_SITES);
  EXPECT_EQ(s->dataFlags_, 0x1);

  // A crystal with a cell, a grid, a second grid and a form but no sites.
  Crystal *grid = AddPhase(*s, {});
  grid->volData_->n_[0] = grid->volData_->n_[1] = grid->volData_->n_[2] = 1;
  grid->volData_->data_.assign(8, 1.0f);
  s->ResetDataFlag();
  EXPECT_EQ(grid->contentFlags_, Crystal::HAS_CELL | Crystal::HAS_GRID);
  // The scene's flags are the OR of its phases' flags: 0x1 from the molecule and 0x12 from the
  // grid phase give 0x13. Below, 0x1 and 0x1E give 0x1F in the same way.
  EXPECT_EQ(s->dataFlags_, 0x13);

  grid->volData_->texture_.assign(8, 0.5f);
  grid->forms_.add(new Form);
  s->ResetDataFlag();
  EXPECT_EQ(grid->contentFlags_, 0x1E);
  EXPECT_EQ(s->dataFlags_, 0x1F);
  EXPECT_EQ(molecule->contentFlags_, 0x1);

  // A phase whose volumetric data was dropped has no grid.
  grid->volData_.set(nullptr);
  // The holder is now null, so the reset has to test it before looking at the grid. The
  // second-grid bit goes together with the grid bit, while the cell and the form stay.
  s->ResetDataFlag();
  EXPECT_EQ(grid->contentFlags_, Crystal::HAS_CELL | Crystal::HAS_FORMS);
}

// ---- change notification

TEST_F(SceneTest, NotifyChangeBindsDataSetsAndNumbersPhases) {
  // Either bit is enough alone, and both together must still give one record per phase, not two.
  for (unsigned flags : {0x4u, 0x2000u, 0x2004u}) {
    SCOPED_TRACE(flags);
    ObjContainer<Scene> s(new Scene(0));
    AddPhase(*s, {"Fe"});
    AddPhase(*s, {"O"});
    s->dataSets_.add(new DataSet);
    s->dataSets_.add(new DataSet);
    s->NotifyChange(flags);
    for (unsigned long d = 0; d < 2; d++) {
      const ObjVector<PhaseData> &records = s->dataSets_[d]->phaseData_;
      ASSERT_EQ(records.size(), 2u);
      EXPECT_EQ(records[0]->phaseId_, 0u);
      EXPECT_EQ(records[1]->phaseId_, 1u);
    }
    EXPECT_EQ(s->phases_[0]->phaseIndex_, 0);
    EXPECT_EQ(s->phases_[1]->phaseIndex_, 1);
  }
}

TEST_F(SceneTest, NotifyChangeIgnoresOtherBits) {
  ObjContainer<Scene> s(new Scene(1));
  s->dataSets_.add(new DataSet);
  // This sets every bit except 0x4, 0x2000 and 0x1000. The last is left out because it has an
  // effect of its own, relinking the vectors.
  s->NotifyChange(~(0x2004u | 0x1000u));
  EXPECT_TRUE(s->dataSets_[0]->phaseData_.empty());
  EXPECT_EQ(s->phases_[0]->phaseIndex_, -1);
}

TEST_F(SceneTest, NotifyChangeNumbersPhasesWithoutDataSets) {
  ObjContainer<Scene> s(new Scene(0));
  AddPhase(*s, {});
  AddPhase(*s, {});
  s->NotifyChange(0x4);
  EXPECT_EQ(s->phases_[1]->phaseIndex_, 1);
}

TEST_F(SceneTest, RecordFollowsItsPhaseWhenAnEarlierPhaseGoes) {
  ObjContainer<Scene> s(new Scene(0));
  AddPhase(*s, {"Fe"});
  AddPhase(*s, {"O"});
  s->dataSets_.add(new DataSet);
  // This first call numbers the phases 0 and 1 and creates the matching records. The second call
  // relies on those numbers to pair them again.
  s->NotifyChange(0x4);
  PhaseData *second = s->dataSets_[0]->phaseData_[1];
  second->scale_ = 3.0;

  s->phases_.remove(0);
  s->NotifyChange(0x4);
  const ObjVector<PhaseData> &records = s->dataSets_[0]->phaseData_;
  ASSERT_EQ(records.size(), 1u);
  // The remaining phase still carries number 1 when the call starts, so it finds the record with
  // id 1. That same record object is kept, and only then do both become 0.
  EXPECT_EQ(records[0], second);
  EXPECT_EQ(records[0]->phaseId_, 0u);
  EXPECT_EQ(s->phases_[0]->phaseIndex_, 0);
}

// An undo entry shares the data sets with the current scene; rebinding the
// current scene after a phase is removed must leave the entry's records (and
// their phase ids) as they were, or undoing would pair phases with the wrong
// records.
TEST_F(SceneTest, NotifyChangeLeavesTheUndoEntrysDataSetAlone) {
  ObjContainer<Scene> s(new Scene(0));
  AddPhase(*s, {"Fe"});
  AddPhase(*s, {"O"});
  s->dataSets_.add(new DataSet);
  s->NotifyChange(0x4);
  DataSet *before = s->dataSets_[0];
  PhaseData *first = before->phaseData_[0];
  PhaseData *second = before->phaseData_[1];

  // Flag 2 gives the entry its own phases, so renumbering the current scene leaves the entry's
  // numbers alone. The data set is still shared, and the entry keeps it alive for the raw pointers
  // above.
  ObjContainer<Scene> entry(s->Clone(2));
  s->phases_.remove(0);
  s->NotifyChange(0x4);

  EXPECT_EQ(entry->dataSets_[0], before);
  ASSERT_EQ(before->phaseData_.size(), 2u);
  EXPECT_EQ(before->phaseData_[0], first);
  EXPECT_EQ(before->phaseData_[1], second);
  EXPECT_EQ(second->phaseId_, 1u);

  DataSet *now = s->dataSets_[0];
  // Because the entry also holds the old data set, the scene gets a new one in its place. Editing
  // the shared one would have dropped a record and changed the other's id from 1 to 0 for the
  // entry too.
  EXPECT_NE(now, before);
  ASSERT_EQ(now->phaseData_.size(), 1u);
  EXPECT_EQ(now->phaseData_[0]->phaseId_, 0u);
  // The renewed record still shares the reflections and parameters.
  EXPECT_EQ(now->phaseData_[0]->scale_, second->scale_);

  // Undo: the entry's phases still carry the old numbers and find their
  // own records.
  ObjContainer<Scene> undone(entry->Clone(2));
  // The phases cloned from the entry carry 0 and 1, which match the untouched ids of the old
  // records, so the very same record objects must come back.
  undone->NotifyChange(0x4);
  EXPECT_EQ(undone->dataSets_[0]->phaseData_[0], first);
  EXPECT_EQ(undone->dataSets_[0]->phaseData_[1], second);
}

TEST_F(SceneTest, NotifyChangeRelinksVectors) {
  ObjContainer<Scene> s(new Scene(0));
  Crystal *phase = AddPhase(*s, {"Fe", "Fe"});
  AtomArrow *arrow = new AtomArrow;
  // Site ids in an arrow count from 1, so 2 means sites_[1]; the XAtom below names the same site
  // by its index 1.
  arrow->siteIds_ = {2};
  phase->arrows_.add(arrow);
  XAtom *atom = new XAtom(1);
  atom->op_ = 0;
  atom->trans_[0] = atom->trans_[1] = atom->trans_[2] = 0;
  phase->atoms_.add(atom);
  // The row begins with the site number counted from 1, and its last three zeros agree with the
  // atom's translation.
  int row[5] = {2, 1, 0, 0, 0};
  arrow->atomRows_.add(row);

  s->NotifyChange(0x4);
  // Bit 0x4 rebinds data sets and numbers phases but does not link arrows; only the call with
  // 0x1000 does.
  EXPECT_TRUE(phase->sites_[1]->arrowIds_.empty());
  s->NotifyChange(0x1000);
  // Arrow ids count from 1 as well, so 1 stands for arrows_[0]. The link reaches both the site and
  // the atom drawn from it, and the first site stays without one.
  EXPECT_EQ(phase->sites_[1]->arrowIds_, std::vector<int>{1});
  EXPECT_TRUE(phase->sites_[0]->arrowIds_.empty());
  EXPECT_EQ(atom->arrowIds_, std::vector<int>{1});
}
