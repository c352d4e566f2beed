// Boxes that two pages of the Properties dialog each show: the sphere and
// cylinder "Resolution" box (Atoms, Bonds) and the two saturation levels
// as data values and percentages (Isosurfaces, Sections). Each builder
// makes the controls as children of the page, bound to the page's own
// variables and with the page's ids, and returns the box for the page to
// place; the page keeps the control pointers it is handed.
#pragma once

#include <wx/defs.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class nxSpinCtrl;
class nxTextCtrl;
class wxStaticBoxSizer;
class wxWindow;

// "Resolution": a two-column grid "Stacks: " / stacks spin field (stacksMin
// to 10000) and "Slices: " / slices spin field (3 to 10000), both fields
// `width` pixels wide, the grid right-aligned in the box.
wxStaticBoxSizer *MakeResolutionBox(wxWindow *page, int width, wxWindowID stacksId, int *stacks,
                                    int stacksMin, wxWindowID slicesId, int *slices,
                                    nxSpinCtrl *&stacksSpin, nxSpinCtrl *&slicesSpin);

// One field of the saturation box: its id, the variable it is bound to and
// where the page keeps the field.
struct SaturationField {
  wxWindowID id;
  float *value;
  nxTextCtrl **field;
};

// A box titled `title` holding a five-column grid "Max.: " value " ( "
// percent " % ) " over "Min.: " value " ( " percent " % ) ". `fields` are
// the maximum value, the minimum value, the maximum percentage and the
// minimum percentage, created in that order (their Tab order), each a
// "%g" field `fieldSize` large that commits on Enter.
wxStaticBoxSizer *MakeSaturationBox(wxWindow *page, const wxString &title, const wxSize &fieldSize,
                                    const SaturationField (&fields)[4]);
