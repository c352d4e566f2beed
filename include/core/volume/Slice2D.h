// Two-dimensional slices of a phase's grid for the 2D window: the frame of
// a slice, sampling of the grid on a plane (periodic, or summed over the
// layers between two planes), a slice cut out of a bounding box, and the
// contour levels and segments drawn over them. Needs the plane records
// (Slice with its SliceProp settings) and the section builder.
#pragma once

class Crystal;
class Slice;
class SliceProp;

// The most contour levels a slice gets, and the most samples along each
// vector or layers of a projection: settings read from a file can ask for
// any number, and each level or sample costs memory and time.
const int kMaxContourLevels = 10000;
const int kMaxSliceSteps = 4096;

// Checks a slice definition and writes the 16 values (column-major) of the
// rotation from Cartesian coordinates into the slice frame: rows x, y and the
// plane normal. `boxOrVectors` holds the bounding box (mode 0) or V1 and V2
// (modes with SliceProp::SPANNED or PROJECTION). Returns 1, or reports the
// fault through IO::PrintError and returns 0 without writing.
int Set_Base_Matrix(double *hkl, float *boxOrVectors, double *baseMatrix, Crystal &phase,
                    unsigned char mode);

// Samples the phase's grid on the slice's plane h.x = D over the
// parallelogram V1, V2 about the slice's centre (modes SPANNED and
// PROJECTION); a projection adds the layers up to the far plane h.x = D2 and
// weights the sum by the distance between the planes. Fills the section
// vertices (slice frame) and values, the outline, the sampling counts, the
// centre offset and inverse radius, and the contour lines.
void Gen_Periodic_Slice(Crystal &phase, Slice &slice, double D, double D2);

// The grid's value at a fractional point by trilinear interpolation, read
// periodically (`n` intervals per axis, (n+1) stored points, a fastest).
float Calc_Physical_Value_at(const float *fractional, const float *data, const int *n);

// The plane's constants from its distances, as a slice read from a file
// holds only the distances: the reciprocal vector of its indices into
// normal_ (not normalised: 1/d long), w_ = dist_ / d and, with 2D settings,
// D2_ = distance2_ / d.
void PlaneConstantsFromDistances(const Crystal &phase, Slice &slice);

// The height of the slice's plane in the slice frame: a periodic slice
// (SPANNED) is built at the height its centring offset undoes, any other at
// its distance from the origin. The slice has 2D settings.
double SlicePlaneHeight(const Slice &slice);

// The fractional coordinates of a point p of the slice frame of `prop`:
// the inverse of base_matrix_ (which turns Cartesian coordinates into the
// frame), then the cell's Cartesian-to-fractional matrix.
void SliceFrameToFractional(const Crystal &phase, const SliceProp &prop, const double *p,
                            float *frac);

// Moves the plane and the far plane by `step` grid steps along the normal,
// updating D, D2 and both distances.
void ShiftSlice2D(Crystal &phase, Slice &slice, double step);

// Greatest common divisor (0 when either is 0) and a least common multiple
// of two numbers given to one decimal: both rounded to tenths, their integer
// least common multiple divided by 100.
int gcd(int a, int b);
// Used by the tests only: the least common multiple beside gcd, which no caller needs yet.
int lcm(double a, double b);

// Builds the slice of a lattice plane inside the slice's bounding box: the
// plane's section of the grid, turned into the slice frame by the base
// matrix, its outline, the centre offset and inverse radius, and the contour
// lines (levels from the slice's settings, with `contourFlags` and the data
// range). The last two values are not used.
void Create_slice2d(Crystal &phase, Slice &slice, unsigned char contourFlags, float dataMinimum,
                    float dataMaximum, float, float);

// Replaces the slice's contour lists by empty lists, one per contour value:
// with SliceProp::CONTOURS clear there are none; linear levels run from
// contourMin by `step` below contourMax (a step that is not positive gives
// none); logarithmic levels (LOG_LEVELS) are factor * base^(first + k /
// perDecade) for the decades, in +/- pairs when the data has both signs and
// negated when it has no positive value. At most kMaxContourLevels levels.
void setup_contour_levels(Slice &slice, const int *decades, int perDecade, unsigned char flags,
                          float dataMinimum, float dataMaximum, float contourMin, float contourMax,
                          float step, float base, float factor);

// Appends to each contour list the segments where its value crosses the
// polygon of `count` section-vertex rows: crossings on the edges (p[n-1],
// p[0]), (p[0], p[1]), ... paired in walk order. A vertex at the value counts
// as above it.
void Calc_Contour_Line(Slice &slice, const int *polygon, int count);
