// A powder data set follows the scene's phase list.
#include <gtest/gtest.h>

#include "core/diffraction/DataSet.h"
#include "core/model/Crystal.h"

namespace {

// Conditions that make records with scale 2.5 and count them.
class TestCond : public ExpCond {
 public:
  TestCond *Clone(unsigned) override { return new TestCond(*this); }
  void Calculate(ObsData &, PhaseData &) override {}
  void PrepareCalculation(ObsData &, ObjVector<PhaseData> &, ObjVector<CrystalBase> &) override {}
  void CalcX(ObjVector<Reflection> &) override {}
  std::string &OnMouseMove(std::string &text, ObjVector<PhaseData> &, int, int, CanvasRect &,
                           int) override {
    return text;
  }
  PhaseData *GenPhaseData(CrystalBase &, unsigned long index) override {
    made++;
    return new PhaseData((unsigned)index, 2.5);
  }
  void SetId(unsigned long a, unsigned long b, unsigned long c, unsigned long d) override {
    id = a * b + d;
    stride = c;
  }
  long GetParamCount() override { return 3; }
  const char *const *GetParamName() override { return nullptr; }
  void GetAllParam(ParamList &) override {}
  void SetParam(ParamList &) override {}
  int made = 0;
  unsigned long id = 0, stride = 0;
};

// A list of n phases numbered 0 .. n-1, as the scene leaves them.
struct Phases {
  explicit Phases(int n) {
    for (int i = 0; i < n; i++) {
      Crystal *c = new Crystal(3);
      c->phaseIndex_ = i;
      list.add(c);
    }
  }
  // Numbers the phases by position, as the scene does after each binding.
  void Renumber() {
    for (unsigned long i = 0; i < list.size(); i++) list[i]->phaseIndex_ = (int)i;
  }
  ObjVector<CrystalBase> list;
};

std::vector<PhaseData *> Records(const DataSet &d) {
  std::vector<PhaseData *> out;
  for (unsigned long i = 0; i < d.phaseData_.size(); i++) out.push_back(d.phaseData_[i]);
  return out;
}

}  // namespace

TEST(DataSet, BindingTwiceKeepsTheRecords) {
  DataSet d;
  Phases phases(2);
  d.UpdatePhases(phases.list);
  std::vector<PhaseData *> first = Records(d);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0]->phaseId_, 0u);
  EXPECT_EQ(first[1]->phaseId_, 1u);
  EXPECT_EQ(first[0]->scale_, 1.0);  // no conditions: plain records
  d.UpdatePhases(phases.list);
  EXPECT_EQ(Records(d), first);
  EXPECT_EQ(first[0]->GetRefCount(), 1);
}

TEST(DataSet, BindingToNoPhasesReleasesEveryRecord) {
  DataSet d;
  Phases phases(2);
  d.UpdatePhases(phases.list);
  PhaseData *r = d.phaseData_[0];
  r->AddRef();
  Phases none(0);
  d.UpdatePhases(none.list);
  EXPECT_TRUE(d.phaseData_.empty());
  EXPECT_EQ(r->GetRefCount(), 1);
  Object::Release(r);
}

TEST(DataSet, RecordFollowsItsPhase) {
  DataSet d;
  TestCond *cond = new TestCond;
  d.expCond_.set(cond);
  Phases phases(2);
  d.UpdatePhases(phases.list);
  EXPECT_EQ(cond->made, 2);
  EXPECT_EQ(d.phaseData_[0]->scale_, 2.5);
  PhaseData *second = d.phaseData_[1];

  // The first phase goes; the remaining one, still numbered 1, keeps its
  // record, which now has phase id 0.
  phases.list.remove(0);
  d.UpdatePhases(phases.list);
  ASSERT_EQ(d.phaseData_.size(), 1u);
  EXPECT_EQ(d.phaseData_[0], second);
  EXPECT_EQ(second->phaseId_, 0u);
  EXPECT_EQ(cond->made, 2);
  phases.Renumber();

  // A phase that was never numbered gets a new record from the conditions.
  Crystal *added = new Crystal(3);
  phases.list.add(added);
  d.UpdatePhases(phases.list);
  EXPECT_EQ(cond->made, 3);
  EXPECT_EQ(d.phaseData_[1]->phaseId_, 1u);
}

