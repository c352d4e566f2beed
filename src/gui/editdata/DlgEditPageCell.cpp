// The "Unit cell" page of the Edit Data dialog: the lattice system, space
// group and setting of the current phase in three lists, its lattice
// parameters with their standard uncertainties, the magnetic switch, and
// the symmetry tools (operators by hand, change of cell, expansion to P 1).
//
// Which lattice parameters are free, tied or fixed is read off a model
// lattice of the phase's system in its table setting, carried into the
// phase's own cell by the cell's change of basis: parameters that come out
// equal are tied, angles of 90 or 120 degrees fixed. So a phase in a
// non-standard cell gets the ties of that cell, not of the standard one.
#include <cmath>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dataview.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "core/model/CellAngles.h"
#include "core/model/SpaceGroup.h"
#include "gui/editdata/DlgEdit.h"
#include "gui/tools/DlgSymmetryOP.h"
#include "gui/tools/DlgTransform.h"
#include "gui/common/Events.h"
#include "gui/common/PathText.h"
#include "gui/controls/nxTextCtrl.h"
#include "gui/tables/nxVirtualListModel.h"

namespace {

// Lattice-system values (UnitCell::latticeId_) and their labels, indexed by
// value + 1. The list shows the first nine; the rhombohedral value shows on
// the "Trigonal" row.
const char *const kSystemLabels[10] = {"Molecule",   "Custom",     "Triclinic",
                                       "Monoclinic", "Orthorhombic", "Tetragonal",
                                       "Trigonal",   "Hexagonal",  "Cubic",
                                       "Rhombohedral"};
const int kSystemRows = 9;
const int kMolecule = -1, kCustom = 0, kMonoclinic = 2, kTrigonal = 5, kHexagonal = 6,
          kCubic = 7, kRhombohedral = 8;

// Suffixes that tell the settings of one group apart in the setting list.
const char *const kUniqueAxis[3] = {" (Unique axis b)", " (Unique axis c)", " (Unique axis a)"};
const char *const kAxisSetting[6] = {" (a,b,c)",  " (b,a,-c)", " (c,a,b)",
                                     " (-c,b,a)", " (b,c,a)",  " (a,-c,b)"};
const char *const kTrigonalAxes[2] = {" (Hexagonal axes)", " (Rhombohedral axes)"};
const char *const kOrigin[2] = {" (Origin choice 1)", " (Origin choice 2)"};

// Model lattices (a, b, c in units of a, angles in degrees) that obey the
// constraints of each system in its table setting and nothing more: lengths
// and angles no two of which agree by chance. 1.5811388 and 1.8708287 are
// the square roots of 2.5 and 3.5.
const float kTriclinicModel[6] = {1, 1.5811388f, 1.8708287f, 61, 71, 83};
const float kMonoclinicB[6] = {1, 4.967294f, 3.3159575f, 90, 71, 90};
const float kMonoclinicC[6] = {1, 1.5811388f, 1.8708287f, 90, 90, 71};
const float kMonoclinicA[6] = {1, 1.5811388f, 1.8708287f, 71, 90, 90};
const float kOrthorhombic[6] = {1, 1.5811388f, 1.8708287f, 90, 90, 90};
const float kTetragonal[6] = {1, 1, 1.8708287f, 90, 90, 90};
const float kHexagonalAxes[6] = {1, 1, 1.8708287f, 90, 90, 120};
const float kRhombohedralAxes[6] = {1, 1, 1, 71, 71, 71};
const float kCubicModel[6] = {1, 1, 1, 90, 90, 90};

// Two parameters of the model lattice are the same (tied) when they agree
// to this; the model's distinct values differ by far more, and carrying it
// into the phase's cell rounds by a few units of single precision.
const float kTieTolerance = 1e-5f;
// An angle of the model lattice within this many degrees of 90 or 120 is
// fixed there (a float near 90 resolves about 8e-6 degrees).
const float kFixedAngleTolerance = 1e-4f;

bool Same(float x, float y, float tol = kTieTolerance) { return std::fabs(x - y) < tol; }

// The rows of the lattice-system and space-group lists, shared by every
// Edit Data dialog of the program: the first setting of each of the 230
// groups, and of groups 1 to 9 as stand-ins for the nine system rows (they
// carry no data). Left empty while the tables are incomplete.
ObjVector<_SpaceGroup> &SpaceGroupRows() {
  static ObjVector<_SpaceGroup> rows;
  return rows;
}
ObjVector<_SpaceGroup> &SystemRows() {
  static ObjVector<_SpaceGroup> rows;
  return rows;
}
void FillSharedRows() {
  if (!SpaceGroupRows().empty()) return;
  for (int g = 0; g < 230; g++)
    if (spaceGroup[g].empty()) return;
  for (int g = 0; g < 230; g++) SpaceGroupRows().add(spaceGroup[g][0]);
  for (int g = 0; g < kSystemRows; g++) SystemRows().add(spaceGroup[g][0]);
}

// The number of ordinary settings of group g (1..230), 0 outside.
int OrdinarySettings(int g) { return g >= 1 && g <= 230 ? nSpgSetting[g - 1] : 0; }

int SelectedRow(wxDataViewCtrl *list, nxVirtualListModel *model) {
  const wxDataViewItem item = list->GetSelection();
  return item.IsOk() ? static_cast<int>(model->GetRow(item)) : -1;
}

// Selects row r alone (none when r is outside the list).
void SelectRow(wxDataViewCtrl *list, nxVirtualListModel *model, int r) {
  list->UnselectAll();
  if (r >= 0 && static_cast<unsigned>(r) < model->GetCount()) list->Select(model->GetItem(r));
}

// The largest system index j (0..6) whose first group is at most g.
int SystemIndexOfGroup(int g) {
  int j = 0;
  for (int k = 0; k < 7; k++)
    if (crystalSystemID[k] <= g) j = k;
  return j;
}

// Whether six parameters (angstrom, degrees) and their uncertainties can
// belong to a real cell: positive finite lengths, angles strictly between 0
// and 180 that span a volume, and uncertainties that are not negative.
bool UsableLattice(const float *p, const float *su) {
  for (int k = 0; k < 6; k++)
    if (!std::isfinite(p[k]) || !std::isfinite(su[k]) || su[k] < 0) return false;
  for (int k = 0; k < 3; k++)
    if (!(p[k] > 0) || !(p[k + 3] > 0) || !(p[k + 3] < 180)) return false;
  return AnglesMakeACell(p + 3);
}

wxDataViewCtrl *NewList(wxWindow *parent) {
  return new wxDataViewCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxDV_SINGLE | wxDV_ROW_LINES | wxDV_VERT_RULES, wxDefaultValidator,
                            "dataviewCtrl");
}

