// The volumetric data page of the Edit Data dialog: the two lists of import
// requests of the current phase ("Isosurfaces" for the density grid,
// "Surface coloring" for the texture grid), their Import and Delete buttons
// and the interpolation factor.
//
// A grid is never edited in place: every change of a list reads all of its
// requests again, in order, into a private copy of the phase's grids, and
// refines the result to the phase's interpolation factor. A change that
// cannot be carried out leaves the working copy exactly as it was.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/gbsizer.h>
#include <wx/listbox.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "core/document/DataSetCount.h"
#include "core/document/ReadFile.h"
#include "core/model/Crystal.h"
#include "core/model/UnitCell.h"
#include "core/model/VolData.h"
#include "core/scene/Scene.h"
#include "core/scene/VolumeLoad.h"
#include "core/util/IO.h"
#include "core/volume/Resample.h"
#include "gui/editdata/DlgEdit.h"
#include "gui/common/OpenWildcard.h"
#include "gui/common/PathText.h"
#include "gui/controls/nxSpinCtrl.h"
#include "gui/controls/nxTextCtrl.h"

namespace {

const int kDensity = 1;
const int kTexture = 2;
const int kMaxInterpolation = 16;

std::vector<std::string> &ImportList(Crystal &phase, int kind) {
  return kind == kTexture ? phase.textureImports_ : phase.densityImports_;
}

// The path of an import request: what follows the prefix word, when the
// request has one ([x|/] then a sign), else the whole request.
std::string RequestPath(const std::string &request) {
  size_t sign = 0;
  if (!request.empty() && (request[0] == 'x' || request[0] == '/')) sign = 1;
  const size_t blank = request.find(' ');
  if (sign < request.size() && (request[sign] == '+' || request[sign] == '-') &&
      blank != std::string::npos)
    return request.substr(blank + 1);
  return request;
}

// Gives the phase grids of its own, so that the document's scene and its
// undo entries, which may share the old object, keep their values.
void MakeVolDataPrivate(Crystal &phase) {
  VolData *copy = new VolData;
  if (const VolData *old = phase.volData_.get()) copy->AssignGrids(*old);
  phase.volData_ = copy;
}

// Everything a read of the volumetric files may change in the working copy,
// kept so that a failed change can be taken back.
struct VolumeState {
  VolumeState(const Scene &scene, const Crystal &phase)
      : vol(phase.volData_),
        density(phase.densityImports_),
        texture(phase.textureImports_),
        resolution(phase.densityResolution_),
        cell(phase.cell_),
        title(phase.title_),
        content(phase.contentFlags_),
        isoLevels(scene.style_.isoLevels_),
        isoSignMode(scene.isoSignMode_),
        dataFlags(scene.dataFlags_) {
    for (int k = 0; k < 2; k++) {
      dataRange[k] = scene.dataRange_[k];
      textureRange[k] = scene.textureRange_[k];
    }
    for (int k = 0; k < 3; k++) sectionLevels[k] = scene.style_.sectionLevels_[k];
  }
  void Restore(Scene &scene, Crystal &phase) const {
    phase.volData_ = vol;
    phase.densityImports_ = density;
    phase.textureImports_ = texture;
    phase.densityResolution_ = resolution;
    phase.cell_ = cell;
    phase.title_ = title;
    phase.contentFlags_ = content;
    scene.style_.isoLevels_ = isoLevels;
    scene.isoSignMode_ = isoSignMode;
    scene.dataFlags_ = dataFlags;
    for (int k = 0; k < 2; k++) {
      scene.dataRange_[k] = dataRange[k];
      scene.textureRange_[k] = textureRange[k];
    }
    for (int k = 0; k < 3; k++) scene.style_.sectionLevels_[k] = sectionLevels[k];
  }

