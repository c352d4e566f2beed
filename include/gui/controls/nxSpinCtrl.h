// An integer spin field bound to an int variable, which it keeps equal to
// its value. The variable is not owned and must outlive the control.
#pragma once

#include <wx/spinctrl.h>

class nxSpinCtrl : public wxSpinCtrl {
 public:
  // The control starts from the variable's present value. A requested width
  // w >= 0 becomes w + 48 pixels (room for the arrows), but never less than
  // the toolkit's smallest spin field; -1 keeps the toolkit's width. Callers use wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER so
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

 protected:
  // Every placement, a squeezing sizer's too, keeps at least the smallest
  // width.
  void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;
#ifdef __WXGTK__
  // Called by the toolkit whenever the range changes the entry's width.
  void GtkSetEntryWidth() override;
#endif

 private:
  void KeepRoomForItsParts();

  int *value_;
  int smallest_ = 0;  // the toolkit's smallest width for the present range
  wxDECLARE_EVENT_TABLE();
};
