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

  // Bits of mode_: the bird's-eye view of the 2D window, and how the plane
  // is defined (neither SPANNED nor PROJECTION: in a bounding box).
  enum { BIRDS_EYE = 0x1, SPANNED = 0x4, PROJECTION = 0x8 };
  // Bits of contourFlags_, which mirror the 2D window's display flags:
  // colour by absolute values; colours repeat beyond the saturation levels
  // instead of being clamped; logarithmic contour levels; the colour scheme
  // C-M-Y / Y-M-C, or grey (neither: B-G-R / R-G-B); fill the map; contour
  // lines; grid edges.
  enum {
    ABSOLUTE_VALUES = 0x01,
    REPEAT_COLOURS = 0x02,
    LOG_LEVELS = 0x04,
    SCHEME_CMY = 0x08,
    SCHEME_GREY = 0x10,
    SCHEME_BITS = SCHEME_CMY | SCHEME_GREY,
    FILL = 0x20,
    CONTOURS = 0x40,
    GRID_EDGES = 0x80
  };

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
