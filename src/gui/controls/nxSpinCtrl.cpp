#include "gui/controls/nxSpinCtrl.h"

#include <wx/textctrl.h>

wxBEGIN_EVENT_TABLE(nxSpinCtrl, wxSpinCtrl)
  EVT_SPINCTRL(wxID_ANY, nxSpinCtrl::OnSpin)
  EVT_TEXT_ENTER(wxID_ANY, nxSpinCtrl::OnTextEnter)
wxEND_EVENT_TABLE()

namespace {
wxSize widened(const wxSize &size) {
  return wxSize(size.GetWidth() < 0 ? -1 : size.GetWidth() + 48, size.GetHeight());
}
}  // namespace

nxSpinCtrl::nxSpinCtrl(wxWindow *parent, wxWindowID id, int *value, const wxPoint &pos,
                       const wxSize &size, long style, int min, int max, const wxString &name)
    : wxSpinCtrl(parent, id, wxEmptyString, pos, widened(size), style, min, max, *value, name),
      value_(value) {
  KeepRoomForItsParts();
}

nxSpinCtrl::nxSpinCtrl(wxWindow *parent, wxWindowID id, int *value, const wxPoint &pos,
                       const wxSize &size, long style, int min, int max, int /*initial*/,
                       const wxString &name)
    : nxSpinCtrl(parent, id, value, pos, size, style, min, max, name) {}

// The toolkit draws the entry and both buttons side by side and cannot
// squeeze them below its own smallest width: a narrower field would be laid
// out with negative room. Its smallest width grows with the digits of the
// range, so this runs again whenever the range changes.
void nxSpinCtrl::KeepRoomForItsParts() {
  InvalidateBestSize();
  smallest_ = GetBestSize().GetWidth();
  if (GetMinSize().GetWidth() < smallest_)
    SetMinSize(wxSize(smallest_, GetMinSize().GetHeight()));
  if (GetSize().GetWidth() < smallest_) SetSize(wxSize(smallest_, -1));
}

void nxSpinCtrl::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
  if (width >= 0 && width < smallest_) width = smallest_;
  wxSpinCtrl::DoSetSize(x, y, width, height, sizeFlags);
}

#ifdef __WXGTK__
void nxSpinCtrl::GtkSetEntryWidth() {
  wxSpinCtrl::GtkSetEntryWidth();
  KeepRoomForItsParts();
}
#endif

void nxSpinCtrl::SetValue(int v) {
  *value_ = v;
  wxSpinCtrl::SetValue(v);
}

// The variable is updated before the event goes on, so the dialog's own
// handler already reads the new value.
void nxSpinCtrl::OnSpin(wxSpinEvent &event) {
  *value_ = GetValue();
  event.Skip();
}

void nxSpinCtrl::OnTextEnter(wxCommandEvent &event) {
  if (event.GetEventObject() == this && GetParent()) GetParent()->Navigate();
}
