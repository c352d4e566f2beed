// A main window for the tests of the crystallographic tool dialogs, and
// recorders of the library's error, question and status hooks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/window.h>

#include "MainFrameTest.h"
#include "core/util/IO.h"

// While it lives, IO::PrintError and IO::PrintDialog are recorded instead
// of shown; the dialog hook answers `answer`. Restores both hooks.
class RecordedMessages {
 public:
  explicit RecordedMessages(int answer = IO::DLG_OK);
  ~RecordedMessages();
  static std::vector<std::string> errors;
  static std::vector<std::string> dialogs;  // caption + "|" + text

 private:
  IO::PrintFunc oldError_;
  IO::DialogFunc oldDialog_;
};

// While it lives, IO::PrintStatus is recorded instead of shown: `last`
// holds the latest status message. Restores the hook.
class RecordedStatus {
 public:
  RecordedStatus();
  ~RecordedStatus();
  static std::string last;

 private:
  IO::PrintFunc old_;
};

// The main window at the size the tool dialogs' tests use.
class CrystalToolTest : public MainFrameTest {
 protected:
  CrystalToolTest() : MainFrameTest(wxSize(760, 600), wxPoint(30, 30)) {}
};

// The main window over a garnet with a model density, so that every tool
// window has a structure and a grid to show, and the tool windows opened
// from it.
class GarnetWithDensityTest : public CrystalToolTest {
 protected:
  void SetUp() override;
  // The shown top-level windows besides the main window.
  std::vector<wxWindow *> Tools() const;
  // Closes every tool window the document holds, and any other shown one.
  void CloseTools();
};