nxVirtualListModel *AttachModel(wxDataViewCtrl *list, const nxListCallbacks &callbacks,
                                VectorBase *rows, void *page, unsigned columns) {
  nxVirtualListModel *model = new nxVirtualListModel(list, &callbacks, rows, page);
  model->columnCount_ = columns;
  list->AssociateModel(model);
  model->DecRef();  // the control holds it now
  return model;
}

}  // namespace

Crystal *DlgEditPage::CellPhase() const {
  if (phaseIndex_ < 0 || static_cast<unsigned long>(phaseIndex_) >= working_->phases_.size())
    return nullptr;
  return working_->phases_[phaseIndex_];
}

// ---------------------------------------------------------------- rows

void DlgEditPage::SystemRowValue(Object *, void *, wxVariant &value, unsigned r, unsigned) {
  value = r < 10 ? wxString(kSystemLabels[r]) : wxString();
}

void DlgEditPage::SpaceGroupRowValue(Object *row, void *, wxVariant &value, unsigned r,
                                     unsigned col) {
  if (col == 0)
    value = wxString::Format("%u", r + 1);
  else
    value = FromNarrow(static_cast<_SpaceGroup *>(row)->name_);
}

void DlgEditPage::SettingRowValue(Object *row, void *data, wxVariant &value, unsigned r,
                                  unsigned col) {
  const DlgEditPage *page = static_cast<DlgEditPage *>(data);
  const _SpaceGroup *sg = static_cast<_SpaceGroup *>(row);
  if (page->magnetic_) {
    if (col == 0)
      value = wxString::Format("%d", sg->bnsIndex_);
    else
      value = FromNarrow(sg->name_) + " (OG: " + FromNarrow(sg->ogName_) + ")";
    return;
  }
  if (col == 0)
    value = wxString::Format("%u", r + 1);
  else
    value = page->SettingLabel(page->settingGroup_, r);
}

