/*
 * Remembers the row last selected, with -1 for none, and hands it out through GetSelection.
 */
#include "gui/controls/nxListCtrl.h"

wxBEGIN_EVENT_TABLE(nxListCtrl, wxListCtrl)
  EVT_LIST_ITEM_SELECTED(wxID_ANY, nxListCtrl::OnItemSelected)
wxEND_EVENT_TABLE()

nxListCtrl::nxListCtrl(wxWindow *parent, wxWindowID id, const wxPoint &pos, const wxSize &size,
                       long style)
    : wxListCtrl(parent, id, pos, size, style, wxDefaultValidator, "listCtrl") {
  item_.SetId(-1);
}

long nxListCtrl::GetSelection() {
  if (GetSelectedItemCount() < 1) return -1;
  wxListItem probe;
  probe.SetId(item_.GetId());
  // The remembered row may have been deleted since its event, so GetItem must still find it before
  // its index is returned.
  if (item_.GetId() < 0 || !GetItem(probe)) return -1;
  return item_.GetId();
}

void nxListCtrl::OnItemSelected(wxListEvent &event) {
  item_.SetId(event.GetIndex());
  event.Skip();
}
