// One row of the element table "elements.ini": the default radii and colour
// of an element.
#pragma once

#include "base/Object.h"

class ElementData : public Object {
 public:
  ElementData()
      : number_(0), rAtomic_(0.0f), rVdw_(0.0f), rIonic_(0.0f),
        colour_{0, 0, 0, 255}, symbol_{0, 0, 0} {}
  ~ElementData() override {}

  int number_;                // atomic number; 0 for the fallback row
  float rAtomic_;             // atomic radius (angstrom)
  float rVdw_;                // van der Waals radius (angstrom)
  float rIonic_;              // ionic radius (angstrom)
  unsigned char colour_[4];   // red, green, blue, alpha (alpha 255)
  char symbol_[3];            // at most two letters, terminated
};
