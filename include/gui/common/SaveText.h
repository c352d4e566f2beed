// Saving a text the window shows (the Output page) as a plain UTF-8 file
// through the atomic write: an existing file is replaced only by a complete
// copy. Needs the toolkit's strings and the core's AtomicWrite.
#pragma once

#include <wx/string.h>

// Writes `text` to `path`. On failure the existing file is as it was, the
// reason goes to the user (ReportNotWritable) and the result is false.
bool SaveTextFile(const wxString &path, const wxString &text);
