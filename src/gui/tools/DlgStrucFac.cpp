/*
 * Computes the structure factors of a phase in the document's current scene, from its atoms or
 * from its grid, and lists them in a table that can be written to a text file. The controls only
 * set up the run: Calculate reads them, fills list_ and hands it to the table, and ExportTo writes
 * that same list with the scale kept by the table. The wavelength lives in lambda_, which the text
 * field edits through a pointer, and has to be copied into the table's experimental conditions
 * whenever it changes. The current scene is looked up afresh on each use, so a document without
 * one leaves the actions idle.
 */
#include "gui/tools/DlgStrucFac.h"

#include <cmath>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "core/diffraction/ExpCond.h"
#include "core/diffraction/Reflection.h"
#include "core/diffraction/StructureFactorTable.h"
#include "core/document/Document.h"
#include "core/model/Crystal.h"
#include "core/model/Element.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "gui/common/Events.h"
#include "gui/common/ExportNames.h"
#include "gui/view/MainFrame.h"
#include "gui/tables/nxDataViewSFEditor.h"
#include "gui/tools/ReflectionDialogLayout.h"
#include "gui/controls/nxLayerCombo.h"
#include "gui/controls/nxTextCtrl.h"

namespace {

// Wavelengths in ångströms, indexed by the row of the preset list, so both must keep the same
// order. Row 0 is the custom entry and has no wavelength of its own.
const double kPresets[6] = {0.0, 2.289726, 1.5405929, 1.392234, 0.70931715, 0.55942178};

}  // namespace

double DlgStrucFac::PresetWavelength(int i) { return i >= 1 && i <= 5 ? kPresets[i] : 0.0; }

void DlgStrucFac::IndexLimits(const float *abc, float dMin, int *hmax) {
  StructureFactorIndexLimits(abc, dMin, hmax);
}

DlgStrucFac::DlgStrucFac(FrameParts *view, Document *doc, wxWindowID id, const wxString &title,
                         const wxPoint &pos, const wxSize &size, long style,
                         const wxString &name)
    : nxDialog(view && view->frame ? static_cast<wxWindow *>(view->frame) : nullptr, id, title,
               pos, size, style, name),
      view_(view) {
  // Registers the dialog in the document's slot for its kind; the destructor undoes this.
  if (doc) {
    document = doc;
    doc->dialogs_[kKind] = this;
  }
  prototype_.F_[0] = prototype_.F_[1] = 0.0;
  prototype_.equiv_.width_ = 3;
  prototype_.wavelengthIndex_ = 0;

  Scene *scene = doc ? doc->GetCurrent() : nullptr;
  // Stands in for the phase list when there is no scene, so the combo can still be built, just
  // empty. Being static, it outlives the dialog.
  static const ObjVector<Crystal> none;
  phaseCombo_ = new nxLayerCombo(this, ID_PHASE, scene ? scene->phases_ : none, wxCB_READONLY);
  table_ = new nxDataViewSFEditor(this, wxID_ANY, &kSFTableCallbacks, &prototype_, &list_,
                                  nullptr, nxDataViewSFEditor::SHOW_EXPORT);
  table_->GetExpCond().wavelengths_[0] = lambda_;

  const wxString from[2] = {_("Structural model"), _("Volumetric data")};
  calcFrom_ = new wxChoice(this, ID_CALCULATE_FROM, wxDefaultPosition, wxDefaultSize, 2, from);
  calcFrom_->SetSelection(0);
  const wxString sources[2] = {_("X-ray"), _("Neutron")};
  source_ = new wxChoice(this, ID_SOURCE, wxDefaultPosition, wxDefaultSize, 2, sources);
  source_->SetSelection(0);
  // The literals are split before the digit 1 because a hex escape takes every hex digit that
  // follows: "\xB11" would be read as one oversized escape. The order matches kPresets.
  const wxString presets[6] = {_("Custom"),
                               wxString::FromUTF8("Cr K\xCE\xB1" "1"),
                               wxString::FromUTF8("Cu K\xCE\xB1" "1"),
                               wxString::FromUTF8("Cu K\xCE\xB2"),
                               wxString::FromUTF8("Mo K\xCE\xB1" "1"),
                               wxString::FromUTF8("Ag K\xCE\xB1" "1")};
  preset_ = new wxChoice(this, ID_PRESET, wxDefaultPosition, wxDefaultSize, 6, presets);
  // Selecting a row from code sends no wxEVT_CHOICE, so PresetChanged does not run here.
  preset_->SetSelection(2);
  noDispersion_ = new wxCheckBox(this, ID_NO_DISPERSION,
                                 _("Ignore the effect of X-ray (anomalous) dispersion"));
  const wxSize fieldSize(8 * GetCharWidth() + 10, -1);
  wavelengthField_ = new nxTextCtrl(this, ID_WAVELENGTH, &lambda_, -1, wxDefaultPosition,
                                    fieldSize, wxTE_PROCESS_ENTER);
  dMinField_ = new nxTextCtrl(this, wxID_ANY, &dMin_, -1, wxDefaultPosition, fieldSize,
                              wxTE_PROCESS_ENTER);

  wxGridBagSizer *grid = new wxGridBagSizer(4, 2);
  const int vcenter = wxALIGN_CENTER_VERTICAL;
  grid->Add(new wxStaticText(this, wxID_ANY, _("Calculate from: ")), wxGBPosition(0, 0),
            wxDefaultSpan, wxALIGN_RIGHT | vcenter);
  grid->Add(calcFrom_, wxGBPosition(0, 1), wxGBSpan(1, 2), vcenter);
  grid->Add(new wxStaticText(this, wxID_ANY, _("Source: ")), wxGBPosition(1, 0), wxDefaultSpan,
            wxALIGN_RIGHT | vcenter);
  grid->Add(source_, wxGBPosition(1, 1), wxDefaultSpan, vcenter);
  grid->Add(preset_, wxGBPosition(1, 2), wxDefaultSpan, vcenter);
  grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("\xCE\xBB (\xC3\x85): ")),
            wxGBPosition(1, 3), wxDefaultSpan, vcenter);
  grid->Add(wavelengthField_, wxGBPosition(1, 4), wxDefaultSpan, vcenter);
  grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("d(min) (\xC3\x85): ")),
            wxGBPosition(1, 5), wxDefaultSpan, vcenter);
  grid->Add(dMinField_, wxGBPosition(1, 6), wxDefaultSpan, vcenter);
  grid->Add(new wxButton(this, ID_CALCULATE, _("Calculate")), wxGBPosition(1, 7), wxDefaultSpan,
            vcenter | wxLEFT | wxRIGHT, 6);
  grid->Add(noDispersion_, wxGBPosition(2, 1), wxGBSpan(1, 6), vcenter);
  LayOutReflectionDialog(*this, phaseCombo_, grid, table_, size);

  Bind(wxEVT_CHOICE, &DlgStrucFac::OnCalculateFrom, this, ID_CALCULATE_FROM);
  Bind(wxEVT_CHOICE, &DlgStrucFac::OnSource, this, ID_SOURCE);
  Bind(wxEVT_CHOICE, &DlgStrucFac::OnPreset, this, ID_PRESET);
  Bind(wxEVT_BUTTON, &DlgStrucFac::OnClose, this, wxID_CANCEL);
  Bind(wxEVT_BUTTON, &DlgStrucFac::OnCalculate, this, ID_CALCULATE);
  Bind(wxEVT_BUTTON, &DlgStrucFac::OnExport, this, nxDataViewSFEditor::ID_EXPORT);
  Bind(LayerChangedEvent, &DlgStrucFac::OnPhase, this, ID_PHASE);
  // Bound on the field itself because focus events do not travel up to the parent dialog.
  wavelengthField_->Bind(wxEVT_KILL_FOCUS, &DlgStrucFac::OnKillFocus, this);
  // Comes last because it changes calcFrom_ and noDispersion_, which must exist by then.
  ApplyCalculateFrom(0);
}

