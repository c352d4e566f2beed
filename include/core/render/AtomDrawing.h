// Atoms of one phase as drawn into the atom list: spheres, occupancy
// sectors, displacement ellipsoids and the vectors on atoms.
#pragma once

class AtomArrow;
class Crystal;
class GLContext;
class MatrixD;
class ShapeBatch;
class XStyle;

// Draws the phase's atoms by the style's model kind, atom i named base + i +
// 1, and records their balls into the context's light picture. Returns the
// number of atoms of the phase, also when nothing is drawn. The float is
// not used. With `batch`, a lit and unselected ball with nothing else drawn
// on it (no rings, sectors, ellipsoid, dots or vectors) goes into the batch
// instead of the list.
unsigned long CreateAtomList(Crystal &phase, GLContext &ctx, XStyle &style, float unused,
                             unsigned long base, ShapeBatch *batch = nullptr);

// Rebuilds phase.ellipsoids_: one 4 x 4 matrix per atom, atoms of one site
// and operator sharing one. M(3,3) = 0: no ellipsoid (drawn as a sphere);
// a non-zero M(k,3), k < 3: axis k has a non-positive eigenvalue (drawn as a
// cube); else the upper 3 x 3 block maps the unit sphere onto the ellipsoid
// of one standard deviation in the drawing frame.
void Make_thermal_ellipse_matrix(Crystal &phase, XStyle &style);

// The occupancy sectors of the chain of sites sharing one position,
// starting at `site` (`slices` sectors in all, the vacancy white). The
// float and the third int are not used.
void drawVacancy(Crystal &phase, float unused, int slices, int unused2, unsigned long site);

// One vector of an atom: R the operator that made the atom (4 x 4), C the
// fractional-to-drawing-frame matrix (at least 3 x 3), `scale` the style's
// vector scale and r the atom's drawn radius.
void DrawAtomArrow(const AtomArrow &arrow, const MatrixD &R, const MatrixD &C, float scale,
                   float r);

// Radius of the sphere inside which a three-dimensional standard normal
// variable lies with probability p / 100 (p clamped to 0 .. 100), rounded to
// five decimals; 0 for p = 0 and 5.9503 for p = 100.
float EllipsoidProbabilityRadius(int p);
