#include "gui/export/VectorShapes.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "base/Vec3.h"
#include "core/render/GLContext.h"
#include "core/render/ShapeBatch.h"
#include "core/scene/Scene.h"

namespace {

const double kAngle = 0.3;     // radians of surface per shading step
const double kSpacing = 4.0;   // pixels between vertices at the least
const double kError = 0.15;    // pixels between a ring inside a ball and the round
// Pixels between an outline (a ball's rim, a bond's sides) and the round:
// where it passes nearer a pixel's centre than this, the picture and the
// screen may paint the pixel apart.
const double kOutlineError = 0.05;

int SidesFor(double radius, double error) {
  if (!(radius > error)) return 3;
  const double sides = kPi / std::acos(1.0 - error / radius);
  return sides < 1e4 ? static_cast<int>(std::ceil(sides)) : 10000;
}

// Vertices with their normals, three to a triangle, wound counter-clockwise
// seen from outside.
struct Triangles {
  std::vector<float> xyz, normal;
  void Add(const double *p, const double *n) {
    for (int k = 0; k < 3; k++) {
      xyz.push_back(static_cast<float>(p[k]));
      normal.push_back(static_cast<float>(n[k]));
    }
  }
  void Draw() const {
    glBegin(GL_TRIANGLES);
    for (size_t k = 0; k + 2 < xyz.size(); k += 3) {
      glNormal3fv(&normal[k]);
      glVertex3fv(&xyz[k]);
    }
    glEnd();
  }
};

// The unit hemisphere z >= 0 (the half turned to the viewer): `rows` rings
// from the rim up to the pole, `sides` around, the first and last rows cut
// in two so that the dark rim and the highlight about the pole keep to
// narrow bands. The rim itself, the ball's outline, is divided into
// `rimSides` (at least `sides`), joined to the first ring by a row of
// triangles as they come round.
Triangles Hemisphere(int sides, int rows, int rimSides) {
  rimSides = std::max(rimSides, sides);
  Triangles t;
  std::vector<double> phi;
  for (int i = 0; i < rows; i++) {
    phi.push_back(kPi / 2 * i / rows);
    // The rim row is cut in two as well: the shading darkens fastest there.
    if (i == 0 && rows > 1) phi.push_back(kPi / 2 * 0.4 / rows);
  }
  phi.push_back(kPi / 2 * (rows - 0.5) / rows);
  phi.push_back(kPi / 2 * (rows - 0.25) / rows);
  phi.push_back(kPi / 2);
  auto point = [&](size_t i, int j, double *p) {
    const double theta = 2 * kPi * j / (i == 0 ? rimSides : sides);
    p[0] = std::cos(phi[i]) * std::cos(theta);
    p[1] = std::cos(phi[i]) * std::sin(theta);
    p[2] = std::sin(phi[i]);
  };
  double a[3], b[3], c[3], d[3];
  if (rimSides > sides && phi.size() > 2) {
    // Along whichever ring's next vertex comes first round.
    for (int p = 0, q = 0; p < rimSides || q < sides;) {
      const bool alongRim = q == sides || (p < rimSides && static_cast<long>(p + 1) * sides <=
                                                              static_cast<long>(q + 1) * rimSides);
      point(0, p, a);
      if (alongRim) {
        point(0, p + 1, b);
        point(1, q, d);
        t.Add(a, a), t.Add(b, b), t.Add(d, d);
        p++;
      } else {
        point(1, q + 1, c);
        point(1, q, d);
        t.Add(a, a), t.Add(c, c), t.Add(d, d);
        q++;
      }
    }
  }
  for (size_t i = rimSides > sides && phi.size() > 2 ? 1 : 0; i + 1 < phi.size(); i++)
    for (int j = 0; j < sides; j++) {
      point(i, j, a);
      point(i, j + 1, b);
      point(i + 1, j + 1, c);
      point(i + 1, j, d);
      t.Add(a, a), t.Add(b, b), t.Add(c, c);
      if (i + 2 < phi.size()) t.Add(a, a), t.Add(c, c), t.Add(d, d);
    }
  return t;
}

// The side of the unit cylinder (radius 1 about z from 0 to 1), `sides`
// around and `stacks` along, without ends.
Triangles Cylinder(int sides, int stacks) {
  Triangles t;
  for (int s = 0; s < stacks; s++) {
    const double z0 = static_cast<double>(s) / stacks, z1 = static_cast<double>(s + 1) / stacks;
    for (int j = 0; j < sides; j++) {
      const double t0 = 2 * kPi * j / sides, t1 = 2 * kPi * (j + 1) / sides;
      const double n0[3] = {std::cos(t0), std::sin(t0), 0}, n1[3] = {std::cos(t1), std::sin(t1), 0};
      const double a[3] = {n0[0], n0[1], z0}, b[3] = {n1[0], n1[1], z0};
      const double c[3] = {n1[0], n1[1], z1}, d[3] = {n0[0], n0[1], z1};
      t.Add(a, n0), t.Add(b, n1), t.Add(c, n1);
      t.Add(a, n0), t.Add(c, n1), t.Add(d, n0);
    }
  }
  return t;
}

// The distance from the centre of the unit hemisphere of `sides` and `rows`
// (Hemisphere) to the nearest point of its faces, at least: each face's
// corners lie on the sphere within a circle whose angular radius is at
// most half the diagonal of its row and side steps.
double InnerRadius(int sides, int rows) {
  const double around = 2 * kPi / std::max(sides, 3), up = kPi / 2 / std::max(rows, 1);
  return std::cos(0.5 * std::hypot(around, up));
}

// The inner radii (InnerRadius) of the balls about their centres, the
// largest where several share one, to find the balls at the ends of a bond.
class BallRadii {
 public:
  BallRadii(const std::vector<ShapeBatch::Ball> &balls, double perUnit, int styleSides,
            int styleRows) {
    for (const auto &b : balls) {
      const double radius = b.r * perUnit;
      const double inner =
          b.r * InnerRadius(PictureSides(radius, styleSides), PictureRows(radius, styleRows));
      auto &at = balls_[Key(b.p, 0, 0, 0)];
      if (inner > at.first) at = {inner, {b.p[0], b.p[1], b.p[2]}};
    }
  }
  // The inner radius of the ball centred within a thousandth of a model
  // unit of p, 0 when there is none.
  double At(const float *p) const {
    for (int dx = -1; dx <= 1; dx++)
      for (int dy = -1; dy <= 1; dy++)
        for (int dz = -1; dz <= 1; dz++) {
          const auto it = balls_.find(Key(p, dx, dy, dz));
          if (it == balls_.end()) continue;
          const auto &c = it->second.second;
          if (std::hypot(std::hypot(c[0] - p[0], c[1] - p[1]), c[2] - p[2]) < kNear)
            return it->second.first;
        }
    return 0.0;
  }

