// The defaults from the settings that new bonds, vectors and forms take.
//
// These values belong with the library-wide defaults (defParam): the bond
// values are those of its default display style, the others follow the
// style there. Until the settings reader fills them they are kept here,
// under the names they will carry, so that the model reads them from one
// place only.
#pragma once

#include "base/Vector.h"

class BondSpec;

struct ModelDefaults {
  ModelDefaults();
  ~ModelDefaults();
  ModelDefaults(const ModelDefaults &) = delete;
  ModelDefaults &operator=(const ModelDefaults &) = delete;

  // Of the default display style.
  float bondRadius_;            // cylinder radius, angstrom
  float bondWidth_;             // line width, pixels
  unsigned char bondColour_[4]; // red, green, blue, spare
  int bondStyle_;               // read as a byte
  // Beyond the style.
  unsigned char formColour_[4];   // colour of new crystal forms, RGBA
  float vectorRadius_;            // radius of new vectors, angstrom
  float vectorLength_;            // drawn length of the longest vector, angstrom
  unsigned char vectorColour_[4]; // colour of new vectors, RGBA
  // Default bond specifications, in the order of the settings file.
  ObjVector<BondSpec> bondSpecs_;
};

extern ModelDefaults modelDefaults;
