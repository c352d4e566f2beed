// printf-style formatting of the library's narrow texts into toolkit
// strings, for labels, titles, status and output text.
#pragma once

#include <cstdarg>

#include <wx/string.h>

// Replaces `out` with the formatted text. The format and every string
// argument are narrow texts in the C library's current encoding (UTF-8 in a
// UTF-8 locale). Returns the number of characters produced, or a negative
// number when formatting fails.
int FormatString(wxString &out, const char *format, ...);
int FormatStringV(wxString &out, const char *format, va_list args);
