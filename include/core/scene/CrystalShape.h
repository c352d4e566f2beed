// The external shape of the crystals of a scene: the convex polyhedron each
// phase's crystal forms cut out, as face polygons in the drawing frame, with
// the lines along which the shapes of two phases meet.
//
// A plane is four doubles (n, d): the points x with n . x = d, the inside of
// the crystal being n . x <= d; n is a unit normal in the drawing frame
// (angstrom). A face stores its plane in normal_ and dist_, which lie next to
// each other.
#pragma once

#include "base/Vector.h"
#include "core/model/Crystal.h"
#include "core/model/Face.h"

class Scene;

// Rebuilds the faces of every phase and the scene's face list (the faces of
// the phases whose shape is shown, SHOW_SHAPE). Every end point of an edge
// widens both boxes of `bbox`, twelve floats: box 1 (xmin, xmax, ymin, ymax,
// zmin, zmax), then box 2 in the same layout. A caller that does not use
// them starts both as (1e16, -1e16, ...). Needs the phases' xyz2cShift_,
// o2c_ and ptgOps_ of the current build.
void CalcShape(Scene &scene, float *bbox);

// Rebuilds the phase's faces_ from its forms (none when the phase is hidden):
// each form's planes, expanded over the point group when the form carries
// HKLPlane::EQUIVALENTS, a face per distinct plane, with its Cartesian plane.
// Face ids are phaseIndex + form index * phaseCount.
void GenerateFace(Crystal &phase, unsigned long phaseIndex, unsigned long phaseCount);

// The part of the intersection line of plane1 and plane2 that lies inside
// every face of `faces` (faces whose plane storage is plane1 or plane2 are
// not applied). On success the two end points go to segment (six floats)
// and widen both boxes of bbox. Mode 4 clips the segment already held in
// `segment` instead of the whole line; modes 0 to 3 behave alike. False for
// parallel planes, a line outside the faces, or a line no face bounds.
bool CalcLineVertices(double *plane1, double *plane2, ObjVector<Face> &faces, float *segment,
                      float *bbox, int mode);

// Reorders points[1 .. count-1] by angle about points[0] in the plane with
// the given normal, starting from the direction of points[1]. Points equal to
// points[0] go last, points equal to points[1] first. The sense of turning is
// not fixed.
void SortVertices(float **points, unsigned long count, double *normal);

// Kept for callers that split drawn lines at a box; it leaves both as they
// are.
void DivideLine(ArrVector<float> &lines, float *box);
