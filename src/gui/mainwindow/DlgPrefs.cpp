/*
 * Implements the preferences dialog and the two functions that read and extend the OpenGL
 * attribute list. The constructor copies the stored settings into members and then builds the
 * controls, whose number fields are bound to those members by address, so loading has to come
 * before building. While the user edits, only members and fields change. OK brings the members up
 * to date, writes them to defParam, the attribute list and Document::max_history, refreshes the
 * canvas and saves; Cancel ends the dialog without writing anything.
 */
#include "gui/mainwindow/DlgPrefs.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/fontdlg.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/render/GLContext.h"
#include "gui/view/MainFrame.h"
#include "gui/start/Startup.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/controls/nxSpinCtrl.h"
#include "gui/controls/nxTextCtrl.h"
#include "gui/common/stdwrap.h"

namespace {

// The part of the attribute list that the settings file keeps: twenty
// entries and the closing 0. A request written past it would be lost at
// the next start, so the list is only ever edited within it.
const int kKeptAttribs = 21;

const char *const kRasterTip =
    "Raster image resolution (No. of stacks/slices)\n"
    "    = Screen resolution X image scale X increasing factor";
const char *const kIsoTip =
    "Default isosurface level is calculated as average(|rho|) + n X simga(|rho|). ";

const char *const kAntialiasOn =
    "Anti aliasing will be enabled after restarting\n the program if it is supported by hardware.";
const char *const kAntialiasOff = "Anti aliasing setting will be applied\nafter restarting the program.";
const char *const kAntialiasUnavailable =
    "This display offers no multisampled OpenGL form:\n"
    "the 3D view is drawn without hardware anti aliasing.";

// Converts through the encoding of the current locale, the reverse of Wide below. A character that
// this encoding lacks cannot make the round trip, so text should pass through here only when it
// has to.
std::string Narrow(const wxString &text) { return std::string(text.mb_str(wxConvLibc)); }
wxString Wide(const std::string &text) { return wxString(text.c_str(), wxConvLibc); }

// A path field's text replaces the setting only when the user changed it.
void TakePath(std::string &setting, const wxString &text, const wxString &shown) {
  // The comparison is with the text first put into the field, not with the setting. A stored path
  // that does not decode exactly in the current locale would otherwise be rewritten just by
  // pressing OK.
  if (text != shown) setting = Narrow(text);
}

// Serves both the first display and a later choice, so the field keeps one form, for example
// "Sans, Size: 10".
wxString FontText(const wxString &face, int size) {
  return wxString::Format("%s, Size: %d", face, size);
}

}  // namespace

// The search can stop at the closing 0 as well as at the key, so the entry found is compared with
// the key; a negative index means that neither lies within the kept part. A null list counts as
// having no request.
bool HasMultisampling(const int *list) {
  if (!list) return false;
  const int k = FindGLAttribute(list, kGLSampleBuffers, kKeptAttribs);
  return k >= 0 && list[k] == kGLSampleBuffers;
}

// Writes the request over the closing 0 and returns true only if the list changed. ApplySettings
// announces a restart on that result, so a null list, a request already present, a missing end and
// a lack of room all return false and leave the list untouched.
bool RequestMultisampling(int *list) {
  if (!list) return false;
  const int k = FindGLAttribute(list, kGLSampleBuffers, kKeptAttribs);
  // Already asked for, or no end found within the room.
  if (k < 0 || list[k] != 0) return false;
  // The last 0 belongs to the request: the first key overwrites the old end of the list, so a new
  // end has to be written with it.
  const int request[] = {kGLSampleBuffers, 1, 18 /* samples */, 4, 0};
  const int n = static_cast<int>(sizeof request / sizeof request[0]);
  // Here n is 5 and 21 entries are kept. An end at index 16 still fits, since 16 + 5 = 21 puts the
  // new 0 at index 20, the last kept entry; an end at index 17 would need 22 and is refused.
  if (k + n > kKeptAttribs) return false;
  std::copy(request, request + n, list + k);
  return true;
}

