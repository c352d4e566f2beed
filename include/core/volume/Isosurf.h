// The scene's store of isosurface triangles: every surface of every level and
// phase, drawn in one pass.
#pragma once

#include <vector>

#include "base/Object.h"
#include "base/Vector.h"

// Six tables whose rows run in parallel: vertex row i has normal row i,
// colour row i, value i and texture coordinate i. Positions are in the
// drawing frame (angstrom). The triangle order is the drawing order, which the
// depth sort rewrites.
class Isosurf : public Object {
 public:
  // An empty store.
  Isosurf();
  // Also an empty store: the geometry belongs to the scene build that made
  // it, and the next build of the copy fills it.
  Isosurf(const Isosurf &src);
  ~Isosurf() override {}

  // Empties every table and the level ranges; the row widths stay.
  void Clear();

  // The rows that one level added to the store, [0] for its positive
  // surface, [1] for its negative one; first == end when that side built
  // nothing. Entry k belongs to level k of the style the store was built
  // from.
  struct LevelRange {
    int firstVertex_[2];
    int endVertex_[2];
    int firstTriangle_[2];
    int endTriangle_[2];
  };

  // The vertex rows [first, end) of `side` (0 positive, 1 negative) of level
  // `level`, held inside the vertex table. False, with first = end = 0, when
  // the last build recorded no such level (a style edited since, or a store
  // shared with an undo entry whose style has other levels).
  bool VertexRange(unsigned long level, int side, int &first, int &end) const;
  // The same for the triangle rows.
  // Used by the tests only: the drawing walks the vertex ranges.
  bool TriangleRange(unsigned long level, int side, int &first, int &end) const;

  ArrVector<float> vertices_;          // x, y, z per vertex
  ArrVector<float> normals_;           // one normal per vertex
  ArrVector<int> triangles_;           // three vertex rows per triangle
  ArrVector<unsigned char> colours_;   // red, green, blue, alpha per vertex
  std::vector<float> values_;          // colouring value of each vertex
  std::vector<float> texCoords_;       // 1-D texture coordinate of each vertex
  // One entry per level of the last build. The ranges live with the tables
  // they index rather than in the shared IsoLevel objects, so a build of one
  // scene can never leave another scene's store with ranges beyond its end.
  std::vector<LevelRange> levelRanges_;
};

