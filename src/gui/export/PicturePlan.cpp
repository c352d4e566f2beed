#include "gui/export/VectorPicture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <unordered_map>
#include <utility>

// What a captured picture shows and in which order it is painted, found
// from an item buffer of its samples (VectorPicture.h).

namespace {

// How far behind the nearest surface a line or text may lie and still be
// seen: lines drawn along the edges of faces lie in them.
const float kLineDepthSlack = 5e-5f;

// ------------------------------------------------------------ sampling

struct Sample {
  float x, y, z;
};

// Calls f(index, z) for every sample of the w x h grid whose centre lies in
// triangle a b c (sample coordinates).
template <class F>
void RasterTriangle(const Sample &a, const Sample &b, const Sample &c, int w, int h, F &&f) {
  const double area = (b.x - a.x) * static_cast<double>(c.y - a.y) -
                      (c.x - a.x) * static_cast<double>(b.y - a.y);
  if (!(std::fabs(area) > 1e-12)) return;
  const double minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
  const double minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
  const int x0 = std::max(0, static_cast<int>(std::ceil(minX - 0.5)));
  const int x1 = std::min(w - 1, static_cast<int>(std::floor(maxX - 0.5)));
  const int y0 = std::max(0, static_cast<int>(std::ceil(minY - 0.5)));
  const int y1 = std::min(h - 1, static_cast<int>(std::floor(maxY - 0.5)));
  if (x0 > x1 || y0 > y1) return;
  const double s = area > 0 ? 1.0 : -1.0;
  const double inv = 1.0 / area;
  for (int y = y0; y <= y1; y++) {
    const double py = y + 0.5;
    for (int x = x0; x <= x1; x++) {
      const double px = x + 0.5;
      const double wa = ((b.x - px) * (c.y - py) - (c.x - px) * (b.y - py)) * s;
      const double wb = ((c.x - px) * (a.y - py) - (a.x - px) * (c.y - py)) * s;
      const double wc = ((a.x - px) * (b.y - py) - (b.x - px) * (a.y - py)) * s;
      if (wa < 0 || wb < 0 || wc < 0) continue;
      const double z = (wa * a.z + wb * b.z + wc * c.z) * s * inv;
      f(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x),
        static_cast<float>(z));
    }
  }
}

// Calls f(index, z) for the samples along segment a b, with *lineT (when
// given) set to the place on the segment (0 at a, 1 at b) before each call.
template <class F>
void RasterLine(const Sample &a, const Sample &b, int w, int h, F &&f, double *lineT) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const int steps = static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy)))) + 1;
  long last = -1;
  for (int k = 0; k <= steps; k++) {
    const double t = static_cast<double>(k) / steps;
    const int x = static_cast<int>(std::floor(a.x + t * dx));
    const int y = static_cast<int>(std::floor(a.y + t * dy));
    if (x < 0 || y < 0 || x >= w || y >= h) continue;
    const long at = static_cast<long>(y) * w + x;
    if (at == last) continue;
    last = at;
    if (lineT) *lineT = t;
    f(static_cast<size_t>(at), static_cast<float>(a.z + t * (b.z - a.z)));
  }
}

class Sampler {
 public:
  Sampler(const CapturedPicture &p, int s) : p_(p), s_(s) {
    w_ = std::max(1, p.viewport[2] * s);
    h_ = std::max(1, p.viewport[3] * s);
  }
  int Width() const { return w_; }
  int Height() const { return h_; }
  Sample At(int vertex) const {
    const PictureVertex &v = p_.vertices[static_cast<size_t>(vertex)];
    return {static_cast<float>((v.x - p_.viewport[0]) * s_),
            static_cast<float>((v.y - p_.viewport[1]) * s_), v.z};
  }
  template <class F>
  void Raster(const PicturePrimitive &q, F &&f, double *lineT = nullptr) const {
    if (q.kind == PicturePrimitive::POLYGON) {
      const Sample a = At(q.first);
      for (int k = 1; k + 1 < q.count; k++)
        RasterTriangle(a, At(q.first + k), At(q.first + k + 1), w_, h_, f);
    } else if (q.kind == PicturePrimitive::LINE) {
      RasterLine(At(q.first), At(q.first + 1), w_, h_, f, lineT);
    } else {
      const Sample a = At(q.first);
      const int x = static_cast<int>(std::floor(a.x)), y = static_cast<int>(std::floor(a.y));
      if (x >= 0 && y >= 0 && x < w_ && y < h_)
        f(static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x), a.z);
    }
  }

 private:
  const CapturedPicture &p_;
  int s_, w_, h_;
};

