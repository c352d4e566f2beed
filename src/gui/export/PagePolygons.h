// Convex polygons on the page of a vector picture, in gl2ps's vertices
// (x, y in pixels, depth and colour carried along): their areas, clipping
// against each other and against half-planes, whether others cover one, and
// colours read and blended at a point. Used by the picture writer
// (PictureWrite.cpp) and its outline moves (OutlineShifts.cpp).
#pragma once

#include <gl2ps.h>

#include <vector>

namespace page {

using Poly = std::vector<GL2PSvertex>;

// Drops the vertices of convex polygon `p` that add nothing to its outline:
// those within a twentieth of a pixel of the one before, and those on the
// straight line between their neighbours (within a hundredth of a pixel),
// as clipping leaves them where an edge of the clip passes through a
// vertex or along an edge of the subject. Each of them would cost a
// triangle of its own when the polygon is written as a fan.
void SimplifyOutline(Poly &p);
// The part of convex polygon `subject` inside convex polygon `clip` (x, y
// only; the subject's depth and colour interpolated).
Poly ClipConvex(const Poly &subject, const Poly &clip);
// Twice the signed area of a face on the page.
double TwiceArea(const Poly &p);
double Area(const Poly &p);
// Whether every vertex of `inner` lies in convex polygon `outer` (x, y
// only; on its edges counts as in).
bool Inside(const Poly &inner, const Poly &outer);
// The part of convex polygon `p` on one side of the line through a and b:
// the left (seen from a towards b) when `left`, else the right.
Poly ClipHalfPlane(const Poly &p, const GL2PSvertex &a, const GL2PSvertex &b, bool left);
// Whether convex polygon `p` lies wholly inside the union of the convex
// polygons `cover` (x, y only): the part of `p` outside the first of them
// that it overlaps, cut into convex pieces along that one's edges, must lie
// inside the union of the others. Slivers of less than a hundredth of a
// pixel count as covered; past four faces deep the answer is no.
bool Covered(const Poly &p, const std::vector<Poly> &cover, int depth = 0);
// The colour of polygon `p` at (x, y): interpolated over the fan triangle
// that holds the point, the mean colour when none does.
void ColourAt(const Poly &p, float x, float y, float *rgba);
// `over` (with its opacity) painted on what `under` shows at each vertex.
void BlendOver(Poly &piece, const Poly &under);
// The part of segment a b inside convex polygon `clip`; false when none.
bool ClipSegment(GL2PSvertex &a, GL2PSvertex &b, const Poly &clip);

}  // namespace page
