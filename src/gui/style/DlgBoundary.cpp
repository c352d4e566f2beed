/*
 * Edits the coordinate ranges and cutoff planes of each phase on a clone of the document's current
 * scene. The number fields work on range_, which is copied into the selected phase of the clone
 * after each change, while the plane editor is given that phase's own list. Switching the phase
 * reloads both. Apply and OK copy the ranges and planes back by phase index, rebuild the scene and
 * record a history entry; Cancel copies nothing.
 */
#include "gui/style/DlgBoundary.h"

#include <algorithm>
#include <cmath>

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "core/document/Document.h"
#include "gui/common/Events.h"
#include "gui/tables/HKLPlaneTable.h"
#include "gui/common/WindowLayout.h"
#include "gui/tables/nxDataViewHKLEditor.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/controls/nxLayerCombo.h"
#include "gui/controls/nxTextCtrl.h"

namespace {

// The editor is given the address of this table, so it has to outlive every dialog, which its
// static storage ensures.
nxListCallbacks PlaneCallbacks = HKLPlaneTableCallbacks();

}  // namespace

wxBEGIN_EVENT_TABLE(DlgBoundary, nxDialog)
  EVT_COMMAND(0, LayerChangedEvent, DlgBoundary::OnLayerChanged)
  EVT_COMMAND(wxID_ANY, ValueChangedEvent, DlgBoundary::OnRangeChanged)
  EVT_BUTTON(nxDataViewHKLEditor::ID_BEST_PLANE, DlgBoundary::OnBestPlane)
  EVT_BUTTON(wxID_APPLY, DlgBoundary::OnApply)
  EVT_BUTTON(wxID_CANCEL, DlgBoundary::OnCancel)
  EVT_BUTTON(wxID_OK, DlgBoundary::OnOK)
wxEND_EVENT_TABLE()

DlgBoundary::DlgBoundary(nxGLCanvas *view, wxWindowID id, const wxString &title,
                         const wxPoint &pos, const wxSize &size, long style,
                         const wxString &name)
    : nxToolDialog(view, kKind, id, title, pos, size, style, name) {
  Document *doc = document;
  phaseIndex_ = 0;
  // The document must have a current scene when the dialog is created. Edits go to this clone and
  // reach the document through Apply.
  working_.set(doc->GetCurrent()->Clone(2));
  Scene &working = *working_;
  if (!working.phases_.empty()) std::copy(working.phases_[0]->range_, working.phases_[0]->range_ + 6, range_);

  const int h = GetCharHeight();
  const int fieldWidth = 5 * static_cast<int>(std::floor(0.77 * h + 0.5));
  wxBoxSizer *box = new wxBoxSizer(wxVERTICAL);
  selector_ = new nxLayerCombo(this, 0, working.phases_, wxCB_READONLY);
  box->Add(selector_, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);

  wxStaticBoxSizer *ranges =
      new wxStaticBoxSizer(wxVERTICAL, this, _("Ranges of fractional coordinates"));
  wxFlexGridSizer *grid = new wxFlexGridSizer(3, 4, 3, 0);
  const char *texts[6] = {"x(min) = ", "x(max) = ", "y(min) = ",
                          "y(max) = ", "z(min) = ", "z(max) = "};
  for (int k = 0; k < 6; k++) {
    labels_[k] = new wxStaticText(this, wxID_ANY, texts[k]);
    // The ids run in the order of range_: minimum and maximum of x, then y, then z. OnRangeChanged
    // derives the index of a field from its id, so this order must be kept.
    fields_[k] = new nxTextCtrl(this, ID_X_MIN + k, &range_[k], -1, wxDefaultPosition,
                                wxSize(fieldWidth, -1), wxTE_PROCESS_ENTER);
    grid->Add(labels_[k], 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxLEFT, k % 2 ? 25 : 10);
    grid->Add(fields_[k], 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 1);
  }
  ranges->Add(grid, 0, wxALIGN_CENTER | wxALL, 5);
  box->Add(ranges, 0, wxEXPAND | wxALL, 5);

  // New cutoff planes start without the symmetry operations.
  template_.flags_ &= ~HKLPlane::EQUIVALENTS;
  wxStaticBoxSizer *planes = new wxStaticBoxSizer(wxVERTICAL, this, _("Cutoff planes"));
  // A scene without phases gives the editor null pointers for both the list and the phase.
  Crystal *phase = working.phases_.empty() ? nullptr : working.phases_[0];
  editor_ = new nxDataViewHKLEditor(this, wxID_ANY, &PlaneCallbacks, &template_,
                                    phase ? &phase->cutPlanes_ : nullptr, phase,
                                    nxDataViewHKLEditor::SHOW_SYMMETRY);
  planes->Add(editor_, 1, wxEXPAND | wxALL, 0);
  box->Add(planes, 1, wxEXPAND | wxALL, 5);
  box->Add(CreateButtonRow(this), 0);

  box->SetSizeHints(this);
  SetSizer(box);
  Fit();
  const wxSize fitted = GetSize();
  // Takes the larger of the fitted and the requested size in each direction, so a small requested
  // size cannot cut off controls.
  SetSize(std::max(fitted.GetWidth(), size.GetWidth()),
          std::max(fitted.GetHeight(), size.GetHeight()));
  // Comes last because it writes to the fields and the editor, which must exist by then.
  LoadPhase();
}

