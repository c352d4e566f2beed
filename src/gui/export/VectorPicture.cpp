/*
 * Runs a drawing callback in OpenGL feedback mode and turns the floats that come back into points,
 * lines and polygons with colours, widths and layers. Texts take a second path: a hook stores them
 * during the drawing and leaves a mark in the feedback stream. CapturePicture sets up the state,
 * draws, restores the state and passes the buffer to Parse, which completes the same picture the
 * hook has written to. Since that picture is reached through one file-wide pointer, captures must
 * not nest or overlap.
 */
#include "gui/export/VectorPicture.h"

#include <GL/gl.h>
#include <gl2ps.h>

#include <algorithm>
#include <cmath>

#include "core/render/GLContext.h"
#include "core/render/Repaint.h"

namespace {

// The capture marks each text it records, so that the text's layer is known.
const float kTextMark = 30002.0f;
// A primitive whose vertices are all at least this opaque counts as opaque.
const float kOpaque = 254.5f / 255.0f;

CapturedPicture *gCapturing = nullptr;

int RecordText(const char *text, const char *font, short size, int align, float angle) {
  if (!gCapturing || !text) return 0;
  // With an invalid raster position OpenGL would draw no text and the position read below would be
  // undefined, so such a text is dropped.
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
  t.shift[0] = GLContext::vectorTextShift_[0];
  t.shift[1] = GLContext::vectorTextShift_[1];
  t.layer = 0;
  gCapturing->texts.push_back(t);
  // Parse pairs the n-th mark with texts[n], so a mark must follow each stored text and no other.
  glPassThrough(kTextMark);
  return 0;
}

// Parses a GL_3D_COLOR feedback buffer in RGBA mode.
void Parse(const std::vector<GLfloat> &buffer, GLint used, CapturedPicture &out) {
  // Three window coordinates and four colour components make up a vertex.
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
    // The vertices must already be stored: with 10 held, a triangle raises the size to 13 and gets
    // first = 10.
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
          // A cleared depth buffer means that later primitives hide earlier ones whatever their
          // depth, hence a new layer.
          layer++;
        } else if (mark == kVectorLineWidth) {
          // The width follows as a pass-through value of its own.
          if (i + 1 < used && static_cast<GLint>(buffer[i]) == GL_PASS_THROUGH_TOKEN) {
            // Here buffer[i] is the second token and buffer[i + 1] its value. A zero, negative or
            // non-finite width keeps the previous one; 5000 becomes 1024.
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
  // Layers count from 0, so two depth clears give three layers; the cap matches the one on the
  // stored layer bytes.
  out.layers = std::min(layer, 255) + 1;
}

}  // namespace

// One vertex below the threshold is enough. An alpha of 254/255 counts as translucent, while the
// half step of slack lets a rounded 1.0 pass as opaque.
bool PicturePrimitive::Translucent(const std::vector<PictureVertex> &v) const {
  if (kind != POLYGON) return false;
  for (int k = 0; k < count; k++)
    if (v[static_cast<size_t>(first + k)].rgba[3] < kOpaque) return true;
  return false;
}

// The viewport, background and depthStep keep their values here.
void CapturedPicture::Clear() {
  vertices.clear();
  primitives.clear();
  texts.clear();
  layers = 1;
  offsetFactor = offsetUnits = 0.0f;
}

// `floats` is the capacity of the feedback buffer in values, at least 16. When the drawing needs
// more, the result is false and `out` holds no primitives or texts, so a caller can try again with
// a larger number.
bool CapturePicture(const std::function<void()> &draw, int floats, CapturedPicture &out) {
  out.Clear();
  glGetIntegerv(GL_VIEWPORT, out.viewport);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, out.background);
  if (glIsEnabled(GL_POLYGON_OFFSET_FILL)) {
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &out.offsetFactor);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &out.offsetUnits);
  }
  GLint depthBits = 24;
  // 24 bits give a step of 1/16777215. The range check keeps the shift below the width of the
  // integer.
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  if (depthBits > 0 && depthBits < 32)
    out.depthStep = 1.0f / static_cast<float>((1u << depthBits) - 1u);
  std::vector<GLfloat> buffer(static_cast<size_t>(std::max(floats, 16)));
  // Feedback reports the primary colour only: the highlights the lights add
  // as a separate specular colour go into it, as on an untextured screen.
  GLint colourControl = GL_SINGLE_COLOR;
  glGetIntegerv(GL_LIGHT_MODEL_COLOR_CONTROL, &colourControl);
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
  // OpenGL needs the buffer before feedback mode is entered, and the vector must not be resized
  // until that mode is left.
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
  glRenderMode(GL_FEEDBACK);
  const GLContext::TextHook saved = GLContext::gl2pstext;
  GLContext::gl2pstext = &RecordText;
  gCapturing = &out;
  draw();
  gCapturing = nullptr;
  GLContext::gl2pstext = saved;
  // Leaving feedback mode returns the number of values written, or a negative number when the
  // buffer overflowed.
  const GLint used = glRenderMode(GL_RENDER);
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, colourControl);
  if (used < 0) {
    out.Clear();
    return false;
  }
  Parse(buffer, used, out);
  return true;
}
