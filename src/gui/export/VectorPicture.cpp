#include "gui/export/VectorPicture.h"

#include <GL/gl.h>
#include <gl2ps.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <queue>
#include <utility>

#include "core/render/GLContext.h"
#include "core/render/Repaint.h"

namespace {

// The capture marks each text it records, so that the text's layer is known.
const float kTextMark = 30002.0f;
// A primitive whose vertices are all at least this opaque counts as opaque.
const float kOpaque = 254.5f / 255.0f;
// How far behind the nearest surface a line or text may lie and still be
// seen: lines drawn along the edges of faces lie in them.
const float kLineDepthSlack = 5e-5f;

CapturedPicture *gCapturing = nullptr;

int RecordText(const char *text, const char *font, short size, int align, float angle) {
  if (!gCapturing || !text) return 0;
  GLboolean valid = GL_FALSE;
  glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
  if (!valid) return 0;
  PictureText t;
  t.text = text;
  t.font = font ? font : "Helvetica";
  t.size = size;
  t.align = align;
  t.angle = angle;
  GLfloat pos[4], colour[4];
  glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
  glGetFloatv(GL_CURRENT_RASTER_COLOR, colour);
  t.at.x = pos[0];
  t.at.y = pos[1];
  t.at.z = pos[2];
  std::copy(colour, colour + 4, t.at.rgba);
  t.layer = 0;
  gCapturing->texts.push_back(t);
  glPassThrough(kTextMark);
  return 0;
}

// Parses a GL_3D_COLOR feedback buffer in RGBA mode.
void Parse(const std::vector<GLfloat> &buffer, GLint used, CapturedPicture &out) {
  const int kVertex = 7;
  int layer = 0;
  size_t text = 0;
  float lineWidth = 1.0f;
  auto vertex = [&](GLint at) {
    PictureVertex v;
    v.x = buffer[at];
    v.y = buffer[at + 1];
    v.z = buffer[at + 2];
    for (int k = 0; k < 4; k++) v.rgba[k] = buffer[at + 3 + k];
    out.vertices.push_back(v);
  };
  auto primitive = [&](PicturePrimitive::Kind kind, int count) {
    PicturePrimitive p;
    p.first = static_cast<int>(out.vertices.size()) - count;
    p.count = static_cast<short>(count);
    p.kind = kind;
    p.layer = static_cast<unsigned char>(std::min(layer, 255));
    p.width = lineWidth;
    out.primitives.push_back(p);
  };
  for (GLint i = 0; i < used;) {
    const GLint token = static_cast<GLint>(buffer[i++]);
    switch (token) {
      case GL_POINT_TOKEN:
        if (i + kVertex > used) return;
        vertex(i);
        i += kVertex;
        primitive(PicturePrimitive::POINT, 1);
        break;
      case GL_LINE_TOKEN:
      case GL_LINE_RESET_TOKEN:
        if (i + 2 * kVertex > used) return;
        vertex(i);
        vertex(i + kVertex);
        i += 2 * kVertex;
        primitive(PicturePrimitive::LINE, 2);
        break;
      case GL_POLYGON_TOKEN: {
        if (i >= used) return;
        const GLint n = static_cast<GLint>(buffer[i++]);
        if (n < 0 || i + n * kVertex > used) return;
        for (GLint k = 0; k < n; k++) vertex(i + k * kVertex);
        i += n * kVertex;
        // Polygons of more vertices than a short holds do not occur; those
        // of fewer than three have no area.
        if (n >= 3 && n < 32767) primitive(PicturePrimitive::POLYGON, n);
        else out.vertices.resize(out.vertices.size() - static_cast<size_t>(n));
        break;
      }
      case GL_BITMAP_TOKEN:
      case GL_DRAW_PIXEL_TOKEN:
      case GL_COPY_PIXEL_TOKEN:
        i += kVertex;
        break;
      case GL_PASS_THROUGH_TOKEN: {
        if (i >= used) return;
        const float mark = buffer[i++];
        if (mark == kVectorDepthCleared) {
          layer++;
        } else if (mark == kVectorLineWidth) {
          // The width follows as a pass-through value of its own.
          if (i + 1 < used && static_cast<GLint>(buffer[i]) == GL_PASS_THROUGH_TOKEN) {
            const float width = buffer[i + 1];
            if (std::isfinite(width) && width > 0.0f) lineWidth = std::min(width, 1024.0f);
            i += 2;
          }
        } else if (mark == kTextMark && text < out.texts.size()) {
          out.texts[text++].layer = static_cast<unsigned char>(std::min(layer, 255));
        }
        break;
      }
      default:
        return;  // not a token: the buffer cannot be read on
    }
  }
  out.layers = std::min(layer, 255) + 1;
}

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

template <class F>
void RasterLine(const Sample &a, const Sample &b, int w, int h, F &&f) {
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
  void Raster(const PicturePrimitive &q, F &&f) const {
    if (q.kind == PicturePrimitive::POLYGON) {
      const Sample a = At(q.first);
      for (int k = 1; k + 1 < q.count; k++)
        RasterTriangle(a, At(q.first + k), At(q.first + k + 1), w_, h_, f);
    } else if (q.kind == PicturePrimitive::LINE) {
      RasterLine(At(q.first), At(q.first + 1), w_, h_, f);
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

}  // namespace

bool PicturePrimitive::Translucent(const std::vector<PictureVertex> &v) const {
  if (kind != POLYGON) return false;
  for (int k = 0; k < count; k++)
    if (v[static_cast<size_t>(first + k)].rgba[3] < kOpaque) return true;
  return false;
}

void CapturedPicture::Clear() {
  vertices.clear();
  primitives.clear();
  texts.clear();
  layers = 1;
}

bool CapturePicture(const std::function<void()> &draw, int floats, CapturedPicture &out) {
  out.Clear();
  glGetIntegerv(GL_VIEWPORT, out.viewport);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, out.background);
  std::vector<GLfloat> buffer(static_cast<size_t>(std::max(floats, 16)));
  // Feedback reports the primary colour only: the highlights the lights add
  // as a separate specular colour go into it, as on an untextured screen.
  GLint colourControl = GL_SINGLE_COLOR;
  glGetIntegerv(GL_LIGHT_MODEL_COLOR_CONTROL, &colourControl);
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
  glRenderMode(GL_FEEDBACK);
  const GLContext::TextHook saved = GLContext::gl2pstext;
  GLContext::gl2pstext = &RecordText;
  gCapturing = &out;
  draw();
  gCapturing = nullptr;
  GLContext::gl2pstext = saved;
  const GLint used = glRenderMode(GL_RENDER);
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, colourControl);
  if (used < 0) {
    out.Clear();
    return false;
  }
  Parse(buffer, used, out);
  return true;
}

PicturePlan PlanPicture(const CapturedPicture &picture, int supersample) {
  PicturePlan plan;
  const auto &prims = picture.primitives;
  const int n = static_cast<int>(prims.size());
  plan.textShown.assign(picture.texts.size(), 0);
  plan.behind.assign(prims.size(), {});
  Sampler sampler(picture, std::max(1, supersample));
  const size_t samples = static_cast<size_t>(sampler.Width()) * static_cast<size_t>(sampler.Height());
  const int layers = std::max(1, picture.layers);
  const float far = std::numeric_limits<float>::infinity();
  std::vector<std::vector<float>> depth(static_cast<size_t>(layers));
  std::vector<int> front(samples, -1);
  std::vector<unsigned char> frontLayer(samples, 0);

  std::vector<char> translucent(prims.size(), 0), visible(prims.size(), 0);
  for (int i = 0; i < n; i++) translucent[i] = prims[i].Translucent(picture.vertices);

  // The nearest opaque face of each sample; a later layer covers an earlier.
  for (int i = 0; i < n; i++) {
    const PicturePrimitive &q = prims[i];
    if (q.kind != PicturePrimitive::POLYGON || translucent[i]) continue;
    std::vector<float> &zb = depth[q.layer];
    if (zb.empty()) zb.assign(samples, far);
    sampler.Raster(q, [&](size_t at, float z) {
      if (z < zb[at]) {
        zb[at] = z;
        front[at] = i;
        frontLayer[at] = q.layer;
      }
    });
  }
  for (size_t at = 0; at < samples; at++)
    if (front[at] >= 0) visible[front[at]] = 1;

  // A face too thin to hold a sample (the rim of a small ball) still shows
  // where it lies in front: it is kept when its centre is not behind the
  // nearest face there.
  std::vector<int> thin;
  for (int i = 0; i < n; i++) {
    const PicturePrimitive &q = prims[i];
    if (q.kind != PicturePrimitive::POLYGON || translucent[i] || visible[i]) continue;
    bool covered = false;
    sampler.Raster(q, [&](size_t, float) { covered = true; });
    if (!covered) thin.push_back(i);
  }

  // Who is painted before whom: (earlier, later).
  std::vector<std::pair<int, int>> edges;
  auto passes = [&](int layer, size_t at, float z, float slack) {
    if (frontLayer[at] > layer && front[at] >= 0) return false;
    const std::vector<float> &zb = depth[static_cast<size_t>(layer)];
    return zb.empty() || frontLayer[at] < layer || front[at] < 0 || z <= zb[at] + slack;
  };

  // Translucent faces, back to front, each over the nearest opaque face and
  // the nearest translucent one before it.
  std::vector<int> faces;
  for (int i = 0; i < n; i++)
    if (translucent[i]) faces.push_back(i);
  std::vector<float> mean(prims.size());
  for (int i = 0; i < n; i++) mean[i] = MeanDepth(picture, prims[i]);
  std::stable_sort(faces.begin(), faces.end(), [&](int a, int b) {
    if (prims[a].layer != prims[b].layer) return prims[a].layer < prims[b].layer;
    return mean[a] > mean[b];
  });
  std::vector<int> lastFace(samples, -1);
  std::vector<float> lastFaceDepth(samples, far);
  // (painted before, translucent face): what the face lies on directly
  // somewhere, the nearest of what is painted before it there.
  std::vector<std::pair<int, int>> covers;
  for (int i : faces) {
    const PicturePrimitive &q = prims[i];
    int lastBehind = -2, lastFront = -2;
    sampler.Raster(q, [&](size_t at, float z) {
      if (passes(q.layer, at, z, 0.0f)) {
        visible[i] = 1;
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
      } else if (front[at] >= 0 && front[at] != lastFront) {
        edges.emplace_back(i, front[at]);
        lastFront = front[at];
      }
    });
  }

  // Lines and points: seen where nothing opaque lies in front of them.
  for (int i = 0; i < n; i++) {
    const PicturePrimitive &q = prims[i];
    if (q.kind == PicturePrimitive::POLYGON) continue;
    int lastA = -2, lastB = -2;
    sampler.Raster(q, [&](size_t at, float z) {
      const bool seen = passes(q.layer, at, z, kLineDepthSlack);
      if (seen) visible[i] = 1;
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
    });
  }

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
    if (!passes(q.layer, at, static_cast<float>(cz / q.count), kLineDepthSlack)) continue;
    visible[i] = 1;
    if (front[at] >= 0) edges.emplace_back(front[at], i);
  }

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

