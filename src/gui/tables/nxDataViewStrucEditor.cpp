#include "gui/tables/nxDataViewStrucEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "core/document/ReadFile.h"
#include "core/model/IsoNotGiven.h"
#include "core/util/IO.h"
#include "gui/common/SettingsFont.h"
#include "gui/controls/DlgPeriodicTable.h"
#include "gui/common/Events.h"
#include "gui/common/OpenWildcard.h"
#include "gui/tables/SelectDataToRead.h"
#include "gui/common/PathText.h"
#include "gui/tables/nxSortComparators.h"
#include "gui/controls/nxTextCtrl.h"

wxBEGIN_EVENT_TABLE(nxDataViewStrucEditor, nxDataViewEditList)
  EVT_BUTTON(nxDataViewStrucEditor::ID_SYMBOL_BUTTON, nxDataViewStrucEditor::OnSymbolButton)
  EVT_CHOICE(wxID_ANY, nxDataViewStrucEditor::OnAdpKind)
  EVT_COMMAND(wxID_ANY, ValueChangedEvent, nxDataViewStrucEditor::OnValueChanged)
  EVT_CHECKBOX(nxDataViewStrucEditor::ID_LINK, nxDataViewStrucEditor::OnLink)
  EVT_BUTTON(nxDataViewStrucEditor::ID_REMOVE_DUPLICATES,
             nxDataViewStrucEditor::OnRemoveDuplicates)
wxEND_EVENT_TABLE()

namespace {

// The smallest threshold of the duplicate search, in angstrom.
const float kMinThreshold = 1e-6f;
// A typed symbol keeps this many characters; a label keeps what the site
// holds (SetTypedLabel).
const size_t kSymbolChars = 2;

// Digits of a numeric field: "%g", or nothing shown.
const int kShowsG = -1;
const int kShowsNothing = -2;
// The table's text of an isotropic value that the file did not give.
const char *const kUnknownText = "?";

const char *const kUijLabels[6] = {"U11: ", "U22: ", "U33: ", "U12: ", "U13: ", "U23: "};
const char *const kBetaLabels[6] = {"beta11: ", "beta22: ", "beta33: ",
                                    "beta12: ", "beta13: ", "beta23: "};

// Every value of `from` into `to`, which keeps its reference count and its
// own coordinate storage.
void AssignSite(XSite &to, const XSite &from) {
  if (&to == &from) return;
  for (int i = 0; i < 3; i++) {
    to.xyz_[i] = from.xyz_[i];
    to.xyzEsd_[i] = from.xyzEsd_[i];
  }
  to.occupancy_ = from.occupancy_;
  to.isoDisp_ = from.isoDisp_;
  std::memcpy(to.aniso_, from.aniso_, sizeof to.aniso_);
  std::memcpy(to.symbol_, from.symbol_, sizeof to.symbol_);
  std::memcpy(to.label_, from.label_, sizeof to.label_);
  to.flags_ = from.flags_;
  to.arrowIds_ = from.arrowIds_;
  to.siteOps_ = from.siteOps_;
  to.adpConstraint_ = from.adpConstraint_;
  to.charge_ = from.charge_;
  to.radius_ = from.radius_;
  to.nextShared_ = from.nextShared_;
  to.maxCoordination_ = from.maxCoordination_;
  to.multiplicity_ = from.multiplicity_;
  std::memcpy(to.siteSymmetry_, from.siteSymmetry_, sizeof to.siteSymmetry_);
  to.wyckoff_ = from.wyckoff_;
  std::memcpy(to.colour_, from.colour_, sizeof to.colour_);
  std::memcpy(to.polyColour_, from.polyColour_, sizeof to.polyColour_);
  to.atomType_ = from.atomType_;
  to.id_ = from.id_;
}

// The first `n` characters of `text` as UTF-8.
std::string Head(const wxString &text, size_t n) {
  return std::string(text.Left(n).utf8_str());
}

// Gives the site the label the user typed, in the table or in the label
// field. The site holds what a label read from a file holds, cut where
// XSite::SetLabel cuts it (between two characters); a label that did not
// fit is cut and the output page says so, as it does for a file's labels.
void SetTypedLabel(XSite &site, const wxString &text) {
  const std::string typed(text.utf8_str());
  site.SetLabel(typed.c_str());
  if (!(site.flags_ & XSite::LABEL_CUT)) return;
  site.flags_ = static_cast<unsigned short>(site.flags_ & ~XSite::LABEL_CUT);
  IO::Printf("The site label %s is longer than the %d characters a label holds and was cut to: %s.\n",
             typed.c_str(), static_cast<int>(XSite::LABEL_LEN), site.label_);
}

// A changed element symbol makes the next atom-type update give the site
// the radius and colours of its new element.
void SetSiteSymbol(XSite &site, const std::string &symbol) {
  const std::string before = site.symbol_;
  site.SetSymbol(symbol.c_str());
  if (before != site.symbol_) site.flags_ &= ~XSite::OWN_LOOK;
}

// A cell text as a number: what C's "%lf" reads from its start (leading
// blanks skipped, the rest ignored). Numbers that are not finite as floats
// ("nan", "inf", 1e99) are no coordinates, occupancies or displacements.
bool ReadCellNumber(const wxString &text, float &out) {
  double value = 0;
  if (std::sscanf(text.utf8_str(), "%lf", &value) != 1) return false;
  const float f = static_cast<float>(value);
  if (!std::isfinite(f)) return false;
  out = f;
  return true;
}

// "?" or "." (blanks aside): how the table shows, and a CIF file writes, a
// displacement value that nobody gave.
bool IsUnknownMark(const wxString &text) {
  wxString t = text;
  t.Trim(true).Trim(false);
  return t == kUnknownText || t == ".";
}

// Makes the site's isotropic value one nobody gave, as a "?" read from a
// file does: marked, and holding the stand-in it is drawn and scatters with.
void MarkIsoUnknown(XSite &site, const Crystal *phase) {
  site.flags_ |= kSiteIsoNotGiven;
  site.isoDisp_ = IsoStandIn(phase ? phase->isoIsB_ : 0);
}

wxStaticText *Label(wxWindow *parent, const char *text) {
  return new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize,
                          wxALIGN_RIGHT, "staticText");
}

}  // namespace

