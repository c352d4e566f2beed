#include "core/document/DefaultParam.h"

// The library's one set of defaults, built when the library is loaded.
DefaultParam defParam;

// Values that hold until the settings are read: atomic radii, opaque
// polyhedra, bicolour bond cylinders, white forms and red vectors, and
// program settings that give a usable program without a settings file.
DefaultParam::DefaultParam()
    : formColour_{255, 255, 255, 255},
      vectorRadius_(0.1f),
      vectorLength_(2.0f),
      vectorColour_{255, 0, 0, 255},
      shapeMark_(0),
      vectorMark_(0),
      isoLevelParam_(1.0f),
      styleColours_{},
      styleFloats_{},
      zoomStep_(10),
      sliceWindowValue_(0),
      stacksFactor_(1),
      bondLengthDefault_(3.0f),
      startupBondSearch_(1),
      exportDataType_(0),
      rasterType_(0),
      vectorType_(0),
      mainWindowRect_{-1, -1, 1024, 768},
      mainWindowPanes_{0, 0},
      sidePanelValue_(0),
      windowFlags_(0),
      viewOptions_(0),
      rotationStep_(5.0f),
      animationStep_(1.0f),
      animationInterval_(50),
      translationStep_(10.0f),
      sliceWindowFloats_{0.0f, 0.0f},
      fontSize_(10) {
  // -1: the toolkit's default position and size.
  for (auto &layout : dialogLayouts_)
    for (int &v : layout) v = -1;
  radiiType_ = 0;
  polyColour_[0] = polyColour_[1] = polyColour_[2] = 0;
  polyColour_[3] = 255;
  bondRadius_ = 0.12f;
  bondLineWidth_ = 1.0f;
  bondColour_[0] = bondColour_[1] = bondColour_[2] = 255;
  bondColour_[3] = 0;
  bondStyle_ = 1;
}
