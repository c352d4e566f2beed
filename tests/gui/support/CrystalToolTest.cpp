/*
 * Swaps the library's print, dialog and status hooks for recorders, and sets up and clears away
 * the windows of the tool dialog tests. The recorders are plain functions with no object to write
 * to, so what they catch goes into static storage shared by the whole process, cleared when the
 * next recorder is constructed. Each guard keeps the hook it found and puts it back when
 * destroyed, so nested guards must end in reverse order.
 */
#include "CrystalToolTest.h"

#include <cstdarg>
#include <cstdio>

#include <wx/app.h>

#include "GuiTest.h"
#include "core/document/DialogBase.h"
#include "core/document/Document.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/tools/SiteTools.h"

std::vector<std::string> RecordedMessages::errors;
std::vector<std::string> RecordedMessages::dialogs;
std::string RecordedStatus::last;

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
  // A null caption counts as empty: the text "Save?" is then kept as "|Save?".
  RecordedMessages::dialogs.push_back(std::string(caption ? caption : "") + "|" + text);
  return recordedAnswer;
}

int RecordStatus(const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::string text;
  IO::SprintfV(text, format, args);
  va_end(args);
  RecordedStatus::last = text;
  return static_cast<int>(text.size());
}

// Answers every IO::scanf with a coarse resolution while it lives.
class CoarseResolution {
 public:
  CoarseResolution() : old_(IO::scanf) { IO::scanf = &Answer; }
  ~CoarseResolution() { IO::scanf = old_; }

 private:
  static int Answer(const char *, const char *format, ...) {
    va_list args;
    va_start(args, format);
    // The caller's own format parses the fixed text: "%lf" stores 0.4 and returns 1.
    const int n = std::vsscanf("0.4", format, args);
    va_end(args);
    return n;
  }
  IO::ScanFunc old_;
};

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

RecordedStatus::RecordedStatus() : old_(IO::PrintStatus) {
  last.clear();
  IO::PrintStatus = RecordStatus;
}

RecordedStatus::~RecordedStatus() { IO::PrintStatus = old_; }

void GarnetWithDensityTest::SetUp() {
  CrystalToolTest::SetUp();
  // A fatal failure in the base only ends that call, so it is checked here before the window is
  // used.
  if (HasFatalFailure()) return;
  Open(NORIX_SOURCE_DIR "/tests/data/gui/grossular.cif", "grossular.cif");
  if (HasFatalFailure()) return;
  CoarseResolution answer;
  ASSERT_TRUE(RunModelDensity(*frame, NorixFrame::ID_MODEL_DENSITY_FIRST));
  Pump(50);
}

std::vector<wxWindow *> GarnetWithDensityTest::Tools() const {
  std::vector<wxWindow *> out;
  for (wxWindow *w : wxTopLevelWindows)
    if (w != frame && w->IsShown()) out.push_back(w);
  return out;
}

void GarnetWithDensityTest::CloseTools() {
  for (int kind = 0; kind < Document::kDialogKinds; kind++)
    if (DialogBase *open = Doc()->dialogs_[kind]) open->SaveLayoutAndDestroy(kind, wxID_CANCEL);
  // Tools() returns a copy, so the loop is not disturbed when windows leave wxTopLevelWindows.
  for (wxWindow *w : Tools()) w->Destroy();
  Pump(30);
}
