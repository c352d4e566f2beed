/*
 * Sets the viewing direction of the current scene from a projection vector and an upward vector,
 * given in the axes of a chosen phase. The six number fields are bound to projection_ and upward_;
 * nothing reaches the scene until Apply or OK. Apply then has CalcOrientation build orientation_,
 * copies it into the scene's view, stores both vectors in the style and pushes a history state.
 * The mode box decides which vector is read as [u v w] and which as (h k l). Cancel just closes,
 * so a change already applied stays.
 */
#include "gui/style/DlgOrient.h"

#include <cmath>

#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/document/Document.h"
#include "core/scene/Scene.h"
#include "gui/common/Events.h"
#include "gui/common/SettingsFont.h"
#include "gui/common/WindowLayout.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/controls/nxLayerCombo.h"
#include "gui/controls/nxTextCtrl.h"

wxBEGIN_EVENT_TABLE(DlgOrient, nxDialog)
  EVT_COMMAND(0, LayerChangedEvent, DlgOrient::OnLayerChanged)
  EVT_RADIOBOX(1, DlgOrient::OnMode)
  EVT_BUTTON(wxID_APPLY, DlgOrient::OnApply)
  EVT_BUTTON(wxID_CANCEL, DlgOrient::OnCancel)
  EVT_BUTTON(wxID_OK, DlgOrient::OnOK)
wxEND_EVENT_TABLE()

namespace {

// The labels keep their leading blank whichever mode they are shown in.
const char *const kDirectionLabels[3] = {" u : ", " v : ", " w : "};
const char *const kNormalLabels[3] = {" h : ", " k : ", " l : "};

}  // namespace

DlgOrient::DlgOrient(nxGLCanvas *view, wxWindowID id, const wxString &title, const wxPoint &pos,
                     const wxSize &size, long style, const wxString &name)
    : nxToolDialog(view, kKind, id, title, pos, size, style, name) {
  // The phase index and both vectors are set before the controls, because the number fields are
  // given pointers into projection_ and upward_.
  phaseIndex_ = 0;
  Document *doc = document;
  Scene &scene = *doc->GetCurrent();
  const int h = GetCharHeight();
  for (int k = 0; k < 3; k++) {
    projection_[k] = scene.style_.projectionVector_.xyz_[k];
    upward_[k] = scene.style_.upwardVector_.xyz_[k];
  }

  selector_ = new nxLayerCombo(this, 0, scene.phases_, wxCB_READONLY);
  const wxString modes[2] = {_("Project along [u v w]"),
                             _("Project along the normal to (h k l)")};
  modeBox_ = new wxRadioBox(this, 1, wxEmptyString, wxDefaultPosition, wxDefaultSize, 2, modes, 1,
                            wxRA_SPECIFY_COLS);

  wxStaticBoxSizer *matrixBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Orientation matrix"));
  matrixText_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                               wxSize(-1, 64), wxTE_MULTILINE | wxTE_READONLY);
  UseSettingsFont(matrixText_);
  matrixBox->Add(matrixText_, 1, wxEXPAND | wxALL, 5);
  // Needs matrixText_ to exist, as UpdateMatrixText returns without doing anything while it is
  // null.
  UpdateMatrixText();

  // Adding 0.5 before floor rounds to the nearest pixel: a height of 15 gives 11.55, rounded to
  // 12, and a field 60 wide, where plain truncation would give 55.
  const int fieldWidth = 5 * static_cast<int>(std::floor(0.77 * h + 0.5));
  // Indices 0 to 2 belong to the projection vector and 3 to 5 to the upward vector. The starting
  // labels suit the first mode, which a new wxRadioBox has selected.
  for (int k = 0; k < 6; k++) {
    double *value = k < 3 ? &projection_[k] : &upward_[k - 3];
    fields_[k] = new nxTextCtrl(this, wxID_ANY, value, -1, wxDefaultPosition,
                                wxSize(fieldWidth, -1), wxTE_PROCESS_ENTER);
    const wxString text = k < 3 ? kDirectionLabels[k] : kNormalLabels[k - 3];
    labels_[k] = new wxStaticText(this, wxID_ANY, text);
  }

  wxStaticBoxSizer *viewBox = new wxStaticBoxSizer(wxVERTICAL, this, _("View direction"));
  // The grid fills row by row, so the two headings take the first row and the grids added in the
  // loop land beneath them.
  wxFlexGridSizer *outer = new wxFlexGridSizer(2, 2, 3, 0);
  outer->Add(new wxStaticText(this, wxID_ANY, _("Projection vector")), 0,
             wxALIGN_RIGHT | wxRIGHT, 5);
  outer->Add(new wxStaticText(this, wxID_ANY, _("Upward vector")), 0, wxALIGN_RIGHT | wxRIGHT, 5);
  for (int g = 0; g < 2; g++) {
    grids_[g] = new wxFlexGridSizer(3, 2, 3, 0);
    for (int k = 0; k < 3; k++) {
      grids_[g]->Add(labels_[3 * g + k], 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxLEFT,
                     g == 0 ? 5 : 20);
      grids_[g]->Add(fields_[3 * g + k], 0, wxLEFT, 1);
    }
    outer->Add(grids_[g], 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxRIGHT, 5);
  }
  viewBox->Add(outer, 0, wxALIGN_CENTER | wxALL, 5);

  wxBoxSizer *box = new wxBoxSizer(wxVERTICAL);
  box->Add(selector_, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
  box->Add(modeBox_, 0, wxALL, 5);
  box->Add(matrixBox, 0, wxEXPAND | wxALL, 5);
  box->Add(viewBox, 0, wxEXPAND | wxALL, 5);
  box->Add(CreateButtonRow(this), 0);
  SetSizer(box);
  box->Fit(this);
}

