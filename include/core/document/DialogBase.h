// The interface of a tool window that belongs to one document: the document
// keeps at most one open window of each of its 18 kinds and reaches it only
// through these two operations.
#pragma once

class DialogBase {
 public:
  virtual ~DialogBase() {}
  // Stores the window's position and size into layout `kind` of its
  // document, empties the document's slot `kind`, then ends the window with
  // `code` when it is modal or hides and destroys it otherwise. Does nothing
  // when the window is no longer attached to a document.
  virtual void SaveLayoutAndDestroy(int kind, int code) = 0;
  // Reloads what the window shows after the document changed; `flags` are
  // the change flags of Document::NotifyChange.
  virtual void OnDocumentChange(unsigned flags) = 0;
};
