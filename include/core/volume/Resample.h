// Refinement of a phase's grids by an integer factor: the new points are
// filled by a cubic (Catmull-Rom) interpolation along one axis at a time,
// with periodic wrap, limited so that no value leaves the interval of its
// two neighbours. Resampling always starts from the points of the grid as
// read (the base points), so refining 1 -> 2 -> 3 gives the grid of 1 -> 3.
#pragma once

#include <vector>

class Crystal;

typedef float (*GridInterpolation)(float p0, float p1, float p2, float p3, float t);

// Resamples the phase's main and texture grids from divisor `from` to
// divisor `to` and keeps `to` as the phase's divisor. Returns 0 when `from`
// equals `to` (nothing done) and 1 otherwise. A request that cannot be
// carried out changes nothing, is reported through IO::PrintError and
// returns 0: a divisor below 1, interval counts not divisible by `from`, a
// texture grid of another size, or a refined grid above kMaxGridValues.
int Change_Resolution(Crystal &phase, int from, int to, int);

// Resamples one grid whose interval counts at divisor 1 are base[0..2],
// held at divisor `from`, to divisor `to`. Returns 1; 0 with values
// unchanged when a divisor or base count is below 1, values does not hold
// the grid of divisor `from`, or the new grid would exceed kMaxGridValues.
int change_resolution(std::vector<float> &values, int *base, int from, int to,
                      GridInterpolation interpolate);

// The value at fraction t between p1 and p2 (p0 before p1, p3 after p2):
// the Catmull-Rom cubic, or the straight line between p1 and p2 when the
// cubic leaves the interval they span.
float cubic_interpolate(float p0, float p1, float p2, float p3, float t);
