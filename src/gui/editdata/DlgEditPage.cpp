// The page container of the Edit Data dialog: the working copy, the phase
// selector and the transfer of the working copy into the document.
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/sizer.h>

#include "core/document/Document.h"
#include "core/document/NativeFile.h"
#include "core/util/IO.h"
#include "gui/editdata/DlgEdit.h"
#include "gui/common/Events.h"
#include "gui/common/PathText.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/controls/nxLayerCombo.h"

wxBEGIN_EVENT_TABLE(DlgEditPage, wxPanel)
  EVT_COMMAND(DlgEditPage::ID_PHASE_SELECTOR, LayerChangedEvent, DlgEditPage::OnLayerChanged)
wxEND_EVENT_TABLE()

namespace {

// The working copy and every copy carried into the document: each phase is
// copied with its own sites.
const unsigned kCopyFlags = 18;
// The change flag of a new phase list.
const unsigned kPhaseListChanged = 4;

const char *const kPageTitles[DlgEdit::PAGE_COUNT] = {
    "Phase", "Unit cell", "Structure parameters", "Volumetric data", "Crystal shape"};

// What Apply changes in the document's scene, kept so that a failed rebuild
// can put it back.
struct SceneState {
  explicit SceneState(const Scene &s)
      : phases(s.phases_), levels(s.style_.isoLevels_), types(s.atomTypes_),
        fileName(s.fileName_), isoSignMode(s.isoSignMode_) {
    for (int k = 0; k < 2; k++) {
      dataRange[k] = s.dataRange_[k];
      textureRange[k] = s.textureRange_[k];
    }
  }
  void RestoreInto(Scene &s) const {
    s.phases_ = phases;
    s.style_.isoLevels_ = levels;
    s.atomTypes_ = types;
    s.fileName_ = fileName;
    s.isoSignMode_ = isoSignMode;
    for (int k = 0; k < 2; k++) {
      s.dataRange_[k] = dataRange[k];
      s.textureRange_[k] = textureRange[k];
    }
  }
  ObjVector<Crystal> phases;
  ObjVector<IsoLevel> levels;
  ObjVector<Element> types;
  std::string fileName;
  signed char isoSignMode;
  float dataRange[2];
  float textureRange[2];
};

void RebuildScene(Scene &scene, nxGLCanvas *view, int buildMode) {
  scene.ResetDataFlag();
  scene.update_atom_type(false);
  if (view) {
    view->SetupView();
    view->MakeContextCurrent();
  }
  scene.Build(view, buildMode);
}

int Unreported(const char *, ...) { return 0; }

// The working copy as the native file writes it, followed by the values a
// transfer carries besides; empty when it cannot be written (then every
// transfer counts as a change). A failed write is no news for the user.
std::string TransferText(Scene &work) {
  wxLogNull quiet;
  std::string path;
  if (!ToNarrow(wxFileName::CreateTempFileName("norix-transfer"), path) || path.empty())
    return std::string();
  // (nor are the writer's notes on names it writes changed: no file is saved)
  const IO::PrintFunc report = IO::PrintError, note = IO::Printf;
  IO::PrintError = Unreported;
  IO::Printf = Unreported;
  const int written = save_data(path, work);
  IO::PrintError = report;
  IO::Printf = note;
  std::string text;
  if (written == 1) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    if (in) text = all.str();
  }
  std::remove(path.c_str());
  if (text.empty()) return text;
  char values[160];
  std::snprintf(values, sizeof values, "\n%a %a %a %a %d\n", work.dataRange_[0],
                work.dataRange_[1], work.textureRange_[0], work.textureRange_[1],
                static_cast<int>(work.isoSignMode_));
  return text + values;
}

}  // namespace

void NameUnnamedScene(Scene &scene) {
  if (!scene.fileName_.empty()) return;
  const std::string first = scene.phases_.empty() ? std::string() : scene.phases_[0]->title_;
  IO::Sprintf(scene.fileName_, "%s", first.empty() ? "New structure" : first.c_str());
}

