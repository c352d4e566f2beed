// The symmetry-operations dialog ("Equivalent Positions"): the operations
// (W, w) of one phase, chosen with the phase selector, as a table of
// general equivalent positions with the working operation's W, w (and, for
// a magnetic phase, its time reversal t) in fields above it, beside a short
// explanation with pictures.
//
// In edit mode (the Edit Data dialog's "Customize...") the fields can be
// typed into and the table's New, Delete and Clear change the operator list
// of the phase in place; the dialog ends with OK (wxID_OK) or Cancel
// (wxID_CANCEL), and a caller that gets Cancel must not use the list. In
// view mode (the main window's "Equivalent Positions...", the cell
// transformation's "View General Positions") nothing changes the list, not
// even the Delete key, and the dialog has a single "&Close" button. It is
// the document's tool window of kind 10 while it exists; a second one
// closes the first.
#pragma once

#include <wx/string.h>

#include "base/Vector.h"
#include "core/math/Matrix4D.h"
#include "core/model/Crystal.h"
#include "gui/controls/nxDialog.h"

class nxDataViewSymEditor;
class nxLayerCombo;
class wxWindow;

// A picture of an explanation from the program's themed picture folder
// (light or dark after the desktop's appearance), or an empty place of one
// pixel when it does not load.
wxWindow *ExplanationPicture(wxWindow *parent, const wxString &name);

class DlgSymmetryOP : public nxDialog {
 public:
  enum { kKind = 10 };
  enum { ID_PHASE = 0 };

  // Shows the operations of phase 0 of `phases` (the dialog's own list
  // takes a reference on each phase).
  DlgSymmetryOP(wxWindow *parent, Document *doc, wxWindowID id, ObjVector<Crystal> *phases,
                bool editable, const wxString &title, const wxPoint &pos = wxDefaultPosition,
                const wxSize &size = wxDefaultSize,
                long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
                const wxString &name = "dialogBox");
  ~DlgSymmetryOP() override;

  void OnDocumentChange(unsigned flags) override { (void)flags; }

  // The text of operation i as "x', y', z'" (with "; t" for a magnetic
  // phase), empty for an index outside the list.
  wxString OperatorText(unsigned long i) const;
  // Appends the operation `text` describes ("x,y,z" notation), as typing
  // its W and w and pressing New would; false (nothing appended) in view
  // mode or when the text is no crystallographic operation (an integer
  // rotation of determinant +1 or -1, a time reversal of +1 or -1).
  // Used by the tests only, as is ClearOperators: the table's own buttons do the same.
  bool AddOperator(const wxString &text);
  // The table's Clear: the identity alone (edit mode only).
  void ClearOperators();
  // Shows phase i of the dialog's list (a phase change by the selector).
  void ShowPhase(int i);

  unsigned long GetOperatorCount() const;
  int GetPhaseIndex() const { return shown_; }
  nxDataViewSymEditor *GetEditor() const { return editor_; }
  nxLayerCombo *GetPhaseChooser() const { return phaseCombo_; }
  Matrix4D &GetWorking() { return working_; }

 private:
  ObjVector<MatrixD> &Ops() const { return phases_[shown_]->cell_.ops_; }
  void OnOK(wxCommandEvent &) { Finish(kKind, wxID_OK); }
  void OnCancel(wxCommandEvent &) { Finish(kKind, wxID_CANCEL); }
  void OnPhase(wxCommandEvent &event);

  ObjVector<Crystal> phases_;
  int shown_ = 0;
  nxLayerCombo *phaseCombo_ = nullptr;
  nxDataViewSymEditor *editor_ = nullptr;
  Matrix4D working_;
  bool editable_;
};
