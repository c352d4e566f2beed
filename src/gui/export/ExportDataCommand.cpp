#include "gui/export/ExportDataCommand.h"

#include <cstring>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>

#include "base/Vector.h"
#include "core/commands/ExportData.h"
#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "gui/common/ExportNames.h"
#include "gui/common/SaveTypeLink.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/common/PathText.h"
#include "gui/mainwindow/RecentFilesMenu.h"
#include "gui/tools/StructureTidy.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/common/stdwrap.h"

namespace {

// Content bits of a scene.
const unsigned kHasSites = 1;
const unsigned kHasVolumetricData = 2;
// The identifier the Niggli-reduced cell is asked for with.
const int kExportCommandId = 103;

// The dialog's row of export id `id`, or null.
const ExportType *DialogType(int id) {
  const ExportType *t = FindExportType(id);
  return t && t->dialogPlace >= 0 ? t : nullptr;
}

// The structure of the window's current scene, reduced to its Niggli cell
// by the outside program; empty when its result cannot be read.
ObjContainer<Scene> NiggliReducedScene(NorixFrame &frame, Scene &current) {
  RunStructureTidy(frame, kExportCommandId);
  ObjContainer<Scene> reduced(new Scene(1));
  reduced->filePath_ = prefdir + "tmp/data.sto";
  if (ReadFile(*reduced) != 0 || reduced->phases_.empty()) return ObjContainer<Scene>();
  Crystal &first = *reduced->phases_[0];
  if (!current.phases_.empty()) first.title_ = current.phases_[0]->title_;
  reduced->update_atom_type(false);
  first.cell_.UpdateMatrices();
  first.cell_.createSymmetryOP();
  reduced->CheckElementNo();
  reduced->Build(nullptr, 1);
  return reduced;
}

}  // namespace

ExportDataOffer OfferedExportTypes(unsigned dataFlags) {
  ExportDataOffer offer;
  for (int place = 0; const ExportType *t = ExportTypeAtDialogPlace(place); place++) {
    const bool grid = (t->writes & kWritesGrid) != 0;
    if (!(dataFlags & (grid ? kHasVolumetricData : kHasSites))) continue;
    if (!offer.types.empty()) offer.wildcard += "|";
    offer.wildcard += wxString(t->label) + "|" + t->patterns;
    offer.types.push_back(t);
  }
  return offer;
}

std::string WithExportDataExtension(const std::string &path, int id) {
  const ExportType *type = DialogType(id);
  if (!type) return path;
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  const std::string ext = dot == std::string::npos ? name : name.substr(dot + 1);
  const char *wanted = type->extension;
  if (SaveTypeLink::SpellsExtension(wxString::FromUTF8(ext.c_str()), wanted)) return path;
  return path + "." + wanted;
}

ExportOptionDialog::ExportOptionDialog(wxWindow *parent, Form form)
    : wxDialog(parent, wxID_ANY, "Option", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "dialog") {
  wxBoxSizer *box = new wxBoxSizer(wxVERTICAL);
  if (form == M3D_NORMALISATION) {
    const wxString rows[] = {"Direct conversion to 32 bit integer",
                             "Rescale in a range of 31 bit integer",
                             "Rescale in a range of 28 bit integer",
                             "Rescale in a range of 24 bit integer",
                             "Rescale in a range of 20 bit integer"};
    choices_ = new wxRadioBox(this, wxID_ANY, "Normalization of data", wxDefaultPosition,
                              wxDefaultSize, 5, rows, 1, wxRA_SPECIFY_COLS);
    box->Add(choices_, 0, wxEXPAND | wxALL, 10);
    box->Add(new wxButton(this, wxID_OK, "&OK"), 0, wxALIGN_CENTER | wxBOTTOM, 10);
  } else {
    const wxString rows[] = {"&Fractional coordinates", "&Cartesian coordinates"};
    choices_ = new wxRadioBox(this, wxID_ANY, "&Write atomic coordinates as:", wxDefaultPosition,
                              wxDefaultSize, 2, rows, 1, wxRA_SPECIFY_COLS);
    box->Add(choices_, 0, wxEXPAND | wxALL, 10);
    niggli_ = new wxCheckBox(this, wxID_ANY, "&Convert to the Niggli reduced cell");
    box->Add(niggli_, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
    box->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALIGN_CENTER | wxBOTTOM, 10);
  }
  choices_->SetSelection(0);
  SetSizer(box);
  box->Fit(this);
}

