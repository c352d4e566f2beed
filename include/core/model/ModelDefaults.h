// The library-wide defaults that new model objects start from: atom types,
// bond specifications, crystal forms and vectors.
//
// A read-only view of defParam (core/document/DefaultParam.h), which holds
// these values beside the default display style; the functions are defined
// with it, so the model reads the defaults without taking in the style or
// the scene.
#pragma once

#include "base/Vector.h"

class BondSpec;

namespace ModelDefaults {

// Radius kind new atom types take from the element table: 0 atomic,
// 1 ionic, 2 van der Waals.
int RadiiType();
// Opacity of the polyhedra of new atom types, 0 transparent to 255 opaque.
unsigned char PolyhedronOpacity();

// Cylinder radius (angstrom), line width (pixels), drawing style and colour
// (RGBA) of new bond specifications.
float BondRadius();
float BondLineWidth();
int BondStyle();
const unsigned char *BondColour();
// The default bond specifications, in the order of the settings file.
const ObjVector<BondSpec> &BondSpecs();

// Colour of new crystal forms, RGBA.
const unsigned char *FormColour();

// Radius (angstrom) and colour (RGBA) of new vectors, and the drawn length
// of the longest vector of a phase (angstrom).
float VectorRadius();
const unsigned char *VectorColour();
float VectorLength();

}  // namespace ModelDefaults
