/*
 * Shows a list of structure factors or reflections as a table whose indices and complex F can be
 * edited and whose rows can be sorted by column. Three callbacks do the work on the data: one
 * gives a cell's value, one checks and stores an edit, one reorders the list. The editor passes
 * them to the list model and names itself as the owner that the value callback receives. Sorting
 * picks a pair of comparison functions by column number, so the column order, the comparator table
 * and the checks on edits have to agree.
 */
#include "gui/tables/nxDataViewSFEditor.h"

#include <climits>
#include <cmath>
#include <vector>

#include <wx/button.h>
#include <wx/sizer.h>

#include "core/diffraction/Reflection.h"
#include "core/diffraction/StructureFactor.h"
#include "gui/common/SettingsFont.h"

namespace {

// The sort works on void pointers made from Object pointers, so the way back must go through
// Object too; a direct cast could give a wrong address if Object is not the first base.
StructureFactor &SF(void *p) { return *static_cast<StructureFactor *>(static_cast<Object *>(p)); }

// The reflection's own indices (row 0 of its equivalents); 0 without one.
double Index(void *p, int k) {
  const StructureFactor &s = SF(p);
  if (s.equiv_.rows() == 0 || s.equiv_.width_ < 3) return 0.0;
  return s.equiv_.row(0)[k];
}

double Re(void *p) { return SF(p).F_[0]; }
double Im(void *p) { return SF(p).F_[1]; }
// Left squared because the order is the same without the root: F = (3, 4) compares as 25.
double Amplitude2(void *p) { return Re(p) * Re(p) + Im(p) * Im(p); }
double G(void *p) { return SF(p).g_; }

// 2-theta; not finite for a record that has none.
double TwoTheta(void *p) {
  const Reflection *r = dynamic_cast<const Reflection *>(&SF(p));
  return r ? r->twoTheta_ : NAN;
}

// The I column without the owner's scale.
double Power(void *p) {
  const Reflection *r = dynamic_cast<const Reflection *>(&SF(p));
  if (!r) return NAN;
  // The number of equivalents enters as a factor: 100 x 2 x 1 with 6 equivalents gives 1200.
  return r->F2_ * r->correction_ * r->weight_ * static_cast<double>(r->equiv_.rows());
}

// In each pair, 0 serves flag false, which is what a first click on a header passes, and 1 serves
// the reverse order. Equal keys give true in both of these, so neither direction calls for a swap.
bool H0(void *a, void *b) { return Index(a, 0) <= Index(b, 0); }
bool H1(void *a, void *b) { return Index(a, 0) >= Index(b, 0); }
bool K0(void *a, void *b) { return Index(a, 1) <= Index(b, 1); }
bool K1(void *a, void *b) { return Index(a, 1) >= Index(b, 1); }
bool L0(void *a, void *b) { return Index(a, 2) <= Index(b, 2); }
bool L1(void *a, void *b) { return Index(a, 2) >= Index(b, 2); }
// By 1/d: the first click puts the largest spacing first.
bool D0(void *a, void *b) { return G(a) <= G(b); }
bool D1(void *a, void *b) { return G(a) >= G(b); }
bool Re0(void *a, void *b) { return Re(a) <= Re(b); }
bool Re1(void *a, void *b) { return Re(a) >= Re(b); }
bool Im0(void *a, void *b) { return Im(a) <= Im(b); }
bool Im1(void *a, void *b) { return Im(a) >= Im(b); }
// The first click puts the strongest reflection first.
bool A0(void *a, void *b) { return Amplitude2(a) >= Amplitude2(b); }
bool A1(void *a, void *b) { return Amplitude2(a) <= Amplitude2(b); }
// Reflections without a 2-theta go after the others (first click) or before
// them, among themselves by 1/d.
bool T0(void *a, void *b) {
  const bool fa = std::isfinite(TwoTheta(a)), fb = std::isfinite(TwoTheta(b));
  if (fa && fb) return TwoTheta(a) <= TwoTheta(b);
  // Just one of the two has an angle here, and a goes first if it is that one.
  if (fa != fb) return fa;
  return G(a) <= G(b);
}
bool T1(void *a, void *b) {
  const bool fa = std::isfinite(TwoTheta(a)), fb = std::isfinite(TwoTheta(b));
  if (fa && fb) return TwoTheta(a) >= TwoTheta(b);
  if (fa != fb) return fb;
  return G(a) > G(b);
}
bool I0(void *a, void *b) { return Power(a) <= Power(b); }
bool I1(void *a, void *b) { return Power(a) >= Power(b); }

using Before = bool (*)(void *, void *);

// The number an edited cell holds: the whole text must read as a finite
// number (in the C locale or the user's).
bool CellNumber(const wxVariant &value, double &x) {
  if (value.IsNull()) return false;
  const wxString type = value.GetType();
  if (type == "double") {
    x = value.GetDouble();
  } else if (type == "long") {
    x = static_cast<double>(value.GetLong());
  } else {
    // " 1.5 " is accepted and "2x" is refused; "1,5" passes only where the user's locale has a
    // decimal comma. Text that reads as infinity gets past this line and fails the finite test
    // below.
    const wxString text = value.GetString().Strip(wxString::both);
    if (text.empty() || !(text.ToCDouble(&x) || text.ToDouble(&x))) return false;
  }
  return std::isfinite(x);
}
// Columns 1 to 9, flag 0 then flag 1.
const Before kComparators[9][2] = {{H0, H1},   {K0, K1},   {L0, L1}, {D0, D1}, {Re0, Re1},
                                   {Im0, Im1}, {A0, A1},   {T0, T1}, {I0, I1}};

}  // namespace

