// Sections: the part of a plane where the volumetric data is drawn as a
// coloured map, triangulated over the grid cells that the plane crosses.
// Needs the plane records and the line ranges of the boundary planes.
#pragma once

#include <vector>

#include "base/Vector.h"

class MatrixD;
class Slice;

// A value v passes when sign * v >= level; sign = level = 0 lets every value
// pass. The positive side uses sign +1, the negative side -1.
struct SectionThreshold {
  float sign;
  float level;
};

// Vertices of a section that fail its threshold, kept apart from the plane
// and dropped after it.
struct SectionScratch {
  std::vector<float> vertices;  // x, y, z per vertex, drawing frame
  std::vector<float> values;
};

// Builds the section of `plane` (h.x = D, fractional x) over the grid range
// lo .. hi (three pairs: lo[m], hi[m]) of the periodic grid `data` with n
// intervals per axis, inside the boundary planes `cutPlanes` whose line
// ranges (calc_boundary_line_ranges) are lineMin/lineMax per axis. The plane
// is sampled as a height field over the two axes other than the one of its
// largest |index| / n; cells cut by a grid plane of that axis are split
// along it. Each side that `mode` enables (0 both, 1 positive, 2 negative, 3
// none) is clipped at its threshold. Vertices go through the 4 x 4
// `toDrawing`. Replaces the plane's triangles, section vertices and values;
// returns the number of triangles.
int create_section_polygons(Slice &plane, const float *data, const int *n, const int *lo,
                            const int *hi, ObjVector<Slice> &cutPlanes,
                            const std::vector<double> *lineMin, const std::vector<double> *lineMax,
                            MatrixD &toDrawing, const SectionThreshold &positive,
                            const SectionThreshold &negative, int mode);

// Clips the polygon of `count` vertex slots (>= 0: a section vertex of the
// plane, < 0: row -(slot + 1) of `scratch`) at the threshold, adding a
// vertex where an edge crosses sign * level, and appends the fan of what is
// left to the plane's triangles.
void add_section_polygon(const int *slots, int count, SectionScratch &scratch,
                         const SectionThreshold &threshold, Slice &plane);
