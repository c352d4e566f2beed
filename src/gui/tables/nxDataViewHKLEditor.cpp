/*
 * Edits a list of crystal lattice planes in a table with detail fields above it. The fields are
 * tied to the numbers of one prototype plane: selecting a row copies it into the prototype and
 * shows it, and an edit in a field goes from the prototype into a fresh copy that takes the row's
 * place. A plane fitted to the selected atoms is written to both. The distance from the origin is
 * kept in angstrom and as a multiple of the interplanar spacing, one recomputed from the other.
 * Row changes made here are announced under a flag, so the table's own report starts no second
 * refresh.
 */
#include "gui/tables/nxDataViewHKLEditor.h"

#include <algorithm>
#include <cmath>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gbsizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "base/VectorD.h"
#include "core/math/LatticeVectors.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/scene/SelectionPlane.h"
#include "core/util/IO.h"
#include "gui/common/Events.h"
#include "gui/common/SettingsFont.h"
#include "gui/tables/nxColorRenderer.h"
#include "gui/controls/nxSpinCtrl.h"
#include "gui/controls/nxTextCtrl.h"

// Whatever reaches the editor from its colour row: the colour button's
// click, a spin field's change, the alpha slider's scrolling.
wxBEGIN_EVENT_TABLE(nxDataViewHKLEditor, nxDataViewEditList)
  EVT_BUTTON(wxID_ANY, nxDataViewHKLEditor::OnColour)
  EVT_SPINCTRL(wxID_ANY, nxDataViewHKLEditor::OnColourSpin)
  EVT_COMMAND_SCROLL(wxID_ANY, nxDataViewHKLEditor::OnColourScroll)
wxEND_EVENT_TABLE()

namespace {

bool AllZero(const double *hkl) { return hkl[0] == 0.0 && hkl[1] == 0.0 && hkl[2] == 0.0; }

}  // namespace

// The result is the length of the reciprocal vector of hkl, which is 1/d. Zero means there is no
// spacing, so callers test for len > 0 before they divide by it; normal is cleared first and holds
// zeros when there is no phase.
double nxDataViewHKLEditor::ReciprocalVector(Crystal *phase, const double *hkl, double *normal) {
  std::fill(normal, normal + 3, 0.0);
  if (!phase) return 0.0;
  // A phase without a cell has no 3 x 3 matrix: the zero vector.
  return ::ReciprocalVector(phase->GetMatrixO2C(), hkl, normal);
}

