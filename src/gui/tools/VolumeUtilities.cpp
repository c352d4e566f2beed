// Utilities > Line Profile, Peak Search and Voronoi Integration of Densities.
#include "gui/tools/VolumeUtilities.h"

#include <cmath>
#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "core/document/Document.h"
#include "core/model/Crystal.h"
#include "core/model/VolData.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "core/volume/LineProfile.h"
#include "core/volume/PeakSearch.h"
#include "gui/common/ExportNames.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/common/PathText.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/controls/nxTextCtrl.h"
#include "gui/common/stdwrap.h"

LineProfileDialog::LineProfileDialog(wxWindow *parent, float *ends, int *points, int fieldWidth)
    : wxDialog(parent, wxID_ANY, "Export Line Profile", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "dialog") {
  wxBoxSizer *column = new wxBoxSizer(wxVERTICAL);
  wxStaticBoxSizer *box =
      new wxStaticBoxSizer(wxVERTICAL, this, "Fractionnal coordinates at both ends");
  wxFlexGridSizer *grid = new wxFlexGridSizer(4, 4, 4);
  const wxSize size(fieldWidth, -1);
  for (int p = 0; p < 2; p++) {
    grid->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, p == 0 ? "Point 1: " : "Point 2: "),
              0, wxALIGN_CENTER_VERTICAL);
    for (int k = 0; k < 3; k++) {
      ends_[p][k] = new nxTextCtrl(box->GetStaticBox(), wxID_ANY, &ends[3 * p + k], -1,
                                   wxDefaultPosition, size, wxTE_PROCESS_ENTER);
      grid->Add(ends_[p][k], 0, wxALIGN_CENTER_VERTICAL);
    }
  }
  box->Add(grid, 0, wxALL, 5);
  column->Add(box, 0, wxEXPAND | wxALL, 10);

  wxBoxSizer *row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_ANY, "Number of data points: "), 0,
           wxALIGN_CENTER_VERTICAL);
  points_ = new nxTextCtrl(this, wxID_ANY, points, wxDefaultPosition, size, wxTE_PROCESS_ENTER);
  row->Add(points_, 0, wxALIGN_CENTER_VERTICAL);
  column->Add(row, 0, wxLEFT | wxRIGHT, 10);
  column->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALIGN_CENTER | wxALL, 10);
  SetSizerAndFit(column);
  Centre();
}

void LineProfileDialog::CommitFields() {
  for (auto &point : ends_)
    for (nxTextCtrl *field : point) field->ParseNumber();
  points_->ParseNumber();
}

PeakSearchDialog::PeakSearchDialog(wxWindow *parent, int *maxPeaks)
    : wxDialog(parent, wxID_ANY, "Max. Number of Peaks", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL, "dialog") {
  wxBoxSizer *column = new wxBoxSizer(wxVERTICAL);
  wxBoxSizer *row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_ANY, "Max. number of peaks (0 for all): "), 0,
           wxALIGN_CENTER_VERTICAL);
  maxPeaks_ = new nxTextCtrl(this, wxID_ANY, maxPeaks, wxDefaultPosition, wxDefaultSize,
                             wxTE_PROCESS_ENTER);
  row->Add(maxPeaks_, 0, wxALIGN_CENTER_VERTICAL);
  column->Add(row, 0, wxLEFT | wxRIGHT | wxTOP, 10);
  negative_ = new wxCheckBox(this, wxID_ANY, "Search negative peaks");
  column->Add(negative_, 0, wxLEFT | wxRIGHT | wxTOP, 10);
  column->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALIGN_CENTER | wxALL, 10);
  SetSizerAndFit(column);
  Centre();
}

namespace {

// The first phase of the document on display when it holds a complete grid;
// otherwise null, with a message when the phase has no usable grid.
Crystal *GridPhase(nxGLCanvas *canvas, Scene *&scene) {
  scene = nullptr;
  if (!canvas) return nullptr;
  Document *doc = canvas->GetDocument();
  if (!doc || !doc->IsOK()) return nullptr;
  scene = canvas->GetCurrentScene();
  if (!scene || scene->phases_.empty()) return nullptr;
  Crystal *phase = scene->phases_[0];
  const VolData *vol = phase->volData_.get();
  if (!vol || !vol->HasData() || vol->data_.size() != vol->ExpectedSize()) {
    IO::PrintError("The first phase holds no volumetric data.\n");
    return nullptr;
  }
  return phase;
}

}  // namespace

void NorixFrame::OnLineProfile(wxCommandEvent &) {
  Scene *scene = nullptr;
  Crystal *phase = GridPhase(GetCanvas(), scene);
  if (!phase) return;
  // Set anew at every call: the first cell edge, a sample on every grid
  // point along it.
  float ends[6] = {0, 0, 0, 1, 0, 0};
  int points = phase->volData_->n_[0] + 1;
  const int width = 5 * (int)std::floor(0.77 * GetCharHeight() + 0.5);
  {
    LineProfileDialog ask(this, ends, &points, width);
    if (ask.ShowModal() != wxID_OK) return;
    ask.CommitFields();
  }

  wxString name, folder;
  ExportDefaultName(scene, name, folder);
  wxFileDialog where(this, "Export Line Profile", folder, name, "Text file (*.txt)|*.txt",
                     wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize,
                     "filedlg");
  if (where.ShowModal() != wxID_OK) return;
  // The name is used as chosen: no extension is added.
  const wxString chosen = where.GetPath();
  std::string path;
  if (!ToNarrow(chosen, path) || path.empty()) {
    IO::PrintError("Failed to write %s\n\nThe name cannot be written on this system.\n",
                   (const char *)chosen.utf8_str());
    return;
  }
  if (points <= 2) points = 2;
  if (exportLineProfile(path, *phase, points, ends))
    StatusTxt("The file was successfully saved to: %s", path.c_str());
}

// Peak Search and Voronoi Integration of Densities run the same procedure.
void NorixFrame::OnPeakSearch(wxCommandEvent &) {
  Scene *scene = nullptr;
  Crystal *phase = GridPhase(GetCanvas(), scene);
  if (!phase) return;
  VolData &vol = *phase->volData_;
  // The sums come in value x cubic angstrom; GridAmountFactor gives them in
  // the grid's own unit (electrons for a charge density per cubic bohr).
  double sums[2];
  Integrate_Data(*phase, vol.n_, vol.data_.data(), sums);
  const double amount = GridAmountFactor(*phase);
  GuiPrintf("Integrated value of volumetric data over the unit cell: %f, %f\n\n",
            sums[0] * amount, sums[1] * amount);

  int maxPeaks = 0;
  bool negative = false;
  {
    PeakSearchDialog ask(this, &maxPeaks);
    // However the dialog is closed, the search goes on with its settings.
    ask.ShowModal();
    // Text typed but not committed counts; the int field truncates.
    ask.GetMaxPeaksField()->ParseNumber();
    negative = ask.GetNegativeBox()->GetValue();
  }
  // The dialog may have let other events run: take the grid afresh.
  Crystal *again = GridPhase(GetCanvas(), scene);
  if (again != phase) return;
  Search_Peak_from_3Ddata(*phase, phase->volData_->n_, phase->volData_->data_.data(), maxPeaks,
                          negative);
}
