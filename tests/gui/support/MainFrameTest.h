// Support for tests of a real main window: the library started once for the
// test program, and a fixture that shows a basic main window, puts the
// bundled rock salt on display as opening a file does, and closes the window
// again after each test.
#pragma once

#include <gtest/gtest.h>

#include <wx/gdicmn.h>

class BasicMainFrame;
class Document;
class nxGLCanvas;
class nxNotebook;

// Starts the library once for the test program, with its data from the
// build's program folder (the settings folder is the test's private one).
void StartLibraryOnce();

class MainFrameTest : public ::testing::Test {
 protected:
  explicit MainFrameTest(const wxSize &size = wxSize(800, 600)) : size_(size) {}
  void SetUp() override;
  void TearDown() override;

  // Rock salt from the bundled example, read `phases` times into the scene
  // of a new document, built for the canvas in `buildMode` and shown in a
  // new tab; the atom types get their colours and radii as reading through
  // the file dispatcher gives them.
  Document *ShowRockSalt(int buildMode, int phases = 1);

  BasicMainFrame *frame = nullptr;
  nxGLCanvas *canvas = nullptr;
  nxNotebook *tabs = nullptr;

 private:
  wxSize size_;
};