// The list controls must exist before the model, which attaches itself to the table, and both
// before the columns. The prototype has to outlive the editor's fields, because they hold pointers
// into it.
nxDataViewHKLEditor::nxDataViewHKLEditor(wxWindow *parent, wxWindowID id,
                                         const nxListCallbacks *callbacks, HKLPlane *prototype,
                                         VectorBase *planes, Crystal *owner, unsigned flags)
    : nxDataViewEditList(parent, id, callbacks, prototype, planes, owner, flags) {
  int u = GetCharWidth();
  HKLPlane &p = *prototype;
  // Here the multiple is the given value and the distance follows: with w_ 3 and len 0.5 the
  // distance is 6. Without a usable cell, dist_ stays as it came.
  const double len = ReciprocalVector(owner, p.hkl_, p.normal_);
  if (len > 0.0) p.dist_ = p.w_ / len;
  if (!AllZero(p.hkl_)) std::copy(p.hkl_, p.hkl_ + 3, lastHkl_);

  const bool withColour = flags & SHOW_COLOUR;
  const bool withSymmetry = flags & SHOW_SYMMETRY;
  const wxString texts[6] = {_("Miller indices (hkl): "), _("Distance from origin: "),
                             wxString::FromUTF8("\xC3\x85"), "      (", "", _("Color (RGBA): ")};
  // Label 5 is left out when there is no colour row, which is why EnableDetails tests each label
  // for null.
  for (int k = 0; k < 6; k++) {
    if (k == 5 && !withColour) break;
    labels_[k] = new wxStaticText(this, wxID_ANY, texts[k]);
  }
  labels_[4]->SetLabelMarkup("x <i>d</i>)");

  wxBoxSizer *outer = new wxBoxSizer(wxVERTICAL);
  wxGridBagSizer *grid = new wxGridBagSizer(2, 0);
  const wxSize fieldSize(9 * u, -1);
  // Each field works directly on the double it is given, so the prototype already holds the new
  // number when OnDetails runs.
  auto field = [&](double *value) {
    nxTextCtrl *f = new nxTextCtrl(this, wxID_ANY, value, -1, wxDefaultPosition, fieldSize,
                                   wxTE_PROCESS_ENTER);
    f->Bind(ValueChangedEvent, &nxDataViewHKLEditor::OnDetails, this);
    return f;
  };
  for (int k = 0; k < 3; k++) hkl_[k] = field(&p.hkl_[k]);
  distance_ = field(&p.dist_);
  multiple_ = field(&p.w_);
  multiple_->SetToolTip(_("d: interplanar spacing"));

  const int labelFlags = wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxLEFT;
  int gridRow = 0;
  grid->Add(labels_[0], wxGBPosition(gridRow, 0), wxDefaultSpan, labelFlags, 15);
  wxBoxSizer *indices = new wxBoxSizer(wxHORIZONTAL);
  for (int k = 0; k < 3; k++) indices->Add(hkl_[k], 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(indices, wxGBPosition(gridRow++, 1));

  grid->Add(labels_[1], wxGBPosition(gridRow, 0), wxDefaultSpan, labelFlags, 15);
  wxBoxSizer *distance = new wxBoxSizer(wxHORIZONTAL);
  distance->Add(distance_, 0, wxALIGN_CENTER_VERTICAL);
  for (wxWindow *w : {static_cast<wxWindow *>(labels_[2]), static_cast<wxWindow *>(labels_[3]),
                      static_cast<wxWindow *>(multiple_), static_cast<wxWindow *>(labels_[4])})
    distance->Add(w, 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(distance, wxGBPosition(gridRow++, 1));

  if (withColour) {
    grid->Add(labels_[5], wxGBPosition(gridRow, 0), wxDefaultSpan, labelFlags, 15);
    grid->Add(CreateColourRow(colourRow_, this, wxID_ANY, wxID_ANY, wxEmptyString, p.colour_, 4),
              wxGBPosition(gridRow++, 1));
  }
  if (withSymmetry) {
    symmetry_ = new wxCheckBox(this, wxID_ANY, _("Apply symmetry operations"),
                               wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "check");
    symmetry_->SetValue(p.flags_ & HKLPlane::EQUIVALENTS);
    symmetry_->Bind(wxEVT_CHECKBOX, &nxDataViewHKLEditor::OnDetails, this);
    grid->Add(symmetry_, wxGBPosition(gridRow++, 1));
  }
  // The button is left out only when both the colour row and the symmetry box are shown; either
  // one alone still leaves it in place.
  if (!(withColour && withSymmetry)) {
    bestPlane_ = new wxButton(this, ID_BEST_PLANE, _("Calculate the best plane for the selected atoms"),
                              wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    grid->Add(bestPlane_, wxGBPosition(gridRow++, 1));
  }
  outer->Add(grid, 0, wxLEFT | wxRIGHT | wxTOP, 3);
  CreateListControls(id, outer);
  CreateModel(callbacks, COL_COUNT);

  // The table in the program's font setting.
  UseSettingsFont(ctrl_);
  // Measured again once the table has its font, taking the wider of the two, so that the column
  // widths below suit the text they will show.
  u = std::max(GetCharWidth(), ctrl_->GetCharWidth());

  const int resizable = wxDATAVIEW_COL_RESIZABLE;
  const int sortable = wxDATAVIEW_COL_RESIZABLE | wxDATAVIEW_COL_SORTABLE;
  ctrl_->AppendTextColumn(_("No."), COL_NUMBER, wxDATAVIEW_CELL_INERT, 5 * u, wxALIGN_NOT,
                          resizable);
  const char *indexTitles[3] = {"h", "k", "l"};
  for (int k = 0; k < 3; k++)
    ctrl_->AppendTextColumn(indexTitles[k], COL_H + k, wxDATAVIEW_CELL_EDITABLE, 10 * u,
                            wxALIGN_NOT, sortable);
  ctrl_->AppendTextColumn(wxString::FromUTF8("d (\xC3\x85)"), COL_DISTANCE,
                          wxDATAVIEW_CELL_EDITABLE, 10 * u, wxALIGN_NOT, sortable);
  wxDataViewColumn *colour = new wxDataViewColumn(
      _("color"), new nxColorRenderer(32, 16, true), COL_COLOUR, 7 * u, wxALIGN_CENTRE, resizable);
  ctrl_->AppendColumn(colour);
  wxDataViewColumn *sym = ctrl_->AppendToggleColumn(_("sym."), COL_SYMMETRY,
                                                    wxDATAVIEW_CELL_ACTIVATABLE, 6 * u,
                                                    wxALIGN_CENTRE, resizable);
  // Both columns are appended whatever the flags are and merely hidden, so the table has the same
  // set of columns in each configuration.
  colour->SetHidden(!withColour);
  sym->SetHidden(!withSymmetry);

  // Nothing is selected yet. This has to follow the creation of the fields, since EnableDetails
  // uses the index, distance and multiple fields without a null test.
  EnableDetails(false);
  SetSizer(outer);
}

// Besides greying the controls, this sets the flag that makes OnDetails ignore events while no row
// is being edited. Delete is included because it acts on the selected row; New and Clear stay
// usable.
void nxDataViewHKLEditor::EnableDetails(bool enable) {
  detailsEnabled_ = enable;
  for (wxWindow *w : labels_)
    if (w) w->Enable(enable);
  for (wxWindow *w : hkl_) w->Enable(enable);
  distance_->Enable(enable);
  multiple_->Enable(enable);
  if (colourRow_.IsBound()) colourRow_.Enable(enable);
  if (symmetry_) symmetry_->Enable(enable);
  if (bestPlane_) bestPlane_->Enable(enable);
  if (deleteButton_) deleteButton_->Enable(enable);
}

void nxDataViewHKLEditor::ShowPrototype() {
  HKLPlane &p = *GetPlanePrototype();
  // The fields write what they show back into the prototype.
  const double shown[5] = {p.hkl_[0], p.hkl_[1], p.hkl_[2], p.dist_, p.w_};
  // The five numbers were taken before the first SetNumber, so a field writing back cannot alter a
  // value that is still waiting to be shown.
  for (int k = 0; k < 3; k++) hkl_[k]->SetNumber(shown[k]);
  distance_->SetNumber(shown[3]);
  multiple_->SetNumber(shown[4]);
}

// Brings the fields in line with the selected row, or disables them when there is none. The mode
// matters only at the end, where it decides whether the parent is told of a change.
void nxDataViewHKLEditor::RefreshDetails(int mode) {
  // The table reports our own row change as a changed value; the details
  // already show it and the dialog hears of it from the edit itself.
  if (notifyingRow_) return;
  const int row = GetSelectedRow();
  if (row >= 0 && objects_ && static_cast<unsigned long>(row) < objects_->size()) {
    EnableDetails(true);
    HKLPlane &plane = *static_cast<HKLPlane *>((*objects_)[row]);
    // The distance in angstrom is what is stored; n follows from it.
    const double len = ReciprocalVector(GetPhase(), plane.hkl_, plane.normal_);
    // Written into the row as well as the prototype. If an edit of the indices in the table
    // doubles len from 0.25 to 0.5, a plane at distance 6 stays there and its multiple goes from
    // 1.5 to 3.
    plane.w_ = plane.dist_ * len;
    HKLPlane &p = *GetPlanePrototype();
    std::copy(plane.hkl_, plane.hkl_ + 3, p.hkl_);
    std::copy(plane.normal_, plane.normal_ + 3, p.normal_);
    p.dist_ = plane.dist_;
    p.w_ = plane.w_;
    ShowPrototype();
    // A table cell can turn the row into (0 0 0); the last usable indices are then kept for
    // OnDetails to fall back on.
    if (!AllZero(p.hkl_)) std::copy(p.hkl_, p.hkl_ + 3, lastHkl_);
    p.flags_ = plane.flags_;
    if (colourRow_.IsBound())
      colourRow_.SetColour(plane.colour_[0], plane.colour_[1], plane.colour_[2],
                           plane.colour_[3]);
    // Setting the box from code raises no checkbox event, so this does not lead back into
    // OnDetails.
    if (symmetry_) symmetry_->SetValue(plane.flags_ & HKLPlane::EQUIVALENTS);
  } else {
    EnableDetails(false);
  }
  if (mode == REFRESH_CELL_EDIT || mode == REFRESH_ROWS) {
    // A mere change of selection is not announced. The event carries the table's id and object,
    // and it is sent even when no row is left, as after a deletion.
    wxCommandEvent changed(ValueChangedEvent, ctrl_->GetId());
    changed.SetEventObject(ctrl_);
    GetEventHandler()->ProcessEvent(changed);
  }
}

// Puts a clone in the row's place and returns it for the caller to fill in. The row must already
// be checked against the list size, and a pointer to the former object should not be used
// afterwards, since the list now holds the clone.
HKLPlane *nxDataViewHKLEditor::CopySelectedRow(int row) {
  HKLPlane *copy = static_cast<HKLPlane *>(static_cast<HKLPlane *>((*objects_)[row])->Clone(0));
  objects_->replace(static_cast<unsigned long>(row), copy);
  return copy;
}

// Call this once the new row is complete, because the table reads it again. The flag covers only
// reports that arrive during the RowChanged call.
void nxDataViewHKLEditor::NotifyRowChanged(int row) {
  notifyingRow_ = true;
  model_->RowChanged(static_cast<unsigned>(row));
  notifyingRow_ = false;
}

// Reuses the event being handled instead of sending a second one: it travels on to the parents as
// a value change with the table's id. Its event object is still the control that was edited. The
// row must be updated before this, as listeners may read the list.
void nxDataViewHKLEditor::PassOnAsTableChange(wxCommandEvent &event) {
  event.SetEventType(ValueChangedEvent);
  event.SetId(ctrl_->GetId());
  event.Skip();
}

// Shared by the five number fields and the symmetry box. It settles the dependent numbers in the
// prototype first, then copies them to the row, then notifies the table and the parents.
void nxDataViewHKLEditor::OnDetails(wxCommandEvent &event) {
  if (!detailsEnabled_) return;
  HKLPlane &p = *GetPlanePrototype();
  wxObject *from = event.GetEventObject();
  const bool fromIndex = from == hkl_[0] || from == hkl_[1] || from == hkl_[2];
  // A plane (0 0 0) has no normal and no spacing: the indices go back.
  if (fromIndex && AllZero(p.hkl_)) {
    IO::PrintError("The Miller indices h, k and l cannot all be zero.\n");
    // The event ends here without Skip and the row is untouched. Going from (1 0 0) to (0 1 0)
    // therefore means setting k before clearing h.
    for (int k = 0; k < 3; k++) hkl_[k]->SetNumber(lastHkl_[k]);
    return;
  }
  if (!AllZero(p.hkl_)) std::copy(p.hkl_, p.hkl_ + 3, lastHkl_);

  const int row = GetSelectedRow();
  if (row < 0 || !objects_ || static_cast<unsigned long>(row) >= objects_->size()) return;

  // Whichever number was edited stays and the other follows. With len 0.25, a multiple of 2 gives
  // distance 8, while a distance of 6 gives a multiple of 1.5; changed indices keep the distance.
  // The checkbox has another event type and changes neither.
  if (from == multiple_) {
    const double len = ReciprocalVector(GetPhase(), p.hkl_, p.normal_);
    if (len > 0.0) distance_->SetNumber(p.w_ / len);
  } else if (event.GetEventType() == ValueChangedEvent) {
    const double len = ReciprocalVector(GetPhase(), p.hkl_, p.normal_);
    multiple_->SetNumber(p.dist_ * len);
  }
  if (symmetry_) {
    if (symmetry_->GetValue()) p.flags_ |= HKLPlane::EQUIVALENTS;
    else p.flags_ &= ~HKLPlane::EQUIVALENTS;
  }

  // The colour is not copied from the prototype; the clone keeps the row's own.
  HKLPlane *copy = CopySelectedRow(row);
  std::copy(p.hkl_, p.hkl_ + 3, copy->hkl_);
  copy->w_ = p.w_;
  std::copy(p.normal_, p.normal_ + 3, copy->normal_);
  copy->dist_ = p.dist_;
  copy->flags_ = p.flags_;
  NotifyRowChanged(row);
  PassOnAsTableChange(event);
}

// The event table sends clicks, spins and scrolls of any id here, so the source has to be checked.
// Skip comes first to let events that are not for the colour row continue to other handlers.
void nxDataViewHKLEditor::OnColour(wxCommandEvent &event) {
  event.Skip();
  if (event.GetId() == ID_BEST_PLANE) return;  // the dialog's
  // Only what comes from the colour row.
  wxWindow *from = dynamic_cast<wxWindow *>(event.GetEventObject());
  // A control inside the alpha popup sits two levels below it, hence the look at the parent's
  // parent.
  const bool fromRow =
      from && colourRow_.IsBound() &&
      (from == colourRow_.red || from == colourRow_.green || from == colourRow_.blue ||
       from == colourRow_.alpha || from == colourRow_.button ||
       (colourRow_.alphaButton && from->GetParent() &&
        from->GetParent()->GetParent() == colourRow_.alphaButton->GetPopup()));
  if (!fromRow) return;
  const int row = GetSelectedRow();
  if (row < 0 || !objects_ || static_cast<unsigned long>(row) >= objects_->size()) return;
  HKLPlane *copy = CopySelectedRow(row);
  std::copy(GetPlanePrototype()->colour_, GetPlanePrototype()->colour_ + 4, copy->colour_);
  NotifyRowChanged(row);
  PassOnAsTableChange(event);
}

// Takes a plane as normal and distance in the drawing frame and gives h, k, l and the multiple of
// d in v[0] to v[3]. On false, v may be unset or half done and must not be used.
bool nxDataViewHKLEditor::PlaneIndicesFromFit(Crystal *phase, const double *plane, double *v) {
  if (!phase) return false;
  // A fractional x lies at c2xyz (x, 1) in the drawing frame, so the plane
  // n . X = d is (C^T n) . x = d - n . t with C and t the linear part and
  // the translation of c2xyz.
  const MatrixD &c2xyz = phase->GetMatrixC2XYZ();
  if (c2xyz.Dim(0) < 3 || c2xyz.Dim(1) < 3) return false;
  v[0] = v[1] = v[2] = 0.0;
  v[3] = plane[3];
  for (int j = 0; j < 3; j++)
    for (int i = 0; i < 3; i++) v[j] += c2xyz(i, j) * plane[i];
  if (c2xyz.Dim(0) >= 4 && c2xyz.Dim(1) >= 4)
    for (int i = 0; i < 3; i++) v[3] -= plane[i] * c2xyz(i, 3);
  // Removes rounding noise, so that an index meant to be zero is not blown up by the division
  // below.
  for (int k = 0; k < 4; k++)
    if (std::fabs(v[k]) < 1e-6) v[k] = 0.0;
  // The smallest index whose size is not below 1e-5.
  double m = std::min(std::fabs(v[0]), std::fabs(v[1]));
  // For v = (0.5, 0, 0.25, 1) the minimum of the first two is 0, so m becomes 0.5, then 0.25 from
  // the third index, and the result is (2 0 1) with multiple 4.
  if (m < 1e-5) m = std::max(std::fabs(v[0]), std::fabs(v[1]));
  const double l = std::fabs(v[2]);
  if (m < 1e-5 || (l >= 1e-5 && l < m)) m = l;
  if (m < 1e-5) return false;  // no plane: every index vanishes
  // All four numbers are divided alike, so the plane itself does not move. Signs are kept, and the
  // indices need not come out whole.
  for (int k = 0; k < 4; k++) v[k] /= m;
  return true;
}

// The optional result takes five numbers: h, k, l, the multiple and the distance. It is filled
// before the selection is checked, so it can hold a plane even when false is returned because no
// row is selected.
bool nxDataViewHKLEditor::SetBestPlane(const double *plane, double *result) {
  Crystal *phase = GetPhase();
  double v[4];
  if (!PlaneIndicesFromFit(phase, plane, v)) return false;
  double normal[3];
  const double len = ReciprocalVector(phase, v, normal);
  const double distance = len > 0.0 ? v[3] / len : 0.0;
  if (result) {
    std::copy(v, v + 4, result);
    result[4] = distance;
  }
  const int row = GetSelectedRow();
  if (row < 0 || !objects_ || static_cast<unsigned long>(row) >= objects_->size()) return false;
  HKLPlane &p = *GetPlanePrototype();
  HKLPlane *copy = CopySelectedRow(row);
  // Row and prototype get the same values, otherwise the next edit in a field would copy stale
  // numbers over the fitted plane.
  for (HKLPlane *target : {copy, &p}) {
    std::copy(v, v + 3, target->hkl_);
    target->w_ = v[3];
    std::copy(normal, normal + 3, target->normal_);
    target->dist_ = distance;
  }
  std::copy(v, v + 3, lastHkl_);
  ShowPrototype();
  // RefreshDetails is held off during this call and sends no value change for the fit.
  NotifyRowChanged(row);
  IO::Printf("\nThe best plane for the selected atoms:\n");
  IO::Printf("%9s %9s %9s,   Distance from the origin\n", "h", "k", "l");
  IO::Printf("%9g %9g %9g, %9g (\xC3\x85), %9g (x d)\n", v[0], v[1], v[2], distance, v[3]);
  return true;
}

// The prototype's normal and distance are the starting values, and the same array then carries the
// fitted plane. A non-zero result reports the fit alone; it is returned even if no row was
// selected to receive the plane.
int FitPlaneToSelectedAtoms(Scene *scene, nxDataViewHKLEditor &editor) {
  if (!scene) return 0;
  const HKLPlane &start = *editor.GetPlanePrototype();
  double plane[4] = {start.normal_[0], start.normal_[1], start.normal_[2], start.dist_};
  const int result = FitPlaneThroughSelection(*scene, plane);
  if (result == 0) return 0;
  editor.SetBestPlane(plane);
  return result;
}
