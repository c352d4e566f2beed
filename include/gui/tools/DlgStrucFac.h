// The "Structure Factors" dialog: the reflections of one phase down to a
// minimum spacing d(min), their structure factors from the structure model
// (X-rays with or without anomalous dispersion, or neutrons) or from the
// phase's volumetric data, with 2-theta and relative intensities (the
// strongest 100) at a chosen wavelength, in a table that can be sorted,
// edited and exported as text.
//
// A modeless tool window of the document (kind 14); it keeps its reflection
// list to itself, builds nothing and records no undo entry.
#pragma once

#include "base/Vector.h"
#include "core/diffraction/ReflectionPowder.h"
#include "core/diffraction/StructureFactor.h"
#include "gui/controls/nxDialog.h"

struct FrameParts;
class Crystal;
class nxDataViewSFEditor;
class nxLayerCombo;
class nxTextCtrl;
class wxButton;
class wxCheckBox;
class wxChoice;

class DlgStrucFac : public nxDialog {
 public:
  enum { kKind = 14 };
  enum {
    ID_PHASE = 1400,
    ID_CALCULATE_FROM = 1401,
    ID_SOURCE = 1402,
    ID_PRESET = 1403,
    ID_WAVELENGTH = 1404,
    ID_NO_DISPERSION = 1405,
    ID_CALCULATE = 1406,
  };
  DlgStrucFac(FrameParts *view, Document *doc, wxWindowID id, const wxString &title,
              const wxPoint &pos, const wxSize &size, long style, const wxString &name);
  ~DlgStrucFac() override;

  void OnDocumentChange(unsigned) override {}

  // The wavelength of preset item i (1 to 5) in angstrom; 0 for "Custom".
  static double PresetWavelength(int i);
  // The index limits ceil(edge / dMin) of a cell with edges a, b, c.
  // Used by the tests only: the index limits of a cell, on their own.
  static void IndexLimits(const float *abc, float dMin, int *hmax);

  // Button handlers, callable by tests.
  void Calculate();
  void Export();
  // Writes the table to `path` (nothing for an empty list or path).
  void ExportTo(const wxString &path);

  double GetWavelength() const { return lambda_; }
  float GetDMin() const { return dMin_; }
  ObjVector<StructureFactor> &GetList() { return list_; }
  nxDataViewSFEditor *GetTable() const { return table_; }
  nxLayerCombo *GetPhaseChooser() const { return phaseCombo_; }
  wxChoice *GetCalculateFrom() const { return calcFrom_; }
  wxChoice *GetSource() const { return source_; }
  wxChoice *GetPreset() const { return preset_; }
  wxCheckBox *GetNoDispersion() const { return noDispersion_; }
  nxTextCtrl *GetWavelengthField() const { return wavelengthField_; }
  nxTextCtrl *GetDMinField() const { return dMinField_; }

  // Sets the "Calculate from" choice and the dispersion box for the
  // content of phase i of the current scene.
  void ApplyCalculateFrom(int i);

 private:
  Crystal *ChosenPhase(int *index = nullptr) const;
  void SourceChanged();
  void DispersionBoxChanged();
  void PresetChanged();
  // True when the field holds a typed value (not the one it showed).
  bool WavelengthCommitted();
  void RefreshTable();

  void OnCalculateFrom(wxCommandEvent &) { DispersionBoxChanged(); }
  void OnSource(wxCommandEvent &) { SourceChanged(); }
  void OnPreset(wxCommandEvent &) { PresetChanged(); }
  void OnClose(wxCommandEvent &) { SaveLayoutAndDestroy(kKind, wxID_CANCEL); }
  void OnCalculate(wxCommandEvent &) { Calculate(); }
  void OnExport(wxCommandEvent &) { Export(); }
  void OnPhase(wxCommandEvent &event);
  void OnKillFocus(wxFocusEvent &event);

  FrameParts *view_;
  nxLayerCombo *phaseCombo_ = nullptr;
  nxDataViewSFEditor *table_ = nullptr;
  wxChoice *calcFrom_ = nullptr;
  wxChoice *source_ = nullptr;
  wxChoice *preset_ = nullptr;
  wxCheckBox *noDispersion_ = nullptr;
  nxTextCtrl *wavelengthField_ = nullptr;
  nxTextCtrl *dMinField_ = nullptr;
  double lambda_ = 1.5405929;
  float dMin_ = 0.7f;
  ObjVector<StructureFactor> list_;  // every record a ReflectionPowder
  ReflectionPowder prototype_;
};