// A copied phase carries the number of its original; the two cannot share
// one record, since record i must belong to phase i.
TEST(DataSet, CopiedPhaseGetsARecordOfItsOwn) {
  DataSet d;
  Phases phases(1);
  d.UpdatePhases(phases.list);
  Crystal *copy = new Crystal(*static_cast<Crystal *>(phases.list[0]));
  phases.list.add(copy);
  EXPECT_EQ(copy->phaseIndex_, 0);
  d.UpdatePhases(phases.list);
  ASSERT_EQ(d.phaseData_.size(), 2u);
  EXPECT_NE(d.phaseData_[0], d.phaseData_[1]);
  EXPECT_EQ(d.phaseData_[0]->phaseId_, 0u);
  EXPECT_EQ(d.phaseData_[1]->phaseId_, 1u);
}

TEST(DataSet, CloneSharesEverything) {
  DataSet d;
  d.expCond_.set(new TestCond);
  Phases phases(2);
  d.UpdatePhases(phases.list);
  d.id_ = 17;
  DataSet *c = d.Clone(0);
  c->AddRef();
  EXPECT_EQ(c->expCond_.get(), d.expCond_.get());
  EXPECT_EQ(Records(*c), Records(d));
  EXPECT_EQ(c->id_, 17u);
  EXPECT_EQ(d.phaseData_[0]->GetRefCount(), 2);
  c->phaseData_[0]->scale_ = 4.0;
  EXPECT_EQ(d.phaseData_[0]->scale_, 4.0);
  Object::Release(c);
  EXPECT_EQ(d.phaseData_[0]->GetRefCount(), 1);
}

// A record another data set also holds keeps its phase id there; the new
// id goes on a copy that shares the record's lists.
TEST(DataSet, SharedRecordIsCopiedBeforeItsIdChanges) {
  DataSet d;
  Phases phases(2);
  d.UpdatePhases(phases.list);
  DataSet *other = d.Clone(0);
  other->AddRef();
  PhaseData *second = d.phaseData_[1];
  PhaseData *first = d.phaseData_[0];

  phases.list.remove(0);
  d.UpdatePhases(phases.list);
  ASSERT_EQ(d.phaseData_.size(), 1u);
  EXPECT_NE(d.phaseData_[0], second);
  EXPECT_EQ(d.phaseData_[0]->phaseId_, 0u);
  EXPECT_EQ(second->phaseId_, 1u);
  EXPECT_EQ(other->phaseData_[1], second);

  // A shared record whose id stays is kept as it is.
  Phases one(1);
  DataSet *third = other->Clone(0);
  third->AddRef();
  third->UpdatePhases(one.list);
  EXPECT_EQ(third->phaseData_[0], first);
  Object::Release(third);
  Object::Release(other);
}

TEST(DataSet, NumbersItsConditionsAndRecords) {
  DataSet d;
  TestCond *cond = new TestCond;
  d.expCond_.set(cond);
  Phases phases(2);
  d.UpdatePhases(phases.list);
  d.phaseData_[1]->paramValues_.assign(4, 0.0);
  d.SetId(2, 10, 3, 5);
  EXPECT_EQ(d.id_, 25u);
  EXPECT_EQ(cond->id, 25u);         // SetId(0, 30, 9, 25)
  EXPECT_EQ(cond->stride, 9u);
  EXPECT_EQ(d.phaseData_[0]->id_, 55);   // SetId(1, 30, 9, 25)
  EXPECT_EQ(d.phaseData_[1]->id_, 85);   // SetId(2, 30, 9, 25)
  EXPECT_EQ(d.GetParamCount(), 3 + 0 + 4);
  EXPECT_EQ(d.GetParamName(), nullptr);
  EXPECT_EQ(d.phaseData_[0]->GetParamName(), nullptr);
}
