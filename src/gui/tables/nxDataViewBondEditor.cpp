/*
 * Edits a list of bond search specifications in a table and in a group of detail controls that
 * mirror the selected row. RefreshDetails carries a row into the controls and into the detail
 * object; OnDetailChanged carries the controls into the detail object and on into the row. Table
 * cells are edited through BondTableSetValue instead. Both ways of writing replace the row's
 * object with a clone rather than changing it in place. Two flags keep the directions apart:
 * notifyingRow_ stops a row's own update from reloading the controls, and detailsEnabled_ stops
 * the controls from writing when no row is being edited.
 */
#include "gui/tables/nxDataViewBondEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "core/model/Crystal.h"
#include "gui/common/Events.h"
#include "gui/common/SettingsFont.h"
#include "gui/controls/nxTextCtrl.h"

namespace {

// The first number of a text, as the lengths of the table are read; false
// for text that does not begin with one or a value that is not finite.
bool ReadLength(const wxVariant &value, float &out) {
  // The buffer is held in a variable so that the converted text lives until sscanf has read it.
  const wxCharBuffer text = value.GetString().utf8_str();
  double v = 0.0;
  if (!text.data() || std::sscanf(text.data(), "%lf", &v) != 1 || !std::isfinite(v)) return false;
  // A finite double can still be too large for a float: 1e300 becomes infinite here and is refused
  // by the second test.
  out = static_cast<float>(v);
  return std::isfinite(out);
}

}  // namespace

void BondTableGetValue(Object *rowObject, void *, wxVariant &value, unsigned row,
                       unsigned column) {
  const BondSpec &b = *static_cast<BondSpec *>(rowObject);
  switch (column) {
    case nxDataViewBondEditor::COL_NUMBER:
      value = wxString::Format("%d", static_cast<int>(row) + 1);
      break;
    case nxDataViewBondEditor::COL_A1: value = wxString::FromUTF8(b.a1_); break;
    case nxDataViewBondEditor::COL_A2: value = wxString::FromUTF8(b.a2_); break;
    // The blank in the format holds the place of a minus sign, so 1.5 and -1.5 line up.
    case nxDataViewBondEditor::COL_MIN: value = wxString::Format("% g", b.minLength_); break;
    case nxDataViewBondEditor::COL_MAX: value = wxString::Format("% g", b.maxLength_); break;
    case nxDataViewBondEditor::COL_BOUNDARY:
      // Stored from 0, shown from 1: mode 2 appears as "3".
      value = wxString::Format("%d", b.boundaryMode_ + 1);
      break;
    case nxDataViewBondEditor::COL_POLY: value = (b.flags_ & BondSpec::SHOW_POLY) != 0; break;
    default: break;
  }
}

bool BondTableSetValue(VectorBase *specs, void *, const wxVariant &value, unsigned row,
                       unsigned column) {
  if (!specs || row >= specs->size()) return false;
  // The other columns are refused before the copy is made; names and modes change through the
  // detail controls.
  if (column != nxDataViewBondEditor::COL_MIN && column != nxDataViewBondEditor::COL_MAX &&
      column != nxDataViewBondEditor::COL_POLY)
    return false;
  // Specifications are shared with the document and its undo history: the
  // row takes a copy before anything changes.
  BondSpec *copy = static_cast<BondSpec *>(static_cast<BondSpec *>((*specs)[row])->Clone(0));
  specs->replace(row, copy);
  if (column == nxDataViewBondEditor::COL_POLY) {
    if (value.GetBool()) copy->flags_ |= BondSpec::SHOW_POLY;
    else copy->flags_ &= static_cast<unsigned short>(~BondSpec::SHOW_POLY);
    return true;
  }
  float length = 0.0f;
  if (!ReadLength(value, length)) return false;
  if (column == nxDataViewBondEditor::COL_MIN) copy->minLength_ = length;
  else copy->maxLength_ = length;
  return true;
}

namespace {
// Headers never reorder the rows.
void KeepOrder(VectorBase *, int, bool) {}
}  // namespace

