// Paths and titles between the library's narrow texts (the C library's
// multibyte encoding, as file names are stored on disk) and toolkit strings.
#pragma once

#include <string>

#include <wx/string.h>

// The narrow text as a toolkit string. Bytes that are not valid in the
// current encoding are shown as UTF-8 or, failing that, Latin-1, so that a
// name never shows as empty.
wxString FromNarrow(const std::string &text);

// The toolkit string as narrow text. False (and `out` empty) when it cannot
// be written in the current encoding: such a path would name another file.
bool ToNarrow(const wxString &text, std::string &out);

// The narrow path as a toolkit string that converts back to exactly the
// same bytes. False (and `out` empty) when the path is no text of the
// current encoding.
bool NarrowToWx(const std::string &text, wxString &out);
