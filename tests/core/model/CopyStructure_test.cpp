// Copying the structure model of one phase into another, and the question
// about a differing cell (answered by a hook in place of the dialog).
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>

#include "ModelFixtures.h"
#include "core/model/Crystal.h"
#include "core/util/IO.h"

namespace {

// Stands in for the dialog while in scope: records the question and gives
// the set answer.
class DialogHook {
 public:
  // The old function pointer is saved before the body replaces it. The shared state is reset here,
  // so the call count starts at 0 for every hook, including one built anew in each pass of a loop.
  explicit DialogHook(int answer) : old_(IO::PrintDialog) {
    State &s = state();
    s = State();
    s.answer = answer;
    IO::PrintDialog = &Ask;
  }
  // Runs also when a failed ASSERT leaves the test early, so a later test does not inherit the
  // hook.
  ~DialogHook() { IO::PrintDialog = old_; }

  struct State {
    int answer = 0, calls = 0, style = 0;
    std::string caption, message;
  };
  // The hook is a plain function pointer and carries no object, so Ask reaches its answer and its
  // record through this static. Two hooks alive at once would share it, and the second would wipe
  // the record of the first.
  static State &state() {
    static State s;
    return s;
  }

 private:
  // Expands the variable arguments into the message, so the tests compare the finished text and
  // not the format string.
  static int Ask(int style, const char *caption, const char *format, ...) {
    State &s = state();
    s.calls++;
    s.style = style;
    s.caption = caption;
    va_list args;
    va_start(args, format);
    IO::SprintfV(s.message, format, args);
    va_end(args);
    return s.answer;
  }
  IO::DialogFunc old_;
};

// Compared whole with the recorded message, so the tab, the line breaks and the spelling must
// match the text CopyStructure passes, character for character.
const char kQuestion[] =
    "The lattice parameters of this structural model do not match those of the current "
    "data.\t\n\nDo you want to overwrite the lattice parameters?\nPress \"Chancel\" to "
    "suppress data import.\n\n";

// Sets the parameters and then derives c2o_ from them. Both have to change together, because the
// tests check the matrix as well as the six numbers.
void SetCell(Crystal &phase, float a, float b, float c, float al, float be, float ga) {
  const float p[6] = {a, b, c, al, be, ga};
  for (int k = 0; k < 6; k++) phase.cell_.cellParam_[k] = p[k];
  phase.cell_.SetC2Ortho(phase.cell_.cellParam_);
}

AtomArrow *MakeArrow(float x) {
  AtomArrow *a = new AtomArrow;
  a->comp_[0] = x;
  return a;
}

// A source model: cell, group name and number, a shifted fromStd_, two
// sites, one bond specification, one vector and its own flags.
void MakeSource(Crystal &src) {
  // Differs from the target of MakeTarget in all three lengths and in beta (101.5 against 90), so
  // a lattice taken from the wrong side shows up.
  SetCell(src, 5.0f, 6.0f, 7.0f, 90, 101.5f, 90);
  std::strcpy(src.cell_.spgName_, "P 1 21/c 1");
  src.cell_.spgNumber_ = 14;
  src.cell_.setting_ = 1;
  src.cell_.latticeId_ = 2;
  src.cell_.fromStd_(0, 3) = 0.25;
  src.cell_.ops_.add(new MatrixDD(4, 4));
  src.layerMatrix_(0, 3) = 2.5;
  src.anisoKind_ = 1;
  src.anisoPresent_ = 1;
  src.isoIsB_ = 0;
  src.sites_.add(MakeSite("Fe1", "Fe", 0.1f, 0.2f, 0.3f));
  src.sites_.add(MakeSite("O1", "O", 0.4f, 0.5f, 0.6f));
  src.bondSpecs_.add(MakeSpec("Fe", "O", 2.3f));
  src.arrows_.add(MakeArrow(1.5f));
  src.title_ = "source";
}

// A target with a cell of its own and lists that must survive the copy.
void MakeTarget(Crystal &dst, float a) {
  // The caller chooses a, which is 4 in these tests against 5 in the source; b and c are fixed at
  // values the source does not have.
  SetCell(dst, a, 8.0f, 9.0f, 90, 90, 90);
  dst.title_ = "target";
  dst.sites_.add(MakeSite("X1", "C", 0.5f, 0.5f, 0.5f));
  dst.bondSpecs_.add(MakeSpec("C", "C", 1.6f));
  dst.arrows_.add(MakeArrow(-1.0f));
  Form *f = new Form;
  dst.forms_.add(f);
}

// Compares pointers as well as data, so the source must still hold its objects when this is
// called. A failed ASSERT ends this helper but not the calling test.
void ExpectModelOfSource(const Crystal &dst, const Crystal &src) {
  EXPECT_EQ(dst.layerMatrix_(0, 3), 2.5);
  EXPECT_EQ(dst.anisoKind_, 1);
  EXPECT_EQ(dst.anisoPresent_, 1);
  EXPECT_EQ(dst.isoIsB_, 0);
  ASSERT_EQ(dst.sites_.size(), 2u);
  for (unsigned long i = 0; i < 2; i++) {
    // New objects with the same data, in order.
    EXPECT_NE(dst.sites_[i], src.sites_[i]);
    EXPECT_STREQ(dst.sites_[i]->label_, src.sites_[i]->label_);
    for (int k = 0; k < 3; k++) EXPECT_EQ(dst.sites_[i]->xyz_[k], src.sites_[i]->xyz_[k]);
  }
  ASSERT_EQ(dst.bondSpecs_.size(), 1u);
  EXPECT_NE(dst.bondSpecs_[0], src.bondSpecs_[0]);
  EXPECT_STREQ(dst.bondSpecs_[0]->a1_, "Fe");
  EXPECT_EQ(dst.bondSpecs_[0]->maxLength_, 2.3f);
  ASSERT_EQ(dst.arrows_.size(), 1u);
  EXPECT_NE(dst.arrows_[0], src.arrows_[0]);
  EXPECT_EQ(dst.arrows_[0]->comp_[0], 1.5f);
  // What is not the model stays.
  EXPECT_EQ(dst.title_, "target");
  EXPECT_EQ(dst.forms_.size(), 1u);
}

// Holds just where the cell is taken over completely: after DLG_NO the lattice parameters and
// latticeId_ stay those of the target, and this check would fail.
void ExpectWholeCellOfSource(const Crystal &dst, const Crystal &src) {
  for (int k = 0; k < 6; k++) EXPECT_EQ(dst.cell_.cellParam_[k], src.cell_.cellParam_[k]);
  EXPECT_EQ(dst.cell_.c2o_(0, 2), src.cell_.c2o_(0, 2));
  EXPECT_STREQ(dst.cell_.spgName_, "P 1 21/c 1");
  EXPECT_EQ(dst.cell_.spgNumber_, 14);
  EXPECT_EQ(dst.cell_.latticeId_, 2);
  EXPECT_EQ(dst.cell_.fromStd_(0, 3), 0.25);
  ASSERT_EQ(dst.cell_.ops_.size(), 1u);
}

}  // namespace