wxString DlgEditPage::SettingLabel(int g, unsigned r) const {
  if (r >= settingRows_.size()) return wxString();
  wxString label = FromNarrow(settingRows_[r]->name_);
  const unsigned n = static_cast<unsigned>(OrdinarySettings(g));
  if (g >= 3 && g <= 15) {
    const unsigned k = n >= 18 ? (r % 9) / 3 : n >= 9 ? r / 3 : r;
    label += kUniqueAxis[k % 3];
  } else if (g >= 16 && g <= 74) {
    label += kAxisSetting[(n >= 12 ? r / 2 : r) % 6];
    if (n >= 12) label += kOrigin[r % 2];
  } else if ((g >= 75 && g <= 142) || (g >= 195 && g <= 230)) {
    if (n >= 2) label += kOrigin[r % 2];
  } else if (g >= 143 && g <= 167) {
    if (n >= 2) label += kTrigonalAxes[r % 2];
  }
  return label;
}

bool DlgEditPage::SpaceGroupRowAttr(void *data, unsigned r, const wxDataViewItem &, unsigned,
                                    wxDataViewItemAttr &attr) {
  const DlgEditPage *page = static_cast<DlgEditPage *>(data);
  const Crystal *phase = page->CellPhase();
  if (!phase) return false;
  int v = phase->cell_.latticeId_;
  if (v == kRhombohedral) v = kTrigonal;
  if (v < 1 || v > 7) return false;
  const int g = static_cast<int>(r) + 1;
  if (g >= crystalSystemID[v - 1] && g < crystalSystemID[v]) return false;
  attr.SetColour(wxColour(160, 160, 160, 255));
  return true;
}

// ---------------------------------------------------------------- layout

