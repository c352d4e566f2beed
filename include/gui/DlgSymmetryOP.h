// The symmetry-operations dialog ("Equivalent Positions"): the operator
// list of one phase as general positions, one "x, y, z" line per operator
// (with its time-reversal sign for a magnetic phase).
//
// In edit mode (the Edit Data dialog's "Customize...") operators can be
// added, changed and deleted, and every change goes straight into the
// phase's operator list; the dialog ends with OK (wxID_OK) or Cancel
// (wxID_CANCEL), and a caller that gets Cancel must not use the list. In
// view mode the list is shown only and the dialog has a single "&Close"
// button. It is the document's tool window of kind 10 while it exists.
#pragma once

#include <wx/string.h>

#include "base/Vector.h"
#include "core/model/Crystal.h"
#include "gui/nxDialog.h"

class wxListBox;
class wxTextCtrl;
class wxButton;

class DlgSymmetryOP : public nxDialog {
 public:
  enum { kKind = 10 };
  enum { ID_LIST = 1, ID_OPERATOR = 2, ID_NEW = 3, ID_DELETE = 4, ID_CLEAR = 5 };

  // Shows the operators of phase 0 of `phases` (the list gains a reference
  // on each phase). A symmetry dialog already open for `doc` is closed.
  DlgSymmetryOP(wxWindow *parent, Document *doc, wxWindowID id, ObjVector<Crystal> *phases,
                bool editable, const wxString &title, const wxPoint &pos = wxDefaultPosition,
                const wxSize &size = wxDefaultSize,
                long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
                const wxString &name = "dialogBox");

  ~DlgSymmetryOP() override;

  void OnDocumentChange(unsigned flags) override { (void)flags; }

  // The text of operator i as the list shows it.
  wxString OperatorText(unsigned long i) const;
  // Replaces the selected operator by the one `text` describes; false (the
  // list unchanged) when the text is no crystallographic operator (its
  // rotation must be an integer matrix of determinant +1 or -1, a magnetic
  // time reversal +1 or -1).
  bool SetSelectedOperator(const wxString &text);
  // Appends the operator `text` describes (false when it describes none).
  bool AddOperator(const wxString &text);
  // Deletes the selected operator; the first one (the identity) stays.
  void DeleteSelected();
  // Leaves the identity alone in the list.
  void ClearOperators();

  wxListBox *GetList() const { return list_; }
  wxTextCtrl *GetOperatorField() const { return field_; }

 private:
  ObjVector<MatrixD> &Ops() const { return phases_[0]->cell_.ops_; }
  bool Magnetic() const { return phases_[0]->cell_.isMagnetic(); }
  // The operator `text` describes, or null.
  Matrix4D *Parse(const wxString &text) const;
  void Reload(int select);
  // Ends the dialog with `code` (also without a document).
  void Finish(int code);

  void OnSelect(wxCommandEvent &event);
  void OnEnter(wxCommandEvent &event);
  void OnNew(wxCommandEvent &event);
  void OnDelete(wxCommandEvent &event);
  void OnClear(wxCommandEvent &event);
  void OnOK(wxCommandEvent &event);
  void OnCancel(wxCommandEvent &event);

  ObjVector<Crystal> phases_;
  bool editable_;
  wxListBox *list_ = nullptr;
  wxTextCtrl *field_ = nullptr;
};