TEST(CopyStructure, WithoutAskingTakesTheWholeModel) {
  // Cancel is the answer that would stop the copy. If the question were asked by mistake, the
  // result would be 0 as well as the call count 1.
  DialogHook hook(IO::DLG_CANCEL);
  Crystal src(3), dst(3);
  MakeSource(src);
  MakeTarget(dst, 4.0f);
  // Kept to show that the target still has the same volData_ object after the copy, not a
  // replacement.
  VolData *grid = dst.volData_.get();
  EXPECT_EQ(dst.CopyStructure(src, false), 1);
  EXPECT_EQ(DialogHook::state().calls, 0);
  ExpectModelOfSource(dst, src);
  ExpectWholeCellOfSource(dst, src);
  EXPECT_EQ(dst.volData_.get(), grid);
  EXPECT_EQ(src.title_, "source");
  EXPECT_EQ(src.sites_.size(), 2u);
}

TEST(CopyStructure, EmptySourceListsKeepTheTargetsSpecsAndVectors) {
  Crystal src(3), dst(3);
  MakeSource(src);
  src.bondSpecs_.clear();
  src.arrows_.clear();
  MakeTarget(dst, 4.0f);
  // The addresses are remembered because equal contents would not tell a kept object from a copy
  // of it.
  BondSpec *spec = dst.bondSpecs_[0];
  AtomArrow *arrow = dst.arrows_[0];
  EXPECT_EQ(dst.CopyStructure(src, false), 1);
  ASSERT_EQ(dst.bondSpecs_.size(), 1u);
  EXPECT_EQ(dst.bondSpecs_[0], spec);
  ASSERT_EQ(dst.arrows_.size(), 1u);
  EXPECT_EQ(dst.arrows_[0], arrow);
  EXPECT_EQ(dst.sites_.size(), 2u);

  // An empty site list does replace the target's sites.
  Crystal none(3);
  EXPECT_EQ(dst.CopyStructure(none, false), 1);
  EXPECT_TRUE(dst.sites_.empty());
}