void DlgEditPage::BuildCellPage(wxWindow *page) {
  FillSharedRows();
  cellPanel_ = page;
  const int u = static_cast<int>(std::floor(0.77 * page->GetCharHeight() + 0.5));

  wxBoxSizer *outer = new wxBoxSizer(wxVERTICAL);
  wxStaticBoxSizer *symmetry = new wxStaticBoxSizer(wxVERTICAL, page, "Symmetry");
  wxWindow *box = symmetry->GetStaticBox();
  magneticBox_ = new wxCheckBox(box, ID_MAGNETIC, "Magnetic structure");
  symmetry->Add(magneticBox_, 0, wxALL, 3);

  wxBoxSizer *lists = new wxBoxSizer(wxHORIZONTAL);
  systemList_ = NewList(box);
  spaceGroupList_ = NewList(box);
  settingList_ = NewList(box);
  static const nxListCallbacks systemCalls = {&DlgEditPage::SystemRowValue, nullptr, nullptr,
                                              nullptr};
  static const nxListCallbacks groupCalls = {&DlgEditPage::SpaceGroupRowValue, nullptr, nullptr,
                                             &DlgEditPage::SpaceGroupRowAttr};
  static const nxListCallbacks settingCalls = {&DlgEditPage::SettingRowValue, nullptr, nullptr,
                                               nullptr};
  systemModel_ = AttachModel(systemList_, systemCalls, &SystemRows(), this, 1);
  spaceGroupModel_ = AttachModel(spaceGroupList_, groupCalls, &SpaceGroupRows(), this, 2);
  settingModel_ = AttachModel(settingList_, settingCalls, &settingRows_, this, 2);
  systemList_->AppendTextColumn("System", 0, wxDATAVIEW_CELL_INERT, 8 * u);
  spaceGroupList_->AppendTextColumn("No.", 0, wxDATAVIEW_CELL_INERT, 3 * u);
  spaceGroupList_->AppendTextColumn("Space Group", 1, wxDATAVIEW_CELL_INERT, 8 * u);
  settingList_->AppendTextColumn("No.", 0, wxDATAVIEW_CELL_INERT, 3 * u);
  settingList_->AppendTextColumn("Setting", 1, wxDATAVIEW_CELL_INERT, 17 * u);
  systemList_->SetMinSize(wxSize(10 * u, 10 * u));
  spaceGroupList_->SetMinSize(wxSize(13 * u, 10 * u));
  settingList_->SetMinSize(wxSize(18 * u, 10 * u));
  lists->Add(systemList_, 0, wxEXPAND | wxALL, 3);
  lists->Add(spaceGroupList_, 0, wxEXPAND | wxALL, 3);
  lists->Add(settingList_, 1, wxEXPAND | wxALL, 3);
  symmetry->Add(lists, 1, wxEXPAND | wxALL, 3);

  wxBoxSizer *tools = new wxBoxSizer(wxHORIZONTAL);
  wxButton *transform = new wxButton(box, ID_TRANSFORM, "Transform...");
  wxButton *customize = new wxButton(box, ID_CUSTOMIZE, "  Customize...  ");
  const wxString keepChoices[2] = {"Update structure parameters to keep 3D geometry",
                                   "Keep structure parameters unchanged"};
  keepGeometry_ = new wxChoice(box, ID_KEEP_GEOMETRY, wxDefaultPosition, wxDefaultSize, 2,
                               keepChoices, 0, wxDefaultValidator, "choice");
  keepGeometry_->SetSelection(0);
  for (wxWindow *w : {static_cast<wxWindow *>(transform), static_cast<wxWindow *>(customize),
                      static_cast<wxWindow *>(keepGeometry_)})
    tools->Add(w, 0, wxALIGN_CENTER | wxALL, 3);
  symmetry->Add(tools, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 3);
  outer->Add(symmetry, 1, wxEXPAND | wxALL, 5);

  wxStaticBoxSizer *lattice = new wxStaticBoxSizer(wxVERTICAL, page, "Lattice parameters");
  wxWindow *lbox = lattice->GetStaticBox();
  wxFlexGridSizer *grid = new wxFlexGridSizer(7, 2, 0);
  grid->AddSpacer(0);
  const char *const heads[6] = {"a (Å)", "b (Å)", "c (Å)", "α (°)", "β (°)", "γ (°)"};
  for (const char *h : heads)
    grid->Add(new wxStaticText(lbox, wxID_ANY, wxString::FromUTF8(h)), 0,
              wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
  grid->AddSpacer(0);
  for (int k = 0; k < 6; k++) {
    cellFields_[k] = new nxTextCtrl(lbox, ID_CELL_VALUE, &cellValues_[k], k < 3 ? 5 : 4,
                                    wxDefaultPosition, wxSize(6 * u, -1), wxTE_PROCESS_ENTER,
                                    wxDefaultValidator, "text");
    grid->Add(cellFields_[k], 0, wxLEFT, 1);
  }
  grid->Add(new wxStaticText(lbox, wxID_ANY, "s.u.: "), 0,
            wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
  for (int k = 0; k < 6; k++) {
    cellSuFields_[k] = new nxTextCtrl(lbox, ID_CELL_VALUE, &cellSus_[k], k < 3 ? 5 : 4,
                                      wxDefaultPosition, wxSize(6 * u, -1), wxTE_PROCESS_ENTER,
                                      wxDefaultValidator, "text");
    grid->Add(cellSuFields_[k], 0, wxLEFT, 1);
  }
  lattice->Add(grid, 0, wxALL, 0);
  outer->Add(lattice, 0, wxALL, 5);

  wxButton *remove = new wxButton(page, ID_REMOVE_SYMMETRY, "Remove symmetry");
  outer->Add(remove, 0, wxALIGN_CENTER | wxBOTTOM, 5);
  page->SetSizerAndFit(outer);

  systemList_->Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, &DlgEditPage::OnSystemSelected, this);
  spaceGroupList_->Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, &DlgEditPage::OnSpaceGroupSelected,
                        this);
  settingList_->Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, &DlgEditPage::OnSettingSelected, this);
  page->Bind(ValueChangedEvent, &DlgEditPage::OnCellValueChanged, this, ID_CELL_VALUE);
  page->Bind(wxEVT_BUTTON, &DlgEditPage::OnCustomizeSymmetry, this, ID_CUSTOMIZE);
  page->Bind(wxEVT_BUTTON, &DlgEditPage::OnTransformCell, this, ID_TRANSFORM);
  page->Bind(wxEVT_BUTTON, &DlgEditPage::OnRemoveSymmetry, this, ID_REMOVE_SYMMETRY);
  page->Bind(wxEVT_CHECKBOX, &DlgEditPage::OnMagneticStructure, this, ID_MAGNETIC);
}

// ---------------------------------------------------------------- showing a phase

