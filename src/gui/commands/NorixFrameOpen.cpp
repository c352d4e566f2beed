// Opening files into the main window's tabs, command scripts, new tabs, the
// File > Open dialog, the recent files and the main window's own script
// commands ("open", "close", "remove", "reopen").
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "core/commands/Commands.h"
#include "core/commands/ScriptFile.h"
#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/document/ReadFile.h"
#include "core/render/ListRoom.h"
#include "core/scene/Scene.h"
#include "core/util/FlagScope.h"
#include "core/util/IO.h"
#include "gui/common/CommandDispatch.h"
#include "gui/editdata/DlgEdit.h"
#include "gui/common/Events.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/common/OpenWildcard.h"
#include "gui/common/PathText.h"
#include "gui/mainwindow/RecentFilesMenu.h"
#include "gui/mainwindow/SaveQuestion.h"
#include "gui/start/StartupTrace.h"
#include "gui/mainwindow/TabPlacement.h"
#include "gui/common/WindowLayout.h"
#include "gui/mainwindow/Workspace.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"
#include "gui/common/stdwrap.h"

namespace {

NorixFrame *AsNorixFrame(wxWindow *w) { return dynamic_cast<NorixFrame *>(w); }

// Whether some open main window shows `scene` as the current scene of one
// of its documents. The library's script commands run only on such a scene.
bool SceneIsOpen(Scene *scene) {
  if (!scene) return false;
  for (MainFrame *f : OpenFrames) {
    nxNotebook *tabs = f->GetNotebook();
    if (!tabs) continue;
    for (unsigned long i = 0; i < tabs->documents_.size(); i++)
      if (tabs->documents_[i]->GetCurrent() == scene) return true;
  }
  return false;
}

ScriptCommand LookUpLibraryCommand(char **argv, int argc) {
  return parse_cui_command(argv, argc);
}

// The dispatcher learns the window's four commands and the library's
// lookup when the program is loaded.
const bool commandsInstalled = [] {
  ScriptCommands c;
  c.open = GUI_cmd_Open;
  c.close = GUI_cmd_Close;
  c.remove = GUI_cmd_Remove;
  c.reopen = GUI_cmd_Reopen;
  c.lookup = LookUpLibraryCommand;
  c.sceneIsOpen = SceneIsOpen;
  SetScriptCommands(c);
  return true;
}();

// Runs the command script `file` in `frame`: one queued command per line.
// False when the script cannot be opened.
bool RunScript(NorixFrame *frame, const std::string &file) {
  // The script's relative paths are taken from its own folder, and stay so
  // after it: its commands run later, one event at a time.
  std::string dir = file;
  IO::getDir(dir, false);
  if (!dir.empty() && chdir(dir.c_str()) != 0) {
    // Relative paths of the script would name files of another folder.
    IO::PrintError("%s\nThe folder of the script cannot be entered; the script was not run.\n",
                   file.c_str());
    return false;
  }
  FILE *f = std::fopen(file.c_str(), "rb");
  if (!f) return false;
  frame->ScriptScene() = frame->GetCanvas()->GetCurrentScene();
  Scene **slot = &frame->ScriptScene();
  ReadCommandScript(f, file, [frame, slot](const std::string &line) {
    // The line goes on as text of the encoding it was read in; a line that
    // is no such text would come back as other bytes, so it does not run.
    wxString text(line.c_str(), wxConvLibc, line.size());
    std::string back;
    if (text.empty() || !ToNarrow(text, back) || back != line) {
      IO::PrintError("A script line is not text of the character set in use; it was not run:\n"
                     "%s\n", line.c_str());
      return;
    }
    wxCommandEvent *event = new wxCommandEvent(CommandStringEvent, frame->GetId());
    event->SetString(text);
    event->SetClientData(slot);
    wxQueueEvent(frame, event);
  });
  std::fclose(f);
  return true;
}

}  // namespace

void AddRecentFile(const std::string &path) {
  Document::AppendRecentFiles(path);
  NorixFrame::UpdateAllRecentFilesMenus();
}

void NorixFrame::UpdateRecentFilesMenu() {
  FillRecentFilesMenu(GetRecentMenu(), *Document::GetRecentFiles());
}