DlgStrucFac::~DlgStrucFac() {
  // The slot is emptied only while it still points here, so a dialog registered later under the
  // same kind keeps its entry.
  if (document && document->dialogs_[kKind] == this) document->dialogs_[kKind] = nullptr;
}

Crystal *DlgStrucFac::ChosenPhase(int *index) const {
  Scene *scene = document ? document->GetCurrent() : nullptr;
  return scene ? ChosenPhaseOf(*phaseCombo_, scene->phases_, index) : nullptr;
}

// Fits the controls to what phase i contains. With both sites and a grid the user may choose and
// the current choice stays; with just one of them the choice is forced to row 0 (model) or row 1
// (grid) and locked. A phase with neither leaves the controls as they were. The test for a
// negative i has to precede the unsigned cast, which would turn it into a huge number.
void DlgStrucFac::ApplyCalculateFrom(int i) {
  Scene *scene = document ? document->GetCurrent() : nullptr;
  if (!scene || i < 0 || static_cast<unsigned long>(i) >= scene->phases_.size()) return;
  scene->ResetDataFlag();
  const unsigned flags = scene->phases_[i]->contentFlags_;
  const bool sites = flags & Crystal::HAS_SITES, grid = flags & Crystal::HAS_GRID;
  if (sites && grid) {
    calcFrom_->Enable(true);
    noDispersion_->Enable(calcFrom_->GetSelection() != 1);
  } else if (sites) {
    calcFrom_->Enable(false);
    calcFrom_->SetSelection(0);
    noDispersion_->Enable(true);
  } else if (grid) {
    calcFrom_->Enable(false);
    calcFrom_->SetSelection(1);
    noDispersion_->Enable(false);
  }
}

void DlgStrucFac::OnPhase(wxCommandEvent &) {
  // Every phase gets the choice its content allows, not only the first.
  int i = 0;
  if (ChosenPhase(&i)) ApplyCalculateFrom(i);
}

// Row 1 is neutrons, for which the list of X-ray lines is disabled. The table's conditions receive
// the row number itself as source type, so the order of the rows matters.
void DlgStrucFac::SourceChanged() {
  const int sel = source_->GetSelection();
  preset_->Enable(sel != 1);
  DispersionBoxChanged();
  table_->GetExpCond().SetSourceType(sel);
}

