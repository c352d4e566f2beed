// Library-wide defaults: the display style that every new scene copies, and
// the program settings kept between runs.
//
// Filled from the settings and style files when the library starts and
// written back when it shuts down; the model code only reads it.
#pragma once

#include "base/Vector.h"

class BondSpec;

class DefaultParam {
 public:
  DefaultParam();

  // ---- Default display style ---------------------------------------------
  // The display style will be the base class of DefaultParam and carry these
  // members under the same names, so code that reads defParam.radiiType_ or
  // defParam.bondRadius_ stays as it is. Until then only the values that new
  // atom types and bonds take from the defaults are declared here.

  // Which radius of the element table new atom types are drawn with:
  // 0 atomic, 1 ionic, 2 van der Waals.
  int radiiType_;
  // Polyhedron edge colour, red, green, blue; byte 3 is the opacity of new
  // polyhedra (0 transparent .. 255 opaque).
  unsigned char polyColour_[4];
  float bondRadius_;             // bond cylinder radius, angstrom
  float bondLineWidth_;          // line width of line-style bonds, pixels
  unsigned char bondColour_[4];  // red, green, blue of unicolour bonds, spare
  int bondStyle_;                // 0 unicolour cylinder, 1 bicolour, 2-5 lines

  // ---- Defaults beyond the style -----------------------------------------
  unsigned char formColour_[4];    // colour of new crystal forms, RGBA
  float vectorRadius_;             // radius of new vectors, angstrom
  float vectorLength_;             // drawn length of the longest vector, angstrom
  unsigned char vectorColour_[4];  // colour of new vectors, RGBA
  // Default bond specifications, in the order of the settings file; copied
  // into a phase by Crystal::AddDefaultBonds.
  ObjVector<BondSpec> bondSpecs_;
  // Program settings, window and dialog layouts follow here, in the order of
  // the settings file, once the settings file is read.
};

extern DefaultParam defParam;