void DlgEditPage::UpdateCellPage() {
  Crystal *phase = CellPhase();
  if (!phase) return;
  const UnitCell &cell = phase->cell_;
  magnetic_ = cell.isMagnetic();
  magneticBox_->SetValue(magnetic_);
  settingList_->GetColumn(1)->SetTitle(magnetic_ ? "BNS Setting" : "Setting");
  spaceGroupList_->UnselectAll();
  ShowSymmetry(cell.latticeId_, cell.spgNumber_, cell.setting_);
}

void DlgEditPage::ShowSymmetry(int v, int g, int s) {
  (void)s;  // the setting is read from the phase by the space-group step
  updatingCell_ = true;
  SelectRow(systemList_, systemModel_, v == kRhombohedral ? 6 : v + 1);
  ApplySystemChoice();
  SelectRow(spaceGroupList_, spaceGroupModel_, g - 1);
  ApplySpaceGroupChoice();
  updatingCell_ = false;
}

// ---------------------------------------------------------------- the three choices

void DlgEditPage::ApplySystemChoice() {
  Crystal *phase = CellPhase();
  const int r = SelectedRow(systemList_, systemModel_);
  if (!phase || r < 0) return;
  systemList_->EnsureVisible(systemModel_->GetItem(r));
  UnitCell &cell = phase->cell_;
  int g0 = cell.spgNumber_ - 1, v = kCustom;
  if (r == 0) {
    g0 = 0;
    v = kMolecule;
  } else if (r >= 2) {
    v = r - 1;
    const int lo = crystalSystemID[r - 2] - 1, hi = crystalSystemID[r - 1] - 1;
    // The group stays when it belongs to the system, else the system's
    // first group is taken.
    if (g0 < lo || g0 >= hi) g0 = lo;
  }
  cell.latticeId_ = v;
  if (!updatingCell_) {
    updatingCell_ = true;
    SelectRow(spaceGroupList_, spaceGroupModel_, g0);
    ApplySpaceGroupChoice();
    updatingCell_ = false;
  }
  const bool tabulated = cell.latticeId_ > 0;
  spaceGroupList_->Enable(tabulated);
  settingList_->Enable(tabulated);
}

void DlgEditPage::ApplySpaceGroupChoice() {
  Crystal *phase = CellPhase();
  if (!phase) return;
  UnitCell &cell = phase->cell_;
  int s = cell.setting_;
  if (magnetic_) s -= OrdinarySettings(cell.spgNumber_);
  const int r = SelectedRow(spaceGroupList_, spaceGroupModel_);
  if (r < 0) return;
  spaceGroupList_->EnsureVisible(spaceGroupModel_->GetItem(r));

  settingRows_.clear();
  settingGroup_ = r + 1;
  const ObjVector<_SpaceGroup> &settings = spaceGroup[r];
  for (unsigned long i = 0; i < settings.size(); i++) {
    const bool magneticSetting = (settings[i]->flags_ & UnitCell::kMagnetic) != 0;
    if (magneticSetting == magnetic_) settingRows_.add(settings[i]);
  }
  // The grey rows follow the phase's lattice system.
  for (unsigned i = 0; i < spaceGroupModel_->GetCount(); i++) spaceGroupModel_->RowChanged(i);
  settingList_->UnselectAll();
  settingModel_->Reset(static_cast<unsigned>(settingRows_.size()));

  if (r + 1 != cell.spgNumber_) {
    cell.spgNumber_ = r + 1;
    s = 1;
  }
  if (!updatingCell_) {
    updatingCell_ = true;
    SelectRow(systemList_, systemModel_, SystemIndexOfGroup(r + 1) + 2);
    ApplySystemChoice();
    updatingCell_ = false;
  }
  SelectRow(settingList_, settingModel_, s - 1);
  ApplySettingChoice();
}

void DlgEditPage::ApplySettingChoice() {
  Crystal *phase = CellPhase();
  const int r = SelectedRow(settingList_, settingModel_);
  if (!phase || r < 0) return;
  settingList_->EnsureVisible(settingModel_->GetItem(r));
  UnitCell &cell = phase->cell_;
  // Only the user's own choice re-expresses the structure in the new
  // setting; another magnetic setting is only another label.
  if (keepGeometry_->GetSelection() == 0 && !updatingCell_ && !magnetic_) {
    phase->ChangeCellSetting(r + 1, false);
    UpdateStructurePage();
  }
  cell.setting_ = r + 1 + (magnetic_ ? OrdinarySettings(cell.spgNumber_) : 0);
  UpdateLatticeFields();
  ApplyLatticeParameters(false);
}