// Dispersion is a correction of the X-ray form factors of a model: the box
// means nothing for neutrons or for factors computed from a grid.
void DlgStrucFac::DispersionBoxChanged() {
  noDispersion_->Enable(source_->GetSelection() != 1 && calcFrom_->GetSelection() != 1);
}

void DlgStrucFac::RefreshTable() { table_->SetData(&list_, nullptr); }

// The custom row, or no selection, just unlocks the field and keeps the present wavelength. A real
// preset locks the field and writes its value there; SetNumber must come before the copy, since
// the copy reads lambda_, the variable behind the field.
void DlgStrucFac::PresetChanged() {
  const int sel = preset_->GetSelection();
  if (sel <= 0) {
    wavelengthField_->Enable(true);
    return;
  }
  wavelengthField_->Enable(false);
  wavelengthField_->SetNumber(PresetWavelength(sel));
  table_->GetExpCond().wavelengths_[0] = lambda_;
  RefreshTable();
}

bool DlgStrucFac::WavelengthCommitted() {
  // The field shows the wavelength to six significant digits; leaving it
  // untouched keeps the full value rather than the rounded text.
  const bool typed = wavelengthField_->GetValue() != wxString::Format("%g", lambda_);
  if (typed) wavelengthField_->ParseNumber();
  table_->GetExpCond().wavelengths_[0] = lambda_;
  RefreshTable();
  return typed;
}

void DlgStrucFac::OnKillFocus(wxFocusEvent &event) {
  // The field's own handler would read the rounded text back: it runs only
  // for a typed value.
  if (WavelengthCommitted()) event.Skip();
}

// Runs the whole calculation for the selected phase. If the first check refuses d(min), neither
// list_ nor the scale is touched and the table keeps its previous rows.
void DlgStrucFac::Calculate() {
  int index = 0;
  Crystal *phase = ChosenPhase(&index);
  Scene *scene = document ? document->GetCurrent() : nullptr;
  if (!phase || !scene) return;
  const int from = calcFrom_->GetSelection();
  const int source = source_->GetSelection();
  // The d-spacing and the index box are checked before the scattering
  // factors are read, so a refused d(min) prints nothing else.
  int hmax[3];
  // Used here for its verdict alone; the limits put in hmax are not passed on.
  int result = StructureFactorIndexBox(phase->cell_.cellParam_, dMin_, hmax);
  ObjVector<Element> &types = scene->atomTypes_;
  ArrVector<float> dispersion(3);
  double scale = 1.0;
  if (result == SF_TABLE_OK) {
    // Scattering factors are needed just for a structural model, so a grid skips this. The last
    // argument turns dispersion on, which takes both a source other than neutrons and an unticked
    // box.
    if (from == 0)
      PrepareXrayScattering(types, dispersion, lambda_,
                            source != 1 && !noDispersion_->GetValue());
    result = CalcStructureFactorTable(*phase, types, dispersion, source, from != 0, dMin_,
                                      prototype_, list_, table_->GetExpCond(), &scale);
  }
  // Handles both the early check and the calculation's own result, since they share the same
  // codes.
  switch (result) {
    case SF_TABLE_BAD_DMIN:
      IO::PrintError("The minimum d-spacing should be larger than 0.\n");
      return;
    case SF_TABLE_TOO_MANY_INDICES:
      IO::PrintError("The minimum d-spacing %g is too small for this cell: it asks for more "
                     "than %g indices.\n",
                     static_cast<double>(dMin_), kMaxStructureFactorIndexBox);
      return;
    default:
      break;
  }
  // Stored before the refresh and read again by ExportTo, so the file uses the scale that belongs
  // to these rows.
  table_->intensityScale_ = scale;
  RefreshTable();
}

// Asks just for the path; cancelling writes nothing. The writing is in ExportTo, which works
// without a file dialog.
void DlgStrucFac::Export() {
  Scene *scene = document ? document->GetCurrent() : nullptr;
  wxString name, folder;
  ExportDefaultName(scene, name, folder);
  wxFileDialog dialog(this, _("Export Data"), folder, name, "*.txt",
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize,
                      "filedlg");
  if (dialog.ShowModal() != wxID_OK) return;
  ExportTo(dialog.GetPath());
}

void DlgStrucFac::ExportTo(const wxString &chosen) {
  // The path is converted to the C library's multibyte encoding. A name that cannot be expressed
  // there gives a null or empty buffer, which ends up as an empty path and stops the export below.
  const wxScopedCharBuffer bytes = chosen.mb_str(wxConvLibc);
  const std::string path = bytes.data() ? std::string(bytes.data()) : std::string();
  if (list_.empty() || path.empty()) return;
  // ExportData takes powder reflections, while list_ is typed more generally. The cast is
  // unchecked, so every entry in list_ has to be a ReflectionPowder.
  ObjVector<ReflectionPowder> table;
  for (unsigned long i = 0; i < list_.size(); i++)
    table.add(static_cast<ReflectionPowder *>(list_[i]));
  ReflectionPowder::ExportData(path, table, table_->intensityScale_, 0);
}
