/*
 * Builds a crystal face from a plane and the colour and flags of its form, and measures the area
 * of its polygon once the corners are filled in.
 */
#include "core/model/Face.h"

#include <cmath>

#include "base/Vec3.h"
#include "core/model/Form.h"

Face::Face(int id, const double *plane, const Form &form)
    : id_(id), depth_(0.0), vertices_(3), edges_(3) {
  hkl_[0] = plane[0];
  hkl_[1] = plane[1];
  hkl_[2] = plane[2];
  w_ = plane[3];
  for (int i = 0; i < 4; i++) colour_[i] = form.colour_[i];
  flags_ = form.flags_;
}

CloneableObj *Face::Clone(unsigned) { return new Face(*this); }

double Face::CalcArea() const {
  unsigned long n = vertices_.rows();
  if (n < 3 || vertices_.width_ != 3) return 0.0;
  const float *v0 = vertices_.row(0);
  double sum = 0.0;
  // Fans triangles out from corner 0, so the corners must run in order round a convex outline.
  // Each cross product is twice a triangle: a unit square sums to 2 and returns 1.
  for (unsigned long d = 2; d < n; d++) {
    const float *a = vertices_.row(d - 1);
    const float *b = vertices_.row(d);
    // The differences are formed in single precision, like the corners.
    double u[3], v[3];
    for (int k = 0; k < 3; k++) {
      u[k] = (double)(float)(a[k] - v0[k]);
      v[k] = (double)(float)(b[k] - v0[k]);
    }
    double w[3];
    Cross3(u, v, w);
    sum += Length3(w);
  }
  return 0.5 * sum;
}
