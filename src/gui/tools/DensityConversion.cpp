/*
 * Asks which energy-density files to write and in which unit of length, runs the calculation on
 * the first phase of the current scene and opens the requested files. The output names share one
 * base and differ by extension. A result of -1 leads to a question for another base and a new
 * attempt; any other result ends the loop.
 */
#include "gui/tools/DensityConversion.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "core/diffraction/EnergyDensity.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/util/Units.h"
#include "gui/common/ExportNames.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/common/PathText.h"
#include "gui/view/nxGLCanvas.h"

const char *const kDensityOutputExtensions[kDensityOutputCount] = {".led", ".ked", ".ped",
                                                                    ".ted", ".lned"};

namespace {

// Entry i here, in kDensityOutputExtensions and in the dialog's check boxes stands for the same
// output, so a change of order has to be made in all of them.
const char *const kOutputLabels[kDensityOutputCount] = {
    "Laplacian of the electron density (*.led)", "Electronic kinetic-energy density (*.ked)",
    "Electronic potential-energy density (*.ped)", "Electronic energy density (*.ted)",
    "Natural logarithm (*.lned)"};
// Ticked when the dialog opens: the total energy density.
const int kInitiallyTicked = 3;

}  // namespace

DensityConversionDialog::DensityConversionDialog(wxWindow *parent)
    : wxDialog(parent, wxID_ANY, "Conversion of Electron Densities", wxDefaultPosition,
               wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog") {
  wxBoxSizer *box = new wxBoxSizer(wxVERTICAL);
  wxStaticBoxSizer *files = new wxStaticBoxSizer(wxVERTICAL, this, "Files to be output");
  for (int i = 0; i < kDensityOutputCount; i++) {
    // The boxes are children of the static box, not of the dialog, as wxWidgets advises for
    // controls laid out inside one.
    outputs_[i] = new wxCheckBox(files->GetStaticBox(), wxID_ANY, kOutputLabels[i]);
    outputs_[i]->SetValue(i == kInitiallyTicked);
    files->Add(outputs_[i], 0, wxALL, 2);
  }
  box->Add(files, 0, wxEXPAND | wxALL, 10);
  const wxString units[] = {"Angstrom", "Atomic unit"};
  unit_ = new wxRadioBox(this, wxID_ANY, "The unit of length", wxDefaultPosition, wxDefaultSize,
                         2, units, 1, wxRA_SPECIFY_COLS);
  unit_->SetSelection(0);
  box->Add(unit_, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
  box->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALIGN_CENTER | wxALL, 10);
  SetSizer(box);
  box->Fit(this);
  Centre();
}

double DensityConversionDialog::GetUnitFactor() const {
  // Without a selection the factor is 1.0, as for Angstrom.
  return unit_->GetSelection() == 1 ? units::kBohr : 1.0;
}

// Cuts the path at its last dot: "run/a.b.den" gives "run/a.b". Without a dot, or with the only
// dot in first place as in ".den", nothing would be left, so the path itself becomes the base.
std::string DensityOutputBase(const std::string &path) {
  const size_t dot = path.rfind('.');
  const std::string base = dot == std::string::npos ? std::string() : path.substr(0, dot);
  return base.empty() ? path : base;
}

void NorixFrame::OnConvertElectronDensities(wxCommandEvent &) {
  nxGLCanvas *canvas = GetCanvas();
  if (!canvas || !canvas->HasScene()) return;
  Scene *scene = canvas->GetCurrentScene();
  if (!scene || scene->phases_.empty()) return;

  DensityConversionDialog ask(this);
  // However the dialog is closed, the command goes on with its choices.
  ask.ShowModal();
  const double unit = ask.GetUnitFactor();

  std::string names[kDensityOutputCount];
  bool ticked[kDensityOutputCount];
  std::string base = DensityOutputBase(scene->filePath_);
  int result = -1;
  for (;;) {
    // Names are rebuilt on each pass because base may be new. The dialog is closed but still
    // exists, so its boxes can be read.
    for (int i = 0; i < kDensityOutputCount; i++) {
      names[i] = base + kDensityOutputExtensions[i];
      ticked[i] = ask.GetOutput(i)->GetValue();
    }
    result = _calc_electronic_energy(*scene->phases_[0], names, ticked, unit, 0);
    if (result != -1) break;
    // An output could not be created: another base is asked for.
    wxString name, folder;
    ExportDefaultName(scene, name, folder);
    wxFileDialog where(this, "Input the Base Name", folder, name, "Base name|*", wxFD_SAVE,
                       wxDefaultPosition, wxDefaultSize, "filedlg");
    // Giving up here ends the whole command, and no file is opened.
    if (where.ShowModal() != wxID_OK) return;
    if (!ToNarrow(where.GetPath(), base) || base.empty()) return;
  }
  // names and ticked still hold the values of the last pass, the one that ended the loop.
  for (int i = 0; i < kDensityOutputCount; i++)
    if (ticked[i]) OpenFile(FromNarrow(names[i]), 1);
}
