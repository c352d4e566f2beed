// The input dialog of the graphical program's input hook: a prompt, one
// text field and an OK button. OK or Enter reads the text with the caller's
// scan format into the caller's variables, and opens showing the values they
// hold (the caller's defaults) where the format asks only for numbers;
// when nothing converts, the dialog
// stays open so the user can correct the text. Closing it (close box,
// Escape) is the only way out without a value.
#pragma once

#include <cstdarg>

#include <wx/dialog.h>
#include <wx/textctrl.h>

class ScanfDialog : public wxDialog {
 public:
  // `format` and the pointers in `args` belong to the caller and must stay
  // valid while the dialog lives (it lives inside one GuiScanf call).
  ScanfDialog(wxWindow *parent, const wxString &label, const char *format, va_list args,
              wxWindowID id = wxID_ANY, const wxString &title = wxEmptyString,
              const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
              long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxCLIP_CHILDREN,
              const wxString &name = "Input dialog");
  ~ScanfDialog() override;

  void OnAccept(wxCommandEvent &event);
  void OnCharHook(wxKeyEvent &event);

  int count = 0;        // values converted by the last reading
  wxTextCtrl *text;

 private:
  const char *format_;
  va_list args_;
  wxDECLARE_EVENT_TABLE();
};
