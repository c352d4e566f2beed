// Dialogs answered by tests, and the toolkit's file chooser.
//
// The toolkit's file chooser takes a typed or proposed name in a moment
// later, on a timer of its own, and loads a newly chosen folder in the
// background. A real dialog runs the event loop while it is up, so both are
// done before it closes; a dialog answered by a test closes at once, and
// the chooser's timer would then fire on the destroyed chooser (critical
// messages of the toolkit, and a read of freed widgets). Every dialog that
// wxTEST_DIALOG answers therefore goes through SettlingModalHook, which lets
// a file chooser finish before the dialog goes.
#pragma once

#include <string>

#include <wx/filedlg.h>
#include <wx/testing.h>

// Runs the event loop until the chooser inside `dialog` has no timer or idle
// task of its own left (at most `ms` milliseconds). For code that answers a
// file dialog outside wxTEST_DIALOG.
void LetFileChooserSettle(wxFileDialog &dialog, int ms = 3000);

// The hook of wxTEST_DIALOG: answers as the toolkit's testing hook does,
// then lets an answered file dialog settle.
class SettlingModalHook : public wxTestingModalHook {
 public:
  using wxTestingModalHook::wxTestingModalHook;
  // Whether a wxTEST_DIALOG is running (UnansweredDialogs.h).
  static bool Active() { return Alive::count > 0; }

 protected:
  int Enter(wxDialog *dialog) override;

 private:
  struct Alive {
    static int count;
    Alive() { count++; }
    ~Alive() { count--; }
  } alive_;
};

// The answer to a save dialog that a test only looks at: the name it
// proposes (once the chooser has taken it in) and its filter index are
// kept, and the dialog is cancelled. For wxTEST_DIALOG.
class ReadProposedName : public wxExpectModalBase<wxFileDialog, ReadProposedName> {
 public:
  ReadProposedName(std::string *name, int *filter) : name_(name), filter_(filter) {}

 protected:
  int OnInvoked(wxFileDialog *dialog) const override {
    LetFileChooserSettle(*dialog);
    *name_ = std::string(dialog->GetFilename().utf8_str());
    *filter_ = dialog->GetFilterIndex();
    return wxID_CANCEL;
  }

 private:
  std::string *name_;
  int *filter_;
};

#undef wxTEST_DIALOG_HOOK_CLASS
#define wxTEST_DIALOG_HOOK_CLASS SettlingModalHook
