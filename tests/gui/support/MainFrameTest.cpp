/*
 * Gives each test a real main window, a private folder and a quiet log, and takes them down in an
 * order that leaves nothing pointing at destroyed objects. SetUp starts the library, redirects the
 * log, makes the folder and then the window; canvas and tabs are borrowed from that window and are
 * valid only while it lives. Open goes through the window's own file opening, while ShowRockSalt
 * builds a document by hand and registers it with both the tabs and the canvas.
 */
#include "MainFrameTest.h"

#include <unistd.h>

#include <wx/app.h>
#include <wx/frame.h>

#include "GuiTest.h"
#include "core/document/Document.h"
#include "core/formats/CifRead.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"
#include "gui/common/stdwrap.h"

namespace fs = std::filesystem;

void QuietLog::DoLogRecord(wxLogLevel level, const wxString &msg, const wxLogRecordInfo &info) {
  if (level != wxLOG_Status) {
    wxLogBuffer::DoLogRecord(level, msg, info);
    return;
  }
  wxUIntPtr ptr = 0;
  // Without a frame in the record the top window is used; the cast gives null when that is no
  // frame, and the message is dropped.
  wxFrame *frame = info.GetNumValue(wxLOG_KEY_FRAME, &ptr)
                       ? static_cast<wxFrame *>(wxUIntToPtr(ptr))
                       : dynamic_cast<wxFrame *>(wxTheApp->GetTopWindow());
  if (frame && frame->GetStatusBar()) frame->SetStatusText(msg);
}

void StartLibraryOnce() {
  static bool started = false;
  if (started) return;
  IO::Init(NORIX_BIN_DIR "NORIX-gui");
  ASSERT_TRUE(Document::InitializeLibrary());
  // Set only after success, so a failed start is tried again by the next test.
  started = true;
}

void MainFrameTest::SetUp() {
  StartLibraryOnce();
  if (HasFatalFailure()) return;
  // Every test starts with the window's output hooks, whatever an earlier
  // test of the same process installed.
  InstallIoHooks();
  savedLog_ = wxLog::SetActiveTarget(&quiet_);
  const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  // Parameterized tests have slashes in their names: "Sizes/ViewTest-Draw/0" becomes
  // "Sizes-ViewTest-Draw-0", one folder instead of nested ones.
  for (char &c : name)
    if (c == '/') c = '-';
  dir = fs::temp_directory_path() / ("norix-window-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  frame = new NorixFrame(nullptr, "NORIX", pos_, size_, wxDEFAULT_FRAME_STYLE);
  frame->Show(true);
  PumpUntil([this] { return frame->IsShownOnScreen(); }, 3000);
  Pump(50);
  frame->MakeCurrent();
  canvas = frame->GetCanvas();
  tabs = frame->GetNotebook();
}

void MainFrameTest::TearDown() {
  if (frame) {
    // The documents close their tool windows as they go.
    NorixFrame *closing = frame;
    // The canvas lets go of its document before the list is emptied.
    canvas->SetDocument(nullptr);
    tabs->documents_.clear();
    closing->Destroy();
    // Destroy() defers the deletion, so events are pumped until the window has left the list. The
    // pointer is only compared, never followed.
    PumpUntil([closing] { return !wxTopLevelWindows.Find(closing); });
    frame = nullptr;
  }
  Pump(20);
  std::error_code ignored;
  if (!dir.empty()) fs::remove_all(dir, ignored);
  // quiet_ is a member and ends with the fixture, so it must not stay the active target.
  if (wxLog::GetActiveTarget() == &quiet_) wxLog::SetActiveTarget(savedLog_);
}

Document *MainFrameTest::ShowRockSalt(int buildMode, int phases) {
  const char *path = NORIX_DATA_DIR "examples/NaCl.cif";
  Document *doc = new Document(1);
  Scene *scene = doc->GetCurrent();
  EXPECT_EQ(readCIFfile(path, *scene), 0);
  // The first read is already in the scene: phases = 3 runs this for k = 1 and 2, each adding the
  // last phase of a fresh read.
  for (int k = 1; k < phases; k++) {
    Scene other(1);
    EXPECT_EQ(readCIFfile(path, other), 0);
    scene->phases_.add(other.phases_[other.phases_.size() - 1]);
  }
  scene->fileName_ = "NaCl.cif";
  scene->update_atom_type(false);
  scene->CheckElementNo();
  EXPECT_TRUE(canvas->MakeContextCurrent());
  scene->Build(canvas, buildMode);
  doc->PushHistory(0);
  // The window's first tab waits for the first document; later ones get a
  // tab of their own, selected before the document is entered (as opening
  // a file does).
  if (tabs->documents_.size() == 0) {
    tabs->documents_.add(doc);
    tabs->SetPageText(0, "NaCl.cif");
    if (tabs->GetSelection() != 0) tabs->ChangeSelection(0);
  } else {
    tabs->AddPage(nullptr, "NaCl.cif", true);
    tabs->documents_.add(doc);
  }
  canvas->SetDocument(doc);
  canvas->SetupView();
  return doc;
}

void MainFrameTest::Open(const std::string &source, const std::string &name) {
  fs::copy_file(source, dir / name, fs::copy_options::overwrite_existing);
  // A failure here ends only Open, so callers that go on must check HasFatalFailure().
  ASSERT_TRUE(frame->OpenFile(wxString::FromUTF8((dir / name).string()), 0));
  Pump(30);
  ASSERT_NE(Current(), nullptr);
}

void MainFrameTest::Command(int id) {
  wxCommandEvent event(wxEVT_MENU, id);
  event.SetEventObject(frame);
  // The handler runs inside this call; the pump afterwards is for events it queued.
  frame->ProcessWindowEvent(event);
  Pump(20);
}

Document *MainFrameTest::Doc() const { return canvas->GetDocument(); }
Scene *MainFrameTest::Current() const { return canvas->GetCurrentScene(); }
