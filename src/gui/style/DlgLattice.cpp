/*
 * Lets the user edit lattice planes, their edges and their material on a page inside a dialog with
 * a preview switch. Three scene handles carry the state: shown_ is the document's current scene,
 * working_ is what the controls edit, and committed_ is what Cancel brings back. While previewing,
 * working_ and shown_ are the same scene, so an edit is drawn at once; otherwise working_ is a
 * clone. Value and button events end in OnChange, which writes to working_ and redraws from
 * shown_. The dialog calls Commit or Revert before it closes.
 */
#include "gui/style/DlgLattice.h"

#include <algorithm>
#include <cmath>

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/render/DisplayLists.h"
#include "core/scene/VolumeBuild.h"
#include "gui/common/Events.h"
#include "gui/tables/HKLPlaneTable.h"
#include "gui/view/MainFrame.h"
#include "gui/tables/nxDataViewHKLEditor.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/controls/nxLayerCombo.h"
#include "gui/controls/nxTextCtrl.h"

namespace {

nxListCallbacks PlaneCallbacks = HKLPlaneTableCallbacks();

}  // namespace

// Phases are paired by index. If the scenes hold 3 and 2 phases, the first 2 pairs are copied and
// the third phase stays as it is.
void CopyLatticePlanes(Scene &from, Scene &to) {
  if (&from == &to) return;
  to.style_.planeEdgeMode_ = from.style_.planeEdgeMode_;
  to.style_.planeEdgeWidth_ = from.style_.planeEdgeWidth_;
  // The material goes along, so that Cancel and the preview switch restore
  // it too and OK without preview keeps it.
  to.style_.planeMaterial_ = from.style_.planeMaterial_;
  const unsigned long n = std::min(from.phases_.size(), to.phases_.size());
  for (unsigned long i = 0; i < n; i++) {
    Crystal *a = from.phases_[i];
    Crystal *b = to.phases_[i];
    // When both scenes hold the same Crystal object, its planes are already in place.
    if (a == b) continue;
    b->planes_ = a->planes_;
    b->planesExpanded_ = a->planesExpanded_;
  }
}

// ---------------------------------------------------------------- the page

wxBEGIN_EVENT_TABLE(DlgLatticePage, wxPanel)
  EVT_COMMAND(0, LayerChangedEvent, DlgLatticePage::OnLayerChanged)
  EVT_CHECKBOX(DlgLatticePage::ID_SHOW_EDGES, DlgLatticePage::OnShowEdges)
  EVT_COMMAND(wxID_ANY, ValueChangedEvent, DlgLatticePage::OnValueChanged)
  EVT_BUTTON(wxID_ANY, DlgLatticePage::OnButton)
  EVT_SPINCTRL(wxID_ANY, DlgLatticePage::OnSpin)
wxEND_EVENT_TABLE()

