// Drawing of one 2D slice: the map as a mesh coloured through a 1-D ramp
// texture, grid edges or the outline, contour lines (minor levels dashed),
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
#include "gui/nx2DCanvas.h"
#include "gui/nx2DPanel.h"

namespace {

// A line width OpenGL accepts (it refuses widths that are not positive).
float LineWidth(double w) { return static_cast<float>(w > 0.0 ? w : 1.0); }

// Each entry of colours_ is three bytes, so the callers' offsets 3, 6 and 9 pick the second, third
// and fourth colour. Alpha is fixed at opaque.
void Colour3(const unsigned char *c) { glColor4ub(c[0], c[1], c[2], 255); }

}  // namespace

// Draws into the context that is current, under the projection the caller has loaded, and silently
// does nothing without slice properties. The map is drawn inside pushed matrices and the colour
// bar after they are popped, so zooming, panning and tilting move the map but leave the bar in
// place.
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
  // Multiplies the widths of the contour lines and the colour bar's frame, but not those of the
  // grid edges. It is kept at 1 or more so that a zero factor cannot wipe out the widths.
  const int k = std::max(LineWidthFactor(), 1);
  const float saturation = panel_ ? panel_->SatMaxPercent() : 100.0f;

  // The calls below act on a vertex in reverse order: it is first moved to the centre, then scaled
  // in height, scaled by the radius, turned by the view, zoomed and at last panned.
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // The canvas is 2 units wide for W pixels, so 40 / W moves the map 20 pixels to the right, away
  // from the colour bar.
  glTranslatef(40.0f / W + p->displayValues4_[1], p->displayValues4_[2], 0.0f);
  // Depth follows the zoom only up to 4: at zoom 10 the map grows tenfold in x and y but fourfold
  // in z.
  glScalef(zoom, zoom, std::min(zoom, 4.0f));
  glMultMatrixd(p->view_.m);
  glScalef(p->inverseRadius_, p->inverseRadius_, saturation / 100.0f);
  if (birds) {
    glScalef(1.0f, 1.0f, p->displayValue_);
    glEnable(GL_DEPTH_TEST);
  }
  // Heights equal texture coordinates, so taking off 0.5 puts the middle of a 0 to 1 range at the
  // centre of rotation.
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
  // Under GL_MODULATE the ramp colour is multiplied by the current colour, so white leaves it
  // unchanged.
  glColor4ub(255, 255, 255, 255);

  const unsigned long count = s.sectionVertices_.rows();
  // A vertex without a texture coordinate counts as height 0 instead of being read past the end.
  auto height = [&](unsigned long v) { return v < s.texCoords_.size() ? s.texCoords_[v] : 0.0f; };
  // One value serves as both ramp coordinate and z, so colour and relief agree. The coordinate
  // must be set before glVertex3f, which takes over the current one.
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
  // Point (i, j) has index i * (cols + 1) + j. With 2 rows and 3 columns the mesh needs 3 * 4 = 12
  // points; any other count would make these indices wrong.
  const bool gridMesh = grid && (rows + 1) * (cols + 1) == count;

  if (display & 0x20) {
    glEnable(GL_TEXTURE_1D);
    glBindTexture(GL_TEXTURE_1D, currentTexture_);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (gridMesh) {
      for (unsigned long i = 0; i < rows; i++) {
        // Each strip alternates between point rows i and i + 1, so 3 columns give 8 vertices and 6
        // triangles.
        glBegin(GL_TRIANGLE_STRIP);
        for (unsigned long j = 0; j <= cols; j++) {
          vertex(i * (cols + 1) + j, true);
          vertex((i + 1) * (cols + 1) + j, true);
        }
        glEnd();
      }
    } else if (!grid) {
      glBegin(GL_TRIANGLES);
      // The bound t + 2 drops an incomplete last triple. The casts below turn a negative index
      // into a huge one, so the one comparison with count rejects both kinds of bad index.
      for (size_t t = 0; t + 2 < s.triangles_.size(); t += 3)
        if (static_cast<unsigned long>(s.triangles_[t]) < count &&
            static_cast<unsigned long>(s.triangles_[t + 1]) < count &&
            static_cast<unsigned long>(s.triangles_[t + 2]) < count)
          for (int c = 0; c < 3; c++) vertex(s.triangles_[t + c], true);
      glEnd();
    }
    // Texturing must be off before the lines, or the ramp would tint them.
    glDisable(GL_TEXTURE_1D);
  }

  Colour3(p->colours_ + 3);
  glLineWidth(LineWidth(p->displayValues3_[0]));
  // Edges replace the outline: the outline is drawn only when this bit is clear and the view is
  // flat.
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
      // Entry 0 of a list starts with the level itself. The segments follow from entry 1, each as
      // two points of three coordinates.
      if (list.empty() || list[0].empty()) continue;
      const float level = list[0][0];
      const bool minor = (n > 0 && j % static_cast<size_t>(n) != 0) || (n == -7777 && level < 0.0f);
      if (minor) {
        Colour3(p->colours_ + 9);
        glLineWidth(LineWidth(k * p->displayValues3_[2]));
        // Width and stipple have to be set here because OpenGL refuses such changes between
        // glBegin and glEnd.
        glEnable(GL_LINE_STIPPLE);
        // The pattern 0x0F0F gives four pixels on and four off.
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

  // Each matrix mode has its own stack, so the texture matrix is popped in texture mode, and only
  // if it was pushed above. The mode must be back at modelview for the next pop.
  if (reversed) {
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
  }
  glPopMatrix();
  // Without the depth test the bar is painted over whatever part of the map lies beneath it.
  glDisable(GL_DEPTH_TEST);

  // The colour bar, in the canvas's own units: x from -1 to 1 across the
  // width, y from -1/a to 1/a; 10 to 35 pixels from the left edge.
  const float x0 = 20.0f / W - 1.0f, x1 = 70.0f / W - 1.0f, x2 = 85.0f / W - 1.0f;
  const float y0 = -0.75f / a, y1 = 0.75f / a;
  glLineWidth(LineWidth(k * p->displayValues3_[0]));
  glColor4ub(255, 255, 255, 255);
  glEnable(GL_TEXTURE_1D);
  glBindTexture(GL_TEXTURE_1D, currentTexture_);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glBegin(GL_POLYGON);
  // The mirror matrix is gone by now, so the sign reverses the bar: -0.001 wraps to 0.999. Staying
  // just inside 0 and 1 keeps the two ends of the ramp from wrapping into each other. Each
  // coordinate holds for the two vertices after it.
  glTexCoord1f(0.001f * sgn);
  glVertex3f(x0, y0, 0.0f);
  glVertex3f(x1, y0, 0.0f);
  glTexCoord1f(0.999f * sgn);
  glVertex3f(x1, y1, 0.0f);
  glVertex3f(x0, y1, 0.0f);
  glEnd();
  glDisable(GL_TEXTURE_1D);
  glColor4ub(0, 0, 0, 255);
  glBegin(GL_LINE_LOOP);
  glVertex3f(x0, y0, 0.0f);
  glVertex3f(x1, y0, 0.0f);
  glVertex3f(x1, y1, 0.0f);
  glVertex3f(x0, y1, 0.0f);
  glEnd();
  glBegin(GL_LINES);
  for (int i = 0; i <= 10; i++) {
    // Eleven evenly spaced ticks: i = 0 gives -0.75 / a, i = 5 the middle and i = 10 gives 0.75 /
    // a.
    const float y = (0.15f * i - 0.75f) / a;
    glVertex3f(x1, y, 0.0f);
    glVertex3f(x2, y, 0.0f);
  }
  glEnd();
}