void DlgEditPage::OnSystemSelected(wxDataViewEvent &event) {
  ApplySystemChoice();
  event.Skip();
}

void DlgEditPage::OnSpaceGroupSelected(wxDataViewEvent &event) {
  ApplySpaceGroupChoice();
  event.Skip();
}

void DlgEditPage::OnSettingSelected(wxDataViewEvent &event) {
  ApplySettingChoice();
  event.Skip();
}

// ---------------------------------------------------------------- lattice parameters

void DlgEditPage::UpdateLatticeFields() {
  Crystal *phase = CellPhase();
  if (!phase) return;
  UnitCell &cell = phase->cell_;
  const int v = cell.latticeId_;
  const float *model = nullptr;
  switch (v) {
    case kMolecule:
    case kCustom:
    case 1:
      model = kTriclinicModel;
      break;
    case kMonoclinic: {
      // The unique axis follows from the setting's place among the group's
      // settings: b, c, a in thirds of them (in ninths, twice over, for the
      // groups with cell choices and flipped axes).
      int k = 0;
      const int n = OrdinarySettings(cell.spgNumber_);
      if (!magnetic_ && n > 0) {
        const int q = (6 * cell.setting_ - 6) / n;
        k = n == 18 ? q % 3 : q / 2;
      }
      model = k == 0 ? kMonoclinicB : k == 1 ? kMonoclinicC : kMonoclinicA;
      break;
    }
    case 3:
      model = kOrthorhombic;
      break;
    case 4:
      model = kTetragonal;
      break;
    case kTrigonal:
    case kHexagonal:
    case kRhombohedral:
      model = cell.setting_ == 1 || magnetic_ ? kHexagonalAxes : kRhombohedralAxes;
      break;
    case kCubic:
      model = kCubicModel;
      break;
    default:
      break;
  }
  if (model) {
    for (int k = 0; k < 6; k++) referenceLattice_[k] = model[k];
    float scratch[6] = {0, 0, 0, 0, 0, 0};
    UnitCell::transformLattice(referenceLattice_, scratch, cell.fromStd_);
  }
  const float *ref = referenceLattice_;

  if (v == kMolecule) {
    for (int k = 0; k < 6; k++) {
      cellFields_[k]->Enable(false);
      cellSuFields_[k]->Enable(false);
    }
    return;
  }
  auto enable = [this](int k, bool on) {
    cellFields_[k]->Enable(on);
    cellSuFields_[k]->Enable(on);
  };
  enable(0, true);
  enable(1, !Same(ref[0], ref[1]));
  enable(2, !(Same(ref[2], ref[0]) || Same(ref[2], ref[1])));
  for (int k = 3; k < 6; k++) {
    float fixed = 0;
    if (Same(ref[k], 90, kFixedAngleTolerance))
      fixed = 90;
    else if (Same(ref[k], 120, kFixedAngleTolerance))
      fixed = 120;
    if (fixed != 0) {
      cell.cellParam_[k] = fixed;
      cell.cellEsd_[k] = 0;
      cellFields_[k]->SetNumber(fixed);
      cellSuFields_[k]->SetNumber(0);
    }
    enable(k, fixed == 0);
  }
  if (Same(ref[3], ref[4]) && Same(ref[4], ref[5])) {
    for (int k = 4; k < 6; k++) {
      cell.cellParam_[k] = cell.cellParam_[3];
      cell.cellEsd_[k] = cell.cellEsd_[3];
      cellFields_[k]->SetNumber(cell.cellParam_[k]);
      cellSuFields_[k]->SetNumber(cell.cellEsd_[k]);
      enable(k, false);
    }
  }
}

