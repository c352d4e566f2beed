// The About dialog: the logo and banner, the version and build date, and a
// notebook with the licence (the file "LICENSE" of the program folder) and
// the credits.
#pragma once

#include <wx/colour.h>
#include <wx/dialog.h>
#include <wx/string.h>

class wxNotebook;
class wxStaticText;
class wxTextCtrl;

// The version line's text: "Ver. <version>\n64-bit Edition\n\nBuild date:
// <date>\n" followed by the makers' notice.
wxString AboutVersionText();

// True when a desktop theme with these window text and background colours
// is dark: the text is brighter than the background by more than 0.2 in
// luminance.
bool IsDarkAppearance(const wxColour &text, const wxColour &background);

class DlgAbout : public wxDialog {
 public:
  DlgAbout(wxWindow *parent, wxWindowID id, const wxString &title,
           const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
           long style = wxDEFAULT_DIALOG_STYLE, const wxString &name = "dialogBox");
  ~DlgAbout() override;

  // The parts a test looks at.
  wxString bannerPath;
  wxStaticText *version = nullptr;
  wxNotebook *pages = nullptr;
  wxTextCtrl *licence = nullptr;
  wxTextCtrl *credits = nullptr;
};
