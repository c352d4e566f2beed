// One face polygon of the crystal shape.
#pragma once

#include "base/Vector.h"
#include "core/model/HKLPlane.h"

class Form;

class Face : public HKLPlane {
 public:
  // A face on the plane (plane[0..2], plane[3]) = (h, k, l, D) of a form;
  // colour and flags come from the form.
  Face(int id, const double *plane, const Form &form);
  Face(const Face &src) = default;
  ~Face() override {}
  CloneableObj *Clone(unsigned flags) override;

  // Area of the polygon in the units of its corners (square angstrom in the
  // drawing frame): a fan from the first corner, exact for convex polygons.
  double CalcArea() const;

  int id_;                   // form index * number of phases + phase index
  double depth_;             // depth key of the back-to-front sort
  ArrVector<float> vertices_;  // corners in order, three floats a row
  // Pairs of points: the face's edges and its intersection lines with faces of
  // other phases.
  ArrVector<float> edges_;
};
