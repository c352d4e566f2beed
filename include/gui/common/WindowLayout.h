// Placement of a remembered window position and the standard button row of
// the program's dialogs.
#pragma once

#include <wx/gdicmn.h>

class wxWindow;
class wxBoxSizer;

// Keeps `pos` (returns 0) when it lies on the display that shows
// `reference`; otherwise moves it to the reference window's position, 16
// pixels lower, and returns 1. A dialog thus never opens off every display
// or on another monitor than its main window.
int FitPositionToDisplay(wxPoint &pos, const wxWindow *reference);

// `rect` moved, and where it is larger cut down, so that it lies wholly
// inside `area`: a window's rectangle kept inside a display's work area.
wxRect FitRectInside(const wxRect &rect, const wxRect &area);

// Keeps `window` inside the work area of the display that holds it (the
// first display when none does): a remembered or derived size larger than
// that area is reduced to it, and a window reaching past its edges is
// moved in.
void KeepInsideWorkArea(wxWindow *window);

// Ctrl with the keypad's "+" and "-" sends the window's Zoom In and Zoom
// Out commands (wxID_ZOOM_IN, wxID_ZOOM_OUT), as Ctrl with the main
// keyboard's keys does through the menu's accelerators, which the toolkit
// matches to the main keyboard's keys only.
void AddKeypadZoomKeys(wxWindow *window);

// A new horizontal row of the buttons "&Apply" (wxID_APPLY), "&Cancel"
// (wxID_CANCEL) and "&OK" (wxID_OK), in that order left to right and in tab
// order, 6 pixels apart. The caller adds it to its own sizer, which then
// owns it.
wxBoxSizer *CreateButtonRow(wxWindow *parent);