DlgEditPage::DlgEditPage(wxWindow *parent, Document *doc, wxWindowID id, const wxPoint &pos,
                         const wxSize &size, long style, const wxString &name)
    : wxPanel(parent, id, pos, size, style, name),
      document_(doc),
      templatePhase_(new Crystal(3)),
      editSite_(new XSite()),
      templateForm_(new Form()) {
  LoadFromDocument();

  wxBoxSizer *box = new wxBoxSizer(wxVERTICAL);
  selector_ = new nxLayerCombo(this, ID_PHASE_SELECTOR, working_->phases_, 0);
  box->Add(selector_, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
  notebook_ = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "notebook");
  box->Add(notebook_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
  for (int i = 0; i < DlgEdit::PAGE_COUNT; i++) {
    pages_[i] = new wxPanel(notebook_, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxTAB_TRAVERSAL, "panel");
    notebook_->AddPage(pages_[i], kPageTitles[i], i == 0);
  }
  BuildPhasePage(pages_[DlgEdit::PAGE_PHASE]);
  BuildCellPage(pages_[DlgEdit::PAGE_UNIT_CELL]);
  BuildStructurePage(pages_[DlgEdit::PAGE_STRUCTURE]);
  BuildVolumetricPage(pages_[DlgEdit::PAGE_VOLUMETRIC]);
  BuildShapePage(pages_[DlgEdit::PAGE_SHAPE]);
  SetSizer(box);
  box->Fit(this);

  phaseIndex_ = working_->phases_.empty() ? -1 : 0;
  UpdatePages();
}

void DlgEditPage::LoadFromDocument() {
  Scene *current = document_ ? document_->GetCurrent() : nullptr;
  loaded_ = current;
  working_ = current ? current->Clone(kCopyFlags) : new Scene(0);
  editSite_ = new XSite();
}

wxWindow *DlgEditPage::GetPageWindow(int index) const {
  return index >= 0 && index < DlgEdit::PAGE_COUNT ? pages_[index] : nullptr;
}

void DlgEditPage::SelectPhase(int index) {
  phaseIndex_ = selector_->SetLayer(index);
  UpdatePages();
}

void DlgEditPage::ReloadPhaseList(int index) {
  phaseIndex_ = selector_->SetLayerList(working_->phases_, index);
  UpdatePages();
}

void DlgEditPage::UpdatePages() {
  const bool havePhase =
      phaseIndex_ >= 0 && static_cast<unsigned long>(phaseIndex_) < working_->phases_.size();
  for (int i = DlgEdit::PAGE_UNIT_CELL; i < DlgEdit::PAGE_COUNT; i++)
    pages_[i]->Enable(havePhase);
  UpdatePhasePage();
  UpdateCellPage();
  UpdateStructurePage();
  UpdateVolumetricPage();
  UpdateShapePage();
}

void DlgEditPage::OnLayerChanged(wxCommandEvent &) {
  int i = selector_->GetSelection();
  if (i < 0) i = selector_->index_;
  if (i < 0) i = 0;
  phaseIndex_ = working_->phases_.empty() ? -1 : i;
  UpdatePages();
}

bool DlgEditPage::ApplyChanges(int buildMode, nxGLCanvas *view) {
  Scene *scene = document_ ? document_->GetCurrent() : nullptr;
  if (!scene) return false;
  Scene &work = *working_;
  // A scene without phases shows nothing, and its document could no longer
  // be edited, undone or saved: the document keeps what it has.
  if (work.phases_.empty()) {
    IO::PrintError("The structure has no phase. Add a phase before applying the changes.\n");
    return false;
  }

  const SceneState before(*scene);
  ObjVector<Crystal> phases;
  for (unsigned long i = 0; i < work.phases_.size(); i++) {
    Crystal *phase = work.phases_[i];
    // A title the selector shows as it is stays byte for byte; an edited one
    // is taken from the selector.
    const wxString shown = selector_->GetLayerText(static_cast<int>(i));
    if (static_cast<int>(i) < selector_->GetLayerCount() && shown != FromNarrow(phase->title_))
      selector_->GetLayerName(static_cast<int>(i), phase->title_);
    Crystal *copy = phase->Clone(kCopyFlags);
    phases.add(copy);
    UnitCell &cell = copy->cell_;
    if (cell.latticeId_ != 0) cell.setSpgNumber(cell.spgNumber_, cell.setting_);
  }
  const std::string text = TransferText(work);
  scene->phases_ = phases;
  scene->style_.isoLevels_ = work.style_.isoLevels_;
  for (int k = 0; k < 2; k++) {
    scene->dataRange_[k] = work.dataRange_[k];
    scene->textureRange_[k] = work.textureRange_[k];
  }
  scene->isoSignMode_ = work.isoSignMode_;
  NameUnnamedScene(*scene);

  try {
    RebuildScene(*scene, view, buildMode);
  } catch (const std::exception &e) {
    // Memory ran out on the way: the scene gets back what it had and is
    // built as it was; nothing is recorded.
    before.RestoreInto(*scene);
    try {
      RebuildScene(*scene, view, 1);
    } catch (const std::exception &) {
      // The phases are back; the drawing follows on the next rebuild.
    }
    IO::PrintError("The structure could not be built (%s); the document was left as it was.\n",
                   e.what());
    if (view) view->Refresh(false);
    return false;
  }

  // The same copy again onto the state the last transfer left (OK after
  // Apply with nothing edited between them) changes nothing worth a step to
  // undo.
  const bool again = !text.empty() && text == transferredText_ &&
                     scene == transferredScene_.get() &&
                     document_->GetLatestHistory() == transferredEntry_.get();
  if (!again) document_->PushHistory(2);
  transferredText_ = text;
  transferredScene_ = scene;
  transferredEntry_ = document_->GetLatestHistory();
  // The scene holds new phase objects after every Apply, so whatever else
  // the pages changed, the phase list did change: the data sets follow the
  // new phases and the phases are numbered.
  document_->NotifyChange(work.changeFlags_ | kPhaseListChanged);
  work.changeFlags_ = 0;
  if (view) view->Refresh(false);
  return true;
}