nxListCallbacks BondTableCallbacks() {
  return {BondTableGetValue, BondTableSetValue, KeepOrder, nullptr};
}

// The detail object must not be null, since addresses of its members are taken, and it has to
// outlive the two length fields that receive them. The detail controls come first, then the list
// with its model and columns, and the event bindings last.
nxDataViewBondEditor::nxDataViewBondEditor(wxWindow *parent, wxWindowID id,
                                           const nxListCallbacks *callbacks, BondSpec *detail,
                                           VectorBase *specs, Crystal *owner)
    : nxDataViewEditList(parent, id, callbacks, detail, specs, owner, 0) {
  int w = GetCharWidth();
  wxBoxSizer *outer = new wxBoxSizer(wxVERTICAL);
  wxStaticBoxSizer *box = new wxStaticBoxSizer(wxVERTICAL, this, _("Search bonds and atoms"));

  wxBoxSizer *modes = new wxBoxSizer(wxHORIZONTAL);
  const wxString searchChoices[3] = {_("Search A2 bonded to A1"), _("Search atoms bonded to A1"),
                                     _("Search molecules")};
  const wxString boundaryChoices[3] = {
      _("Do not search atoms beyond the boundary"),
      _("Search additional atoms if A1 is included in the boundary"),
      _("Search additional atoms recursively if either A1 or A2 is visible")};
  // The index of a button is the value stored as searchMode_, and likewise for boundaryMode_
  // below, so the order of the texts is part of the data format.
  searchMode_ = new wxRadioBox(this, ID_SEARCH_MODE, _("Search mode"), wxDefaultPosition,
                               wxDefaultSize, 3, searchChoices, 1, wxRA_SPECIFY_COLS);
  boundaryMode_ = new wxRadioBox(this, ID_BOUNDARY_MODE, _("Boundary mode"), wxDefaultPosition,
                                 wxDefaultSize, 3, boundaryChoices, 1, wxRA_SPECIFY_COLS);
  // Matches the boundary mode OnDetailChanged sets for search modes 0 and 1.
  boundaryMode_->SetSelection(1);
  modes->Add(searchMode_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
  modes->Add(boundaryMode_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
  box->Add(modes, 0, wxTOP | wxBOTTOM, 3);

  wxBoxSizer *checks = new wxBoxSizer(wxHORIZONTAL);
  byLabel_ = new wxCheckBox(this, ID_BY_LABEL, _("Search by label"));
  polyhedra_ = new wxCheckBox(this, wxID_ANY, _("Show polyhedra"));
  polyhedra_->SetValue(true);
  checks->Add(byLabel_, 0, wxLEFT | wxRIGHT, 15);
  checks->Add(polyhedra_, 0, wxLEFT | wxRIGHT, 15);
  box->Add(checks, 0, wxTOP | wxBOTTOM, 3);

  wxFlexGridSizer *grid = new wxFlexGridSizer(1, 8, 3, 0);
  // Gives each choice a single blank entry until FillAtomChoices puts the names in.
  const wxArrayString oneEmpty(1, &wxEmptyString);
  a1_ = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(12 * w, -1), oneEmpty);
  a2_ = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(12 * w, -1), oneEmpty);
  // The fields get the addresses of the detail's lengths, which is why OnDetailChanged has no step
  // that copies the lengths from the controls.
  minField_ = new nxTextCtrl(this, wxID_ANY, &detail->minLength_, -1, wxDefaultPosition,
                             wxSize(8 * w, -1), wxTE_PROCESS_ENTER);
  maxField_ = new nxTextCtrl(this, wxID_ANY, &detail->maxLength_, -1, wxDefaultPosition,
                             wxSize(8 * w, -1), wxTE_PROCESS_ENTER);
  const wxString labels[4] = {_("A1: "), _("A2: "), _("Min. length: "), _("Max. length: ")};
  wxWindow *controls[4] = {a1_, a2_, minField_, maxField_};
  for (int k = 0; k < 4; k++) {
    grid->Add(new wxStaticText(this, wxID_ANY, labels[k]), 0,
              wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxLEFT, k == 0 ? 5 : 25);
    grid->Add(controls[k], 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 1);
  }
  box->Add(grid, 0, wxEXPAND | wxALL, 5);
  outer->Add(box, 0, wxALL, 5);

  // CreateListControls and CreateModel must run before the font and the columns are set, as those
  // steps use ctrl_.
  CreateListControls(id, outer);
  CreateModel(callbacks, COL_COUNT);
  UseSettingsFont(ctrl_);
  // Measured again because the settings font may be wider than the one the fields above were sized
  // with; the wider of the two keeps the column texts from being cramped.
  w = std::max(GetCharWidth(), ctrl_->GetCharWidth());
  const int resizable = wxDATAVIEW_COL_RESIZABLE;
  const int sortable = wxDATAVIEW_COL_RESIZABLE | wxDATAVIEW_COL_SORTABLE;
  ctrl_->AppendTextColumn(_("No."), COL_NUMBER, wxDATAVIEW_CELL_INERT, 5 * w, wxALIGN_NOT,
                          resizable);
  ctrl_->AppendTextColumn(_("Atom 1"), COL_A1, wxDATAVIEW_CELL_INERT, 11 * w, wxALIGN_NOT,
                          sortable);
  ctrl_->AppendTextColumn(_("Atom 2"), COL_A2, wxDATAVIEW_CELL_INERT, 11 * w, wxALIGN_NOT,
                          sortable);
  ctrl_->AppendTextColumn(wxString::FromUTF8("Min. (\xC3\x85)"), COL_MIN,
                          wxDATAVIEW_CELL_EDITABLE, 10 * w, wxALIGN_NOT, sortable);
  ctrl_->AppendTextColumn(wxString::FromUTF8("Max. (\xC3\x85)"), COL_MAX,
                          wxDATAVIEW_CELL_EDITABLE, 10 * w, wxALIGN_NOT, sortable);
  ctrl_->AppendTextColumn(_("Bound."), COL_BOUNDARY, wxDATAVIEW_CELL_INERT, 8 * w, wxALIGN_NOT,
                          resizable);
  ctrl_->AppendToggleColumn(_("Poly."), COL_POLY, wxDATAVIEW_CELL_ACTIVATABLE, 6 * w,
                            wxALIGN_CENTRE, resizable);
  // The column widths add up to 5 + 11 + 11 + 10 + 10 + 8 + 6 = 61 characters; one more is left as
  // a margin.
  ctrl_->SetMinSize(wxSize(62 * w, -1));

  // One handler serves all eight controls and tells them apart by event id where it matters.
  // Binding comes after the initial values are set, so building the window does not run it.
  searchMode_->Bind(wxEVT_RADIOBOX, &nxDataViewBondEditor::OnDetailChanged, this);
  boundaryMode_->Bind(wxEVT_RADIOBOX, &nxDataViewBondEditor::OnDetailChanged, this);
  byLabel_->Bind(wxEVT_CHECKBOX, &nxDataViewBondEditor::OnDetailChanged, this);
  polyhedra_->Bind(wxEVT_CHECKBOX, &nxDataViewBondEditor::OnDetailChanged, this);
  a1_->Bind(wxEVT_CHOICE, &nxDataViewBondEditor::OnDetailChanged, this);
  a2_->Bind(wxEVT_CHOICE, &nxDataViewBondEditor::OnDetailChanged, this);
  minField_->Bind(ValueChangedEvent, &nxDataViewBondEditor::OnDetailChanged, this);
  maxField_->Bind(ValueChangedEvent, &nxDataViewBondEditor::OnDetailChanged, this);

  SetSizer(outer);
  outer->Fit(this);
}