const nxListCallbacks nxDataViewStrucEditor::kCallbacks = {
    nxDataViewStrucEditor::GetSiteValue, nxDataViewStrucEditor::SetSiteValue,
    nxDataViewStrucEditor::SortSites, nullptr};

std::function<void(Scene &)> &nxDataViewStrucEditor::PhaseChooser() {
  static std::function<void(Scene &)> chooser;
  return chooser;
}

std::function<wxString(const wxString &)> &nxDataViewStrucEditor::FileAsker() {
  static std::function<wxString(const wxString &)> asker;
  return asker;
}

std::function<float(wxWindow *)> &nxDataViewStrucEditor::ThresholdAsker() {
  static std::function<float(wxWindow *)> asker;
  return asker;
}

nxDataViewStrucEditor::nxDataViewStrucEditor(wxWindow *parent, wxWindowID id,
                                             const nxListCallbacks *callbacks, XSite *editSite,
                                             VectorBase *sites, Crystal *phase, Scene *scene)
    : nxDataViewEditList(parent, id, callbacks, editSite, sites, phase),
      scene_(scene),
      editSite_(editSite) {
  editSite_->SetSymbol("XX");
  editSite_->SetLabel("XX");
  const int W = GetCharWidth();
  wxBoxSizer *main = new wxBoxSizer(wxVERTICAL);

  // The phase's displacement kinds.
  wxBoxSizer *kinds = new wxBoxSizer(wxHORIZONTAL);
  heading_ = new wxStaticText(this, wxID_ANY, "Atomic displacement parameter");
  kinds->Add(heading_, 0, wxALL | wxALIGN_CENTRE_VERTICAL, 5);
  kinds->AddSpacer(10);
  anisoText_ = new wxStaticText(this, wxID_ANY, "Anisotropic: ");
  kinds->Add(anisoText_, 0, wxTOP | wxBOTTOM | wxLEFT | wxALIGN_CENTRE_VERTICAL, 5);
  const wxString anisoItems[] = {"None", "U", "beta"};
  anisoChoice_ = new wxChoice(this, ID_ANISO_KIND, wxDefaultPosition, wxDefaultSize, 3,
                              anisoItems);
  kinds->Add(anisoChoice_, 0, wxTOP | wxBOTTOM | wxRIGHT | wxALIGN_CENTRE_VERTICAL, 5);
  kinds->AddSpacer(10);
  isoText_ = new wxStaticText(this, wxID_ANY, "Isotropic: ");
  kinds->Add(isoText_, 0, wxTOP | wxBOTTOM | wxLEFT | wxALIGN_CENTRE_VERTICAL, 5);
  const wxString isoItems[] = {"U", "B"};
  isoChoice_ = new wxChoice(this, ID_ISO_KIND, wxDefaultPosition, wxDefaultSize, 2, isoItems);
  kinds->Add(isoChoice_, 0, wxTOP | wxBOTTOM | wxRIGHT | wxALIGN_CENTRE_VERTICAL, 5);
  main->Add(kinds, 0, wxALIGN_CENTRE_HORIZONTAL | wxLEFT | wxRIGHT, 15);

  // The details of the selected site.
  grid_ = new wxGridBagSizer(2, 0);
  const int labelFlags = wxALIGN_RIGHT | wxALIGN_CENTRE_VERTICAL | wxLEFT;
  const int fieldFlags = wxALIGN_CENTRE_VERTICAL | wxLEFT;
  auto number = [&](float *value, int digits, int width) {
    return new nxTextCtrl(this, ID_DETAIL, value, digits, wxDefaultPosition, wxSize(width * W, -1),
                          wxTE_PROCESS_ENTER);
  };
  auto pair = [&](wxStaticText *label, wxWindow *field, int row, int col, int border) {
    grid_->Add(label, wxGBPosition(row, col), wxDefaultSpan, labelFlags, border);
    grid_->Add(field, wxGBPosition(row, col + 1), wxDefaultSpan, fieldFlags, 1);
  };

  numberLabel_ = Label(this, "No.:");
  numberField_ = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(8 * W, -1),
                                wxTE_READONLY);
  pair(numberLabel_, numberField_, 0, 0, 5);
  wxBoxSizer *symbolBox = new wxBoxSizer(wxHORIZONTAL);
  symbolButton_ = new wxButton(this, ID_SYMBOL_BUTTON, "Symbol...", wxDefaultPosition,
                               wxDefaultSize, wxBU_EXACTFIT);
  symbolField_ = new nxTextCtrlT(this, ID_SYMBOL, "", wxDefaultPosition, wxSize(5 * W, -1),
                                 wxTE_PROCESS_ENTER);
  symbolBox->Add(symbolButton_, 0, wxALIGN_CENTRE_VERTICAL);
  symbolBox->Add(symbolField_, 0, wxALIGN_CENTRE_VERTICAL | wxLEFT, 1);
  grid_->Add(symbolBox, wxGBPosition(0, 2), wxGBSpan(1, 2), fieldFlags, 10);
  labelLabel_ = Label(this, "Label: ");
  labelField_ = new nxTextCtrlT(this, ID_LABEL, "", wxDefaultPosition, wxSize(9 * W, -1),
                                wxTE_PROCESS_ENTER);
  pair(labelLabel_, labelField_, 0, 4, 10);
  wxBoxSizer *chargeBox = new wxBoxSizer(wxHORIZONTAL);
  chargeLabel_ = Label(this, "Charge: ");
  chargeField_ = number(&editSite_->charge_, -1, 5);
  chargeBox->Add(chargeLabel_, 0, wxALIGN_CENTRE_VERTICAL);
  chargeBox->Add(chargeField_, 0, wxALIGN_CENTRE_VERTICAL | wxLEFT, 1);
  grid_->Add(chargeBox, wxGBPosition(0, 6), wxGBSpan(1, 2), fieldFlags, 15);

  const char *const xyzTexts[3] = {"x: ", "y: ", "z: "};
  const char *const suTexts[3] = {" s.u.(x): ", " s.u.(y): ", " s.u.(z): "};
  for (int i = 0; i < 3; i++) {
    xyzLabels_[i] = Label(this, xyzTexts[i]);
    xyzFields_[i] = number(&editSite_->xyz_[i], 6, 9);
    pair(xyzLabels_[i], xyzFields_[i], 1, 2 * i, i == 0 ? 5 : 15);
    suLabels_[i] = Label(this, suTexts[i]);
    suFields_[i] = number(&editSite_->xyzEsd_[i], 6, 9);
    pair(suLabels_[i], suFields_[i], 2, 2 * i, i == 0 ? 15 : 20);
  }
  occLabel_ = Label(this, "Occ.: ");
  occField_ = number(&editSite_->occupancy_, -1, 9);
  pair(occLabel_, occField_, 1, 6, 15);
  isoLabel_ = Label(this, "U: ");
  isoField_ = number(&editSite_->isoDisp_, -1, 9);
  pair(isoLabel_, isoField_, 2, 6, 15);
  for (int k = 0; k < 6; k++) {
    tensorLabels_[k] = Label(this, kUijLabels[k]);
    tensorFields_[k] = number(&editSite_->aniso_[k], 6, 9);
    pair(tensorLabels_[k], tensorFields_[k], 3 + k / 3, 2 * (k % 3), k % 3 == 0 ? 5 : 15);
  }
  main->Add(grid_, 0, wxALIGN_CENTRE_HORIZONTAL, 0);

  // The table with "New", "Delete" and "Clear".
  CreateListControls(id, main);
  CreateModel(callbacks, COLUMN_COUNT);
  ctrl_->SetFont(SettingsFont(10));
  const int cw = std::max(W, ctrl_->GetCharWidth());
  const struct {
    const char *title;
    int width;
  } columns[COLUMN_COUNT] = {{"No.", 5}, {"Atom", 6}, {"Label", 8}, {"x", 10},
                             {"y", 10},  {"z", 10},   {"Occ.", 8},  {"U", 10}};
  for (unsigned c = 0; c < COLUMN_COUNT; c++)
    ctrl_->AppendTextColumn(columns[c].title, c,
                            c == 0 ? wxDATAVIEW_CELL_INERT : wxDATAVIEW_CELL_EDITABLE,
                            columns[c].width * cw, wxALIGN_LEFT,
                            c == 0 ? wxDATAVIEW_COL_RESIZABLE
                                   : wxDATAVIEW_COL_RESIZABLE | wxDATAVIEW_COL_SORTABLE);
  ctrl_->SetMinSize(wxSize(69 * cw, -1));
  // A linked phase's sites are read-only here, the Delete key included.
  ctrl_->Bind(wxEVT_CHAR, [this](wxKeyEvent &event) {
    const Crystal *p = GetPhase();
    if (event.GetKeyCode() == WXK_DELETE && p && !p->importPath_.empty()) return;
    event.Skip();
  });

  // The imported file and the link to it.
  wxBoxSizer *pathRow = new wxBoxSizer(wxHORIZONTAL);
  pathField_ = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                              wxTE_READONLY);
  pathRow->Add(pathField_, 1, wxLEFT | wxRIGHT | wxALIGN_CENTRE_VERTICAL, 5);
  importButton_ = new wxButton(this, ID_IMPORT, "Import...");
  pathRow->Add(importButton_, 0, wxTOP | wxBOTTOM | wxRIGHT, 3);
  main->Add(pathRow, 0, wxEXPAND | wxRIGHT, 2);
  wxBoxSizer *linkRow = new wxBoxSizer(wxHORIZONTAL);
  linkBox_ = new wxCheckBox(this, ID_LINK, "Link");
  linkRow->Add(linkBox_, 1, wxLEFT | wxRIGHT | wxALIGN_CENTRE_VERTICAL, 5);
  removeButton_ = new wxButton(this, ID_REMOVE_DUPLICATES, "Remove duplicate atoms");
  linkRow->Add(removeButton_, 0, wxALL, 5);
  main->Add(linkRow, 0, wxEXPAND);

  // Alt+Enter, Alt+Up and Alt+Down in any detail field; the symbol and
  // label fields commit their text when they lose the focus.
  wxWindow *keyed[] = {xyzFields_[0], xyzFields_[1], xyzFields_[2], suFields_[0],
                       suFields_[1],  suFields_[2],  tensorFields_[0], tensorFields_[1],
                       tensorFields_[2], tensorFields_[3], tensorFields_[4], tensorFields_[5],
                       symbolField_,  labelField_,  chargeField_, occField_,
                       isoField_};
  for (wxWindow *w : keyed) w->Bind(wxEVT_CHAR, &nxDataViewStrucEditor::OnDetailChar, this);
  symbolField_->Bind(wxEVT_KILL_FOCUS, &nxDataViewStrucEditor::OnSymbolLabelKillFocus, this);
  labelField_->Bind(wxEVT_KILL_FOCUS, &nxDataViewStrucEditor::OnSymbolLabelKillFocus, this);
  // Seen before the field reads its number: "?" marks the value unknown.
  isoField_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent &event) {
    TakeUnknownIsoMark();
    event.Skip();
  });
  isoField_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent &event) {
    TakeUnknownIsoMark();
    event.Skip();
  });

  UpdateAdpControls();
  EnableDetails(false);
  // Sized to what its controls need from the start: a panel still at the
  // default size would lay them out with less than no room when the
  // toolkit first places it, before its page is laid out.
  SetSizerAndFit(main);
}

