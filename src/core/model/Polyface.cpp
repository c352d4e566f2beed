#include "core/model/Polyface.h"

Polyface::Polyface(std::vector<int> &vertices, const double *normal) : depth_(0.0f) {
  vertices_.swap(vertices);
  vertices.clear();
  for (int i = 0; i < 3; i++) normal_[i] = (float)normal[i];
}
