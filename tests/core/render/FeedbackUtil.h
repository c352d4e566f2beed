// What display lists draw, caught in OpenGL selection and feedback mode
// under a projection wide enough that nothing is clipped.
#pragma once

#include <GL/gl.h>

#include <map>
#include <set>
#include <vector>

namespace rendertest {

// Model units straight onto a box of +-1000 in every direction.
inline void WideView() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1000, 1000, -1000, 1000, -1000, 1000);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_CULL_FACE);
}

// The selection names of everything `draw` draws.
template <class F>
std::set<GLuint> NamesDrawn(F draw) {
  std::vector<GLuint> buffer(1 << 22);
  glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
  glRenderMode(GL_SELECT);
  glInitNames();
  glPushName(0);
  draw();
  const GLint n = glRenderMode(GL_RENDER);
  std::set<GLuint> names;
  size_t at = 0;
  for (GLint r = 0; r < n; r++) {
    const GLuint count = buffer[at];
    if (count) names.insert(buffer[at + 2 + count]);
    at += 3 + count;
  }
  return names;
}

// The raw feedback buffer of `draw` (3-D positions with colours), of at
// most `size` floats.
template <class F>
std::vector<GLfloat> Feedback(F draw, size_t size = size_t(1) << 23) {
  std::vector<GLfloat> buffer(size);
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
  glRenderMode(GL_FEEDBACK);
  draw();
  const GLint n = glRenderMode(GL_RENDER);
  buffer.resize(n > 0 ? n : 0);
  return buffer;
}

// Counts of fed-back primitives: lines and polygons, the polygons also by
// the colour of their first vertex.
struct Primitives {
  int lines = 0, polygons = 0, points = 0;
  std::map<std::vector<int>, int> polygonColours;
};

inline Primitives Count(const std::vector<GLfloat> &fb) {
  // A vertex in GL_3D_COLOR: x, y, z and RGBA.
  const size_t vertex = 7;
  Primitives p;
  for (size_t i = 0; i < fb.size();) {
    const GLfloat token = fb[i++];
    if (token == GL_POLYGON_TOKEN) {
      const size_t n = static_cast<size_t>(fb[i++]);
      std::vector<int> rgb = {static_cast<int>(fb[i + 3] * 255 + 0.5f),
                              static_cast<int>(fb[i + 4] * 255 + 0.5f),
                              static_cast<int>(fb[i + 5] * 255 + 0.5f)};
      p.polygonColours[rgb]++;
      p.polygons++;
      i += n * vertex;
    } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
      p.lines++;
      i += 2 * vertex;
    } else if (token == GL_POINT_TOKEN) {
      p.points++;
      i += vertex;
    } else if (token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
               token == GL_COPY_PIXEL_TOKEN) {
      i += vertex;
    } else if (token == GL_PASS_THROUGH_TOKEN) {
      i += 1;
    } else {
      break;
    }
  }
  return p;
}

}  // namespace rendertest