int ExportOptionDialog::GetOption() const { return choices_->GetSelection(); }

bool ExportOptionDialog::WantsNiggliCell() const { return niggli_ && niggli_->GetValue(); }

bool ExportChosenData(NorixFrame &frame, const std::string &chosen, int id) {
  const ExportType *type = DialogType(id);
  if (!frame.HasValidDocument() || !type) return false;
  nxGLCanvas *canvas = frame.GetCanvas();
  Scene *current = canvas->GetCurrentScene();
  ObjContainer<Scene> working(current);
  defParam.exportDataType_ = type->dialogPlace;

  // A molecule written as CIF, KELMOR or VASP input gets a cubic box on a
  // copy inside export_data.
  int option = 0;
  if (type->option == ExportOption::CodeWidth) {
    ExportOptionDialog ask(&frame, ExportOptionDialog::M3D_NORMALISATION);
    ask.ShowModal();
    option = ask.GetOption();
  } else if (type->option == ExportOption::Coordinates) {
    ExportOptionDialog ask(&frame, ExportOptionDialog::COORDINATES);
    ask.ShowModal();
    option = ask.GetOption();
    if (ask.WantsNiggliCell()) {
      // When the reduced structure cannot be read the current scene is
      // written as it is.
      ObjContainer<Scene> reduced = NiggliReducedScene(frame, *current);
      working = reduced.get() ? reduced.get() : current;
    }
  } else if (type->option == ExportOption::HiddenAtoms) {
    if (wxMessageBox("\nDo you want to save hidden atoms too?\n", "Option",
                     wxYES_NO | wxICON_INFORMATION, &frame) == wxNO)
      option = 1;
  }

  const std::string path = WithExportDataExtension(chosen, id);
  if (!export_data(id, option, path, *working, 0)) return false;
  StatusTxt("The file was successfully saved to: %s", path.c_str());
  AddRecentFile(path);
  return true;
}

void NorixFrame::OnExportData(wxCommandEvent &) {
  if (!HasValidDocument()) return;
  Scene *scene = GetCanvas()->GetCurrentScene();
  ObjContainer<Scene> hold(scene);
  scene->ResetDataFlag();
  const ExportDataOffer offer = OfferedExportTypes(scene->dataFlags_);
  std::vector<wxString> extensions;
  for (const ExportType *t : offer.types) extensions.push_back(t->extension);

  // The dialog starts on the type chosen last, or on its first one, and
  // keeps its name and its filter telling the same type.
  int start = offer.types.empty() ? -1 : 0;
  for (size_t i = 0; i < offer.types.size(); i++)
    if (offer.types[i]->dialogPlace == defParam.exportDataType_) start = static_cast<int>(i);
  wxString answer;
  int filter = -1;
  if (!AskExportPath(this, "Export Data", scene, offer.wildcard, start, extensions, answer, filter))
    return;
  // A name typed with the extension of another offered type is written as
  // that type, and a name without one gets the chosen type's.
  const int type = offer.types.empty() ? -1 : TypedExportType(answer, extensions, filter);
  std::string path;
  if (!ToNarrow(answer, path) || path.empty()) {
    IO::PrintError("The file name cannot be written in the character set in use.\n");
    return;
  }
  if (type >= 0 && type < static_cast<int>(offer.types.size())) {
    ExportChosenData(*this, path, offer.types[type]->id);
    return;
  }
  // Nothing was offered (a scene without sites or grid, the dialog showing
  // all files): the name goes to the first structure type, whose checks say
  // why there is nothing to write.
  for (int place = 0; const ExportType *t = ExportTypeAtDialogPlace(place); place++)
    if (!(t->writes & kWritesGrid)) {
      ExportChosenData(*this, path, t->id);
      return;
    }
}
