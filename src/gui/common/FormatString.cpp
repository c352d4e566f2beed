#include "gui/common/FormatString.h"

int FormatString(wxString &out, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int n = FormatStringV(out, format, args);
  va_end(args);
  return n;
}

int FormatStringV(wxString &out, const char *format, va_list args) {
  wxString fmt(format ? format : "", wxConvLibc);
  // The library's own texts (units such as the angstrom sign) are UTF-8;
  // under a locale that cannot read them (the plain C locale) they would
  // vanish whole instead of being shown.
  if (fmt.empty() && format && *format) fmt = wxString::FromUTF8(format);
  return out.PrintfV(fmt, args);
}
