/*
 * Builds the About dialog: a logo, a banner and the version text above a notebook with the licence
 * and the credits. The constructor does all the work in one pass, choosing the banner by whether
 * the system colours look dark. The credits are compiled in, while the licence is read from the
 * program folder each time the dialog is made.
 */
#include "gui/mainwindow/DlgAbout.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/font.h>
#include <wx/filefn.h>
#include <wx/gbsizer.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/document/DefaultParam.h"
#include "core/util/IO.h"
#include "gui/common/SettingsFont.h"
#include "gui/mainwindow/NorixFrame.h"

namespace {

const char *const kVersion = "3.4.8";
// The leading line break puts the edition on its own line, as the format string joins it directly
// to the version.
const char *const kEdition = "\n64-bit Edition";

const char *const kMakers =
    "Copyright (C) 2026 the NORIX developers and contributors.\n"
    "See the License page for the terms of use.";

const char *const kCredits =
    "NORIX is written by the NORIX developers. We thank everyone who has\n"
    "contributed code, test files, ideas and reports.\n"
    "\n"
    "NORIX is built on these libraries, with thanks to their authors:\n"
    "  wxWidgets (on GTK 3): windows, dialogs and image files\n"
    "  libpng and libjpeg (through wxWidgets): PNG and JPEG pictures\n"
    "  OpenGL and GLU: 3D drawing\n"
    "  gl2ps: vector image export\n"
    "  cairo: the label font of the 3D view\n"
    "  OpenBLAS, LAPACK and LAPACKE: matrix computations\n"
    "  FFTW: Fourier transforms\n"
    "  libtiff: TIFF images\n"
    "  OpenJPEG: JPEG 2000 images\n"
    "  OpenMP (GCC): parallel computations\n"
    "\n"
    "Please report problems and send suggestions to the NORIX developers:\n"
    "every report helps to make the program better.\n";

// A picture of the program folder, or an empty place when it is missing.
wxStaticBitmap *Picture(wxWindow *parent, const wxString &path) {
  wxBitmap bitmap;
  LoadPngBitmap(path, bitmap);
  return new wxStaticBitmap(parent, wxID_ANY, bitmap);
}

// A read-only text page; its lines are not wrapped, so a text shows as its
// file has it.
wxTextCtrl *Page(wxNotebook *book, const wxString &title, const wxFont &font, bool select) {
  wxTextCtrl *text = new wxTextCtrl(book, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                    wxDefaultSize, wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL);
  // An invalid font leaves the control with its default one.
  if (font.IsOk()) text->SetFont(font);
  book->AddPage(text, title, select);
  return text;
}

}  // namespace

// __DATE__ is the day this source file was compiled, so a build that recompiles only other files
// keeps the older date.
wxString AboutVersionText() {
  return wxString::Format("Ver. %s%s\n\nBuild date: %s\n", kVersion, kEdition, __DATE__) +
         kMakers;
}

// Luminance runs from 0 to 1 and the difference is signed: white on black gives 1 and is dark,
// black on white gives -1 and is not. Text less than 0.2 brighter than its background counts as
// light.
bool IsDarkAppearance(const wxColour &text, const wxColour &background) {
  return text.GetLuminance() - background.GetLuminance() > 0.2;
}

DlgAbout::DlgAbout(wxWindow *parent, wxWindowID id, const wxString &title, const wxPoint &pos,
                   const wxSize &size, long style, const wxString &name)
    : wxDialog(parent, id, title, pos, size, style, name) {
  const bool dark = IsDarkAppearance(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT),
                                     wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
  bannerPath = ToolPictureFolder(dark) + "banner.png";
  // File names are appended to this folder without a separator, so progvar has to end with one.
  const wxString program = wxString::FromUTF8(progvar);

  wxGridBagSizer *grid = new wxGridBagSizer(0, 0);
  // The logo spans both rows of the first column, beside the banner and the version text.
  grid->Add(Picture(this, program + "img/logo.png"), wxGBPosition(0, 0), wxGBSpan(2, 1),
            wxALIGN_CENTER | wxALL, 10);
  grid->Add(Picture(this, bannerPath), wxGBPosition(0, 1), wxGBSpan(1, 1), wxALIGN_CENTER);
  version = new wxStaticText(this, wxID_ANY, AboutVersionText(), wxDefaultPosition,
                             wxDefaultSize, wxALIGN_CENTER_HORIZONTAL);
  grid->Add(version, wxGBPosition(1, 1), wxGBSpan(1, 1), wxALIGN_CENTER);

  pages = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 150));
  const wxFont font = SettingsFont();
  licence = Page(pages, "License", font, true);
  credits = Page(pages, "Credits", font, false);
  {
    // A missing licence file leaves its page empty.
    wxLogNull quiet;
    // The log is silenced until this block ends, so a failed load brings up no message.
    const wxString path = program + "LICENSE";
    if (wxFileExists(path)) licence->LoadFile(path);
  }
  // Moving the caret to the start makes the page open at its first line.
  licence->SetInsertionPoint(0);
  credits->SetValue(kCredits);
  credits->SetInsertionPoint(0);

  wxBoxSizer *top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 0, wxEXPAND | wxALL, 20);
  // Proportion 1 gives the notebook the extra height when the dialog grows; the picture grid and
  // the button row keep theirs.
  top->Add(pages, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 20);
  top->Add(CreateButtonSizer(wxOK), 0, wxEXPAND | wxALL, 10);
  // This comes after the controls are filled, because it fits the dialog to their sizes and makes
  // that its minimum size. Centring then uses the final size.
  SetSizerAndFit(top);
  CentreOnScreen();
}

// Nothing is freed here: wxWidgets destroys child windows together with their parent.
DlgAbout::~DlgAbout() {}
