// The light picture of a moving view: balls as shaded point sprites,
// bonds as lines, one array call per size.
#define GL_GLEXT_PROTOTYPES 1
#include "core/render/MotionPicture.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "GLApi.h"
#include "core/render/GLContext.h"


#ifndef GL_POINT_SPRITE
#define GL_POINT_SPRITE 0x8861
#endif
#ifndef GL_COORD_REPLACE
#define GL_COORD_REPLACE 0x8862
#endif

namespace {

const int kDisc = 64;  // edge of the disc texture in texels

// A white ball lit from the upper left front, as grey levels in a disc
// whose outside is transparent. Drawn modulated by each ball's colour.
void MakeDiscTexture(unsigned int *texture) {
  std::vector<unsigned char> texels(static_cast<size_t>(kDisc) * kDisc * 4, 0);
  const double L[3] = {-0.35, 0.45, 0.82};  // unit length
  const double H[3] = {L[0] / 1.4, L[1] / 1.4, (L[2] + 1.0) / 1.4};
  const double hn = std::sqrt(H[0] * H[0] + H[1] * H[1] + H[2] * H[2]);
  for (int j = 0; j < kDisc; j++) {
    for (int i = 0; i < kDisc; i++) {
      // Point sprites put texture row 0 at the top of the point.
      const double x = (i + 0.5) / kDisc * 2.0 - 1.0, y = 1.0 - (j + 0.5) / kDisc * 2.0;
      const double rr = x * x + y * y;
      unsigned char *t = &texels[(static_cast<size_t>(j) * kDisc + i) * 4];
      if (rr > 1.0) continue;
      const double z = std::sqrt(1.0 - rr);
      const double diffuse = std::max(0.0, x * L[0] + y * L[1] + z * L[2]);
      const double spec = std::pow(std::max(0.0, (x * H[0] + y * H[1] + z * H[2]) / hn), 24.0);
      const double g = std::min(1.0, 0.3 + 0.7 * diffuse + 0.3 * spec);
      t[0] = t[1] = t[2] = static_cast<unsigned char>(g * 255.0 + 0.5);
      t[3] = 255;
    }
  }
  glGenTextures(1, texture);
  glBindTexture(GL_TEXTURE_2D, *texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kDisc, kDisc, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               texels.data());
}

// Sizes that differ by less than about one per cent share a batch.
long SizeKey(float size) {
  if (!(size > 0.0f)) return std::lround(size * 16.0f) - (1L << 40);
  return std::lround(std::log(static_cast<double>(size)) * 100.0);
}

void PushColour(std::vector<unsigned char> &rgba, const unsigned char *rgb) {
  rgba.insert(rgba.end(), {rgb[0], rgb[1], rgb[2], 255});
}

}  // namespace

void MotionPicture::Clear() {
  ClearBalls();
  ClearSticks();
}

void MotionPicture::ClearBalls() {
  balls_.clear();
  radiusOfAtom_.clear();
  ballCount_ = 0;
}

void MotionPicture::ClearSticks() {
  sticks_.clear();
  stickCount_ = 0;
}

float MotionPicture::LargestBallRadius() const {
  float r = 0.0f;
  for (const Batch &b : balls_)
    if (!b.xyz.empty()) r = std::max(r, b.size);
  return r;
}

float MotionPicture::LargestStickRadius() const {
  float r = 0.0f;
  for (const Batch &b : sticks_)
    if (!b.xyz.empty()) r = std::max(r, b.size);  // line widths are < 0
  return r;
}

MotionPicture::Batch &MotionPicture::BatchFor(std::vector<Batch> &batches, float size) {
  const long key = SizeKey(size);
  // Few sizes in a scene: one per kind of atom or bond, as a rule.
  for (auto it = batches.rbegin(); it != batches.rend(); ++it)
    if (SizeKey(it->size) == key) return *it;
  batches.push_back(Batch{size, {}, {}});
  return batches.back();
}

void MotionPicture::AddBall(unsigned long atom, const float *p, float r, const unsigned char *rgb) {
  if (!(r > 0.0f) || !std::isfinite(r)) return;
  if (atom >= radiusOfAtom_.size()) radiusOfAtom_.resize(atom + 1, 0.0f);
  radiusOfAtom_[atom] = std::max(radiusOfAtom_[atom], r);
  Batch &b = BatchFor(balls_, r);
  b.xyz.insert(b.xyz.end(), {p[0], p[1], p[2]});
  PushColour(b.rgba, rgb);
  ballCount_++;
}

