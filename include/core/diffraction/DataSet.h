// One powder data set of a scene: the experimental conditions, the observed
// and calculated pattern and one record per phase of the scene; the
// simulation of the pattern and its drawing.
//
// A batch simulation of a scene's pattern:
//   DataSet *d = new DataSet; scene.dataSets_.add(d);
//   d->CreateExpCond(0); d->CreateObsData(0);
//   d->UpdatePhases(phases);            // the scene's phases as CrystalBase
//   Element::GetFormFactor(types);      // the scene's atom types
//   d->PrepareCalc(phases, types); d->Simulate(phases, types);
//   d->obsData_->ExportData(1, "pattern.xy");
#pragma once

#include <string>

#include "base/Object.h"
#include "base/Vector.h"
#include "core/diffraction/CanvasRect.h"
#include "core/diffraction/ExpCond.h"
#include "core/diffraction/ObsData.h"
#include "core/diffraction/PhaseData.h"
#include "core/model/CrystalBase.h"
#include "core/model/Refinable.h"

class Element;
class GLContext;

class DataSet : public CloneableObj, public Refinable, public Observations {
 public:
  // No conditions, no observed data and no phase records.
  DataSet();
  DataSet(const DataSet &src) = default;
  ~DataSet() override {}

  // A data set that shares the conditions, the observed data and every
  // phase record of this one and copies the identifier; the flags have no
  // effect.
  DataSet *Clone(unsigned flags) override;

  // New powder conditions (whatever kind is); returns 0.
  int CreateExpCond(int kind);
  // A new, empty powder pattern (whatever kind is).
  void CreateObsData(int kind);

  // Makes the phase records follow the scene's phase list: record i belongs
  // to phase i afterwards. A record whose phase id is the phaseIndex_ a phase
  // still carries from the last numbering stays with that phase (a record
  // goes to one phase only); every other phase gets a new record from the
  // conditions (GenPhaseData), or a plain one (scale 1, no parameters) while
  // there are no conditions; records of phases that are gone are released.
  // The scene numbers its phases only after this, so a record follows its
  // phase when phases are inserted, removed or moved.
  void UpdatePhases(ObjVector<CrystalBase> &phases);

  // Reads an observed pattern, the layout chosen by the file's extension.
  // -1 when the file name has no extension, there is no observed data, or
  // no layout could read the file.
  [[nodiscard]] int ImportObsData(const std::string &path);

  // The dispersion table, the pattern points, the reflection lists and the
  // correction factors. `phases` is the scene's phase list in the order of
  // the records, `elements` its atom types with form factors loaded.
  void PrepareCalc(ObjVector<CrystalBase> &phases, ObjVector<Element> &elements);
  // Structure factors, intensities and profiles of every record, summed into
  // the calculated pattern, scaled to the observed pattern (or to 100) with
  // the background added. Needs a PrepareCalc since the last change of
  // points, phases or conditions. Profiles are sampled in parallel.
  void Simulate(ObjVector<CrystalBase> &phases, ObjVector<Element> &elements);

  // Drawing of the pattern and the pointer readout (drawing layer).
  void DrawOnCanvas(GLContext &ctx, CanvasRect &rect, int flag);
  std::string &OnMouseMove(std::string &text, int x, int y, CanvasRect &rect, int flag);

  // Points of the observed pattern (or of the last simulation grid).
  unsigned long GetNumObs() override;
  int ReadData(const std::string &) { return 0; }
  void CalcJacobian(ParamList &) {}
  double CalcErrSumSq(ParamList &) { return 0.0; }

  // ---- parameter interface. The data set is number a*b + d; the
  // conditions get SetId(0, b*c, c*(n+1), that number) and phase record i
  // SetId(i+1, b*c, c*(n+1), that number), n the number of records.
  void SetId(unsigned long a, unsigned long b, unsigned long c, unsigned long d) override;
  long GetParamCount() override;
  const char *const *GetParamName() override { return nullptr; }
  void GetAllParam(ParamList &params) override;
  void SetParam(ParamList &params) override;

  // The file-dialog filter of the imaging-plate layout.
  static const char *const strExt;

  ObjContainer<ExpCond> expCond_;     // empty until the creator makes them
  ObjContainer<ObsData> obsData_;     // empty until the creator makes it
  ObjVector<PhaseData> phaseData_;    // one per phase of the scene, in order
  unsigned id_;                       // number for the parameter interface
};
