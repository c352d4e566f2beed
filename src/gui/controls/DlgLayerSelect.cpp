#include "gui/controls/DlgLayerSelect.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>

#include "core/model/Crystal.h"
#include "gui/common/PathText.h"

namespace {

const int kMaxOpenHeight = 400;

}  // namespace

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
  wxBoxSizer *list = new wxBoxSizer(wxVERTICAL);
  list->SetMinSize(250, -1);
  int first = -1;
  for (unsigned long i = 0; i < phases.size(); i++) {
    wxRadioButton *button = new wxRadioButton(
        panel, kFirstButtonId + static_cast<int>(i), FromNarrow(phases[i]->title_),
        wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0, wxDefaultValidator,
        "radioButton");
    list->Add(button, 0, wxALL, 5);
    if ((phases[i]->contentFlags_ & required) != required)
      button->Enable(false);
    else if (first < 0)
      first = static_cast<int>(i);
  }
  panel->SetSizer(list);
  panel->SetScrollRate(20, 20);
  // The panel opens large enough for its buttons, up to a height beyond
  // which it scrolls.
  const wxSize need = list->GetMinSize();
  panel->SetMinClientSize(wxSize(need.x, std::min(need.y, kMaxOpenHeight)));

  wxBoxSizer *box = new wxBoxSizer(wxVERTICAL);
  box->Add(panel, 1, wxEXPAND | wxALL, 10);
  wxButton *ok = new wxButton(this, wxID_OK, "&OK", wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "button");
  box->Add(ok, 0, wxALIGN_CENTER | wxALL, 10);
  SetSizer(box);
  box->Fit(this);

  // A phase without the data must not be the answer, not even when the user
  // confirms without a click: the choice starts on the first phase that has
  // it, and with none there is nothing to confirm.
  if (first >= 0) {
    selection_ = first;
    static_cast<wxRadioButton *>(panel->FindWindow(kFirstButtonId + first))->SetValue(true);
  } else {
    ok->Disable();
  }
}

void DlgLayerSelect::OnRadio(wxCommandEvent &event) {
  selection_ = event.GetId() - kFirstButtonId;
}

void DlgLayerSelect::OnOK(wxCommandEvent &) { EndModal(wxID_OK); }
