// Plain balls and bond cylinders in array calls of some thousands.
#include "core/render/ShapeBatch.h"

#include <algorithm>

#include "GLApi.h"

namespace {

// Vertices of one array call: large enough that the calls cost nothing
// beside their triangles, small enough that the arrays stay in cache.
const size_t kVerticesPerCall = 1u << 15;

void CopyColour(unsigned char *to, const unsigned char *rgb) {
  to[0] = rgb[0], to[1] = rgb[1], to[2] = rgb[2], to[3] = 255;
}

// One copy of `mesh` mapped by the affine m (columns x, y, z, origin) into
// xyz and normals from `at` on, its colour into rgba. Normals go through
// the cofactors of m (its inverse transpose times its determinant), as
// OpenGL turns them under the same matrix; they are normalised later, as
// a normal under a scaling matrix is.
void PutMesh(const ShapeMesh &mesh, const float *m, const unsigned char *rgba, size_t at,
             std::vector<float> &xyz, std::vector<float> &normals,
             std::vector<unsigned char> &colours) {
  const float *a = m, *b = m + 3, *c = m + 6, *o = m + 9;
  const float cof[9] = {b[1] * c[2] - b[2] * c[1], b[2] * c[0] - b[0] * c[2],
                        b[0] * c[1] - b[1] * c[0], c[1] * a[2] - c[2] * a[1],
                        c[2] * a[0] - c[0] * a[2], c[0] * a[1] - c[1] * a[0],
                        a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                        a[0] * b[1] - a[1] * b[0]};
  const size_t n = mesh.vertices.size() / 3;
  const float *v = mesh.vertices.data(), *nv = mesh.normals.data();
  float *x = &xyz[3 * at], *nx = &normals[3 * at];
  unsigned char *col = &colours[4 * at];
  for (size_t i = 0; i < n; i++, v += 3, nv += 3, x += 3, nx += 3, col += 4) {
    for (int r = 0; r < 3; r++) {
      x[r] = o[r] + a[r] * v[0] + b[r] * v[1] + c[r] * v[2];
      nx[r] = cof[r] * nv[0] + cof[3 + r] * nv[1] + cof[6 + r] * nv[2];
    }
    col[0] = rgba[0], col[1] = rgba[1], col[2] = rgba[2], col[3] = rgba[3];
  }
}

// The state the array calls change, saved; vertex, normal and colour
// arrays on.
void BeginArrays() {
  glPushAttrib(GL_CURRENT_BIT | GL_LIGHTING_BIT);
  // With back faces culled, two-sided lighting lights nothing that is
  // drawn: the software renderer then lights each vertex once, not twice.
  if (glIsEnabled(GL_CULL_FACE)) glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void EndArrays() {
  glPopClientAttrib();
  glPopAttrib();
}

}  // namespace

void ShapeBatch::AddBall(unsigned name, const float *p, float r, const unsigned char *rgb) {
  Ball b;
  for (int k = 0; k < 3; k++) b.p[k] = p[k];
  b.r = r;
  b.name = name;
  CopyColour(b.rgba, rgb);
  balls_.push_back(b);
}

void ShapeBatch::AddBond(unsigned name, const float *m, const unsigned char *rgb, float second,
                         const unsigned char *rgb2) {
  Bond b;
  for (int col = 0; col < 4; col++)
    for (int row = 0; row < 3; row++) b.m[3 * col + row] = m[4 * col + row];
  b.second = second;
  b.name = name;
  CopyColour(b.rgba, rgb);
  CopyColour(b.rgba2, rgb2 ? rgb2 : rgb);
  bonds_.push_back(b);
}

void ShapeBatch::SetMeshes(const ShapeMesh &ball, const ShapeMesh &cylinder) {
  if (ball.vertices == ball_.vertices && ball.normals == ball_.normals &&
      ball.triangles == ball_.triangles && cylinder.vertices == cylinder_.vertices &&
      cylinder.normals == cylinder_.normals && cylinder.triangles == cylinder_.triangles &&
      !ballIndices_.empty())
    return;
  ball_ = ball;
  cylinder_ = cylinder;
  const size_t bv = std::max<size_t>(1, ball.vertices.size() / 3);
  const size_t cv = std::max<size_t>(1, cylinder.vertices.size() / 3);
  ballsPerCall_ = std::max<size_t>(1, kVerticesPerCall / bv);
  // A bond is up to two cylinders.
  bondsPerCall_ = std::max<size_t>(1, kVerticesPerCall / (2 * cv));

  ballNormals_.clear();
  ballIndices_.clear();
  for (size_t k = 0; k < ballsPerCall_; k++) {
    ballNormals_.insert(ballNormals_.end(), ball.normals.begin(), ball.normals.end());
    for (unsigned t : ball.triangles) ballIndices_.push_back(static_cast<unsigned>(k * bv + t));
  }
  bondIndices_.clear();
  for (size_t k = 0; k < 2 * bondsPerCall_; k++)
    for (unsigned t : cylinder.triangles) bondIndices_.push_back(static_cast<unsigned>(k * cv + t));
  const size_t vertices = std::max(ballsPerCall_ * bv, 2 * bondsPerCall_ * cv);
  xyz_.assign(3 * vertices, 0.0f);
  normals_.assign(3 * vertices, 0.0f);
  rgba_.assign(4 * vertices, 0);
}

void ShapeBatch::DrawBalls(size_t first, size_t count) {
  const size_t nv = ball_.vertices.size() / 3, nt = ball_.triangles.size();
  if (nv == 0 || nt == 0 || first >= balls_.size()) return;
  const size_t end = first + std::min(count, balls_.size() - first);
  BeginArrays();
  glVertexPointer(3, GL_FLOAT, 0, xyz_.data());
  glNormalPointer(GL_FLOAT, 0, ballNormals_.data());
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, rgba_.data());
  for (size_t at = first; at < end; at += ballsPerCall_) {
    const size_t n = std::min(ballsPerCall_, end - at);
    float *x = xyz_.data();
    unsigned char *col = rgba_.data();
    // The hemisphere is already turned: a ball only moves and scales it,
    // and keeps its normals.
    for (size_t k = 0; k < n; k++) {
      const Ball &b = balls_[at + k];
      const float *v = ball_.vertices.data();
      for (size_t i = 0; i < nv; i++, v += 3, x += 3, col += 4) {
        x[0] = b.p[0] + b.r * v[0];
        x[1] = b.p[1] + b.r * v[1];
        x[2] = b.p[2] + b.r * v[2];
        col[0] = b.rgba[0], col[1] = b.rgba[1], col[2] = b.rgba[2], col[3] = b.rgba[3];
      }
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * nt), GL_UNSIGNED_INT,
                   ballIndices_.data());
  }
  EndArrays();
}

