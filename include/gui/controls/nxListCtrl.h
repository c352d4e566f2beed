// A list control that remembers the row selected last.
#pragma once

#include <wx/listctrl.h>

class nxListCtrl : public wxListCtrl {
 public:
  nxListCtrl(wxWindow *parent, wxWindowID id, const wxPoint &pos = wxDefaultPosition,
             const wxSize &size = wxDefaultSize, long style = wxLC_REPORT);

  // The row selected last, or -1 when nothing is selected or that row no
  // longer exists.
  long GetSelection();

  void OnItemSelected(wxListEvent &event);

 private:
  wxListItem item_;
  wxDECLARE_EVENT_TABLE();
};