void NorixFrame::UpdateAllRecentFilesMenus() {
  for (wxWindowList::compatibility_iterator node = wxTopLevelWindows.GetFirst(); node;
       node = node->GetNext())
    if (NorixFrame *frame = AsNorixFrame(node->GetData())) frame->UpdateRecentFilesMenu();
}

bool NorixFrame::OpenFile(const wxString &path, int index) {
  MakeCurrent();
  nxNotebook *tabs = GetNotebook();
  nxGLCanvas *canvas = GetCanvas();
  std::string file;
  if (!ToNarrow(path, file) || file.empty()) {
    IO::PrintError("%s\nThe file name cannot be written in the character set in use.\n",
                   static_cast<const char *>(path.utf8_str()));
    return true;
  }
  if (IsCommandScript(file)) return RunScript(this, file);

  const int selected = tabs->GetSelection();
  ObjContainer<Document> doc(new Document(1));
  Scene *scene = doc->GetCurrent();
  scene->filePath_ = file;
  StartupMark("open: reading");
  const int code = ReadFile(*scene);
  StartupMark("open: read");
  if (code < 0) {
    PrintReadError(file, code);
    canvas->Refresh(false);
    return true;
  }
  IO::Printf("\n%s\n", file.c_str());
  // The structure is built before it takes a tab: a build that runs out of
  // memory, or whose drawing would not fit beside what the program holds
  // (the graphics driver may crash instead of failing an allocation), is
  // refused like a file that cannot be read, and the documents open stay
  // as they were.
  canvas->MakeContextCurrent();
  bool built = true;
  std::size_t drawing = 0;
  try {
    FlagScope check(canvas->checkListRoom_);
    scene->Build(canvas, 2);
  } catch (const ListsDoNotFit &e) {
    built = false;
    drawing = e.bytes_;
  } catch (const std::bad_alloc &) {
    built = false;
  }
  if (!built) {
    // The half-built document goes first, so that its memory serves the
    // message and the structure on display, whose drawing state in the
    // view the build had begun to change.
    doc.set(nullptr);
    if (drawing)
      IO::PrintError("Not enough memory to draw the structure of\n %s\n\nDrawing it needs another "
                     "%lu MB, more than the memory left to the program%s.\n",
                     file.c_str(), static_cast<unsigned long>((drawing + (1u << 20) - 1) >> 20),
                     IO::MemoryLimitText().c_str());
    else
      IO::PrintError("Not enough memory to build the structure of\n %s\n\nIt does not fit in the "
                     "memory left to the program%s.\n",
                     file.c_str(), IO::MemoryLimitText().c_str());
    if (Scene *shown = canvas->GetCurrentScene()) {
      try {
        if (Scene::compileDisplayLists_) Scene::compileDisplayLists_(*shown, *canvas);
      } catch (const std::bad_alloc &) {
      }
    }
    canvas->Refresh(false);
    return true;
  }
  StartupMark("open: built");

  const wxString title = FromNarrow(scene->fileName_);
  TabPlacement place = ChooseTabPlacement(tabs->documents_.size(), index,
                                          (defParam.windowFlags_ & DefaultParam::OPEN_IN_CURRENT_TAB) != 0);
  if (place == TabPlacement::kAskThenReplace) {
    if (selected >= 0 && static_cast<unsigned long>(selected) < tabs->documents_.size() &&
        MayDropDocument(ConfirmSaveTab(selected))) {
      canvas->SetDocument(nullptr);
      tabs->documents_.replace(selected, doc.get());
      tabs->SetPageText(selected, title);
    } else {
      place = TabPlacement::kNewTab;
    }
  }
  if (place == TabPlacement::kFirstTab) {
    tabs->documents_.add(doc.get());
    tabs->SetPageText(0, title);
  } else if (place == TabPlacement::kNewTab) {
    CommitCommentPage(GetCommentText(), canvas->GetCurrentScene());
    canvas->SetDocument(nullptr);
    // Adding the selected page tells the window of the change of tab while
    // the new tab has no document yet; the document follows at once.
    tabs->AddPage(nullptr, title, true);
    tabs->documents_.add(doc.get());
  }

  canvas->SetDocument(doc.get());
  canvas->SetupView();
  StartupMark("open: view set up");
  doc->PushHistory(2);
  SetTitle(wxString::Format("%s - NORIX", title));
  StartupMark("open: titled");
  SyncStyleControls();
  GetCommentText()->ChangeValue(FromNarrow(scene->comment_));
  AddRecentFile(scene->filePath_);
  canvas->Refresh(false);
  StartupMark("open: done");
  return true;
}

