// A save dialog worked as a user works it, for tests of what it proposes
// while the user changes its file-type filter and types a name: choose a
// filter, type a name key by key into the chooser's name field, and read
// what the dialog shows after each step. For wxTEST_DIALOG.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include <wx/filedlg.h>
#include <wx/testing.h>

#include "FileDialogAnswer.h"

namespace savedialogsteps {

inline void FindNameField(GtkWidget *widget, gpointer found) {
  GtkWidget **entry = static_cast<GtkWidget **>(found);
  if (*entry) return;
  if (GTK_IS_ENTRY(widget) && std::strcmp(G_OBJECT_TYPE_NAME(widget), "GtkFileChooserEntry") == 0) {
    *entry = widget;
    return;
  }
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), FindNameField, found);
}

// Empties the chooser's name field and types `name` into it one character
// at a time, as keys do. False when the dialog has no name field.
inline bool TypeName(wxFileDialog &dialog, const std::string &name) {
  GtkWidget *entry = nullptr;
  if (GtkWidget *top = dialog.GetHandle()) FindNameField(top, &entry);
  if (!entry) return false;
  GtkEditable *field = GTK_EDITABLE(entry);
  gtk_editable_delete_text(field, 0, -1);
  gint at = 0;
  for (char c : name) {
    const char key[2] = {c, '\0'};  // the field's handlers read it as a string
    gtk_editable_insert_text(field, key, 1, &at);
  }
  return true;
}

}  // namespace savedialogsteps

// What the dialog showed: the name and the filter after each step (the
// proposed ones first).
struct SaveDialogSeen {
  std::vector<std::string> names;
  std::vector<int> filters;
};

// Chooses `filter` (none when -1), then types `typed` (nothing when
// empty), then answers OK (or Cancel) in the folder the dialog proposes.
class SaveDialogSteps : public wxExpectModalBase<wxFileDialog, SaveDialogSteps> {
 public:
  SaveDialogSteps(SaveDialogSeen *seen, int filter, std::string typed, int answer = wxID_OK)
      : seen_(seen), filter_(filter), typed_(std::move(typed)), answer_(answer) {}

 protected:
  int OnInvoked(wxFileDialog *dialog) const override {
    LetFileChooserSettle(*dialog);
    Look(*dialog);
    if (filter_ >= 0) {
      dialog->SetFilterIndex(filter_);
      LetFileChooserSettle(*dialog);
      Look(*dialog);
    }
    if (!typed_.empty()) {
      EXPECT_TRUE(savedialogsteps::TypeName(*dialog, typed_));
      LetFileChooserSettle(*dialog);
      Look(*dialog);
    }
    return answer_;
  }

 private:
  void Look(wxFileDialog &dialog) const {
    seen_->names.push_back(std::string(dialog.GetFilename().utf8_str()));
    seen_->filters.push_back(dialog.GetFilterIndex());
  }
  SaveDialogSeen *seen_;
  int filter_;
  std::string typed_;
  int answer_;
};