// Which atom choices become usable depends on the search mode in the detail object, so that object
// has to be up to date before this is called. Mode 0 uses both atoms, mode 1 just A1 and mode 2
// neither; -1 is treated as 0.
void nxDataViewBondEditor::EnableDetails(bool enable) {
  // OnDetailChanged checks this flag before it writes to the selected row.
  detailsEnabled_ = enable;
  // The list's type is spelled out because the controls have different pointer types, from which
  // none could be deduced.
  for (wxWindow *w : std::initializer_list<wxWindow *>{searchMode_, boundaryMode_, minField_,
                                                       maxField_, byLabel_, polyhedra_})
    w->Enable(enable);
  if (deleteButton_) deleteButton_->Enable(enable);
  switch (GetDetail()->searchMode_) {
    case -1:
    case 0:
      a1_->Enable(enable);
      a2_->Enable(enable);
      break;
    case 1:
      a1_->Enable(enable);
      a2_->Enable(false);
      break;
    case 2:
      a1_->Enable(false);
      a2_->Enable(false);
      break;
    default: break;
  }
}

// The comparison is case-sensitive. A text that is not in the list, such as the "XX" stored for an
// unused atom, leaves the present selection alone.
void nxDataViewBondEditor::SelectText(wxChoice *choice, const char *text) {
  const int i = choice->FindString(wxString::FromUTF8(text), true);
  if (i != wxNOT_FOUND) choice->SetSelection(i);
}

