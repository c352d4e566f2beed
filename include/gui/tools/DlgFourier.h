// The "Fourier Synthesis" dialog: a list of structure factors, imported
// from a reflection file or typed into the table, becomes the volumetric
// data of a phase. Calculate completes the list with the symmetry
// equivalents, sizes the phase's grid for the resolution, computes the map
// into it, rebuilds the scene (the map shows as isosurfaces) and records an
// undo entry.
//
// A modeless tool window of the document (kind 13).
#pragma once

#include <string>

#include "base/Vector.h"
#include "core/diffraction/StructureFactor.h"
#include "gui/controls/nxDialog.h"

struct FrameParts;
class Crystal;
class nxDataViewSFEditor;
class nxLayerCombo;
class nxTextCtrl;

class DlgFourier : public nxDialog {
 public:
  enum { kKind = 13 };
  enum { ID_PHASE = 1300, ID_CALCULATE = 1301 };
  // The largest grid (points) Calculate makes; a finer resolution is
  // refused before anything is allocated.
  static constexpr double kMaxGridPoints = 1.0e8;

  DlgFourier(FrameParts *view, Document *doc, wxWindowID id, const wxString &title,
             const wxPoint &pos, const wxSize &size, long style, const wxString &name);
  ~DlgFourier() override;

  void OnDocumentChange(unsigned) override {}

  // Button handlers, callable by tests. Import asks for the file with an
  // open-file dialog unless `path` is given.
  void Calculate();
  void Import(const wxString &path = wxString());

  double GetF000() const { return f000_; }
  float GetResolution() const { return resolution_; }
  ObjVector<StructureFactor> &GetList() { return list_; }
  nxDataViewSFEditor *GetTable() const { return table_; }
  nxLayerCombo *GetPhaseChooser() const { return phaseCombo_; }
  nxTextCtrl *GetF000Field() const { return f000Field_; }
  nxTextCtrl *GetResolutionField() const { return resolutionField_; }

 private:
  Crystal *ChosenPhase() const;
  // Completes the list with its equivalents; warns when the space group
  // forbids some of its reflections (their F becomes 0).
  void Expand(Crystal &phase);

  void OnClose(wxCommandEvent &) { SaveLayoutAndDestroy(kKind, wxID_CANCEL); }
  void OnCalculate(wxCommandEvent &) { Calculate(); }
  void OnImport(wxCommandEvent &) { Import(); }

  FrameParts *view_;
  nxLayerCombo *phaseCombo_ = nullptr;
  nxDataViewSFEditor *table_ = nullptr;
  nxTextCtrl *f000Field_ = nullptr;
  nxTextCtrl *resolutionField_ = nullptr;
  double f000_ = 0.0;
  float resolution_ = 0.1f;
  ObjVector<StructureFactor> list_;
  StructureFactor prototype_;
};

// Asks which data of a CIF-style or .hkl reflection file to import
// ("Fo - Fc", "Fo", "Fc"); -1 when the window is closed without OK.
int ChooseReflectionData(wxWindow *parent);
