// The Properties dialog itself: the three scenes, the preview switch, the
// copy of the display properties between scenes, OK, Cancel, Save as
// Default and the activation rule. The pages are in DlgAllProp*.cpp.
#include "gui/style/DlgAllProp.h"

#include <algorithm>
#include <cmath>

#include <wx/checkbox.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>

#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/render/DisplayLists.h"
#include "core/scene/VolumeBuild.h"
#include "gui/style/DefaultButtonRow.h"
#include "gui/controls/DialogActivation.h"
#include "gui/view/MainFrame.h"
#include "gui/view/nxGLCanvas.h"

// ---------------------------------------------------------------- the dialog

wxBEGIN_EVENT_TABLE(DlgAllProp, nxDialog)
  EVT_CHECKBOX(DlgAllProp::ID_PREVIEW, DlgAllProp::OnPreview)
  EVT_BUTTON(wxID_CANCEL, DlgAllProp::OnCancel)
  EVT_BUTTON(wxID_OK, DlgAllProp::OnOK)
  EVT_BUTTON(ID_SAVE_AS_DEFAULT, DlgAllProp::OnSaveAsDefault)
  EVT_ACTIVATE(DlgAllProp::OnActivate)
wxEND_EVENT_TABLE()

DlgAllProp::DlgAllProp(FrameParts *parts, wxWindowID id, const wxString &title, const wxPoint &pos,
                       const wxSize &size, long style, const wxString &name)
    : nxDialog(parts->canvas, id, title, pos, size, style, name), parts_(parts) {
  document = parts->canvas->GetDocument();
  document->dialogs_[kKind] = this;
  shown_ = document->GetCurrent();
  // A document without an undo entry yet: its present state is the one
  // that Cancel returns to.
  Scene *latest = document->GetLatestHistory();
  committed_ = latest ? latest : shown_->Clone(2);
  working_ = shown_.get();

  nxGLCanvas *view = parts->canvas;
  wxBoxSizer *sizer = new wxBoxSizer(wxVERTICAL);
  notebook_ = new wxNotebook(this, 1, wxDefaultPosition, wxDefaultSize, 0, "notebook");
  Scene *w = working_.get();
  general_ = new DlgGeneralPage(notebook_, view, w);
  notebook_->AddPage(general_, _("General"), false);
  atoms_ = new DlgAtomsPage(notebook_, view, w);
  notebook_->AddPage(atoms_, _("Atoms"), false);
  bonds_ = new DlgBondsPage(notebook_, view, w);
  notebook_->AddPage(bonds_, _("Bonds"), false);
  poly_ = new DlgPolyPage(notebook_, view, w);
  notebook_->AddPage(poly_, _("Polyhedra"), false);
  isosurf_ = new DlgIsosurfPage(notebook_, view, w, shown_.get());
  notebook_->AddPage(isosurf_, _("Isosurfaces"), false);
  sections_ = new DlgSectionPage(notebook_, view, w);
  notebook_->AddPage(sections_, _("Sections"), false);
  general_->SetScene(1, w);
  atoms_->SetScene(1, w);
  bonds_->SetScene(1, w);
  poly_->SetScene(1, w);
  sections_->SetScene(1, w);

  sizer->Add(notebook_, 1, wxEXPAND | wxALL, 5);
  previewBox_ = new wxCheckBox(this, ID_PREVIEW, _("Preview"), wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, "check");
  previewBox_->SetValue(true);
  sizer->Add(previewBox_, 0, wxLEFT | wxRIGHT, 20);
  sizer->Add(CreateDefaultButtonRow(this), 0, wxALIGN_CENTRE, 0);
  SetSizerAndFit(sizer);
  // The remembered rectangle, when it is larger than what the pages need.
  const wxSize fitted = GetSize();
  SetSize(wxSize(std::max(fitted.x, size.x), std::max(fitted.y, size.y)));
  if (pos != wxDefaultPosition) Move(pos);
}

DlgAllProp::~DlgAllProp() {
  if (document && document->dialogs_[kKind] == this) document->dialogs_[kKind] = nullptr;
}

void DlgAllProp::SelectPage(int index) {
  if (index >= 0 && index < PAGE_COUNT) notebook_->SetSelection(index);
}

int DlgAllProp::GetSelectedPage() const { return notebook_->GetSelection(); }

