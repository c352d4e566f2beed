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
#include "gui/view/ReadPixels.h"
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

// The mesh of a slice as the map draws it. A periodic slice's (SPANNED or
// PROJECTION) vertices form (rows + 1) x (cols + 1) grid points; a mesh that
// does not is drawn from its triangles instead when the slice lies in a
// bounding box, and not at all when it is periodic.
struct MapMesh {
  MapMesh(const Slice &slice, const SliceProp &p)
      : s(slice),
        count(slice.sectionVertices_.rows()),
        rows(p.stepsV1_ > 0 ? static_cast<unsigned long>(p.stepsV1_) : 0),
        cols(p.stepsV2_ > 0 ? static_cast<unsigned long>(p.stepsV2_) : 0),
        periodic((p.mode_ & (SliceProp::SPANNED | SliceProp::PROJECTION)) != 0),
        gridMesh(periodic && (rows + 1) * (cols + 1) == count) {}

  // The vertex's colour-ramp coordinate, which is also its height.
  float Height(unsigned long v) const { return v < s.texCoords_.size() ? s.texCoords_[v] : 0.0f; }
  void Vertex(unsigned long v, bool textured) const {
    const float *r = s.sectionVertices_.row(v);
    const float t = Height(v);
    if (textured) glTexCoord1f(t);
    glVertex3f(r[0], r[1], t);
  }
  RampShading::Point Point(unsigned long v) const {
    const float *r = s.sectionVertices_.row(v);
    const float t = Height(v);
    return RampShading::Point{r[0], r[1], t, t};
  }
  // Whether triangle t (its first index in triangles_) has all its vertices.
  bool WholeTriangle(size_t t) const {
    return static_cast<unsigned long>(s.triangles_[t]) < count &&
           static_cast<unsigned long>(s.triangles_[t + 1]) < count &&
           static_cast<unsigned long>(s.triangles_[t + 2]) < count;
  }
  // Whether the mesh is drawn from its triangles.
  bool FromTriangles() const { return !periodic; }

  const Slice &s;
  const unsigned long count, rows, cols;
  const bool periodic, gridMesh;
};

// The map's frame: the zoom and offsets (right of the colour bar), the view
// rotation, the slice's scale and centring, and for the bird's-eye view the
// height scale with depth testing. Pushes the model-view matrix.
void PushMapFrame(const SliceProp &p, float W, float saturation, bool birds) {
  const float zoom = p.displayValues4_[0];
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glTranslatef(40.0f / W + p.displayValues4_[1], p.displayValues4_[2], 0.0f);
  glScalef(zoom, zoom, std::min(zoom, 4.0f));
  glMultMatrixd(p.view_.m);
  glScalef(p.inverseRadius_, p.inverseRadius_, saturation / 100.0f);
  if (birds) {
    glScalef(1.0f, 1.0f, p.displayValue_);
    glEnable(GL_DEPTH_TEST);
  }
  glTranslatef(p.centreOffset_[0], p.centreOffset_[1], -0.5f);
}

