#include "core/document/DefaultParam.h"

// The library's one set of defaults, built when the library is loaded.
DefaultParam defParam;

// Values that hold until the settings are read: atomic radii, opaque
// polyhedra, bicolour bond cylinders, white forms and red vectors.
DefaultParam::DefaultParam()
    : formColour_{255, 255, 255, 255},
      vectorRadius_(0.1f),
      vectorLength_(2.0f),
      vectorColour_{255, 0, 0, 255} {
  radiiType_ = 0;
  polyColour_[0] = polyColour_[1] = polyColour_[2] = 0;
  polyColour_[3] = 255;
  bondRadius_ = 0.12f;
  bondLineWidth_ = 1.0f;
  bondColour_[0] = bondColour_[1] = bondColour_[2] = 255;
  bondColour_[3] = 0;
  bondStyle_ = 1;
}
