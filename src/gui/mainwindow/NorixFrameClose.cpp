// Closing document tabs and main windows, the question whether to save a
// document before it is dropped, and saving it.
#include <algorithm>
#include <cctype>

#include <wx/filedlg.h>
#include <wx/textctrl.h>

#include "core/document/Document.h"
#include "core/document/NativeFile.h"
#include "core/render/DisplayLists.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/common/PathText.h"
#include "gui/mainwindow/RecentFilesMenu.h"
#include "gui/mainwindow/SaveQuestion.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"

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
                        [this](Scene *s) { return SaveScene(s, NeedsName(*s)); });
}

// The name the Save As dialog offers for `scene`: its file name without the
// extension, or none when the name holds a character that a file name on
// some system cannot.
static std::string DefaultSaveName(const std::string &fileName) {
  if (fileName.find_first_of("%/?\"<>|\\\t\n") != std::string::npos) return "";
  const size_t dot = fileName.rfind('.');
  return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

// The path a native file is written to: the chosen path, with ".norix"
// added unless it already ends so (in any case).
static std::string NativeSavePath(const std::string &chosen) {
  const size_t dot = chosen.rfind('.');
  const std::string ext = dot == std::string::npos ? chosen : chosen.substr(dot + 1);
  const bool native = ext.size() == 5 && std::equal(ext.begin(), ext.end(), "norix",
                                                    [](char a, char b) {
                                                      return std::tolower(static_cast<unsigned char>(a)) == b;
                                                    });
  return native ? chosen : chosen + ".norix";
}

std::function<wxString(wxFileDialog &)> &NorixFrame::SaveAsAnswer() {
  static std::function<wxString(wxFileDialog &)> answer = [](wxFileDialog &dialog) {
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
  };
  return answer;
}

int NorixFrame::SaveScene(Scene *scene, bool ask) {
  if (!scene) return wxID_NO;
  std::string path = scene->filePath_;
  if (ask) {
    std::string folder;
    if (!scene->filePath_.empty()) {
      folder = scene->filePath_;
      IO::getDir(folder, false);
    }
    wxFileDialog dialog(this, "Save As", FromNarrow(folder),
                        FromNarrow(DefaultSaveName(scene->fileName_)),
                        "NORIX format(*.norix)|*.norix", wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    const wxString answer = SaveAsAnswer()(dialog);
    if (answer.empty()) return wxID_CANCEL;
    std::string chosen;
    if (!ToNarrow(answer, chosen) || chosen.empty()) {
      IO::PrintError("The file name cannot be written in the character set in use.\n");
      return wxID_NO;
    }
    // A native file always carries the native extension: under any other
    // name the program would later read it as that other format, or not
    // at all.
    path = NativeSavePath(chosen);
  }
  // The document takes the new name only once the file is written: a save
  // that fails leaves its name, path and modified mark as they were.
  if (!save_data(path, *scene)) return wxID_NO;
  if (ask) {
    scene->filePath_ = path;
    IO::getFileName(scene->filePath_, scene->fileName_);
    // The saved document's tab, and the title when it is on display, take
    // the new name.
    nxNotebook *tabs = GetNotebook();
    for (unsigned long i = 0; i < tabs->documents_.size(); i++)
      if (tabs->documents_[i]->GetCurrent() == scene) {
        tabs->SetPageText(i, FromNarrow(scene->fileName_));
        if (GetCanvas()->GetCurrentScene() == scene)
          SetTitle(FromNarrow(scene->fileName_) + " - NORIX");
      }
  }
  scene->modified_ = 0;
  scene->formatCode_ = 0;
  IO::PrintStatus("The file was successfully saved to: %s", path.c_str());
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
    const wxString text = now >= 0 ? tabs->GetPageText(now) : wxString("NORIX");
    // As a tab switch names it: the tab's text, and the program's name
    // after a document.
    SetTitle(HasValidDocument() ? text + " - NORIX" : text);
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
