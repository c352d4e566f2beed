// Support for tests of the program's main window: the library started once
// for the test program, and a fixture that shows a main window in a folder
// of the test's own, opens files into it or puts the bundled rock salt on
// display, and closes the window again after each test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <wx/gdicmn.h>
#include <wx/log.h>

class Document;
class NorixFrame;
class Scene;
class nxGLCanvas;
class nxNotebook;

// Starts the library once for the test program, with its data from the
// build's program folder (the settings folder is the test's private one).
void StartLibraryOnce();

// Keeps the toolkit's log messages out of message boxes while a test runs;
// status messages still reach the status line of the frame they name, as
// the program's own log target passes them on.
class QuietLog : public wxLogBuffer {
 protected:
  void DoLogRecord(wxLogLevel level, const wxString &msg, const wxLogRecordInfo &info) override;
};

class MainFrameTest : public ::testing::Test {
 protected:
  explicit MainFrameTest(const wxSize &size = wxSize(800, 600),
                         const wxPoint &pos = wxPoint(10, 10))
      : size_(size), pos_(pos) {}
  // Starts the library and the program's output hooks (once), makes the
  // test's folder and shows the window, made the current one; the toolkit's
  // log messages are kept quiet (QuietLog).
  void SetUp() override;
  // Closes the window (unless the test did) with its documents and tool
  // windows, removes the folder and restores the log.
  void TearDown() override;

  // Rock salt from the bundled example, read `phases` times into the scene
  // of a new document, built for the canvas in `buildMode` and shown in a
  // tab as opening a file places it; the atom types get their colours and
  // radii as reading through the file dispatcher gives them.
  Document *ShowRockSalt(int buildMode, int phases = 1);
  // Copies `source` into the test's folder as `name` and opens it in the
  // window as File > Open does; fails the test when nothing is on display.
  void Open(const std::string &source, const std::string &name);
  // Sends the main window's menu command `id`.
  void Command(int id);
  Document *Doc() const;
  Scene *Current() const;

  NorixFrame *frame = nullptr;
  nxGLCanvas *canvas = nullptr;
  nxNotebook *tabs = nullptr;
  // The test's own folder, removed after the test.
  std::filesystem::path dir;

 private:
  wxSize size_;
  wxPoint pos_;
  QuietLog quiet_;
  wxLog *savedLog_ = nullptr;
};
