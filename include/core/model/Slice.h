// A plane record with the geometry built on it: a face of the drawing range,
// a lattice plane, a boundary (cut-off) plane or a section through the
// volumetric data.
#pragma once

#include <vector>

#include "base/Vector.h"
#include "core/model/HKLPlane.h"
#include "core/model/SliceProp.h"

class MatrixD;

class Slice : public HKLPlane {
 public:
  Slice();
  // A copy takes the plane (indices, D, normal, distance, colour, flags) and
  // none of the geometry: that is rebuilt for the copy where it is drawn.
  // The 2D settings are copied deeply, so the copy never shares them.
  Slice(const Slice &src);
  ~Slice() override {}
  CloneableObj *Clone(unsigned flags) override;

  // Drops the geometry and the contour lines, keeping the plane and its 2D
  // settings.
  void Clear();

  // Outline of the plane clipped to the drawing range: drawing-frame points
  // in order around the plane, three floats a row.
  ArrVector<float> outline_;
  // The section made from the phase's volumetric data: drawing-frame vertices
  // (three floats a row), the data value and the colour-ramp coordinate
  // (0 .. 1) of each vertex, and three vertex rows per triangle.
  ArrVector<float> sectionVertices_;
  std::vector<float> sectionValues_;
  std::vector<float> texCoords_;
  std::vector<int> triangles_;
  // Contour lines of a 2D slice: one list per contour level, whose first
  // entry holds the level's value alone and every further entry one line
  // segment as two points (x, y, z twice, slice frame).
  int contourCount_ = 0;
  std::vector<std::vector<std::vector<float>>> contourLines_;
  // The 2D-window settings; empty for the planes of the 3D view.
  ObjContainer<SliceProp> props_;
};

// Builds the outline of the plane h.x = D (fractional x) inside the drawing
// range `range` (minimum and maximum along a, b, c), widened by 0.1 on
// every side when `margin` is not 0: the points where the plane meets the
// edges of the range box that run along the axis of its largest index,
// transformed into the drawing frame by the 4 x 4 `toDrawing` and ordered
// around the plane. Empties the rest of the plane's geometry first. A plane
// that misses the box leaves fewer than three points.
void CreateLatticePlane(Slice &plane, const float *range, MatrixD &toDrawing, int margin);

// ---- symmetry expansion of planes
class Crystal;
// Empties `expanded` and, when the phase is shown, refills it from `planes`:
// each plane itself, or for a plane flagged EQUIVALENTS one plane per
// operator of the phase's cell (indices h, k, l times the operator's
// rotation). With dropCloser true a candidate is left out when a plane of the
// same indices lying at least 1e-6 closer to the origin is already listed.
// Each expanded plane holds h, k, l in hkl_, D in w_ (fractional x is inside
// when h.x - D <= 0), its unit Cartesian normal and its distance in angstrom.
void RebuildEquivSlice(Crystal &phase, ObjVector<Slice> &planes, ObjVector<Slice> &expanded,
                       bool dropCloser);

