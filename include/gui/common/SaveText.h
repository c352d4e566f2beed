// Saving a file the window writes (the Output page's text, the 2D window's
// table) through the atomic write: an existing file is replaced only by a
// complete copy. Needs the toolkit's strings and the core's AtomicWrite.
#pragma once

#include <cstdio>
#include <functional>

#include <wx/string.h>

// Opens a temporary file beside `path`, has `write` fill it and puts it in
// place. On failure the existing file is as it was, the reason goes to the
// user and the result is false: a name the system cannot spell or a file
// that cannot be opened as ReportNotWritable says it, a write that failed
// once the file was open as "Failed to write <path>" with its reason.
bool SaveFileWith(const wxString &path, const std::function<void(FILE *)> &write);

// Writes `text` to `path`. On failure the existing file is as it was, the
// reason goes to the user (as SaveFileWith says) and the result is false.
bool SaveTextFile(const wxString &path, const wxString &text);
