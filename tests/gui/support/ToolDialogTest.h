// Support for tests of the document's modeless tool dialogs in a real main
// window: a NorixFrame with a file opened into it, the dialog opened through
// the window's dialog factory, button clicks, typed field values, and the
// message boxes the core asks for (answered OK and recorded).
//
// Every test leaves nothing behind: the window, its documents and their
// dialogs are destroyed, and the output hooks and settings it changed are
// restored.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/util/IO.h"
#include "gui/mainwindow/SaveQuestion.h"
#include "support/OutputCapture.h"

class Document;
class NorixFrame;
class Scene;
class nxTextCtrl;
class wxWindow;

class ToolDialogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens `path` into the window as File > Open does; false when it fails.
  bool Open(const std::string &path);
  Document *doc();
  Scene *scene();
  // Opens the document's dialog of `kind` through the dialog factory and
  // returns it (null when none opened).
  template <class D>
  D *OpenTool(int kind, const char *title) {
    OpenKind(kind, title);
    return dynamic_cast<D *>(DialogOf(kind));
  }
  void OpenKind(int kind, const char *title);
  wxWindow *DialogOf(int kind);

  // Sends a button click of `id` to the button of that id inside `window`.
  static void Click(wxWindow *window, int id);
  // Types `text` into a numeric field and leaves it, as the user does.
  static void Type(nxTextCtrl *field, const wxString &text);
  // The message boxes the core asked for since the test began: caption,
  // a blank line, the text.
  static std::vector<std::string> &Messages();

  NorixFrame *frame = nullptr;
  std::unique_ptr<OutputCapture> quiet_;

 private:
  static int AnswerDialog(int style, const char *caption, const char *format, ...);
  int savedFlags_ = 0;
  std::vector<std::string> savedRecent_;
  SaveAsker savedAsker_;
  IO::DialogFunc savedDialog_ = nullptr;
};
