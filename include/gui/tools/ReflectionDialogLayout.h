// The layout that the structure-factor and Fourier-synthesis dialogs share:
// the phase chooser across the top, the dialog's own controls right-aligned
// below it, the reflection table taking the rest, and a Close button at the
// foot. Needs the toolkit.
#pragma once

class wxDialog;
class wxSize;
class wxSizer;
class wxWindow;

// Lays the parts out in `dialog` (the Close button, id wxID_CANCEL, is made
// here, after every control of `controls`) and fits the dialog to them, but
// keeps it at least `size`, the size it was opened with.
void LayOutReflectionDialog(wxDialog &dialog, wxWindow *phaseChooser, wxSizer *controls,
                            wxWindow *table, const wxSize &size);
