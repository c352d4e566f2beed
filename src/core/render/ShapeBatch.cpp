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
  glPushAttrib(GL_CURRENT_BIT | GL_LIGHTING_BIT | GL_ENABLE_BIT);
  // Line smoothing changes no triangle, but together with polygon offset
  // it sends every triangle down the software renderer's slow road.
  glDisable(GL_LINE_SMOOTH);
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

// Edge of the lighting textures of sprites, in texels.
const int kLightingTexels = 64;
// The depth of a ball sprite's corners and middle, in radii in front of
// its centre: the pyramid nearest to the front half of the ball, weighted
// by area (its depth is within 0.11 radii of the ball's, as a root mean
// square over the disc).
const float kCornerDepth = 0.28f, kMiddleDepth = 1.24f;
// Bond sprites take their texture places a little inside the rim of the
// lit sphere, where the textures hold the sphere's own lighting.
const float kBondRim = 0.98f;

// out := the affine m (column by column, 4 x 4) applied to the point p.
void Affine(const float *m, const float *p, float *out) {
  for (int k = 0; k < 3; k++) out[k] = m[k] * p[0] + m[4 + k] * p[1] + m[8 + k] * p[2] + m[12 + k];
}

// The light and material state that the lighting of a sprite depends on,
// or an empty list when sprites cannot show it: a light that is not
// directional or is a spot, an emitting material, colour material that
// does not track the ambient and diffuse colours.
std::vector<float> LightingState() {
  std::vector<float> key;
  if (!glIsEnabled(GL_LIGHTING) || !glIsEnabled(GL_COLOR_MATERIAL)) return key;
  GLint parameter = 0, face = 0;
  glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &parameter);
  glGetIntegerv(GL_COLOR_MATERIAL_FACE, &face);
  if (parameter != GL_AMBIENT_AND_DIFFUSE || (face != GL_FRONT && face != GL_FRONT_AND_BACK))
    return key;
  GLfloat v[4];
  GLboolean local = GL_FALSE;
  glGetBooleanv(GL_LIGHT_MODEL_LOCAL_VIEWER, &local);
  key.push_back(local ? 1.0f : 0.0f);
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, v);
  key.insert(key.end(), v, v + 4);
  glGetMaterialfv(GL_FRONT, GL_EMISSION, v);
  if (v[0] != 0.0f || v[1] != 0.0f || v[2] != 0.0f) return {};
  glGetMaterialfv(GL_FRONT, GL_SPECULAR, v);
  key.insert(key.end(), v, v + 4);
  glGetMaterialfv(GL_FRONT, GL_SHININESS, v);
  key.push_back(v[0]);
  GLint lights = 8;
  glGetIntegerv(GL_MAX_LIGHTS, &lights);
  for (int k = 0; k < lights; k++) {
    const GLenum light = static_cast<GLenum>(GL_LIGHT0 + k);
    if (!glIsEnabled(light)) continue;
    glGetLightfv(light, GL_SPOT_CUTOFF, v);
    if (v[0] != 180.0f) return {};
    glGetLightfv(light, GL_POSITION, v);
    if (v[3] != 0.0f) return {};
    key.push_back(static_cast<float>(k));
    key.insert(key.end(), v, v + 4);
    for (GLenum what : {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR}) {
      glGetLightfv(light, what, v);
      key.insert(key.end(), v, v + 4);
    }
  }
  return key;
}

// Where the lights of `key` are, what they give, and the material.
struct Lights {
  bool local = false;
  float ambient[3] = {0, 0, 0};   // global ambient and the lights' ambient
  float specular[4] = {0, 0, 0, 0}, shininess = 0.0f;  // material
  struct One {
    float to[3], halfway[3], diffuse[3], specular[3];
  };
  std::vector<One> lights;

