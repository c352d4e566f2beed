// Planes and directions of a lattice between Cartesian and fractional terms,
// on the two matrices of a cell (UnitCell: Cartesian = c2o * fractional,
// fractional = o2c * Cartesian; only their upper-left 3 x 3 blocks are
// read): the reciprocal vector and 1/d of a plane, the plane normal to a
// Cartesian direction, and directions in a plane in fractional components.
#pragma once

class MatrixD;
class Matrix4D;

// The Cartesian reciprocal-lattice vector of the plane (h k l), g = o2c^T
// (h, k, l) = h a* + k b* + l c*, into `g`; returns its length, 1/d in
// 1/angstrom. The indices need not be whole numbers. A matrix smaller than
// 3 x 3 gives the zero vector and 0.
double ReciprocalVector(const MatrixD &o2c, const double *hkl, double *g);

// The indices of the plane normal to the Cartesian direction n, (a.n, b.n,
// c.n) = c2o^T n, scaled to unit length as three numbers (whole numbers
// only up to a factor, and only for a direction of the reciprocal lattice).
void PlaneIndicesNormalTo(const MatrixD &c2o, const double *n, double *hkl);

// The fractional components o2c v of the Cartesian vector v, scaled to unit
// length as three numbers: a direction, not a lattice vector.
void UnitFractionalDirection(const MatrixD &o2c, const double *v, double *uvw);

// Two directions in the plane (h k l), as UnitFractionalDirection gives
// them: the plane seen along its normal g, v1 upward and v2 to the right
// (rows 1 and 0 of Matrix4D::SetOrientationMatrix(hkl, (0, 0, 1), o2c, c2o,
// 1)). Upward is the c axis projected on the plane, turned over when c.g
// is negative (c in the plane is kept as it is); with c along the normal,
// the Cartesian y axis.
void PlaneInPlaneVectors(const MatrixD &c2o, const MatrixD &o2c, const double *hkl, double *v1,
                         double *v2);

// The plane facing the viewer of a view rotation whose rows are the
// Cartesian directions to the right, upward and towards the viewer (the
// scene's view_): its indices as PlaneIndicesNormalTo gives them for the
// third row, and the first two rows as UnitFractionalDirection, v1 to the
// right and v2 upward.
void ViewPlane(const Matrix4D &view, const MatrixD &c2o, const MatrixD &o2c, double *hkl,
               double *v1, double *v2);