float MeanDepth(const CapturedPicture &p, const PicturePrimitive &q) {
  double z = 0;
  for (int k = 0; k < q.count; k++) z += p.vertices[static_cast<size_t>(q.first + k)].z;
  return static_cast<float>(z / q.count);
}

// How much farther back than its vertices the screen puts polygon q: the
// view's polygon offset, from the steepest slope of its depth per pixel
// (in x or y, over its largest triangle) and the depth buffer's step.
float DepthOffset(const CapturedPicture &p, const PicturePrimitive &q) {
  if (q.kind != PicturePrimitive::POLYGON) return 0.0f;
  if (p.offsetFactor == 0.0f && p.offsetUnits == 0.0f) return 0.0f;
  const PictureVertex &a = p.vertices[static_cast<size_t>(q.first)];
  double best = 0, slope = 0;
  for (int k = 1; k + 1 < q.count; k++) {
    const PictureVertex &b = p.vertices[static_cast<size_t>(q.first + k)];
    const PictureVertex &c = p.vertices[static_cast<size_t>(q.first + k + 1)];
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const double area = ux * vy - vx * uy;
    if (!(std::fabs(area) > best)) continue;
    best = std::fabs(area);
    const double dzdx = (uz * vy - vz * uy) / area, dzdy = (ux * vz - vx * uz) / area;
    slope = std::max(std::fabs(dzdx), std::fabs(dzdy));
  }
  if (!(best > 1e-12)) return 0.0f;
  return static_cast<float>(p.offsetFactor * slope + p.offsetUnits * p.depthStep);
}

// The steps of PlanPicture, sharing the item buffer of the samples.
struct Planner {
  Planner(const CapturedPicture &p, int supersample, PicturePlan &out);

  // The nearest opaque face of each sample, and the faces that are it
  // somewhere.
  void FindNearestOpaqueFaces();
  // The opaque faces too thin to hold a sample.
  void FindThinFaces();
  // Translucent faces over what they lie on, back to front.
  void LayTranslucentFaces();
  void LayLinesAndPoints();
  void KeepThinFacesInFront();
  void LayOpaqueFaces();
  void FindShownTexts();
  // The graph of who is painted before whom among the visible primitives,
  // and the lists of what each translucent face lies on.
  void BuildPaintingGraph();
  void PaintInGraphOrder();
  // The strongly connected part of each visible primitive of the graph.
  std::vector<int> StrongParts() const;
  void SortWhatFacesCover();

  // Whether a sample at depth z of `layer` lies before the nearest opaque
  // face there (up to `slack` behind it).
  bool passes(int layer, size_t at, float z, float slack) const {
    if (frontLayer[at] > layer && front[at] >= 0) return false;
    const std::vector<float> &zb = depth[static_cast<size_t>(layer)];
    return zb.empty() || frontLayer[at] < layer || front[at] < 0 || z <= zb[at] + slack;
  }

