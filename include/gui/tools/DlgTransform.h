// The cell-transformation dialog ("Unit Cell Transformation"): the change
// of cell of one phase as a matrix P and an origin shift p, entered straight
// into the phase's cell (its change of basis from the table setting).
//
// OK checks the change (a singular matrix is refused; a change of
// handedness or of cell volume is put to the user), then either transforms
// the structure into the new cell (lattice, operators, sites, crystal forms;
// lattice points that the new cell gains are handled as the user chooses) or
// only keeps the entered matrix, as the creator asked. Cancel puts the
// matrix back. The dialog is modal, the document's tool window of kind 1
// while it exists; it neither rebuilds the scene nor records an undo entry.
#pragma once

#include "base/MatrixD.h"
#include "gui/controls/nxDialog.h"

class Crystal;
class nxTextCtrl;
class wxCheckBox;

class DlgTransform : public nxDialog {
 public:
  enum { kKind = 1 };
  enum { ID_VIEW_POSITIONS = 1, ID_INITIALIZE = 2, ID_NORMALIZE = 3 };

  // `phase` must outlive the dialog (no reference is taken).
  DlgTransform(wxWindow *parent, Document *doc, Crystal *phase, wxWindowID id,
               bool transformStructure, const wxString &title,
               const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
               long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
               const wxString &name = "dialogBox");
  ~DlgTransform() override;

  void OnDocumentChange(unsigned flags) override { (void)flags; }

  // The checks of OK: false for a singular change, or when the user declines
  // a change of handedness or of volume (asked through IO::PrintDialog).
  bool CheckMatrix();

  // Field r + 3c of P (r, c in 0..2) and field r of p.
  nxTextCtrl *GetMatrixField(int r, int c) const { return matrixFields_[r + 3 * c]; }
  nxTextCtrl *GetShiftField(int r) const { return shiftFields_[r]; }

  void OnViewGeneralPositions(wxCommandEvent &event);
  void OnInitializeMatrix(wxCommandEvent &event);
  void OnNormalizeCheck(wxCommandEvent &event);
  void OnOK(wxCommandEvent &event);
  void OnCancel(wxCommandEvent &event);

 private:
  // D = M0^-1 M: the change made since the dialog opened (or since the
  // matrix was initialised).
  void ChangeSinceStart(MatrixD &D) const;

  wxCheckBox *normalizeCheck_ = nullptr;
  Crystal *phase_;
  nxTextCtrl *matrixFields_[9] = {};
  nxTextCtrl *shiftFields_[3] = {};
  MatrixDD savedMatrix_;
  bool transformStructure_;
  bool normalize_ = true;
};
