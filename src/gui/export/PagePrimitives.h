// Writing the faces, lines and points of a vector picture as gl2ps
// primitives: positions to a tenth of a pixel, faces as triangle fans (in
// one colour when flat, cut finer where their colours differ much), lines
// in the form pdftoppm paints as the screen does.
#pragma once

#include <gl2ps.h>

#include "PagePolygons.h"
#include "gui/export/VectorPicture.h"

namespace page {

// Positions to a tenth of a pixel: shorter numbers in the file, and a
// vertex that faces share stays shared.
float Tenth(float x);
// A captured vertex on the page at depth z.
GL2PSvertex ToGl2ps(const PictureVertex &v, float z);

// How lines are written for PDF (`forPdf`). The view blends each line it
// draws on its own (an edge that two faces draw comes out darker than one
// drawn once, and so does the joint of two lines), while gl2ps strokes the
// lines of one width and colour that follow each other as one path, which
// pdftoppm paints once where it overlaps itself: every other line is
// written a hair wider (the file gives both the same width), so that each
// is stroked on its own. A line along an axis has one end moved a hundredth
// of a pixel across it: pdftoppm snaps the edges of such strokes to whole
// pixels, whatever the file asks, and smooths the others as the screen
// does, two half-dark pixels for a line between them rather than one dark
// one beside a light one. (Ghostscript, stroking each line on its own,
// comes out farther from the screen: PostScript keeps gl2ps's paths.)
// pdftoppm's smoothing counts every sample column (a quarter of a pixel)
// that the edge of a stroke touches, so that a stroke comes out wider than
// it is by up to a column at each edge: a line exactly one pixel wide on a
// pixel's centre tints the next pixel as well. Lines are written a tenth of
// a pixel narrower for PDF, which of the widths tried brings them nearest
// the screen's.
const float kPdfStrokeNarrower = 0.1f;
struct LineWriting {
  bool forPdf = false;
  long written = 0;
};

// Writes `p` as a point, a line or the triangles of a face (flat: in the
// mean colour of each triangle; `shortColours`: colours to a thousandth).
// A line is written `width` pixels wide (points as one pixel: the view
// draws none larger); one whose ends differ in colour is written as pieces
// of one colour each, shaded from the one end's colour to the other's as
// the screen draws it. Returns the primitives written.
long Emit(Poly p, bool flat, float width, bool shortColours, LineWriting &lines);

}  // namespace page
