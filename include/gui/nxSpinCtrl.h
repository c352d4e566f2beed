// An integer spin field bound to an int variable, which it keeps equal to
// its value. The variable is not owned and must outlive the control.
#pragma once

#include <wx/spinctrl.h>

class nxSpinCtrl : public wxSpinCtrl {
 public:
  // The control starts from the variable's present value. A requested width
  // w >= 0 becomes w + 48 pixels (room for the arrows); -1 keeps the
  // toolkit's width. Callers use wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER so
  // that Enter moves the focus on.
  nxSpinCtrl(wxWindow *parent, wxWindowID id, int *value,
             const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
             long style = wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, int min = 0, int max = 100,
             const wxString &name = "wxSpinCtrl");
  // The same; `initial` is ignored, the variable gives the start value.
  nxSpinCtrl(wxWindow *parent, wxWindowID id, int *value, const wxPoint &pos,
             const wxSize &size, long style, int min, int max, int initial,
             const wxString &name = "wxSpinCtrl");

  // Sets the variable and the control (no event is sent).
  void SetValue(int v);

  void OnSpin(wxSpinEvent &event);
  void OnTextEnter(wxCommandEvent &event);

 private:
  int *value_;
  wxDECLARE_EVENT_TABLE();
};
