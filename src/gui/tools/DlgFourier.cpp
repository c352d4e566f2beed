/*
 * Turns a list of structure factors into a density grid on one phase. Import fills list_ and f000_
 * from a file, the table works on the same list_, and Calculate sizes a grid from the resolution,
 * fills it and rebuilds the scene. Both look up the phase through the combo when they run, and
 * both pass list_ through Expand first, so the table and the synthesis work with the
 * symmetry-expanded list.
 */
#include "gui/tools/DlgFourier.h"

#include <cmath>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "core/diffraction/PhaseDensity.h"
#include "core/diffraction/ReflectionFile.h"
#include "core/document/Document.h"
#include "core/model/Crystal.h"
#include "core/model/VolData.h"
#include "core/scene/Scene.h"
#include "core/scene/VolumeLoad.h"
#include "core/util/IO.h"
#include "gui/view/MainFrame.h"
#include "gui/common/PathText.h"
#include "gui/tables/nxDataViewSFEditor.h"
#include "gui/tools/ReflectionDialogLayout.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/controls/nxLayerCombo.h"
#include "gui/controls/nxTextCtrl.h"

// Returns the row picked: 0 for Fo - Fc, 1 for Fo, 2 for Fc, or -1 on cancel. Import hands the
// number to the reader unchanged, so the order of the items is part of the contract.
int ChooseReflectionData(wxWindow *parent) {
  wxDialog dialog(parent, wxID_ANY, _("Choose data to import"), wxDefaultPosition, wxDefaultSize,
                  wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU);
  const wxString items[3] = {"Fo - Fc", "Fo", "Fc"};
  wxRadioBox *box = new wxRadioBox(&dialog, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                   wxDefaultSize, 3, items, 1, wxRA_SPECIFY_COLS);
  box->SetSelection(0);
  wxBoxSizer *sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(box, 0, wxALL, 10);
  sizer->Add(new wxButton(&dialog, wxID_OK, "OK"), 0, wxALIGN_CENTER | wxALL, 10);
  dialog.SetSizerAndFit(sizer);
  dialog.Centre();
  // Only OK imports: the close box (and Escape) end the window with Cancel.
  if (dialog.ShowModal() != wxID_OK) return -1;
  return box->GetSelection();
}

DlgFourier::DlgFourier(FrameParts *view, Document *doc, wxWindowID id, const wxString &title,
                       const wxPoint &pos, const wxSize &size, long style, const wxString &name)
    : nxDialog(view && view->canvas ? static_cast<wxWindow *>(view->canvas) : nullptr, id, title,
               pos, size, style, name),
      view_(view) {
  if (doc) {
    document = doc;
    doc->dialogs_[kKind] = this;
  }
  const int first[3] = {1, 0, 0};
  const double identity[2] = {1.0, 0.0};
  prototype_.equiv_.add(first);
  prototype_.phase_.add(identity);

  Scene *scene = doc ? doc->GetCurrent() : nullptr;
  // Static, so the empty list outlives the constructor whatever the combo keeps of it.
  static const ObjVector<Crystal> none;
  phaseCombo_ = new nxLayerCombo(this, ID_PHASE, scene ? scene->phases_ : none, wxCB_READONLY);
  table_ = new nxDataViewSFEditor(
      this, wxID_ANY, &kSFTableCallbacks, &prototype_, &list_, nullptr,
      nxDataViewSFEditor::SHOW_EDIT_BUTTONS | nxDataViewSFEditor::SHOW_IMPORT);
  const wxSize fieldSize(8 * GetCharWidth() + 10, -1);
  // The two fields get the addresses of f000_ and resolution_, so Calculate can read the members
  // once the fields have parsed their text.
  f000Field_ = new nxTextCtrl(this, wxID_ANY, &f000_, -1, wxDefaultPosition, fieldSize,
                              wxTE_PROCESS_ENTER);
  resolutionField_ = new nxTextCtrl(this, wxID_ANY, &resolution_, -1, wxDefaultPosition,
                                    fieldSize, wxTE_PROCESS_ENTER);

  wxBoxSizer *row = new wxBoxSizer(wxHORIZONTAL);
  const int vcenter = wxALIGN_CENTER_VERTICAL;
  row->Add(new wxStaticText(this, wxID_ANY, "F(0 0 0): "), 0, vcenter);
  row->Add(f000Field_, 0, vcenter);
  row->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("Resolution (\xC3\x85): ")), 0,
           vcenter);
  row->Add(resolutionField_, 0, vcenter);
  row->Add(new wxButton(this, ID_CALCULATE, _("Calculate")), 0, vcenter | wxLEFT | wxRIGHT, 6);
  LayOutReflectionDialog(*this, phaseCombo_, row, table_, size);

  Bind(wxEVT_BUTTON, &DlgFourier::OnClose, this, wxID_CANCEL);
  Bind(wxEVT_BUTTON, &DlgFourier::OnCalculate, this, ID_CALCULATE);
  Bind(wxEVT_BUTTON, &DlgFourier::OnImport, this, nxDataViewSFEditor::ID_IMPORT);
}