void DlgBoundary::LoadPhase() {
  Scene &working = *working_;
  if (working.phases_.empty()) return;
  // An index that does not fit the working scene falls back to the first phase.
  if (phaseIndex_ < 0 || static_cast<unsigned long>(phaseIndex_) >= working.phases_.size())
    phaseIndex_ = 0;
  Crystal *phase = working.phases_[phaseIndex_];
  for (int k = 0; k < 6; k++) fields_[k]->SetNumber(phase->range_[k]);
  editor_->SetData(&phase->cutPlanes_, phase);
}

// Nothing has to be saved before the switch: OnRangeChanged has already stored the ranges, and the
// planes are edited in the phase's own list.
void DlgBoundary::OnLayerChanged(wxCommandEvent &) {
  int index = selector_->GetSelection();
  // If the control reports no selection, the index kept by the combo is used, and 0 if that is
  // negative too.
  if (index < 0) index = selector_->index_;
  phaseIndex_ = std::max(index, 0);
  LoadPhase();
}

void DlgBoundary::OnRangeChanged(wxCommandEvent &event) {
  const int id = event.GetId();
  if (id >= ID_X_MIN && id <= ID_Z_MAX) {
    const int lo = 2 * ((id - ID_X_MIN) / 2);  // the pair's minimum
    // With a minimum of 0.5, entering a maximum of 0.2 puts the maximum back to 0.5. For y(max)
    // the offset is 3 and lo is 2, so range_[2] and range_[3] are compared.
    if (range_[lo + 1] < range_[lo]) {
      // The field just changed gives way to the other one of its pair.
      if (id - ID_X_MIN == lo) fields_[lo]->SetNumber(range_[lo + 1]);
      else fields_[lo + 1]->SetNumber(range_[lo]);
    }
  }
  // Stored only after the correction above, so the phase receives an ordered pair.
  Scene &working = *working_;
  if (phaseIndex_ >= 0 && static_cast<unsigned long>(phaseIndex_) < working.phases_.size())
    std::copy(range_, range_ + 6, working.phases_[phaseIndex_]->range_);
}

void DlgBoundary::OnBestPlane(wxCommandEvent &) {
  // The selection is taken from the document's scene and not from the working clone; without a
  // valid document the scene passed on is null.
  Scene *scene = document && document->IsOK() ? document->GetCurrent() : nullptr;
  FitPlaneToSelectedAtoms(scene, *editor_);
}

bool DlgBoundary::Apply() {
  if (!document) return false;
  Scene *scene = document->GetCurrent();
  if (!scene) return false;
  Scene &working = *working_;
  // Phases are matched by index, and the smaller count guards against a document whose number of
  // phases has changed since the dialog was opened.
  const unsigned long n = std::min(scene->phases_.size(), working.phases_.size());
  for (unsigned long i = 0; i < n; i++) {
    Crystal &target = *scene->phases_[i];
    Crystal &source = *working.phases_[i];
    std::copy(source.range_, source.range_ + 6, target.range_);
    // The document receives clones of the planes, so later edits in the dialog do not reach it
    // until the next Apply.
    ObjVector<Slice> planes;
    for (unsigned long k = 0; k < source.cutPlanes_.size(); k++)
      planes.add(source.cutPlanes_[k]->Clone(0));
    target.cutPlanes_ = planes;
  }
  // The context must be current before Build, which is given the view. The history entry comes
  // last and so records the finished state.
  view_->MakeContextCurrent();
  scene->Build(view_, 1);
  view_->Refresh(false);
  document->PushHistory(2);
  return true;
}

void DlgBoundary::OnApply(wxCommandEvent &) {
  // The dialog stays open and keeps its working clone, so further edits can be applied on top.
  Apply();
  SetReturnCode(wxID_APPLY);
}

void DlgBoundary::OnOK(wxCommandEvent &) {
  Apply();
  SaveLayoutAndDestroy(kKind, wxID_OK);
}

// Discards what has not been applied; changes from an earlier Apply stay in the document.
void DlgBoundary::OnCancel(wxCommandEvent &) { SaveLayoutAndDestroy(kKind, wxID_CANCEL); }
