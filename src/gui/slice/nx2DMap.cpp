// Drawing of one 2D slice: the map as a mesh coloured through a 1-D ramp
// texture (vertex by vertex for vector output), grid edges or the outline, contour lines (minor levels dashed),
// a colour bar at the left edge, and in the bird's-eye view a height field.
// Also the tiled off-screen rendering of the raster export.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include <GL/gl.h>

#include "core/model/Slice.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "gui/slice/nx2DCanvas.h"
#include "gui/slice/SliceControls.h"

namespace {

// A line width OpenGL accepts (it refuses widths that are not positive).
float LineWidth(double w) { return static_cast<float>(w > 0.0 ? w : 1.0); }

void Colour3(const unsigned char *c) { glColor4ub(c[0], c[1], c[2], 255); }

// Vector output keeps the colours of vertices but not textures, so there
// the map and the colour bar are coloured vertex by vertex. The ramps are
// linear between knots a quarter apart (blue, cyan, green, yellow, red; its
// inverse; the grey ramp), so a triangle cut along the knots into pieces
// and shaded linearly over each piece shows the texture's colours.
class RampShading {
 public:
  // `table` 0 the ramp, 1 its inverse, 2 grey; `reversed` reads the ramp
  // from its top, as the mirrored texture coordinate does.
  RampShading(int table, bool reversed) : table_(table), reversed_(reversed) {
    static unsigned char ramp[GLContext::RAMP_SIZE][3], inverse[GLContext::RAMP_SIZE][3],
        grey[GLContext::GREY_SIZE];
    static bool made = false;
    if (!made) {
      GLContext::Set_Texture_Image(ramp, inverse, grey);
      made = true;
    }
    ramp_ = table == 1 ? inverse : ramp;
    grey_ = grey;
  }

  // A point of the map: position and ramp coordinate.
  struct Point {
    float x, y, z, t;
  };

  // Emits the pieces of one triangle (inside glBegin(GL_TRIANGLES)).
  void Triangle(const Point &a, const Point &b, const Point &c) const {
    if (!std::isfinite(a.t) || !std::isfinite(b.t) || !std::isfinite(c.t)) return;
    const float lo = std::min({a.t, b.t, c.t}), hi = std::max({a.t, b.t, c.t});
    // The coordinate repeats with period 1 (the texture's wrap), so the
    // knots are every quarter. A triangle spanning more than 16 periods
    // keeps the colours of its corners.
    const double first = std::floor(lo * 4.0), last = std::ceil(hi * 4.0);
    if (last - first > 64.0) {
      for (const Point *p : {&a, &b, &c}) Emit(*p, std::floor(p->t));
      return;
    }
    for (double k = first; k < std::max(last, first + 1.0); k += 1.0) {
      const float bandLo = static_cast<float>(k / 4.0), bandHi = static_cast<float>((k + 1.0) / 4.0);
      Point piece[8];
      int n = 0;
      const Point in[3] = {a, b, c};
      Point tmp[8];
      int m = 0;
      // Keep t >= bandLo, then t <= bandHi.
      for (int i = 0; i < 3; i++) Clip(in[i], in[(i + 1) % 3], bandLo, true, tmp, m);
      for (int i = 0; i < m; i++) Clip(tmp[i], tmp[(i + 1) % m], bandHi, false, piece, n);
      const double base = std::floor(k / 4.0);
      for (int i = 1; i + 1 < n; i++) {
        Emit(piece[0], base);
        Emit(piece[i], base);
        Emit(piece[i + 1], base);
      }
    }
  }

 private:
  // One edge of Sutherland-Hodgman clipping at t = level, keeping the side
  // above (keepAbove) or below it.
  static void Clip(const Point &p, const Point &q, float level, bool keepAbove, Point *out,
                   int &n) {
    const bool pIn = keepAbove ? p.t >= level : p.t <= level;
    const bool qIn = keepAbove ? q.t >= level : q.t <= level;
    if (pIn) out[n++] = p;
    if (pIn != qIn && n < 8) {
      const float f = (level - p.t) / (q.t - p.t);
      out[n++] = {p.x + f * (q.x - p.x), p.y + f * (q.y - p.y), p.z + f * (q.z - p.z), level};
    }
  }

