/*
 * Closes a dialog according to whether it is modal, and stores its position and size in the
 * document. Finish takes either path: with a document it goes through SaveLayoutAndDestroy,
 * without one straight to FinishDialog.
 */
#include "gui/controls/nxDialog.h"

#include "core/document/Document.h"

void FinishDialog(wxDialog &dialog, int code) {
  if (dialog.IsModal()) {
    dialog.EndModal(code);
  } else {
    // EndModal is only for a modal dialog; here the code is stored before the window is hidden and
    // destroyed.
    dialog.SetReturnCode(code);
    dialog.Hide();
    dialog.Destroy();
  }
}

nxDialog::nxDialog(wxWindow *parent, wxWindowID id, const wxString &title, const wxPoint &pos,
                   const wxSize &size, long style, const wxString &name)
    : wxDialog(parent, id, title, pos, size, style, name) {
  Move(pos);
  SetSize(size.GetWidth(), size.GetHeight());
}

void nxDialog::SaveLayoutAndDestroy(int kind, int code) {
  if (!document) return;
  if (kind >= 0 && kind < Document::kDialogKinds) {
    wxPoint p = GetPosition();
    wxSize s = GetSize();
    int *layout = document->dialogLayouts_[kind];
    layout[0] = p.x;
    layout[1] = p.y;
    layout[2] = s.GetWidth();
    layout[3] = s.GetHeight();
    // Only this dialog's own registration is removed: a slot that names
    // another window stays as it is.
    if (document->dialogs_[kind] == this) document->dialogs_[kind] = nullptr;
  }
  // With the pointer cleared, a second call returns at the top and cannot save or finish again.
  document = nullptr;
  FinishDialog(*this, code);
}

void nxDialog::Finish(int kind, int code) {
  if (document)
    SaveLayoutAndDestroy(kind, code);
  else
    FinishDialog(*this, code);
}
