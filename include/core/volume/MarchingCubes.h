// Isosurfaces of a phase's periodic grid by marching cubes over its drawing
// range, cut at the phase's boundary planes. Needs the crystal model (the
// phase's grid, range, planes and drawing transform) and the surface store.
#pragma once

#include <vector>

#include "base/Vector.h"

class Crystal;
class Isosurf;
class MatrixD;
class Slice;

// The cube tables of marching cubes in their classic published form.
// Corners of a cube relative to its near corner: 0 (0,0,0), 1 (1,0,0),
// 2 (1,1,0), 3 (0,1,0), 4 (0,0,1), 5 (1,0,1), 6 (1,1,1), 7 (0,1,1); edges
// 0: 0-1, 1: 1-2, 2: 2-3, 3: 3-0, 4: 4-5, 5: 5-6, 6: 6-7, 7: 7-4, 8: 0-4,
// 9: 1-5, 10: 2-6, 11: 3-7. Bit c of a cube's index is set when corner c is
// inside the surface.
namespace mc {
struct Tables {
  // Bit e set when edge e joins an inside and an outside corner.
  unsigned short edges[256];
  // Up to five triangles of edge numbers per cube index, ended by -1.
  signed char tris[256][16];
};
// Filled at compile time.
extern const Tables kTables;
}  // namespace mc

// Periodic index of grid index i along an axis of n intervals: the stored
// index w = i mod n in 0 .. n, where positive multiples of n map to n and
// zero and negative multiples to 0 (both hold the same value).
inline int PeriodicIndex(int i, int n) {
  if (i >= 0) {
    if (i <= n) return i;
    const int w = i % n;
    return w == 0 ? n : w;
  }
  const int w = i % n;  // in -(n-1) .. 0
  return w == 0 ? 0 : w + n;
}

// The grid range lo .. hi of a drawing range min .. max along an axis of n
// intervals: floor(min * n + 0.5) .. floor(max * n + 0.5), the product taken
// in single precision.
void GridRange(const float *range, const int *n, int *lo, int *hi);

// For every grid line parallel to an axis inside the grid range, the
// interval of the line's own fractional coordinate that lies on the inner
// side (h.x <= D) of every plane; an empty interval has minimum > maximum.
// Entries along a are indexed (k - loC) * (hiB - loB + 1) + (j - loB), along
// b (k - loC) * (hiA - loA + 1) + (i - loA), along c (j - loB) * (hiA - loA
// + 1) + (i - loA). Every interval is widened by 1e-6 at both ends.
void calc_boundary_line_ranges(ObjVector<Slice> &planes, std::vector<double> &aMin,
                               std::vector<double> &aMax, std::vector<double> &bMin,
                               std::vector<double> &bMax, std::vector<double> &cMin,
                               std::vector<double> &cMax, const int *n, int loA, int hiA,
                               int loB, int hiB, int loC, int hiC);

// Appends to `store` the surface data * sign = level of one phase over its
// drawing range: vertices in the drawing frame (through `toDrawing`, a 4 x 4
// fractional-to-drawing transform), each carrying the value of `colour` (a
// grid of the same layout as `data`) interpolated along its edge, and the
// sums of the unit normals of the triangles around it. Triangles that cross
// a boundary plane of the phase are clipped to its inner side.
void polygonize_isosurface(Crystal &phase, Isosurf &store, const float *data, const float *colour,
                           MatrixD &toDrawing, float level, float sign);

// Vertices of the surface that lie outside the boundary planes: kept apart
// from the store so that they are never drawn.
struct IsoScratch {
  std::vector<float> vertices;  // x, y, z per vertex
  std::vector<float> values;    // colouring value per vertex
};

// One triangle of the surface: `slots` holds three vertex slots (a row of the
// store when >= 0, row -(slot + 1) of `scratch` otherwise; room for four).
// A triangle wholly in the store is appended as it is; one partly outside is
// cut at the planes (unit normal n and distance d in the drawing frame,
// inner side n.p <= d) into a triangle or a quadrilateral (two triangles);
// one wholly outside is dropped. Each kept face adds its unit normal to its
// vertices' normals.
void clip_isosurface_triangle(int *slots, Isosurf &store, IsoScratch &scratch,
                              ObjVector<Slice> &planes);