  const CapturedPicture &picture;
  const std::vector<PicturePrimitive> &prims;
  PicturePlan &plan;
  const int n;
  Sampler sampler;
  const size_t samples;
  const int layers;
  const float far = std::numeric_limits<float>::infinity();
  std::vector<std::vector<float>> depth;
  std::vector<int> front;
  std::vector<unsigned char> frontLayer;
  std::vector<char> translucent, visible;
  // The depth offset of each face (DepthOffset).
  std::vector<float> offset;
  std::vector<int> thin;
  // Who is painted before whom: (earlier, later).
  std::vector<std::pair<int, int>> edges;
  // The translucent faces, back to front, and every primitive's mean depth.
  std::vector<int> faces;
  std::vector<float> mean;
  // The last translucent face laid on each sample so far, and its depth.
  std::vector<int> lastFace;
  std::vector<float> lastFaceDepth;
  // (painted before, translucent face): what the face lies on directly
  // somewhere, the nearest of what is painted before it there.
  std::vector<std::pair<int, int>> covers;
  // Samples that put a translucent face before or after the opaque face
  // nearest there, by (earlier, later).
  std::unordered_map<uint64_t, int> votes;
  void Vote(int earlier, int later) {
    votes[(static_cast<uint64_t>(static_cast<uint32_t>(earlier)) << 32) | static_cast<uint32_t>(later)]++;
  }
  int VotesFor(int earlier, int later) const {
    const auto found =
        votes.find((static_cast<uint64_t>(static_cast<uint32_t>(earlier)) << 32) | static_cast<uint32_t>(later));
    return found == votes.end() ? 0 : found->second;
  }
  // The painting graph: the primitives after i are next[start[i] ..
  // start[i + 1] - 1]; indegree counts those before each.
  std::vector<int> indegree, start, next;
};

Planner::Planner(const CapturedPicture &p, int supersample, PicturePlan &out)
    : picture(p),
      prims(p.primitives),
      plan(out),
      n(static_cast<int>(p.primitives.size())),
      sampler(p, std::max(1, supersample)),
      samples(static_cast<size_t>(sampler.Width()) * static_cast<size_t>(sampler.Height())),
      layers(std::max(1, p.layers)),
      depth(static_cast<size_t>(layers)),
      front(samples, -1),
      frontLayer(samples, 0),
      translucent(p.primitives.size(), 0),
      visible(p.primitives.size(), 0),
      offset(p.primitives.size(), 0.0f) {
  plan.textShown.assign(picture.texts.size(), 0);
  plan.behind.assign(prims.size(), {});
  plan.lineParts.assign(prims.size(), {});
  for (int i = 0; i < n; i++) {
    translucent[i] = prims[i].Translucent(picture.vertices);
    offset[i] = DepthOffset(picture, prims[i]);
  }
}

void Planner::FindNearestOpaqueFaces() {
  // The nearest opaque face of each sample; a later layer covers an earlier.
  for (int i = 0; i < n; i++) {
    const PicturePrimitive &q = prims[i];
    if (q.kind != PicturePrimitive::POLYGON || translucent[i]) continue;
    std::vector<float> &zb = depth[q.layer];
    if (zb.empty()) zb.assign(samples, far);
    const float o = offset[i];
    sampler.Raster(q, [&](size_t at, float z) {
      z += o;
      if (z < zb[at]) {
        zb[at] = z;
        front[at] = i;
        frontLayer[at] = q.layer;
      }
    });
  }
  for (size_t at = 0; at < samples; at++)
    if (front[at] >= 0) visible[front[at]] = 1;
}

void Planner::FindThinFaces() {
  // A face too thin to hold a sample (the rim of a small ball) still shows
  // where it lies in front: it is kept when its centre is not behind the
  // nearest face there.
  for (int i = 0; i < n; i++) {
    const PicturePrimitive &q = prims[i];
    if (q.kind != PicturePrimitive::POLYGON || translucent[i] || visible[i]) continue;
    bool covered = false;
    sampler.Raster(q, [&](size_t, float) { covered = true; });
    if (!covered) thin.push_back(i);
  }
}

