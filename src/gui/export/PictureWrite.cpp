#include "gui/export/VectorPicture.h"

#include <gl2ps.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <utility>

// Writing a planned picture into a gl2ps page (VectorPicture.h): faces,
// lines and points as gl2ps primitives in painting order, translucent
// faces painted opaque in the colours they show where the format has no
// opacity.

namespace {

using Poly = std::vector<GL2PSvertex>;

// Positions to a tenth of a pixel: shorter numbers in the file, and a
// vertex that faces share stays shared.
float Tenth(float x) { return static_cast<float>(std::round(static_cast<double>(x) * 10.0) / 10.0); }

GL2PSvertex ToGl2ps(const PictureVertex &v, float z) {
  GL2PSvertex g;
  g.xyz[0] = Tenth(v.x);
  g.xyz[1] = Tenth(v.y);
  g.xyz[2] = z;
  for (int k = 0; k < 4; k++) g.rgba[k] = v.rgba[k];
  return g;
}

// A face written in one colour whose vertices' colours differ by more than
// this (per channel) is cut into four first, as often as twice, while the
// parts stay larger than a few pixels: the screen interpolates the colours
// across a face (a highlight, a dark rim), a file without smooth shading
// shows their mean.
const float kFlatSpread = 48.0f / 255.0f;
const float kFlatSmallest = 3.0f;  // pixels of area

float Spread(const GL2PSvertex *t) {
  float spread = 0;
  for (int m = 0; m < 4; m++) {
    const float lo = std::min({t[0].rgba[m], t[1].rgba[m], t[2].rgba[m]});
    const float hi = std::max({t[0].rgba[m], t[1].rgba[m], t[2].rgba[m]});
    spread = std::max(spread, hi - lo);
  }
  return spread;
}

GL2PSvertex Midpoint(const GL2PSvertex &a, const GL2PSvertex &b) {
  GL2PSvertex m;
  for (int c = 0; c < 3; c++) m.xyz[c] = 0.5f * (a.xyz[c] + b.xyz[c]);
  for (int c = 0; c < 4; c++) m.rgba[c] = 0.5f * (a.rgba[c] + b.rgba[c]);
  return m;
}

// Colours to a thousandth, finer than the 8 bits a channel has: PostScript
// is written with colours as decimal numbers, which take half the room of
// gl2ps's six digits this way.
void ShortenColours(GL2PSvertex *v, size_t n) {
  for (size_t i = 0; i < n; i++)
    for (int m = 0; m < 3; m++) v[i].rgba[m] = std::round(v[i].rgba[m] * 1000.0f) / 1000.0f;
}

// pdftoppm paints a mesh whose colours are all alike another way than a
// shaded one: it rounds the edges to whole pixels rather than painting the
// pixels they touch, which the outlines are moved in for. For PDF a
// triangle in one colour has one corner's colour changed by two in 255 (the
// least that the 8 bits of a mesh's colour keep, however they round), so
// that every face is painted the same way.
void VaryColour(GL2PSvertex *v) {
  const float step = 2.0f / 255.0f;
  for (int m = 0; m < 3; m++) {
    const float lo = std::min({v[0].rgba[m], v[1].rgba[m], v[2].rgba[m]});
    const float hi = std::max({v[0].rgba[m], v[1].rgba[m], v[2].rgba[m]});
    if (hi - lo >= step) return;
  }
  const float others[2] = {std::min(v[1].rgba[0], v[2].rgba[0]), std::max(v[1].rgba[0], v[2].rgba[0])};
  v[0].rgba[0] = others[1] + step <= 1.0f ? others[1] + step : others[0] - step;
}

long EmitTriangle(const GL2PSvertex *t, bool flat, int depth, bool shortColours, bool pdf) {
  const float area = 0.5f * std::fabs((t[1].xyz[0] - t[0].xyz[0]) * (t[2].xyz[1] - t[0].xyz[1]) -
                                      (t[2].xyz[0] - t[0].xyz[0]) * (t[1].xyz[1] - t[0].xyz[1]));
  if (flat && depth < 2 && area > 4 * kFlatSmallest && Spread(t) > kFlatSpread) {
    const GL2PSvertex ab = Midpoint(t[0], t[1]), bc = Midpoint(t[1], t[2]), ca = Midpoint(t[2], t[0]);
    const GL2PSvertex parts[4][3] = {{t[0], ab, ca}, {ab, t[1], bc}, {ca, bc, t[2]}, {ab, bc, ca}};
    long count = 0;
    for (const auto &part : parts) count += EmitTriangle(part, flat, depth + 1, shortColours, pdf);
    return count;
  }
  GL2PSvertex v[3] = {t[0], t[1], t[2]};
  if (flat) {
    for (int m = 0; m < 4; m++) {
      const float mean = (v[0].rgba[m] + v[1].rgba[m] + v[2].rgba[m]) / 3.0f;
      for (auto &x : v) x.rgba[m] = mean;
    }
  }
  if (shortColours) ShortenColours(v, 3);
  if (pdf) VaryColour(v);
  gl2psAddPolyPrimitive(GL2PS_TRIANGLE, 3, v, 0, 0.0f, 0.0f, 0, 0, 1.0f, 0, 0, 0);
  return 1;
}

// How lines are written for PDF (`forPdf`). The view blends each line it
// draws on its own (an edge that two faces draw comes out darker than one
// drawn once, and so does the joint of two lines), while gl2ps strokes the
// lines of one width and colour that follow each other as one path, which
// pdftoppm paints once where it overlaps itself: every other line is
// written a hair wider (the file gives both the same width), so that each
// is stroked on its own. A line along an axis has one end moved a hundredth
// of a pixel across it: pdftoppm snaps the edges of such strokes to whole
// pixels, whatever the file asks, and smooths the others as the screen
// does, two half-dark pixels for a line between them rather than one dark
// one beside a light one. (Ghostscript, stroking each line on its own,
// comes out farther from the screen: PostScript keeps gl2ps's paths.)
// pdftoppm's smoothing counts every sample column (a quarter of a pixel)
// that the edge of a stroke touches, so that a stroke comes out wider than
// it is by up to a column at each edge: a line exactly one pixel wide on a
// pixel's centre tints the next pixel as well. Lines are written a tenth of
// a pixel narrower for PDF, which of the widths tried brings them nearest
// the screen's.
const float kPdfStrokeNarrower = 0.1f;
struct LineWriting {
  bool forPdf = false;
  long written = 0;
};

// A line is written `width` pixels wide (points as one pixel: the view
// draws none larger).
long Emit(Poly p, bool flat, float width, bool shortColours, LineWriting &lines) {
  if (p.size() < 3) {
    if (shortColours) ShortenColours(p.data(), p.size());
    if (p.size() == 2) {
      float w = width;
      if (lines.forPdf) {
        w = std::max(0.5f * width, width - kPdfStrokeNarrower);
        if (std::fabs(p[1].xyz[0] - p[0].xyz[0]) < 1e-3f) p[1].xyz[0] += 0.01f;
        if (std::fabs(p[1].xyz[1] - p[0].xyz[1]) < 1e-3f) p[1].xyz[1] += 0.01f;
        if (lines.written++ % 2) w = std::nextafter(w, 2.0f * w + 1.0f);
      }
      gl2psAddPolyPrimitive(GL2PS_LINE, 2, p.data(), 0, 0.0f, 0.0f, 0, 0, w, 0, 0, 0);
    }
    else if (p.size() == 1)
      gl2psAddPolyPrimitive(GL2PS_POINT, 1, p.data(), 0, 0.0f, 0.0f, 0, 0, 1.0f, 0, 0, 0);
    return 1;
  }
  long count = 0;
  for (size_t k = 1; k + 1 < p.size(); k++) {
    const GL2PSvertex t[3] = {p[0], p[k], p[k + 1]};
    count += EmitTriangle(t, flat, 0, shortColours, lines.forPdf);
  }
  return count;
}

// Pieces of a translucent face over what lies behind it of less than half
// a pixel's area are left out: they lie along the edges of the face or of
// what is behind it, where the face's colour over its own background takes
// their place. Each costs a colour and a triangle in the file, and
// rendered back, such slivers show less of the screen's picture than
// leaving them out (one garnet cell in the polyhedral model: 4.15 MB and
// 4.69 % of the pixels off with pieces down to a tenth of a pixel, 3.6 MB
// and 4.6 % with half a pixel).
const double kSmallestPiece = 0.5;

// Drops the vertices of convex polygon `p` that add nothing to its outline:
// those within a twentieth of a pixel of the one before, and those on the
// straight line between their neighbours (within a hundredth of a pixel),
// as clipping leaves them where an edge of the clip passes through a
// vertex or along an edge of the subject. Each of them would cost a
// triangle of its own when the polygon is written as a fan.
void SimplifyOutline(Poly &p) {
  auto near = [](const GL2PSvertex &a, const GL2PSvertex &b) {
    const double dx = a.xyz[0] - b.xyz[0], dy = a.xyz[1] - b.xyz[1];
    return dx * dx + dy * dy < 0.05 * 0.05;
  };
  bool changed = true;
  while (changed && p.size() >= 3) {
    changed = false;
    for (size_t k = 0; k < p.size() && p.size() >= 3; k++) {
      const GL2PSvertex &a = p[(k + p.size() - 1) % p.size()], &b = p[k], &c = p[(k + 1) % p.size()];
      const double ex = c.xyz[0] - a.xyz[0], ey = c.xyz[1] - a.xyz[1];
      const double cross = ex * (b.xyz[1] - a.xyz[1]) - ey * (b.xyz[0] - a.xyz[0]);
      if (near(a, b) || std::fabs(cross) < 0.01 * std::sqrt(ex * ex + ey * ey)) {
        p.erase(p.begin() + static_cast<long>(k));
        changed = true;
        break;
      }
    }
  }
}

// The part of convex polygon `subject` inside convex polygon `clip` (x, y
// only; the subject's depth and colour interpolated).
Poly ClipConvex(const Poly &subject, const Poly &clip) {
  double area = 0;
  for (size_t k = 0; k < clip.size(); k++) {
    const GL2PSvertex &a = clip[k], &b = clip[(k + 1) % clip.size()];
    area += a.xyz[0] * b.xyz[1] - b.xyz[0] * a.xyz[1];
  }
  if (std::fabs(area) < 1e-9) return {};
  const double sign = area > 0 ? 1.0 : -1.0;
  Poly out = subject;
  for (size_t k = 0; k < clip.size() && !out.empty(); k++) {
    const GL2PSvertex &a = clip[k], &b = clip[(k + 1) % clip.size()];
    auto side = [&](const GL2PSvertex &p) {
      return sign * ((b.xyz[0] - a.xyz[0]) * (p.xyz[1] - a.xyz[1]) -
                     (b.xyz[1] - a.xyz[1]) * (p.xyz[0] - a.xyz[0]));
    };
    Poly in;
    in.swap(out);
    for (size_t m = 0; m < in.size(); m++) {
      const GL2PSvertex &p = in[m], &q = in[(m + 1) % in.size()];
      const double sp = side(p), sq = side(q);
      if (sp >= 0) out.push_back(p);
      if ((sp >= 0) != (sq >= 0)) {
        const double t = sp / (sp - sq);
        GL2PSvertex r;
        for (int c = 0; c < 3; c++)
          r.xyz[c] = static_cast<float>(p.xyz[c] + t * (q.xyz[c] - p.xyz[c]));
        for (int c = 0; c < 4; c++)
          r.rgba[c] = static_cast<float>(p.rgba[c] + t * (q.rgba[c] - p.rgba[c]));
        out.push_back(r);
      }
    }
  }
  SimplifyOutline(out);
  if (out.size() < 3) return {};
  return out;
}

// Twice the signed area of a face on the page.
double TwiceArea(const Poly &p) {
  double twice = 0;
  for (size_t k = 0; k < p.size(); k++) {
    const GL2PSvertex &a = p[k], &b = p[(k + 1) % p.size()];
    twice += a.xyz[0] * b.xyz[1] - b.xyz[0] * a.xyz[1];
  }
  return twice;
}

double Area(const Poly &p) { return 0.5 * std::fabs(TwiceArea(p)); }

// Whether every vertex of `inner` lies in convex polygon `outer` (x, y
// only; on its edges counts as in).
bool Inside(const Poly &inner, const Poly &outer) {
  if (outer.size() < 3) return false;
  double twice = 0;
  for (size_t k = 0; k < outer.size(); k++) {
    const GL2PSvertex &a = outer[k], &b = outer[(k + 1) % outer.size()];
    twice += a.xyz[0] * b.xyz[1] - b.xyz[0] * a.xyz[1];
  }
  if (std::fabs(twice) < 1e-9) return false;
  const double turn = twice > 0 ? 1.0 : -1.0;
  for (const GL2PSvertex &v : inner) {
    for (size_t k = 0; k < outer.size(); k++) {
      const GL2PSvertex &a = outer[k], &b = outer[(k + 1) % outer.size()];
      const double ex = b.xyz[0] - a.xyz[0], ey = b.xyz[1] - a.xyz[1];
      const double cross = ex * (v.xyz[1] - a.xyz[1]) - ey * (v.xyz[0] - a.xyz[0]);
      // A hundredth of a pixel outside still counts as on the edge.
      if (cross * turn < -0.01 * std::sqrt(ex * ex + ey * ey)) return false;
    }
  }
  return true;
}

// The part of convex polygon `p` on one side of the line through a and b:
// the left (seen from a towards b) when `left`, else the right.
Poly ClipHalfPlane(const Poly &p, const GL2PSvertex &a, const GL2PSvertex &b, bool left) {
  const double sign = left ? 1.0 : -1.0;
  auto side = [&](const GL2PSvertex &v) {
    return sign * ((b.xyz[0] - a.xyz[0]) * (v.xyz[1] - a.xyz[1]) -
                   (b.xyz[1] - a.xyz[1]) * (v.xyz[0] - a.xyz[0]));
  };
  Poly out;
  for (size_t m = 0; m < p.size(); m++) {
    const GL2PSvertex &u = p[m], &w = p[(m + 1) % p.size()];
    const double su = side(u), sw = side(w);
    if (su >= 0) out.push_back(u);
    if ((su >= 0) != (sw >= 0)) {
      const double t = su / (su - sw);
      GL2PSvertex r = u;
      for (int c = 0; c < 2; c++) r.xyz[c] = static_cast<float>(u.xyz[c] + t * (w.xyz[c] - u.xyz[c]));
      out.push_back(r);
    }
  }
  if (out.size() < 3) out.clear();
  return out;
}

// Whether convex polygon `p` lies wholly inside the union of the convex
// polygons `cover` (x, y only): the part of `p` outside the first of them
// that it overlaps, cut into convex pieces along that one's edges, must lie
// inside the union of the others. Slivers of less than a hundredth of a
// pixel count as covered; past four faces deep the answer is no.
bool Covered(const Poly &p, const std::vector<Poly> &cover, int depth = 0) {
  if (p.size() < 3 || Area(p) < 0.01) return true;
  for (const Poly &c : cover)
    if (Inside(p, c)) return true;
  if (depth >= 4) return false;
  for (size_t f = 0; f < cover.size(); f++) {
    const Poly &c = cover[f];
    if (c.size() < 3 || Area(ClipConvex(p, c)) < 0.01) continue;
    double twice = 0;
    for (size_t k = 0; k < c.size(); k++)
      twice += c[k].xyz[0] * c[(k + 1) % c.size()].xyz[1] - c[(k + 1) % c.size()].xyz[0] * c[k].xyz[1];
    const bool inner = twice > 0;  // the inside lies left of each edge
    std::vector<Poly> others;
    for (size_t g = 0; g < cover.size(); g++)
      if (g != f) others.push_back(cover[g]);
    Poly rest = p;
    for (size_t k = 0; k < c.size() && !rest.empty(); k++) {
      const GL2PSvertex &a = c[k], &b = c[(k + 1) % c.size()];
      const Poly outside = ClipHalfPlane(rest, a, b, !inner);
      if (!Covered(outside, others, depth + 1)) return false;
      rest = ClipHalfPlane(rest, a, b, inner);
    }
    return true;
  }
  return false;
}

// The colour of polygon `p` at (x, y): interpolated over the fan triangle
// that holds the point, the mean colour when none does.
void ColourAt(const Poly &p, float x, float y, float *rgba) {
  for (size_t k = 1; k + 1 < p.size(); k++) {
    const GL2PSvertex &a = p[0], &b = p[k], &c = p[k + 1];
    const double d = (b.xyz[0] - a.xyz[0]) * (c.xyz[1] - a.xyz[1]) -
                     (c.xyz[0] - a.xyz[0]) * (b.xyz[1] - a.xyz[1]);
    if (std::fabs(d) < 1e-12) continue;
    const double wb = ((x - a.xyz[0]) * (c.xyz[1] - a.xyz[1]) - (c.xyz[0] - a.xyz[0]) * (y - a.xyz[1])) / d;
    const double wc = ((b.xyz[0] - a.xyz[0]) * (y - a.xyz[1]) - (x - a.xyz[0]) * (b.xyz[1] - a.xyz[1])) / d;
    if (wb < -1e-3 || wc < -1e-3 || wb + wc > 1 + 1e-3) continue;
    for (int m = 0; m < 4; m++)
      rgba[m] = static_cast<float>(a.rgba[m] + wb * (b.rgba[m] - a.rgba[m]) + wc * (c.rgba[m] - a.rgba[m]));
    return;
  }
  for (int m = 0; m < 4; m++) rgba[m] = 0;
  for (const auto &v : p)
    for (int m = 0; m < 4; m++) rgba[m] += v.rgba[m] / static_cast<float>(p.size());
}

// `over` (with its opacity) painted on what `under` shows at each vertex.
void BlendOver(Poly &piece, const Poly &under) {
  for (auto &v : piece) {
    float u[4];
    ColourAt(under, v.xyz[0], v.xyz[1], u);
    const float a = v.rgba[3];
    for (int m = 0; m < 3; m++) v.rgba[m] = a * v.rgba[m] + (1 - a) * u[m];
    v.rgba[3] = 1.0f;
  }
}

// The part of segment a b inside convex polygon `clip`; false when none.
bool ClipSegment(GL2PSvertex &a, GL2PSvertex &b, const Poly &clip) {
  double area = 0;
  for (size_t k = 0; k < clip.size(); k++) {
    const GL2PSvertex &p = clip[k], &q = clip[(k + 1) % clip.size()];
    area += p.xyz[0] * q.xyz[1] - q.xyz[0] * p.xyz[1];
  }
  if (std::fabs(area) < 1e-9) return false;
  const double sign = area > 0 ? 1.0 : -1.0;
  double t0 = 0, t1 = 1;
  for (size_t k = 0; k < clip.size(); k++) {
    const GL2PSvertex &p = clip[k], &q = clip[(k + 1) % clip.size()];
    auto side = [&](const GL2PSvertex &v) {
      return sign * ((q.xyz[0] - p.xyz[0]) * (v.xyz[1] - p.xyz[1]) -
                     (q.xyz[1] - p.xyz[1]) * (v.xyz[0] - p.xyz[0]));
    };
    const double sa = side(a), sb = side(b);
    if (sa < 0 && sb < 0) return false;
    if (sa < 0) t0 = std::max(t0, sa / (sa - sb));
    else if (sb < 0) t1 = std::min(t1, sa / (sa - sb));
  }
  if (t0 >= t1) return false;
  GL2PSvertex a2 = a, b2 = b;
  for (int c = 0; c < 3; c++) {
    a2.xyz[c] = static_cast<float>(a.xyz[c] + t0 * (b.xyz[c] - a.xyz[c]));
    b2.xyz[c] = static_cast<float>(a.xyz[c] + t1 * (b.xyz[c] - a.xyz[c]));
  }
  for (int c = 0; c < 4; c++) {
    a2.rgba[c] = static_cast<float>(a.rgba[c] + t0 * (b.rgba[c] - a.rgba[c]));
    b2.rgba[c] = static_cast<float>(a.rgba[c] + t1 * (b.rgba[c] - a.rgba[c]));
  }
  a = a2;
  b = b2;
  return true;
}

// A vertex's place in the file (to a tenth of a pixel, as written).
uint64_t PlaceKey(const GL2PSvertex &v) {
  const auto x = static_cast<uint32_t>(static_cast<int32_t>(std::lround(v.xyz[0] * 10.0f)));
  const auto y = static_cast<uint32_t>(static_cast<int32_t>(std::lround(v.xyz[1] * 10.0f)));
  return (static_cast<uint64_t>(x) << 32) | y;
}

// A vertex's place on one surface.
using SurfacePlace = std::pair<int, uint64_t>;
struct SurfacePlaceHash {
  size_t operator()(const SurfacePlace &k) const {
    return std::hash<uint64_t>()(k.second * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(k.first));
  }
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
template <typename Near>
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

Shifts OutlineShifts(const std::vector<Poly> &faces, float inset, bool alongAxes) {
  Shifts shifts;
  if (!(inset > 0.0f)) return shifts;
  auto edgeKey = [](uint64_t a, uint64_t b) { return std::make_pair(a, b); };
  struct PairHash {
    size_t operator()(const std::pair<uint64_t, uint64_t> &e) const {
      return std::hash<uint64_t>()(e.first * 0x9E3779B97F4A7C15ull ^ e.second);
    }
  };
  // Edges as the faces run along them, counter-clockwise on the page.
  auto forEachEdge = [](const Poly &p, auto &&f) {
    const double twice = TwiceArea(p);
    if (!(std::fabs(twice) > 1e-9)) return;
    for (size_t k = 0; k < p.size(); k++) {
      const GL2PSvertex &a = p[k], &b = p[(k + 1) % p.size()];
      if (twice > 0) f(a, b);
      else f(b, a);
    }
  };
  // The face first seen running along each edge; faces joined by an edge
  // they run along in opposite senses belong to one surface.
  std::unordered_map<std::pair<uint64_t, uint64_t>, int, PairHash> runs;
  for (size_t i = 0; i < faces.size(); i++)
    forEachEdge(faces[i], [&](const GL2PSvertex &a, const GL2PSvertex &b) {
      runs.emplace(edgeKey(PlaceKey(a), PlaceKey(b)), static_cast<int>(i));
    });
  std::vector<int> parent(faces.size());
  for (size_t i = 0; i < faces.size(); i++) parent[i] = static_cast<int>(i);
  auto root = [&](int i) {
    while (parent[static_cast<size_t>(i)] != i)
      i = parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
    return i;
  };
  auto join = [&](int a, int b) {
    const int r = root(a), q = root(b);
    if (r != q) parent[static_cast<size_t>(r)] = q;
  };
  // Faces that share a vertex, at the same place and depth, are one surface
  // too (the thin faces along a ball's rim, whose edges are too short to
  // match); faces that only meet at a place on the page (the ball at a
  // polyhedron's corner and the polyhedron) are not.
  {
    std::unordered_map<std::pair<uint64_t, uint64_t>, int, PairHash> vertexFace;
    for (size_t i = 0; i < faces.size(); i++)
      for (const GL2PSvertex &v : faces[i]) {
        uint32_t depth;
        std::memcpy(&depth, &v.xyz[2], sizeof depth);
        const auto found = vertexFace.emplace(edgeKey(PlaceKey(v), depth), static_cast<int>(i));
        if (!found.second) join(static_cast<int>(i), found.first->second);
      }
  }
  struct Edge {
    double ax, ay, bx, by;  // ends
    double nx, ny;          // inward unit normal
    double move;
    int face;
  };
  std::vector<Edge> outline;
  double farthest = 0;
  for (size_t i = 0; i < faces.size(); i++)
    forEachEdge(faces[i], [&](const GL2PSvertex &a, const GL2PSvertex &b) {
      const uint64_t ka = PlaceKey(a), kb = PlaceKey(b);
      if (ka == kb) return;
      const auto back = runs.find(edgeKey(kb, ka));
      if (back != runs.end()) {
        join(static_cast<int>(i), back->second);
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
  if (outline.empty()) return shifts;
  {
    std::vector<int> surface(faces.size());
    for (size_t i = 0; i < faces.size(); i++) surface[i] = root(static_cast<int>(i));
    shifts.SetSurfaces(std::move(surface));
  }
  // The outline edges by the cells of a grid their reach touches.
  const double cell = std::max(2.0, 2.0 * farthest);
  auto cellOf = [cell](double x, double y) {
    const auto cx = static_cast<uint32_t>(static_cast<int32_t>(std::floor(x / cell)));
    const auto cy = static_cast<uint32_t>(static_cast<int32_t>(std::floor(y / cell)));
    return (static_cast<uint64_t>(cx) << 32) | cy;
  };
  std::unordered_map<uint64_t, std::vector<int>> grid;
  for (size_t e = 0; e < outline.size(); e++) {
    const Edge &g = outline[e];
    const double reach = 2.0 * g.move + 0.01;
    const double x0 = std::floor((std::min(g.ax, g.bx) - reach) / cell);
    const double x1 = std::floor((std::max(g.ax, g.bx) + reach) / cell);
    const double y0 = std::floor((std::min(g.ay, g.by) - reach) / cell);
    const double y1 = std::floor((std::max(g.ay, g.by) + reach) / cell);
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > 4096) continue;  // an edge across the page: not moved
    for (double x = x0; x <= x1; x++)
      for (double y = y0; y <= y1; y++) grid[cellOf((x + 0.5) * cell, (y + 0.5) * cell)].push_back(static_cast<int>(e));
  }
  // The outline edges within twice their move of a vertex, with how far
  // inside each it lies.
  struct Near {
    double nx, ny, inside, move;
  };
  std::vector<Near> near;
  // Every vertex of each surface once.
  std::unordered_set<SurfacePlace, SurfacePlaceHash> seen;
  for (size_t i = 0; i < faces.size(); i++)
    for (const GL2PSvertex &v : faces[i]) {
      const uint64_t key = PlaceKey(v);
      const int surface = root(static_cast<int>(i));
      if (!seen.insert({surface, key}).second) continue;
      const auto found = grid.find(cellOf(v.xyz[0], v.xyz[1]));
      if (found == grid.end()) continue;
      // What each outline edge of the surface within reach still needs.
      struct Need {
        double nx, ny, lack, move;
      };
      Need most{0, 0, 0, 0}, second{0, 0, 0, 0};
      double sumX = 0, sumY = 0;
      int count = 0;
      near.clear();
      for (int e : found->second) {
        const Edge &g = outline[static_cast<size_t>(e)];
        if (root(g.face) != surface) continue;
        const double ex = g.bx - g.ax, ey = g.by - g.ay;
        const double t = ((v.xyz[0] - g.ax) * ex + (v.xyz[1] - g.ay) * ey) / (ex * ex + ey * ey);
        if (t < -1e-3 || t > 1 + 1e-3) continue;
        const double inside = (v.xyz[0] - g.ax) * g.nx + (v.xyz[1] - g.ay) * g.ny;
        if (inside < -0.01) continue;  // beyond the edge: another part of the surface
        if (inside < 2.0 * g.move + 0.01) near.push_back({g.nx, g.ny, inside, g.move});
        const double lack = g.move - inside;
        if (!(lack > 1e-4)) continue;
        sumX += g.nx;
        sumY += g.ny;
        count++;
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
      if (count == 0) {
        // A face without area on the page has no outline of its own.
        if (!(std::fabs(TwiceArea(faces[i])) > 1e-9)) shifts.Borrow(surface, key);
        continue;
      }
      const bool sliver = std::sqrt(sumX * sumX + sumY * sumY) < 0.2 * count;
      std::pair<float, float> squeezed;
      if (alongAxes && !sliver && SqueezeThin(near, squeezed)) {
        shifts.Set(surface, key, squeezed);
        continue;
      }
      if (sliver) {  // a spike or a thin sliver
        shifts.Borrow(surface, key);
        continue;
      }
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
      shifts.Set(surface, key, {static_cast<float>(sx), static_cast<float>(sy)});
    }
  return shifts;
}

// Writes one planned picture. Without opacity (`blendBehind`) everything is
// kept back as items until the end, so that what translucent faces painted
// later cover wholly can be left out.
class PictureWriter {
 public:
  PictureWriter(const CapturedPicture &picture, const PicturePlan &plan, bool flat, bool blendBehind,
                float outlineInset, bool insetAlongAxes, bool pdfLines)
      : picture_(picture),
        plan_(plan),
        prims_(picture.primitives),
        layers_(std::max(1, picture.layers)),
        flat_(flat),
        blendBehind_(blendBehind),
        shown_(blendBehind ? prims_.size() : 0),
        itemsOf_(blendBehind ? prims_.size() : 0) {
    lines_.forPdf = pdfLines;
    if (outlineInset > 0.0f) {
      std::vector<Poly> faces;
      faceOf_.assign(prims_.size(), -1);
      for (int i : plan_.order)
        if (prims_[static_cast<size_t>(i)].kind == PicturePrimitive::POLYGON) {
          faceOf_[static_cast<size_t>(i)] = static_cast<int>(faces.size());
          faces.push_back(PolygonOf(i));
        }
      shifts_ = OutlineShifts(faces, outlineInset, insetAlongAxes);
    }
  }

  long Write() {
    for (int i : plan_.order) {
      const PicturePrimitive &q = prims_[static_cast<size_t>(i)];
      if (q.kind == PicturePrimitive::LINE)
        for (Poly &part : LineParts(i)) Add(i, std::move(part), flat_, q.width, blendBehind_);
      else if (!blendBehind_ || !q.Translucent(picture_.vertices))
        Add(i, PolygonOf(i), flat_, q.width, blendBehind_);
      else
        AddTranslucentFace(i);
    }
    HideCoveredItems();
    for (Item &item : items_)
      if (!item.hidden)
        written_ += Emit(std::move(item.p), item.flat, item.width, item.shortColours, lines_);
    return written_;
  }

 private:
  // Later layers nearer than every earlier one.
  float DepthOf(const PicturePrimitive &q, float z) const {
    return (z + static_cast<float>(layers_ - 1 - q.layer)) / static_cast<float>(layers_);
  }
  Poly PolygonOf(int i) const {
    const PicturePrimitive &q = prims_[static_cast<size_t>(i)];
    Poly p;
    for (int k = 0; k < q.count; k++) {
      const PictureVertex &v = picture_.vertices[static_cast<size_t>(q.first + k)];
      p.push_back(ToGl2ps(v, DepthOf(q, v.z)));
      if (q.kind != PicturePrimitive::POLYGON || shifts_.empty()) continue;
      const Shifts::Move *shift = shifts_.Find(faceOf_[static_cast<size_t>(i)], PlaceKey(p.back()));
      if (!shift) continue;
      p.back().xyz[0] = Tenth(p.back().xyz[0] + shift->first);
      p.back().xyz[1] = Tenth(p.back().xyz[1] + shift->second);
    }
    return p;
  }
  // Line i as the parts of it the plan found seen.
  std::vector<Poly> LineParts(int i) const {
    const Poly whole = PolygonOf(i);
    const auto &parts = plan_.lineParts;
    if (parts.size() <= static_cast<size_t>(i) || parts[static_cast<size_t>(i)].empty() ||
        whole.size() != 2)
      return {whole};
    std::vector<Poly> out;
    auto at = [&](float t) {
      GL2PSvertex v;
      for (int c = 0; c < 3; c++) v.xyz[c] = whole[0].xyz[c] + t * (whole[1].xyz[c] - whole[0].xyz[c]);
      for (int c = 0; c < 4; c++) v.rgba[c] = whole[0].rgba[c] + t * (whole[1].rgba[c] - whole[0].rgba[c]);
      v.xyz[0] = Tenth(v.xyz[0]);
      v.xyz[1] = Tenth(v.xyz[1]);
      return v;
    };
    for (const auto &part : parts[static_cast<size_t>(i)])
      if (part.second > part.first) out.push_back({at(part.first), at(part.second)});
    return out;
  }
  // Writes `p` (with opacity), or keeps it back as an item of `owner`.
  void Add(int owner, Poly p, bool flatItem, float width, bool shortColours) {
    if (!blendBehind_) {
      written_ += Emit(std::move(p), flatItem, width, shortColours, lines_);
      return;
    }
    itemsOf_[static_cast<size_t>(owner)].push_back(items_.size());
    items_.push_back({std::move(p), flatItem, width, shortColours, false});
    coverOf_.emplace_back();
  }

  // Translucent face i as opaque pieces: its colour over the background,
  // then over each thing it lies on.
  void AddTranslucentFace(int i) {
    const Poly p = PolygonOf(i);
    for (int j : plan_.behind[static_cast<size_t>(i)])
      for (size_t k : itemsOf_[static_cast<size_t>(j)]) coverOf_[k].push_back(i);
    std::vector<Poly> &pieces = shown_[static_cast<size_t>(i)];
    std::vector<float> widths;  // of the lines among the pieces
    Poly base = p;
    for (auto &v : base) {
      const float a = v.rgba[3];
      for (int m = 0; m < 3; m++) v.rgba[m] = a * v.rgba[m] + (1 - a) * picture_.background[m];
      v.rgba[3] = 1.0f;
    }
    pieces.push_back(base);
    for (int j : plan_.behind[static_cast<size_t>(i)]) {
      const PicturePrimitive &b = prims_[static_cast<size_t>(j)];
      if (b.kind == PicturePrimitive::LINE) {
        for (Poly &line : LineParts(j)) {
          if (!LineSeenThrough(line, p)) continue;
          pieces.push_back(line);
          widths.resize(pieces.size(), 1.0f);
          widths.back() = b.width;
        }
      } else if (b.kind == PicturePrimitive::POLYGON) {
        AddPiecesOver(j, p, pieces);
      }
    }
    // The face over the background keeps its shading; the pieces over what
    // lies behind it, small as a rule, are written in one colour each.
    for (size_t k = 0; k < pieces.size(); k++)
      Add(i, pieces[k], flat_ || k > 0, k < widths.size() ? widths[k] : 1.0f, true);
  }

  // A line seen through face `p`: the part of it inside the face, to be
  // drawn again over it, blended; false when none.
  static bool LineSeenThrough(Poly &line, const Poly &p) {
    if (!ClipSegment(line[0], line[1], p)) return false;
    for (auto &v : line) {
      float over[4];
      ColourAt(p, v.xyz[0], v.xyz[1], over);
      const float a = over[3];
      for (int m = 0; m < 3; m++) v.rgba[m] = a * over[m] + (1 - a) * v.rgba[m];
      v.rgba[3] = 1.0f;
    }
    return true;
  }

  // Face `p` over what polygon j shows (its own pieces when it is a
  // translucent face itself), blended with each.
  void AddPiecesOver(int j, const Poly &p, std::vector<Poly> &pieces) const {
    const std::vector<Poly> own = {PolygonOf(j)};
    const std::vector<Poly> &parts =
        shown_.size() > static_cast<size_t>(j) && !shown_[static_cast<size_t>(j)].empty()
            ? shown_[static_cast<size_t>(j)]
            : own;
    for (const Poly &under : parts) {
      if (under.size() < 3) continue;
      Poly piece = ClipConvex(p, under);
      if (piece.empty() || Area(piece) < kSmallestPiece) continue;
      BlendOver(piece, under);
      pieces.push_back(piece);
    }
  }

  // Every face is painted opaque, so that whatever lies wholly inside the
  // translucent faces painted after it does not show: it is left out (most
  // of the pieces of the far faces of a translucent polyhedron, the atom
  // inside it).
  void HideCoveredItems() {
    for (size_t k = 0; k < items_.size(); k++) {
      if (coverOf_[k].empty() || items_[k].p.size() < 3) continue;
      std::vector<Poly> cover;
      for (int f : coverOf_[k]) cover.push_back(PolygonOf(f));
      items_[k].hidden = Covered(items_[k].p, cover);
    }
  }

  struct Item {
    Poly p;
    bool flat;
    float width;
    bool shortColours;
    bool hidden;
  };
  const CapturedPicture &picture_;
  const PicturePlan &plan_;
  const std::vector<PicturePrimitive> &prims_;
  const int layers_;
  const bool flat_, blendBehind_;
  // What each translucent face shows, as opaque pieces.
  std::vector<std::vector<Poly>> shown_;
  std::vector<Item> items_;
  std::vector<std::vector<size_t>> itemsOf_;
  // The translucent faces painted after each item that lie on it directly.
  std::vector<std::vector<int>> coverOf_;
  long written_ = 0;
  Shifts shifts_;  // of the vertices on outlines
  std::vector<int> faceOf_;  // each primitive's place among the faces shifts_ knows, or -1
  LineWriting lines_;
};

}  // namespace

long WritePicture(const CapturedPicture &picture, const PicturePlan &plan, bool flat,
                  bool blendBehind, const PictureTextWriter &text, float outlineInset,
                  bool insetAlongAxes, bool pdfLines) {
  const long written =
      PictureWriter(picture, plan, flat, blendBehind, outlineInset, insetAlongAxes, pdfLines)
          .Write();
  for (size_t t = 0; t < picture.texts.size(); t++)
    if (plan.textShown[t] && text) text(picture.texts[t]);
  return written;
}
