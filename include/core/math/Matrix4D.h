// 4 x 4 homogeneous transforms with inline storage: symmetry operators in
// fractional coordinates, cell transformations and the view rotation.
//
// The matrix acts on columns (x, y, z, 1): the upper-left 3 x 3 block is the
// linear part, the last column the translation, and the bottom-right element
// is 1 or, for a magnetic operator, the time-reversal sign +1 or -1.
// Rotation angles are in radians.
//
// Translate, Scale, Rotate, RotateX/Y/Z and Mult multiply on the left: the new
// operation acts after the transform already held. Only MultR multiplies on
// the right.
#pragma once

#include <cstddef>

#include "base/MatrixD.h"

class Matrix4D : public MatrixD {
 public:
  // Identity.
  Matrix4D();
  // The 16 values in storage (column-major) order.
  explicit Matrix4D(const double *v);
  Matrix4D(const Matrix4D &a);
  Matrix4D &operator=(const Matrix4D &a);
  ~Matrix4D() override {}

  Matrix4D *Clone(unsigned flags) override;

  // Operators are made and released by the hundred (the list of a group,
  // its products and copies): each thread keeps up to a thousand freed
  // matrices for the next ones instead of handing them back to the heap.
  static void *operator new(std::size_t size);
  static void operator delete(void *p, std::size_t size);

  using MatrixD::Initialize;
  // Identity (copies E).
  void Initialize();
  // The 16 values in storage order.
  void Initialize(const double *v);
  // Identity with the row-major 3 x 3 array a as the linear part.
  void Initialize(const double (*a)[3]);

  // out = linear part * in + translation, summed in double and stored as
  // float; the bottom row is not used (no perspective division), so the
  // time-reversal sign of a magnetic operator does not affect positions.
  void Transform(const float *in, float *out) const;
  void Transform(float *v) const;

  void Translate(double tx, double ty, double tz);
  void Scale(double sx, double sy, double sz);
  // Rotation by angle about the axis (x, y, z), which callers pass as a unit
  // vector; counter-clockwise seen from the tip of the axis for a positive
  // angle. The translation column turns with the rest.
  void Rotate(double angle, double x, double y, double z);
  void RotateX(double angle);
  void RotateY(double angle);
  void RotateZ(double angle);
  // M := B * M, b holding 16 values in storage order.
  void Mult(const double *b);
  // M := M * B.
  void MultR(const double *b);
  // Compares with 16 values in storage order: 2 when an element of columns
  // 0 to 2 differs by 1e-6 or more, else 1 when one of column 3 (the
  // translation and the corner) does, else 0. NaN counts as different.
  int Compare(const double *v) const;

  // ---- view orientation (defined with the scene's orientation code)
  // Sets this matrix to the rotation that turns the direction z (projection)
  // into the frame's z axis (towards the viewer) and y (upward) into its y
  // axis: rows 0 to 2 of the 3 x 3 block are y x z, y and z, with y first
  // made perpendicular to z. With mode 0, z = M1 * projection and
  // y = M2^T * upward; with any other mode z = M1^T * projection and
  // y = M2 * upward. M1 and M2 must be 3 x 3. So (c2o, o2c, 0) takes a direction [uvw] and the normal of a
  // plane (hkl); (o2c, c2o, 1) a plane normal and a direction; identities
  // take Cartesian vectors. An upward direction parallel to the projection
  // is replaced by a frame axis; degenerate input (a zero vector) leaves
  // the identity.
  void SetOrientationMatrix(double *projection, double *upward, MatrixD &M1, MatrixD &M2,
                            int mode);

  static const double E[16];

  double m[16];
};
