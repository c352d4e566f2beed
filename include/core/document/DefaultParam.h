// Library-wide defaults: the display style that every new scene copies, and
// the program settings kept between runs.
//
// Until a settings reader fills it, it holds the built-in values of the
// constructor. The lower layers only read it, through the narrow views
// core/model/ModelDefaults.h (the model) and core/scene/DefaultStyle.h (the
// scene), so they do not depend on this header.
#pragma once

#include "base/Vector.h"
#include "core/scene/XStyle.h"

class BondSpec;

// The base class is the default display style: Scene::Initialize copies it
// into every new scene, and the model reads from it the radii type and
// polyhedron opacity of new atom types and the radius, line width, colour and
// style of new bond specifications.
class DefaultParam : public XStyle {
 public:
  DefaultParam();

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
