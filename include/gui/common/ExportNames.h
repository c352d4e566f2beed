// What the main window's image and data exports propose before their file
// dialogs, and how they complete the name the user chose.
#pragma once

#include <wx/string.h>

class Scene;

// The proposed file name and folder for an export of `scene` (null gives
// two empty strings). The name is the scene's file name without its
// extension, or empty when that name holds a character that is not safe in
// a file name (per cent, slash, question mark, double quote, less-than,
// greater-than, vertical bar, backslash, tab, line feed). A name without a
// "." or starting with its only "." keeps its whole text. The folder is the
// folder part of the scene's file path, empty when the path is.
void ExportDefaultName(const Scene *scene, wxString &name, wxString &folder);

// `path` with "." + `ext` appended unless the text after its last "." (the
// whole path when it has none) already equals `ext`, letter case aside.
wxString WithExportExtension(const wxString &path, const wxString &ext);
