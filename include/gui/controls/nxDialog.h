// The base of the tool dialogs that belong to one document, at most one of
// each kind per document.
//
// A concrete dialog's constructor sets `document` and registers itself in
// the document's open-dialog slot of its kind; SaveLayoutAndDestroy, called
// by its OK and Cancel handlers or by the document's destructor, stores the
// dialog's rectangle in the document's layout of that kind, unregisters it
// and closes it. The document keeps the rectangle, so the next dialog of the
// kind opens where this one was closed.
#pragma once

#include <wx/dialog.h>

#include "core/document/DialogBase.h"

class Document;

// Ends `dialog` with `code`: a modal run ends with it; a modeless dialog
// keeps it as its return code, is hidden at once and destroyed.
void FinishDialog(wxDialog &dialog, int code);

class nxDialog : public wxDialog, public DialogBase {
 public:
  // Creates the dialog, then moves it to `pos` and sizes it to `size`.
  nxDialog(wxWindow *parent, wxWindowID id, const wxString &title,
           const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
           long style = wxDEFAULT_DIALOG_STYLE, const wxString &name = wxDialogNameStr);

  // Does nothing once the layout has been saved (document cleared). A modal
  // dialog ends its modal run with `code` and is destroyed by whoever ran
  // it; a modeless one is hidden at once and deleted by the toolkit later.
  void SaveLayoutAndDestroy(int kind, int code) override;

  // Ends the dialog of `kind` with `code`, also one made without a
  // document: with a document as SaveLayoutAndDestroy, else as
  // FinishDialog.
  void Finish(int kind, int code);

  // Not owned and not counted: the document outlives its dialogs, whose
  // layouts it saves when it is destroyed.
  Document *document = nullptr;
};
