// Plain balls and bond cylinders in array calls of some thousands.
#include "core/render/ShapeBatch.h"

#include <algorithm>
#include <cmath>

#include "GLApi.h"
#include "base/Vec3.h"

namespace {

// Vertices of one array call: large enough that the calls cost nothing
// beside their triangles, small enough that the arrays stay in cache.
const size_t kVerticesPerCall = 1u << 15;

void CopyColour(unsigned char *to, const unsigned char *rgb) {
  to[0] = rgb[0], to[1] = rgb[1], to[2] = rgb[2], to[3] = 255;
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

// The mesh with each vertex that repeats an earlier one (position and
// normal within 1e-6) drawn as that one, and without the triangles that
// then join a vertex to itself: they have no area and draw nothing.
ShapeMesh Welded(const ShapeMesh &mesh) {
  const size_t n = mesh.vertices.size() / 3;
  std::vector<unsigned> to(n);
  ShapeMesh out;
  for (size_t i = 0; i < n; i++) {
    const float *v = &mesh.vertices[3 * i], *nv = &mesh.normals[3 * i];
    size_t k = 0;
    const size_t kept = out.vertices.size() / 3;
    for (; k < kept; k++) {
      const float *w = &out.vertices[3 * k], *nw = &out.normals[3 * k];
      bool same = true;
      for (int c = 0; c < 3 && same; c++)
        same = std::fabs(v[c] - w[c]) <= 1e-6f && std::fabs(nv[c] - nw[c]) <= 1e-6f;
      if (same) break;
    }
    if (k == kept) {
      out.vertices.insert(out.vertices.end(), v, v + 3);
      out.normals.insert(out.normals.end(), nv, nv + 3);
    }
    to[i] = static_cast<unsigned>(k);
  }
  for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    const unsigned a = to[mesh.triangles[t]], b = to[mesh.triangles[t + 1]],
                   c = to[mesh.triangles[t + 2]];
    if (a == b || b == c || a == c) continue;
    out.triangles.push_back(a);
    out.triangles.push_back(b);
    out.triangles.push_back(c);
  }
  return out;
}

// Whether the sides of a cylinder that face away from the viewer are culled
// under a parallel projection, so that only those facing the viewer need
// drawing; then `toViewer` is the model direction that a side's outward
// normal has a positive part along exactly when it faces the viewer (the
// third column of the adjugate of the model-view's linear part, turned by
// how the projection and the front-face rule count windings).
bool CullsBackSides(float *toViewer) {
  if (!glIsEnabled(GL_CULL_FACE)) return false;
  GLint mode = 0, front = 0;
  glGetIntegerv(GL_CULL_FACE_MODE, &mode);
  glGetIntegerv(GL_FRONT_FACE, &front);
  if (mode != GL_BACK) return false;
  GLfloat P[16], M[16];
  glGetFloatv(GL_PROJECTION_MATRIX, P);
  glGetFloatv(GL_MODELVIEW_MATRIX, M);
  // Parallel, and window x and y from eye x and y alone.
  if (P[3] != 0.0f || P[7] != 0.0f || P[11] != 0.0f || P[15] == 0.0f || P[8] != 0.0f ||
      P[9] != 0.0f)
    return false;
  const float xy = P[0] * P[5] - P[4] * P[1];
  if (xy == 0.0f) return false;
  const float row0[3] = {M[0], M[4], M[8]}, row1[3] = {M[1], M[5], M[9]};
  Cross3(row0, row1, toViewer);
  const float sign = (xy > 0.0f ? 1.0f : -1.0f) * (front == GL_CW ? -1.0f : 1.0f);
  for (int k = 0; k < 3; k++) toViewer[k] *= sign;
  return true;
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

void ShapeBatch::SetMeshes(const ShapeMesh &ballMesh, const ShapeMesh &cylinder,
                           int cylinderSlices) {
  if (ballMesh.vertices == ballGiven_.vertices && ballMesh.normals == ballGiven_.normals &&
      ballMesh.triangles == ballGiven_.triangles && cylinder.vertices == cylinder_.vertices &&
      cylinder.normals == cylinder_.normals && slices_ == cylinderSlices &&
      !ballIndices_.empty())
    return;
  ballGiven_ = ballMesh;
  ball_ = Welded(ballMesh);
  const ShapeMesh &ball = ball_;
  cylinder_ = cylinder;
  slices_ = cylinderSlices > 0 ? cylinderSlices : 0;
  const size_t ring = static_cast<size_t>(slices_) + 1;
  rings_ = slices_ > 0 ? static_cast<int>(cylinder.vertices.size() / 3 / ring) : 0;
  if (rings_ < 2) rings_ = 0;
  const size_t bv = std::max<size_t>(1, ball.vertices.size() / 3);
  const size_t cv = std::max<size_t>(1, ring * static_cast<size_t>(rings_));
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
  bondSides_ = 0;
  sideDirections_.clear();
  for (int j = 0; j < slices_; j++) {
    const double t = 2.0 * kPi * (j + 0.5) / slices_;
    sideDirections_.push_back(static_cast<float>(std::cos(t)));
    sideDirections_.push_back(static_cast<float>(std::sin(t)));
  }
  const size_t vertices = std::max(ballsPerCall_ * bv, 2 * bondsPerCall_ * cv);
  xyz_.assign(3 * vertices, 0.0f);
  normals_.assign(3 * vertices, 0.0f);
  rgba_.assign(4 * vertices, 0);
}

void ShapeBatch::MakeBondIndices(int sides) {
  if (sides == bondSides_ && !bondIndices_.empty()) return;
  bondSides_ = sides;
  bondIndices_.clear();
  const unsigned ring = static_cast<unsigned>(sides) + 1;
  const unsigned perTube = ring * static_cast<unsigned>(rings_);
  for (size_t k = 0; k < 2 * bondsPerCall_; k++) {
    const unsigned base = static_cast<unsigned>(k) * perTube;
    for (int r = 0; r + 1 < rings_; r++)
      for (int i = 0; i < sides; i++) {
        // The quad of side i between rings r and r + 1, wound as the
        // cylinder mesh winds it.
        const unsigned bottom = base + static_cast<unsigned>(r) * ring + static_cast<unsigned>(i);
        const unsigned top = bottom + ring;
        const unsigned tri[6] = {top, bottom, bottom + 1, top, bottom + 1, top + 1};
        bondIndices_.insert(bondIndices_.end(), tri, tri + 6);
      }
  }
}

// Normals go through the cofactors of m (its inverse transpose times its
// determinant), as OpenGL turns them under the same matrix; they are
// normalised later, as a normal under a scaling matrix is.
void ShapeBatch::PutTube(const float *m, const unsigned char *rgba, int first, int sides,
                         size_t at) {
  const float *a = m, *b = m + 3, *c = m + 6, *o = m + 9;
  const float cof[9] = {b[1] * c[2] - b[2] * c[1], b[2] * c[0] - b[0] * c[2],
                        b[0] * c[1] - b[1] * c[0], c[1] * a[2] - c[2] * a[1],
                        c[2] * a[0] - c[0] * a[2], c[0] * a[1] - c[1] * a[0],
                        a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                        a[0] * b[1] - a[1] * b[0]};
  float *x = &xyz_[3 * at], *nx = &normals_[3 * at];
  unsigned char *col = &rgba_[4 * at];
  const int ring = slices_ + 1;
  for (int r = 0; r < rings_; r++)
    for (int i = 0; i <= sides; i++, x += 3, nx += 3, col += 4) {
      // The ring's vertices from `first` on, round past its seam.
      int j = first + i;
      if (j > slices_) j -= slices_;
      const size_t vi = 3 * static_cast<size_t>(r * ring + j);
      const float *v = &cylinder_.vertices[vi], *nv = &cylinder_.normals[vi];
      for (int k = 0; k < 3; k++) {
        x[k] = o[k] + a[k] * v[0] + b[k] * v[1] + c[k] * v[2];
        nx[k] = cof[k] * nv[0] + cof[3 + k] * nv[1] + cof[6 + k] * nv[2];
      }
      col[0] = rgba[0], col[1] = rgba[1], col[2] = rgba[2], col[3] = rgba[3];
    }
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
  if (slices_ <= 0 || rings_ < 2 || first >= bonds_.size()) return;
  const size_t end = first + std::min(count, bonds_.size() - first);
  float toViewer[3] = {0.0f, 0.0f, 0.0f};
  const bool half = CullsBackSides(toViewer);
  // The sides facing the viewer: half of an even count, or one more than
  // half of an odd count (as many as can face it).
  const int sides = half ? (slices_ + 1) / 2 : slices_;
  MakeBondIndices(sides);
  const size_t perTube = static_cast<size_t>(sides + 1) * static_cast<size_t>(rings_);
  const size_t nt = static_cast<size_t>(rings_ - 1) * static_cast<size_t>(sides) * 6;
  const double step = 2.0 * kPi / slices_;
  BeginArrays();
  glVertexPointer(3, GL_FLOAT, 0, xyz_.data());
  glNormalPointer(GL_FLOAT, 0, normals_.data());
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, rgba_.data());
  for (size_t at = first; at < end; at += bondsPerCall_) {
    const size_t n = std::min(bondsPerCall_, end - at);
    size_t segments = 0;
    for (size_t k = 0; k < n; k++) {
      const Bond &b = bonds_[at + k];
      int start = 0;
      if (half) {
        // The viewer's direction in the cylinder's own frame: a side faces
        // the viewer when its outward direction has a positive part along
        // it. The sides that do follow each other round from `start`.
        float bc[3], ca[3];
        Cross3(b.m + 3, b.m + 6, bc);
        Cross3(b.m + 6, b.m, ca);
        const float ux = Dot3(bc, toViewer), uy = Dot3(ca, toViewer);
        auto faces = [&](int j) {
          j = ((j % slices_) + slices_) % slices_;
          return sideDirections_[2 * j] * ux + sideDirections_[2 * j + 1] * uy > 0.0f;
        };
        const double theta = std::atan2(static_cast<double>(uy), static_cast<double>(ux));
        start = static_cast<int>(std::ceil((theta - kPi / 2) / step - 0.5));
        if (faces(start - 1)) start--;
        else if (!faces(start) && faces(start + 1)) start++;
        start = ((start % slices_) + slices_) % slices_;
      }
      PutTube(b.m, b.rgba, start, sides, segments++ * perTube);
      if (b.second > 0.0f) {
        // The first cylinder's frame moved up by its length and stretched
        // (along its axis: the same sides face the viewer).
        float m[12];
        for (int k2 = 0; k2 < 6; k2++) m[k2] = b.m[k2];
        for (int r = 0; r < 3; r++) {
          m[6 + r] = b.m[6 + r] * b.second;
          m[9 + r] = b.m[9 + r] + b.m[6 + r];
        }
        PutTube(m, b.rgba2, start, sides, segments++ * perTube);
      }
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(segments * nt), GL_UNSIGNED_INT,
                   bondIndices_.data());
    bondTrianglesDrawn_ += segments * nt / 3;
  }
  EndArrays();
}
