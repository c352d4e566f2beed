#include "CrystalToolTest.h"

#include <cstdarg>
#include <unistd.h>

#include "GuiTest.h"
#include "MainFrameTest.h"
#include "core/document/Document.h"
#include "core/scene/Scene.h"
#include "gui/NorixFrame.h"
#include "gui/nxGLCanvas.h"
#include "gui/nxNotebook.h"
#include "gui/stdwrap.h"

namespace fs = std::filesystem;

std::vector<std::string> RecordedMessages::errors;
std::vector<std::string> RecordedMessages::dialogs;

namespace {

int recordedAnswer = IO::DLG_OK;

int RecordError(const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::string text;
  IO::SprintfV(text, format, args);
  va_end(args);
  RecordedMessages::errors.push_back(text);
  return static_cast<int>(text.size());
}

int RecordDialog(int, const char *caption, const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::string text;
  IO::SprintfV(text, format, args);
  va_end(args);
  RecordedMessages::dialogs.push_back(std::string(caption ? caption : "") + "|" + text);
  return recordedAnswer;
}

}  // namespace

RecordedMessages::RecordedMessages(int answer)
    : oldError_(IO::PrintError), oldDialog_(IO::PrintDialog) {
  errors.clear();
  dialogs.clear();
  recordedAnswer = answer;
  IO::PrintError = RecordError;
  IO::PrintDialog = RecordDialog;
}

RecordedMessages::~RecordedMessages() {
  IO::PrintError = oldError_;
  IO::PrintDialog = oldDialog_;
}

void CrystalToolTest::SetUp() {
  static bool started = false;
  if (!started) {
    StartLibraryOnce();
    if (HasFatalFailure()) return;
    InstallIoHooks();
    started = true;
  }
  savedLog_ = wxLog::SetActiveTarget(&quiet_);
  dir = fs::temp_directory_path() /
        ("norix-tools-" + std::to_string(::getpid()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  frame = new NorixFrame(nullptr, "NORIX", wxPoint(30, 30), wxSize(760, 600),
                         wxDEFAULT_FRAME_STYLE);
  frame->Show(true);
  Pump(50);
  frame->MakeCurrent();
  canvas = frame->GetCanvas();
}

void CrystalToolTest::TearDown() {
  if (frame) {
    // The documents close their tool windows as they go.
    canvas->SetDocument(nullptr);
    frame->GetNotebook()->documents_.clear();
    frame->Destroy();
  }
  Pump(20);
  fs::remove_all(dir);
  wxLog::SetActiveTarget(savedLog_);
}

void CrystalToolTest::Open(const std::string &source, const std::string &name) {
  fs::copy_file(source, dir / name, fs::copy_options::overwrite_existing);
  ASSERT_TRUE(frame->OpenFile(wxString::FromUTF8((dir / name).string()), 0));
  Pump(30);
  ASSERT_NE(Current(), nullptr);
}

void CrystalToolTest::Command(int id) {
  wxCommandEvent event(wxEVT_MENU, id);
  event.SetEventObject(frame);
  frame->ProcessWindowEvent(event);
  Pump(20);
}

Document *CrystalToolTest::Doc() const { return canvas->GetDocument(); }
Scene *CrystalToolTest::Current() const { return canvas->GetCurrentScene(); }
