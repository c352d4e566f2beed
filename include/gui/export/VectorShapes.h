// Balls and bond cylinders divided for their own size in a vector picture.
//
// The view draws every plain ball (and bond) from one shape list, divided as
// finely as the largest of them needs. In a vector file each triangle costs
// some hundred bytes, so the export draws the plain balls and bonds that the
// lists hand to the context's shape batch itself, each divided for the size
// it has in the picture: its outline within a third of a pixel of the round,
// its shading in steps of about 17 degrees of the surface (a face is written
// in one colour where the format has no smooth shading), vertices no closer
// than two pixels, and never finer than the style's division.
#pragma once

class GLContext;
class Scene;

// The pixels per model unit of the current projection and viewport at the
// scene's zoom (in perspective at the near plane, the largest any object
// can have).
double PicturePixelsPerUnit(const Scene &scene, const GLContext &ctx);

// Sides around a round outline of `radius` pixels, and rows from the rim
// of a ball to its pole, for a vector picture; at most `styleSides` and
// `styleRows`.
int PictureSides(double radius, int styleSides);
int PictureRows(double radius, int styleRows);
// Sides around an outline (a ball's rim, a bond) of `radius` pixels: the
// outline within a twentieth of a pixel of the round, at most `styleSides`
// (and never fewer than PictureSides).
int PictureOutlineSides(double radius, int styleSides);

// The part of a bond that can be seen between the balls at its ends, whose
// inner radii are `startBall` and `endBall` (0 for no ball), for a bond of
// `radius` that runs `parts` times `unit` from the centre of the first
// ball to that of the second: [from, to] in units from the first centre.
// The rest lies inside the balls, where it cannot be seen; left in, the
// long faces of a bond that run from behind the front of a ball to beyond
// its rim meet the ball's faces in front of them at one place and behind
// them at another, and no order of painting shows both. False when nothing
// of the bond can be seen.
bool VisibleSpan(double startBall, double endBall, double radius, double unit, double parts,
                 double &from, double &to);

// Compiles the context's list pieces that draw the shape batch's balls and
// bonds (those from atomBatchPiece_ and bondBatchPiece_ on) again, with each
// ball and bond divided for its own size. The caller compiles the lists
// once more after the capture (SetDisplayList).
// With `fineOutlines` the balls' rims and the bonds are divided as
// PictureOutlineSides asks.
void CompileBatchForPicture(const Scene &scene, GLContext &ctx, bool fineOutlines = false);
