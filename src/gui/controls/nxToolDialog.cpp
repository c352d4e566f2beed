/*
 * Keeps a tool dialog listed in its document's per-kind dialog table from construction to
 * destruction, and hands its view and document to ShowDialogDocument on each activation.
 */
#include "gui/controls/nxToolDialog.h"

#include "core/document/Document.h"
#include "gui/controls/DialogActivation.h"
#include "gui/view/nxGLCanvas.h"

nxToolDialog::nxToolDialog(nxGLCanvas *view, int kind, wxWindowID id, const wxString &title,
                           const wxPoint &pos, const wxSize &size, long style,
                           const wxString &name)
    : nxDialog(view, id, title, pos, size, style, name), view_(view), kind_(kind) {
  // Both the view and its document must exist here; neither is checked.
  document = view->GetDocument();
  document->dialogs_[kind_] = this;
  Bind(wxEVT_ACTIVATE, &nxToolDialog::OnActivate, this);
}

nxToolDialog::~nxToolDialog() {
  // If a newer dialog of this kind has taken the slot, its entry must survive this one's
  // destruction.
  if (document && document->dialogs_[kind_] == this) document->dialogs_[kind_] = nullptr;
}

void nxToolDialog::OnActivate(wxActivateEvent &event) {
  // A deactivation goes no further.
  if (!event.GetActive()) return;
  ShowDialogDocument(view_, document);
  // Lets wxWidgets go on to its own activation handling.
  event.Skip();
}
