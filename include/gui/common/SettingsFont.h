// The text font of the settings (Preferences: its point size and face),
// which the output pages, the tables and the read-only text fields use.
#pragma once

#include <wx/font.h>

class wxWindow;

// The settings' font in the Swiss family, normal style and weight. Where the
// settings give no size (0), `fallbackSize` points with their face, or an
// invalid font when that is 0 too: the control keeps the toolkit's font.
wxFont SettingsFont(int fallbackSize = 0);
// Gives `window` SettingsFont() when that is a valid font.
void UseSettingsFont(wxWindow *window);