wxTextCtrl *nxDataViewStrucEditor::GetSymbolField() const { return symbolField_; }
wxTextCtrl *nxDataViewStrucEditor::GetLabelField() const { return labelField_; }

XSite *nxDataViewStrucEditor::SiteAt(int row) const {
  VectorBase *list = Sites();
  if (!list || row < 0 || static_cast<unsigned long>(row) >= list->size()) return nullptr;
  return static_cast<XSite *>((*list)[static_cast<unsigned long>(row)]);
}

int nxDataViewStrucEditor::SelectedSite() const {
  const int row = GetSelectedRow();
  return SiteAt(row) ? row : -1;
}

void nxDataViewStrucEditor::StoreEditSite(int row) {
  XSite *site = SiteAt(row);
  if (!site) return;
  // An isotropic value typed into the empty field of a site whose file gave
  // none is a value of its own, whatever it is: the field shows numbers
  // again once a number was typed into it.
  // A "?" just typed made it unknown on purpose, stand-in and all.
  const bool markedUnknown = isoMarkedUnknown_;
  isoMarkedUnknown_ = false;
  if ((editSite_->flags_ & kSiteIsoNotGiven) && !markedUnknown) {
    const bool typed = isoField_->GetDigits() != kShowsNothing;
    if (typed || editSite_->isoDisp_ != site->isoDisp_) {
      editSite_->flags_ &= static_cast<unsigned short>(~kSiteIsoNotGiven);
      if (!typed) {
        isoField_->SetDigits(kShowsG);
        isoField_->SetNumber(editSite_->isoDisp_);
      }
    }
  }
  AssignSite(*site, *editSite_);
  if (model_) model_->RowChanged(static_cast<unsigned>(row));
}

