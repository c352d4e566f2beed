// The order of a polyhedron face's vertices: the points inside a merged face
// dropped, the rest counter-clockwise about the face normal. Used by
// HullBuilder.cpp for every face it finds; SortVertices2 of Polyhedra.h is
// the same sort on one face.
#pragma once

#include <cmath>
#include <vector>

#include "base/Vector.h"
#include "core/model/Polyhedron.h"
#include "core/model/XAtom.h"

namespace polyhedra {

// One vertex of a face as the sort sees it: its atom, its vertex number
// (-1 when it has none) and its position (null for an atom outside the list).
struct FaceVertex {
  int atom;
  int number;
  const float *p;
};

// The angle of a face vertex about the face's centroid, sign x acos(c) with
// c the cosine clamped to [-1, 1], kept as its two parts: the sort compares
// cosines and takes the arc cosine only where two angles are too close for
// that.
struct AngleKey {
  double sign;  // +1 or -1
  double c;
  double Value() const { return sign * std::acos(c); }
};

// Working lists of the vertex sort, kept from face to face.
struct SortScratch {
  std::vector<FaceVertex> vertex;
  std::vector<int> count;
  std::vector<AngleKey> angle;
};

// SortVertices2 on the face's vertices as given in scratch.vertex (parallel
// to face.vertices_).
void SortFaceVertices(Polyface &face, const int *table, int F, int faceCount,
                      SortScratch &scratch);

// Float difference of two positions, widened to double.
inline void Diff(const float *p, const float *q, double *out) {
  out[0] = static_cast<double>(p[0] - q[0]);
  out[1] = static_cast<double>(p[1] - q[1]);
  out[2] = static_cast<double>(p[2] - q[2]);
}

}  // namespace polyhedra