DlgLatticePage::DlgLatticePage(wxWindow *parent, nxGLCanvas *view, wxWindowID id,
                               const wxPoint &pos, const wxSize &size, long style,
                               const wxString &name)
    : wxPanel(parent, id, pos, size, style, name), view_(view) {
  const int h = GetCharHeight();
  // The controls below receive the addresses of specular_, shininess_ and edgeWidth_, so these
  // members are filled before the controls are built.
  LoadFromDocument();
  Scene &working = *working_;

  wxBoxSizer *box = new wxBoxSizer(wxVERTICAL);
  selector_ = new nxLayerCombo(this, 0, working.phases_, wxCB_READONLY);
  box->Add(selector_, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
  box->Add(material_.Create(this, ID_MATERIAL, ID_MATERIAL_BUTTON, specular_, &shininess_), 0,
           wxALIGN_CENTER | wxALL, 5);

  wxStaticBoxSizer *edges = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Edges"));
  showEdges_ = new wxCheckBox(this, ID_SHOW_EDGES, _("Show edges"));
  showEdges_->SetValue(working.style_.planeEdgeMode_ != 0);
  edges->Add(showEdges_, 0, wxALIGN_CENTER | wxALL, 5);
  wxBoxSizer *width = new wxBoxSizer(wxHORIZONTAL);
  // With a character height of 16, 0.77 * 16 = 12.32 is cut to 12 and the field becomes 60 pixels
  // wide.
  lineWidth_ = new nxTextCtrl(this, ID_LINE_WIDTH, &edgeWidth_, 1, wxDefaultPosition,
                              wxSize(5 * static_cast<int>(0.77 * h), -1), wxTE_PROCESS_ENTER);
  width->Add(new wxStaticText(this, wxID_ANY, _("Line width: ")), 0, wxALIGN_CENTER | wxLEFT,
             25);
  width->Add(lineWidth_, 0, wxALIGN_CENTER | wxLEFT, 1);
  edges->Add(width, 0, wxALIGN_CENTER | wxALL, 5);
  wxBoxSizer *edgeRow = new wxBoxSizer(wxHORIZONTAL);
  edgeRow->AddStretchSpacer();
  edgeRow->Add(edges, 0, wxALL, 5);
  edgeRow->AddStretchSpacer();
  box->Add(edgeRow, 0, wxEXPAND | wxALL, 0);

  // New planes take the default colour and start without the symmetry
  // operations.
  std::copy(defParam.planeColour_, defParam.planeColour_ + 4, template_.colour_);
  template_.flags_ = 0;
  wxStaticBoxSizer *planes = new wxStaticBoxSizer(wxVERTICAL, this, _("Add lattice planes"));
  // A scene without phases gives the editor null for both the plane list and the crystal.
  Crystal *phase = working.phases_.empty() ? nullptr : working.phases_[0];
  editor_ = new nxDataViewHKLEditor(this, ID_TABLE, &PlaneCallbacks, &template_,
                                    phase ? &phase->planes_ : nullptr, phase,
                                    nxDataViewHKLEditor::SHOW_COLOUR);
  planes->Add(editor_, 1, wxEXPAND | wxALL, 0);
  box->Add(planes, 1, wxEXPAND | wxALL, 5);
  SetSizer(box);
  box->Fit(this);
}

DlgLatticePage::~DlgLatticePage() = default;

// Starts with working_ and shown_ on one scene, which matches the Preview box being ticked when
// the dialog opens. If the document has no recorded state, a clone of the current scene stands in
// as committed_, so Cancel still has something to return to.
void DlgLatticePage::LoadFromDocument() {
  Document *doc = view_->GetDocument();
  phaseIndex_ = 0;
  shown_.set(doc->GetCurrent());
  Scene *latest = doc->GetLatestHistory();
  committed_.set(latest ? latest : shown_->Clone(2));
  working_.set(shown_.get());
  const XStyle &style = shown_->style_;
  edgeWidth_ = style.planeEdgeWidth_;
  std::copy(style.planeMaterial_.specular_, style.planeMaterial_.specular_ + 4, specular_);
  shininess_ = style.planeMaterial_.shininess_;
  Create_Slices(*shown_, -1, 0);
}

// Once working_ is null, ShowPhase, OnChange, SetPreview and Commit return at once, so a late
// event from a control changes nothing.
void DlgLatticePage::Release() {
  committed_.set(nullptr);
  working_.set(nullptr);
  shown_.set(nullptr);
}

// Points the editor at the planes of the chosen phase in working_. It must run again whenever
// working_ moves to another scene, because the editor is given the address of a list inside that
// scene's crystal.
void DlgLatticePage::ShowPhase() {
  if (!working_.get()) return;
  Scene &working = *working_;
  if (working.phases_.empty()) return;
  // An index that is out of range falls back to the first phase.
  if (phaseIndex_ < 0 || static_cast<unsigned long>(phaseIndex_) >= working.phases_.size())
    phaseIndex_ = 0;
  Crystal *phase = working.phases_[phaseIndex_];
  editor_->SetData(&phase->planes_, phase);
}

// The display list is built from shown_, not working_, so edits made with the preview off do not
// reach the canvas. Callers that pass true make the GL context current first.
void DlgLatticePage::Redraw(bool planes) {
  if (planes && shown_.get()) CreateHKLList(*shown_, view_->LineWidthFactor());
  view_->Refresh(false);
}

// Moves the value behind a control into the style of working_ and then redraws. The context is
// made current up front because rebuilding the plane list needs it; if that fails, nothing is
// stored.
void DlgLatticePage::OnChange(int id) {
  if (!working_.get() || !view_->MakeContextCurrent()) return;
  XStyle &style = working_->style_;
  switch (id) {
    case ID_MATERIAL:
    case ID_MATERIAL_BUTTON:
      std::copy(specular_, specular_ + 4, style.planeMaterial_.specular_);
      style.planeMaterial_.shininess_ = shininess_;
      Redraw(true);
      return;
    case ID_TABLE:
    case nxDataViewHKLEditor::ID_BEST_PLANE:
      Create_Slices(*working_, phaseIndex_, -1);
      style.planeEdgeWidth_ = edgeWidth_;
      Redraw(true);
      return;
    case ID_LINE_WIDTH:
      style.planeEdgeWidth_ = edgeWidth_;
      Redraw(true);
      return;
    case ID_SHOW_EDGES: Redraw(true); return;
    default: Redraw(false); return;
  }
}

// Switching on copies the edits into shown_ and makes it the working scene. Switching off keeps
// the edits in a clone and puts the committed planes back on display. Asking for the state already
// in force only reloads the editor and redraws.
void DlgLatticePage::SetPreview(bool on) {
  if (!working_.get()) return;
  if (on && !IsPreviewing()) {
    CopyLatticePlanes(*working_, *shown_);
    working_.set(shown_.get());
  } else if (!on && IsPreviewing()) {
    // The clone has to be taken before the next line overwrites shown_, or the edits would be
    // lost.
    working_.set(shown_->Clone(2));
    CopyLatticePlanes(*committed_, *shown_);
  }
  ShowPhase();
  if (view_->MakeContextCurrent()) Redraw(true);
}

// SetPreview(true) comes first, so that edits made with the preview off are in shown_ before the
// history state is pushed. The colour for new planes and the edge settings also become the
// defaults for later use.
void DlgLatticePage::Commit() {
  if (!working_.get()) return;
  SetPreview(true);
  std::copy(template_.colour_, template_.colour_ + 4, defParam.planeColour_);
  defParam.planeEdgeWidth_ = edgeWidth_;
  defParam.planeEdgeMode_ = showEdges_->GetValue() ? 1 : 0;
  if (Document *doc = view_->GetDocument()) doc->PushHistory(2);
  Release();
}

// With the preview off, shown_ already carries the committed planes, so only a running preview has
// to be undone.
void DlgLatticePage::Revert() {
  if (IsPreviewing()) {
    CopyLatticePlanes(*committed_, *shown_);
    if (view_->MakeContextCurrent()) Redraw(true);
  }
  Release();
}

void DlgLatticePage::OnLayerChanged(wxCommandEvent &) {
  int index = selector_->GetSelection();
  // If the combo box reports no selection, its own index_ is used, and std::max turns a value
  // still negative into phase 0.
  if (index < 0) index = selector_->index_;
  phaseIndex_ = std::max(index, 0);
  ShowPhase();
}

// The mode is written here, since OnChange only redraws for this id.
void DlgLatticePage::OnShowEdges(wxCommandEvent &event) {
  if (working_.get()) working_->style_.planeEdgeMode_ = event.IsChecked() ? 1 : 0;
  OnChange(ID_SHOW_EDGES);
}

void DlgLatticePage::OnValueChanged(wxCommandEvent &event) { OnChange(event.GetId()); }

void DlgLatticePage::OnButton(wxCommandEvent &event) {
  if (event.GetId() == nxDataViewHKLEditor::ID_BEST_PLANE) {
    Document *doc = view_->GetDocument();
    // A result of 0 from the fit ends the handler, so neither slices nor display lists are
    // rebuilt.
    if (FitPlaneToSelectedAtoms(doc && doc->IsOK() ? doc->GetCurrent() : nullptr, *editor_) == 0)
      return;
  }
  OnChange(event.GetId());
}

void DlgLatticePage::OnSpin(wxSpinEvent &event) { OnChange(event.GetId()); }

// ---------------------------------------------------------------- the dialog

wxBEGIN_EVENT_TABLE(DlgLattice, nxDialog)
  EVT_CHECKBOX(DlgLattice::ID_PREVIEW, DlgLattice::OnPreview)
  EVT_BUTTON(wxID_CANCEL, DlgLattice::OnCancel)
  EVT_BUTTON(wxID_OK, DlgLattice::OnOK)
wxEND_EVENT_TABLE()

DlgLattice::DlgLattice(FrameParts *parts, wxWindowID id, const wxString &title,
                       const wxPoint &pos, const wxSize &size, long style, const wxString &name)
    : nxToolDialog(parts->canvas, kKind, id, title, pos, size, style, name), parts_(parts) {
  wxBoxSizer *box = new wxBoxSizer(wxVERTICAL);
  page_ = new DlgLatticePage(this, parts->canvas);
  box->Add(page_, 1, wxEXPAND | wxTOP | wxLEFT | wxRIGHT, 10);
  preview_ = new wxCheckBox(this, ID_PREVIEW, _("Preview"));
  // Ticked to agree with the page, which starts with working_ equal to shown_.
  preview_->SetValue(true);
  box->Add(preview_, 0, wxLEFT | wxRIGHT, 20);
  box->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALIGN_CENTER | wxALL, 10);
  SetSizer(box);
  box->Fit(this);
  // Fit gives the smallest size that holds the controls, and each side then grows to the requested
  // one if that is larger. A fitted 400 x 500 with a requested 450 x 300 becomes 450 x 500.
  const wxSize fitted = GetSize();
  SetSize(std::max(fitted.GetWidth(), size.GetWidth()),
          std::max(fitted.GetHeight(), size.GetHeight()));
}

void DlgLattice::OnPreview(wxCommandEvent &event) { page_->SetPreview(event.IsChecked()); }

void DlgLattice::OnOK(wxCommandEvent &) {
  page_->Commit();
  // The side panel is handed the document after Commit, when the accepted planes are in the
  // current scene.
  if (parts_->sidePanel) parts_->sidePanel->SetDocument(document);
  SaveLayoutAndDestroy(kKind, wxID_OK);
}

void DlgLattice::OnCancel(wxCommandEvent &) {
  page_->Revert();
  SaveLayoutAndDestroy(kKind, wxID_CANCEL);
}