bool NorixFrame::Show(bool show) {
  const bool changed = MainFrame::Show(show);
  if (show && changed) {
    Raise();
    LayoutPanes();
  }
  // A window shown where no display shows it, or whose corner is off every
  // display, comes back to the top left of the screen. (A window being
  // hidden keeps its place: that place is what it leaves in the settings.)
  if (show && (wxDisplay::GetFromWindow(this) == wxNOT_FOUND ||
               wxDisplay::GetFromPoint(GetPosition()) == wxNOT_FOUND))
    Move(10, 22);
  // A remembered size larger than the screen (or a new window placed 50
  // pixels below and right of a full-size one) is kept inside the work
  // area of its display, so that no edge of it is out of reach.
  if (show && !IsMaximized()) KeepInsideWorkArea(this);
  UpdateRecentFilesMenu();
  return changed;
}

void NorixFrame::OnNewStructure(wxCommandEvent &) {
  nxNotebook *tabs = GetNotebook();
  nxGLCanvas *canvas = GetCanvas();
  const int selected = tabs->GetSelection();
  // Held here until the dialog ends: a cancelled new document goes with it.
  ObjContainer<Document> doc(new Document(-1));
  const int *layout = doc->dialogLayouts_[DlgEdit::kKind];
  wxPoint pos(layout[0], layout[1]);
  FitPositionToDisplay(pos, this);
  {
    DlgEdit dialog(GetParts(), doc.get(), wxID_ANY, "New Data", pos,
                   wxSize(layout[2], layout[3]), true, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
                   "dialogBox");
    canvas->MakeContextCurrent();
    const int code = dialog.ShowModal();
    // The dialog lives on this stack frame: the document must not name it
    // after it is gone, however the modal run ended.
    if (doc->dialogs_[DlgEdit::kKind] == &dialog) doc->dialogs_[DlgEdit::kKind] = nullptr;
    if (code != wxID_OK) return;
  }

  // The comment typed for the document on display stays with it.
  CommitCommentPage(GetCommentText(), canvas->GetCurrentScene());
  Scene *scene = doc->GetCurrent();
  canvas->SetDocument(doc.get());
  GetCommentText()->ChangeValue(FromNarrow(scene->comment_));
  const wxString text = FromNarrow(scene->fileName_);
  bool placed = false;
  if (tabs->documents_.size() == 0) {
    tabs->documents_.add(doc.get());
    tabs->SetPageText(0, text);
    placed = true;
  } else if ((defParam.windowFlags_ & DefaultParam::OPEN_IN_CURRENT_TAB) && selected >= 0 &&
             static_cast<unsigned long>(selected) < tabs->documents_.size() &&
             MayDropDocument(ConfirmSaveTab(selected))) {
    tabs->documents_.replace(selected, doc.get());
    tabs->SetPageText(selected, text);
    placed = true;
  }
  if (!placed) {
    tabs->documents_.add(doc.get());
    tabs->AddPage(nullptr, text, true);
  }
  scene->modified_ = 1;
  canvas->SetupView();
  canvas->Refresh(false);
  SetTitle(text + " - NORIX");
}

void NorixFrame::OnNewTab(wxCommandEvent &) {
  if (!(defParam.windowFlags_ & DefaultParam::OPEN_IN_CURRENT_TAB)) return;
  nxNotebook *tabs = GetNotebook();
  nxGLCanvas *canvas = GetCanvas();
  if (tabs->documents_.size() == 0) {
    Document *first = new Document(0);
    canvas->SetDocument(first);
    tabs->documents_.add(first);
  }
  Document *doc = new Document(0);
  canvas->SetDocument(doc);
  tabs->documents_.add(doc);
  tabs->AddPage(nullptr, "NORIX", true);
}

void NorixFrame::OnOpen(wxCommandEvent &) {
  wxFileDialog dialog(this, "Open", wxEmptyString, wxEmptyString, OpenFileWildcard(),
                      wxFD_OPEN | wxFD_MULTIPLE, wxDefaultPosition, wxDefaultSize, "filedlg");
  if (dialog.ShowModal() != wxID_OK) return;
  wxArrayString paths;
  dialog.GetPaths(paths);
  for (size_t i = 0; i < paths.size(); i++) OpenFile(paths[i], static_cast<int>(i));
}