void nxDataViewStrucEditor::TakeUnknownIsoMark() {
  if (!IsUnknownMark(isoField_->GetValue())) return;
  // The field then shows nothing, as it does for such a value.
  MarkIsoUnknown(*editSite_, GetPhase());
  isoMarkedUnknown_ = true;
  isoField_->SetDigits(kShowsNothing);
  isoField_->ChangeValue(wxString());
}

void nxDataViewStrucEditor::SelectRow(int row) {
  if (!model_ || !ctrl_ || !SiteAt(row)) return;
  const wxDataViewItem item = model_->GetItem(static_cast<unsigned>(row));
  ctrl_->Select(item);
  ctrl_->EnsureVisible(item);
  RefreshDetails(REFRESH_SELECTION);
}

void nxDataViewStrucEditor::SetTensorLabels() {
  const Crystal *p = GetPhase();
  const char *const *texts = p && p->anisoKind_ == 1 ? kBetaLabels : kUijLabels;
  for (int k = 0; k < 6; k++) tensorLabels_[k]->SetLabel(texts[k]);
}

void nxDataViewStrucEditor::SetIsoTitles() {
  const Crystal *p = GetPhase();
  const bool isB = p && p->isoIsB_ == 1;
  isoLabel_->SetLabel(isB ? "B: " : "U: ");
  if (ctrl_ && ctrl_->GetColumnCount() > COLUMN_ISO)
    ctrl_->GetColumn(COLUMN_ISO)->SetTitle(isB ? "B" : "U");
}

