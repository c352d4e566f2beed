// One powder data set of a scene: the experimental conditions and one
// record per phase of the scene. The observed and simulated pattern and the
// simulation itself belong to the powder model, which extends this class.
#pragma once

#include "base/Object.h"
#include "base/Vector.h"
#include "core/diffraction/ExpCond.h"
#include "core/diffraction/PhaseData.h"
#include "core/model/CrystalBase.h"
#include "core/model/Refinable.h"

class DataSet : public CloneableObj, public Refinable {
 public:
  // No conditions and no phase records.
  DataSet();
  DataSet(const DataSet &src) = default;
  ~DataSet() override {}

  // A data set that shares the conditions and every phase record of this
  // one and copies the identifier; the flags have no effect.
  DataSet *Clone(unsigned flags) override;

  // Makes the phase records follow the scene's phase list: record i belongs
  // to phase i afterwards. A record whose phase id is the phaseIndex_ a phase
  // still carries from the last numbering stays with that phase (a record
  // goes to one phase only); every other phase gets a new record from the
  // conditions (GenPhaseData), or a plain one (scale 1, no parameters) while
  // there are no conditions; records of phases that are gone are released.
  // The scene numbers its phases only after this, so a record follows its
  // phase when phases are inserted, removed or moved.
  void UpdatePhases(ObjVector<CrystalBase> &phases);

  // ---- parameter interface. The data set is number a*b + d; the
  // conditions get SetId(0, b*c, c*(n+1), that number) and phase record i
  // SetId(i+1, b*c, c*(n+1), that number), n the number of records.
  void SetId(unsigned long a, unsigned long b, unsigned long c, unsigned long d) override;
  long GetParamCount() override;
  const char *const *GetParamName() override { return nullptr; }
  void GetAllParam(ParamList &params) override;
  void SetParam(ParamList &params) override;

  ObjContainer<ExpCond> expCond_;     // empty until the creator makes them
  ObjVector<PhaseData> phaseData_;    // one per phase of the scene, in order
  unsigned id_;                       // number for the parameter interface
};
