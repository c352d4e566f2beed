/*
 * Runs a real main window for each test while the program's global hooks are replaced. SetUp saves
 * the message-box function, the question asker, the window flags and the recent files before it
 * changes them, and TearDown puts them back once the window is gone. Between the two, tests open a
 * file, open a tool dialog by kind and drive it with direct events.
 */
#include "ToolDialogTest.h"

#include <cstdarg>
#include <cstdio>

#include <wx/button.h>

#include "GuiTest.h"
#include "MainFrameTest.h"
#include "core/document/DefaultParam.h"
#include "core/document/DialogBase.h"
#include "core/document/Document.h"
#include "gui/commands/DialogFactory.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"
#include "gui/controls/nxTextCtrl.h"
#include "support/OutputCapture.h"

// Static because AnswerDialog is installed as a plain function pointer and has no fixture to write
// to; SetUp therefore has to clear it for each test.
std::vector<std::string> &ToolDialogTest::Messages() {
  static std::vector<std::string> messages;
  return messages;
}

int ToolDialogTest::AnswerDialog(int, const char *caption, const char *format, ...) {
  char text[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Messages().push_back(std::string(caption ? caption : "") + "\n\n" + text);
  return IO::DLG_OK;
}

void ToolDialogTest::SetUp() {
  StartLibraryOnce();
  quiet_.reset(new OutputCapture);
  Messages().clear();
  savedDialog_ = IO::PrintDialog;
  IO::PrintDialog = &AnswerDialog;
  savedFlags_ = defParam.windowFlags_;
  savedRecent_ = Document::recentFiles;
  savedAsker_ = SaveQuestionAsker();
  defParam.windowFlags_ &= ~4;
  SaveQuestionAsker() = [](const wxString &message, const wxString &) {
    ADD_FAILURE() << "unexpected question: " << message.utf8_str();
    return static_cast<int>(wxCANCEL);
  };
  frame = new NorixFrame(nullptr, "NORIX", wxPoint(10, 10), wxSize(900, 700),
                         wxDEFAULT_FRAME_STYLE);
  frame->Show(true);
  Pump(50);
}

void ToolDialogTest::TearDown() {
  // Releasing the documents closes their dialogs.
  frame->GetCanvas()->SetDocument(nullptr);
  frame->GetNotebook()->documents_.clear();
  NorixFrame *closing = frame;
  closing->Destroy();
  // Destroy only queues the frame for deletion, so events are pumped until it is really gone;
  // otherwise it could still use the hooks restored below.
  PumpUntil([closing] { return !wxTopLevelWindows.Find(closing) && wxPendingDelete.IsEmpty(); });
  defParam.windowFlags_ = savedFlags_;
  Document::recentFiles = savedRecent_;
  SaveQuestionAsker() = savedAsker_;
  IO::PrintDialog = savedDialog_;
  quiet_.reset();
}

bool ToolDialogTest::Open(const std::string &path) { return frame->OpenFile(path, 0); }

Document *ToolDialogTest::doc() { return frame->GetCanvas()->GetDocument(); }

Scene *ToolDialogTest::scene() { return doc() ? doc()->GetCurrent() : nullptr; }

void ToolDialogTest::OpenKind(int kind, const char *title) {
  OpenDialog(kind, frame->GetParts(), title);
  Pump(20);
}

wxWindow *ToolDialogTest::DialogOf(int kind) {
  Document *d = doc();
  return d ? dynamic_cast<wxWindow *>(d->dialogs_[kind]) : nullptr;
}

void ToolDialogTest::Click(wxWindow *window, int id) {
  wxWindow *button = window->FindWindow(id);
  ASSERT_NE(button, nullptr) << "no button " << id;
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(event);
}

// ChangeValue sends no text event, so the field's own focus handler is called directly to make it
// take the new text.
void ToolDialogTest::Type(nxTextCtrl *field, const wxString &text) {
  field->ChangeValue(text);
  wxFocusEvent leave(wxEVT_KILL_FOCUS, field->GetId());
  leave.SetEventObject(field);
  field->OnKillFocus(leave);
}
