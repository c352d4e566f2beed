/*
 * Offers one choice out of several, as a drop-down or as a radio box, behind the same calls. The
 * constructor fixes usesChoice and sets control to match; the later calls cast control by that
 * flag, so the two must agree.
 */
#include "gui/controls/nxSelectionCtrl.h"

#include <wx/stattext.h>

nxSelectionCtrl::nxSelectionCtrl(wxWindow *parent, wxWindowID id, const wxString &label,
                                 int usesChoice, const wxPoint &pos, const wxSize &size,
                                 int count, const wxString choices[], int majorDimension,
                                 long style, const wxValidator &validator, const wxString &name)
    : wxBoxSizer(wxHORIZONTAL), control(nullptr), usesChoice(usesChoice) {
  if (usesChoice) {
    if (!label.empty()) {
      wxStaticText *text = new wxStaticText(parent, wxID_ANY, label + ": ", wxDefaultPosition,
                                            wxDefaultSize, 0, "staticText");
      Add(text, 0, wxALIGN_CENTER, 0);
    }
    // majorDimension and style have no use here and go only to the radio box.
    wxChoice *choice =
        new wxChoice(parent, id, pos, size, count, choices, 0, validator, name);
    // A new wxChoice has nothing selected, while a radio box starts on its first entry; this makes
    // both start alike.
    choice->SetSelection(0);
    Add(choice, 0, wxALIGN_CENTER | wxLEFT, 1);
    control = choice;
  } else {
    // The radio box shows the label in its own frame, so no separate text is added.
    wxRadioBox *box = new wxRadioBox(parent, id, label, pos, size, count, choices,
                                     majorDimension, style, validator, name);
    Add(box, 1, wxALIGN_CENTER, 0);
    control = box;
  }
}

void nxSelectionCtrl::SetSelection(int n) {
  if (usesChoice)
    static_cast<wxChoice *>(control)->SetSelection(n);
  else
    static_cast<wxRadioBox *>(control)->SetSelection(n);
}

int nxSelectionCtrl::GetSelection() const {
  if (usesChoice) return static_cast<wxChoice *>(control)->GetSelection();
  return static_cast<wxRadioBox *>(control)->GetSelection();
}

bool nxSelectionCtrl::Enable(bool enable) { return control->Enable(enable); }
