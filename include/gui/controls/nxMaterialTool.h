// The "Material" group of the display-property pages: the specular colour
// (red, green, blue spin fields and a swatch) and the shininess in percent
// of one material record of a display style, in one line.
//
// The group is a plain record held by value in the page that shows it; its
// controls are children of the page. It is bound to the page's own copy of
// the record (four colour bytes, the fourth neither shown nor changed, and
// the shininess on the scale 0 to 128), stores each change there first and
// then lets the event go on to the page, which copies the record into the
// style it edits.
#pragma once

#include "gui/controls/nxColourTool.h"

class nxSpinCtrl;
class wxSpinEvent;
class wxStaticBoxSizer;
class wxWindow;

struct nxMaterialTool {
  // Builds the group on `parent` and returns its box, for the caller to
  // place. `id` goes to the colour spin fields and the shininess field,
  // `buttonId` to the colour button. Both pointers must outlive the page.
  wxStaticBoxSizer *Create(wxWindow *parent, int id, int buttonId, unsigned char *colour,
                           float *shininess);
  // The shininess field changed: stores its value x 1.28, then the event
  // goes on to the field itself and to the page.
  void OnShininess(wxSpinEvent &event);

  // The percent a stored shininess shows: s / 1.28 rounded half up.
  static int PercentOf(float shininess);

  int percent = 0;              // what the shininess field is bound to
  float *shininess = nullptr;   // the page's copy of the shininess
  nxColourTool colour;          // the specular colour row
  nxSpinCtrl *spin = nullptr;   // the shininess field (owned by the page)
};