void nxDataViewStrucEditor::UpdateAdpControls() {
  const Crystal *p = GetPhase();
  const bool aniso = p && p->anisoPresent_;
  anisoChoice_->SetSelection(!aniso ? 0 : (p->anisoKind_ == 1 ? 2 : 1));
  for (int k = 0; k < 6; k++) {
    tensorLabels_[k]->Enable(aniso);
    tensorFields_[k]->Enable(aniso);
  }
  SetTensorLabels();
  isoChoice_->SetSelection(p && p->isoIsB_ == 1 ? 1 : 0);
  SetIsoTitles();
  Layout();
}

void nxDataViewStrucEditor::EnableDetails(bool enable) {
  const Crystal *p = GetPhase();
  const bool linked = p && !p->importPath_.empty();
  if (newButton_) newButton_->Enable(!linked);
  if (clearButton_) clearButton_->Enable(!linked);
  if (linked) enable = false;
  wxWindow *details[] = {numberLabel_, numberField_, symbolButton_, symbolField_, labelLabel_,
                         labelField_,  chargeField_, chargeLabel_,  occField_,    occLabel_,
                         isoField_,    isoLabel_,    heading_,      anisoText_,   anisoChoice_,
                         isoText_,     isoChoice_,   deleteButton_};
  for (wxWindow *w : details)
    if (w) w->Enable(enable);
  for (int i = 0; i < 3; i++) {
    xyzLabels_[i]->Enable(enable);
    xyzFields_[i]->Enable(enable);
    suLabels_[i]->Enable(enable);
    suFields_[i]->Enable(enable);
  }
  const bool tensors = enable && p && p->anisoPresent_;
  for (int k = 0; k < 6; k++) {
    tensorLabels_[k]->Enable(tensors);
    tensorFields_[k]->Enable(tensors);
  }
}

