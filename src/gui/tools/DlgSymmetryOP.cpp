/*
 * Shows the symmetry operations of one phase at a time beside a short illustrated explanation, and
 * lets them be edited when the dialog is opened as editable. phases_ holds the phases on offer and
 * shown_ is the index of the visible one; ShowPhase moves both the index and the table to another
 * phase. New operations go through working_, which the table was given as its template:
 * AddOperator parses and checks the text, fills working_ and then asks the table to add a row.
 */
#include "gui/tools/DlgSymmetryOP.h"

#include <cmath>
#include <string>

#include <wx/button.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "base/SymOpText.h"
#include "core/document/Document.h"
#include "core/math/Matrix3D.h"
#include "core/model/SpaceGroup.h"
#include "core/util/IO.h"
#include "gui/mainwindow/DlgAbout.h"
#include "gui/common/Events.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/common/PathText.h"
#include "gui/tables/nxDataViewSymEditor.h"
#include "gui/controls/nxLayerCombo.h"

namespace {

// An element of a crystallographic rotation is an integer; text such as
// "0.5x" names none.
bool NearInteger(double v) { return std::fabs(v - std::round(v)) < 1e-6; }

}  // namespace

// Picks the picture folder from the contrast of the system's text and window colours. If the file
// cannot be loaded, a blank 1 by 1 bitmap takes its place, so the control is always built from a
// valid image. The parent window owns the control.
wxWindow *ExplanationPicture(wxWindow *parent, const wxString &name) {
  const bool dark = IsDarkAppearance(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT),
                                     wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
  wxBitmap bitmap;
  LoadPngBitmap(ToolPictureFolder(dark) + name, bitmap);
  return new wxStaticBitmap(parent, wxID_ANY, bitmap.IsOk() ? bitmap : wxBitmap(1, 1));
}

DlgSymmetryOP::DlgSymmetryOP(wxWindow *parent, Document *doc, wxWindowID id,
                             ObjVector<Crystal> *phases, bool editable, const wxString &title,
                             const wxPoint &pos, const wxSize &size, long style,
                             const wxString &name)
    : nxDialog(parent, id, title, pos, size, style, name), editable_(editable) {
  if (doc) {
    // A document has one slot per kind of dialog, so one already open is closed before this one
    // takes the slot.
    if (DialogBase *open = doc->dialogs_[kKind]) open->SaveLayoutAndDestroy(kKind, wxID_CANCEL);
    document = doc;
    doc->dialogs_[kKind] = this;
  }
  if (phases) phases_ = *phases;
  // Guarantees at least one phase, which phases_[0] here and phases_[shown_] elsewhere depend on.
  if (phases_.empty()) phases_.add(new Crystal(3));

  wxBoxSizer *row = new wxBoxSizer(wxHORIZONTAL);
  wxBoxSizer *left = new wxBoxSizer(wxVERTICAL);
  phaseCombo_ = new nxLayerCombo(this, ID_PHASE, phases_, wxCB_READONLY);
  editor_ = new nxDataViewSymEditor(this, wxID_ANY, &kSymOpTableCallbacks, &working_, &Ops(),
                                    phases_[0], editable);
  left->Add(phaseCombo_, 0, wxEXPAND | wxALL, 5);
  left->Add(editor_, 1, wxEXPAND | wxALL, 5);
  row->Add(left, 1, wxEXPAND | wxALL, 10);
  row->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL), 0,
           wxEXPAND | wxTOP | wxBOTTOM, 10);
  wxBoxSizer *text = new wxBoxSizer(wxVERTICAL);
  wxBoxSizer *first = new wxBoxSizer(wxHORIZONTAL);
  first->Add(new wxStaticText(this, wxID_ANY, _("Symmetry operation ")), 0,
             wxALIGN_CENTER_VERTICAL);
  first->Add(ExplanationPicture(this, "string_W.png"), 0, wxALIGN_CENTER_VERTICAL);
  first->Add(new wxStaticText(this, wxID_ANY, _(" transforms x, y, z to x', y', z'.")), 0,
             wxALIGN_CENTER_VERTICAL);
  text->Add(first);
  text->Add(ExplanationPicture(this, "W_matrix.png"), 0, wxALIGN_CENTER | wxALL, 5);
  text->Add(new wxStaticText(this, wxID_ANY, _("The (3x3) matrix W is the rotational part.")));
  text->Add(new wxStaticText(this, wxID_ANY,
                             _("The (3x1) column matrix w is the translational part.\n\n")));
  text->Add(new wxStaticText(this, wxID_ANY,
                             _("Transformed coordinates (x', y', z') are related to (x, y, z) by")));
  text->Add(ExplanationPicture(this, "SymOP.png"), 0, wxALIGN_CENTER | wxALL, 5);
  row->Add(text, 0, wxALL, 10);

  wxBoxSizer *box = new wxBoxSizer(wxVERTICAL);
  box->Add(row, 1, wxEXPAND);
  if (editable_) {
    box->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALIGN_CENTER | wxALL, 10);
    Bind(wxEVT_BUTTON, &DlgSymmetryOP::OnOK, this, wxID_OK);
  } else {
    // The lone button carries the cancel id, so closing a read-only dialog goes through the same
    // OnCancel handler as cancelling an edit.
    box->Add(new wxButton(this, wxID_CANCEL, "&Close"), 0, wxALIGN_CENTER | wxALL, 10);
  }
  Bind(wxEVT_BUTTON, &DlgSymmetryOP::OnCancel, this, wxID_CANCEL);
  Bind(LayerChangedEvent, &DlgSymmetryOP::OnPhase, this, ID_PHASE);
  editor_->ShowMagnetic(phases_[0]->cell_.isMagnetic());
  SetSizer(box);
  box->Fit(this);
  // Fit sizes the window to its contents; this restores the requested height if that was larger
  // and leaves the width alone. A default height of -1 never triggers it.
  if (GetSize().GetHeight() < size.GetHeight()) SetSize(-1, size.GetHeight());
}

