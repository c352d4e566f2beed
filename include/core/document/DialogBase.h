// The tool-window interface that a Document knows its open dialogs by.
//
// A document keeps at most one tool window of each kind (18 kinds, 0..17);
// the window is made by the graphical program, the document only closes it
// and tells it about changes through the two operations below. Header only:
// the library never creates a dialog.
#pragma once

class DialogBase {
 public:
  virtual ~DialogBase() {}

  // Saves the window's position and size into the document's layout record
  // of `kind`, empties the document's open-dialog slot of `kind`, and ends
  // the window with `code` (modal) or hides and destroys it (modeless).
  // A second call on the same window does nothing.
  virtual void SaveLayoutAndDestroy(int kind, int code) = 0;

  // The document changed; `flags` are the change flags given to
  // Document::NotifyChange. Most windows ignore them.
  virtual void OnDocumentChange(unsigned flags) = 0;
};
