/*
 * Keeps a combo box and a spin field on the same phase and announces the user's choice. Both
 * follow index_, which counts from 0, while the spin field shows it plus one. OnCombo and OnSpin
 * each store the index, move the other control and then send LayerChangedEvent; SetLayer and
 * SetLayerList move both without calling SendLayerChanged. While the user types, the combo may
 * report no selection, and OnText and ChosenPhaseOf then fall back on index_.
 */
#include "gui/controls/nxLayerCombo.h"

#include <algorithm>

#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "core/model/Crystal.h"
#include "gui/common/Events.h"
#include "gui/common/PathText.h"

wxBEGIN_EVENT_TABLE(nxLayerCombo, wxPanel)
  EVT_COMBOBOX(wxID_ANY, nxLayerCombo::OnCombo)
  EVT_SPINCTRL(wxID_ANY, nxLayerCombo::OnSpin)
  EVT_TEXT(wxID_ANY, nxLayerCombo::OnText)
wxEND_EVENT_TABLE()

namespace {

wxArrayString TitlesOf(const ObjVector<Crystal> &phases) {
  wxArrayString titles;
  for (unsigned long i = 0; i < phases.size(); i++) titles.Add(FromNarrow(phases[i]->title_));
  return titles;
}

}  // namespace

nxLayerCombo::nxLayerCombo(wxWindow *parent, wxWindowID id, const ObjVector<Crystal> &phases,
                           long comboStyle)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "panel") {
  const wxArrayString titles = TitlesOf(phases);
  const int count = static_cast<int>(titles.size());
  wxBoxSizer *row = new wxBoxSizer(wxHORIZONTAL);
  wxStaticText *label = new wxStaticText(this, wxID_ANY, "Phase: ", wxDefaultPosition,
                                         wxDefaultSize, 0, "staticText");
  row->Add(label, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 1);
  // Three phases give the range 1..3 starting at 1; an empty list gives 0..0.
  spin_ = new wxSpinCtrl(this, wxID_ANY, "1", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                         count > 0 ? 1 : 0, count > 0 ? count : 0, count > 0 ? 1 : 0,
                         "wxSpinCtrl");
  row->Add(spin_, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 5);
  combo_ = new wxComboBox(this, wxID_ANY, count > 0 ? titles[0] : wxString(), wxDefaultPosition,
                          wxSize(200, -1), titles, comboStyle, wxDefaultValidator, "comboBox");
  row->Add(combo_, 1, wxEXPAND | wxTOP | wxBOTTOM, 3);
  FitComboToTitles();
  SetSizer(row);
  if (count > 0) {
    combo_->SetSelection(0);
    index_ = 0;
  }
}

// An index out of range leaves the choice alone but still realigns the spin field. With three
// entries and index_ at 1, SetLayer(9) returns 1 and the field shows 2.
int nxLayerCombo::SetLayer(int i) {
  if (i >= 0 && i < GetLayerCount()) {
    combo_->SetSelection(i);
    index_ = i;
  }
  spin_->SetValue(index_ + 1);
  return index_;
}

int nxLayerCombo::SetLayerList(const ObjVector<Crystal> &phases, int i) {
  const wxArrayString titles = TitlesOf(phases);
  const int count = static_cast<int>(titles.size());
  // The index goes first: the text events of the refill must not write an
  // old entry's text over a new one.
  index_ = -1;
  combo_->Set(titles);
  if (count == 0) {
    // ChangeValue clears the text without sending a text event, which SetValue would do.
    combo_->ChangeValue(wxString());
    spin_->SetRange(0, 0);
    spin_->SetValue(0);
    return index_;
  }
  // An index that does not fit the new list falls back to the first entry.
  index_ = (i >= 0 && i < count) ? i : 0;
  combo_->SetSelection(index_);
  FitComboToTitles();
  // The range must come before the value: going from 2 phases to 5 with i = 4, the old range would
  // hold the field at 2 instead of 5.
  spin_->SetRange(1, count);
  spin_->SetValue(index_ + 1);
  return index_;
}

