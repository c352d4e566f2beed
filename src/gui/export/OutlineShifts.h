// Moving the outlines of a vector picture's surfaces in, for renderers that
// paint every pixel a face touches (OutlineShifts), and the moves found for
// each vertex of each surface (Shifts).
#pragma once

#include <gl2ps.h>

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "PagePolygons.h"

namespace page {

// A vertex's place in the file (to a tenth of a pixel, as written).
uint64_t PlaceKey(const GL2PSvertex &v);

// A vertex's place on one surface.
using SurfacePlace = std::pair<int, uint64_t>;
struct SurfacePlaceHash {
  size_t operator()(const SurfacePlace &k) const {
    return std::hash<uint64_t>()(k.second * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(k.first));
  }
};

// The moves of the vertices on the surfaces' outlines, by surface and place.
class Shifts {
 public:
  using Move = std::pair<float, float>;
  bool empty() const { return moves_.empty(); }
  // The move of face `face`'s vertex at `place`, null when it stays.
  const Move *Find(int face, uint64_t place) const {
    if (face < 0 || static_cast<size_t>(face) >= surface_.size()) return nullptr;
    const SurfacePlace key{surface_[static_cast<size_t>(face)], place};
    const auto found = moves_.find(key);
    if (found != moves_.end()) return &found->second;
    if (!borrowing_.count(key)) return nullptr;
    const auto other = anyMove_.find(place);
    return other == anyMove_.end() ? nullptr : &other->second;
  }
  void SetSurfaces(std::vector<int> surface) { surface_ = std::move(surface); }
  void Set(int surface, uint64_t place, Move move) {
    moves_[{surface, place}] = move;
    anyMove_.emplace(place, move);
  }
  // A vertex of a surface that cannot tell its own move (a sliver, whose
  // edges face each other, or a face without area: the rim of a ball hidden
  // behind another just as large) moves as another surface moves its place.
  void Borrow(int surface, uint64_t place) { borrowing_.insert({surface, place}); }

 private:
  std::vector<int> surface_;  // of each face
  std::unordered_map<SurfacePlace, Move, SurfacePlaceHash> moves_;
  std::unordered_set<SurfacePlace, SurfacePlaceHash> borrowing_;
  std::unordered_map<uint64_t, Move> anyMove_;  // the first move found at each place
};

// How far each vertex is moved in, so that a renderer that paints every
// pixel a face touches paints the pixels whose centres it covers, as the
// screen does. An edge lies on an outline unless another face of the
// picture runs along it the other way round (the neighbour on the same
// surface). Each outline edge moves `inset` pixels in, or with `alongAxes`
// inset times the sum of the magnitudes of its normal's components: a
// pixel touched by a face reaches half a pixel past it along each axis,
// which is 0.5 across an edge along an axis and 0.71 across one at 45
// degrees. Every vertex of the surface that would then lie outside, on the
// outline or within that reach of it (the thin faces along a ball's rim, a
// thin stick's inner faces), moves to where the moved edges leave it: by
// what it lacks from the one edge that needs most, and where a second one
// at an angle needs more too, to where both are met; at most twice as far
// as the edges move. A spike or a thin sliver between outline edges that
// face each other is left alone. With `alongAxes` (PDF, whose meshes
// pdftoppm paints that way) a part narrower than its two sides move in
// together is also squeezed instead (SqueezeThin). Faces that share a vertex
// keep sharing it, so no gap opens inside a surface. Each surface moves
// its own vertices: where surfaces meet at a point (a ball at the corner of
// a polyhedron, the near and far faces of the polyhedron at its outline),
// each moves the point as its own outline needs.
Shifts OutlineShifts(const std::vector<Poly> &faces, float inset, bool alongAxes);

}  // namespace page
