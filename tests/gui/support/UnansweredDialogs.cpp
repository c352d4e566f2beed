/*
 * Keeps a modal hook that turns dialogs nobody answered into test failures or cancelled dialogs,
 * with a counter that lets message boxes through.
 */
#include "UnansweredDialogs.h"

#include <gtest/gtest.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include "FileDialogAnswer.h"

namespace {

// A count rather than a flag, so nested ShowMessageBoxes objects work.
int gShownBoxes = 0;  // ShowMessageBoxes alive

class UnansweredDialogs : public wxModalDialogHook {
 protected:
  int Enter(wxDialog *dialog) override {
    const bool inTestDialog = SettlingModalHook::Active();
    if (auto *box = dynamic_cast<wxMessageDialogBase *>(dialog)) {
      if (gShownBoxes > 0 && !inTestDialog) return wxID_NONE;
      // Inside wxTEST_DIALOG the toolkit's hook has named it already.
      if (!inTestDialog)
        ADD_FAILURE() << "unexpected message box \"" << box->GetTitle().utf8_str()
                      << "\": " << box->GetMessage().utf8_str();
      return wxID_CANCEL;
    }
    return inTestDialog ? wxID_CANCEL : wxID_NONE;
  }
  void Exit(wxDialog *) override {}
};

}  // namespace

void FailOnUnansweredDialogs() {
  static UnansweredDialogs *hook = [] {
    auto *h = new UnansweredDialogs;
    // Hooks registered later are asked first, so this one must be registered before the others to
    // come last.
    h->Register();
    return h;
  }();
  (void)hook;
}

ShowMessageBoxes::ShowMessageBoxes() { gShownBoxes++; }
ShowMessageBoxes::~ShowMessageBoxes() { gShownBoxes--; }