void ShapeBatch::DrawBonds(size_t first, size_t count) {
  const size_t nv = cylinder_.vertices.size() / 3, nt = cylinder_.triangles.size();
  if (nv == 0 || nt == 0 || first >= bonds_.size()) return;
  const size_t end = first + std::min(count, bonds_.size() - first);
  BeginArrays();
  glVertexPointer(3, GL_FLOAT, 0, xyz_.data());
  glNormalPointer(GL_FLOAT, 0, normals_.data());
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, rgba_.data());
  for (size_t at = first; at < end; at += bondsPerCall_) {
    const size_t n = std::min(bondsPerCall_, end - at);
    size_t segments = 0;
    for (size_t k = 0; k < n; k++) {
      const Bond &b = bonds_[at + k];
      PutMesh(cylinder_, b.m, b.rgba, segments++ * nv, xyz_, normals_, rgba_);
      if (b.second > 0.0f) {
        // The first cylinder's frame moved up by its length and stretched.
        float m[12];
        for (int k2 = 0; k2 < 6; k2++) m[k2] = b.m[k2];
        for (int r = 0; r < 3; r++) {
          m[6 + r] = b.m[6 + r] * b.second;
          m[9 + r] = b.m[9 + r] + b.m[6 + r];
        }
        PutMesh(cylinder_, m, b.rgba2, segments++ * nv, xyz_, normals_, rgba_);
      }
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(segments * nt), GL_UNSIGNED_INT,
                   bondIndices_.data());
  }
  EndArrays();
}
