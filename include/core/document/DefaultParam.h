// Library-wide defaults: the display style that every new scene copies, and
// the program settings kept between runs.
//
// Filled from the settings and style files when the library starts and
// written back when it shuts down; the model code only reads it.
#pragma once

class DefaultParam {
 public:
  DefaultParam();

  // ---- Default display style ---------------------------------------------
  // The display style will be the base class of DefaultParam and carry these
  // members under the same names, so code that reads defParam.radiiType_ or
  // defParam.polyColour_[3] stays as it is. Until then only the values that
  // new atom types take from the defaults are declared here.

  // Which radius of the element table new atom types are drawn with:
  // 0 atomic, 1 ionic, 2 van der Waals.
  int radiiType_;
  // Polyhedron edge colour, red, green, blue; byte 3 is the opacity of new
  // polyhedra (0 transparent .. 255 opaque).
  unsigned char polyColour_[4];

  // ---- Defaults beyond the style -----------------------------------------
  // Crystal-shape and vector defaults, program settings, window and dialog
  // layouts and the default bond specifications follow here, in the order of
  // the settings file, once the settings file is read.
};

extern DefaultParam defParam;