const nxListCallbacks kSFTableCallbacks = {SFCellText, SFSetCell, SFSortColumn, nullptr};

void SFCellText(Object *record, void *owner, wxVariant &value, unsigned row, unsigned column) {
  ReflectionTableGetValue(record, owner, value, row, column);
}

// Returns false and leaves the record as it was for a bad row, a column that cannot be edited or
// text that is no number.
bool SFSetCell(VectorBase *objects, void *, const wxVariant &value, unsigned row,
               unsigned column) {
  if (!objects || row >= objects->size()) return false;
  if (!(column >= 1 && column <= 3) && column != 5 && column != 6) return false;
  double x = 0.0;
  if (!CellNumber(value, x)) return false;
  StructureFactor &s = *static_cast<StructureFactor *>((*objects)[row]);
  if (column <= 3) {
    // Indices are whole numbers, so 2.4 is stored as 2 and 1.5 as 2. The range is tested before
    // the cast, since converting a double that does not fit an int is undefined.
    const double rounded = std::floor(x + 0.5);
    if (rounded < INT_MIN || rounded > INT_MAX) return false;
    if (s.equiv_.rows() == 0 || s.equiv_.width_ < 3) return false;
    s.equiv_.row(0)[column - 1] = static_cast<int>(rounded);
  } else {
    // Column 5 is the real part F_[0], column 6 the imaginary part F_[1].
    s.F_[column - 5] = x;
  }
  return true;
}

// Columns outside 1 to 9 leave the order alone, as does a list of fewer than two records.
void SFSortColumn(VectorBase *objects, int column, bool flag) {
  if (!objects || column < 1 || column > 9 || objects->size() < 2) return;
  const long n = static_cast<long>(objects->size());
  // Only pointers are sorted. Each one is written back to the list once, so the records stay where
  // they are in memory and their ownership does not change.
  std::vector<void *> order(objects->v.begin(), objects->v.end());
  std::vector<void *> scratch(static_cast<size_t>(n));
  // The upper bound is the last index, not the count. Column 4 with flag true picks
  // kComparators[3][1], which is D1.
  MergeSort(order.data(), scratch.data(), 0, n - 1, kComparators[column - 1][flag ? 1 : 0], 1);
  for (long i = 0; i < n; i++) objects->v[static_cast<size_t>(i)] = static_cast<Object *>(order[i]);
}