  ObjContainer<VolData> vol;
  std::vector<std::string> density, texture;
  int resolution;
  UnitCell cell;
  std::string title;
  unsigned char content;
  ObjVector<IsoLevel> isoLevels;
  signed char isoSignMode;
  unsigned char dataFlags;
  float dataRange[2], textureRange[2], sectionLevels[3];
};

// Reads every request of list `kind` again, in order, into the grid of that
// kind (emptied first); each successful read puts its request back into the
// list. Returns 0 or the result of the first read that failed.
int RereadList(Scene &scene, unsigned long index, int kind) {
  Crystal &phase = *scene.phases_[index];
  std::vector<std::string> &list = ImportList(phase, kind);
  const std::vector<std::string> requests = list;
  list.clear();
  VolData &vol = *phase.volData_;
  (kind == kTexture ? vol.texture_ : vol.data_).clear();
  for (const std::string &request : requests) {
    const std::string path = RequestPath(request);
    std::string name;
    IO::getFileName(path, name);
    const int code = check_format(name.c_str());
    if (code < 0) {
      PrintReadError(path, -2);
      return -1;
    }
    const int result = kind == kTexture ? read_texture_data(code, request, scene, index)
                                        : read_density_data(code, request, scene, index, true);
    if (result < 0) {
      // The readers' own messages cover bad contents; a file that is gone or
      // unreadable is named here.
      if (result <= -2) IO::PrintIoError(path, result);
      return result;
    }
  }
  return 0;
}

void FillList(wxListBox *list, const std::vector<std::string> *requests) {
  if (!list) return;
  list->Clear();
  if (!requests) return;
  for (const std::string &r : *requests) list->Append(FromNarrow(r));
}

wxBoxSizer *ButtonColumn(wxWindow *page, int importId, int deleteId) {
  wxBoxSizer *box = new wxBoxSizer(wxVERTICAL);
  box->Add(new wxButton(page, importId, "Import..."), 0, wxEXPAND | wxALL, 3);
  box->Add(new wxButton(page, deleteId, "Delete"), 0, wxEXPAND | wxALL, 3);
  return box;
}

}  // namespace

DlgEditPage::VolumetricFileAsker &DlgEditPage::VolumetricFileChooser() {
  static VolumetricFileAsker ask = [](const std::string &folder) {
    wxFileDialog dialog(nullptr, "Open", FromNarrow(folder), wxEmptyString,
                        VolumetricFileWildcard(), wxFD_OPEN, wxDefaultPosition, wxDefaultSize,
                        "filedlg");
    if (dialog.ShowModal() != wxID_OK) return std::string();
    std::string path;
    // A name that cannot be written in the character set in use would name
    // another file: nothing is imported.
    if (!ToNarrow(dialog.GetPath(), path)) return std::string();
    return path;
  };
  return ask;
}

