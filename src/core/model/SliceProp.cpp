/*
 * Gives a slice's properties a defined start at zero, before contour range, steps or layers are
 * set.
 */
#include "core/model/SliceProp.h"

#include <cstring>

// Empty braces value-initialise each element, whatever the array's length; a plain member left out
// could start indeterminate.
SliceProp::SliceProp()
    : phase_(0),
      displayFlags_(0),
      contourFlags_(0),
      mode_(0),
      colours_{},
      displayValues2_{},
      contourMin_(0.0f),
      contourMax_(0.0f),
      contourStep_(0.0f),
      decades_{0, 0},
      levelsPerDecade_(0),
      base_(0.0f),
      factor_(0.0f),
      displayValues3_{},
      displayValues4_{},
      boxOrVectors_{},
      displayValue_(0.0f),
      D2_(0.0),
      distance2_(0.0),
      centre_{0.0, 0.0, 0.0},
      centreOffset_{0.0f, 0.0f, 0.0f},
      inverseRadius_(0.0f),
      layers_(0),
      stepsV1_(0),
      stepsV2_(0) {}
