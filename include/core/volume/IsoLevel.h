// One isosurface level of a display style.
#pragma once

#include "base/Object.h"

// A level L yields up to two surfaces: the positive one where the data equals
// +L and the negative one where it equals -L. The levels are the list
// XStyle::isoLevels_; copies of a style share them, so a level is changed by
// replacing it with a copy, never in place.
//
// Which vertices and triangles a level produced in the last isosurface build
// is not kept here but in the scene's Isosurf (Isosurf::levelRanges_): one
// level object may serve several scenes and undo entries at once, while the
// ranges only describe one store's contents.
class IsoLevel : public CloneableObj {
 public:
  // Level 0 on both sides, yellow (255, 255, 0), opacity 127 for polygons
  // facing the viewer and 255 for polygons seen edge-on.
  IsoLevel();
  IsoLevel(const IsoLevel &src) = default;
  ~IsoLevel() override {}
  // A copy of every value; the flags have no effect on a level.
  IsoLevel *Clone(unsigned flags) override;

  enum { BOTH_SIDES = 0, POSITIVE_SIDE = 1, NEGATIVE_SIDE = 2 };

  float level_;  // the data value of the positive surface; -level_ the negative one
  // BOTH_SIDES, POSITIVE_SIDE or NEGATIVE_SIDE; any other value builds nothing.
  // A level of 0 builds only the positive surface.
  int sides_;
  unsigned char colour_[3];  // red, green, blue
  unsigned char opacity1_;   // alpha of polygons parallel to the screen
  unsigned char opacity2_;   // alpha of polygons perpendicular to the screen
};
