// What the main window's image and data exports propose before their file
// dialogs, how they complete the name the user chose, and how they report a
// file they could not write.
#pragma once

#include <string>
#include <vector>

#include <wx/string.h>

class Scene;
class wxWindow;

// The proposed file name and folder for an export of `scene` (null gives
// two empty strings). The name is the scene's file name without its
// extension, or empty when that name holds a character that is not safe in
// a file name (per cent, slash, question mark, double quote, less-than,
// greater-than, vertical bar, backslash, tab, line feed). A name without a
// "." or starting with its only "." keeps its whole text. The folder is the
// folder part of the scene's file path, empty when the path is.
void ExportDefaultName(const Scene *scene, wxString &name, wxString &folder);

// `name` as a save dialog with the file type of extension `ext` selected
// proposes it: with "." and `ext` appended (an empty name stays empty).
// The toolkit's dialog would add the extension of its first type instead,
// whichever type it preselects.
wxString ExportNameWithType(const wxString &name, const wxString &ext);

// The save dialog of a picture or data export: `title` over `parent` with
// `wildcard`, its file type `typeIndex` preselected, and the default name
// of `scene` with that type's extension (ExportNameWithType) in its default
// folder; `extensions` holds one extension a file type, in the wildcard's
// order (a `typeIndex` outside it preselects nothing and adds none). While the dialog is up the name follows the chosen filter and a
// typed name of another listed type selects that type (SaveTypeLink).
// False when it was not closed with OK; otherwise the chosen path and file
// type. The dialog is gone on return.
bool AskExportPath(wxWindow *parent, const wxString &title, const Scene *scene,
                   const wxString &wildcard, int typeIndex,
                   const std::vector<wxString> &extensions, wxString &path, int &chosen);

// `path` with "." + `ext` appended unless the text after its last "." (the
// whole path when it has none) already names `ext`, letter case aside
// (SaveTypeLink::SpellsExtension: "x.tiff" is a TIFF name).
wxString WithExportExtension(const wxString &path, const wxString &ext);

// The file type to write for the name the user typed while file type
// `chosen` was selected in the save dialog: the type of `extensions` (one a
// type, in the dialog's order) that the typed file name ends in after its
// last "." (letter case aside, other usual spellings such as ".jpeg" and
// ".tiff" included; `chosen` among types of one extension), else
// `chosen`. `path` then ends in that
// type's extension (WithExportExtension). So "x.png" typed with the BMP
// filter is written as PNG under that name, and "x" gets ".bmp".
int TypedExportType(wxString &path, const std::vector<wxString> &extensions, int chosen);

// The text of the message that tells that the picture `path` was written.
wxString SavedPictureMessage(const wxString &path);

// Reports through Error that the export file `path` could not be written,
// with the system's reason `err` (permission denied when 0).
void ReportNotWritable(const std::string &path, int err);
void ReportNotWritable(const wxString &path, int err);
// Reports through Error that writing the export file `path` failed once it
// was open (a full disk, the file-size limit): "Failed to write <path>"
// with the system's reason `err`, or without a reason when it is 0.
void ReportWriteFailed(const std::string &path, int err);
