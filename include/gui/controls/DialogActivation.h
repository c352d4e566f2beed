// What the document's tool dialogs do when they become active: the main
// window brings the dialog's own document on display, so that the view
// always shows what the dialog edits.
#pragma once

class Document;
class nxGLCanvas;

// When `view` shows another document than `doc`, selects the first tab of
// the view's window that holds `doc` (the window then shows it). Nothing
// when `doc` has no tab there or either pointer is null.
void ShowDialogDocument(nxGLCanvas *view, Document *doc);
