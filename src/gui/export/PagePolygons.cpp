/*
 * Measures, clips and colours convex polygons held as loops of vertices, the last joined to the
 * first. The sign of a cross product tells on which side of an edge a point lies; ClipConvex,
 * Inside and ClipSegment multiply it by the sign of the polygon's area, so either winding works.
 * Covered combines Inside, ClipConvex and ClipHalfPlane and calls itself on the pieces left over,
 * while BlendOver reads the colours beneath through ColourAt. Nothing is kept between calls, but
 * SimplifyOutline, BlendOver and ClipSegment change their arguments in place.
 */
#include "PagePolygons.h"

#include <algorithm>
#include <cmath>

namespace page {

// Can leave two vertices when the outline collapses, so callers must check the size afterwards.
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
      // The cross product is b's distance from the line a c times that line's length, hence the
      // length on the right: with a (0, 0) and c (10, 0), b at (5, 0.005) gives 0.05 < 0.1 and
      // goes.
      if (near(a, b) || std::fabs(cross) < 0.01 * std::sqrt(ex * ex + ey * ey)) {
        p.erase(p.begin() + static_cast<long>(k));
        changed = true;
        // Erasing shifts the vertices that a, b and c refer to and gives the neighbours new
        // neighbours, so the scan starts again.
        break;
      }
    }
  }
}

