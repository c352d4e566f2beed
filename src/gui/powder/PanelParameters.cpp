#include "gui/powder/PanelParameters.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include "core/diffraction/DataSet.h"
#include "core/diffraction/ExpCond.h"
#include "gui/common/Events.h"
#include "gui/controls/nxSpinCtrl.h"
#include "gui/controls/nxTextCtrl.h"
#include "gui/powder/DlgPowder.h"

wxBEGIN_EVENT_TABLE(PanelParameters, wxPanel)
  EVT_SPINCTRL(PanelParameters::ID_COUNT, PanelParameters::OnCountChanged)
  EVT_COMMAND(wxID_ANY, ValueChangedEvent, PanelParameters::OnValueChanged)
wxEND_EVENT_TABLE()

PanelParameters::PanelParameters(wxWindow *parent, Document *document, wxWindowID id,
                                 const wxPoint &pos, const wxSize &size, long style,
                                 const wxString &name)
    : wxPanel(parent, id, pos, size, style, name), document_(document) {
  if (DataSet *set = PowderDataSet(document_)) {
    if (ExpCond *cond = set->expCond_.get()) {
      wavelengths_ = cond->wavelengths_;
      intensities_ = cond->intensities_;
    }
  }
  intensities_.resize(wavelengths_.size(), 0.0);
  // The spin field cannot show fewer than one wavelength.
  wavelengthCount_ = std::clamp((int)wavelengths_.size(), 1, 256);

  wxBoxSizer *top = new wxBoxSizer(wxVERTICAL);
  wxStaticBoxSizer *box = new wxStaticBoxSizer(wxVERTICAL, this, "Source");
  wxBoxSizer *row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY,
                            wxString::FromUTF8("No. of \xCE\xBB: "), wxDefaultPosition,
                            wxDefaultSize, 0, "staticText"),
           0, wxALL | wxALIGN_CENTER_VERTICAL, 0);
  countSpin_ = new nxSpinCtrl(box->GetStaticBox(), ID_COUNT, &wavelengthCount_, wxDefaultPosition,
                              wxDefaultSize, wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, 1, 256,
                              "wxSpinCtrl");
  row->Add(countSpin_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 0);
  box->Add(row, 0, wxALL, 3);
  grid_ = new wxFlexGridSizer(2, 2, 4);
  box->Add(grid_, 0, wxALL, 3);
  top->Add(box, 0, wxEXPAND | wxALL, 3);
  SetSizer(top);
  RebuildRows();
}

nxTextCtrl *PanelParameters::GetField(int id, int i) const {
  const std::vector<nxTextCtrl *> &row = fields_[id == ID_WAVELENGTH ? 0 : 1];
  if ((id != ID_WAVELENGTH && id != ID_INTENSITY) || i < 0 || i >= (int)row.size())
    return nullptr;
  return row[i];
}

void PanelParameters::RebuildRows() {
  wxWindow *box = countSpin_->GetParent();
  const int u = (int)std::floor((float)GetCharHeight() * 0.77f + 0.5f);
  // The count changes when its field commits, and the field commits when it
  // loses the focus: the toolkit may be giving the focus to one of these
  // fields at that moment, and a field destroyed then is used after it is
  // gone. So the fields that stay are kept, bound again to the resized
  // values, and those that go are hidden and unbound now and destroyed once
  // the focus has settled.
  grid_->Clear(false);
  grid_->SetCols(wavelengthCount_ + 1);
  wavelengths_.resize(wavelengthCount_, 0.0);
  intensities_.resize(wavelengthCount_, 0.0);
  const wxString labels[2] = {wxString::FromUTF8("Wave length \xCE\xBB (\xC3\x85): "),
                              "Relative intensity: "};
  std::vector<wxWeakRef<nxTextCtrl>> going;
  for (int k = 0; k < 2; k++) {
    if (!rowLabels_[k])
      rowLabels_[k] = new wxStaticText(box, wxID_ANY, labels[k], wxDefaultPosition,
                                       wxDefaultSize, 0, "staticText");
    grid_->Add(rowLabels_[k], 0, wxALL | wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL, 0);
    std::vector<double> &values = k == 0 ? wavelengths_ : intensities_;
    std::vector<nxTextCtrl *> &row = fields_[k];
    while ((int)row.size() > wavelengthCount_) {
      nxTextCtrl *field = row.back();
      row.pop_back();
      field->Rebind(&discarded_);
      field->Hide();
      going.push_back(field);
    }
    for (int i = 0; i < (int)row.size(); i++) row[i]->Rebind(&values[i]);
    for (int i = (int)row.size(); i < wavelengthCount_; i++) {
      nxTextCtrl *field = new nxTextCtrl(box, k == 0 ? ID_WAVELENGTH : ID_INTENSITY, &values[i],
                                         -1, wxDefaultPosition, wxSize(5 * u, -1),
                                         wxTE_PROCESS_ENTER, wxDefaultValidator, "text");
      // Five units, or wider where the toolkit's frame around the text
      // would cut a six-digit value short.
      const int fit = field->GetSizeFromTextSize(field->GetTextExtent("0.000000")).x;
      if (fit > 5 * u) field->SetMinSize(wxSize(fit, -1));
      row.push_back(field);
    }
    for (nxTextCtrl *field : row) grid_->Add(field, 0, wxALL | wxALIGN_CENTER_VERTICAL, 0);
  }
  // Tab goes along the wavelengths, then along the intensities, whatever
  // order the fields were made in.
  nxTextCtrl *previous = nullptr;
  for (int k = 0; k < 2; k++)
    for (nxTextCtrl *field : fields_[k]) {
      if (previous) field->MoveAfterInTabOrder(previous);
      previous = field;
    }
  Layout();
  if (going.empty()) return;
  CallAfter([this, going] {
    // A field that took the focus as it went hands it to the count.
    wxWindow *focus = wxWindow::FindFocus();
    for (const wxWeakRef<nxTextCtrl> &field : going)
      if (field && focus == field.get()) countSpin_->SetFocus();
    for (const wxWeakRef<nxTextCtrl> &field : going)
      if (field) field->Destroy();
  });
}

void PanelParameters::OnCountChanged(wxSpinEvent &) {
  // The spin field has already stored the new count.
  wavelengthCount_ = std::clamp(wavelengthCount_, 1, 256);
  RebuildRows();
  DataSet *set = PowderDataSet(document_);
  if (!set || !set->expCond_.get()) return;
  set->expCond_->wavelengths_ = wavelengths_;
  set->expCond_->intensities_ = intensities_;
}

void PanelParameters::OnValueChanged(wxCommandEvent &event) {
  DataSet *set = PowderDataSet(document_);
  if (!set || !set->expCond_.get()) return;
  if (event.GetId() == ID_WAVELENGTH)
    set->expCond_->wavelengths_ = wavelengths_;
  else if (event.GetId() == ID_INTENSITY)
    set->expCond_->intensities_ = intensities_;
}
