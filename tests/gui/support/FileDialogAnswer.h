// Answers the program's file dialogs in place of a user.
//
// The toolkit's file chooser takes a typed name in a moment later, on a
// timer of its own, and loads a newly chosen folder in the background. A
// real dialog runs the event loop while it is up, so both are done before
// it closes; a dialog answered by a test closes at once, and the chooser's
// timer would then fire on the destroyed chooser (critical messages of the
// toolkit, and a read of freed widgets). An answer therefore lets the
// chooser finish before the dialog goes.
#pragma once

#include <functional>

#include <wx/filedlg.h>
#include <wx/testing.h>

// Runs the event loop until the chooser inside `dialog` has no timer or idle
// task of its own left (at most `ms` milliseconds).
void LetFileChooserSettle(wxFileDialog &dialog, int ms = 3000);

// Expects a file dialog and answers it with `path` (empty: leaves its
// proposal) and `id`, after `check` has looked at what the dialog offers.
class ExpectFileDialog : public wxExpectModalBase<wxFileDialog, ExpectFileDialog> {
 public:
  explicit ExpectFileDialog(const wxString &path, int id = wxID_OK,
                            std::function<void(wxFileDialog &)> check = {})
      : path_(path), id_(id), check_(std::move(check)) {}

 protected:
  int OnInvoked(wxFileDialog *dialog) const override;

 private:
  wxString path_;
  int id_;
  std::function<void(wxFileDialog &)> check_;
};
