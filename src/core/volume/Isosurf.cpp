/*
 * Keeps a surface's vertices, triangles and per-level index ranges, and answers range queries by
 * clipping the recorded ranges to the rows stored at that moment.
 */
#include "core/volume/Isosurf.h"

Isosurf::Isosurf() : vertices_(3), normals_(3), triangles_(3), colours_(4) {}

// A copy starts empty: nothing is taken from the source, neither geometry nor level ranges.
Isosurf::Isosurf(const Isosurf &) : Isosurf() {}

void Isosurf::Clear() {
  vertices_.clear();
  normals_.clear();
  triangles_.clear();
  colours_.clear();
  values_.clear();
  texCoords_.clear();
  levelRanges_.clear();
}

// Clips [first, end) to [0, rows): a range recorded for a longer store never
// reaches past the end of this one.
static bool ClipRange(int first, int end, unsigned long rows, int &outFirst, int &outEnd) {
  long lo = first < 0 ? 0 : first;
  long hi = end < 0 ? 0 : end;
  // With 10 rows, a recorded [4, 15) becomes [4, 10), and [12, 15) becomes the empty [10, 10).
  if ((unsigned long)lo > rows) lo = (long)rows;
  if ((unsigned long)hi > rows) hi = (long)rows;
  if (hi < lo) hi = lo;
  outFirst = (int)lo;
  outEnd = (int)hi;
  return true;
}

bool Isosurf::VertexRange(unsigned long level, int side, int &first, int &end) const {
  // Zeroed first, so an unknown level or side yields an empty range along with false.
  first = end = 0;
  if (level >= levelRanges_.size() || side < 0 || side > 1) return false;
  const LevelRange &r = levelRanges_[level];
  return ClipRange(r.firstVertex_[side], r.endVertex_[side], vertices_.rows(), first, end);
}

bool Isosurf::TriangleRange(unsigned long level, int side, int &first, int &end) const {
  first = end = 0;
  if (level >= levelRanges_.size() || side < 0 || side > 1) return false;
  const LevelRange &r = levelRanges_[level];
  return ClipRange(r.firstTriangle_[side], r.endTriangle_[side], triangles_.rows(), first, end);
}
