// A plane record with the geometry built on it: a face of the drawing range,
// a lattice plane, a boundary (cut-off) plane or a section through the
// volumetric data.
#pragma once

#include <vector>

#include "base/Vector.h"
#include "core/model/HKLPlane.h"

class Slice : public HKLPlane {
 public:
  Slice();
  // A copy takes the plane (indices, D, normal, distance, colour, flags) and
  // none of the geometry: that is rebuilt for the copy where it is drawn.
  Slice(const Slice &src);
  ~Slice() override {}
  CloneableObj *Clone(unsigned flags) override;

  // Drops the geometry, keeping the plane.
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
};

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