// Reads the ramp upside down: s -> -s, which the repeat wrap turns into
// 1 - s. Pushes the texture matrix.
void PushMirroredRamp() {
  static const double kMirror[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  glMatrixMode(GL_TEXTURE);
  glPushMatrix();
  glLoadIdentity();
  glMultMatrixd(kMirror);
  glMatrixMode(GL_MODELVIEW);
}

void PopMirroredRamp() {
  glMatrixMode(GL_TEXTURE);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

// The filled map for vector output, coloured vertex by vertex.
void FillMapByVertexColours(const MapMesh &m, int table, bool reversed) {
  const RampShading shading(table, reversed);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glBegin(GL_TRIANGLES);
  if (m.gridMesh) {
    for (unsigned long i = 0; i < m.rows; i++)
      for (unsigned long j = 0; j < m.cols; j++) {
        const unsigned long v = i * (m.cols + 1) + j, w = v + m.cols + 1;
        shading.Triangle(m.Point(v), m.Point(w), m.Point(v + 1));
        shading.Triangle(m.Point(w), m.Point(w + 1), m.Point(v + 1));
      }
  } else if (m.FromTriangles()) {
    const std::vector<int> &tri = m.s.triangles_;
    for (size_t t = 0; t + 2 < tri.size(); t += 3)
      if (m.WholeTriangle(t))
        shading.Triangle(m.Point(tri[t]), m.Point(tri[t + 1]), m.Point(tri[t + 2]));
  }
  glEnd();
}

// The filled map on screen, through the ramp texture.
void FillMapByTexture(const MapMesh &m, unsigned texture) {
  glEnable(GL_TEXTURE_1D);
  glBindTexture(GL_TEXTURE_1D, texture);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  if (m.gridMesh) {
    for (unsigned long i = 0; i < m.rows; i++) {
      glBegin(GL_TRIANGLE_STRIP);
      for (unsigned long j = 0; j <= m.cols; j++) {
        m.Vertex(i * (m.cols + 1) + j, true);
        m.Vertex((i + 1) * (m.cols + 1) + j, true);
      }
      glEnd();
    }
  } else if (m.FromTriangles()) {
    glBegin(GL_TRIANGLES);
    const std::vector<int> &tri = m.s.triangles_;
    for (size_t t = 0; t + 2 < tri.size(); t += 3)
      if (m.WholeTriangle(t))
        for (int c = 0; c < 3; c++) m.Vertex(tri[t + c], true);
    glEnd();
  }
  glDisable(GL_TEXTURE_1D);
}

// The edges of the grid cells, or of the triangles of a slice in a
// bounding box.
void DrawGridEdges(const MapMesh &m) {
  if (m.gridMesh) {
    for (unsigned long i = 0; i <= m.rows; i++) {
      glBegin(GL_LINE_STRIP);
      for (unsigned long j = 0; j <= m.cols; j++) m.Vertex(i * (m.cols + 1) + j, false);
      glEnd();
    }
    for (unsigned long j = 0; j <= m.cols; j++) {
      glBegin(GL_LINE_STRIP);
      for (unsigned long i = 0; i <= m.rows; i++) m.Vertex(i * (m.cols + 1) + j, false);
      glEnd();
    }
  } else if (m.FromTriangles()) {
    const std::vector<int> &tri = m.s.triangles_;
    for (size_t t = 0; t + 2 < tri.size(); t += 3) {
      glBegin(GL_LINE_LOOP);
      for (int c = 0; c < 3; c++)
        if (static_cast<unsigned long>(tri[t + c]) < m.count) m.Vertex(tri[t + c], false);
      glEnd();
    }
  }
}

// The outline of the slice, at the top of the map's height range, where
// the flat view's depth range always holds it.
void DrawOutline(const Slice &s) {
  glBegin(GL_LINE_LOOP);
  for (unsigned long v = 0; v < s.outline_.rows(); v++) {
    const float *r = s.outline_.row(v);
    glVertex3f(r[0], r[1], 1.0f);
  }
  glEnd();
}

// The contour lines: major levels solid in L1's colour and width, minor
// ones dashed in L2's (logarithmic levels but the first of each decade,
// linear levels below zero), widths times `widthFactor`.
void DrawContourLines(const Slice &s, const SliceProp &p, int widthFactor) {
  // The levels-per-decade value that stands for linear levels.
  const int kLinearLevels = -7777;
  const int n = (p.contourFlags_ & SliceProp::LOG_LEVELS) ? p.levelsPerDecade_ : kLinearLevels;
  for (size_t j = 0; j < s.contourLines_.size(); j++) {
    const auto &list = s.contourLines_[j];
    if (list.empty() || list[0].empty()) continue;
    const float level = list[0][0];
    const bool minor =
        (n > 0 && j % static_cast<size_t>(n) != 0) || (n == kLinearLevels && level < 0.0f);
    if (minor) {
      Colour3(p.colours_ + 9);
      glLineWidth(LineWidth(widthFactor * p.displayValues3_[2]));
      glEnable(GL_LINE_STIPPLE);
      glLineStipple(1, 0x0F0F);
    } else {
      Colour3(p.colours_ + 6);
      glLineWidth(LineWidth(widthFactor * p.displayValues3_[1]));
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

// How the colour bar is drawn: the canvas's width W and aspect a, the line
// width, and the ramp (vertex colours of `table` for vector output, else
// `texture`), read upside down when `reversed` (texture coordinates of sign
// `sign`).
struct ColourBarStyle {
  float W, a, lineWidth;
  bool vectorOutput;
  int table;
  unsigned texture;
  bool reversed;
  float sign;
};

// The colour bar, in the canvas's own units: x from -1 to 1 across the
// width, y from -1/a to 1/a; 10 to 35 pixels from the left edge, with its
// frame and eleven ticks.
void DrawColourBar(const ColourBarStyle &b) {
  const float W = b.W, a = b.a;
  const float x0 = 20.0f / W - 1.0f, x1 = 70.0f / W - 1.0f, x2 = 85.0f / W - 1.0f;
  const float y0 = -0.75f / a, y1 = 0.75f / a;
  glLineWidth(LineWidth(b.lineWidth));
  glColor4ub(255, 255, 255, 255);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  if (b.vectorOutput) {
    const RampShading shading(b.table, b.reversed);
    const RampShading::Point b0{x0, y0, 0.0f, 0.001f}, b1{x1, y0, 0.0f, 0.001f},
        b2{x1, y1, 0.0f, 0.999f}, b3{x0, y1, 0.0f, 0.999f};
    glBegin(GL_TRIANGLES);
    shading.Triangle(b0, b1, b2);
    shading.Triangle(b0, b2, b3);
    glEnd();
  } else {
    glEnable(GL_TEXTURE_1D);
    glBindTexture(GL_TEXTURE_1D, b.texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBegin(GL_POLYGON);
    glTexCoord1f(0.001f * b.sign);
    glVertex3f(x0, y0, 0.0f);
    glVertex3f(x1, y0, 0.0f);
    glTexCoord1f(0.999f * b.sign);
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

}  // namespace

void nx2DCanvas::Draw2DMap() {
  const SliceProp *p = GetProp();
  if (!p) return;
  const Slice &s = *slice_;
  const float sgn = p->displayFlags_ < 0 ? -1.0f : 1.0f;
  const unsigned char display = p->contourFlags_;
  const bool birds = (p->mode_ & SliceProp::BIRDS_EYE) != 0;
  const float W = static_cast<float>(std::max(width_, 1));
  const float a = aspect_ > 0.0f ? aspect_ : 1.0f;
  const int k = std::max(LineWidthFactor(), 1);
  const bool reversed = sgn < 0.0f;

  PushMapFrame(*p, W, panel_ ? panel_->SatMaxPercent() : 100.0f, birds);
  if (reversed) PushMirroredRamp();
  glColor4ub(255, 255, 255, 255);
  const MapMesh mesh(s, *p);
  if (display & SliceProp::FILL) {
    if (vectorOutput_) FillMapByVertexColours(mesh, textureIndex_, reversed);
    else FillMapByTexture(mesh, currentTexture_);
  }
  Colour3(p->colours_ + 3);
  glLineWidth(LineWidth(p->displayValues3_[0]));
  if (display & SliceProp::GRID_EDGES) DrawGridEdges(mesh);
  else if (!birds && s.outline_.rows() > 0) DrawOutline(s);
  if (display & SliceProp::CONTOURS) DrawContourLines(s, *p, k);
  if (reversed) PopMirroredRamp();
  glPopMatrix();
  glDisable(GL_DEPTH_TEST);

  DrawColourBar({W, a, k * p->displayValues3_[0], vectorOutput_ != 0, textureIndex_,
                 currentTexture_, reversed, sgn});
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
      ReadBackBuffer(w, h, tile.data());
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