  explicit Lights(const std::vector<float> &key) {
    size_t at = 0;
    local = key[at++] != 0.0f;
    for (int c = 0; c < 3; c++) ambient[c] = key[at + c];
    at += 4;
    for (int c = 0; c < 4; c++) specular[c] = key[at + c];
    at += 4;
    shininess = key[at++];
    while (at + 17 <= key.size()) {
      at++;  // the light's number
      One l;
      for (int c = 0; c < 3; c++) l.to[c] = key[at + c];
      Normalise3(l.to);
      at += 4;
      for (int c = 0; c < 3; c++) ambient[c] += key[at + c];
      at += 4;
      for (int c = 0; c < 3; c++) l.diffuse[c] = key[at + c];
      at += 4;
      for (int c = 0; c < 3; c++) l.specular[c] = key[at + c] * specular[c];
      at += 4;
      const float ahead[3] = {0.0f, 0.0f, 1.0f};
      for (int c = 0; c < 3; c++) l.halfway[c] = l.to[c] + ahead[c];
      Normalise3(l.halfway);
      lights.push_back(l);
    }
  }
};

unsigned MakeTexture(GLenum format, int edge, const std::vector<unsigned char> &texels) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), edge, edge, 0, format,
               GL_UNSIGNED_BYTE, texels.data());
  return name;
}