DlgSymmetryOP::~DlgSymmetryOP() {
  // An older dialog may be destroyed after a newer one has registered, so the slot is cleared only
  // if it is still this one's.
  if (document && document->dialogs_[kKind] == this) document->dialogs_[kKind] = nullptr;
}

unsigned long DlgSymmetryOP::GetOperatorCount() const { return Ops().size(); }

// The text is made by the cell of the shown phase; an index past the end gives an empty string.
wxString DlgSymmetryOP::OperatorText(unsigned long i) const {
  if (i >= Ops().size()) return wxString();
  std::string text;
  phases_[shown_]->cell_.convertMatrix2String_mxmymz(*Ops()[i], text);
  return FromNarrow(text);
}

// Adds an operation from text such as "-x,y+1/2,-z" and returns false, with the list and working_
// unchanged, if the dialog is read-only or the text is refused.
bool DlgSymmetryOP::AddOperator(const wxString &text) {
  std::string narrow;
  if (!editable_ || !ToNarrow(text, narrow)) return false;
  // The moments' part after ';' follows from the rest and is not read.
  narrow = narrow.substr(0, narrow.find(';'));
  Matrix4D op;
  // Magnetic phases are read with four components, others with three.
  SymOpText::SetFromString(op, narrow.c_str(), SymOpText::kXYZQ,
                           phases_[shown_]->cell_.isMagnetic() ? 4 : 3);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++)
      if (!NearInteger(op(i, j))) return false;
  // Integer elements are not enough: "2x,y,z" has determinant 2 and "x,x,z" has 0, and both are
  // refused. A rotation, with or without inversion, has +1 or -1.
  if (std::fabs(std::fabs(Matrix3D(op, 'N').Determinant()) - 1.0) > 1e-6) return false;
  // The fourth diagonal element must also be +1 or -1.
  if (std::fabs(std::fabs(op(3, 3)) - 1.0) > 1e-9) return false;
  ReduceTranslation(op);
  // Has to precede AddItem, which receives nothing but an empty event; the new operation reaches
  // the editor through the pointer to working_ it got at construction.
  working_ = op;
  wxCommandEvent event;
  editor_->AddItem(event);
  return true;
}

void DlgSymmetryOP::ClearOperators() {
  wxCommandEvent event;
  editor_->ClearAll(event);
}

// An index out of range falls back to the first phase. shown_ is set before the table is refilled,
// because OperatorText and AddOperator use the cell of phases_[shown_] and must agree with the
// visible rows.
void DlgSymmetryOP::ShowPhase(int i) {
  if (i < 0 || static_cast<unsigned long>(i) >= phases_.size()) i = 0;
  shown_ = i;
  editor_->ShowMagnetic(phases_[i]->cell_.isMagnetic());
  editor_->SetData(&Ops(), phases_[i]);
  Layout();
}

void DlgSymmetryOP::OnPhase(wxCommandEvent &) {
  int i = 0;
  ChosenPhaseOf(*phaseCombo_, phases_, &i);
  ShowPhase(i);
}