  // Texts: seen where their anchor is.
  for (size_t t = 0; t < picture.texts.size(); t++) {
    const PictureText &text = picture.texts[t];
    const PictureVertex &v = text.at;
    const int x = static_cast<int>(std::floor((v.x - picture.viewport[0]) * sampler.Width() /
                                              std::max(1, picture.viewport[2])));
    const int y = static_cast<int>(std::floor((v.y - picture.viewport[1]) * sampler.Height() /
                                              std::max(1, picture.viewport[3])));
    if (x < 0 || y < 0 || x >= sampler.Width() || y >= sampler.Height()) {
      plan.textShown[t] = 1;  // outside the picture: gl2ps places it
      continue;
    }
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(sampler.Width()) +
                      static_cast<size_t>(x);
    plan.textShown[t] = passes(std::min<int>(text.layer, layers - 1), at, v.z, kLineDepthSlack);
  }

  // Painting order: a topological order of the edges between visible
  // primitives, the farthest first among those that are free; a cycle (faces
  // that cut through each other) is broken at its farthest member.
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::vector<int> indegree(prims.size(), 0), start(prims.size() + 1, 0);
  std::vector<int> next;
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
  // Farther first: a lower layer, then a larger mean depth, then capture order.
  auto before = [&](int a, int b) {
    if (prims[a].layer != prims[b].layer) return prims[a].layer < prims[b].layer;
    if (mean[a] != mean[b]) return mean[a] > mean[b];
    return a < b;
  };
  auto later = [&](int a, int b) { return before(b, a); };
  std::priority_queue<int, std::vector<int>, decltype(later)> ready(later);
  std::vector<int> byDepth;
  for (int i = 0; i < n; i++)
    if (visible[i]) {
      byDepth.push_back(i);
      if (indegree[i] == 0) ready.push(i);
    }
  std::sort(byDepth.begin(), byDepth.end(), before);
  std::vector<char> done(prims.size(), 0);
  size_t cursor = 0;
  plan.order.reserve(byDepth.size());
  while (plan.order.size() < byDepth.size()) {
    int i = -1;
    while (!ready.empty()) {
      const int c = ready.top();
      ready.pop();
      if (!done[c]) {
        i = c;
        break;
      }
    }
    if (i < 0) {
      while (done[byDepth[cursor]]) cursor++;
      i = byDepth[cursor];
    }
    done[i] = 1;
    plan.order.push_back(i);
    for (int k = start[i]; k < start[i + 1]; k++) {
      const int j = next[static_cast<size_t>(k)];
      if (--indegree[j] == 0 && !done[j]) ready.push(j);
    }
  }
  // What each translucent face covers, in painting order.
  std::vector<int> rank(prims.size(), 0);
  for (size_t k = 0; k < plan.order.size(); k++) rank[plan.order[k]] = static_cast<int>(k);
  for (int i : faces) {
    auto &b = plan.behind[i];
    b.erase(std::remove_if(b.begin(), b.end(), [&](int j) { return rank[j] > rank[i]; }), b.end());
    std::sort(b.begin(), b.end(), [&](int a, int c) { return rank[a] < rank[c]; });
  }
  return plan;
}