void DlgAllProp::CopyProperties(Scene &from, Scene &to) {
  from.style_.CopyPropertiesTo(to.style_);
  // What the pages edit beyond the property part of the style: the shape
  // edges, the section flags and the enantiomorph mark. Without them an
  // edit made with the preview off would be lost at OK.
  to.style_.shapeEdgeMode_ = from.style_.shapeEdgeMode_;
  to.style_.shapeEdgeWidth_ = from.style_.shapeEdgeWidth_;
  for (int k = 0; k < 4; k++) to.style_.shapeEdgeColour_[k] = from.style_.shapeEdgeColour_[k];
  to.style_.sectionFlags_ = from.style_.sectionFlags_;
  to.style_.flags_ = (to.style_.flags_ & ~XStyle::MarkEnantiomorphs) |
                     (from.style_.flags_ & XStyle::MarkEnantiomorphs);
  if (&from == &to) return;
  to.style_.isoLevels_ = from.style_.isoLevels_;
  to.atomTypes_ = from.atomTypes_;
  const unsigned long n = std::min(from.phases_.size(), to.phases_.size());
  for (unsigned long i = 0; i < n; i++) {
    Crystal &src = *from.phases_[i], &dst = *to.phases_[i];
    if (&src == &dst) continue;
    dst.sites_ = src.sites_;
    dst.bondSpecs_ = src.bondSpecs_;
    dst.boundarySections_ = src.boundarySections_;
    dst.planesExpanded_ = src.planesExpanded_;
    dst.cutPlanesExpanded_ = src.cutPlanesExpanded_;
  }
}

void DlgAllProp::RefreshView() {
  create_isosurface(*shown_);
  nxGLCanvas *view = parts_->canvas;
  view->MakeContextCurrent();
  if (document->IsOK()) SetDisplayList(*document->GetCurrent(), *view);
  view->Refresh(false);
}

void DlgAllProp::SetPreview(bool on) {
  if (on && !IsPreview()) {
    CopyProperties(*working_, *shown_);
    working_ = shown_.get();
  } else if (!on && IsPreview()) {
    working_ = shown_->Clone(2);
    CopyProperties(*committed_, *shown_);
  }
  RefreshView();
}

void DlgAllProp::HandPages() {
  const int preview = IsPreview() ? 1 : 0;
  Scene *w = working_.get();
  general_->SetScene(preview, w);
  atoms_->SetScene(preview, w);
  bonds_->SetScene(preview, w);
  poly_->SetScene(preview, w);
  isosurf_->SetScenes(w, shown_.get());
  sections_->SetScene(preview, w);
}

void DlgAllProp::OnPreview(wxCommandEvent &) {
  SetPreview(previewBox_->GetValue());
  HandPages();
}

void DlgAllProp::OnCancel(wxCommandEvent &) {
  if (IsPreview()) {
    working_ = shown_->Clone(2);
    CopyProperties(*committed_, *shown_);
    RefreshView();
  }
  SaveLayoutAndDestroy(kKind, wxID_CANCEL);
}

void DlgAllProp::OnOK(wxCommandEvent &) {
  if (!IsPreview()) {
    CopyProperties(*working_, *shown_);
    working_ = shown_.get();
    RefreshView();
  }
  document->PushHistory(2);
  SaveLayoutAndDestroy(kKind, wxID_OK);
}

void DlgAllProp::OnSaveAsDefault(wxCommandEvent &) {
  const float kept[3] = {defParam.sectionLevels_[0], defParam.sectionLevels_[1],
                         defParam.sectionLevels_[2]};
  working_->style_.CopyPropertiesTo(defParam);
  // The default style holds the section levels as fractions of the data
  // range. Without a range to divide by (no data, a constant grid) the
  // fractions the default had stay.
  const float lo = working_->dataRange_[0], hi = working_->dataRange_[1];
  const float span = hi - lo;
  const float upper = (sections_->maxValue_ - lo) / span;
  const float lower = (sections_->minValue_ - lo) / span;
  if (span > 0 && std::isfinite(upper) && std::isfinite(lower)) {
    defParam.sectionLevels_[2] = upper;
    defParam.sectionLevels_[1] = lower;
  } else {
    defParam.sectionLevels_[1] = kept[1];
    defParam.sectionLevels_[2] = kept[2];
  }
  (void)kept[0];
}

void DlgAllProp::OnActivate(wxActivateEvent &event) {
  event.Skip();
  if (event.GetActive()) ShowDialogDocument(parts_->canvas, document);
}
