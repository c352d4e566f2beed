// Opening files into the main window's tabs, new structures and tabs, the
// recent files and the main window's own script commands.
//
// A plain first version: a file is read into a new document shown in the
// empty first tab or in a new tab; scripts, the current-tab preference and
// the script commands come later.
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "core/document/Document.h"
#include "core/util/IO.h"
#include "gui/NorixFrame.h"
#include "gui/nxGLCanvas.h"
#include "gui/nxNotebook.h"

bool NorixFrame::OpenFile(const wxString &path, int) {
  MakeCurrent();
  nxNotebook *tabs = GetNotebook();
  nxGLCanvas *canvas = GetCanvas();
  const std::string file(path.mb_str(wxConvLibc));
  Document *doc = new Document(1);
  Scene *scene = doc->GetCurrent();
  scene->filePath_ = file;
  const int code = ReadFile(*scene);
  if (code < 0) {
    IO::PrintIoError(file, code);
    delete doc;
    canvas->Refresh(false);
    return true;
  }
  IO::Printf("\n%s\n", file.c_str());
  const wxString title = wxString::FromUTF8(scene->fileName_);
  if (tabs->documents_.size() == 0) {
    tabs->documents_.add(doc);
    tabs->SetPageText(0, title);
  } else {
    canvas->SetDocument(nullptr);
    tabs->AddPage(nullptr, title, true);
    tabs->documents_.add(doc);
  }
  canvas->MakeContextCurrent();
  scene->Build(canvas, 2);
  canvas->SetDocument(doc);
  canvas->SetupView();
  doc->PushHistory(2);
  SetTitle(wxString::Format("%s - NORIX", title));
  SyncStyleControls();
  GetCommentText()->ChangeValue(wxString::FromUTF8(scene->comment_));
  Document::AppendRecentFiles(scene->filePath_);
  UpdateAllRecentFilesMenus();
  canvas->Refresh(false);
  return true;
}

bool NorixFrame::Show(bool show) {
  const bool changed = MainFrame::Show(show);
  UpdateRecentFilesMenu();
  return changed;
}

int NorixFrame::SaveDocument(Scene *, int) { return wxID_NO; }

void NorixFrame::UpdateRecentFilesMenu() {}

void NorixFrame::UpdateAllRecentFilesMenus() {}

void NorixFrame::OnNewStructure(wxCommandEvent &) {}

void NorixFrame::OnNewTab(wxCommandEvent &) {}

void NorixFrame::OnOpen(wxCommandEvent &) {}

int GUI_cmd_Open(char **, int, Scene *&) { return -1; }
int GUI_cmd_Close(char **, int, Scene *&) { return 0; }
int GUI_cmd_Remove(char **, int, Scene *&) { return -1; }
int GUI_cmd_Reopen(char **, int, Scene *&) { return -1; }