// ------------------------------------------------------------ writing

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

long EmitTriangle(const GL2PSvertex *t, bool flat, int depth, bool shortColours) {
  const float area = 0.5f * std::fabs((t[1].xyz[0] - t[0].xyz[0]) * (t[2].xyz[1] - t[0].xyz[1]) -
                                      (t[2].xyz[0] - t[0].xyz[0]) * (t[1].xyz[1] - t[0].xyz[1]));
  if (flat && depth < 2 && area > 4 * kFlatSmallest && Spread(t) > kFlatSpread) {
    const GL2PSvertex ab = Midpoint(t[0], t[1]), bc = Midpoint(t[1], t[2]), ca = Midpoint(t[2], t[0]);
    const GL2PSvertex parts[4][3] = {{t[0], ab, ca}, {ab, t[1], bc}, {ca, bc, t[2]}, {ab, bc, ca}};
    long count = 0;
    for (const auto &part : parts) count += EmitTriangle(part, flat, depth + 1, shortColours);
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
  gl2psAddPolyPrimitive(GL2PS_TRIANGLE, 3, v, 0, 0.0f, 0.0f, 0, 0, 1.0f, 0, 0, 0);
  return 1;
}

// A line is written `width` pixels wide (points as one pixel: the view
// draws none larger).
long Emit(Poly p, bool flat, float width, bool shortColours) {
  if (p.size() < 3) {
    if (shortColours) ShortenColours(p.data(), p.size());
    if (p.size() == 2)
      gl2psAddPolyPrimitive(GL2PS_LINE, 2, p.data(), 0, 0.0f, 0.0f, 0, 0, width, 0, 0, 0);
    else if (p.size() == 1)
      gl2psAddPolyPrimitive(GL2PS_POINT, 1, p.data(), 0, 0.0f, 0.0f, 0, 0, 1.0f, 0, 0, 0);
    return 1;
  }
  long count = 0;
  for (size_t k = 1; k + 1 < p.size(); k++) {
    const GL2PSvertex t[3] = {p[0], p[k], p[k + 1]};
    count += EmitTriangle(t, flat, 0, shortColours);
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

double Area(const Poly &p) {
  double twice = 0;
  for (size_t k = 0; k < p.size(); k++) {
    const GL2PSvertex &a = p[k], &b = p[(k + 1) % p.size()];
    twice += a.xyz[0] * b.xyz[1] - b.xyz[0] * a.xyz[1];
  }
  return 0.5 * std::fabs(twice);
}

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

}  // namespace

long WritePicture(const CapturedPicture &picture, const PicturePlan &plan, bool flat,
                  bool blendBehind, const PictureTextWriter &text) {
  const auto &prims = picture.primitives;
  const int layers = std::max(1, picture.layers);
  // Later layers nearer than every earlier one.
  auto depthOf = [&](const PicturePrimitive &q, float z) {
    return (z + static_cast<float>(layers - 1 - q.layer)) / static_cast<float>(layers);
  };
  auto polygonOf = [&](int i) {
    const PicturePrimitive &q = prims[static_cast<size_t>(i)];
    Poly p;
    for (int k = 0; k < q.count; k++) {
      const PictureVertex &v = picture.vertices[static_cast<size_t>(q.first + k)];
      p.push_back(ToGl2ps(v, depthOf(q, v.z)));
    }
    return p;
  };
  // For formats without opacity: what a translucent face shows, as opaque
  // pieces (its colour over the background, then over each thing behind it).
  std::vector<std::vector<Poly>> shown(blendBehind ? prims.size() : 0);
  // Without opacity every face is painted opaque, so that whatever lies
  // wholly inside a translucent face painted after it does not show: it is
  // kept back until the end and left out then (most of the pieces of the
  // far faces of a translucent polyhedron, the atom inside it).
  struct Item {
    Poly p;
    bool flat;
    float width;
    bool shortColours;
    bool hidden;
  };
  std::vector<Item> items;
  std::vector<std::vector<size_t>> itemsOf(blendBehind ? prims.size() : 0);
  // The translucent faces painted after each item that lie on it directly.
  std::vector<std::vector<int>> coverOf;
  long written = 0;
  auto emit = [&](int owner, Poly p, bool flatItem, float width, bool shortColours) {
    if (!blendBehind) {
      written += Emit(std::move(p), flatItem, width, shortColours);
      return;
    }
    itemsOf[static_cast<size_t>(owner)].push_back(items.size());
    items.push_back({std::move(p), flatItem, width, shortColours, false});
    coverOf.emplace_back();
  };
  for (int i : plan.order) {
    const PicturePrimitive &q = prims[static_cast<size_t>(i)];
    Poly p = polygonOf(i);
    if (!blendBehind || !q.Translucent(picture.vertices)) {
      emit(i, p, flat, q.width, blendBehind);
      continue;
    }
    for (int j : plan.behind[static_cast<size_t>(i)])
      for (size_t k : itemsOf[static_cast<size_t>(j)]) coverOf[k].push_back(i);
    std::vector<Poly> &pieces = shown[static_cast<size_t>(i)];
    std::vector<float> widths;  // of the lines among the pieces
    Poly base = p;
    for (auto &v : base) {
      const float a = v.rgba[3];
      for (int m = 0; m < 3; m++) v.rgba[m] = a * v.rgba[m] + (1 - a) * picture.background[m];
      v.rgba[3] = 1.0f;
    }
    pieces.push_back(base);
    for (int j : plan.behind[static_cast<size_t>(i)]) {
      const PicturePrimitive &b = prims[static_cast<size_t>(j)];
      if (b.kind == PicturePrimitive::LINE) {
        // A line seen through the face: drawn again over it, blended.
        Poly line = polygonOf(j);
        if (!ClipSegment(line[0], line[1], p)) continue;
        for (auto &v : line) {
          float over[4];
          ColourAt(p, v.xyz[0], v.xyz[1], over);
          const float a = over[3];
          for (int m = 0; m < 3; m++) v.rgba[m] = a * over[m] + (1 - a) * v.rgba[m];
          v.rgba[3] = 1.0f;
        }
        pieces.push_back(line);
        widths.resize(pieces.size(), 1.0f);
        widths.back() = b.width;
        continue;
      }
      if (b.kind != PicturePrimitive::POLYGON) continue;
      const std::vector<Poly> own = {polygonOf(j)};
      const std::vector<Poly> &parts =
          shown.size() > static_cast<size_t>(j) && !shown[static_cast<size_t>(j)].empty()
              ? shown[static_cast<size_t>(j)]
              : own;
      for (const Poly &under : parts) {
        if (under.size() < 3) continue;
        Poly piece = ClipConvex(p, under);
        if (piece.empty() || Area(piece) < kSmallestPiece) continue;
        BlendOver(piece, under);
        pieces.push_back(piece);
      }
    }
    // The face over the background keeps its shading; the pieces over what
    // lies behind it, small as a rule, are written in one colour each.
    for (size_t k = 0; k < pieces.size(); k++)
      emit(i, pieces[k], flat || k > 0, k < widths.size() ? widths[k] : 1.0f, true);
  }
  for (size_t k = 0; k < items.size(); k++) {
    if (coverOf[k].empty() || items[k].p.size() < 3) continue;
    std::vector<Poly> cover;
    for (int f : coverOf[k]) cover.push_back(polygonOf(f));
    items[k].hidden = Covered(items[k].p, cover);
  }
  for (Item &item : items)
    if (!item.hidden) written += Emit(std::move(item.p), item.flat, item.width, item.shortColours);
  for (size_t t = 0; t < picture.texts.size(); t++)
    if (plan.textShown[t] && text) text(picture.texts[t]);
  return written;
}
