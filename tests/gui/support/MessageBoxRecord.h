// The answer to a message box that a test expects: its title and text are
// kept for the test to look at, and the box is closed with OK (or another
// answer). For wxTEST_DIALOG.
#pragma once

#include <string>

#include <wx/msgdlg.h>
#include <wx/testing.h>

// What the message box showed.
struct ShownMessage {
  std::string title, message;
  void Clear() { title.clear(), message.clear(); }
};

class RecordMessageBox : public wxExpectModalBase<wxMessageDialog, RecordMessageBox> {
 public:
  explicit RecordMessageBox(ShownMessage *shown, int answer = wxID_OK)
      : shown_(shown), answer_(answer) {}

 protected:
  int OnInvoked(wxMessageDialog *box) const override {
    shown_->title = std::string(box->GetTitle().utf8_str());
    shown_->message = std::string(box->GetMessage().utf8_str());
    return answer_;
  }

 private:
  ShownMessage *shown_;
  int answer_;
};
