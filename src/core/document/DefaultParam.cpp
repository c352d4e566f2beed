#include "core/document/DefaultParam.h"

// The library's one set of defaults, built when the library is loaded.
DefaultParam defParam;

// Values that hold until the settings are read: atomic radii, opaque
// polyhedra, bicolour bond cylinders, white forms and red vectors.
DefaultParam::DefaultParam()
    : radiiType_(0),
      polyColour_{0, 0, 0, 255},
      bondRadius_(0.12f),
      bondLineWidth_(1.0f),
      bondColour_{255, 255, 255, 0},
      bondStyle_(1),
      formColour_{255, 255, 255, 255},
      vectorRadius_(0.1f),
      vectorLength_(2.0f),
      vectorColour_{255, 0, 0, 255} {}
