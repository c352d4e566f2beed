// A dialog that no test answers fails the running test at once, naming
// what it showed, instead of waiting for a click until ctest gives up on
// the whole group.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <wx/dialog.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/timer.h>

#include "GuiTest.h"
#include "UnansweredDialogs.h"
#include "gui/common/stdwrap.h"

namespace {

// The failures that `run` reports, kept from the running test.
std::vector<std::string> FailuresOf(const std::function<void()> &run) {
  testing::TestPartResultArray results;
  {
    testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    run();
  }
  std::vector<std::string> messages;
  for (int i = 0; i < results.size(); i++)
    messages.push_back(results.GetTestPartResult(i).message());
  return messages;
}

using UnansweredDialogs = GuiTest;

// A message box of the program's own, and the toolkit's box of the errors
// logged meanwhile: each fails the test with its title and text, and the
// code that showed it goes on with Cancel.
TEST_F(UnansweredDialogs, AMessageBoxNobodyAnswersFailsTheTestNamingIt) {
  int answer = 0;
  std::vector<std::string> failures = FailuresOf([&] {
    answer = wxMessageBox("A graphics file has successfully been saved.", "Export Graphics",
                          wxOK | wxICON_INFORMATION, frame);
  });
  EXPECT_EQ(answer, wxCANCEL);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("unexpected message box \"Export Graphics\": "
                            "A graphics file has successfully been saved."),
            std::string::npos)
      << failures[0];

  wxLogGui *errorBox = new wxLogGui;
  wxLog *old = wxLog::SetActiveTarget(errorBox);
  failures = FailuresOf([&] {
    Error("Unable to open file %s for writing\nNo space left on device.", "/tmp/picture.png");
    wxLog::FlushActive();
  });
  wxLog::SetActiveTarget(old);
  delete errorBox;
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("unexpected message box"), std::string::npos) << failures[0];
  EXPECT_NE(failures[0].find("Unable to open file /tmp/picture.png for writing"),
            std::string::npos)
      << failures[0];
}

// Inside wxTEST_DIALOG a dialog nobody expected is reported by the
// toolkit's testing hook, and then closed instead of being shown.
TEST_F(UnansweredDialogs, ADialogNotExpectedInsideTestDialogIsClosedNotShown) {
  wxDialog dialog(frame, wxID_ANY, "Export image");
  int answer = 0;
  const std::vector<std::string> failures = FailuresOf([&] {
    wxTEST_DIALOG(answer = dialog.ShowModal(), wxExpectModal<wxMessageDialog>(wxID_OK).Optional());
  });
  EXPECT_EQ(answer, wxID_CANCEL);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("\"Export image\" was shown unexpectedly"), std::string::npos)
      << failures[0];
}

// A test that closes a box itself shows it for real.
TEST_F(UnansweredDialogs, BoxesShownOnPurposeAreLeftAlone) {
  ShowMessageBoxes shown;
  wxMessageDialog box(frame, "Busy", "NORIX", wxOK);
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent &) {
    GtkWidget *widget = box.GetHandle();
    if (widget && gtk_widget_get_visible(widget)) {
      timer.Stop();
      gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_OK);
    }
  });
  timer.Start(20);
  EXPECT_EQ(box.ShowModal(), wxID_OK);
  timer.Stop();
}

}  // namespace