void nxDataViewBondEditor::RefreshDetails(int) {
  // OnDetailChanged sets this flag while it reports its own change; reloading then would reset the
  // controls the user is working with.
  if (notifyingRow_) return;
  const int row = GetSelectedRow();
  // With no selection, or a row number beyond the list, the controls keep their contents and are
  // just disabled.
  if (row < 0 || !objects_ || static_cast<unsigned long>(row) >= objects_->size()) {
    EnableDetails(false);
    return;
  }
  BondSpec &spec = *static_cast<BondSpec *>((*objects_)[row]);
  BondSpec &detail = *GetDetail();
  // Must come before EnableDetails(true), which reads the search mode from the detail object.
  detail = spec;
  minField_->SetNumber(spec.minLength_);
  maxField_->SetNumber(spec.maxLength_);
  const bool byLabel = (spec.flags_ & BondSpec::BY_LABEL) != 0;
  // The choices list labels or symbols depending on this box, so they are refilled when it
  // changes. That selects the first name in each, hence the atoms are selected at the very end.
  if (byLabel != byLabel_->GetValue()) {
    byLabel_->SetValue(byLabel);
    FillAtomChoices();
  }
  polyhedra_->SetValue((spec.flags_ & BondSpec::SHOW_POLY) != 0);
  // A mode outside 0 to 2, such as -1, shows as the first button; the detail object keeps the
  // value it was given.
  if (spec.searchMode_ >= 0 && spec.searchMode_ <= 2) searchMode_->SetSelection(spec.searchMode_);
  else searchMode_->SetSelection(0);
  // A boundary mode out of range leaves the button that was selected before.
  if (spec.boundaryMode_ >= 0 && spec.boundaryMode_ <= 2)
    boundaryMode_->SetSelection(spec.boundaryMode_);
  EnableDetails(true);
  SelectText(a1_, spec.a1_);
  SelectText(a2_, spec.a2_);
}

// Brings the controls back in step with the detail object and the phase's atoms, and ends with the
// details disabled until a row is loaded.
void nxDataViewBondEditor::ResetDetails() {
  const BondSpec &detail = *GetDetail();
  byLabel_->SetValue((detail.flags_ & BondSpec::BY_LABEL) != 0);
  polyhedra_->SetValue((detail.flags_ & BondSpec::SHOW_POLY) != 0);
  FillAtomChoices();
  const bool names = a1_->GetCount() > 0;
  // Without atom names there is nothing to build a specification from, so both buttons are off.
  newButton_->Enable(names);
  clearButton_->Enable(names);
  if (names) {
    // The handler is called directly with a made-up event, so that the detail object takes the
    // names just selected in the refilled choices.
    wxCommandEvent reset(wxEVT_NULL, 0);
    OnDetailChanged(reset);
  }
  EnableDetails(false);
}