// Lattices within 5e-4 of each other are one cell: no question.
TEST(CopyStructure, CloseLatticesAreNotQuestioned) {
  DialogHook hook(IO::DLG_CANCEL);
  Crystal src(3), dst(3);
  MakeSource(src);
  MakeTarget(dst, 4.0f);
  // Moves a by 0.0004 from the 5.0 of the source, inside the limit of 5e-4, with the other five
  // parameters equal. The copy still takes the source cell exactly, so a has to end as 5.0 and not
  // 5.0004.
  SetCell(dst, 5.0004f, 6.0f, 7.0f, 90, 101.5f, 90);
  EXPECT_EQ(dst.CopyStructure(src, true), 1);
  EXPECT_EQ(DialogHook::state().calls, 0);
  ExpectWholeCellOfSource(dst, src);
}

// Cancel returns 0 and leaves the target alone, yes takes the whole cell, and no keeps the
// target's lattice under the source's symmetry. DLG_OK stands for an answer that is neither yes
// nor cancel and is expected to act like no.
TEST(CopyStructure, TheAnswerDecidesWhatIsCopied) {
  struct Case {
    int answer;
    int result;
  } cases[] = {{IO::DLG_CANCEL, 0}, {IO::DLG_YES, 1}, {IO::DLG_NO, 1}, {IO::DLG_OK, 1}};
  for (const Case &c : cases) {
    DialogHook hook(c.answer);
    Crystal src(3), dst(3);
    MakeSource(src);
    MakeTarget(dst, 4.0f);
    // Gives the target a group and a latticeId_ unlike those of the source (16 against 14, 3
    // against 2), so each branch below can tell which side a value came from.
    std::strcpy(dst.cell_.spgName_, "P 2 2 2");
    dst.cell_.spgNumber_ = 16;
    dst.cell_.latticeId_ = 3;
    EXPECT_EQ(dst.CopyStructure(src, true), c.result) << c.answer;
    const DialogHook::State &q = DialogHook::state();
    EXPECT_EQ(q.calls, 1);
    EXPECT_EQ(q.style, 0x1a);
    EXPECT_EQ(q.caption, "Warning!");
    EXPECT_EQ(q.message, kQuestion);

    if (c.answer == IO::DLG_CANCEL) {
      // Nothing changes.
      EXPECT_EQ(dst.cell_.cellParam_[0], 4.0f);
      EXPECT_EQ(dst.cell_.spgNumber_, 16);
      ASSERT_EQ(dst.sites_.size(), 1u);
      EXPECT_STREQ(dst.sites_[0]->label_, "X1");
      EXPECT_EQ(dst.anisoKind_, 0);
      EXPECT_STREQ(dst.bondSpecs_[0]->a1_, "C");
      // The checks after this point expect a completed copy, which a cancelled one does not give.
      continue;
    }
    ExpectModelOfSource(dst, src);
    if (c.answer == IO::DLG_YES) {
      ExpectWholeCellOfSource(dst, src);
      continue;
    }
    // Any other answer: the target's lattice with the source's symmetry.
    EXPECT_EQ(dst.cell_.cellParam_[0], 4.0f);
    EXPECT_EQ(dst.cell_.cellParam_[4], 90.0f);
    // The matrix has to belong to the lattice that was kept: 4.0 is the target's a, while a matrix
    // taken from the source would go with a = 5.
    EXPECT_EQ(dst.cell_.c2o_(0, 0), 4.0);
    EXPECT_STREQ(dst.cell_.spgName_, "P 1 21/c 1");
    EXPECT_EQ(dst.cell_.spgNumber_, 14);
    EXPECT_EQ(dst.cell_.setting_, 1);
    EXPECT_EQ(dst.cell_.fromStd_(0, 3), 0.25);
    // latticeId_ stays with the lattice, unlike the group number, the setting and fromStd_ checked
    // above, which come from the source.
    EXPECT_EQ(dst.cell_.latticeId_, 3);
  }
}

// No hook is needed although asking is switched on, because a lattice compared with itself does
// not differ. Source and target are the same lists here: clearing the target before copying would
// lose the model, which the sizes 2, 1 and 1 below would reveal.
TEST(CopyStructure, OntoItselfGivesFreshCopies) {
  Crystal phase(3);
  MakeSource(phase);
  XSite *old = phase.sites_[0];
  // The pointer comparison below means something only while the old sites still exist, since a new
  // site could otherwise be given the address of a freed one and look like the old object.
  ObjVector<XSite> held(phase.sites_);
  EXPECT_EQ(phase.CopyStructure(phase, true), 1);
  ASSERT_EQ(phase.sites_.size(), 2u);
  EXPECT_NE(phase.sites_[0], old);
  EXPECT_STREQ(phase.sites_[0]->label_, "Fe1");
  EXPECT_EQ(phase.bondSpecs_.size(), 1u);
  EXPECT_EQ(phase.arrows_.size(), 1u);
  EXPECT_EQ(phase.cell_.spgNumber_, 14);
  EXPECT_EQ(phase.anisoKind_, 1);
}