// The Browse buttons share one handler that tells them apart by identifier. OK and Cancel replace
// wxDialog's own handling, so no validator or automatic data transfer runs and OnOK has to collect
// the values itself.
wxBEGIN_EVENT_TABLE(DlgPrefs, wxDialog)
  EVT_BUTTON(DlgPrefs::ID_BROWSE_KELMOR, DlgPrefs::OnBrowse)
  EVT_BUTTON(DlgPrefs::ID_BROWSE_VIEWER, DlgPrefs::OnBrowse)
  EVT_BUTTON(DlgPrefs::ID_BROWSE_TEMPLATE, DlgPrefs::OnBrowse)
  EVT_BUTTON(DlgPrefs::ID_SELECT_FONT, DlgPrefs::OnSelectFont)
  EVT_CHECKBOX(DlgPrefs::ID_BOND_SEARCH, DlgPrefs::OnStartupBondSearch)
  EVT_BUTTON(wxID_CANCEL, DlgPrefs::OnCancel)
  EVT_BUTTON(wxID_OK, DlgPrefs::OnOK)
wxEND_EVENT_TABLE()

DlgPrefs::DlgPrefs(MainFrame *parent, wxWindowID id, const wxString &title, const wxPoint &pos,
                   const wxSize &size, long style, const wxString &name)
    : wxDialog(parent, id, title, pos, size, style, name), frame_(parent) {
  LoadSettings();
  BuildControls();
  // Needs the sizer that BuildControls installs as its last step. It fits the dialog to its
  // contents and makes that the minimum size, so centring follows once the size is known.
  GetSizer()->SetSizeHints(this);
  CentreOnParent();
}

DlgPrefs::~DlgPrefs() {}

void DlgPrefs::LoadSettings() {
  // Without a frame or an output control font_ keeps its initial state, which is why ApplySettings
  // tests IsOk before using it.
  if (frame_ && frame_->GetOutputText()) font_ = frame_->GetOutputText()->GetFont();
  // The face name is held as UTF-8, unlike the paths, which go through the locale's encoding.
  faceName_ = wxString::FromUTF8(defParam.fontFace_);
  pointSize_ = defParam.fontSize_;
  stacksFactor_ = defParam.stacksFactor_;
  // No control of this dialog edits this value; ApplySettings writes it back as it was read.
  carried_ = defParam.bondLengthDefault_;
  startupBondSearch_ = defParam.startupBondSearch_;
  animationInterval_ = defParam.animationInterval_;
  animationStep_ = defParam.animationStep_;
  isoParameter_ = defParam.isoLevelParam_;
  // The minimum is taken in unsigned long, before the cast, so a very large stored depth becomes
  // kMaxHistory and cannot turn into a negative int.
  history_ = static_cast<int>(std::min<unsigned long>(Document::max_history, kMaxHistory));
}

