// The symmetry-operations dialog: the general positions of one phase, shown
// or edited as "x, y, z" text.
#include "gui/DlgSymmetryOP.h"

#include <cmath>
#include <string>

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "base/SymOpText.h"
#include "core/document/Document.h"
#include "core/math/Matrix3D.h"
#include "core/model/SpaceGroup.h"
#include "gui/PathText.h"

namespace {

// An element of a crystallographic rotation is an integer; text such as
// "0.5x" names none.
bool NearInteger(double v) { return std::fabs(v - std::round(v)) < 1e-6; }

}  // namespace

// With a document the dialog takes that document's slot for its kind; without one it can run
// modally or on its own, and Finish tells these cases apart.
DlgSymmetryOP::DlgSymmetryOP(wxWindow *parent, Document *doc, wxWindowID id,
                             ObjVector<Crystal> *phases, bool editable, const wxString &title,
                             const wxPoint &pos, const wxSize &size, long style,
                             const wxString &name)
    : nxDialog(parent, id, title, pos, size, style, name), editable_(editable) {
  if (doc) {
    // A dialog already in the slot is closed as cancelled before this one registers, so a document
    // refers to one such dialog at a time.
    if (DialogBase *open = doc->dialogs_[kKind]) open->SaveLayoutAndDestroy(kKind, wxID_CANCEL);
    document = doc;
    doc->dialogs_[kKind] = this;
  }
  if (phases) phases_ = *phases;
  // At least one phase must exist, because OperatorText reads phases_[0] without a test.
  if (phases_.empty()) phases_.add(new Crystal(3));

  wxBoxSizer *box = new wxBoxSizer(wxVERTICAL);
  box->Add(new wxStaticText(this, wxID_ANY, "General equivalent positions"), 0, wxALL, 5);
  list_ = new wxListBox(this, ID_LIST, wxDefaultPosition,
                        wxSize(40 * GetCharWidth(), 200), 0, nullptr, wxLB_SINGLE);
  box->Add(list_, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
  if (editable_) {
    wxBoxSizer *row = new wxBoxSizer(wxHORIZONTAL);
    field_ = new wxTextCtrl(this, ID_OPERATOR, wxEmptyString, wxDefaultPosition,
                            wxSize(30 * GetCharWidth(), -1), wxTE_PROCESS_ENTER);
    row->Add(field_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    for (const auto &b : {std::make_pair(ID_NEW, "New"), std::make_pair(ID_DELETE, "Delete"),
                          std::make_pair(ID_CLEAR, "Clear")})
      row->Add(new wxButton(this, b.first, b.second), 0, wxRIGHT, 3);
    box->Add(row, 0, wxEXPAND | wxALL, 10);
    box->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALIGN_CENTER | wxALL, 10);
    Bind(wxEVT_TEXT_ENTER, &DlgSymmetryOP::OnEnter, this, ID_OPERATOR);
    Bind(wxEVT_BUTTON, &DlgSymmetryOP::OnNew, this, ID_NEW);
    Bind(wxEVT_BUTTON, &DlgSymmetryOP::OnDelete, this, ID_DELETE);
    Bind(wxEVT_BUTTON, &DlgSymmetryOP::OnClear, this, ID_CLEAR);
    Bind(wxEVT_BUTTON, &DlgSymmetryOP::OnOK, this, wxID_OK);
  } else {
    box->Add(new wxButton(this, wxID_CANCEL, "&Close"), 0, wxALIGN_CENTER | wxALL, 10);
  }
  // Bound in both modes, since the Close button of the read-only form also uses wxID_CANCEL.
  Bind(wxEVT_BUTTON, &DlgSymmetryOP::OnCancel, this, wxID_CANCEL);
  Bind(wxEVT_LISTBOX, &DlgSymmetryOP::OnSelect, this, ID_LIST);
  SetSizer(box);
  box->Fit(this);
  // Fit may leave the dialog lower than the caller asked for; the height is restored and -1 keeps
  // the fitted width.
  if (GetSize().GetHeight() < size.GetHeight()) SetSize(-1, size.GetHeight());
  Reload(0);
}

wxString DlgSymmetryOP::OperatorText(unsigned long i) const {
  // Also catches a list selection of -1, which becomes a huge unsigned number and so yields empty
  // text.
  if (i >= Ops().size()) return wxString();
  std::string text;
  phases_[0]->cell_.convertMatrix2String_mxmymz(*Ops()[i], text);
  return FromNarrow(text);
}

// Returns a new operator that the caller takes over, or null for text that is refused. The checks
// run on the parsed matrix, not on the text.
Matrix4D *DlgSymmetryOP::Parse(const wxString &text) const {
  std::string narrow;
  if (!ToNarrow(text, narrow)) return nullptr;
  // The moments' part after ';' follows from the rest and is not read.
  narrow = narrow.substr(0, narrow.find(';'));
  Matrix4D *op = new Matrix4D;
  SymOpText::SetFromString(*op, narrow.c_str(), SymOpText::kXYZQ, Magnetic() ? 4 : 3);
  bool ok = true;
  for (int i = 0; i < 3 && ok; i++)
    for (int j = 0; j < 3 && ok; j++) ok = NearInteger((*op)(i, j));
  // The determinant must be 1 or -1: "-x,y,z" gives -1 and passes, while "x,x,z" has whole
  // elements but gives 0 and is refused.
  if (ok) ok = std::fabs(std::fabs(Matrix3D(*op, 'N').Determinant()) - 1.0) < 1e-6;
  if (ok) ok = std::fabs(std::fabs((*op)(3, 3)) - 1.0) < 1e-9;
  if (!ok) {
    Object::Release(op);
    return nullptr;
  }
  ReduceTranslation(*op);
  return op;
}

// Rebuilds all rows from the operators and then selects one. A row past the end falls back to the
// last: after deleting row 3 of 0 to 3, three rows remain and 3 becomes 2. An empty list gives -1,
// no selection and an empty field. The field exists only in the editable form.
void DlgSymmetryOP::Reload(int select) {
  list_->Clear();
  for (unsigned long i = 0; i < Ops().size(); i++) list_->Append(OperatorText(i));
  const int count = static_cast<int>(list_->GetCount());
  if (select >= count) select = count - 1;
  if (select >= 0) list_->SetSelection(select);
  if (field_) field_->ChangeValue(select >= 0 ? OperatorText(select) : wxString());
}

// Returns false and leaves the operators alone when the dialog is read-only, no row is selected or
// the text does not parse.
bool DlgSymmetryOP::SetSelectedOperator(const wxString &text) {
  const int r = list_->GetSelection();
  if (!editable_ || r < 0 || static_cast<unsigned long>(r) >= Ops().size()) return false;
  Matrix4D *op = Parse(text);
  if (!op) return false;
  // A new object: the old one may be shared with the phase it was copied
  // from.
  ObjVector<MatrixD> &ops = Ops();
  // The list is rebuilt with the new operator in row r and the same objects in all the others, so
  // the order is kept.
  ObjVector<MatrixD> changed;
  for (unsigned long i = 0; i < ops.size(); i++)
    changed.add(static_cast<int>(i) == r ? op : ops[i]);
  ops = changed;
  Reload(r);
  return true;
}

bool DlgSymmetryOP::AddOperator(const wxString &text) {
  if (!editable_) return false;
  Matrix4D *op = Parse(text);
  if (!op) return false;
  Ops().add(op);
  Reload(static_cast<int>(Ops().size()) - 1);
  return true;
}

// Row 0 cannot be deleted, so this never empties the list. Reload(r) then selects the row that
// moved up into the gap, or the new last one.
void DlgSymmetryOP::DeleteSelected() {
  const int r = list_->GetSelection();
  if (!editable_ || r <= 0 || static_cast<unsigned long>(r) >= Ops().size()) return;
  Ops().remove(r);
  Reload(r);
}

void DlgSymmetryOP::ClearOperators() {
  if (!editable_) return;
  Ops().clear();
  // One default operator is put back at once, so that row 0 exists again.
  Ops().add(new Matrix4D);
  Reload(0);
}

void DlgSymmetryOP::OnSelect(wxCommandEvent &) {
  if (field_) field_->ChangeValue(OperatorText(list_->GetSelection()));
}

void DlgSymmetryOP::OnEnter(wxCommandEvent &) {
  // Text that is no operator leaves the row as it was.
  if (!SetSelectedOperator(field_->GetValue()))
    field_->ChangeValue(OperatorText(list_->GetSelection()));
}

void DlgSymmetryOP::OnNew(wxCommandEvent &) {
  // Text that does not parse still gives a new row, the identity, ready to be edited.
  if (!AddOperator(field_->GetValue())) AddOperator("x,y,z");
}

void DlgSymmetryOP::OnDelete(wxCommandEvent &) { DeleteSelected(); }
void DlgSymmetryOP::OnClear(wxCommandEvent &) { ClearOperators(); }
void DlgSymmetryOP::OnOK(wxCommandEvent &) { Finish(wxID_OK); }
void DlgSymmetryOP::OnCancel(wxCommandEvent &) { Finish(wxID_CANCEL); }

// EndModal is valid only while the dialog runs modally, so a modeless one stores the code and
// destroys itself.
void DlgSymmetryOP::Finish(int code) {
  if (document) {
    SaveLayoutAndDestroy(kKind, code);
  } else if (IsModal()) {
    EndModal(code);
  } else {
    SetReturnCode(code);
    Destroy();
  }
}

DlgSymmetryOP::~DlgSymmetryOP() {
  // The slot is cleared only while it still points here; a newer dialog that has taken it over
  // stays registered.
  if (document && document->dialogs_[kKind] == this) document->dialogs_[kKind] = nullptr;
}