void DlgEditPage::ApplyLatticeParameters(bool takeFields) {
  Crystal *phase = CellPhase();
  if (!phase) return;
  UnitCell &cell = phase->cell_;
  const float *ref = referenceLattice_;
  float p[6], su[6];
  for (int k = 0; k < 6; k++) {
    p[k] = cell.cellParam_[k];
    su[k] = cell.cellEsd_[k];
  }
  auto take = [&](int k) {
    p[k] = cellValues_[k];
    su[k] = cellSus_[k];
  };
  auto tie = [&](int k, int to) {
    p[k] = p[to];
    su[k] = su[to];
  };
  if (takeFields) {
    take(0);
    take(3);
  }
  if (Same(ref[0], ref[1]))
    tie(1, 0);
  else if (takeFields)
    take(1);
  if (Same(ref[0], ref[2]))
    tie(2, 0);
  else if (Same(ref[1], ref[2]))
    tie(2, 1);
  else if (takeFields)
    take(2);
  if (Same(ref[3], ref[4]) && Same(ref[4], ref[5])) {
    tie(4, 3);
    tie(5, 3);
  } else if (takeFields) {
    take(4);
    take(5);
  }
  // What the user typed must still describe a cell: a length that is not
  // positive or angles that span no volume would give the drawing and
  // every distance a singular cell. The phase keeps its lattice.
  const bool keep = !takeFields || UsableLattice(p, su);
  for (int k = 0; k < 6; k++) {
    if (keep) {
      cell.cellParam_[k] = p[k];
      cell.cellEsd_[k] = su[k];
    }
    cellFields_[k]->SetNumber(cell.cellParam_[k]);
    cellSuFields_[k]->SetNumber(cell.cellEsd_[k]);
  }
  if (!keep) return;
  cell.UpdateMatrices();
}

void DlgEditPage::OnCellValueChanged(wxCommandEvent &) { ApplyLatticeParameters(true); }

// ---------------------------------------------------------------- magnetic structure

void DlgEditPage::OnMagneticStructure(wxCommandEvent &event) {
  Crystal *phase = CellPhase();
  if (!phase) return;
  magnetic_ = event.IsChecked();
  phase->cell_.setMagnetic(magnetic_);
  ResetMagneticSetting();
}

void DlgEditPage::ResetMagneticSetting() {
  Crystal *phase = CellPhase();
  if (!phase) return;
  UnitCell &cell = phase->cell_;
  cell.setting_ = magnetic_ ? OrdinarySettings(cell.spgNumber_) + 1 : 1;
  settingList_->GetColumn(1)->SetTitle(magnetic_ ? "BNS Setting" : "Setting");
  spaceGroupList_->UnselectAll();
  ShowSymmetry(cell.latticeId_, cell.spgNumber_, cell.setting_);
}

// ---------------------------------------------------------------- symmetry tools

void DlgEditPage::OnCustomizeSymmetry(wxCommandEvent &) {
  Crystal *phase = CellPhase();
  if (!phase) return;
  // The dialog edits the operators of a copy; the phase takes them only
  // when the user confirms.
  ObjVector<Crystal> one;
  Crystal *copy = phase->Clone(0);
  one.add(copy);
  copy->cell_.createSymmetryOP();
  DlgSymmetryOP dialog(cellPanel_, document_, wxID_ANY, &one, true, "Equivalent Positions",
                       wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
                       "dialogBox");
  if (dialog.ShowModal() != wxID_OK) return;
  UnitCell &cell = phase->cell_;
  cell.latticeId_ = kCustom;
  cell.setSpgFromSymmetryOP(copy->cell_.ops_);
  ShowSymmetry(cell.latticeId_, cell.spgNumber_, cell.setting_);
}

void DlgEditPage::OnTransformCell(wxCommandEvent &) {
  Crystal *phase = CellPhase();
  if (!phase) return;
  const bool keepGeometry = keepGeometry_->GetSelection() == 0;
  DlgTransform dialog(cellPanel_, document_, phase, wxID_ANY, keepGeometry,
                      "Unit Cell Transformation", wxDefaultPosition, wxDefaultSize,
                      wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialogBox");
  if (dialog.ShowModal() != wxID_OK) return;
  UpdateLatticeFields();
  ApplyLatticeParameters(false);
  if (keepGeometry) UpdateStructurePage();
}

void DlgEditPage::OnRemoveSymmetry(wxCommandEvent &) {
  Crystal *phase = CellPhase();
  if (!phase) return;
  UnitCell &cell = phase->cell_;
  // The operators of the group and setting the page shows, whatever the
  // phase was built with before.
  cell.setSpgNumber(cell.spgNumber_, cell.setting_);
  cell.createSymmetryOP();
  phase->convertToP1();
  ShowSymmetry(cell.latticeId_, cell.spgNumber_, cell.setting_);
  UpdateLatticeFields();
  ApplyLatticeParameters(false);
  UpdateStructurePage();
  UpdateShapePage();
}
