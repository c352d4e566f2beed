#include "OutlineShifts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace page {

namespace {

// An edge from one place to another; a vertex's place with its depth.
using PlacePair = std::pair<uint64_t, uint64_t>;
struct PlacePairHash {
  size_t operator()(const PlacePair &e) const {
    return std::hash<uint64_t>()(e.first * 0x9E3779B97F4A7C15ull ^ e.second);
  }
};

// Calls f(a, b) for each edge of face `p` as the face runs along it,
// counter-clockwise on the page; nothing for a face without area.
template <typename F>
void ForEachEdge(const Poly &p, F &&f) {
  const double twice = TwiceArea(p);
  if (!(std::fabs(twice) > 1e-9)) return;
  for (size_t k = 0; k < p.size(); k++) {
    const GL2PSvertex &a = p[k], &b = p[(k + 1) % p.size()];
    if (twice > 0) f(a, b);
    else f(b, a);
  }
}

// The faces joined into surfaces (a union-find over their indices).
class Surfaces {
 public:
  explicit Surfaces(size_t faces) : parent_(faces) {
    for (size_t i = 0; i < faces; i++) parent_[i] = static_cast<int>(i);
  }
  int Root(int i) {
    while (parent_[static_cast<size_t>(i)] != i)
      i = parent_[static_cast<size_t>(i)] = parent_[static_cast<size_t>(parent_[static_cast<size_t>(i)])];
    return i;
  }
  void Join(int a, int b) {
    const int r = Root(a), q = Root(b);
    if (r != q) parent_[static_cast<size_t>(r)] = q;
  }

 private:
  std::vector<int> parent_;
};

using EdgeRuns = std::unordered_map<PlacePair, int, PlacePairHash>;

// The face first seen running along each edge.
EdgeRuns FirstRuns(const std::vector<Poly> &faces) {
  EdgeRuns runs;
  for (size_t i = 0; i < faces.size(); i++)
    ForEachEdge(faces[i], [&](const GL2PSvertex &a, const GL2PSvertex &b) {
      runs.emplace(PlacePair(PlaceKey(a), PlaceKey(b)), static_cast<int>(i));
    });
  return runs;
}

// Faces that share a vertex, at the same place and depth, are one surface
// (the thin faces along a ball's rim, whose edges are too short to match);
// faces that only meet at a place on the page (the ball at a polyhedron's
// corner and the polyhedron) are not.
void JoinAtSharedVertices(const std::vector<Poly> &faces, Surfaces &surfaces) {
  std::unordered_map<PlacePair, int, PlacePairHash> vertexFace;
  for (size_t i = 0; i < faces.size(); i++)
    for (const GL2PSvertex &v : faces[i]) {
      uint32_t depth;
      std::memcpy(&depth, &v.xyz[2], sizeof depth);
      const auto found = vertexFace.emplace(PlacePair(PlaceKey(v), depth), static_cast<int>(i));
      if (!found.second) surfaces.Join(static_cast<int>(i), found.first->second);
    }
}

struct OutlineEdge {
  double ax, ay, bx, by;  // ends
  double nx, ny;          // inward unit normal
  double move;
  int face;
};

// The edges on an outline, each with how far it moves in; `farthest` the
// largest move. Faces joined by an edge they run along in opposite senses
// are joined into one surface, and that edge lies on no outline.
std::vector<OutlineEdge> OutlineEdges(const std::vector<Poly> &faces, const EdgeRuns &runs,
                                      float inset, bool alongAxes, Surfaces &surfaces,
                                      double &farthest) {
  std::vector<OutlineEdge> outline;
  farthest = 0;
  for (size_t i = 0; i < faces.size(); i++)
    ForEachEdge(faces[i], [&](const GL2PSvertex &a, const GL2PSvertex &b) {
      const uint64_t ka = PlaceKey(a), kb = PlaceKey(b);
      if (ka == kb) return;
      const auto back = runs.find(PlacePair(kb, ka));
      if (back != runs.end()) {
        surfaces.Join(static_cast<int>(i), back->second);
        return;
      }
      const double dx = b.xyz[0] - a.xyz[0], dy = b.xyz[1] - a.xyz[1];
      const double length = std::sqrt(dx * dx + dy * dy);
      if (!(length > 1e-6)) return;
      // Counter-clockwise, the inside lies to the left.
      const double move = alongAxes ? inset * (std::fabs(dx) + std::fabs(dy)) / length : inset;
      outline.push_back({a.xyz[0], a.xyz[1], b.xyz[0], b.xyz[1], -dy / length, dx / length, move,
                         static_cast<int>(i)});
      farthest = std::max(farthest, move);
    });
  return outline;
}

// The outline edges by the cells of a grid their reach touches.
class EdgeGrid {
 public:
  EdgeGrid(const std::vector<OutlineEdge> &outline, double farthest)
      : cell_(std::max(2.0, 2.0 * farthest)) {
    for (size_t e = 0; e < outline.size(); e++) {
      const OutlineEdge &g = outline[e];
      const double reach = 2.0 * g.move + 0.01;
      const double x0 = std::floor((std::min(g.ax, g.bx) - reach) / cell_);
      const double x1 = std::floor((std::max(g.ax, g.bx) + reach) / cell_);
      const double y0 = std::floor((std::min(g.ay, g.by) - reach) / cell_);
      const double y1 = std::floor((std::max(g.ay, g.by) + reach) / cell_);
      if ((x1 - x0 + 1) * (y1 - y0 + 1) > 4096) continue;  // an edge across the page: not moved
      for (double x = x0; x <= x1; x++)
        for (double y = y0; y <= y1; y++)
          cells_[CellOf((x + 0.5) * cell_, (y + 0.5) * cell_)].push_back(static_cast<int>(e));
    }
  }
  // The edges whose reach touches the cell of (x, y); null when none.
  const std::vector<int> *At(double x, double y) const {
    const auto found = cells_.find(CellOf(x, y));
    return found == cells_.end() ? nullptr : &found->second;
  }

