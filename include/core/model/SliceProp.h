// The settings of a plane shown in the 2D window: which phase, how the plane
// is defined (a lattice plane in a bounding box, a plane spanned by two
// in-plane vectors, or a projection between two parallel planes), the
// contour levels and the sampling that the last build of the slice used.
#pragma once

#include "base/Object.h"
#include "core/math/Matrix4D.h"

class SliceProp : public Object {
 public:
  // Count 0, both matrices the identity, every other value zero.
  SliceProp();
  SliceProp(const SliceProp &src) = default;
  ~SliceProp() override {}

  // Bits of mode_.
  enum { SPANNED = 0x4, PROJECTION = 0x8 };
  // Bits of contourFlags_.
  enum { LOG_LEVELS = 0x4, CONTOURS = 0x40 };

  int phase_;                  // index of the phase in the scene's list
  signed char displayFlags_;   // kept for the 2D window
  unsigned char contourFlags_; // CONTOURS, LOG_LEVELS
  unsigned char mode_;         // SPANNED, PROJECTION, or 0 for a bounding box
  unsigned char colours_[12];  // four RGB colours of the 2D window
  float displayValues2_[2];
  float contourMin_, contourMax_, contourStep_;  // linear levels
  int decades_[2];             // first and last decade of logarithmic levels
  int levelsPerDecade_;
  float base_, factor_;        // logarithmic levels are factor * base^exponent
  float displayValues3_[3];
  float displayValues4_[4];
  // Bounding box: minimum and maximum along a, b, c (fractional). Other
  // modes: V1 then V2, in fractional components.
  float boxOrVectors_[6];
  float displayValue_;
  double D2_;                  // fractional constant of the far plane of a projection
  double distance2_;           // its distance in angstrom
  double centre_[3];           // centre of the slice, fractional
  Matrix4D view_;              // view matrix of the 2D window
  float centreOffset_[3];      // moves the slice's centre to the view origin
  float inverseRadius_;        // 1 / largest distance of a sample from the centre
  int layers_, stepsV1_, stepsV2_;  // sampling counts of the last build
  // Rotation from Cartesian coordinates into the slice frame: rows x (along
  // V1), y and the plane normal.
  Matrix4D base_matrix_;
};