void nxDataViewStrucEditor::RefreshDetails(int mode) {
  isoMarkedUnknown_ = false;
  const int row = SelectedSite();
  if (row < 0) {
    EnableDetails(false);
    return;
  }
  EnableDetails(true);
  const XSite &site = *SiteAt(row);
  AssignSite(*editSite_, site);
  numberField_->ChangeValue(
      wxString::Format("%d/%d", row + 1, static_cast<int>(Sites()->size())));
  symbolField_->ChangeValue(wxString::FromUTF8(editSite_->symbol_));
  labelField_->ChangeValue(wxString::FromUTF8(editSite_->label_));
  chargeField_->SetNumber(editSite_->charge_);
  for (int i = 0; i < 3; i++) {
    xyzFields_[i]->SetNumber(editSite_->xyz_[i]);
    suFields_[i]->SetNumber(editSite_->xyzEsd_[i]);
  }
  occField_->SetNumber(editSite_->occupancy_);
  // A value the file did not give shows nothing until one is typed (the
  // site holds a stand-in for drawing).
  isoField_->SetDigits(editSite_->flags_ & kSiteIsoNotGiven ? kShowsNothing : kShowsG);
  isoField_->SetNumber(editSite_->isoDisp_);
  // A site without tensor values shows six empty fields.
  bool anyTensor = false;
  for (int k = 0; k < 6; k++)
    if (editSite_->aniso_[k] != 0.0f) anyTensor = true;  // a NaN counts too
  const Crystal *p = GetPhase();
  const int digits = p && p->anisoPresent_ && anyTensor ? 6 : -2;
  for (int k = 0; k < 6; k++) {
    tensorFields_[k]->SetDigits(digits);
    tensorFields_[k]->SetNumber(editSite_->aniso_[k]);
  }
  if (mode == REFRESH_ROWS) symbolField_->SetFocus();
}

void nxDataViewStrucEditor::SetData(VectorBase *sites, void *owner) {
  objects_ = sites;
  owner_ = owner;
  const Crystal *p = GetPhase();
  const std::string path = p ? p->importPath_ : std::string();
  pathField_->ChangeValue(FromNarrow(path));
  linkBox_->SetValue(!path.empty());
  linkBox_->Enable(!path.empty());
  UpdateAdpControls();
  // Without a phase the table shows nothing (the callbacks would find no
  // list to read).
  if (!sites && model_) model_->Reset(0);
  nxDataViewEditList::SetData(sites, owner);
}

// ---- table callbacks

void nxDataViewStrucEditor::GetSiteValue(Object *object, void *, wxVariant &value,
                                         unsigned row, unsigned column) {
  const XSite *site = static_cast<XSite *>(object);
  if (!site) return;
  switch (column) {
    case 0: value = wxString::Format("%d", static_cast<int>(row) + 1); break;
    case 1: value = wxString::FromUTF8(site->symbol_); break;
    case 2: value = wxString::FromUTF8(site->label_); break;
    case 3:
    case 4:
    case 5: value = wxString::Format("% .6f", site->xyz_[column - 3]); break;
    case 6: value = wxString::Format("%g", site->occupancy_); break;
    case 7:
      value = site->flags_ & kSiteIsoNotGiven ? wxString(kUnknownText)
                                              : wxString::Format("%g", site->isoDisp_);
      break;
    default: value = wxString(); break;
  }
}

bool nxDataViewStrucEditor::SetSiteValue(VectorBase *sites, void *owner, const wxVariant &value,
                                         unsigned row, unsigned column) {
  const Crystal *phase = static_cast<Crystal *>(owner);
  if (!sites || row >= sites->size()) return false;
  if (phase && !phase->importPath_.empty()) return false;
  if (value.IsNull() || value.GetType() != "string") return false;
  const wxString text = value.GetString();
  if (text.empty()) return false;
  XSite &site = *static_cast<XSite *>((*sites)[row]);
  float number = 0;
  switch (column) {
    case 1: SetSiteSymbol(site, Head(text, kSymbolChars)); return true;
    case 2: SetTypedLabel(site, text); return true;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7: {
      // "?" as the column shows it: the value becomes unknown, with the
      // stand-in a file without the value gives.
      if (column == 7 && IsUnknownMark(text)) {
        MarkIsoUnknown(site, phase);
        return true;
      }
      if (!ReadCellNumber(text, number)) return false;
      float *target = column <= 5 ? &site.xyz_[column - 3]
                                  : (column == 6 ? &site.occupancy_ : &site.isoDisp_);
      *target = number;
      if (column == 7) site.flags_ &= static_cast<unsigned short>(~kSiteIsoNotGiven);
      return true;
    }
    default: return false;
  }
}