void MotionPicture::AddStick(unsigned long a, const float *pa, unsigned long b, const float *pb,
                             float radius, const unsigned char *rgbA, const unsigned char *rgbB) {
  const float d[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
  const float L = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (!(L > 0.0f) || !std::isfinite(L)) return;
  const float ra = a < radiusOfAtom_.size() ? radiusOfAtom_[a] : 0.0f;
  const float rb = b < radiusOfAtom_.size() ? radiusOfAtom_[b] : 0.0f;
  // A bond hidden inside its balls shows nothing.
  if (ra + rb >= L) return;
  const float s = ra / L, e = 1.0f - rb / L;
  // One line whose colour runs from the first atom's to the second's: half
  // the lines of two one-coloured halves, which is what a software
  // renderer spends its time on.
  Batch &batch = BatchFor(sticks_, radius);
  batch.xyz.insert(batch.xyz.end(), {pa[0] + s * d[0], pa[1] + s * d[1], pa[2] + s * d[2],
                                     pa[0] + e * d[0], pa[1] + e * d[1], pa[2] + e * d[2]});
  PushColour(batch.rgba, rgbA);
  PushColour(batch.rgba, rgbB);
  stickCount_++;
}

void MotionPicture::VisitShapes(const std::function<void(const float *, float)> &visit) const {
  for (const Batch &b : balls_)
    for (size_t k = 0; k + 2 < b.xyz.size(); k += 3) visit(&b.xyz[k], b.size);
  for (const Batch &b : sticks_)
    for (size_t k = 0; k + 2 < b.xyz.size(); k += 3) visit(&b.xyz[k], std::max(b.size, 0.0f));
}

bool MotionPicture::Draw(GLContext &ctx) const {
  GLfloat P[16], M[16], range[2] = {1.0f, 1.0f}, lineRange[2] = {1.0f, 1.0f};
  GLint viewport[4];
  glGetFloatv(GL_PROJECTION_MATRIX, P);
  glGetFloatv(GL_MODELVIEW_MATRIX, M);
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, range);
  glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, lineRange);
  const bool perspective = P[11] != 0.0f;
  // Pixels per model unit across the screen (in perspective at eye
  // distance 1): a ball of radius r reaches r times the length of the
  // model-view's first row to either side of its centre.
  const double scale = std::sqrt(M[0] * M[0] + M[4] * M[4] + M[8] * M[8]);
  const double pixels = scale * std::fabs(P[0]) * viewport[2] / 2.0;

  // In perspective each batch's points are sized for its nearest ball and
  // shrink with distance through the point attenuation.
  std::vector<double> nearest(balls_.size(), 1.0);
  double centreDepth = 1.0;
  if (perspective) {
    centreDepth = std::max(1e-3, static_cast<double>(std::fabs(M[14])));
    for (size_t k = 0; k < balls_.size(); k++) {
      const std::vector<float> &x = balls_[k].xyz;
      double dmin = std::numeric_limits<double>::max();
      for (size_t i = 0; i + 2 < x.size(); i += 3) {
        const double z = -(M[2] * x[i] + M[6] * x[i + 1] + M[10] * x[i + 2] + M[14]);
        dmin = std::min(dmin, z);
      }
      // A ball at or behind the eye: the light picture cannot size it.
      if (!(dmin > 1e-3)) return false;
      nearest[k] = dmin;
    }
  }
  for (size_t k = 0; k < balls_.size(); k++)
    if (2.0 * balls_[k].size * pixels / nearest[k] > range[1]) return false;

  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_TEXTURE_BIT |
               GL_COLOR_BUFFER_BIT | GL_LIGHTING_BIT | GL_TRANSFORM_BIT);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LINE_STIPPLE);
  glDisable(GL_LINE_SMOOTH);
  glShadeModel(GL_SMOOTH);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);

  for (const Batch &b : sticks_) {
    const double width = b.size > 0.0f ? 2.0 * b.size * pixels / centreDepth : -b.size;
    glLineWidth(static_cast<float>(std::min<double>(std::max(1.0, width), lineRange[1])));
    glVertexPointer(3, GL_FLOAT, 0, b.xyz.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, b.rgba.data());
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(b.xyz.size() / 3));
  }

  if (!balls_.empty()) {
    if (ctx.motionTexture_ == 0) MakeDiscTexture(&ctx.motionTexture_);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, ctx.motionTexture_);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_POINT_SPRITE);
    glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_TRUE);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    glDisable(GL_POINT_SMOOTH);
    // A disc lies flat at the depth of its centre, where lines through the
    // ball (cell edges, bonds of atoms behind) would cross it. Each is
    // therefore put at its ball's point nearest the viewer: along the
    // model-view's third row, which leaves it where it was on the screen.
    const double toViewer[3] = {M[2], M[6], M[10]};
    const double tv = std::sqrt(toViewer[0] * toViewer[0] + toViewer[1] * toViewer[1] +
                                toViewer[2] * toViewer[2]);
    glMatrixMode(GL_MODELVIEW);
    for (size_t k = 0; k < balls_.size(); k++) {
      const Batch &b = balls_[k];
      glPushMatrix();
      if (tv > 0.0) {
        const double f = b.size / tv;
        glTranslated(f * toViewer[0], f * toViewer[1], f * toViewer[2]);
      }
      const double size = 2.0 * b.size * pixels / nearest[k];
      if (perspective) {
        const GLfloat atten[3] = {0.0f, 0.0f, static_cast<float>(1.0 / (nearest[k] * nearest[k]))};
        glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, atten);
      }
      glPointSize(static_cast<float>(std::max(1.0, size)));
      glVertexPointer(3, GL_FLOAT, 0, b.xyz.data());
      glColorPointer(4, GL_UNSIGNED_BYTE, 0, b.rgba.data());
      glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(b.xyz.size() / 3));
      glPopMatrix();
    }
    const GLfloat plain[3] = {1.0f, 0.0f, 0.0f};
    glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, plain);
    glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_FALSE);
  }
  glPopClientAttrib();
  glPopAttrib();
  return true;
}
