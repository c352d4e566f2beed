/*
 * Converts between wxString and narrow text in the C library's encoding: FromNarrow falls back to
 * UTF-8 and then Latin-1, while the other two report a failure.
 */
#include "gui/common/PathText.h"

#include <wx/strconv.h>

wxString FromNarrow(const std::string &text) {
  if (text.empty()) return wxString();
  wxString s(text.c_str(), wxConvLibc, text.size());
  if (s.empty()) s = wxString(text.c_str(), wxConvUTF8, text.size());
  if (s.empty()) s = wxString(text.c_str(), wxConvISO8859_1, text.size());
  return s;
}

bool ToNarrow(const wxString &text, std::string &out) {
  out.clear();
  if (text.empty()) return true;
  const wxCharBuffer narrow = text.mb_str(wxConvLibc);
  if (!narrow.data() || narrow.length() == 0) return false;
  out.assign(narrow.data(), narrow.length());
  return true;
}

bool NarrowToWx(const std::string &text, wxString &out) {
  out.clear();
  if (text.empty()) return true;
  out = wxString(text.c_str(), wxConvLibc, text.size());
  std::string back;
  // A lossy reading is refused: the text must convert back to the very same bytes.
  if (!out.empty() && ToNarrow(out, back) && back == text) return true;
  out.clear();
  return false;
}
