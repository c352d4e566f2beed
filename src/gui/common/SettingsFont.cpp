/*
 * Builds a font from the size and face in defParam, or from the fallback size; when neither size
 * is positive, UseSettingsFont leaves the window's font alone.
 */
#include "gui/common/SettingsFont.h"

#include <wx/window.h>

#include "core/document/DefaultParam.h"

wxFont SettingsFont(int fallbackSize) {
  const int size = defParam.fontSize_ > 0 ? defParam.fontSize_ : fallbackSize;
  if (size <= 0) return wxFont();
  return wxFont(size, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                wxString::FromUTF8(defParam.fontFace_));
}

void UseSettingsFont(wxWindow *window) {
  const wxFont font = SettingsFont();
  if (font.IsOk()) window->SetFont(font);
}
