// Closing document tabs and main windows, the question whether to save a
// document before it is dropped, and saving it.
#include <wx/filedlg.h>
#include <wx/textctrl.h>

#include "core/document/Document.h"
#include "core/document/NativeFile.h"
#include "core/render/DisplayLists.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "gui/NorixFrame.h"
#include "gui/PathText.h"
#include "gui/RecentFilesMenu.h"
#include "gui/SaveQuestion.h"
#include "gui/nxGLCanvas.h"
#include "gui/nxNotebook.h"

namespace {

// A scene is saved where it came from only when that is a native file.
bool NeedsName(const Scene &scene) {
  const std::string &path = scene.filePath_;
  const size_t dot = path.rfind('.');
  return path.empty() || dot == std::string::npos || path.compare(dot + 1, std::string::npos,
                                                                  "norix") != 0;
}

}  // namespace

int NorixFrame::ConfirmSaveTab(int tab) {
  nxNotebook *tabs = GetNotebook();
  if (tab < 0 || static_cast<unsigned long>(tab) >= tabs->documents_.size()) return wxID_OK;
  Scene *scene = tabs->documents_[tab]->GetCurrent();
  if (!scene || scene->phases_.size() == 0) return wxID_OK;
  CommitCommentPage(GetCommentText(), GetCanvas()->GetCurrentScene());
  return AskToSaveScene(scene, SaveQuestionAsker(),
                        [this](Scene *s) { return SaveDocument(s, NeedsName(*s)); });
}

int NorixFrame::SaveDocument(Scene *scene, int askName) {
  if (!scene) return wxID_NO;
  std::string path = scene->filePath_;
  if (askName) {
    std::string dir = path, name;
    IO::getDir(dir, false);
    IO::getFileName(path, name);
    const size_t dot = name.rfind('.');
    if (!name.empty()) name = name.substr(0, dot) + ".norix";
    wxFileDialog dialog(this, "Save As", FromNarrow(dir), FromNarrow(name),
                        "NORIX Files (*.norix)|*.norix", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK) return wxID_CANCEL;
    if (!ToNarrow(dialog.GetPath(), path) || path.empty()) {
      IO::PrintError("The file name cannot be written in the character set in use.\n");
      return wxID_NO;
    }
  }
  if (!save_data(path, *scene)) return wxID_NO;
  scene->filePath_ = path;
  IO::getFileName(path, scene->fileName_);
  scene->modified_ = 0;
  // The saved document's tab, and the title when it is on display, take
  // the new name.
  nxNotebook *tabs = GetNotebook();
  for (unsigned long i = 0; i < tabs->documents_.size(); i++)
    if (tabs->documents_[i]->GetCurrent() == scene) {
      tabs->SetPageText(i, FromNarrow(scene->fileName_));
      if (GetCanvas()->GetCurrentScene() == scene)
        SetTitle(FromNarrow(scene->fileName_) + " - NORIX");
    }
  AddRecentFile(path);
  return wxID_OK;
}

void NorixFrame::OnCloseDocument(wxCommandEvent &) {
  nxNotebook *tabs = GetNotebook();
  nxGLCanvas *canvas = GetCanvas();
  const int page = tabs->GetSelection();
  if (tabs->documents_.size() == 0) {
    Destroy();
    return;
  }
  // Only a document that may be dropped goes: a cancel keeps it, and so
  // does a save that failed.
  if (!MayDropDocument(ConfirmSaveTab(page))) return;
  const bool remains = tabs->RemoveDocumentPage(page);
  canvas->SetupView();
  if (remains) {
    Scene *scene = canvas->GetCurrentScene();
    if (scene && canvas->MakeContextCurrent()) SetDisplayList(*scene, *canvas);
    const int now = tabs->GetSelection();
    SetTitle(now >= 0 ? tabs->GetPageText(now) : wxString("NORIX"));
  } else {
    SetTitle("NORIX");
    GetCommentText()->Clear();
  }
  canvas->Refresh(false);
}

void NorixFrame::OnExit(wxCommandEvent &) { Close(true); }

void NorixFrame::OnCloseWindow(wxCloseEvent &event) {
  nxNotebook *tabs = GetNotebook();
  for (unsigned long i = 0; i < tabs->documents_.size(); i++) {
    if (!MayDropDocument(ConfirmSaveTab(static_cast<int>(i)))) {
      // The window stays open with all its tabs.
      if (event.CanVeto()) event.Veto();
      return;
    }
  }
  GetCanvas()->SetDocument(nullptr);
  tabs->documents_.clear();
  Destroy();
}