// Only widens the combo, so shorter titles leave its width as it is. The constructor calls this
// before SetSizer, and the layout part is then skipped.
void nxLayerCombo::FitComboToTitles() {
  int widest = 0;
  for (unsigned k = 0; k < combo_->GetCount(); k++)
    widest = std::max(widest, combo_->GetTextExtent(combo_->GetString(k)).GetWidth());
  const int need = combo_->GetSizeFromTextSize(widest).GetWidth();
  if (need <= combo_->GetMinSize().GetWidth()) return;
  combo_->SetMinSize(wxSize(need, -1));
  // Drops the cached size, so that the next layout asks the panel again and sees the wider combo.
  InvalidateBestSize();
  // A longer title in a window already on show: its layout makes room.
  if (GetSizer()) {
    Layout();
    if (wxWindow *parent = GetParent()) {
      parent->InvalidateBestSize();
      parent->Layout();
    }
  }
}

void nxLayerCombo::GetLayerName(int i, std::string &out) const {
  out.clear();
  if (i < 0 || i >= GetLayerCount()) return;
  const wxString text = combo_->GetString(static_cast<unsigned>(i));
  // When ToNarrow reports failure, the name is returned as UTF-8 instead.
  if (!ToNarrow(text, out)) out = std::string(text.utf8_str());
}

wxString nxLayerCombo::GetLayerText(int i) const {
  if (i < 0 || i >= GetLayerCount()) return wxString();
  return combo_->GetString(static_cast<unsigned>(i));
}

void nxLayerCombo::SetLayerName(int i, const wxString &text) {
  if (i < 0 || i >= GetLayerCount()) return;
  // Replacing an entry's text can disturb the selection, so it is noted first and put back if it
  // changed.
  const int selected = combo_->GetSelection();
  combo_->SetString(static_cast<unsigned>(i), text);
  if (selected >= 0 && selected != combo_->GetSelection()) combo_->SetSelection(selected);
}

int nxLayerCombo::GetLayerCount() const { return static_cast<int>(combo_->GetCount()); }

// This is the combo's own selection, which can be -1 during typing although index_ still names an
// entry.
int nxLayerCombo::GetSelection() const { return combo_->GetSelection(); }

// ProcessEvent runs the handlers before it returns, so callers bring index_ and both controls up
// to date first.
void nxLayerCombo::SendLayerChanged() {
  wxCommandEvent event(LayerChangedEvent, GetId());
  event.SetEventObject(this);
  GetEventHandler()->ProcessEvent(event);
}

void nxLayerCombo::OnCombo(wxCommandEvent &) {
  const int i = combo_->GetSelection();
  if (i < 0) return;
  index_ = i;
  spin_->SetValue(index_ + 1);
  SendLayerChanged();
}

void nxLayerCombo::OnSpin(wxSpinEvent &) {
  const int i = spin_->GetValue() - 1;
  // An unchanged index ends here too, so handlers are not told of the same phase again.
  if (i == index_ || i < 0 || i >= GetLayerCount()) return;
  index_ = i;
  combo_->SetSelection(i);
  SendLayerChanged();
}

// Text typed into an editable box (no entry selected while typing) becomes
// the text of the current entry, so that the entry names the phase anew.
void nxLayerCombo::OnText(wxCommandEvent &event) {
  event.Skip();
  if (event.GetEventObject() != combo_ || combo_->HasFlag(wxCB_READONLY)) return;
  // Picking an entry changes the text as well; the test for no selection keeps that from renaming
  // the previous entry.
  if (index_ < 0 || index_ >= GetLayerCount() || combo_->GetSelection() != -1) return;
  const wxString text = combo_->GetValue();
  if (combo_->GetString(static_cast<unsigned>(index_)) != text)
    combo_->SetString(static_cast<unsigned>(index_), text);
}

// Tries the combo's selection, then index_, then 0. For an empty list even 0 is out of range, and
// the nullptr return leaves *index untouched.
Crystal *ChosenPhaseOf(const nxLayerCombo &combo, const ObjVector<Crystal> &phases, int *index) {
  int i = combo.GetSelection();
  if (i < 0) i = combo.index_;
  if (i < 0) i = 0;
  if (static_cast<unsigned long>(i) >= phases.size()) return nullptr;
  if (index) *index = i;
  return phases[i];
}
