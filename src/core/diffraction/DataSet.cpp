#include "core/diffraction/DataSet.h"

#include <algorithm>
#include <cctype>
#include <typeinfo>
#include <vector>

#include "base/Clone.h"
#include "core/diffraction/ObsDataPowder.h"
#include "core/diffraction/StructureFactor.h"
#include "core/util/IO.h"

const char *const DataSet::strExt = "Gandolfi IP data|*.ptn";

DataSet::DataSet() : id_(0) {}

DataSet *DataSet::Clone(unsigned) { return new DataSet(*this); }

int DataSet::CreateExpCond(int kind) {
  expCond_ = ExpCond::Create(kind);
  return 0;
}

void DataSet::CreateObsData(int) { obsData_ = new ObsDataPowder; }

unsigned long DataSet::GetNumObs() { return obsData_.get() ? obsData_->GetNumObs() : 0; }

int DataSet::ImportObsData(const std::string &path) {
  std::string name;
  IO::getFileName(path, name);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || !obsData_.get()) return -1;
  std::string ext = name.substr(dot + 1, 128);
  for (char &c : ext) c = (char)std::tolower((unsigned char)c);
  return obsData_->ImportData(path, ext.c_str());
}

void DataSet::PrepareCalc(ObjVector<CrystalBase> &phases, ObjVector<Element> &elements) {
  if (!expCond_.get() || !obsData_.get()) return;
  expCond_->CalcXrayDispersionCoefficient(elements);
  expCond_->PrepareCalculation(*obsData_, phaseData_, phases);
}

void DataSet::Simulate(ObjVector<CrystalBase> &phases, ObjVector<Element> &elements) {
  if (!expCond_.get() || !obsData_.get()) return;
  ExpCond &cond = *expCond_;
  ObsData &obs = *obsData_;
  obs.iMaxRefl_ = 0.0;
  for (unsigned long i = 0; i < phaseData_.size(); i++) {
    PhaseData &record = *phaseData_[i];
    if (record.phaseId_ >= phases.size()) continue;
    // The structure-factor routine takes the records as plain reflections.
    ObjVector<StructureFactor> list;
    list.v = record.reflections_.v;
    for (Object *o : list.v) o->AddRef();
    phases[record.phaseId_]->CalcStructureFactors(list, elements, cond.dispersion_, 0);
    const double I = cond.CalcIc(record.reflections_, record.scale_);
    obs.iMaxRefl_ = std::max(obs.iMaxRefl_, I);
  }
  for (unsigned long i = 0; i < phaseData_.size(); i++) {
    PhaseData &record = *phaseData_[i];
    cond.Calculate(obs, record);
    obs.Calculate(record.reflections_, record.scale_);
  }
  obs.ScaleYc(100.0);
}

std::string &DataSet::OnMouseMove(std::string &text, int x, int y, CanvasRect &rect, int flag) {
  if (!expCond_.get()) return text;
  return expCond_->OnMouseMove(text, phaseData_, x, y, rect, flag);
}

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
