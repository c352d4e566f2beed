#include "gui/common/WindowLayout.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/window.h>

int FitPositionToDisplay(wxPoint &pos, const wxWindow *reference) {
  int onPoint = wxDisplay::GetFromPoint(pos);
  if (onPoint != wxNOT_FOUND && onPoint == wxDisplay::GetFromWindow(reference)) return 0;
  pos = reference->GetPosition();
  pos.y += 16;
  return 1;
}

wxBoxSizer *CreateButtonRow(wxWindow *parent) {
  wxButton *apply = new wxButton(parent, wxID_APPLY, "&Apply", wxDefaultPosition,
                                 wxDefaultSize, 0, wxDefaultValidator, "button");
  wxButton *cancel = new wxButton(parent, wxID_CANCEL, "&Cancel", wxDefaultPosition,
                                  wxDefaultSize, 0, wxDefaultValidator, "button");
  wxButton *ok = new wxButton(parent, wxID_OK, "&OK", wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "button");
  wxBoxSizer *row = new wxBoxSizer(wxHORIZONTAL);
  const int flags = wxTOP | wxBOTTOM | wxALIGN_CENTER_VERTICAL;
  row->Add(apply, 0, flags, 10);
  row->Add(6, 0);
  row->Add(cancel, 0, flags, 10);
  row->Add(6, 0);
  row->Add(ok, 0, flags, 10);
  return row;
}
