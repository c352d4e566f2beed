// The Preferences dialog of a main window: the program-wide settings of
// `defParam` (Rietveld program paths, text-area font, where a new file
// opens, animation, start-up bond search, hardware anti-aliasing, raster
// export factor, default isosurface level) and the undo depth.
//
// The dialog edits private copies loaded when it is built; only OK writes
// them back, applies what takes effect at once (the Output page's font, the
// 3D view's set-up) and saves the settings file.
#pragma once

#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/string.h>

class MainFrame;
class nxSpinCtrl;
class nxTextCtrl;
class wxCheckBox;
class wxRadioBox;
class wxStaticText;
class wxTextCtrl;

// Asks the OpenGL attribute list `list` for multisampling: when the list has
// no sample-buffers request, four entries (sample buffers 1, samples 4) and
// a new end are appended. The list is edited only within the 21 entries
// (twenty and the closing 0) that the settings file keeps, so a list too
// long for the request is left alone rather than cut at the next start.
// Returns true when the list was extended.
bool RequestMultisampling(int *list);

// True when `list` asks for multisampling within the entries the settings
// file keeps.
bool HasMultisampling(const int *list);

class DlgPrefs : public wxDialog {
 public:
  enum {
    ID_BROWSE_KELMOR = 0,
    ID_BROWSE_VIEWER = 1,
    ID_BROWSE_TEMPLATE = 2,
    ID_SELECT_FONT = 3,
    ID_STACKS_FACTOR = 8,
    ID_HISTORY = 14,
    ID_BOND_SEARCH = 17,
    ID_ANTIALIASING = 18,
    ID_OPEN_IN = 19,
    ID_ANIMATION_STEP = 20,
    ID_ANIMATION_INTERVAL = 21,
    ID_ISOSURFACE_PARAMETER = 22,
  };
  // Bounds of the ranged fields; a value outside them never reaches the
  // settings.
  static constexpr int kMinStacksFactor = 1, kMaxStacksFactor = 10000;
  static constexpr int kMinHistory = 1, kMaxHistory = 1000000;
  static constexpr int kMinInterval = 1, kMaxInterval = 3600000;

  DlgPrefs(MainFrame *parent, wxWindowID id, const wxString &title,
           const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
           long style = wxDEFAULT_DIALOG_STYLE, const wxString &name = "dialogBox");
  ~DlgPrefs() override;

  // Fills the working values from the settings, the Output page's font and
  // the undo depth.
  void LoadSettings();
  // Writes the working values and the fields read at OK back into the
  // settings, sets the Output page's font, edits the OpenGL attribute list
  // for the anti-aliasing box (with a note that it takes effect after a
  // restart) and sets the undo depth.
  void ApplySettings();

  // Makes `font` the text-area font the dialog will apply, as choosing it
  // in the font dialog does.
  void UseFont(const wxFont &font);

  void OnBrowse(wxCommandEvent &event);
  void OnSelectFont(wxCommandEvent &event);
  void OnStartupBondSearch(wxCommandEvent &event);
  void OnOK(wxCommandEvent &event);
  void OnCancel(wxCommandEvent &event);

  // The controls, for the window's own use and for tests.
  wxTextCtrl *kelmorPath = nullptr;
  wxTextCtrl *viewerPath = nullptr;
  wxTextCtrl *templatePath = nullptr;
  wxTextCtrl *fontText = nullptr;
  wxRadioBox *openIn = nullptr;
  nxTextCtrl *animationStep = nullptr;
  nxTextCtrl *animationInterval = nullptr;
  wxCheckBox *bondSearch = nullptr;
  wxCheckBox *antialiasing = nullptr;
  // Why the request above has no effect on this display; null when it has.
  wxStaticText *antialiasingNote = nullptr;
  nxSpinCtrl *stacksFactor = nullptr;
  nxTextCtrl *isoParameter = nullptr;
  nxSpinCtrl *history = nullptr;

 private:
  void BuildControls();
  // Takes what is typed but not yet committed in the numeric fields (the
  // focus may still be in one when OK is pressed), within their bounds.
  void CommitFields();

  MainFrame *frame_;
  wxFont font_;
  wxString faceName_;
  int pointSize_ = 0;
  // A stored name that the toolkit cannot show (bytes of another encoding)
  // must not be lost by OK: a face or path the user left alone keeps its
  // stored bytes.
  bool fontChosen_ = false;
  wxString shownPaths_[3];
  // Working values.
  int stacksFactor_ = 1;
  float carried_ = 0.0f;  // a further setting without a control, written back as read
  int startupBondSearch_ = 0;
  int history_ = 1;
  int animationInterval_ = 1;
  float animationStep_ = 0.0f;
  float isoParameter_ = 0.0f;

  wxDECLARE_EVENT_TABLE();
};
