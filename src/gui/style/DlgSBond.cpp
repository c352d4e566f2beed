/*
 * Edits the bond search settings of each phase and hands them to the document on request. The page
 * works on a clone of the current scene, so edits in the table wait there until Transfer passes
 * the clone to ApplyBondSearch. Apply and OK both go through Transfer, and OK then closes the
 * dialog. Cancel closes without a transfer, which drops pending edits but leaves earlier applied
 * ones in the document.
 */
#include "gui/style/DlgSBond.h"

#include <wx/sizer.h>

#include "core/document/ApplyBondSearch.h"
#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "gui/common/Events.h"
#include "gui/view/MainFrame.h"
#include "gui/common/WindowLayout.h"
#include "gui/tables/nxDataViewBondEditor.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/controls/nxLayerCombo.h"

namespace {

// Kept at file scope because the editor is given its address, which therefore stays valid for as
// long as a dialog is open.
nxListCallbacks BondCallbacks = BondTableCallbacks();

}  // namespace

// ---------------------------------------------------------------- the page

wxBEGIN_EVENT_TABLE(DlgSBondPage, wxPanel)
  EVT_COMMAND(0, LayerChangedEvent, DlgSBondPage::OnLayerChanged)
wxEND_EVENT_TABLE()

DlgSBondPage::DlgSBondPage(wxWindow *parent, Document *doc, wxWindowID id, const wxPoint &pos,
                           const wxSize &size, long style, const wxString &name)
    : wxPanel(parent, id, pos, size, style, name), document_(doc) {
  working_.set(doc->GetCurrent()->Clone(2));
  // Starting values for the editor's detail fields: lengths from 0 up to the default bond length.
  detail_.maxLength_ = defParam.bondLengthDefault_;
  detail_.minLength_ = 0.0f;
  detail_.flags_ = BondSpec::SHOW_POLY;

  Scene &working = *working_;
  // The first phase that is switched on for display is preselected. With phases hidden, hidden,
  // shown the index is 2; if none is shown it stays 0.
  phaseIndex_ = 0;
  for (unsigned long i = 0; i < working.phases_.size(); i++)
    if (working.phases_[i]->displayMask_ & Crystal::SHOW_PHASE) {
      phaseIndex_ = static_cast<int>(i);
      break;
    }

  wxBoxSizer *box = new wxBoxSizer(wxVERTICAL);
  selector_ = new nxLayerCombo(this, 0, working.phases_, wxCB_READONLY);
  selector_->SetLayer(phaseIndex_);
  box->Add(selector_, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
  // Null stands for a scene without phases, where index 0 would be out of range.
  Crystal *phase = working.phases_.empty() ? nullptr : working.phases_[phaseIndex_];
  editor_ = new nxDataViewBondEditor(this, wxID_ANY, &BondCallbacks, &detail_,
                                     phase ? &phase->bondSpecs_ : nullptr, phase);
  box->Add(editor_, 1, wxEXPAND | wxTOP, 5);
  SetSizer(box);
  box->Fit(this);
  editor_->ResetDetails();
}

DlgSBondPage::~DlgSBondPage() = default;

// A negative index means the first phase, whereas one past the end is ignored and the current
// phase stays in the editor. The list and its crystal are passed together so that they belong to
// the same phase.
void DlgSBondPage::SelectPhase(int index) {
  Scene &working = *working_;
  if (working.phases_.empty()) return;
  if (index < 0) index = 0;
  if (static_cast<unsigned long>(index) >= working.phases_.size()) return;
  phaseIndex_ = index;
  Crystal *phase = working.phases_[index];
  editor_->SetData(&phase->bondSpecs_, phase);
  editor_->ResetDetails();
}

void DlgSBondPage::OnLayerChanged(wxCommandEvent &) {
  int index = selector_->GetSelection();
  if (index < 0) index = selector_->index_;
  SelectPhase(index);
}

// The context is made current first because the bond search is also given the view. The result
// tells Transfer whether there is anything to refresh.
bool DlgSBondPage::Apply(nxGLCanvas *view) {
  if (view) view->MakeContextCurrent();
  return ApplyBondSearch(*document_, *working_, view);
}

// ---------------------------------------------------------------- the dialog

wxBEGIN_EVENT_TABLE(DlgSBond, nxDialog)
  EVT_BUTTON(wxID_APPLY, DlgSBond::OnApply)
  EVT_BUTTON(wxID_CANCEL, DlgSBond::OnCancel)
  EVT_BUTTON(wxID_OK, DlgSBond::OnOK)
wxEND_EVENT_TABLE()

DlgSBond::DlgSBond(FrameParts *parts, wxWindowID id, const wxString &title, const wxPoint &pos,
                   const wxSize &size, long style, const wxString &name)
    : nxToolDialog(parts->canvas, kKind, id, title, pos, size, style, name), parts_(parts) {
  Document *doc = document;

  wxBoxSizer *box = new wxBoxSizer(wxVERTICAL);
  page_ = new DlgSBondPage(this, doc);
  box->Add(page_, 1, wxEXPAND | wxALL, 10);
  box->Add(CreateButtonRow(this), 0, wxALIGN_CENTER);
  SetSizer(box);
  box->Fit(this);
  // Only the height is raised to the requested value; the width stays as fitted.
  if (GetSize().GetHeight() < size.GetHeight()) SetSize(GetSize().GetWidth(), size.GetHeight());
}

// When Apply returns false, neither the canvas nor the side panel is touched.
void DlgSBond::Transfer() {
  if (!document || !page_->Apply(parts_->canvas)) return;
  if (parts_->canvas) parts_->canvas->Refresh(false);
  if (parts_->sidePanel) parts_->sidePanel->SetDocument(document);
}

void DlgSBond::OnApply(wxCommandEvent &) {
  Transfer();
  SetReturnCode(wxID_APPLY);
}

// The dialog closes whatever Transfer achieved.
void DlgSBond::OnOK(wxCommandEvent &) {
  Transfer();
  SaveLayoutAndDestroy(kKind, wxID_OK);
}

void DlgSBond::OnCancel(wxCommandEvent &) { SaveLayoutAndDestroy(kKind, wxID_CANCEL); }