NorixFrame *ChooseWindowForOpening(wxWindow *made) {
  std::vector<MainFrame *> frames;
  for (MainFrame *f : OpenFrames)
    if (AsNorixFrame(f)) frames.push_back(f);
  NorixFrame *frame = AsNorixFrame(
      norix_utils_find_frame_on_current_workspace(frames.data(), static_cast<int>(frames.size())));
  if (!frame) {
    NorixFrame *earlier = AsNorixFrame(made);
    if (earlier && earlier->IsShown() && !earlier->IsBeingDeleted()) frame = earlier;
  }
  if (frame) {
    frame->MakeCurrent();
    return frame;
  }
  NorixFrame *current = AsNorixFrame(CurrentFrame.get());
  if (!current && !frames.empty()) current = AsNorixFrame(frames.front());
  if (!current) return nullptr;
  wxCommandEvent none;
  current->OnNewWindow(none);
  return AsNorixFrame(CurrentFrame.get());
}

int GUI_cmd_Open(char **argv, int argc, Scene *&scene) {
  if (argc < 2) return -1;
  std::string path = argv[1];
  IO::toAbsolutePath(path, "");
  NorixFrame *frame = ChooseWindowForOpening();
  if (!frame) return -1;
  wxString wide;
  if (path.empty() || !NarrowToWx(path, wide)) return -1;
  if (!frame->OpenFile(wide, 0)) return -1;
  if (frame->IsIconized()) frame->Iconize(false);
  frame->Raise();
  frame->SetFocus();
  scene = frame->GetCanvas()->GetCurrentScene();
  return 0;
}

int GUI_cmd_Close(char **argv, int argc, Scene *&) {
  wxCommandEvent none(wxEVT_MENU, wxID_CLOSE);
  if (argc < 2) {
    if (NorixFrame *frame = AsNorixFrame(CurrentFrame.get())) frame->OnCloseDocument(none);
    return 0;
  }
  // The path is compared as written: the recent files and the tabs hold
  // absolute paths.
  const std::string path = argv[1];
  for (MainFrame *f : OpenFrames) {
    NorixFrame *frame = AsNorixFrame(f);
    if (!frame) continue;
    nxNotebook *tabs = frame->GetNotebook();
    for (unsigned long i = 0; i < tabs->documents_.size(); i++) {
      Scene *s = tabs->documents_[i]->GetCurrent();
      if (!s || s->filePath_ != path) continue;
      tabs->SetSelection(i);
      frame->OnCloseDocument(none);
      return 0;
    }
  }
  return 0;
}

int GUI_cmd_Remove(char **argv, int argc, Scene *&) {
  if (argc < 2) return -1;
  // Words are cut at blanks: more than one word after the command may be
  // one path that holds a blank, and its first word another file.
  if (argc > 2) {
    IO::PrintError("remove: one file name without blanks expected; nothing was deleted.\n");
    return -1;
  }
  return std::remove(argv[1]);
}

int GUI_cmd_Reopen(char **argv, int argc, Scene *&scene) {
  if (argc < 2) return -1;
  std::string path = argv[1];
  IO::toAbsolutePath(path, "");
  for (MainFrame *f : OpenFrames) {
    NorixFrame *frame = AsNorixFrame(f);
    if (!frame) continue;
    nxNotebook *tabs = frame->GetNotebook();
    for (unsigned long i = 0; i < tabs->documents_.size(); i++) {
      Document *doc = tabs->documents_[i];
      Scene *s = doc->GetCurrent();
      if (!s || s->filePath_ != path) continue;
      tabs->SetSelection(i);
      if (doc->ReopenFile() == 0) {
        Scene *now = doc->GetCurrent();
        now->update_atom_type(false);
        now->CheckElementNo();
        nxGLCanvas *canvas = frame->GetCanvas();
        canvas->MakeContextCurrent();
        now->Build(canvas, 1);
        canvas->Refresh(false);
        scene = now;
      }
      return 0;
    }
  }
  return GUI_cmd_Open(argv, argc, scene);
}