 private:
  static constexpr double kNear = 1e-3;
  using Place = std::array<long, 3>;
  static Place Key(const float *p, int dx, int dy, int dz) {
    return {std::lround(p[0] / kNear) + dx, std::lround(p[1] / kNear) + dy,
            std::lround(p[2] / kNear) + dz};
  }
  std::map<Place, std::pair<double, std::array<float, 3>>> balls_;
};

}  // namespace

bool VisibleSpan(double startBall, double endBall, double radius, double unit, double parts,
                 double &from, double &to) {
  from = 0.0;
  to = parts;
  if (!(unit > 0.0)) return false;
  // A point of the bond's side at distance d along it from a ball's centre
  // lies sqrt(d^2 + radius^2) from that centre: inside the ball's inner
  // surface up to d = sqrt(R^2 - radius^2), where no face of the bond can
  // be seen.
  auto inside = [&](double R) { return R > radius ? std::sqrt(R * R - radius * radius) / unit : 0.0; };
  from = inside(startBall);
  to = parts - inside(endBall);
  return to > from;
}

double PicturePixelsPerUnit(const Scene &scene, const GLContext &ctx) {
  GLfloat P[16];
  GLint viewport[4];
  glGetFloatv(GL_PROJECTION_MATRIX, P);
  glGetIntegerv(GL_VIEWPORT, viewport);
  const double zoom = static_cast<double>(scene.zoom_) * scene.scale_ * ctx.fitFactor_;
  const double perUnit = std::fabs(zoom * P[0]) * viewport[2] / 2.0;
  return perUnit > 0.0 && std::isfinite(perUnit) ? perUnit : 0.0;
}

int PictureSides(double radius, int styleSides) {
  const double byAngle = std::ceil(2 * kPi / kAngle);
  const double bySpacing = std::ceil(2 * kPi * radius / kSpacing);
  double sides = std::max(static_cast<double>(SidesFor(radius, kError)), std::min(byAngle, bySpacing));
  sides = std::max(6.0, std::min(sides, static_cast<double>(std::max(styleSides, 3))));
  return static_cast<int>(sides);
}

int PictureOutlineSides(double radius, int styleSides) {
  const double sides = std::min(static_cast<double>(SidesFor(radius, kOutlineError)),
                                static_cast<double>(std::max(styleSides, 3)));
  return std::max(PictureSides(radius, styleSides), static_cast<int>(sides));
}

int PictureRows(double radius, int styleRows) {
  const double rows =
      std::max(2.0, std::min(std::ceil(kPi / 2 / kAngle), std::ceil(kPi / 2 * radius / kSpacing)));
  return static_cast<int>(std::max(1.0, std::min(rows, static_cast<double>(std::max(styleRows, 1)))));
}