  void Emit(const Point &p, double base) const {
    double u = std::clamp(p.t - base, 0.0, 1.0);
    if (reversed_) u = 1.0 - u;
    if (table_ == 2) {
      const unsigned char g = grey_[std::clamp(static_cast<int>(u * GLContext::GREY_SIZE), 0,
                                               GLContext::GREY_SIZE - 1)];
      glColor4ub(g, g, g, 255);
    } else {
      const unsigned char *c = ramp_[std::clamp(static_cast<int>(u * GLContext::RAMP_SIZE), 0,
                                                GLContext::RAMP_SIZE - 1)];
      glColor4ub(c[0], c[1], c[2], 255);
    }
    glVertex3f(p.x, p.y, p.z);
  }

  int table_;
  bool reversed_;
  const unsigned char (*ramp_)[3] = nullptr;
  const unsigned char *grey_ = nullptr;
};

}  // namespace

void nx2DCanvas::Draw2DMap() {
  const SliceProp *p = GetProp();
  if (!p) return;
  const Slice &s = *slice_;
  const float sgn = p->displayFlags_ < 0 ? -1.0f : 1.0f;
  const unsigned char display = p->contourFlags_;
  const unsigned char mode = p->mode_;
  const bool birds = (mode & 0x01) != 0;
  const bool grid = (mode & 0x0C) != 0;
  const float W = static_cast<float>(std::max(width_, 1));
  const float a = aspect_ > 0.0f ? aspect_ : 1.0f;
  const float zoom = p->displayValues4_[0];
  const int k = std::max(LineWidthFactor(), 1);
  const float saturation = panel_ ? panel_->SatMaxPercent() : 100.0f;

  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glTranslatef(40.0f / W + p->displayValues4_[1], p->displayValues4_[2], 0.0f);
  glScalef(zoom, zoom, std::min(zoom, 4.0f));
  glMultMatrixd(p->view_.m);
  glScalef(p->inverseRadius_, p->inverseRadius_, saturation / 100.0f);
  if (birds) {
    glScalef(1.0f, 1.0f, p->displayValue_);
    glEnable(GL_DEPTH_TEST);
  }
  glTranslatef(p->centreOffset_[0], p->centreOffset_[1], -0.5f);

  const bool reversed = sgn < 0.0f;
  if (reversed) {
    // s -> -s, which the repeat wrap turns into 1 - s: the ramp upside down.
    static const double kMirror[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMultMatrixd(kMirror);
    glMatrixMode(GL_MODELVIEW);
  }
  glColor4ub(255, 255, 255, 255);

  const unsigned long count = s.sectionVertices_.rows();
  auto height = [&](unsigned long v) { return v < s.texCoords_.size() ? s.texCoords_[v] : 0.0f; };
  auto vertex = [&](unsigned long v, bool textured) {
    const float *r = s.sectionVertices_.row(v);
    const float t = height(v);
    if (textured) glTexCoord1f(t);
    glVertex3f(r[0], r[1], t);
  };
  // A grid slice's vertices form (rows + 1) x (cols + 1) points; a mesh
  // that does not is drawn from its triangles instead.
  const unsigned long rows = p->stepsV1_ > 0 ? static_cast<unsigned long>(p->stepsV1_) : 0;
  const unsigned long cols = p->stepsV2_ > 0 ? static_cast<unsigned long>(p->stepsV2_) : 0;
  const bool gridMesh = grid && (rows + 1) * (cols + 1) == count;

  if ((display & 0x20) && vectorOutput_) {
    const RampShading shading(textureIndex_, reversed);
    auto point = [&](unsigned long v) {
      const float *r = s.sectionVertices_.row(v);
      const float t = height(v);
      return RampShading::Point{r[0], r[1], t, t};
    };
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glBegin(GL_TRIANGLES);
    if (gridMesh) {
      for (unsigned long i = 0; i < rows; i++)
        for (unsigned long j = 0; j < cols; j++) {
          const unsigned long v = i * (cols + 1) + j, w = v + cols + 1;
          shading.Triangle(point(v), point(w), point(v + 1));
          shading.Triangle(point(w), point(w + 1), point(v + 1));
        }
    } else if (!grid) {
      for (size_t t = 0; t + 2 < s.triangles_.size(); t += 3)
        if (static_cast<unsigned long>(s.triangles_[t]) < count &&
            static_cast<unsigned long>(s.triangles_[t + 1]) < count &&
            static_cast<unsigned long>(s.triangles_[t + 2]) < count)
          shading.Triangle(point(s.triangles_[t]), point(s.triangles_[t + 1]),
                           point(s.triangles_[t + 2]));
    }
    glEnd();
  } else if (display & 0x20) {
    glEnable(GL_TEXTURE_1D);
    glBindTexture(GL_TEXTURE_1D, currentTexture_);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (gridMesh) {
      for (unsigned long i = 0; i < rows; i++) {
        glBegin(GL_TRIANGLE_STRIP);
        for (unsigned long j = 0; j <= cols; j++) {
          vertex(i * (cols + 1) + j, true);
          vertex((i + 1) * (cols + 1) + j, true);
        }
        glEnd();
      }
    } else if (!grid) {
      glBegin(GL_TRIANGLES);
      for (size_t t = 0; t + 2 < s.triangles_.size(); t += 3)
        if (static_cast<unsigned long>(s.triangles_[t]) < count &&
            static_cast<unsigned long>(s.triangles_[t + 1]) < count &&
            static_cast<unsigned long>(s.triangles_[t + 2]) < count)
          for (int c = 0; c < 3; c++) vertex(s.triangles_[t + c], true);
      glEnd();
    }
    glDisable(GL_TEXTURE_1D);
  }

  Colour3(p->colours_ + 3);
  glLineWidth(LineWidth(p->displayValues3_[0]));
  if (display & 0x80) {
    if (gridMesh) {
      for (unsigned long i = 0; i <= rows; i++) {
        glBegin(GL_LINE_STRIP);
        for (unsigned long j = 0; j <= cols; j++) vertex(i * (cols + 1) + j, false);
        glEnd();
      }
      for (unsigned long j = 0; j <= cols; j++) {
        glBegin(GL_LINE_STRIP);
        for (unsigned long i = 0; i <= rows; i++) vertex(i * (cols + 1) + j, false);
        glEnd();
      }
    } else if (!grid) {
      for (size_t t = 0; t + 2 < s.triangles_.size(); t += 3) {
        glBegin(GL_LINE_LOOP);
        for (int c = 0; c < 3; c++)
          if (static_cast<unsigned long>(s.triangles_[t + c]) < count) vertex(s.triangles_[t + c], false);
        glEnd();
      }
    }
  } else if (!birds && s.outline_.rows() > 0) {
    // The outline lies at the top of the map's height range, where the
    // flat view's depth range always holds it.
    glBegin(GL_LINE_LOOP);
    for (unsigned long v = 0; v < s.outline_.rows(); v++) {
      const float *r = s.outline_.row(v);
      glVertex3f(r[0], r[1], 1.0f);
    }
    glEnd();
  }

  if (display & 0x40) {
    const int n = (display & 0x04) ? p->levelsPerDecade_ : -7777;
    for (size_t j = 0; j < s.contourLines_.size(); j++) {
      const auto &list = s.contourLines_[j];
      if (list.empty() || list[0].empty()) continue;
      const float level = list[0][0];
      const bool minor = (n > 0 && j % static_cast<size_t>(n) != 0) || (n == -7777 && level < 0.0f);
      if (minor) {
        Colour3(p->colours_ + 9);
        glLineWidth(LineWidth(k * p->displayValues3_[2]));
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(1, 0x0F0F);
      } else {
        Colour3(p->colours_ + 6);
        glLineWidth(LineWidth(k * p->displayValues3_[1]));
        glDisable(GL_LINE_STIPPLE);
      }
      glBegin(GL_LINES);
      for (size_t e = 1; e < list.size(); e++) {
        if (list[e].size() < 6) continue;
        glVertex3f(list[e][0], list[e][1], list[e][2]);
        glVertex3f(list[e][3], list[e][4], list[e][5]);
      }
      glEnd();
    }
    glDisable(GL_LINE_STIPPLE);
  }

  if (reversed) {
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
  }
  glPopMatrix();
  glDisable(GL_DEPTH_TEST);

  // The colour bar, in the canvas's own units: x from -1 to 1 across the
  // width, y from -1/a to 1/a; 10 to 35 pixels from the left edge.
  const float x0 = 20.0f / W - 1.0f, x1 = 70.0f / W - 1.0f, x2 = 85.0f / W - 1.0f;
  const float y0 = -0.75f / a, y1 = 0.75f / a;
  glLineWidth(LineWidth(k * p->displayValues3_[0]));
  glColor4ub(255, 255, 255, 255);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  if (vectorOutput_) {
    const RampShading shading(textureIndex_, reversed);
    const RampShading::Point b0{x0, y0, 0.0f, 0.001f}, b1{x1, y0, 0.0f, 0.001f},
        b2{x1, y1, 0.0f, 0.999f}, b3{x0, y1, 0.0f, 0.999f};
    glBegin(GL_TRIANGLES);
    shading.Triangle(b0, b1, b2);
    shading.Triangle(b0, b2, b3);
    glEnd();
  } else {
    glEnable(GL_TEXTURE_1D);
    glBindTexture(GL_TEXTURE_1D, currentTexture_);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBegin(GL_POLYGON);
    glTexCoord1f(0.001f * sgn);
    glVertex3f(x0, y0, 0.0f);
    glVertex3f(x1, y0, 0.0f);
    glTexCoord1f(0.999f * sgn);
    glVertex3f(x1, y1, 0.0f);
    glVertex3f(x0, y1, 0.0f);
    glEnd();
    glDisable(GL_TEXTURE_1D);
  }
  glColor4ub(0, 0, 0, 255);
  glBegin(GL_LINE_LOOP);
  glVertex3f(x0, y0, 0.0f);
  glVertex3f(x1, y0, 0.0f);
  glVertex3f(x1, y1, 0.0f);
  glVertex3f(x0, y1, 0.0f);
  glEnd();
  glBegin(GL_LINES);
  for (int i = 0; i <= 10; i++) {
    const float y = (0.15f * i - 0.75f) / a;
    glVertex3f(x1, y, 0.0f);
    glVertex3f(x2, y, 0.0f);
  }
  glEnd();
}

bool nx2DCanvas::Render2DOffscreen(unsigned char *picture, int scale) {
  if (scale < 1) return true;
  if (!picture || !MakeCurrent()) {
    IO::PrintError("The 2D view cannot be drawn for the image.\n");
    return false;
  }
  // Tiles of the view's size, the size the caller's picture was made for.
  const int w = std::max(width_, 1), h = std::max(height_, 1);
  glViewport(0, 0, w, h);
  std::vector<unsigned char> tile;
  try {
    tile.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  } catch (const std::bad_alloc &) {
    IO::PrintError("Failed to allocate memory for image\n");
    return false;
  }
  exportScale_ = scale;
  const double a = aspect_ > 0.0f ? aspect_ : 1.0;
  const bool perspective = Perspective();
  const size_t rowBytes = static_cast<size_t>(w) * 3, pictureRow = rowBytes * scale;
  for (int d = 0; d < scale; d++)
    for (int f = 0; f < scale; f++) {
      if (perspective)
        LoadProjection(f * 0.4 / scale - 0.2, (f + 1) * 0.4 / scale - 0.2,
                       (d * 0.4 / scale - 0.2) / a, ((d + 1) * 0.4 / scale - 0.2) / a);
      else
        LoadProjection(f * 2.0 / scale - 1.0, (f + 1) * 2.0 / scale - 1.0,
                       (d * 2.0 / scale - 1.0) / a, ((d + 1) * 2.0 / scale - 1.0) / a);
      DrawFinished();
      glFinish();
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadBuffer(GL_BACK);
      glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, tile.data());
      // OpenGL rows run from the bottom; the picture's from the top.
      for (int y = 0; y < h; y++) {
        const size_t row = static_cast<size_t>(scale) * h - 1 - static_cast<size_t>(d) * h - y;
        std::memcpy(picture + row * pictureRow + static_cast<size_t>(f) * rowBytes,
                    tile.data() + static_cast<size_t>(y) * rowBytes, rowBytes);
      }
    }
  SetupView();
  exportScale_ = 1;
  return true;
}
