// The "Orientation" dialog: turns the 3D view so that the viewer looks along
// a lattice direction [u v w] (or the normal to a plane (h k l)) of a phase,
// with the normal to a plane (or a direction) pointing up, and shows the
// view's 3 x 3 orientation matrix. Apply and OK set the view of the
// document's current scene, keep the two vectors in its style and record
// an undo entry; the dialog keeps no copy of the scene.
//
// The document's tool window of kind 8, opened modeless by the main
// window's dialog factory.
#pragma once

#include "core/math/Matrix4D.h"
#include "gui/controls/nxToolDialog.h"
#include "gui/view/ViewFollowers.h"

class Document;
class nxGLCanvas;
class nxLayerCombo;
class nxTextCtrl;
class wxFlexGridSizer;
class wxRadioBox;
class wxStaticText;
class wxTextCtrl;

class DlgOrient : public nxToolDialog, public OrientationFollower {
 public:
  enum { kKind = kOrientationDialogKind };
  // The radio box's two modes: project along a direction with a plane
  // normal up, or along a plane normal with a direction up.
  enum { MODE_DIRECTION = 0, MODE_NORMAL = 1 };

  // A child of `view` (the main window's 3D view) for the document it shows,
  // entered into that document's open-dialog slot of kind 8.
  DlgOrient(nxGLCanvas *view, wxWindowID id, const wxString &title,
            const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
            long style = wxCAPTION | wxCLIP_CHILDREN | wxCLOSE_BOX | wxSYSTEM_MENU |
                         wxRESIZE_BORDER,
            const wxString &name = "dialogBox");

  void OnDocumentChange(unsigned flags) override { (void)flags; }

  // Shows the upper-left 3 x 3 block of the current scene's view matrix,
  // row by row, three "%+10.6f" numbers a line.
  void UpdateMatrixText();
  // The 3D view turned: the matrix text follows.
  void ViewTurned() override { UpdateMatrixText(); }
  // The view rotation for the two vectors in the chosen phase's cell, in
  // the chosen mode, placed by the phase's layer matrix.
  void CalcOrientation();
  // Sets the current scene's view to it, redraws, keeps the vectors in the
  // scene's style and records an undo entry (the matrix text only with
  // `refreshText`).
  void Apply(bool refreshText);

  void OnLayerChanged(wxCommandEvent &event);
  void OnMode(wxCommandEvent &event);
  void OnApply(wxCommandEvent &event);
  void OnOK(wxCommandEvent &event);
  void OnCancel(wxCommandEvent &event);

  wxTextCtrl *GetMatrixText() const { return matrixText_; }
  wxRadioBox *GetModeBox() const { return modeBox_; }
  nxLayerCombo *GetPhaseSelector() const { return selector_; }
  // Fields 0..2 the projection vector, 3..5 the upward vector.
  nxTextCtrl *GetField(int k) const { return fields_[k]; }
  wxStaticText *GetLabel(int k) const { return labels_[k]; }
  int GetPhaseIndex() const { return phaseIndex_; }
  const Matrix4D &GetOrientation() const { return orientation_; }

 private:
  nxLayerCombo *selector_ = nullptr;
  wxRadioBox *modeBox_ = nullptr;
  wxFlexGridSizer *grids_[2] = {};
  wxTextCtrl *matrixText_ = nullptr;
  nxTextCtrl *fields_[6] = {};
  wxStaticText *labels_[6] = {};
  int phaseIndex_ = 0;
  Matrix4D orientation_;
  double projection_[3] = {0, 0, 1};
  double upward_[3] = {0, 1, 0};

  wxDECLARE_EVENT_TABLE();
};