unsigned char Byte(double v) {
  return static_cast<unsigned char>(std::lround(std::min(1.0, std::max(0.0, v)) * 255.0));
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
  if (first >= balls_.size()) return;
  const size_t end = first + std::min(count, balls_.size() - first);
  // The balls small enough on the screen as sprites, the others from the
  // mesh.
  SpriteFrame f;
  if (BeginSprites(f)) {
    for (size_t i = first; i < end; i++) {
      const Ball &b = balls_[i];
      const float R = b.r * f.xyScale;
      float c[3];
      Affine(f.m, b.p, c);
      if (!(R * f.pixels <= spriteBallPixels_ * f.Depth(c[2] + R))) {
        meshed_.push_back(i);
        continue;
      }
      float ds, dt;
      SpriteTexturePlaces(f, c, ds, dt);
      // A low pyramid over the quad, its depth nearest to the ball's front
      // over the disc (least squares): the corners kCornerDepth and the
      // middle kMiddleDepth radii in front of the centre.
      const float Rz = b.r * f.zScale;
      const unsigned at = static_cast<unsigned>(spriteVertices_.size());
      const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (const auto &k : corner) {
        const float s0 = 0.5f + 0.5f * k[0], t0 = 0.5f + 0.5f * k[1];
        spriteVertices_.push_back({c[0] + R * k[0], c[1] + R * k[1], c[2] + kCornerDepth * Rz,
                                   s0, t0, s0 + ds, t0 + dt,
                                   {b.rgba[0], b.rgba[1], b.rgba[2], b.rgba[3]}});
      }
      spriteVertices_.push_back({c[0], c[1], c[2] + kMiddleDepth * Rz, 0.5f, 0.5f, 0.5f + ds,
                                 0.5f + dt, {b.rgba[0], b.rgba[1], b.rgba[2], b.rgba[3]}});
      for (unsigned k = 0; k < 4; k++) {
        const unsigned tri[3] = {at + k, at + (k + 1) % 4, at + 4};
        spriteIndices_.insert(spriteIndices_.end(), tri, tri + 3);
      }
      ballSpritesDrawn_++;
      if (spriteVertices_.size() + 5 > kVerticesPerCall) {
        FlushSprites(true);
      }
    }
    FlushSprites(true);
    if (meshed_.empty()) return;
  } else {
    for (size_t i = first; i < end; i++) meshed_.push_back(i);
  }

  const size_t nv = ball_.vertices.size() / 3, nt = ball_.triangles.size();
  if (nv == 0 || nt == 0) return;
  BeginArrays();
  glVertexPointer(3, GL_FLOAT, 0, xyz_.data());
  glNormalPointer(GL_FLOAT, 0, ballNormals_.data());
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, rgba_.data());
  for (size_t at = 0; at < meshed_.size(); at += ballsPerCall_) {
    const size_t n = std::min(ballsPerCall_, meshed_.size() - at);
    float *x = xyz_.data();
    unsigned char *col = rgba_.data();
    // The hemisphere is already turned: a ball only moves and scales it,
    // and keeps its normals.
    for (size_t k = 0; k < n; k++) {
      const Ball &b = balls_[meshed_[at + k]];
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
  if (first >= bonds_.size()) return;
  const size_t end = first + std::min(count, bonds_.size() - first);
  SpriteFrame f;
  if (BeginSprites(f)) {
    for (size_t i = first; i < end; i++) {
      const Bond &b = bonds_[i];
      const float W = Length3(b.m) * f.xyScale;  // the radius, in eye units
      // The axis from the first atom through the end of the first cylinder
      // to the end of the second, in eye coordinates.
      float ends[3][3];
      const float *o = b.m + 9, *z = b.m + 6;
      const float middle[3] = {o[0] + z[0], o[1] + z[1], o[2] + z[2]};
      Affine(f.m, o, ends[0]);
      Affine(f.m, middle, ends[1]);
      const bool two = b.second > 0.0f;
      if (two) {
        const float far[3] = {middle[0] + z[0] * b.second, middle[1] + z[1] * b.second,
                              middle[2] + z[2] * b.second};
        Affine(f.m, far, ends[2]);
      }
      const float *last = ends[two ? 2 : 1];
      // Its nearer end is its widest on the screen.
      if (!(W * f.pixels <= spriteBondPixels_ * f.Depth(std::max(ends[0][2], last[2]) + W))) {
        meshed_.push_back(i);
        continue;
      }
      // Across the axis as the screen shows it.
      const float d0 = f.Depth(ends[0][2]), d1 = f.Depth(last[2]);
      float across[2] = {-(last[1] / d1 - ends[0][1] / d0), last[0] / d1 - ends[0][0] / d0};
      const float length = std::sqrt(across[0] * across[0] + across[1] * across[1]);
      // Seen end on, a bond is no wider than its ends, which lie in balls.
      bondSpritesDrawn_ += two ? 2 : 1;
      if (!(length > 1e-6f * W / std::min(d0, d1))) continue;
      across[0] /= length;
      across[1] /= length;
      float mid[3], axis[3];
      for (int k = 0; k < 3; k++) {
        mid[k] = 0.5f * (ends[0][k] + last[k]);
        axis[k] = last[k] - ends[0][k];
      }
      Normalise3(axis);
      float ds, dt;
      SpriteTexturePlaces(f, mid, ds, dt);
      // The middle of the strip takes the normal of the front of the
      // cylinder, which leans away from the viewer with the axis: its part
      // in the screen plane is -a_z times the axis seen on the screen (at
      // right angles to `across`). The edges lie on either side of it,
      // across the bond, as far as the rim of the lit sphere allows: along
      // the strip the normal's part towards the viewer then runs as the
      // cylinder's does, sqrt(1 - a_z^2) sqrt(1 - s^2) at s of the way
      // from the middle to an edge.
      const float lean = -axis[2];
      const float front[2] = {0.5f * lean * across[1], -0.5f * lean * across[0]};
      const float reach = 0.5f * kBondRim * std::sqrt(std::max(0.0f, 1.0f - lean * lean));
      const float u = reach * across[0], v = reach * across[1];
      const unsigned at = static_cast<unsigned>(spriteVertices_.size());
      const int rows = two ? 3 : 2;
      for (int r = 0; r < rows; r++) {
        const float *p = ends[r];
        const unsigned char *c = r == 2 ? b.rgba2 : b.rgba;
        for (int side : {1, -1})
          spriteVertices_.push_back({p[0] + side * W * across[0], p[1] + side * W * across[1],
                                     p[2], 0.5f + side * u + front[0],
                                     0.5f + side * v + front[1], 0.5f + side * u + front[0] + ds,
                                     0.5f + side * v + front[1] + dt,
                                     {c[0], c[1], c[2], c[3]}});
      }
      // Drawn flat: each triangle takes the colour of its last vertex, an
      // end of its own cylinder.
      const unsigned first2[6] = {at + 2, at + 3, at, at + 3, at + 1, at};
      spriteIndices_.insert(spriteIndices_.end(), first2, first2 + 6);
      if (two) {
        const unsigned second2[6] = {at + 2, at + 3, at + 4, at + 3, at + 4, at + 5};
        spriteIndices_.insert(spriteIndices_.end(), second2, second2 + 6);
      }
      if (spriteVertices_.size() + 6 > kVerticesPerCall) {
        FlushSprites(false);
      }
    }
    FlushSprites(false);
    if (meshed_.empty()) return;
  } else {
    for (size_t i = first; i < end; i++) meshed_.push_back(i);
  }
  DrawMeshBonds();
}

void ShapeBatch::DrawMeshBonds() {
  if (slices_ <= 0 || rings_ < 2 || meshed_.empty()) return;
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
  for (size_t at = 0; at < meshed_.size(); at += bondsPerCall_) {
    const size_t n = std::min(bondsPerCall_, meshed_.size() - at);
    size_t segments = 0;
    for (size_t k = 0; k < n; k++) {
      const Bond &b = bonds_[meshed_[at + k]];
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

bool ShapeBatch::BeginSprites(SpriteFrame &f) {
  meshed_.clear();
  spriteVertices_.clear();
  spriteIndices_.clear();
  if (!sprites_) return false;
  GLfloat P[16];
  GLint viewport[4];
  glGetFloatv(GL_PROJECTION_MATRIX, P);
  glGetIntegerv(GL_VIEWPORT, viewport);
  // A parallel projection, or a perspective one seen from the eye, that
  // scales eye x and y alike and turns neither.
  const bool parallel = P[3] == 0.0f && P[7] == 0.0f && P[11] == 0.0f && P[15] != 0.0f &&
                        P[8] == 0.0f && P[9] == 0.0f;
  const bool perspective = P[3] == 0.0f && P[7] == 0.0f && P[11] == -1.0f && P[15] == 0.0f;
  if ((!parallel && !perspective) || P[1] != 0.0f || P[4] != 0.0f) return false;
  const float px = std::fabs(P[0]) * viewport[2] * 0.5f, py = std::fabs(P[5]) * viewport[3] * 0.5f;
  if (!(px > 0.0f) || std::fabs(px - py) > 1e-3f * px) return false;
  f.pixels = px;
  f.perspective = perspective;
  glGetFloatv(GL_MODELVIEW_MATRIX, f.m);
  // A ball stays round on the screen: the rows of the model-view's linear
  // part are at right angles, the first two of one length.
  const float r0[3] = {f.m[0], f.m[4], f.m[8]}, r1[3] = {f.m[1], f.m[5], f.m[9]},
              r2[3] = {f.m[2], f.m[6], f.m[10]};
  const float a = Length3(r0), b = Length3(r1), c = Length3(r2);
  if (!(a > 0.0f) || !(c > 0.0f) || std::fabs(a - b) > 1e-4f * a ||
      std::fabs(Dot3(r0, r1)) > 1e-4f * a * b || std::fabs(Dot3(r0, r2)) > 1e-4f * a * c ||
      std::fabs(Dot3(r1, r2)) > 1e-4f * b * c)
    return false;
  f.xyScale = a;
  f.zScale = c;

  const std::vector<float> key = LightingState();
  if (key.empty()) return false;
  const Lights lights(key);
  f.localViewer = lights.local;
  f.light[0] = f.light[1] = 0.0f, f.light[2] = 1.0f;
  f.halfway[0] = f.halfway[1] = 0.0f, f.halfway[2] = 1.0f;
  for (const Lights::One &l : lights.lights)
    if (l.specular[0] + l.specular[1] + l.specular[2] > 0.0f) {
      for (int k = 0; k < 3; k++) f.light[k] = l.to[k], f.halfway[k] = l.halfway[k];
      break;
    }
  if (key == lightingKey_ && diffuseTexture_ && glIsTexture(diffuseTexture_) &&
      glIsTexture(specularTexture_))
    return true;

  // The lighting of a unit sphere seen from straight ahead, by the normal
  // (x, y) of its front; outside the rim the normal of the nearest rim
  // point. The diffuse texture holds half of the colour's factor (the
  // texture stage doubles it, so that a factor above 1 still brightens
  // the colour up to white, as lighting does) and in its alpha the disc.
  const int n = kLightingTexels;
  std::vector<unsigned char> diffuse(static_cast<size_t>(n) * n * 4),
      specular(static_cast<size_t>(n) * n * 3);
  for (int j = 0; j < n; j++)
    for (int i = 0; i < n; i++) {
      double x = (i + 0.5) / n * 2.0 - 1.0, y = (j + 0.5) / n * 2.0 - 1.0;
      const double rr = x * x + y * y;
      double z = 0.0;
      if (rr <= 1.0) {
        z = std::sqrt(1.0 - rr);
      } else {
        x /= std::sqrt(rr);
        y /= std::sqrt(rr);
      }
      double A[3] = {lights.ambient[0], lights.ambient[1], lights.ambient[2]}, S[3] = {0, 0, 0};
      for (const Lights::One &l : lights.lights) {
        const double nl = x * l.to[0] + y * l.to[1] + z * l.to[2];
        if (nl <= 0.0) continue;
        const double nh = std::max(0.0, x * l.halfway[0] + y * l.halfway[1] + z * l.halfway[2]);
        const double power = std::pow(nh, static_cast<double>(lights.shininess));
        for (int c = 0; c < 3; c++) {
          A[c] += l.diffuse[c] * nl;
          S[c] += l.specular[c] * power;
        }
      }
      unsigned char *d = &diffuse[4 * (static_cast<size_t>(j) * n + i)];
      unsigned char *sp = &specular[3 * (static_cast<size_t>(j) * n + i)];
      for (int c = 0; c < 3; c++) {
        d[c] = Byte(A[c] * 0.5);
        sp[c] = Byte(S[c]);
      }
      d[3] = rr <= 1.0 ? 255 : 0;
    }
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  if (diffuseTexture_ && glIsTexture(diffuseTexture_)) glDeleteTextures(1, &diffuseTexture_);
  if (specularTexture_ && glIsTexture(specularTexture_)) glDeleteTextures(1, &specularTexture_);
  diffuseTexture_ = MakeTexture(GL_RGBA, n, diffuse);
  specularTexture_ = MakeTexture(GL_RGB, n, specular);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  lightingKey_ = key;
  return true;
}

void ShapeBatch::SpriteTexturePlaces(const SpriteFrame &f, const float *p, float &ds,
                                     float &dt) const {
  ds = dt = 0.0f;
  if (!f.localViewer) return;
  // A local viewer sees the highlight where the halfway vector between the
  // light and the direction to the viewer points.
  float v[3] = {-p[0], -p[1], -p[2]};
  Normalise3(v);
  float h[3] = {f.light[0] + v[0], f.light[1] + v[1], f.light[2] + v[2]};
  Normalise3(h);
  ds = -0.5f * (h[0] - f.halfway[0]);
  dt = -0.5f * (h[1] - f.halfway[1]);
}

void ShapeBatch::FlushSprites(bool balls) {
  DrawSprites(spriteVertices_, spriteIndices_, balls);
  spriteVertices_.clear();
  spriteIndices_.clear();
}

void ShapeBatch::DrawSprites(const std::vector<SpriteVertex> &vertices,
                             const std::vector<unsigned> &indices, bool balls) {
  if (indices.empty()) return;
  glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_LIGHTING_BIT | GL_COLOR_BUFFER_BIT |
               GL_CURRENT_BIT | GL_TRANSFORM_BIT);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LINE_SMOOTH);
  glShadeModel(GL_FLAT);
  if (balls) {
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
  } else {
    glDisable(GL_ALPHA_TEST);
  }
  // Stage 0: colour times twice the diffuse texture; stage 1: the
  // highlight added.
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, diffuseTexture_);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PRIMARY_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
  glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 2.0f);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PRIMARY_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
  glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 1.0f);
  glActiveTexture(GL_TEXTURE1);
  if (balls) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, specularTexture_);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD);
  } else {
    glDisable(GL_TEXTURE_2D);
  }

  const GLsizei stride = sizeof(SpriteVertex);
  const SpriteVertex *v = vertices.data();
  glDisableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, stride, &v->x);
  glColorPointer(4, GL_UNSIGNED_BYTE, stride, v->rgba);
  glClientActiveTexture(GL_TEXTURE0);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, stride, &v->s0);
  glClientActiveTexture(GL_TEXTURE1);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, stride, &v->s1);

  // The vertices are in eye coordinates already.
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT,
                 indices.data());
  glPopMatrix();

  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glClientActiveTexture(GL_TEXTURE0);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glActiveTexture(GL_TEXTURE1);
  glDisable(GL_TEXTURE_2D);
  glActiveTexture(GL_TEXTURE0);
  glPopClientAttrib();
  glPopAttrib();
}