void Planner::LayTranslucentFaces() {
  // Translucent faces, back to front, each over the nearest opaque face and
  // the nearest translucent one before it.
  for (int i = 0; i < n; i++)
    if (translucent[i]) faces.push_back(i);
  mean.resize(prims.size());
  for (int i = 0; i < n; i++) mean[i] = MeanDepth(picture, prims[i]);
  std::stable_sort(faces.begin(), faces.end(), [&](int a, int b) {
    if (prims[a].layer != prims[b].layer) return prims[a].layer < prims[b].layer;
    return mean[a] > mean[b];
  });
  lastFace.assign(samples, -1);
  lastFaceDepth.assign(samples, far);
  for (int i : faces) {
    const PicturePrimitive &q = prims[i];
    int lastBehind = -2, lastFront = -2;
    const float o = offset[i];
    sampler.Raster(q, [&](size_t at, float z) {
      z += o;
      if (passes(q.layer, at, z, 0.0f)) {
        visible[i] = 1;
        if (front[at] >= 0) Vote(front[at], i);
        const int f = lastFace[at] >= 0 ? lastFace[at] : front[at];
        if (f >= 0 && f != lastBehind) {
          edges.emplace_back(f, i);
          covers.emplace_back(f, i);
          lastBehind = f;
        }
        if (lastFace[at] >= 0 && front[at] >= 0 && front[at] != lastFront) {
          edges.emplace_back(front[at], i);
          lastFront = front[at];
        }
        lastFace[at] = i;
        lastFaceDepth[at] = z;
      } else if (front[at] >= 0) {
        Vote(i, front[at]);
        if (front[at] != lastFront) {
          edges.emplace_back(i, front[at]);
          lastFront = front[at];
        }
      }
    });
  }
}

void Planner::LayLinesAndPoints() {
  // Lines and points: seen where nothing opaque lies in front of them. A
  // line seen in part (an edge of a polyhedron that runs into the ball at
  // its corner) is written as the parts seen, each to halfway to the
  // nearest sample where it is not. The screen tests each pixel across a
  // line's width on its own, and a smoothed line covers most of the pixels
  // whose centres lie within a quarter of a pixel beyond its half width: a
  // place along the line is seen when one of those pixels sees it, as a
  // cell edge inside a thin stick seen from its side shows beside the
  // stick's front faces.
  const int s = std::max(1, sampler.Width() / std::max(1, picture.viewport[2]));
  for (int i = 0; i < n; i++) {
    const PicturePrimitive &q = prims[i];
    if (q.kind == PicturePrimitive::POLYGON) continue;
    int lastA = -2, lastB = -2, lastBeside = -2;
    double along = 0, previous = -1, partFrom = -1;
    bool hiddenSomewhere = false;
    std::vector<std::pair<float, float>> parts;
    // The shifts across the line (pixels) and the direction across.
    std::vector<double> across;
    Sample a{0, 0, 0}, b{0, 0, 0};
    double nx = 0, ny = 0, reach = 0;
    if (q.kind == PicturePrimitive::LINE) {
      a = sampler.At(q.first);
      b = sampler.At(q.first + 1);
      const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
      if (length > 0) {
        nx = -dy / length, ny = dx / length;
        reach = 0.5 * std::max(1.0f, q.width) + 0.25;
        const int steps = static_cast<int>(std::ceil(2 * reach)) + 1;
        for (int k = 1; k <= steps; k++) {
          across.push_back(reach * k / steps);
          across.push_back(-reach * k / steps);
        }
      }
    }
    sampler.Raster(q, [&](size_t at, float z) {
      bool seen = passes(q.layer, at, z, kLineDepthSlack);
      const double cx = (a.x + along * (b.x - a.x)) / s, cy = (a.y + along * (b.y - a.y)) / s;
      // The centre sample of the pixel `across[k]` beside the path there,
      // when that pixel's centre is near enough to the line.
      auto besideAt = [&](size_t k, size_t &beside) {
        const int px = static_cast<int>(std::floor(cx + across[k] * nx));
        const int py = static_cast<int>(std::floor(cy + across[k] * ny));
        if (std::fabs((px + 0.5 - cx) * nx + (py + 0.5 - cy) * ny) > reach) return false;
        const int ix = px * s + s / 2, iy = py * s + s / 2;
        if (px < 0 || py < 0 || ix >= sampler.Width() || iy >= sampler.Height()) return false;
        beside = static_cast<size_t>(iy) * static_cast<size_t>(sampler.Width()) + static_cast<size_t>(ix);
        return true;
      };
      size_t beside = 0;
      for (size_t k = 0; !seen && k < across.size(); k++) {
        if (!besideAt(k, beside) || !passes(q.layer, beside, z, kLineDepthSlack)) continue;
        seen = true;
        if (front[beside] >= 0) edges.emplace_back(front[beside], i);
      }
      if (seen) visible[i] = 1;
      const double halfway = previous < 0 ? 0.0 : 0.5 * (previous + along);
      if (seen && partFrom < 0) partFrom = halfway;
      if (!seen && partFrom >= 0) {
        parts.emplace_back(static_cast<float>(partFrom), static_cast<float>(halfway));
        partFrom = -1;
      }
      hiddenSomewhere = hiddenSomewhere || !seen;
      previous = along;
      const int f = front[at];
      if (f >= 0 && f != (seen ? lastA : lastB)) {
        if (seen) {
          edges.emplace_back(f, i);
          lastA = f;
        } else {
          edges.emplace_back(i, f);
          lastB = f;
        }
      }
      const int t = lastFace[at];
      if (seen && t >= 0) {
        if (z > lastFaceDepth[at]) edges.emplace_back(i, t);
        else edges.emplace_back(t, i);
      }
      // The translucent faces on the pixels the line covers beside its
      // path: a polyhedron's edge lies on the outline of its faces, where
      // its own samples may miss them, and the screen draws it over the
      // face on the pixels they share.
      for (size_t k = 0; seen && k < across.size(); k++) {
        if (!besideAt(k, beside)) continue;
        const int u = lastFace[beside];
        if (u < 0 || u == t || u == lastBeside) continue;
        lastBeside = u;
        if (z > lastFaceDepth[beside]) edges.emplace_back(i, u);
        else edges.emplace_back(u, i);
      }
    }, &along);
    if (q.kind != PicturePrimitive::LINE || !hiddenSomewhere) continue;
    if (partFrom >= 0) parts.emplace_back(static_cast<float>(partFrom), 1.0f);
    plan.lineParts[static_cast<size_t>(i)] = std::move(parts);
  }
}