void DlgEditPage::BuildVolumetricPage(wxWindow *page) {
  const int u = static_cast<int>(std::floor(GetCharHeight() * 0.77 + 0.5));
  wxGridBagSizer *grid = new wxGridBagSizer(2, 0);

  grid->Add(new wxStaticText(page, wxID_ANY, "Isosurfaces"), wxGBPosition(0, 0), wxDefaultSpan,
            wxLEFT | wxTOP, 10);
  densityList_ = new wxListBox(page, wxID_ANY, wxDefaultPosition, wxSize(400, -1), 0, nullptr,
                               wxLB_SINGLE | wxLB_HSCROLL);
  grid->Add(densityList_, wxGBPosition(1, 0), wxDefaultSpan, wxEXPAND | wxLEFT | wxBOTTOM, 10);
  grid->Add(ButtonColumn(page, ID_IMPORT_DENSITY, ID_DELETE_DENSITY), wxGBPosition(1, 1),
            wxDefaultSpan, wxEXPAND | wxALL, 5);
  grid->Add(0, 5, wxGBPosition(2, 1), wxGBSpan(1, 2));

  grid->Add(new wxStaticText(page, wxID_ANY, "Surface coloring"), wxGBPosition(3, 0),
            wxDefaultSpan, wxLEFT | wxTOP, 10);
  textureList_ = new wxListBox(page, wxID_ANY, wxDefaultPosition, wxSize(400, -1), 0, nullptr,
                               wxLB_SINGLE | wxLB_HSCROLL);
  grid->Add(textureList_, wxGBPosition(4, 0), wxDefaultSpan, wxEXPAND | wxLEFT | wxBOTTOM, 10);
  grid->Add(ButtonColumn(page, ID_IMPORT_TEXTURE, ID_DELETE_TEXTURE), wxGBPosition(4, 1),
            wxDefaultSpan, wxEXPAND | wxALL, 5);

  wxBoxSizer *row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(page, wxID_ANY, "Interpolation: "), 0,
           wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
  interpolationSpin_ = new nxSpinCtrl(page, ID_INTERPOLATION, &interpolation_, wxDefaultPosition,
                                      wxSize(5 * u, -1), wxTE_PROCESS_ENTER, 1,
                                      kMaxInterpolation, "wxSpinCtrl");
  row->Add(interpolationSpin_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
  grid->Add(row, wxGBPosition(5, 0), wxDefaultSpan, wxEXPAND | wxALL, 5);

  grid->AddGrowableCol(0);
  grid->AddGrowableRow(1);
  grid->AddGrowableRow(4);
  page->SetSizerAndFit(grid);

  // Bound on the page itself, so that the ids need not be unique beyond it.
  page->Bind(wxEVT_BUTTON, &DlgEditPage::OnImportDensity, this, ID_IMPORT_DENSITY);
  page->Bind(wxEVT_BUTTON, &DlgEditPage::OnDeleteDensity, this, ID_DELETE_DENSITY);
  page->Bind(wxEVT_BUTTON, &DlgEditPage::OnImportTexture, this, ID_IMPORT_TEXTURE);
  page->Bind(wxEVT_BUTTON, &DlgEditPage::OnDeleteTexture, this, ID_DELETE_TEXTURE);
  page->Bind(wxEVT_SPINCTRL, &DlgEditPage::OnInterpolation, this, ID_INTERPOLATION);
}

void DlgEditPage::UpdateVolumetricPage() {
  const bool havePhase =
      phaseIndex_ >= 0 && static_cast<unsigned long>(phaseIndex_) < working_->phases_.size();
  if (!havePhase) {
    FillList(densityList_, nullptr);
    FillList(textureList_, nullptr);
    return;
  }
  Crystal &phase = *working_->phases_[phaseIndex_];
  FillList(densityList_, &phase.densityImports_);
  FillList(textureList_, &phase.textureImports_);
  if (interpolationSpin_) interpolationSpin_->SetValue(phase.densityResolution_);
}

void DlgEditPage::ImportVolumetricFile(int kind) {
  if (phaseIndex_ < 0 || static_cast<unsigned long>(phaseIndex_) >= working_->phases_.size())
    return;
  std::string folder;
  if (!working_->filePath_.empty()) {
    const size_t slash = working_->filePath_.rfind('/');
    if (slash != std::string::npos) folder = working_->filePath_.substr(0, slash + 1);
  }
  const std::string path = VolumetricFileChooser()(folder);
  if (path.empty()) return;
  ImportVolumetricPath(kind, path);
}

int DlgEditPage::ImportVolumetricPath(int kind, const std::string &path) {
  if (phaseIndex_ < 0 || static_cast<unsigned long>(phaseIndex_) >= working_->phases_.size())
    return -1;
  wxListBox *list = kind == kTexture ? textureList_ : densityList_;
  std::string prefix;
  const int operation =
      ChooseImportOperation(prefix, static_cast<int>(list->GetCount()), path);
  return ImportVolumetricRequest(kind, operation, prefix + path);
}

int DlgEditPage::ImportVolumetricRequest(int kind, int operation, const std::string &request) {
  if (phaseIndex_ < 0 || static_cast<unsigned long>(phaseIndex_) >= working_->phases_.size())
    return -1;
  Scene &scene = *working_;
  Crystal &phase = *scene.phases_[phaseIndex_];
  const VolumeState before(scene, phase);
  std::vector<std::string> &list = ImportList(phase, kind);
  // Replacing is emptying the list before the new request.
  if (operation == IMPORT_REPLACE) list.clear();
  list.push_back(request);
  const int result = ReloadVolumetricData(kind);
  if (result != 0) before.Restore(scene, phase);
  UpdateVolumetricPage();
  return result;
}

int DlgEditPage::DeleteVolumetricEntry(int kind, int index) {
  if (phaseIndex_ < 0 || static_cast<unsigned long>(phaseIndex_) >= working_->phases_.size())
    return 1;
  Scene &scene = *working_;
  Crystal &phase = *scene.phases_[phaseIndex_];
  std::vector<std::string> &list = ImportList(phase, kind);
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return 1;
  const VolumeState before(scene, phase);
  list.erase(list.begin() + index);
  const int result = ReloadVolumetricData(kind);
  if (result != 0) before.Restore(scene, phase);
  UpdateVolumetricPage();
  return result;
}

int DlgEditPage::ReloadVolumetricData(int kind) {
  if (phaseIndex_ < 0 || static_cast<unsigned long>(phaseIndex_) >= working_->phases_.size())
    return -1;
  Scene &scene = *working_;
  const unsigned long index = static_cast<unsigned long>(phaseIndex_);
  Crystal &phase = *scene.phases_[index];
  const VolumeState before(scene, phase);
  const int factor = std::max(1, phase.densityResolution_);

  MakeVolDataPrivate(phase);
  VolData &vol = *phase.volData_;
  // The files are read at their own resolution, and the texture grid must
  // match the density grid point for point: both are rebuilt from the grids
  // as read and refined together at the end. A density grid without a list
  // to read it from is brought back to the points it was read with.
  int result = 0;
  if (kind == kTexture && factor != 1) {
    if (!phase.densityImports_.empty()) {
      // The same density values again: the isosurface levels and ranges
      // that the user may have set stay.
      result = RereadList(scene, index, kDensity);
      scene.style_.isoLevels_ = before.isoLevels;
      scene.isoSignMode_ = before.isoSignMode;
      for (int k = 0; k < 2; k++) scene.dataRange_[k] = before.dataRange[k];
      for (int k = 0; k < 3; k++) scene.style_.sectionLevels_[k] = before.sectionLevels[k];
    } else if (vol.HasData()) {
      vol.texture_.clear();
      if (Change_Resolution(phase, factor, 1, 0) == 0) result = -1;
    }
  }
  if (result == 0) result = RereadList(scene, index, kind);
  if (result == 0 && kind == kDensity && vol.HasData()) {
    // The colouring grid follows the new density grid: read again against
    // it, or dropped when there is no list to read it from and it no longer
    // fits.
    if (!phase.textureImports_.empty())
      result = RereadList(scene, index, kTexture);
    else if (vol.HasTexture() && vol.texture_.size() != vol.data_.size())
      vol.texture_.clear();
  }
  if (result == 0) {
    phase.densityResolution_ = 1;
    if (factor != 1 && vol.HasData() && Change_Resolution(phase, 1, factor, 0) == 0) result = -1;
    phase.densityResolution_ = factor;
  }
  if (result != 0) {
    before.Restore(scene, phase);
    return result;
  }

  // A read may have given the phase the cell of the file.
  UnitCell &cell = phase.cell_;
  cell.UpdateMatrices();
  UpdateCellPage();
  return 0;
}

int DlgEditPage::ChooseImportOperation(std::string &prefix, int count, const std::string &path) {
  const int dataSets = checkNumDataSet(path);
  wxDialog dialog(wxGetTopLevelParent(this), wxID_ANY, "Choose operations", wxDefaultPosition,
                  wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog");
  wxBoxSizer *box = new wxBoxSizer(wxVERTICAL);

  wxBoxSizer *choices = new wxBoxSizer(wxHORIZONTAL);
  const wxString operations[] = {"Add to current data", "Subtract from current data",
                                 "Replace current data", "Multiply to current data",
                                 "Divide current data by the new data"};
  // Multiplying and dividing need data to work on.
  wxRadioBox *operation =
      new wxRadioBox(&dialog, wxID_ANY, "Operation", wxDefaultPosition, wxDefaultSize,
                     count > 0 ? 5 : 3, operations, 1, wxRA_SPECIFY_COLS, wxDefaultValidator,
                     "radioBox");
  choices->Add(operation, 0, wxALL, 10);
  const wxString units[] = {"Raw Data (do nothing)", "Angstrom^(-3) to Bohr^(-3)",
                            "Bohr^(-3) to Angstrom^(-3)", "Other factor"};
  wxRadioBox *unit = new wxRadioBox(&dialog, wxID_ANY, "Convert the unit", wxDefaultPosition,
                                    wxDefaultSize, 4, units, 1, wxRA_SPECIFY_COLS,
                                    wxDefaultValidator, "radioBox");
  choices->Add(unit, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
  box->Add(choices, 0, wxALIGN_CENTER);

  wxBoxSizer *line = new wxBoxSizer(wxHORIZONTAL);
  const wxString parts[] = {"Read all Data", "Read only positive data", "Read only negative data"};
  wxChoice *part = new wxChoice(&dialog, 9, wxDefaultPosition, wxDefaultSize, 3, parts);
  part->Enable(dataSets == 2);
  line->Add(part, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 1);
  line->AddStretchSpacer();
  line->Add(new wxStaticText(&dialog, wxID_ANY, "Factor = "), 0,
            wxALIGN_CENTER_VERTICAL | wxLEFT, 1);
  float otherFactor = 1.0f;
  nxTextCtrl *factorField =
      new nxTextCtrl(&dialog, wxID_ANY, &otherFactor, -1, wxDefaultPosition, wxSize(50, -1),
                     wxTE_PROCESS_ENTER, wxDefaultValidator, "text");
  factorField->Disable();
  importFactorField_ = factorField;
  line->Add(factorField, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 1);
  box->Add(line, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  box->Add(new wxButton(&dialog, wxID_OK), 0, wxALIGN_CENTER | wxALL, 10);
  dialog.SetSizerAndFit(box);
  dialog.Centre(wxBOTH);
  unit->Bind(wxEVT_RADIOBOX, &DlgEditPage::OnUnitChoice, this);

  // There is no way to cancel: however the dialog ends, the import goes on
  // with the choices it shows.
  dialog.ShowModal();
  importFactorField_ = nullptr;

  const int op = operation->GetSelection();
  float factor = 1.0f;
  switch (unit->GetSelection()) {
    case 1: factor = GridUnitFactor(GridUnitConversion::PerAngstrom3ToPerBohr3); break;
    case 2: factor = GridUnitFactor(GridUnitConversion::PerBohr3ToPerAngstrom3); break;
    case 3:
      // What is typed but not yet committed counts too; text that is no
      // number keeps the last number the field held.
      factorField->ParseNumber();
      factor = otherFactor;
      break;
    default: break;
  }
  const char *opChar = "";
  if (op == IMPORT_SUBTRACT) factor = -factor;
  if (op == IMPORT_MULTIPLY) opChar = "x";
  if (op == IMPORT_DIVIDE) opChar = "/";
  IO::Sprintf(prefix, "%s%+-E", opChar, static_cast<double>(factor));
  if (part->GetSelection() > 0) prefix += "[" + std::to_string(part->GetSelection()) + "]";
  prefix += " ";
  return op;
}

void DlgEditPage::SetInterpolation(int factor) {
  if (phaseIndex_ < 0 || static_cast<unsigned long>(phaseIndex_) >= working_->phases_.size())
    return;
  Crystal &phase = *working_->phases_[phaseIndex_];
  factor = std::min(std::max(factor, 1), kMaxInterpolation);
  if (factor != phase.densityResolution_) {
    // Refined in a private copy: the document keeps its grid until Apply.
    MakeVolDataPrivate(phase);
    Change_Resolution(phase, phase.densityResolution_, factor, 0);
  }
  // A refinement that was refused leaves the factor the phase holds.
  interpolationSpin_->SetValue(phase.densityResolution_);
}

void DlgEditPage::OnImportDensity(wxCommandEvent &) { ImportVolumetricFile(kDensity); }

void DlgEditPage::OnImportTexture(wxCommandEvent &) { ImportVolumetricFile(kTexture); }

void DlgEditPage::OnDeleteDensity(wxCommandEvent &) {
  const int selection = densityList_->GetSelection();
  if (selection != wxNOT_FOUND) DeleteVolumetricEntry(kDensity, selection);
}

void DlgEditPage::OnDeleteTexture(wxCommandEvent &) {
  const int selection = textureList_->GetSelection();
  if (selection != wxNOT_FOUND) DeleteVolumetricEntry(kTexture, selection);
}

void DlgEditPage::OnInterpolation(wxSpinEvent &) { SetInterpolation(interpolation_); }

void DlgEditPage::OnUnitChoice(wxCommandEvent &event) {
  if (importFactorField_) importFactorField_->Enable(event.GetInt() == 3);
}
