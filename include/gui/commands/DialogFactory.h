// The main window's factory of the modeless tool dialogs of a document: at
// most one dialog of each kind per document (a second request raises the
// open one), placed at the rectangle the document remembers for the kind and
// titled after the document's file.
#pragma once

#include <wx/string.h>

struct FrameParts;

// Opens the dialog of `kind` for the document on display in `parts`' 3D
// view, or raises the one already open. Does nothing without a valid
// document (a current scene with a phase), and creates nothing for a kind
// that has no dialog here. The title gets " - " and the scene's file name
// appended.
void OpenDialog(int kind, FrameParts *parts, wxString title);