// Controls of a framed group are children of its static box, so box must be reassigned before the
// first control of the next group is made. The radio box and the closing buttons are children of
// the dialog itself.
void DlgPrefs::BuildControls() {
  // A width unit that follows the dialog's font, rounded to the nearest pixel: a character height
  // of 16 gives 12.32 + 0.5, floored to 12, so narrow is 48 and wide 96 pixels.
  const int unit = static_cast<int>(std::floor(GetCharHeight() * 0.77 + 0.5));
  const wxSize narrow(4 * unit, -1), wide(8 * unit, -1);
  wxBoxSizer *top = new wxBoxSizer(wxVERTICAL);

  // The Rietveld program, the pattern viewer and the input template.
  wxStaticBoxSizer *programs = new wxStaticBoxSizer(wxVERTICAL, this, "Settings for KELMOR");
  wxFlexGridSizer *grid = new wxFlexGridSizer(3, 4, 4);
  grid->AddGrowableCol(1);
  // Each row refers to its setting and holds the address of the member pointer to fill, so one
  // loop can build the rows and still leave every text control in its own member.
  struct PathRow {
    const char *label;
    const std::string &value;
    int button;
    wxTextCtrl **field;
  };
  const PathRow rows[] = {
      {"KELMOR: ", defParam.kelmorPath_, ID_BROWSE_KELMOR, &kelmorPath},
      {"VIEWER: ", defParam.viewerPath_, ID_BROWSE_VIEWER, &viewerPath},
      {"Template (*.ins): ", defParam.templatePath_, ID_BROWSE_TEMPLATE, &templatePath},
  };
  wxWindow *box = programs->GetStaticBox();
  for (const PathRow &row : rows) {
    grid->Add(new wxStaticText(box, wxID_ANY, row.label), 0, wxALIGN_CENTER_VERTICAL);
    // Remembers the text exactly as displayed, under the button's identifier; ApplySettings looks
    // it up there to find out whether the user edited the path.
    shownPaths_[row.button] = Wide(row.value);
    *row.field = new wxTextCtrl(box, wxID_ANY, shownPaths_[row.button], wxDefaultPosition,
                                wxSize(30 * unit, -1));
    grid->Add(*row.field, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxButton(box, row.button, "Browse..."), 0, wxALIGN_CENTER_VERTICAL);
  }
  programs->Add(grid, 1, wxEXPAND | wxALL, 4);
  top->Add(programs, 0, wxEXPAND | wxALL, 5);

  // The text-area font.
  wxStaticBoxSizer *fontBox = new wxStaticBoxSizer(wxHORIZONTAL, this, "Font for Text Area");
  box = fontBox->GetStaticBox();
  fontText = new wxTextCtrl(box, wxID_ANY, FontText(faceName_, pointSize_), wxDefaultPosition,
                            wxDefaultSize, wxTE_READONLY);
  fontBox->Add(fontText, 1, wxEXPAND | wxALL, 4);
  fontBox->Add(new wxButton(box, ID_SELECT_FONT, "Select..."), 0, wxALL, 4);
  top->Add(fontBox, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

  // Where a newly opened file goes.
  const wxString places[] = {"New tab", "Current tab"};
  openIn = new wxRadioBox(this, ID_OPEN_IN, "Open a new file in", wxDefaultPosition,
                          wxDefaultSize, 2, places, 1, wxRA_SPECIFY_COLS);
  // Selection 1 is the second entry, "Current tab". ApplySettings relies on the same order when it
  // turns the selection back into the flag.
  openIn->SetSelection((defParam.windowFlags_ & DefaultParam::OPEN_IN_CURRENT_TAB) ? 1 : 0);
  top->Add(openIn, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

  // Animation of the 3D view.
  wxStaticBoxSizer *animation = new wxStaticBoxSizer(wxHORIZONTAL, this, "Animation");
  box = animation->GetStaticBox();
  animation->Add(new wxStaticText(box, wxID_ANY, "Step (deg./frame): "), 0,
                 wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  // Bound to the member by address: after CommitFields has made the field parse its text,
  // animationStep_ holds the number.
  animationStep = new nxTextCtrl(box, ID_ANIMATION_STEP, &animationStep_, 1, wxDefaultPosition,
                                 narrow);
  animation->Add(animationStep, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  animation->Add(new wxStaticText(box, wxID_ANY, "Interval (ms): "), 0,
                 wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
  animationInterval = new nxTextCtrl(box, ID_ANIMATION_INTERVAL, &animationInterval_,
                                     wxDefaultPosition, narrow);
  animation->Add(animationInterval, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  top->Add(animation, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

  // Start-up bond search and hardware anti-aliasing.
  wxStaticBoxSizer *checks = new wxStaticBoxSizer(wxVERTICAL, this, wxEmptyString);
  box = checks->GetStaticBox();
  bondSearch = new wxCheckBox(box, ID_BOND_SEARCH, "Start-up search for bonds");
  bondSearch->SetValue(startupBondSearch_ != 0);
  checks->Add(bondSearch, 0, wxALL, 4);
  antialiasing = new wxCheckBox(box, ID_ANTIALIASING, "Enable hardware anti aliasing");
  // Shows what the list requests, which can differ from what the running 3D view was given.
  antialiasing->SetValue(HasMultisampling(GLContext::gl_attrib));
  checks->Add(antialiasing, 0, wxLEFT | wxRIGHT | wxBOTTOM, 4);
  // A display without any multisampled form cannot be asked: the box is
  // disabled (and keeps the request, if any, for another display). Asked
  // for, but the display gave the 3D view no sample buffers: the same note.
  const bool offered = DisplayOffersMultisampling();
  // A disabled box keeps its tick, so on OK it agrees with the list and neither branch in
  // ApplySettings alters the request.
  if (!offered) antialiasing->Disable();
  if (!offered || (antialiasing->GetValue() && DisplaySampleBuffers == 0)) {
    antialiasingNote = new wxStaticText(box, wxID_ANY, kAntialiasUnavailable);
    checks->Add(antialiasingNote, 0, wxLEFT | wxRIGHT | wxBOTTOM, 4);
  }
  top->Add(checks, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

  // Detail of the raster export of stacks and slices.
  wxStaticBoxSizer *raster =
      new wxStaticBoxSizer(wxHORIZONTAL, this, "A setting for raster image export");
  box = raster->GetStaticBox();
  wxStaticText *rasterLabel = new wxStaticText(box, wxID_ANY, "Increasing factor for stacks/slices: ");
  rasterLabel->SetToolTip(kRasterTip);
  raster->Add(rasterLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  stacksFactor = new nxSpinCtrl(box, ID_STACKS_FACTOR, &stacksFactor_, wxDefaultPosition, narrow,
                                wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, kMinStacksFactor,
                                kMaxStacksFactor);
  stacksFactor->SetToolTip(kRasterTip);
  raster->Add(stacksFactor, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  top->Add(raster, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

  // Parameter of the default isosurface level.
  wxStaticBoxSizer *iso = new wxStaticBoxSizer(wxHORIZONTAL, this, "Default isosurface level");
  box = iso->GetStaticBox();
  wxStaticText *isoLabel = new wxStaticText(box, wxID_ANY, "Parameter (n): ");
  isoLabel->SetToolTip(kIsoTip);
  iso->Add(isoLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  isoParameter = new nxTextCtrl(box, ID_ISOSURFACE_PARAMETER, &isoParameter_, -1,
                                wxDefaultPosition, narrow);
  isoParameter->SetToolTip(kIsoTip);
  iso->Add(isoParameter, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  top->Add(iso, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

  // Depth of the undo history.
  wxStaticBoxSizer *historyBox = new wxStaticBoxSizer(wxHORIZONTAL, this, "History level");
  box = historyBox->GetStaticBox();
  historyBox->Add(new wxStaticText(box, wxID_ANY, "Max. number of history: "), 0,
                  wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  history = new nxSpinCtrl(box, ID_HISTORY, &history_, wxDefaultPosition, wide,
                           wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, kMinHistory, kMaxHistory);
  historyBox->Add(history, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  top->Add(historyBox, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

  // Puts the buttons in the order usual on the platform. It does so in Realize, so both have to be
  // added before that call.
  wxStdDialogButtonSizer *buttons = new wxStdDialogButtonSizer();
  wxButton *ok = new wxButton(this, wxID_OK, "OK");
  ok->SetDefault();
  buttons->AddButton(ok);
  buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
  buttons->Realize();
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
  SetSizer(top);
}

// Keeps the font and marks it as chosen, which is what lets ApplySettings store a new face name.
// An invalid font is ignored and leaves the earlier state as it was.
void DlgPrefs::UseFont(const wxFont &font) {
  if (!font.IsOk()) return;
  font_ = font;
  fontChosen_ = true;
  faceName_ = font.GetFaceName();
  pointSize_ = font.GetPointSize();
  fontText->SetValue(FontText(faceName_, pointSize_));
}

// Has to run before the members are stored, so that a number typed just before OK counts as well.
void DlgPrefs::CommitFields() {
  for (nxTextCtrl *field : {animationStep, animationInterval, isoParameter}) field->ParseNumber();
  // The spin fields give their text's value, within their range.
  stacksFactor_ = stacksFactor->GetValue();
  history_ = history->GetValue();
  stacksFactor_ = std::clamp(stacksFactor_, kMinStacksFactor, kMaxStacksFactor);
  history_ = std::clamp(history_, kMinHistory, kMaxHistory);
  // An interval outside the limits is moved to the nearer one, and through the field, so that the
  // display is corrected too; one within the limits is left alone.
  if (animationInterval_ < kMinInterval || animationInterval_ > kMaxInterval)
    animationInterval->SetNumber(std::clamp(animationInterval_, kMinInterval, kMaxInterval));
}

void DlgPrefs::ApplySettings() {
  CommitFields();
  DefaultParam &d = defParam;
  // The stored face name stays as it is until a font has been picked in this dialog. The size is
  // written either way, but without a choice it is the value that was loaded.
  if (fontChosen_) d.fontFace_ = std::string(faceName_.utf8_str());
  d.fontSize_ = pointSize_;
  if (frame_ && frame_->GetOutputText() && font_.IsOk()) frame_->GetOutputText()->SetFont(font_);

  // Only this bit of windowFlags_ is set or cleared; the others keep their state.
  if (openIn->GetSelection() == 1) d.windowFlags_ |= DefaultParam::OPEN_IN_CURRENT_TAB;
  else d.windowFlags_ &= ~DefaultParam::OPEN_IN_CURRENT_TAB;

  d.stacksFactor_ = stacksFactor_;
  d.bondLengthDefault_ = carried_;
  d.startupBondSearch_ = startupBondSearch_;
  d.animationInterval_ = animationInterval_;
  d.animationStep_ = animationStep_;
  d.isoLevelParam_ = isoParameter_;

  TakePath(d.kelmorPath_, kelmorPath->GetValue(), shownPaths_[ID_BROWSE_KELMOR]);
  TakePath(d.viewerPath_, viewerPath->GetValue(), shownPaths_[ID_BROWSE_VIEWER]);
  TakePath(d.templatePath_, templatePath->GetValue(), shownPaths_[ID_BROWSE_TEMPLATE]);

  // The 3D views keep the form they were made with: the list is what the
  // next start asks for.
  int *list = GLContext::gl_attrib;
  // A message appears only when the list really changes: a request already present makes
  // RequestMultisampling return false, and an unticked box without a request fails the second
  // test.
  if (antialiasing->GetValue()) {
    if (RequestMultisampling(list))
      wxMessageBox(kAntialiasOn, ProgramCaption("Information"), wxOK | wxICON_INFORMATION, this);
  } else if (HasMultisampling(list)) {
    DropSampleBuffers(list);
    wxMessageBox(kAntialiasOff, ProgramCaption("Information"), wxOK | wxICON_INFORMATION, this);
  }

  // Lives outside defParam and is therefore written back separately, after CommitFields has held
  // it between kMinHistory and kMaxHistory.
  Document::max_history = static_cast<unsigned long>(history_);
}

// Puts the chosen path into the text field only. The setting changes later, when OK leads to
// TakePath, so Cancel still discards the choice.
void DlgPrefs::OnBrowse(wxCommandEvent &event) {
  const std::string *stored = nullptr;
  wxTextCtrl *field = nullptr;
  wxString filter = "*|*";
  switch (event.GetId()) {
    case ID_BROWSE_KELMOR: stored = &defParam.kelmorPath_; field = kelmorPath; break;
    case ID_BROWSE_VIEWER: stored = &defParam.viewerPath_; field = viewerPath; break;
    case ID_BROWSE_TEMPLATE:
      stored = &defParam.templatePath_;
      field = templatePath;
      filter = "KELMOR input file (*.ins)|*.ins";
      break;
    default: return;
  }
  // The dialog starts where the stored file is, whatever the field shows.
  const wxString folder = wxFileName(Wide(*stored)).GetPath();
  wxFileDialog dialog(this, "Open", folder, wxEmptyString, filter, wxFD_OPEN, wxDefaultPosition,
                      wxDefaultSize, "filedlg");
  if (dialog.ShowModal() != wxID_OK) return;
  const wxString path = dialog.GetPath();
  // A path that cannot be read leaves the field unchanged, without a message.
  if (wxFileName::IsFileReadable(path)) field->SetValue(path);
}

// Starts from the font last chosen here, or else the one in the output area, because UseFont keeps
// font_ up to date.
void DlgPrefs::OnSelectFont(wxCommandEvent &) {
  wxFontData data;
  data.SetInitialFont(font_);
  wxFontDialog dialog(this, data);
  if (dialog.ShowModal() != wxID_OK) return;
  UseFont(dialog.GetFontData().GetChosenFont());
}

void DlgPrefs::OnStartupBondSearch(wxCommandEvent &event) {
  startupBondSearch_ = event.IsChecked() ? 1 : 0;
}

// Applies the settings before the canvas is set up again and the file is written, since both come
// after the new values. A failed save is reported, yet the dialog still closes with wxID_OK.
void DlgPrefs::OnOK(wxCommandEvent &) {
  ApplySettings();
  if (frame_ && frame_->GetCanvas()) frame_->GetCanvas()->SetupView();
  // Saved now as well as at exit, so that the choice outlives a crash. A
  // failure keeps the old file and the settings stay in effect for this run.
  if (!Document::save_default_pref())
    wxMessageBox(wxString::Format("The settings could not be saved to %s.\n"
                                  "They stay in effect until the program ends.",
                                  Wide(prefdir + "NORIX.ini")),
                 "Preferences", wxOK | wxICON_ERROR, this);
  EndModal(wxID_OK);
}

void DlgPrefs::OnCancel(wxCommandEvent &) { EndModal(wxID_CANCEL); }
