#include "core/diffraction/DataSet.h"

#include <typeinfo>
#include <vector>

#include "base/Clone.h"

DataSet::DataSet() : id_(0) {}

DataSet *DataSet::Clone(unsigned) { return new DataSet(*this); }

void DataSet::UpdatePhases(ObjVector<CrystalBase> &phases) {
  ObjVector<PhaseData> old;
  old.v.swap(phaseData_.v);
  std::vector<char> taken(old.size(), 0);

  for (unsigned long i = 0; i < phases.size(); i++) {
    CrystalBase *phase = phases[i];
    // The phase numbers are those of the last numbering; a phase that was
    // never numbered (-1) has no record yet. Two phases with one number (a
    // copied phase) cannot both take the record, or record i would not
    // belong to phase i.
    unsigned long found = old.size();
    if (phase->phaseIndex_ >= 0) {
      for (unsigned long j = 0; j < old.size(); j++) {
        if (!taken[j] && old[j]->phaseId_ == (unsigned)phase->phaseIndex_) {
          found = j;
          break;
        }
      }
    }
    if (found < old.size()) {
      taken[found] = 1;
      PhaseData *record = old[found];
      // A record that another data set (an undo entry's copy) also holds
      // keeps its phase id there: the new number goes on a copy, which
      // still shares the reflections and parameters.
      if (record->phaseId_ != (unsigned)i && record->GetRefCount() > 1)
        record = RenewChild(old, found);
      record->phaseId_ = (unsigned)i;
      phaseData_.add(record);
      continue;
    }
    PhaseData *record = expCond_.get() ? expCond_->GenPhaseData(*phase, i) : nullptr;
    if (!record) record = new PhaseData((unsigned)i, 1.0);
    record->phaseId_ = (unsigned)i;
    phaseData_.add(record);
  }
  old.clear();
}

void DataSet::SetId(unsigned long a, unsigned long b, unsigned long c, unsigned long d) {
  id_ = (unsigned)(a * b + d);
  unsigned long n = phaseData_.size();
  if (expCond_.get()) expCond_->SetId(0, b * c, c * (n + 1), id_);
  for (unsigned long i = n; i-- > 0;) phaseData_[i]->SetId(i + 1, b * c, c * (n + 1), id_);
}

long DataSet::GetParamCount() {
  long n = expCond_.get() ? expCond_->GetParamCount() : 0;
  for (unsigned long i = 0; i < phaseData_.size(); i++) n += phaseData_[i]->GetParamCount();
  return n;
}

// A plain PhaseData has no values to exchange; records of the powder model's
// own record classes do.
void DataSet::GetAllParam(ParamList &params) {
  if (expCond_.get()) expCond_->GetAllParam(params);
  for (unsigned long i = 0; i < phaseData_.size(); i++)
    if (typeid(*phaseData_[i]) != typeid(PhaseData)) phaseData_[i]->GetAllParam(params);
}

void DataSet::SetParam(ParamList &params) {
  if (expCond_.get()) expCond_->SetParam(params);
  for (unsigned long i = 0; i < phaseData_.size(); i++)
    if (typeid(*phaseData_[i]) != typeid(PhaseData)) phaseData_[i]->SetParam(params);
}