DlgFourier::~DlgFourier() {
  // The slot is cleared only while it still names this dialog; another one may have registered
  // there since.
  if (document && document->dialogs_[kKind] == this) document->dialogs_[kKind] = nullptr;
}

Crystal *DlgFourier::ChosenPhase() const {
  Scene *scene = document ? document->GetCurrent() : nullptr;
  return scene ? ChosenPhaseOf(*phaseCombo_, scene->phases_) : nullptr;
}

// Works on list_ itself; the extinct reflections are collected in a local list and dropped, and
// only their number reaches the user. Needed after an import and again before a synthesis, as the
// list can be edited in between.
void DlgFourier::Expand(Crystal &phase) {
  ObjVector<StructureFactor> extinct;
  const int n = StructureFactor::ExpandReflectionList(list_, extinct, phase.GetSymOp(),
                                                      phase.GetMatrixO2C(), 3, 1);
  if (n > 0) {
    IO::PrintDialog(IO::DLG_OK | IO::DLG_ICON_WARNING, "Warning!",
                    "There are %d reflection(s) that correspond to\nthe extinction condition of "
                    "the space group.\n\nStructure factors of these reflections are reset to 0.\n",
                    n);
  }
}

// All checks come before the first change to the phase, so a refused resolution leaves the present
// map in place.
void DlgFourier::Calculate() {
  Crystal *phase = ChosenPhase();
  Scene *scene = document ? document->GetCurrent() : nullptr;
  if (!phase || !scene) return;
  // Text typed but not yet committed counts.
  f000Field_->ParseNumber();
  resolutionField_->ParseNumber();
  // Written as a negated comparison so that NaN is refused along with zero and negative values;
  // infinity needs the second test.
  if (!(resolution_ > 0.0f) || !std::isfinite(resolution_)) {
    IO::PrintError("Resolution should be larger than 0.\n");
    return;
  }
  int n[3];
  phase->cell_.CalcGridNo(n, resolution_);
  // Adding 1.0 makes each factor a double before the product, which therefore cannot overflow an
  // int. Intervals of 99, 99 and 199 give 100 * 100 * 200 = 2000000 points.
  const double points = (n[0] + 1.0) * (n[1] + 1.0) * (n[2] + 1.0);
  if (!(points <= kMaxGridPoints)) {
    IO::PrintError("Resolution %g asks for a grid of %.0f points, more than %.0f; choose a "
                   "coarser one.\n",
                   static_cast<double>(resolution_), points, kMaxGridPoints);
    return;
  }
  Expand(*phase);
  // The map goes into a grid of the phase's own: the undo entries share
  // the grid they hold, which must keep its values.
  VolData *grid = new VolData;
  phase->volData_ = grid;
  // The synthesis gets neither the grid nor its size as arguments, so the grid must already hang
  // on the phase with n_ set.
  std::copy(n, n + 3, grid->n_);
  FourierSynthesis(*phase, f000_, list_, 0);
  check_isolevel(scene->phases_, *scene);
  nxGLCanvas *canvas = view_ ? view_->canvas : nullptr;
  // Building may create OpenGL objects, which needs the canvas's context to be current.
  if (canvas) canvas->MakeContextCurrent();
  scene->Build(canvas, 0);
  if (canvas) canvas->Refresh(false);
  if (view_ && view_->frame) view_->frame->SyncStyleControls();
  // Comes last, so that the history entry is made from the finished state.
  document->PushHistory(2);
}

// A given path skips the file dialog; an empty one opens it in the folder of the scene's file.
void DlgFourier::Import(const wxString &given) {
  Crystal *phase = ChosenPhase();
  Scene *scene = document ? document->GetCurrent() : nullptr;
  if (!phase || !scene) return;
  const double f000X = CalcF000E(*phase, scene->atomTypes_);
  const double f000N = CalcF000N(*phase, scene->atomTypes_);
  wxString chosen = given;
  if (chosen.empty()) {
    wxString folder;
    if (!scene->filePath_.empty())
      folder = wxFileName(FromNarrow(scene->filePath_)).GetPathWithSep();
    wxFileDialog dialog(nullptr, _("Open"), folder, wxEmptyString, "*.*|*.*", wxFD_OPEN,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK) return;
    chosen = dialog.GetPath();
  }
  std::string path;
  if (!ToNarrow(chosen, path) || path.empty()) return;
  const int code = checkFileExtSF(path.c_str());
  // File kinds that do not ask keep 0, the same number as the Fo - Fc row.
  int choice = 0;
  if (code == SF_FILE_CIF || code == SF_FILE_FCF || code == SF_FILE_HKL) {
    choice = ChooseReflectionData(this);
    if (choice < 0) return;
  }
  const int result = readStructureFactor(path, list_, f000_, f000X, f000N, code, choice);
  if (result != 0) {
    IO::PrintIoError(path, result);
    return;
  }
  Expand(*phase);
  table_->SetData(&list_, nullptr);
  // The reader changed f000_ behind the field. Without this, the next Calculate would parse the
  // old text back over the imported value.
  f000Field_->SetNumber(f000_);
}
