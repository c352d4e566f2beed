// The powder-pattern window's panel beside its notebook.
#pragma once

#include <wx/panel.h>

class DlgPowder;
class wxButton;

// The left panel with "Calculate".
class PanelPowder : public wxPanel {
 public:
  enum { ID_CALCULATE = 1604 };
  PanelPowder(DlgPowder *owner, wxWindowID id, const wxPoint &pos, const wxSize &size, long style,
              const wxString &name);
  void OnCalculate(wxCommandEvent &event);
  wxButton *calculateButton_;

 private:
  DlgPowder *owner_;
  wxDECLARE_EVENT_TABLE();
};