void Planner::KeepThinFacesInFront() {
  for (int i : thin) {
    const PicturePrimitive &q = prims[i];
    double cx = 0, cy = 0, cz = 0;
    for (int k = 0; k < q.count; k++) {
      const Sample v = sampler.At(q.first + k);
      cx += v.x, cy += v.y, cz += v.z;
    }
    const int x = static_cast<int>(std::floor(cx / q.count)), y = static_cast<int>(std::floor(cy / q.count));
    if (x < 0 || y < 0 || x >= sampler.Width() || y >= sampler.Height()) continue;
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(sampler.Width()) + static_cast<size_t>(x);
    if (!passes(q.layer, at, static_cast<float>(cz / q.count) + offset[i], kLineDepthSlack)) continue;
    visible[i] = 1;
    if (front[at] >= 0) edges.emplace_back(front[at], i);
  }
}

void Planner::LayOpaqueFaces() {
  // Opaque faces: behind the nearest face wherever they are not it.
  for (int i = 0; i < n; i++) {
    const PicturePrimitive &q = prims[i];
    if (!visible[i] || q.kind != PicturePrimitive::POLYGON || translucent[i]) continue;
    int last = -2;
    sampler.Raster(q, [&](size_t at, float) {
      const int f = front[at];
      if (f >= 0 && f != i && f != last) {
        edges.emplace_back(i, f);
        last = f;
      }
    });
  }
}

void Planner::FindShownTexts() {
  // Texts: seen where their anchor is.
  for (size_t t = 0; t < picture.texts.size(); t++) {
    const PictureText &text = picture.texts[t];
    const PictureVertex &v = text.at;
    const float ax = v.x - text.shift[0], ay = v.y - text.shift[1];
    const int x = static_cast<int>(std::floor((ax - picture.viewport[0]) * sampler.Width() /
                                              std::max(1, picture.viewport[2])));
    const int y = static_cast<int>(std::floor((ay - picture.viewport[1]) * sampler.Height() /
                                              std::max(1, picture.viewport[3])));
    if (x < 0 || y < 0 || x >= sampler.Width() || y >= sampler.Height()) {
      plan.textShown[t] = 1;  // outside the picture: gl2ps places it
      continue;
    }
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(sampler.Width()) +
                      static_cast<size_t>(x);
    plan.textShown[t] = passes(std::min<int>(text.layer, layers - 1), at, v.z, kLineDepthSlack);
  }
}