void nxDataViewStrucEditor::SortSites(VectorBase *sites, int column, bool descending) {
  if (!sites || column < 1 || column > 7) return;
  SortListWith(*sites, kSiteComparatorBase + 2 * (column - 1) + (descending ? 1 : 0));
}

// ---- handlers

void nxDataViewStrucEditor::OnValueChanged(wxCommandEvent &) {
  const int row = SelectedSite();
  if (row >= 0) StoreEditSite(row);
}

void nxDataViewStrucEditor::CommitSymbolField() {
  const wxString line = symbolField_->GetLineText(0);
  if (!line.empty())
    SetSiteSymbol(*editSite_, Head(line, kSymbolChars));
  else if (editSite_->symbol_[0] == '\0')
    SetSiteSymbol(*editSite_, "XX");
  symbolField_->ChangeValue(wxString::FromUTF8(editSite_->symbol_));
}

void nxDataViewStrucEditor::CommitLabelField() {
  const wxString line = labelField_->GetLineText(0);
  if (!line.empty())
    SetTypedLabel(*editSite_, line);
  else if (editSite_->label_[0] == '\0')
    editSite_->SetLabel(editSite_->symbol_);
  labelField_->ChangeValue(wxString::FromUTF8(editSite_->label_));
}

void nxDataViewStrucEditor::OnSymbolLabelKillFocus(wxFocusEvent &event) {
  event.Skip();
  const int row = SelectedSite();
  if (row < 0) return;
  if (event.GetEventObject() == symbolField_)
    CommitSymbolField();
  else
    CommitLabelField();
  StoreEditSite(row);
}

