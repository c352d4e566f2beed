#include "gui/editdata/nxDataViewLayerEditor.h"

#include <cmath>
#include <exception>
#include <unordered_map>
#include <vector>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "core/document/Document.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/util/FlagScope.h"
#include "core/util/IO.h"
#include "gui/common/SettingsFont.h"
#include "gui/editdata/PhaseListOwner.h"
#include "gui/common/Events.h"
#include "gui/common/OpenWildcard.h"
#include "gui/common/PathText.h"
#include "gui/controls/nxLayerCombo.h"
#include "gui/controls/nxTextCtrl.h"

wxBEGIN_EVENT_TABLE(nxDataViewLayerEditor, nxDataViewEditList)
  EVT_BUTTON(nxDataViewLayerEditor::ID_COPY, nxDataViewLayerEditor::OnCopy)
  EVT_BUTTON(nxDataViewLayerEditor::ID_IMPORT, nxDataViewLayerEditor::OnImport)
  EVT_SPINCTRL(wxID_ANY, nxDataViewLayerEditor::OnSpin)
  EVT_CHOICE(wxID_ANY, nxDataViewLayerEditor::OnChoice)
  EVT_COMMAND(wxID_ANY, ValueChangedEvent, nxDataViewLayerEditor::OnValueChanged)
wxEND_EVENT_TABLE()

namespace {

// The phase-list bit of the working scene's change flags.
const unsigned kPhaseListChanged = 4;
// The kind bits of this layer's and of the reference's first direction.
const int kKindBit[2] = {UnitCell::ORIENT_OWN_PLANE_FIRST, UnitCell::ORIENT_REF_PLANE_FIRST};
const char *const kGlobal = "Global coordinate system";

// The six triples of the placement record, in the order of the page.
float *Triple(UnitCell &cell, int t) {
  float *const triples[6] = {cell.layerPoint_, cell.layerTarget_, cell.layerAxis_,
                             cell.layerRefAxis_, cell.layerUp_,    cell.layerRefUp_};
  return triples[t];
}

wxString ReferenceText(int reference) {
  return reference < 0 ? wxString(kGlobal) : wxString::Format("Layer %d", reference + 1);
}

// The kind shown under a first direction: always the other kind.
const char *SecondKindText(int k) { return k == 1 ? "[u v w]" : "(h k l)"; }

const wxArrayString &KindTexts() {
  static wxArrayString texts;
  if (texts.empty()) {
    texts.Add("[u v w]");
    texts.Add("(h k l)");
  }
  return texts;
}

const wxArrayString &RelationTexts() {
  static wxArrayString texts;
  if (texts.empty()) {
    texts.Add("||");
    texts.Add(wxString::FromUTF8("\xE2\x8A\xA5"));  // perpendicular
  }
  return texts;
}

// The table's cells: the phase's number (counted from 1) and its title.
void GetLayerValue(Object *row, void *, wxVariant &value, unsigned index, unsigned column) {
  if (column == 0)
    value = wxString::Format("%d", static_cast<int>(index) + 1);
  else
    value = FromNarrow(static_cast<Crystal *>(row)->title_);
}

// Only the title is edited; the phase selector names the phase the same way
// at once, without changing its choice.
bool SetLayerValue(VectorBase *phases, void *editor, const wxVariant &value, unsigned index,
                   unsigned column) {
  if (column != 1) return false;
  const wxString text = value.GetString();
  static_cast<Crystal *>((*phases)[index])->title_ = std::string(text.utf8_str());
  PhaseListOwner *page = static_cast<nxDataViewLayerEditor *>(editor)->GetOwnerPage();
  if (page && page->GetPhaseSelector())
    page->GetPhaseSelector()->SetLayerName(static_cast<int>(index), text);
  return true;
}

// Clicking a column head sorts nothing: the rows are the phases in order.
void SortNothing(VectorBase *, int, bool) {}

const nxListCallbacks kLayerCallbacks = {GetLayerValue, SetLayerValue, SortNothing, nullptr};

bool HasGrid(const Scene &scene) {
  for (unsigned long i = 0; i < scene.phases_.size(); i++) {
    const VolData *vd = scene.phases_[i]->volData_.get();
    if (vd && vd->HasData()) return true;
  }
  return false;
}

}  // namespace

