/*
 * Brings a document's tab to the front of the view's notebook; a tab's index is its position in
 * documents_, and an unlisted document changes nothing.
 */
#include "gui/controls/DialogActivation.h"

#include "gui/view/MainFrame.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"

void ShowDialogDocument(nxGLCanvas *view, Document *doc) {
  if (!view || !doc || view->GetDocument() == doc) return;
  nxNotebook *tabs = view->parts_ && view->parts_->notebook ? view->parts_->notebook : view->notebook_;
  if (!tabs) return;
  for (unsigned long i = 0; i < tabs->documents_.size(); i++)
    if (tabs->documents_[i] == doc) {
      tabs->SetSelection(i);
      return;
    }
}