void Planner::BuildPaintingGraph() {
  // Painting order: a topological order of the edges between visible
  // primitives, the farthest first among those that are free. Where faces
  // cut through each other the edges form cycles, which PaintInGraphOrder
  // breaks.
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  // An opaque face that a translucent one cuts through (a small face of
  // the ball at a polyhedron's corner, where the polyhedron's face passes
  // through the ball's centre) lies partly before and partly behind it:
  // it is painted on the side most of its samples take, so that the part
  // of the ball in front is not tinted by the face behind it for the sake
  // of a sliver of it behind the face.
  if (!votes.empty()) {
    std::vector<char> outvoted(edges.size(), 0);
    for (size_t k = 0; k < edges.size(); k++) {
      const auto &e = edges[k];
      const int here = VotesFor(e.first, e.second);
      outvoted[k] = here > 0 && here < VotesFor(e.second, e.first) &&
                    std::binary_search(edges.begin(), edges.end(), std::make_pair(e.second, e.first));
    }
    size_t kept = 0;
    for (size_t k = 0; k < edges.size(); k++)
      if (!outvoted[k]) edges[kept++] = edges[k];
    edges.resize(kept);
  }
  indegree.assign(prims.size(), 0);
  start.assign(prims.size() + 1, 0);
  next.reserve(edges.size());
  for (const auto &e : edges) {
    if (!visible[e.first] || !visible[e.second] || e.first == e.second) continue;
    start[e.first + 1]++;
  }
  for (int i = 0; i < n; i++) start[i + 1] += start[i];
  next.resize(static_cast<size_t>(start[n]));
  {
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (const auto &e : edges) {
      if (!visible[e.first] || !visible[e.second] || e.first == e.second) continue;
      next[static_cast<size_t>(fill[e.first]++)] = e.second;
      indegree[e.second]++;
      // Lines seen through a translucent face are drawn again over it.
      if (translucent[e.second] && prims[e.first].kind != PicturePrimitive::POLYGON)
        plan.behind[e.second].push_back(e.first);
    }
  }
  // A face over another translucent face shows what that one shows: it is
  // blended with the other's pieces only, not with what lies behind both.
  std::sort(covers.begin(), covers.end());
  covers.erase(std::unique(covers.begin(), covers.end()), covers.end());
  for (const auto &c : covers)
    if (visible[c.first] && visible[c.second] && c.first != c.second)
      plan.behind[c.second].push_back(c.first);
}

void Planner::PaintInGraphOrder() {
  // Farther first: a lower layer, then a larger mean depth, then capture order.
  auto before = [&](int a, int b) {
    if (prims[a].layer != prims[b].layer) return prims[a].layer < prims[b].layer;
    if (mean[a] != mean[b]) return mean[a] > mean[b];
    return a < b;
  };
  auto later = [&](int a, int b) { return before(b, a); };
  std::priority_queue<int, std::vector<int>, decltype(later)> ready(later);
  size_t shown = 0;
  for (int i = 0; i < n; i++)
    if (visible[i]) {
      shown++;
      if (indegree[i] == 0) ready.push(i);
    }
  // Where nothing is free, the primitives left lie on cycles or wait on
  // them. The strongly connected parts of the graph are its cycles and what
  // they join: a cycle is broken at the farthest member of a part that
  // waits on no other part, so that whatever waits on a cycle (a bond
  // behind a translucent face that cuts through the ball at its end) still
  // comes after all of it.
  const std::vector<int> part = StrongParts();
  std::vector<int> partWaits(prims.size(), 0);
  for (int i = 0; i < n; i++)
    for (int k = start[i]; k < start[i + 1]; k++) {
      const int j = next[static_cast<size_t>(k)];
      if (part[j] != part[i]) partWaits[static_cast<size_t>(part[j])]++;
    }
  // Each part's waiting members, farthest first, and the parts that wait
  // on no other.
  std::vector<std::vector<int>> members(prims.size());
  for (int i = 0; i < n; i++)
    if (visible[i] && indegree[i] > 0) members[static_cast<size_t>(part[i])].push_back(i);
  std::vector<int> open;
  for (int i = 0; i < n; i++) {
    auto &m = members[static_cast<size_t>(i)];
    if (m.empty()) continue;
    std::sort(m.begin(), m.end(), later);  // the farthest last
    if (partWaits[static_cast<size_t>(i)] == 0) open.push_back(i);
  }
  std::vector<char> done(prims.size(), 0);
  plan.order.reserve(shown);
  while (plan.order.size() < shown) {
    int i = -1;
    while (!ready.empty()) {
      const int c = ready.top();
      ready.pop();
      if (!done[c]) {
        i = c;
        break;
      }
    }
    while (i < 0 && !open.empty()) {
      auto &m = members[static_cast<size_t>(open.back())];
      while (!m.empty() && done[m.back()]) m.pop_back();
      if (m.empty()) {
        open.pop_back();
        continue;
      }
      i = m.back();
      m.pop_back();
    }
    if (i < 0) {
      // Not reached: some part always waits on no other.
      for (int k = 0; k < n && i < 0; k++)
        if (visible[k] && !done[k]) i = k;
    }
    done[i] = 1;
    plan.order.push_back(i);
    for (int k = start[i]; k < start[i + 1]; k++) {
      const int j = next[static_cast<size_t>(k)];
      if (done[j]) continue;
      if (part[j] != part[i] && --partWaits[static_cast<size_t>(part[j])] == 0) open.push_back(part[j]);
      if (--indegree[j] == 0) ready.push(j);
    }
  }
}

