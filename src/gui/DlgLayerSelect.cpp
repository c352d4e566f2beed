/*
 * Lets the user pick one phase from a scrolled list of radio buttons, of which only phases with
 * all the required content flags are enabled. Each button's id is kFirstButtonId plus the phase
 * index, and OnRadio subtracts it again to keep selection_ up to date. OK merely ends the modal
 * loop, so the choice is what selection_ holds then.
 */
#include "gui/DlgLayerSelect.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>

#include "core/model/Crystal.h"
#include "gui/PathText.h"

wxBEGIN_EVENT_TABLE(DlgLayerSelect, wxDialog)
  EVT_RADIOBUTTON(wxID_ANY, DlgLayerSelect::OnRadio)
  EVT_BUTTON(wxID_OK, DlgLayerSelect::OnOK)
wxEND_EVENT_TABLE()

DlgLayerSelect::DlgLayerSelect(wxWindow *parent, wxWindowID id, const ObjVector<Crystal> &phases,
                               int required, const wxString &title, const wxPoint &pos,
                               const wxSize &size, long style, const wxString &name)
    : wxDialog(parent, id, title, pos, size, style, name) {
  wxScrolledWindow *panel = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition,
                                                 wxDefaultSize, wxHSCROLL | wxVSCROLL, "panel");
  panel_ = panel;
  wxBoxSizer *list = new wxBoxSizer(wxVERTICAL);
  list->SetMinSize(250, -1);
  int first = -1;
  for (unsigned long i = 0; i < phases.size(); i++) {
    const Crystal &phase = *phases[i];
    // Only the first button starts a group; the others join it, which makes the choice exclusive.
    wxRadioButton *button = new wxRadioButton(
        panel, kFirstButtonId + static_cast<int>(i), FromNarrow(phase.title_), wxDefaultPosition,
        wxDefaultSize, i == 0 ? wxRB_GROUP : 0, wxDefaultValidator, "radioButton");
    // Every required bit must be set: with required 6, flags of 4 give 4 and the button is
    // disabled, while 7 gives 6 and passes.
    const bool usable = (phase.contentFlags_ & required) == required;
    button->Enable(usable);
    if (usable && first < 0) first = static_cast<int>(i);
    list->Add(button, 0, wxALL, 5);
  }
  panel->SetSizer(list);
  panel->SetScrollRate(20, 20);

  wxBoxSizer *box = new wxBoxSizer(wxVERTICAL);
  box->Add(panel, 1, wxEXPAND | wxALL, 10);
  ok_ = new wxButton(this, wxID_OK, "&OK", wxDefaultPosition, wxDefaultSize, 0,
                     wxDefaultValidator, "button");
  box->Add(ok_, 0, wxALIGN_CENTER | wxALL, 10);
  SetSizer(box);
  box->Fit(this);

  // A phase without the data cannot be the answer, not even untouched: the
  // choice starts on the first phase that has it, and with none there is
  // nothing to confirm.
  if (first >= 0) {
    // SetValue sends no radio event, so selection_ has to be set here by hand.
    selection_ = first;
    GetButton(first)->SetValue(true);
  } else {
    ok_->Disable();
  }
}

wxRadioButton *DlgLayerSelect::GetButton(int i) const {
  return dynamic_cast<wxRadioButton *>(panel_->FindWindow(kFirstButtonId + i));
}

void DlgLayerSelect::OnRadio(wxCommandEvent &event) {
  selection_ = event.GetId() - kFirstButtonId;
}

void DlgLayerSelect::OnOK(wxCommandEvent &) { EndModal(wxID_OK); }