Poly ClipConvex(const Poly &subject, const Poly &clip) {
  double area = 0;
  for (size_t k = 0; k < clip.size(); k++) {
    const GL2PSvertex &a = clip[k], &b = clip[(k + 1) % clip.size()];
    area += a.xyz[0] * b.xyz[1] - b.xyz[0] * a.xyz[1];
  }
  // Without area there is no winding to tell inside from outside.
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
    // Each edge cuts what the edges before it left.
    in.swap(out);
    for (size_t m = 0; m < in.size(); m++) {
      const GL2PSvertex &p = in[m], &q = in[(m + 1) % in.size()];
      const double sp = side(p), sq = side(q);
      if (sp >= 0) out.push_back(p);
      // The ends lie on different sides, so sp - sq cannot be zero: 3 and -1 put the cut at t =
      // 0.75. A vertex exactly on the edge may come out twice, which SimplifyOutline mends below.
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

// The sign gives the winding, and one or two points give 0. For (0, 0), (4, 0), (4, 3) the sum is
// 12, an area of 6.
double TwiceArea(const Poly &p) {
  double twice = 0;
  for (size_t k = 0; k < p.size(); k++) {
    const GL2PSvertex &a = p[k], &b = p[(k + 1) % p.size()];
    twice += a.xyz[0] * b.xyz[1] - b.xyz[0] * a.xyz[1];
  }
  return twice;
}

double Area(const Poly &p) { return 0.5 * std::fabs(TwiceArea(p)); }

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

// Points on the line belong to both sides. A cut vertex takes its depth and colour from the edge's
// start, not interpolated as in ClipConvex; Covered needs only x and y.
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

bool Covered(const Poly &p, const std::vector<Poly> &cover, int depth) {
  if (p.size() < 3 || Area(p) < 0.01) return true;
  for (const Poly &c : cover)
    if (Inside(p, c)) return true;
  if (depth >= 4) return false;
  for (size_t f = 0; f < cover.size(); f++) {
    const Poly &c = cover[f];
    // Only the first face that really overlaps `p` is cut along; the loop returns after it.
    if (c.size() < 3 || Area(ClipConvex(p, c)) < 0.01) continue;
    double twice = 0;
    for (size_t k = 0; k < c.size(); k++)
      twice += c[k].xyz[0] * c[(k + 1) % c.size()].xyz[1] - c[(k + 1) % c.size()].xyz[0] * c[k].xyz[1];
    const bool inner = twice > 0;  // the inside lies left of each edge
    // The pieces cut off lie outside c, so c cannot help to cover them.
    std::vector<Poly> others;
    for (size_t g = 0; g < cover.size(); g++)
      if (g != f) others.push_back(cover[g]);
    Poly rest = p;
    for (size_t k = 0; k < c.size() && !rest.empty(); k++) {
      const GL2PSvertex &a = c[k], &b = c[(k + 1) % c.size()];
      // Each edge splits off one convex piece to be tested, and `rest` keeps the inner side, so no
      // part is tested twice. What remains after the last edge lies in c and is covered.
      const Poly outside = ClipHalfPlane(rest, a, b, !inner);
      if (!Covered(outside, others, depth + 1)) return false;
      rest = ClipHalfPlane(rest, a, b, inner);
    }
    return true;
  }
  return false;
}

void ColourAt(const Poly &p, float x, float y, float *rgba) {
  for (size_t k = 1; k + 1 < p.size(); k++) {
    const GL2PSvertex &a = p[0], &b = p[k], &c = p[k + 1];
    const double d = (b.xyz[0] - a.xyz[0]) * (c.xyz[1] - a.xyz[1]) -
                     (c.xyz[0] - a.xyz[0]) * (b.xyz[1] - a.xyz[1]);
    if (std::fabs(d) < 1e-12) continue;
    // Weights of b and c, with a taking the remainder: in (0, 0), (4, 0), (0, 4) the point (1, 2)
    // gets 0.25, 0.5 and 0.25.
    const double wb = ((x - a.xyz[0]) * (c.xyz[1] - a.xyz[1]) - (c.xyz[0] - a.xyz[0]) * (y - a.xyz[1])) / d;
    const double wc = ((b.xyz[0] - a.xyz[0]) * (y - a.xyz[1]) - (x - a.xyz[0]) * (b.xyz[1] - a.xyz[1])) / d;
    // The small slack keeps points on an edge from missing both triangles beside it through
    // rounding.
    if (wb < -1e-3 || wc < -1e-3 || wb + wc > 1 + 1e-3) continue;
    for (int m = 0; m < 4; m++)
      rgba[m] = static_cast<float>(a.rgba[m] + wb * (b.rgba[m] - a.rgba[m]) + wc * (c.rgba[m] - a.rgba[m]));
    return;
  }
  for (int m = 0; m < 4; m++) rgba[m] = 0;
  for (const auto &v : p)
    for (int m = 0; m < 4; m++) rgba[m] += v.rgba[m] / static_cast<float>(p.size());
}

// Opacity 0.25 with a channel of 0.8 over 0.4 gives 0.2 + 0.3 = 0.5. The result is opaque, and the
// opacity of `under` is not used.
void BlendOver(Poly &piece, const Poly &under) {
  for (auto &v : piece) {
    float u[4];
    ColourAt(under, v.xyz[0], v.xyz[1], u);
    const float a = v.rgba[3];
    for (int m = 0; m < 3; m++) v.rgba[m] = a * v.rgba[m] + (1 - a) * u[m];
    v.rgba[3] = 1.0f;
  }
}

bool ClipSegment(GL2PSvertex &a, GL2PSvertex &b, const Poly &clip) {
  double area = 0;
  for (size_t k = 0; k < clip.size(); k++) {
    const GL2PSvertex &p = clip[k], &q = clip[(k + 1) % clip.size()];
    area += p.xyz[0] * q.xyz[1] - q.xyz[0] * p.xyz[1];
  }
  if (std::fabs(area) < 1e-9) return false;
  const double sign = area > 0 ? 1.0 : -1.0;
  // The part still inside runs from t0 to t1 along a b, and each edge can only narrow it.
  double t0 = 0, t1 = 1;
  for (size_t k = 0; k < clip.size(); k++) {
    const GL2PSvertex &p = clip[k], &q = clip[(k + 1) % clip.size()];
    auto side = [&](const GL2PSvertex &v) {
      return sign * ((q.xyz[0] - p.xyz[0]) * (v.xyz[1] - p.xyz[1]) -
                     (q.xyz[1] - p.xyz[1]) * (v.xyz[0] - p.xyz[0]));
    };
    const double sa = side(a), sb = side(b);
    if (sa < 0 && sb < 0) return false;
    // A segment entering across this edge raises t0, one leaving lowers t1: sides -1 and 3 give t0
    // = 0.25.
    if (sa < 0) t0 = std::max(t0, sa / (sa - sb));
    else if (sb < 0) t1 = std::min(t1, sa / (sa - sb));
  }
  // Touching the polygon at a single point counts as outside; a and b are then unchanged.
  if (t0 >= t1) return false;
  // Both new ends are worked out from the old a and b, so neither may be overwritten before the
  // other is done.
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

}  // namespace page