void CompileBatchForPicture(const Scene &scene, GLContext &ctx, bool fineOutlines) {
  const double perUnit = PicturePixelsPerUnit(scene, ctx);
  const XStyle &style = scene.style_;
  const int styleSides = std::max(style.sphereSlices_, 3);
  const int styleRows = std::max(style.sphereStacks_ - style.sphereStacks_ / 2, 1);
  std::map<std::array<int, 3>, Triangles> balls;
  std::map<int, Triangles> tubes;

  // The inverse view rotation turns the hemisphere to the viewer.
  double inverse[16];
  for (int k = 0; k < 16; k++) inverse[k] = k == 15 ? 1.0 : 0.0;
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) inverse[r + 4 * c] = scene.view_(c, r);

  const std::vector<unsigned> &atomPieces = ctx.atomPieces_;
  if (ctx.atomBatchPiece_ < atomPieces.size()) {
    glNewList(atomPieces[ctx.atomBatchPiece_], GL_COMPILE);
    for (const auto &b : ctx.batch_.Balls()) {
      const double radius = b.r * perUnit;
      const std::array<int, 3> key = {PictureSides(radius, styleSides), PictureRows(radius, styleRows),
                                      fineOutlines ? PictureOutlineSides(radius, styleSides) : 0};
      auto it = balls.find(key);
      if (it == balls.end()) it = balls.emplace(key, Hemisphere(key[0], key[1], key[2])).first;
      glColor3ub(b.rgba[0], b.rgba[1], b.rgba[2]);
      glPushMatrix();
      glTranslatef(b.p[0], b.p[1], b.p[2]);
      glScalef(b.r, b.r, b.r);
      glMultMatrixd(inverse);
      it->second.Draw();
      glPopMatrix();
    }
    glEndList();
    for (size_t k = ctx.atomBatchPiece_ + 1; k < atomPieces.size(); k++) {
      glNewList(atomPieces[k], GL_COMPILE);
      glEndList();
    }
  }
  const std::vector<unsigned> &bondPieces = ctx.bondPieces_;
  if (ctx.bondBatchPiece_ < bondPieces.size()) {
    const int cylinderSides = std::max(style.cylinderSlices_, 3);
    const BallRadii radii(ctx.batch_.Balls(), perUnit, styleSides, styleRows);
    glNewList(bondPieces[ctx.bondBatchPiece_], GL_COMPILE);
    for (const auto &b : ctx.batch_.Bonds()) {
      const double r = std::sqrt(b.m[0] * b.m[0] + b.m[1] * b.m[1] + b.m[2] * b.m[2]);
      const double length = std::sqrt(b.m[6] * b.m[6] + b.m[7] * b.m[7] + b.m[8] * b.m[8]);
      const int sides = fineOutlines ? PictureOutlineSides(r * perUnit, cylinderSides)
                                     : PictureSides(r * perUnit, cylinderSides);
      auto it = tubes.find(sides);
      if (it == tubes.end()) it = tubes.emplace(sides, Cylinder(sides, 1)).first;
      // The parts of the bond inside the balls at its ends are left out
      // (VisibleSpan).
      const double parts = b.second > 0.0f ? 1.0 + b.second : 1.0;
      const float *o = b.m + 9, *axis = b.m + 6;
      const float end[3] = {static_cast<float>(o[0] + parts * axis[0]),
                            static_cast<float>(o[1] + parts * axis[1]),
                            static_cast<float>(o[2] + parts * axis[2])};
      double from = 0, to = parts;
      if (!VisibleSpan(radii.At(o), radii.At(end), r, length, parts, from, to)) continue;
      // Each cylinder as the part of it within [from, to] (in lengths of
      // the first cylinder along the bond).
      auto draw = [&](double z0, double z1, const unsigned char *rgba) {
        if (!(z1 > z0)) return;
        GLfloat m[16];
        for (int col = 0; col < 4; col++) {
          for (int row = 0; row < 3; row++) m[4 * col + row] = b.m[3 * col + row];
          m[4 * col + 3] = col == 3 ? 1.0f : 0.0f;
        }
        for (int row = 0; row < 3; row++) {
          m[12 + row] = static_cast<float>(o[row] + z0 * axis[row]);
          m[8 + row] = static_cast<float>((z1 - z0) * axis[row]);
        }
        glPushMatrix();
        glColor3ub(rgba[0], rgba[1], rgba[2]);
        glMultMatrixf(m);
        it->second.Draw();
        glPopMatrix();
      };
      draw(from, std::min(to, 1.0), b.rgba);
      if (b.second > 0.0f) draw(std::max(from, 1.0), to, b.rgba2);
    }
    // The bond list ends with lighting on: the batch only holds lit bonds.
    if (bondPieces.size() == ctx.bondBatchPiece_ + 1) glEnable(GL_LIGHTING);
    glEndList();
    for (size_t k = ctx.bondBatchPiece_ + 1; k < bondPieces.size(); k++) {
      glNewList(bondPieces[k], GL_COMPILE);
      if (k + 1 == bondPieces.size()) glEnable(GL_LIGHTING);
      glEndList();
    }
  }
}