// Names are kept in the order of their first appearance. Sites labelled Fe1, Fe2 and O1 with
// symbols Fe, Fe and O give three entries by label but two, Fe and O, by symbol. Without a phase
// both choices end up empty. The earlier selection is lost, so a caller that needs it must select
// again.
void nxDataViewBondEditor::FillAtomChoices() {
  std::vector<std::string> keys;
  if (Crystal *phase = GetPhase()) {
    const bool byLabel = byLabel_->GetValue();
    for (unsigned long i = 0; i < phase->sites_.size(); i++) {
      const XSite &site = *phase->sites_[i];
      const std::string key = byLabel ? site.label_ : site.symbol_;
      // Compared exactly: "Fe1" and "FE1" are two names.
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
  }
  a1_->Clear();
  a2_->Clear();
  for (const std::string &key : keys) {
    a1_->Append(wxString::FromUTF8(key.c_str()));
    a2_->Append(wxString::FromUTF8(key.c_str()));
  }
  if (!keys.empty()) {
    a1_->SetSelection(0);
    a2_->SetSelection(0);
  }
}

// Copies the controls into the detail object first, whether or not a row is selected, and then
// into the selected row if the details are enabled.
void nxDataViewBondEditor::OnDetailChanged(wxCommandEvent &event) {
  BondSpec &detail = *GetDetail();
  const int mode = searchMode_->GetSelection();
  detail.searchMode_ = mode;
  const int d = event.GetId();
  if (d == ID_SEARCH_MODE) {
    // Mode 0 leaves both choices usable, mode 1 just A1, mode 2 neither. A new search mode also
    // resets the boundary mode: to 2 for molecules, otherwise to 1.
    a1_->Enable(mode != 2);
    a2_->Enable(mode == 0);
    boundaryMode_->SetSelection(mode == 2 ? 2 : 1);
  } else if (d == ID_BY_LABEL) {
    // The refill has to happen before the selected names are read below, or the detail would keep
    // a name of the other kind.
    FillAtomChoices();
  }
  // Read after the branch above, which may just have moved the selection.
  detail.boundaryMode_ = boundaryMode_->GetSelection();
  // A name longer than the field is cut to its 10 characters.
  const std::string a1 = std::string(a1_->GetStringSelection().utf8_str());
  // The std::string copies the characters, as the buffer from utf8_str is gone at the end of the
  // statement.
  const std::string a2 = std::string(a2_->GetStringSelection().utf8_str());
  // "XX" fills the place of an atom the mode does not use: A2 in mode 1, both in mode 2.
  switch (mode) {
    case 1:
      BondSpec::SetName(detail.a1_, a1.c_str());
      BondSpec::SetName(detail.a2_, "XX");
      break;
    case 2:
      BondSpec::SetName(detail.a1_, "XX");
      BondSpec::SetName(detail.a2_, "XX");
      break;
    default:
      BondSpec::SetName(detail.a1_, a1.c_str());
      BondSpec::SetName(detail.a2_, a2.c_str());
      break;
  }
  // In molecule mode the flag is cleared even if the box stays ticked, since no atom name takes
  // part in the search.
  if (byLabel_->GetValue() && mode != 2) detail.flags_ |= BondSpec::BY_LABEL;
  else detail.flags_ &= static_cast<unsigned short>(~BondSpec::BY_LABEL);
  if (polyhedra_->GetValue()) detail.flags_ |= BondSpec::SHOW_POLY;
  else detail.flags_ &= static_cast<unsigned short>(~BondSpec::SHOW_POLY);

  const int row = GetSelectedRow();
  if (!detailsEnabled_ || row < 0 || !objects_ ||
      static_cast<unsigned long>(row) >= objects_->size())
    return;
  // The row gets a new object with the detail's contents, so holders of the old specification,
  // such as the undo history, do not see the change.
  BondSpec *copy =
      static_cast<BondSpec *>(static_cast<BondSpec *>((*objects_)[row])->Clone(~0u));
  *copy = detail;
  objects_->replace(static_cast<unsigned long>(row), copy);
  // Set just around RowChanged, which can lead back to RefreshDetails; left on, it would block the
  // loading of rows selected later.
  notifyingRow_ = true;
  model_->RowChanged(static_cast<unsigned>(row));
  notifyingRow_ = false;
}