void nxDataViewStrucEditor::OnSymbolButton(wxCommandEvent &event) {
  event.Skip();
  const int row = SelectedSite();
  if (row < 0) return;
  DlgPeriodicTable picker(GetParent(), wxID_ANY, "Periodic Table", wxDefaultPosition,
                          wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  picker.Layout();
  if (picker.ShowModal() != wxID_OK) return;
  symbolField_->ChangeValue(picker.GetSymbol());
  const std::string before = editSite_->symbol_;
  SetSiteSymbol(*editSite_, Head(symbolField_->GetLineText(0), kSymbolChars));
  if (before != editSite_->symbol_) StoreEditSite(row);
}

void nxDataViewStrucEditor::OnDetailChar(wxKeyEvent &event) {
  const int row = SelectedSite();
  if (row < 0) return;  // the fields are disabled then
  if (!event.AltDown()) {
    event.Skip();
    return;
  }
  const int code = event.GetKeyCode();
  if (code == WXK_RETURN || code == WXK_NUMPAD_ENTER) {
    wxCommandEvent add;
    AddItem(add);
    return;
  }
  if (code != WXK_DOWN && code != WXK_UP) {
    event.Skip();
    return;
  }
  // The field's text is committed first, as if it had lost the focus.
  wxObject *from = event.GetEventObject();
  if (from == symbolField_) {
    CommitSymbolField();
    StoreEditSite(row);
  } else if (from == labelField_) {
    CommitLabelField();
    StoreEditSite(row);
  } else if (nxTextCtrl *field = dynamic_cast<nxTextCtrl *>(from)) {
    field->ParseNumber();
    StoreEditSite(row);
  }
  const int n = static_cast<int>(Sites()->size());
  SelectRow(code == WXK_DOWN ? (row + 1) % n : (row + n - 1) % n);
}

void nxDataViewStrucEditor::OnAdpKind(wxCommandEvent &event) {
  Crystal *p = GetPhase();
  if (!p) return;
  if (event.GetId() == ID_ANISO_KIND) {
    const int d = anisoChoice_->GetSelection();
    const int before = p->anisoKind_;
    if (d > 0) {
      p->anisoPresent_ = 1;
      p->anisoKind_ = d - 1;
      SetTensorLabels();
    } else {
      p->anisoPresent_ = 0;
    }
    for (int k = 0; k < 6; k++) {
      tensorLabels_[k]->Enable(d > 0);
      tensorFields_[k]->Enable(d > 0);
    }
    if (p->anisoKind_ == before) return;
    Layout();
    if (p->anisoKind_ == 1)
      p->Convert_Uij2beta();
    else
      p->Convert_beta2Uij();
    RefreshDetails(REFRESH_SELECTION);
  } else if (event.GetId() == ID_ISO_KIND) {
    const int d = isoChoice_->GetSelection();
    const int before = p->isoIsB_;
    p->isoIsB_ = d == 1 ? 1 : 0;
    SetIsoTitles();
    if (p->isoIsB_ == before) return;
    if (p->isoIsB_ == 1)
      p->Convert_Ueq2Beq();
    else
      p->Convert_Beq2Ueq();
    const int row = SelectedSite();
    if (model_ && Sites()) model_->Reset(static_cast<unsigned>(Sites()->size()));
    if (row >= 0) SelectRow(row);
  }
}

void nxDataViewStrucEditor::OnLink(wxCommandEvent &) {
  Crystal *p = GetPhase();
  if (!p) return;
  if (linkBox_->GetValue()) {
    std::string path;
    if (!pathField_->GetValue().empty() && ToNarrow(pathField_->GetValue(), path))
      p->importPath_ = path;
    EnableDetails(false);
  } else {
    p->importPath_.clear();
    EnableDetails(true);
  }
}

void nxDataViewStrucEditor::OnRemoveDuplicates(wxCommandEvent &) {
  float threshold = kMinThreshold;
  if (ThresholdAsker()) {
    threshold = ThresholdAsker()(this);
  } else {
    wxDialog dialog(this, wxID_ANY, wxString::FromUTF8("Threshold (\xC3\x85)"),
                    wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog");
    wxBoxSizer *row = new wxBoxSizer(wxHORIZONTAL);
    nxTextCtrl *field = new nxTextCtrl(&dialog, wxID_ANY, &threshold, -1, wxDefaultPosition,
                                       wxSize(100, -1), wxTE_PROCESS_ENTER);
    row->Add(field, 0, wxALIGN_CENTRE | wxALL, 5);
    row->Add(new wxButton(&dialog, wxID_OK, "OK"), 0, wxALIGN_CENTRE | wxALL, 5);
    dialog.SetSizerAndFit(row);
    // However the dialog ends, the removal follows, with what the field
    // holds (typed text included).
    dialog.ShowModal();
    field->ParseNumber();
  }
  RemoveDuplicates(threshold);
}

void nxDataViewStrucEditor::RemoveDuplicates(float threshold) {
  Crystal *p = GetPhase();
  if (!p) return;
  // A threshold that is not a number would merge every image of a symbol.
  if (!(threshold >= kMinThreshold)) threshold = kMinThreshold;
  UnitCell &cell = p->cell_;
  // Distances are taken in the lattice the phase has now, which the unit
  // cell page may have changed since the matrices were last made.
  cell.UpdateMatrices();
  cell.setSpgNumber(cell.spgNumber_, cell.setting_);
  cell.createSymmetryOP();
  p->removeDuplicateAtoms(threshold);
  if (model_ && Sites()) model_->Reset(static_cast<unsigned>(Sites()->size()));
  RefreshDetails(REFRESH_SELECTION);
}

bool nxDataViewStrucEditor::ImportSites() {
  Crystal *phase = GetPhase();
  if (!phase || !scene_) return false;
  ObjContainer<Scene> read(new Scene(1));
  read->atomTypes_ = scene_->atomTypes_;

  wxString folder;
  if (!scene_->filePath_.empty())
    folder = wxFileName(FromNarrow(scene_->filePath_))
                 .GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
  wxString chosen;
  if (FileAsker()) {
    chosen = FileAsker()(folder);
  } else {
    wxFileDialog chooser(nullptr, "Open", folder, "", StructureFileWildcard(), wxFD_OPEN,
                         wxDefaultPosition, wxDefaultSize, "filedlg");
    if (chooser.ShowModal() != wxID_OK) return false;
    chosen = chooser.GetPath();
  }
  std::string path;
  if (chosen.empty() || !ToNarrow(chosen, path) || path.empty()) return false;

  const int code = check_format(path.c_str());
  if (readdata(code, path, 0, *read) != 0) return false;
  // A file of several phases: the user keeps the ones to use (the first
  // kept is imported).
  if (read->phases_.size() >= 2) {
    if (PhaseChooser()) PhaseChooser()(*read);
    else SelectDataToRead(*read);
  }
  if (read->phases_.empty()) return false;
  if (!phase->CopyStructure(*read->phases_[0], true)) return false;

  pathField_->ChangeValue(FromNarrow(path));
  phase->importPath_ = path;
  linkBox_->SetValue(true);
  linkBox_->Enable(true);
  if (model_ && Sites()) model_->Reset(static_cast<unsigned>(Sites()->size()));
  return true;
}