 private:
  uint64_t CellOf(double x, double y) const {
    const auto cx = static_cast<uint32_t>(static_cast<int32_t>(std::floor(x / cell_)));
    const auto cy = static_cast<uint32_t>(static_cast<int32_t>(std::floor(y / cell_)));
    return (static_cast<uint64_t>(cx) << 32) | cy;
  }
  double cell_;
  std::unordered_map<uint64_t, std::vector<int>> cells_;
};

// An outline edge near a vertex: its inward normal, how far inside it the
// vertex lies and how far the edge moves.
struct Near {
  double nx, ny, inside, move;
};

// What an outline edge still needs of a vertex: to move `lack` along the
// edge's inward normal.
struct Need {
  double nx, ny, lack, move;
};

// What the outline edges of one surface within reach ask of one vertex.
struct VertexNeeds {
  Need most, second;       // the one needing most, and another at the widest angle to it
  double sumX, sumY;       // the sum of the normals of those that need anything
  int count;               // how many need anything
  std::vector<Near> near;  // the edges within twice their move
};

void GatherNeeds(const GL2PSvertex &v, int surface, const std::vector<int> &edges,
                 const std::vector<OutlineEdge> &outline, Surfaces &surfaces, VertexNeeds &needs) {
  Need &most = needs.most, &second = needs.second;
  most = second = Need{0, 0, 0, 0};
  needs.sumX = needs.sumY = 0;
  needs.count = 0;
  needs.near.clear();
  for (int e : edges) {
    const OutlineEdge &g = outline[static_cast<size_t>(e)];
    if (surfaces.Root(g.face) != surface) continue;
    const double ex = g.bx - g.ax, ey = g.by - g.ay;
    const double t = ((v.xyz[0] - g.ax) * ex + (v.xyz[1] - g.ay) * ey) / (ex * ex + ey * ey);
    if (t < -1e-3 || t > 1 + 1e-3) continue;
    const double inside = (v.xyz[0] - g.ax) * g.nx + (v.xyz[1] - g.ay) * g.ny;
    if (inside < -0.01) continue;  // beyond the edge: another part of the surface
    if (inside < 2.0 * g.move + 0.01) needs.near.push_back({g.nx, g.ny, inside, g.move});
    const double lack = g.move - inside;
    if (!(lack > 1e-4)) continue;
    needs.sumX += g.nx;
    needs.sumY += g.ny;
    needs.count++;
    const Need n{g.nx, g.ny, lack, g.move};
    if (lack > most.lack) {
      // The one needing most so far; keep the other at the widest angle.
      if (most.lack > 0 && (second.lack <= 0 || most.nx * n.nx + most.ny * n.ny < second.nx * n.nx + second.ny * n.ny))
        second = most;
      most = n;
    } else if (second.lack <= 0 || n.nx * most.nx + n.ny * most.ny < second.nx * most.nx + second.ny * most.ny) {
      second = n;
    }
  }
}

// A part of a surface narrower than its two facing outline edges move in
// together (a stick under two pixels across): moving both sides in by
// their full amount would pass them over each other, and the renderer
// paints every pixel the crossed face touches, wider than the stick. Such
// a part is squeezed towards its middle instead, to a fifth of a pixel
// across, each vertex kept where it lies between the two sides; an edge
// across the stick's direction (its end) still moves in by what the
// vertex lacks from it. `near` holds the outline edges near the vertex
// with how far inside each the vertex lies; false when no two of them
// face each other that closely.
bool SqueezeThin(const std::vector<Near> &near, std::pair<float, float> &shift) {
  const double kLeft = 0.2;  // pixels across a squeezed part
  const Near *own = nullptr, *other = nullptr;
  for (const Near &a : near)
    for (const Near &b : near)
      if (a.nx * b.nx + a.ny * b.ny < -0.5 && a.inside <= b.inside &&
          (!own || a.inside + b.inside < own->inside + other->inside)) {
        own = &a;
        other = &b;
      }
  if (!own) return false;
  const double across = own->inside + other->inside;
  if (!(across < own->move + other->move)) return false;
  const double squeeze = std::min(std::min(own->move, other->move), 0.5 * (across - kLeft));
  double sx = 0, sy = 0;
  if (squeeze > 0 && across > 1e-6) {
    const double moved = squeeze + own->inside * (across - 2.0 * squeeze) / across - own->inside;
    sx = own->nx * moved;
    sy = own->ny * moved;
  }
  const Near *end = nullptr;
  for (const Near &c : near)
    if (std::fabs(c.nx * own->nx + c.ny * own->ny) < 0.5 && c.move - c.inside > 1e-4 &&
        (!end || c.move - c.inside > end->move - end->inside))
      end = &c;
  if (end) {
    sx += end->nx * (end->move - end->inside);
    sy += end->ny * (end->move - end->inside);
  }
  shift = {static_cast<float>(sx), static_cast<float>(sy)};
  return true;
}

// The move by what `most` lacks along its normal; with a `second` need at
// an angle, to where both are met, or along their mean where they point
// nearly the same way; at most twice as far as the farther of their edges
// moves.
Shifts::Move MoveToMeet(const Need &most, const Need &second) {
  double sx = most.nx * most.lack, sy = most.ny * most.lack;
  if (second.lack > 0) {
    const double det = most.nx * second.ny - most.ny * second.nx;
    const double cosine = most.nx * second.nx + most.ny * second.ny;
    if (std::fabs(det) > 0.05) {
      // Where both are met: x . most = most.lack, x . second = second.lack.
      sx = (most.lack * second.ny - most.ny * second.lack) / det;
      sy = (most.nx * second.lack - most.lack * second.nx) / det;
    } else if (cosine > 0) {
      // Nearly the same direction (a smooth outline): along their mean.
      const double mx = most.nx + second.nx, my = most.ny + second.ny;
      const double ml = std::sqrt(mx * mx + my * my);
      const double along = most.lack * 2.0 / ml;
      sx = mx / ml * along;
      sy = my / ml * along;
    }
  }
  const double far = std::sqrt(sx * sx + sy * sy), limit = 2.0 * std::max(most.move, second.move);
  if (far > limit) {
    sx *= limit / far;
    sy *= limit / far;
  }
  return {static_cast<float>(sx), static_cast<float>(sy)};
}

}  // namespace

