/*
 * Binds a spin control to an int of the caller, which supplies the starting value and is rewritten
 * on changes. The control keeps only the pointer, so the int must outlive it and the pointer must
 * not be null.
 */
#include "gui/nxSpinCtrl.h"

#include <wx/textctrl.h>

wxBEGIN_EVENT_TABLE(nxSpinCtrl, wxSpinCtrl)
  EVT_SPINCTRL(wxID_ANY, nxSpinCtrl::OnSpin)
  EVT_TEXT_ENTER(wxID_ANY, nxSpinCtrl::OnTextEnter)
wxEND_EVENT_TABLE()

namespace {
wxSize widened(const wxSize &size) {
  // A negative width means the default size and must stay -1; a width of 100 becomes 148.
  return wxSize(size.GetWidth() < 0 ? -1 : size.GetWidth() + 48, size.GetHeight());
}
}  // namespace

nxSpinCtrl::nxSpinCtrl(wxWindow *parent, wxWindowID id, int *value, const wxPoint &pos,
                       const wxSize &size, long style, int min, int max, const wxString &name)
    : wxSpinCtrl(parent, id, wxEmptyString, pos, widened(size), style, min, max, *value, name),
      value_(value) {}

nxSpinCtrl::nxSpinCtrl(wxWindow *parent, wxWindowID id, int *value, const wxPoint &pos,
                       const wxSize &size, long style, int min, int max, int /*initial*/,
                       const wxString &name)
    : nxSpinCtrl(parent, id, value, pos, size, style, min, max, name) {}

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
  // Enter moves the focus on as Tab would, instead of being passed further.
  if (event.GetEventObject() == this && GetParent()) GetParent()->Navigate();
}