void GetLayerPlacement(const UnitCell &cell, float values[kLayerPlacementValues]) {
  UnitCell &c = const_cast<UnitCell &>(cell);
  for (int t = 0; t < 6; t++)
    for (int k = 0; k < 3; k++) values[3 * t + k] = Triple(c, t)[k];
}

void SetLayerPlacement(UnitCell &cell, const float values[kLayerPlacementValues]) {
  for (int t = 0; t < 6; t++)
    for (int k = 0; k < 3; k++) Triple(cell, t)[k] = values[3 * t + k];
}

nxDataViewLayerEditor::FileChooser &nxDataViewLayerEditor::ImportFileChooser() {
  static FileChooser chooser = [](const wxString &folder) {
    wxFileDialog dialog(nullptr, "Open", folder, wxEmptyString, OpenFileWildcard(),
                        wxFD_OPEN, wxDefaultPosition, wxDefaultSize, "filedlg");
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
  };
  return chooser;
}

nxDataViewLayerEditor::nxDataViewLayerEditor(wxWindow *parent, wxWindowID id, Crystal *prototype,
                                             ObjVector<Crystal> *phases, Scene *scene,
                                             PhaseListOwner *page)
    : nxDataViewEditList(parent, id, &kLayerCallbacks, prototype, phases, nullptr),
      page_(page),
      scene_(scene),
      phases_(phases),
      seen_(*phases) {
  owner_ = this;
  GetLayerPlacement(prototype->cell_, values_);

  wxBoxSizer *outer = new wxBoxSizer(wxVERTICAL);
  outer->AddSpacer(5);

  // The table and its buttons; "Copy" and "Import..." follow "Clear".
  CreateListControls(id, outer);
  CreateModel(&kLayerCallbacks, 2);
  UseSettingsFont(ctrl_);
  const int cw = ctrl_->GetCharWidth();
  ctrl_->AppendTextColumn("No.", 0, wxDATAVIEW_CELL_INERT, 5 * cw, wxALIGN_LEFT,
                          wxDATAVIEW_COL_RESIZABLE);
  ctrl_->AppendTextColumn("Title", 1, wxDATAVIEW_CELL_EDITABLE, 50 * cw, wxALIGN_LEFT,
                          wxDATAVIEW_COL_RESIZABLE);
  copyButton_ = new wxButton(this, ID_COPY, "Copy", wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, "button");
  importButton_ = new wxButton(this, ID_IMPORT, "Import...", wxDefaultPosition, wxDefaultSize,
                               0, wxDefaultValidator, "button");
  if (wxSizer *buttons = clearButton_->GetContainingSizer())
    for (wxButton *b : {copyButton_, importButton_})
      buttons->Add(b, 0, wxEXPAND | wxTOP | wxBOTTOM | wxRIGHT, 3);

  const int pw = GetCharWidth();
  const wxSize pointSize(8 * pw + 10, -1), directionSize(5 * pw + 10, -1);
  auto field = [&](wxWindow *box, int k, const wxSize &size) {
    fields_[k] = new nxTextCtrl(box, wxID_ANY, &values_[k], -1, wxDefaultPosition, size,
                                wxTE_PROCESS_ENTER);
    return fields_[k];
  };
  auto spin = [&](wxWindow *box) {
    return new wxSpinCtrl(box, wxID_ANY, "0", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                          0, 0, 0);
  };

  // Positioning: a point of this layer onto a point of the reference.
  wxStaticBoxSizer *placing = new wxStaticBoxSizer(wxVERTICAL, this, "Positioning");
  wxWindow *pbox = placing->GetStaticBox();
  wxBoxSizer *prow = new wxBoxSizer(wxHORIZONTAL);
  prow->Add(new wxStaticText(pbox, wxID_ANY, "Place (x,y,z) of this layer at (x,y,z) of layer "),
            0, wxALIGN_CENTER_VERTICAL);
  placementSpin_ = spin(pbox);
  prow->Add(placementSpin_, 0, wxALIGN_CENTER_VERTICAL);
  placing->Add(prow, 0, wxALL, 2);
  wxGridBagSizer *pgrid = new wxGridBagSizer(2, 2);
  pgrid->Add(new wxStaticText(pbox, wxID_ANY, "This layer"), wxGBPosition(0, 0), wxGBSpan(1, 3));
  placementLabel_ = new wxStaticText(pbox, wxID_ANY, kGlobal);
  pgrid->Add(placementLabel_, wxGBPosition(0, 4), wxGBSpan(1, 3));
  for (int k = 0; k < 3; k++) {
    pgrid->Add(field(pbox, k, pointSize), wxGBPosition(1, k));
    pgrid->Add(field(pbox, 3 + k, pointSize), wxGBPosition(1, 4 + k));
  }

  // Orientation: two directions of this layer along two of the reference.
  wxStaticBoxSizer *turning = new wxStaticBoxSizer(wxVERTICAL, this, "Orientation");
  wxWindow *obox = turning->GetStaticBox();
  wxBoxSizer *orow = new wxBoxSizer(wxHORIZONTAL);
  orow->Add(new wxStaticText(obox, wxID_ANY,
                             "Align orientation of this layer with respect to layer "),
            0, wxALIGN_CENTER_VERTICAL);
  orientationSpin_ = spin(obox);
  orow->Add(orientationSpin_, 0, wxALIGN_CENTER_VERTICAL);
  turning->Add(orow, 0, wxALL, 2);
  wxGridBagSizer *ogrid = new wxGridBagSizer(2, 2);
  ogrid->Add(new wxStaticText(obox, wxID_ANY, "This layer"), wxGBPosition(0, 0), wxGBSpan(1, 4));
  orientationLabel_ = new wxStaticText(obox, wxID_ANY, kGlobal);
  ogrid->Add(orientationLabel_, wxGBPosition(0, 5), wxGBSpan(1, 4));
  for (int side = 0; side < 2; side++) {
    kindChoice_[side] = new wxChoice(obox, side == 0 ? ID_KIND_THIS : ID_KIND_REFERENCE,
                                     wxDefaultPosition, wxDefaultSize, KindTexts());
    relationChoice_[side] = new wxChoice(obox, side == 0 ? ID_RELATION_FIRST : ID_RELATION_SECOND,
                                         wxDefaultPosition, wxDefaultSize, RelationTexts());
    relationChoice_[side]->Disable();
    secondKindLabel_[side] = new wxStaticText(obox, wxID_ANY, "(h k l)");
  }
  ogrid->Add(kindChoice_[0], wxGBPosition(1, 0), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
  ogrid->Add(relationChoice_[0], wxGBPosition(1, 4), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
  ogrid->Add(kindChoice_[1], wxGBPosition(1, 5), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
  ogrid->Add(secondKindLabel_[0], wxGBPosition(2, 0), wxDefaultSpan, wxALIGN_CENTER);
  ogrid->Add(relationChoice_[1], wxGBPosition(2, 4), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
  ogrid->Add(secondKindLabel_[1], wxGBPosition(2, 5), wxDefaultSpan, wxALIGN_CENTER);
  for (int k = 0; k < 3; k++) {
    ogrid->Add(field(obox, 6 + k, directionSize), wxGBPosition(1, 1 + k));
    ogrid->Add(field(obox, 9 + k, directionSize), wxGBPosition(1, 6 + k));
    ogrid->Add(field(obox, 12 + k, directionSize), wxGBPosition(2, 1 + k));
    ogrid->Add(field(obox, 15 + k, directionSize), wxGBPosition(2, 6 + k));
  }
  // The positioning grid keeps its reference fields under those of the
  // orientation grid: an empty cell as wide as a relation choice.
  pgrid->Add(relationChoice_[0]->GetBestSize().GetWidth(), 1, wxGBPosition(1, 3));

  placing->Add(pgrid, 0, wxALL, 2);
  turning->Add(ogrid, 0, wxALL, 2);
  outer->Add(placing, 0, wxEXPAND | wxALL, 5);
  outer->Add(turning, 0, wxEXPAND | wxALL, 5);

  EnableDetails(false);
  // Sized to what its controls need from the start: a panel still at the
  // default size would lay them out with less than no room when the
  // toolkit first places it, before its page is laid out.
  SetSizerAndFit(outer);
}

PhaseListOwner *nxDataViewLayerEditor::GetOwnerPage() const { return page_; }

Crystal *nxDataViewLayerEditor::SelectedPhase(int *rowOut) const {
  const int row = GetSelectedRow();
  if (rowOut) *rowOut = row;
  if (!phases_ || row < 0 || static_cast<unsigned long>(row) >= phases_->size()) return nullptr;
  return (*phases_)[static_cast<unsigned long>(row)];
}

void nxDataViewLayerEditor::SelectRow(int row) {
  if (ctrl_ && model_ && row >= 0 && static_cast<unsigned>(row) < model_->GetCount()) {
    FlagScope quiet(selecting_);
    const wxDataViewItem item = model_->GetItem(static_cast<unsigned>(row));
    if (GetSelectedRow() != row) ctrl_->Select(item);
    ctrl_->EnsureVisible(item, ctrl_->GetColumn(0));
  }
  RefreshDetails(REFRESH_DETAILS);
}

void nxDataViewLayerEditor::EnableDetails(bool enable) {
  if (deleteButton_) deleteButton_->Enable(enable);
  copyButton_->Enable(enable);
  placementSpin_->Enable(enable);
  orientationSpin_->Enable(enable);
  for (nxTextCtrl *f : fields_) f->Enable(enable);
  for (wxChoice *c : kindChoice_) c->Enable(enable);
}

void nxDataViewLayerEditor::RefreshDetails(int mode) {
  // A selection the editor makes itself is no choice of the user's.
  if (selecting_ && mode == REFRESH_SELECTION) return;
  if (mode == REFRESH_ROWS) {
    scene_->changeFlags_ |= kPhaseListChanged;
    RemapReferences();
  }
  int row = -1;
  Crystal *phase = SelectedPhase(&row);
  if (!phase) {
    EnableDetails(false);
    if (mode == REFRESH_ROWS && phases_->empty()) page_->ReloadPhaseList(-1);
    return;
  }
  EnableDetails(true);
  UnitCell &cell = phase->cell_;
  // A layer is placed on and aligned with the global system or an earlier
  // layer only: the spin controls reach no further, and the scene rebuild
  // would take a later one for the global system.
  for (int *reference : {&cell.layerTransRef_, &cell.layerOrientRef_}) {
    if (*reference > row - 1) *reference = row - 1;
    if (*reference < -1) *reference = -1;
  }
  placementSpin_->SetRange(0, row);
  orientationSpin_->SetRange(0, row);
  placementSpin_->SetValue(cell.layerTransRef_ + 1);
  orientationSpin_->SetValue(cell.layerOrientRef_ + 1);
  placementLabel_->SetLabel(ReferenceText(cell.layerTransRef_));
  orientationLabel_->SetLabel(ReferenceText(cell.layerOrientRef_));
  float shown[kLayerPlacementValues];
  GetLayerPlacement(cell, shown);
  for (int k = 0; k < kLayerPlacementValues; k++) fields_[k]->SetNumber(shown[k]);
  for (int side = 0; side < 2; side++) {
    const int k = (cell.layerOrientFlags_ & kKindBit[side]) ? 1 : 0;
    kindChoice_[side]->SetSelection(k);
    secondKindLabel_[side]->SetLabel(SecondKindText(k));
  }
  Layout();

  if (mode == REFRESH_ROWS)
    page_->ReloadPhaseList(row);
  else if (mode == REFRESH_SELECTION)
    page_->SelectPhase(row);
}

void nxDataViewLayerEditor::ApplyKind(Crystal &phase, int side, int k) {
  int &flags = phase.cell_.layerOrientFlags_;
  if (k == 1)
    flags |= kKindBit[side];
  else
    flags &= ~kKindBit[side];
  secondKindLabel_[side]->SetLabel(SecondKindText(k == 1 ? 1 : 0));
}

void nxDataViewLayerEditor::AppendRow(Crystal *phase) {
  FlagScope quiet(selecting_);
  model_->AppendObject(phase);
}

void nxDataViewLayerEditor::RemapReferences() {
  if (seen_.v == phases_->v) return;
  // Where each phase the table saw before stands now (-1: gone).
  std::unordered_map<const Object *, long> now;
  for (unsigned long j = 0; j < phases_->size(); j++) now.emplace((*phases_)[j], static_cast<long>(j));
  std::vector<long> where(seen_.size(), -1);
  for (unsigned long i = 0; i < seen_.size(); i++) {
    auto found = now.find(seen_[i]);
    if (found != now.end()) where[i] = found->second;
  }
  std::unordered_map<const Object *, bool> known;
  for (unsigned long i = 0; i < seen_.size(); i++) known.emplace(seen_[i], true);
  // A phase that was there before still names the same phases; one that
  // named a phase now gone lies on the global system. New phases refer to
  // the list as it is now.
  for (unsigned long j = 0; j < phases_->size(); j++) {
    Crystal *phase = (*phases_)[j];
    if (!known.count(phase)) continue;
    for (int *reference : {&phase->cell_.layerTransRef_, &phase->cell_.layerOrientRef_}) {
      if (*reference < 0 || static_cast<unsigned long>(*reference) >= seen_.size()) continue;
      *reference = static_cast<int>(where[static_cast<unsigned long>(*reference)]);
    }
  }
  seen_ = *phases_;
}

void nxDataViewLayerEditor::UseScene(Scene *scene) {
  FlagScope quiet(selecting_);
  scene_ = scene;
  phases_ = &scene->phases_;
  seen_ = *phases_;
  SetData(phases_, this);
}

void nxDataViewLayerEditor::FollowPhaseList() {
  if (model_ && model_->GetCount() != phases_->size()) {
    FlagScope quiet(selecting_);
    model_->Reset(static_cast<unsigned>(phases_->size()));
  }
  RemapReferences();
}

void nxDataViewLayerEditor::CopySelected() {
  Crystal *phase = SelectedPhase();
  if (!phase) return;
  Crystal *copy = phase->Clone(~0u);
  copy->phaseIndex_ = -1;
  AppendRow(copy);
  RefreshDetails(REFRESH_ROWS);
}

int nxDataViewLayerEditor::ImportFile(const wxString &path) {
  ObjContainer<Scene> read(new Scene(1));
  std::string narrow;
  if (!ToNarrow(path, narrow)) narrow = std::string(path.utf8_str());
  read->filePath_ = narrow;
  int result;
  try {
    result = ReadFile(*read);
  } catch (const std::exception &) {
    // Memory ran out on a huge file: nothing was taken from it.
    result = -1;
  }
  if (result != 0 || read->phases_.empty()) return result;

  Scene &work = *scene_;
  const bool hadGrid = HasGrid(work);
  // The file's phases refer to each other by their places in the file; here
  // they follow the phases already in the list.
  const int offset = static_cast<int>(phases_->size());
  for (unsigned long i = 0; i < read->phases_.size(); i++) {
    Crystal *phase = read->phases_[i];
    for (int *reference : {&phase->cell_.layerTransRef_, &phase->cell_.layerOrientRef_})
      if (*reference >= 0) *reference += offset;
    // The powder data sets know nothing of these phases yet.
    phase->phaseIndex_ = -1;
    AppendRow(phase);
  }

  if (read->dataFlags_ & Crystal::HAS_GRID) {
    if (!read->style_.isoLevels_.empty()) {
      ObjVector<IsoLevel> levels;
      levels.add(read->style_.isoLevels_[0]);
      work.style_.isoLevels_ = levels;
    }
    float lo = read->dataRange_[0], hi = read->dataRange_[1];
    // A scene without grid data has no range of its own to widen.
    if (hadGrid) {
      if (work.dataRange_[0] < lo || std::isnan(work.dataRange_[0])) lo = work.dataRange_[0];
      if (work.dataRange_[1] > hi || std::isnan(work.dataRange_[1])) hi = work.dataRange_[1];
    }
    work.dataRange_[0] = lo;
    work.dataRange_[1] = hi;
    work.isoSignMode_ = (lo < 0 && hi > 0) ? 0 : (lo >= 0 ? 1 : 2);
    if (std::isnan(lo) || std::isnan(hi)) work.isoSignMode_ = 2;
  }

  SelectRow(static_cast<int>(phases_->size()) - 1);
  RefreshDetails(REFRESH_ROWS);
  return 0;
}

void nxDataViewLayerEditor::OnCopy(wxCommandEvent &) { CopySelected(); }

void nxDataViewLayerEditor::OnImport(wxCommandEvent &) {
  wxString folder;
  if (!scene_->filePath_.empty()) {
    std::string dir = scene_->filePath_;
    IO::getDir(dir, true);
    folder = FromNarrow(dir);
  }
  const wxString path = ImportFileChooser()(folder);
  if (path.empty()) return;
  // A file that cannot be read changes nothing; the reader has said why.
  ImportFile(path);
}

void nxDataViewLayerEditor::OnSpin(wxSpinEvent &event) {
  Crystal *phase = SelectedPhase();
  if (!phase) return;
  const int value = event.GetPosition();
  if (event.GetEventObject() == placementSpin_) {
    phase->cell_.layerTransRef_ = value - 1;
    placementLabel_->SetLabel(ReferenceText(value - 1));
  } else if (event.GetEventObject() == orientationSpin_) {
    phase->cell_.layerOrientRef_ = value - 1;
    orientationLabel_->SetLabel(ReferenceText(value - 1));
  }
}

void nxDataViewLayerEditor::OnChoice(wxCommandEvent &event) {
  Crystal *phase = SelectedPhase();
  if (!phase) return;
  if (event.GetId() == ID_KIND_THIS)
    ApplyKind(*phase, 0, event.GetSelection());
  else if (event.GetId() == ID_KIND_REFERENCE)
    ApplyKind(*phase, 1, event.GetSelection());
}

void nxDataViewLayerEditor::OnValueChanged(wxCommandEvent &) {
  Crystal *phase = SelectedPhase();
  if (!phase) return;
  UnitCell &cell = phase->cell_;
  float stored[kLayerPlacementValues];
  GetLayerPlacement(cell, stored);
  // A number too large for the record would place the phase nowhere, and a
  // direction of length zero turns it nowhere: such a field gets the stored
  // value back.
  for (int k = 0; k < kLayerPlacementValues; k++)
    if (!std::isfinite(values_[k])) fields_[k]->SetNumber(stored[k]);
  for (int t = 2; t < 6; t++) {
    float *v = values_ + 3 * t;
    if (v[0] == 0 && v[1] == 0 && v[2] == 0)
      for (int k = 0; k < 3; k++) fields_[3 * t + k]->SetNumber(stored[3 * t + k]);
  }
  SetLayerPlacement(cell, values_);
}
