// Support for tests that make real windows. The test program's own main
// starts the toolkit once; every test gets a shown top-level frame to put
// its controls in, and helpers to let queued events and painting happen.
//
// Tests run on the private X server of tests/gui/run-under-xvfb.sh.
#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include "FileDialogAnswer.h"

// Runs the toolkit's pending events and idle handlers until nothing is left
// (and at least `ms` milliseconds have passed, for the X server's replies).
void Pump(int ms = 50);

// Pumps until `done` holds or `ms` milliseconds have passed; returns done().
bool PumpUntil(const std::function<bool()> &done, int ms = 3000);

// What the screen shows where `window` lies, child windows included; an
// invalid image when it cannot be read.
wxImage ScreenImage(wxWindow *window);
// The same for a rectangle of the screen (a native dialog's, which the
// toolkit does not know).
wxImage ScreenImage(const wxRect &rect);

// Saves a picture of `window` as <name>.png in the folder named by
// NORIX_GUI_TEST_SHOTS (nothing when it is not set). Returns the path, or
// an empty string.
std::string SaveScreenshot(wxWindow *window, const std::string &name);
std::string SaveScreenshot(const wxRect &rect, const std::string &name);

// A shown frame with a panel that tests fill with controls; destroyed after
// each test.
class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  wxFrame *frame = nullptr;
  wxPanel *panel = nullptr;
};