// Draws the view as scale x scale tiles, each filling the whole viewport, and joins them in the
// picture. The caller must provide w * scale * h * scale * 3 bytes, with w and h taken from the
// current viewport. A scale below 1 draws nothing and still counts as success.
bool nx2DCanvas::Render2DOffscreen(unsigned char *picture, int scale) {
  if (scale < 1) return true;
  if (!picture || !MakeCurrent()) {
    IO::PrintError("The 2D view cannot be drawn for the image.\n");
    return false;
  }
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  const int w = viewport[2], h = viewport[3];
  std::vector<unsigned char> tile;
  try {
    tile.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  } catch (const std::bad_alloc &) {
    IO::PrintError("Failed to allocate memory for image\n");
    return false;
  }
  // Set only after the checks that can return early, so a failed export does not leave the scale
  // behind.
  exportScale_ = scale;
  const double a = aspect_ > 0.0f ? aspect_ : 1.0;
  const bool perspective = Perspective();
  const size_t rowBytes = static_cast<size_t>(w) * 3, pictureRow = rowBytes * scale;
  for (int d = 0; d < scale; d++)
    for (int f = 0; f < scale; f++) {
      // Each tile gets its share of the full extent. With scale 2 and f = 1, x runs from 0 to 0.2
      // in perspective and from 0 to 1 otherwise.
      if (perspective)
        LoadProjection(f * 0.4 / scale - 0.2, (f + 1) * 0.4 / scale - 0.2,
                       (d * 0.4 / scale - 0.2) / a, ((d + 1) * 0.4 / scale - 0.2) / a);
      else
        LoadProjection(f * 2.0 / scale - 1.0, (f + 1) * 2.0 / scale - 1.0,
                       (d * 2.0 / scale - 1.0) / a, ((d + 1) * 2.0 / scale - 1.0) / a);
      DrawFinished();
      glFinish();
      // The tile's rows are packed without gaps. The default alignment of 4 would pad a 5 pixel
      // row from 15 to 16 bytes and overrun the buffer.
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadBuffer(GL_BACK);
      glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, tile.data());
      // OpenGL rows run from the bottom; the picture's from the top.
      for (int y = 0; y < h; y++) {
        // With scale 2 and h = 100, the bottom row of tile d = 0 lands in picture row 199 and the
        // top row of d = 1 in row 0.
        const size_t row = static_cast<size_t>(scale) * h - 1 - static_cast<size_t>(d) * h - y;
        std::memcpy(picture + row * pictureRow + static_cast<size_t>(f) * rowBytes,
                    tile.data() + static_cast<size_t>(y) * rowBytes, rowBytes);
      }
    }
  // The last tile's projection is still loaded here, so the ordinary view has to be set up again.
  SetupView();
  exportScale_ = 1;
  return true;
}
