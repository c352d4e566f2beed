// Dialogs that nobody answers. A modal dialog waits for a click that never
// comes in a test, until ctest's timeout ends the whole group without a
// word about why. FailOnUnansweredDialogs puts a modal hook in place that
// is called after every other one (those of wxTEST_DIALOG and of the
// tests): what reaches it was answered by none of them.
// - A message box (wxMessageBox, the toolkit's error box of logged errors)
//   fails the running test at once, naming its title and text, and is
//   closed with Cancel.
// - Any other dialog shown inside wxTEST_DIALOG was not expected there
//   (the toolkit's testing hook has failed the test already, naming it):
//   it is closed with Cancel instead of being shown.
// Dialogs outside wxTEST_DIALOG other than message boxes are shown as
// usual: tests drive those themselves.
#pragma once

// Registers the hook; once per test program, before the tests run.
void FailOnUnansweredDialogs();

// While one lives, message boxes are shown for real, for a test that
// closes a box itself (through the toolkit's own widgets).
class ShowMessageBoxes {
 public:
  ShowMessageBoxes();
  ~ShowMessageBoxes();
  ShowMessageBoxes(const ShowMessageBoxes &) = delete;
  ShowMessageBoxes &operator=(const ShowMessageBoxes &) = delete;
};