// Writes the upper 3 x 3 part of the view matrix, with blanks between columns and a line break
// after the first two rows. It shows the view in force, not numbers typed but not yet applied.
void DlgOrient::UpdateMatrixText() {
  Scene *scene = document ? document->GetCurrent() : nullptr;
  if (!scene || !matrixText_) return;
  const Matrix4D &v = scene->view_;
  wxString text;
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) {
      // A rounding left-over of the rotation (-1e-17) is no negative
      // number: every entry that shows as zero shows as +0.000000.
      wxString entry = wxString::Format("%+10.6f", v(r, c));
      // " -0.000000" consists only of the listed characters and is replaced, while " -0.500000"
      // holds a 5 and stays. A positive zero is kept because its plus sign is not in the list.
      if (entry.find_first_not_of(" -0.") == wxString::npos)
        entry = wxString::Format("%+10.6f", 0.0);
      text += entry;
      if (c < 2) text += ' ';
      else if (r < 2) text += '\n';
    }
  matrixText_->SetValue(text);
}

void DlgOrient::CalcOrientation() {
  Scene *scene = document ? document->GetCurrent() : nullptr;
  Matrix4D m;
  // Done before the early return, so a scene without phases leaves orientation_ as Initialize sets
  // it rather than with an earlier result.
  orientation_.Initialize();
  if (!scene || scene->phases_.empty()) return;
  // The cast turns a negative index into a huge number, so one test sends both negative and too
  // large indices to phase 0.
  Crystal &phase = *scene->phases_[static_cast<unsigned long>(phaseIndex_) < scene->phases_.size()
                                       ? phaseIndex_
                                       : 0];
  // Local copies are passed on, so the call cannot alter the numbers bound to the fields.
  double p[3] = {projection_[0], projection_[1], projection_[2]};
  double u[3] = {upward_[0], upward_[1], upward_[2]};
  switch (modeBox_->GetSelection()) {
    case MODE_DIRECTION:
      m.SetOrientationMatrix(p, u, phase.GetMatrixC2O(), phase.GetMatrixO2C(), 0);
      break;
    case MODE_NORMAL:
      // The two conversion matrices change places and the last argument becomes 1, since the
      // projection vector is now a plane normal and the upward vector a direction.
      m.SetOrientationMatrix(p, u, phase.GetMatrixO2C(), phase.GetMatrixC2O(), 1);
      break;
    default: break;
  }
  // Read as BLAS gemm arguments, this is m times the transpose of the phase's layerMatrix_, with
  // factor 1 and nothing kept of the old orientation_.
  orientation_.GeMM(m, phase.layerMatrix_, 'N', 'T', 1, 0);
}

// The view is set before the matrix text is rebuilt from it, and the vectors are stored before
// PushHistory, so that the recorded state has view and vectors that belong together.
void DlgOrient::Apply(bool refreshText) {
  Scene *scene = document ? document->GetCurrent() : nullptr;
  if (!scene) return;
  CalcOrientation();
  scene->view_ = orientation_;
  view_->Refresh(false);
  if (refreshText) UpdateMatrixText();
  for (int k = 0; k < 3; k++) {
    scene->style_.projectionVector_.xyz_[k] = projection_[k];
    scene->style_.upwardVector_.xyz_[k] = upward_[k];
  }
  document->PushHistory(2);
}

// Only remembers the phase; the view changes at the next Apply or OK.
void DlgOrient::OnLayerChanged(wxCommandEvent &) {
  int index = selector_->GetSelection();
  if (index < 0) index = selector_->index_;
  phaseIndex_ = index < 0 ? 0 : index;
}

// The vectors always use opposite notations, so both label sets are swapped. The typed numbers
// stay and merely get a new meaning. The grids are laid out again because the new labels can
// differ in width.
void DlgOrient::OnMode(wxCommandEvent &) {
  const bool normal = modeBox_->GetSelection() == MODE_NORMAL;
  for (int k = 0; k < 3; k++) {
    labels_[k]->SetLabel(normal ? kNormalLabels[k] : kDirectionLabels[k]);
    labels_[k + 3]->SetLabel(normal ? kDirectionLabels[k] : kNormalLabels[k]);
  }
  for (wxFlexGridSizer *g : grids_) g->Layout();
  Layout();
}

void DlgOrient::OnApply(wxCommandEvent &) {
  Apply(true);
  SetReturnCode(wxID_APPLY);
}

// The text is not refreshed, as the window is about to be destroyed.
void DlgOrient::OnOK(wxCommandEvent &) {
  Apply(false);
  SaveLayoutAndDestroy(kKind, wxID_OK);
}

void DlgOrient::OnCancel(wxCommandEvent &) { SaveLayoutAndDestroy(kKind, wxID_CANCEL); }