std::vector<int> Planner::StrongParts() const {
  // Tarjan's algorithm without recursion; each part is named by one of its
  // members.
  std::vector<int> part(prims.size(), -1), index(prims.size(), -1), low(prims.size(), 0);
  std::vector<int> stack, calls;  // calls: node, then the next edge to follow
  std::vector<char> onStack(prims.size(), 0);
  int counter = 0;
  for (int root = 0; root < n; root++) {
    if (!visible[root] || index[root] >= 0) continue;
    calls.push_back(root);
    calls.push_back(start[root]);
    index[root] = low[root] = counter++;
    stack.push_back(root);
    onStack[root] = 1;
    while (!calls.empty()) {
      const int v = calls[calls.size() - 2];
      const int k = calls.back();
      if (k < start[v + 1]) {
        calls.back() = k + 1;
        const int w = next[static_cast<size_t>(k)];
        if (index[w] < 0) {
          index[w] = low[w] = counter++;
          stack.push_back(w);
          onStack[w] = 1;
          calls.push_back(w);
          calls.push_back(start[w]);
        } else if (onStack[w]) {
          low[v] = std::min(low[v], index[w]);
        }
        continue;
      }
      calls.resize(calls.size() - 2);
      if (!calls.empty()) {
        const int u = calls[calls.size() - 2];
        low[u] = std::min(low[u], low[v]);
      }
      if (low[v] == index[v]) {
        for (;;) {
          const int w = stack.back();
          stack.pop_back();
          onStack[w] = 0;
          part[w] = v;
          if (w == v) break;
        }
      }
    }
  }
  return part;
}

void Planner::SortWhatFacesCover() {
  // What each translucent face covers, in painting order.
  std::vector<int> rank(prims.size(), 0);
  for (size_t k = 0; k < plan.order.size(); k++) rank[plan.order[k]] = static_cast<int>(k);
  for (int i : faces) {
    auto &b = plan.behind[i];
    b.erase(std::remove_if(b.begin(), b.end(), [&](int j) { return rank[j] > rank[i]; }), b.end());
    std::sort(b.begin(), b.end(), [&](int a, int c) { return rank[a] < rank[c]; });
  }
}

}  // namespace

PicturePlan PlanPicture(const CapturedPicture &picture, int supersample) {
  PicturePlan plan;
  Planner planner(picture, supersample, plan);
  planner.FindNearestOpaqueFaces();
  planner.FindThinFaces();
  planner.LayTranslucentFaces();
  planner.LayLinesAndPoints();
  planner.KeepThinFacesInFront();
  planner.LayOpaqueFaces();
  planner.FindShownTexts();
  planner.BuildPaintingGraph();
  planner.PaintInGraphOrder();
  planner.SortWhatFacesCover();
  return plan;
}
