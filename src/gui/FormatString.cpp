/*
 * Formats printf-style text into a wxString, taking a null format as empty and returning what
 * PrintfV returns.
 */
#include "gui/FormatString.h"

int FormatString(wxString &out, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int n = FormatStringV(out, format, args);
  va_end(args);
  return n;
}

int FormatStringV(wxString &out, const char *format, va_list args) {
  wxString fmt(format ? format : "", wxConvLibc);
  return out.PrintfV(fmt, args);
}