uint64_t PlaceKey(const GL2PSvertex &v) {
  const auto x = static_cast<uint32_t>(static_cast<int32_t>(std::lround(v.xyz[0] * 10.0f)));
  const auto y = static_cast<uint32_t>(static_cast<int32_t>(std::lround(v.xyz[1] * 10.0f)));
  return (static_cast<uint64_t>(x) << 32) | y;
}

Shifts OutlineShifts(const std::vector<Poly> &faces, float inset, bool alongAxes) {
  Shifts shifts;
  if (!(inset > 0.0f)) return shifts;
  const EdgeRuns runs = FirstRuns(faces);
  Surfaces surfaces(faces.size());
  JoinAtSharedVertices(faces, surfaces);
  double farthest;
  const std::vector<OutlineEdge> outline =
      OutlineEdges(faces, runs, inset, alongAxes, surfaces, farthest);
  if (outline.empty()) return shifts;
  {
    std::vector<int> surface(faces.size());
    for (size_t i = 0; i < faces.size(); i++) surface[i] = surfaces.Root(static_cast<int>(i));
    shifts.SetSurfaces(std::move(surface));
  }
  const EdgeGrid grid(outline, farthest);
  VertexNeeds needs;
  // Every vertex of each surface once.
  std::unordered_set<SurfacePlace, SurfacePlaceHash> seen;
  for (size_t i = 0; i < faces.size(); i++)
    for (const GL2PSvertex &v : faces[i]) {
      const uint64_t key = PlaceKey(v);
      const int surface = surfaces.Root(static_cast<int>(i));
      if (!seen.insert({surface, key}).second) continue;
      const std::vector<int> *edges = grid.At(v.xyz[0], v.xyz[1]);
      if (!edges) continue;
      GatherNeeds(v, surface, *edges, outline, surfaces, needs);
      if (needs.count == 0) {
        // A face without area on the page has no outline of its own.
        if (!(std::fabs(TwiceArea(faces[i])) > 1e-9)) shifts.Borrow(surface, key);
        continue;
      }
      const bool sliver = std::sqrt(needs.sumX * needs.sumX + needs.sumY * needs.sumY) < 0.2 * needs.count;
      Shifts::Move squeezed;
      if (alongAxes && !sliver && SqueezeThin(needs.near, squeezed))
        shifts.Set(surface, key, squeezed);
      else if (sliver)  // a spike or a thin sliver
        shifts.Borrow(surface, key);
      else
        shifts.Set(surface, key, MoveToMeet(needs.most, needs.second));
    }
  return shifts;
}

}  // namespace page
