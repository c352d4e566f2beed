#include "PagePrimitives.h"

#include <algorithm>
#include <cmath>

namespace page {

namespace {

// A face written in one colour whose vertices' colours differ by more than
// this (per channel) is cut into four first, as often as twice, while the
// parts stay larger than a few pixels: the screen interpolates the colours
// across a face (a highlight, a dark rim), a file without smooth shading
// shows their mean.
const float kFlatSpread = 48.0f / 255.0f;
const float kFlatSmallest = 3.0f;  // pixels of area

// A line whose two ends' colours differ by more than this (per channel) is
// written as pieces each in one colour, none shorter than a pixel: the
// screen shades a line from one end's colour to the other's (a wireframe
// bond from one atom's colour to the other's), while gl2ps strokes a line
// in the colour of its first end.
const float kLineSpread = 24.0f / 255.0f;

float LineSpread(const GL2PSvertex &a, const GL2PSvertex &b) {
  float spread = 0;
  for (int m = 0; m < 4; m++) spread = std::max(spread, std::fabs(b.rgba[m] - a.rgba[m]));
  return spread;
}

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

}  // namespace

float Tenth(float x) { return static_cast<float>(std::round(static_cast<double>(x) * 10.0) / 10.0); }

GL2PSvertex ToGl2ps(const PictureVertex &v, float z) {
  GL2PSvertex g;
  g.xyz[0] = Tenth(v.x);
  g.xyz[1] = Tenth(v.y);
  g.xyz[2] = z;
  for (int k = 0; k < 4; k++) g.rgba[k] = v.rgba[k];
  return g;
}

long Emit(Poly p, bool flat, float width, bool shortColours, LineWriting &lines) {
  if (p.size() == 2 && LineSpread(p[0], p[1]) > kLineSpread) {
    const float length = std::hypot(p[1].xyz[0] - p[0].xyz[0], p[1].xyz[1] - p[0].xyz[1]);
    // No piece shorter than a pixel (a NaN length makes one piece).
    const int longest = length >= 2.0f ? static_cast<int>(std::min(length, 4096.0f)) : 1;
    const int pieces =
        std::min(static_cast<int>(std::ceil(LineSpread(p[0], p[1]) / kLineSpread)), longest);
    auto at = [&](float t) {
      GL2PSvertex v;
      for (int c = 0; c < 3; c++) v.xyz[c] = p[0].xyz[c] + t * (p[1].xyz[c] - p[0].xyz[c]);
      for (int c = 0; c < 4; c++) v.rgba[c] = p[0].rgba[c] + t * (p[1].rgba[c] - p[0].rgba[c]);
      v.xyz[0] = Tenth(v.xyz[0]);
      v.xyz[1] = Tenth(v.xyz[1]);
      return v;
    };
    // Each piece reaches a third of a pixel into the next one: pieces that
    // only met would show a seam where renderers smooth their ends.
    const float overlap = length > 0.0f ? 0.3f / length : 0.0f;
    long count = 0;
    for (int k = 0; k < pieces; k++) {
      GL2PSvertex a = at(static_cast<float>(k) / pieces),
                  b = at(std::min(1.0f, static_cast<float>(k + 1) / pieces + overlap));
      if (k == 0) a = p[0];
      if (k + 1 == pieces) b = p[1];
      // Each piece in the colour the screen shows at its middle.
      for (int c = 0; c < 4; c++) a.rgba[c] = b.rgba[c] = 0.5f * (a.rgba[c] + b.rgba[c]);
      count += Emit({a, b}, flat, width, shortColours, lines);
    }
    return count;
  }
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

}  // namespace page
