// The "Boundary" dialog: per phase, the ranges of fractional coordinates
// within which atoms are drawn and the cutoff planes that cut the drawn
// region further. It edits a private copy of the document's current scene;
// Apply and OK copy the ranges and planes into the document, rebuild the
// scene and record an undo entry; Cancel leaves the document alone.
//
// The document's tool window of kind 7, opened modeless by the main
// window's dialog factory.
#pragma once

#include "base/Object.h"
#include "core/model/Slice.h"
#include "core/scene/Scene.h"
#include "gui/controls/nxToolDialog.h"

class Document;
class nxDataViewHKLEditor;
class nxGLCanvas;
class nxLayerCombo;
class nxTextCtrl;
class wxStaticText;

class DlgBoundary : public nxToolDialog {
 public:
  enum { kKind = 7 };
  // Ids of the six range fields, in the order x min, x max, y min, y max,
  // z min, z max.
  enum { ID_X_MIN = 1, ID_X_MAX, ID_Y_MIN, ID_Y_MAX, ID_Z_MIN, ID_Z_MAX };

  // A child of `view` (the main window's 3D view) for the document it shows,
  // entered into that document's open-dialog slot of kind 7.
  DlgBoundary(nxGLCanvas *view, wxWindowID id, const wxString &title,
              const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
              long style = wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER,
              const wxString &name = "dialogBox");

  // Changes made elsewhere are not loaded into the working copy.
  void OnDocumentChange(unsigned flags) override { (void)flags; }

  // Shows the chosen phase of the working copy: its six range values in the
  // fields and its cutoff planes in the table.
  void LoadPhase();
  // For every phase index both scenes have, the document's phase takes the
  // working phase's ranges and copies of its cutoff planes; then the scene
  // is rebuilt quietly, the view redrawn and an undo entry recorded.
  bool Apply();

  void OnLayerChanged(wxCommandEvent &event);
  void OnRangeChanged(wxCommandEvent &event);
  void OnBestPlane(wxCommandEvent &event);
  void OnApply(wxCommandEvent &event);
  void OnOK(wxCommandEvent &event);
  void OnCancel(wxCommandEvent &event);

  Scene *GetWorkingScene() const { return working_.get(); }
  nxTextCtrl *GetRangeField(int k) const { return fields_[k]; }
  nxDataViewHKLEditor *GetEditor() const { return editor_; }
  nxLayerCombo *GetPhaseSelector() const { return selector_; }
  int GetPhaseIndex() const { return phaseIndex_; }
  const float *GetRange() const { return range_; }

 private:
  nxLayerCombo *selector_ = nullptr;
  nxTextCtrl *fields_[6] = {};
  wxStaticText *labels_[6] = {};
  nxDataViewHKLEditor *editor_ = nullptr;
  int phaseIndex_ = 0;
  float range_[6] = {0, 1, 0, 1, 0, 1};
  ObjContainer<Scene> working_;
  Slice template_;

  wxDECLARE_EVENT_TABLE();
};
