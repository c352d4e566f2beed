#include "core/document/DefaultParam.h"

// The library's one set of defaults, built when the library is loaded.
DefaultParam defParam;

// Values that hold until the settings are read: atomic radii and opaque
// polyhedra.
DefaultParam::DefaultParam() : radiiType_(0), polyColour_{0, 0, 0, 255} {}
