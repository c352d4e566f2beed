/*
 * Builds the Cancel, OK and Save as Default buttons as children of the given dialog, whose event
 * table answers their IDs; the caller places the returned sizer.
 */
#include "gui/style/DefaultButtonRow.h"

#include <wx/button.h>
#include <wx/sizer.h>

wxBoxSizer *CreateDefaultButtonRow(wxWindow *dialog) {
  wxBoxSizer *row = new wxBoxSizer(wxHORIZONTAL);
  const int flags = wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM;
  row->Add(new wxButton(dialog, wxID_CANCEL, _("&Cancel")), 0, flags, 10);
  row->AddSpacer(6);
  row->Add(new wxButton(dialog, wxID_OK, _("&OK")), 0, flags, 10);
  row->AddSpacer(6);
  row->Add(new wxButton(dialog, ID_SAVE_AS_DEFAULT, _("&Save as Default")), 0, flags, 10);
  return row;
}
