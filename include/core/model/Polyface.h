// One face of a coordination polyhedron.
#pragma once

#include <vector>

#include "base/Object.h"

class Polyface : public Object {
 public:
  // Takes over the caller's vertex list (left empty) and keeps the outward
  // normal in single precision.
  Polyface(std::vector<int> &vertices, const double *normal);
  ~Polyface() override {}

  float normal_[3];           // outward normal
  std::vector<int> vertices_; // vertex atoms (indices into the phase's atoms), drawing order
  float depth_;               // depth key of the back-to-front sort
};