nxDataViewSFEditor::nxDataViewSFEditor(wxWindow *parent, wxWindowID, const nxListCallbacks *callbacks,
                                       CloneableObj *prototype, VectorBase *list, Crystal *,
                                       long flags)
    : nxDataViewEditList(parent, wxID_ANY, callbacks, prototype, list,
                         static_cast<ReflectionTableOwner *>(this), flags) {
  expCond_ = ExpCond::Create(0);
  wxBoxSizer *outer = new wxBoxSizer(wxVERTICAL);
  CreateListControls(wxID_ANY, outer);
  CreateModel(callbacks, COL_COUNT);
  UseSettingsFont(ctrl_);
  const int u = ctrl_->GetCharWidth();
  const int resizable = wxDATAVIEW_COL_RESIZABLE;
  const int sortable = wxDATAVIEW_COL_RESIZABLE | wxDATAVIEW_COL_SORTABLE;
  struct Column {
    const char *title;  // UTF-8
    int width;
    bool editable;
  };
  // The position here is the model column number. The editable entries, 1 to 3, 5 and 6, are the
  // ones SFSetCell accepts, so change both together.
  const Column columns[COL_COUNT] = {
      {"No.", 10, false},           {"h", 8, true},         {"k", 8, true},
      {"l", 8, true},               {"d (\xC3\x85)", 12, false}, {"F(real)", 12, true},
      {"F(imag)", 12, true},        {"|F|", 12, false},     {"2\xCE\xB8", 12, false},
      {"I", 12, false},             {"M", 6, false},        {"\xCE\xBB", 5, false},
      {"Phase", 8, false}};
  for (int c = 0; c < COL_COUNT; c++) {
    wxDataViewColumn *column = ctrl_->AppendTextColumn(
        wxString::FromUTF8(columns[c].title), c,
        columns[c].editable ? wxDATAVIEW_CELL_EDITABLE : wxDATAVIEW_CELL_INERT,
        columns[c].width * u, wxALIGN_NOT, c == COL_NUMBER ? resizable : sortable);
    const bool intensities = flags & (SHOW_EXPORT | SHOW_POWDER);
    if (c == COL_TWO_THETA || c == COL_INTENSITY) column->SetHidden(!intensities);
    if (c == COL_WAVELENGTH || c == COL_PHASE) column->SetHidden(!(flags & SHOW_POWDER));
  }
  // With the four optional columns hidden the widths add up to 88 characters and fit; with all
  // shown they come to 125.
  ctrl_->SetMinSize(wxSize(94 * u, 300));

  // The button column is a local of CreateListControls, so it is reached through one of its
  // buttons.
  wxSizer *buttons = newButton_->GetContainingSizer();
  importButton_ = new wxButton(this, ID_IMPORT, _("Import..."), wxDefaultPosition, wxDefaultSize,
                               0, wxDefaultValidator, "button");
  exportButton_ = new wxButton(this, ID_EXPORT, _("Export..."), wxDefaultPosition, wxDefaultSize,
                               0, wxDefaultValidator, "button");
  for (wxButton *b : {importButton_, exportButton_})
    buttons->Add(b, 0, wxEXPAND | wxTOP | wxBOTTOM | wxRIGHT, 3);
  const bool edit = flags & SHOW_EDIT_BUTTONS;
  // Unwanted buttons are hidden rather than not created, so the pointers to them remain usable.
  buttons->Show(newButton_, edit);
  buttons->Show(deleteButton_, edit);
  buttons->Show(clearButton_, edit);
  buttons->Show(importButton_, (flags & SHOW_IMPORT) != 0);
  buttons->Show(exportButton_, (flags & SHOW_EXPORT) != 0);
  SetSizer(outer);
  outer->Fit(this);
}

// The caller's owner is ignored. The model hands its owner pointer to SFCellText, so it has to
// remain this editor, converted to ReflectionTableOwner before it becomes a void pointer.
void nxDataViewSFEditor::SetData(VectorBase *objects, void *) {
  nxDataViewEditList::SetData(objects, static_cast<ReflectionTableOwner *>(this));
}
