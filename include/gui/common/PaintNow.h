// Painting while a long piece of work holds the event loop: the toolkit
// paints only from its event loop, and a window's own Update paints nothing
// on GTK 3, so a status text set before the work (or a window uncovered by a
// closed dialog) would stay unpainted until the work is over.
#pragma once

class wxWindow;

// Refreshes `window` and runs the toolkit's painting and other window-system
// events (no keys, clicks or menu commands: those wait for the event loop)
// until `window` has been painted or `maxMs` milliseconds have passed.
// True when it was painted. Nothing happens for a window not shown on screen.
bool PaintNow(wxWindow *window, int maxMs = 250);
