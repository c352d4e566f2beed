// The shape lists that every object list calls: spheres, outlines, cube,
// arrow parts and the bond cylinder. Each uses a single primitive type (see
// DisplayLists.h on Mesa's selection mode).
#include <algorithm>
#include <cmath>
#include <vector>

#include "GLApi.h"
#include "base/Vec3.h"
#include "core/render/DisplayLists.h"
#include "core/render/GLContext.h"
#include "core/render/Repaint.h"
#include "core/scene/Scene.h"

namespace {

// Outlines lie just outside the unit sphere so that they are not hidden by
// it: the single-precision value of 1.002.
const float kRing = 1.002f;

// A closed circle of `points` points (the last one equal to the first) in
// the plane picked by `plane`: 0 (sin, cos, 0), 1 (0, sin, cos), 2 (sin, 0,
// cos).
void Circle(int plane, int points) {
  const int n = points - 1;
  glBegin(GL_LINE_STRIP);
  for (int i = 0; i <= n; i++) {
    const double a = n > 0 ? static_cast<double>(i) / n * kTwoPi : 0.0;
    const float s = static_cast<float>(std::sin(a)) * kRing;
    const float c = static_cast<float>(std::cos(a)) * kRing;
    if (plane == 0)
      glVertex3f(s, c, 0.0f);
    else if (plane == 1)
      glVertex3f(0.0f, s, c);
    else
      glVertex3f(s, 0.0f, c);
  }
  glEnd();
}

// A surface of the shape lists: shared vertices (each with its normal) and
// triangles indexing them. A display list stores it as one indexed draw, so
// a vertex shared by several facets is transformed and lit once per call
// instead of once per facet, and every surface list holds triangles alone.
struct Mesh {
  std::vector<float> vertices, normals;
  std::vector<GLuint> triangles;

  GLuint Add(double x, double y, double z, double nx, double ny, double nz) {
    const float v[3] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    const float n[3] = {static_cast<float>(nx), static_cast<float>(ny), static_cast<float>(nz)};
    vertices.insert(vertices.end(), v, v + 3);
    normals.insert(normals.end(), n, n + 3);
    return static_cast<GLuint>(vertices.size() / 3 - 1);
  }
  bool Same(GLuint a, GLuint b) const {
    double d = 0.0;
    for (int k = 0; k < 3; k++) {
      const double e = vertices[3 * a + k] - vertices[3 * b + k];
      d += e * e;
    }
    return d < 1e-12;
  }
  // Facets left out where two corners coincide (at a pole or the tip of a
  // cone): they cover no area.
  void Triangle(GLuint a, GLuint b, GLuint c) {
    if (Same(a, b) || Same(b, c) || Same(a, c)) return;
    const GLuint t[3] = {a, b, c};
    triangles.insert(triangles.end(), t, t + 3);
  }
  // The quad that a quad strip makes of its vertex pairs (a, b) and then
  // (c, d), in the strip's winding.
  void StripQuad(GLuint a, GLuint b, GLuint c, GLuint d) {
    Triangle(a, b, d);
    Triangle(a, d, c);
  }
  // Compiles into the list being built (arrays are read at compile time).
  void Draw() const {
    if (triangles.empty()) return;
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices.data());
    glNormalPointer(GL_FLOAT, 0, normals.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(triangles.size()), GL_UNSIGNED_INT,
                   triangles.data());
    glPopClientAttrib();
  }
};

GLuint SphereVertex(Mesh &m, double phi, double theta) {
  const double x = std::cos(phi) * std::cos(theta), y = std::cos(phi) * std::sin(theta),
               z = std::sin(phi);
  return m.Add(x, y, z, x, y, z);
}

// A band of the unit sphere as a grid of quads: rows of latitude phi(i)
// for i = 0 .. rows, columns of longitude theta(j) for j = 0 .. columns.
// Quads are wound as a quad strip over rows i, i + 1 walking the columns
// would wind them.
template <class Phi, class Theta>
void SphereGrid(Mesh &m, int rows, int columns, Phi phi, Theta theta) {
  const GLuint first = static_cast<GLuint>(m.vertices.size() / 3);
  for (int j = 0; j <= columns; j++)
    for (int i = 0; i <= rows; i++) SphereVertex(m, phi(i), theta(j));
  auto at = [&](int i, int j) { return first + static_cast<GLuint>(j * (rows + 1) + i); };
  for (int j = 0; j < columns; j++)
    for (int i = 0; i < rows; i++) m.StripQuad(at(i, j), at(i, j + 1), at(i + 1, j), at(i + 1, j + 1));
}

// A full unit sphere, faces outward (bands of latitude from the south pole).
Mesh Sphere(int slices, int stacks) {
  Mesh m;
  const GLuint first = 0;
  for (int i = 0; i <= stacks; i++)
    for (int j = 0; j <= slices; j++)
      SphereVertex(m, -kPi / 2 + kPi * i / stacks, kTwoPi * j / slices);
  auto at = [&](int i, int j) { return first + static_cast<GLuint>(i * (slices + 1) + j); };
  // Quad strip of band i: (hi, lo) pairs over the longitudes.
  for (int i = 0; i < stacks; i++)
    for (int j = 0; j < slices; j++) m.StripQuad(at(i + 1, j), at(i, j), at(i + 1, j + 1), at(i, j + 1));
  return m;
}

// Lines of latitude and longitude of the unit sphere, as line strips.
void WireSphere(int slices, int stacks) {
  for (int i = 1; i < stacks; i++) {
    const double phi = -kPi / 2 + kPi * i / stacks;
    glBegin(GL_LINE_STRIP);
    for (int j = 0; j <= slices; j++) {
      const double t = kTwoPi * j / slices;
      glVertex3f(static_cast<float>(std::cos(phi) * std::cos(t)),
                 static_cast<float>(std::cos(phi) * std::sin(t)),
                 static_cast<float>(std::sin(phi)));
    }
    glEnd();
  }
  for (int j = 0; j < slices; j++) {
    const double t = kTwoPi * j / slices;
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i <= stacks; i++) {
      const double phi = -kPi / 2 + kPi * i / stacks;
      glVertex3f(static_cast<float>(std::cos(phi) * std::cos(t)),
                 static_cast<float>(std::cos(phi) * std::sin(t)),
                 static_cast<float>(std::sin(phi)));
    }
    glEnd();
  }
}

// The side of a cone or cylinder along +z from radius `base` at z = 0 to
// `top` at z = length, facing outward.
void Tube(Mesh &m, double base, double top, double length, int slices, int stacks) {
  // The outward normal leans along z by the slope of the side.
  const double nz = (base - top) / length, nn = 1.0 / std::sqrt(1.0 + nz * nz);
  const GLuint first = static_cast<GLuint>(m.vertices.size() / 3);
  for (int s = 0; s <= stacks; s++) {
    const double z = length * s / stacks, r = base + (top - base) * s / stacks;
    for (int j = 0; j <= slices; j++) {
      const double t = kTwoPi * j / slices, c = std::cos(t), sn = std::sin(t);
      m.Add(r * c, r * sn, z, c * nn, sn * nn, nz * nn);
    }
  }
  auto at = [&](int s, int j) { return first + static_cast<GLuint>(s * (slices + 1) + j); };
  for (int s = 0; s < stacks; s++)
    for (int j = 0; j < slices; j++) m.StripQuad(at(s + 1, j), at(s, j), at(s + 1, j + 1), at(s, j + 1));
}

// A disk of radius r at z = 0 facing +z.
void Disk(Mesh &m, double r, int slices) {
  const GLuint centre = m.Add(0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
  GLuint previous = 0;
  for (int j = 0; j <= slices; j++) {
    const double t = kTwoPi * j / slices;
    const GLuint v = m.Add(r * std::cos(t), r * std::sin(t), 0.0, 0.0, 0.0, 1.0);
    if (j > 0) m.Triangle(centre, previous, v);
    previous = v;
  }
}

Mesh Tube(double base, double top, double length, int slices, int stacks) {
  Mesh m;
  Tube(m, base, top, length, slices, stacks);
  return m;
}

Mesh Disk(double r, int slices) {
  Mesh m;
  Disk(m, r, slices);
  return m;
}

int AtLeast(int v, int lo) { return v < lo ? lo : v; }

}  // namespace

ShapeDetail StyleShapeDetail(const XStyle &style) {
  return {AtLeast(style.sphereSlices_, 3), AtLeast(style.sphereStacks_, 2),
          AtLeast(style.cylinderSlices_, 3), AtLeast(style.cylinderStacks_, 1)};
}

ShapeDetail QuickShapeDetail(const Scene &scene) {
  const ShapeDetail full = StyleShapeDetail(scene.style_);
  // Vertices a picture transforms and lights: a hemisphere per atom, two
  // cylinder halves per bond. Under a software renderer about five million
  // of them keep a moving picture at a few frames per second; beyond that
  // the cost of one call per atom and bond dominates anyway.
  const double kBudget = 5.0e6;
  const double atoms = static_cast<double>(scene.atomCount_);
  const double bonds = static_cast<double>(scene.bondCount_);
  auto cost = [&](const ShapeDetail &d) {
    const double sphere = (d.sphereStacks - d.sphereStacks / 2 + 1.0) * (d.sphereSlices + 1.0);
    const double cylinder =
        d.cylinderSlices > 0 ? (d.cylinderStacks + 1.0) * (d.cylinderSlices + 1.0) : 0.0;
    return atoms * sphere + 2.0 * bonds * cylinder;
  };
  // Halve the division step by step, never below a recognisable ball (8
  // slices, 6 stacks) and a six-sided bond, and never finer than the style.
  ShapeDetail d = full;
  while (cost(d) > kBudget) {
    ShapeDetail next = d;
    next.sphereSlices = std::min(d.sphereSlices, std::max(8, d.sphereSlices / 2));
    next.sphereStacks = std::min(d.sphereStacks, std::max(6, d.sphereStacks / 2));
    next.cylinderSlices = std::min(d.cylinderSlices, std::max(6, d.cylinderSlices / 2));
    next.cylinderStacks = 1;
    if (next.sphereSlices == d.sphereSlices && next.sphereStacks == d.sphereStacks &&
        next.cylinderSlices == d.cylinderSlices && next.cylinderStacks == d.cylinderStacks)
      break;
    d = next;
  }
  // Still too much: the bonds are left out while the view moves; each
  // costs a call of its own however coarse it is drawn.
  if (cost(d) > kBudget) d.cylinderSlices = 0;
  return d;
}

bool SameShapeDetail(const ShapeDetail &a, const ShapeDetail &b) {
  return a.sphereSlices == b.sphereSlices && a.sphereStacks == b.sphereStacks &&
         a.cylinderSlices == b.cylinderSlices && a.cylinderStacks == b.cylinderStacks;
}

bool IsLargeScene(const Scene &scene) {
  return !SameShapeDetail(QuickShapeDetail(scene), StyleShapeDetail(scene.style_));
}

namespace {

// How many sides a polygon inscribed in a circle of `radius` pixels needs so
// that its edges stay within `error` pixels of the circle.
int SidesFor(double radius, double error) {
  if (!(radius > error)) return 3;
  const double step = std::acos(1.0 - error / radius);  // half the angle per side
  const double sides = kPi / step;
  return sides < 1e6 ? static_cast<int>(std::ceil(sides)) : 1000000;
}

// The unit hemisphere z >= 0 turned to the viewer (the inverse view
// rotation first), `stacks` latitude rows of the whole sphere and `slices`
// around. Its rim, the outline of the ball on the screen, has `rimSlices`
// sides: with fewer slices inside, the rim band joins the two rings by
// angle, so that the outline stays where the full mesh draws it.
Mesh HemisphereMesh(int slices, int stacks, int rimSlices) {
  Mesh hemisphere;
  const int half = stacks / 2, rows = stacks - half;
  auto phi = [&](int i) { return (2.0 * (half + i) / stacks - 1.0) * kPi / 2; };
  if (rimSlices == slices || rows < 2) {
    SphereGrid(hemisphere, rows, slices, phi, [&](int j) { return static_cast<double>(j) / slices * kTwoPi; });
  } else {
    // The rim ring and the first ring inside it, each closed by a repeat of
    // its first vertex; triangles wound as the quads of SphereGrid.
    const GLuint rim = static_cast<GLuint>(hemisphere.vertices.size() / 3);
    for (int j = 0; j <= rimSlices; j++) SphereVertex(hemisphere, phi(0), kTwoPi * j / rimSlices);
    const GLuint inner = static_cast<GLuint>(hemisphere.vertices.size() / 3);
    for (int j = 0; j <= slices; j++) SphereVertex(hemisphere, phi(1), kTwoPi * j / slices);
    int p = 0, q = 0;
    while (p < rimSlices || q < slices) {
      // Step along the ring whose next vertex comes first around.
      const bool alongRim =
          q == slices || (p < rimSlices && static_cast<long>(p + 1) * slices <= static_cast<long>(q + 1) * rimSlices);
      if (alongRim) {
        hemisphere.Triangle(rim + p, rim + p + 1, inner + q);
        p++;
      } else {
        hemisphere.Triangle(rim + p, inner + q + 1, inner + q);
        q++;
      }
    }
    SphereGrid(
        hemisphere, rows - 1, slices, [&](int i) { return phi(i + 1); },
        [&](int j) { return static_cast<double>(j) / slices * kTwoPi; });
  }
  return hemisphere;
}

void CompileHemisphere(const double *inverse, int slices, int stacks, int rimSlices) {
  const Mesh hemisphere = HemisphereMesh(slices, stacks, rimSlices);
  glNewList(LIST_HEMISPHERE, GL_COMPILE);
  glMultMatrixd(inverse);
  hemisphere.Draw();
  glEndList();
}

ShapeMesh ToShapeMesh(const Mesh &m) {
  ShapeMesh out;
  out.vertices = m.vertices;
  out.normals = m.normals;
  out.triangles.assign(m.triangles.begin(), m.triangles.end());
  return out;
}

void InverseView(const Scene &scene, double *inverse) {
  // The transpose of the view rotation is its inverse.
  for (int k = 0; k < 16; k++) inverse[k] = k == 15 ? 1.0 : 0.0;
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) inverse[r + 4 * c] = scene.view_(c, r);
}

void CompileCylinder(const ShapeDetail &detail) {
  glNewList(LIST_CYLINDER, GL_COMPILE);
  if (detail.cylinderSlices > 0)
    Tube(1.0, 1.0, 1.0, detail.cylinderSlices, detail.cylinderStacks).Draw();
  glEndList();
}

}  // namespace

ShapeDetail ScreenShapeDetail(const Scene &scene, const GLContext &ctx, const ShapeDetail &detail) {
  ShapeDetail d = detail;
  // A picture for vector output has no pixels to fit.
  if (ctx.vectorOutput_ != 0) return d;
  GLfloat P[16];
  GLint viewport[4];
  glGetFloatv(GL_PROJECTION_MATRIX, P);
  glGetIntegerv(GL_VIEWPORT, viewport);
  // Pixels per model unit across the screen: the scene's scale as the
  // picture's frame sets it, through the projection into the viewport. In
  // perspective this is taken at eye distance 1, the near plane, so that it
  // bounds the size of every ball that can be seen.
  const double zoom = static_cast<double>(scene.zoom_) * scene.scale_ * ctx.fitFactor_;
  const double perUnit = std::fabs(zoom * P[0]) * viewport[2] / 2.0;
  if (!(perUnit > 0.0) || !std::isfinite(perUnit)) return d;
  // A ball keeps the style's outline (the rim of the hemisphere); inside it
  // its vertices lie at most 0.8 pixel apart on the screen, close enough
  // that its shading and where it meets bonds and other balls stay as the
  // full mesh draws them. The smallest keeps 8 slices and 4 stacks.
  const double kSpacing = 0.8;
  const double ball = ctx.motion_.LargestBallRadius() * perUnit;
  if (ball > 0.0) {
    const double slices = std::max(8.0, std::ceil(kTwoPi * ball / kSpacing));
    const double rows = std::max(2.0, std::ceil(kPi / 2.0 * ball / kSpacing));
    d.sphereSlices = static_cast<int>(std::min<double>(d.sphereSlices, slices));
    d.sphereStacks = static_cast<int>(std::min<double>(d.sphereStacks, 2.0 * rows));
  }
  // The outline of a bond moves with every side it loses: a bond a pixel
  // wide keeps its sides until they lie within a fiftieth of a pixel of
  // the round, and the thinnest keeps six.
  const double kError = 0.02;
  const double stick = ctx.motion_.LargestStickRadius() * perUnit;
  if (stick > 0.0 && d.cylinderSlices > 0)
    d.cylinderSlices = std::min(d.cylinderSlices, std::max(6, SidesFor(stick, kError)));
  return d;
}

void FitRoundShapesToScreen(Scene &scene, const GLContext &ctx, const ShapeDetail &detail) {
  const ShapeDetail fit = ScreenShapeDetail(scene, ctx, detail);
  if (fit.sphereSlices != detail.sphereSlices || fit.sphereStacks != detail.sphereStacks) {
    double inverse[16];
    InverseView(scene, inverse);
    CompileHemisphere(inverse, fit.sphereSlices, fit.sphereStacks, detail.sphereSlices);
  }
  // The cylinder list is not view-dependent, but is made here for every
  // picture all the same (one small mesh), so that it always holds the
  // detail of the picture being drawn.
  CompileCylinder(fit);
}

void FitShapeBatch(const Scene &scene, GLContext &ctx, const ShapeDetail &detail) {
  const ShapeDetail fit = ScreenShapeDetail(scene, ctx, detail);
  double inverse[16];
  InverseView(scene, inverse);
  // The hemisphere of the ball list, turned as the list turns it.
  ShapeMesh ball =
      ToShapeMesh(HemisphereMesh(fit.sphereSlices, fit.sphereStacks, detail.sphereSlices));
  for (std::vector<float> *table : {&ball.vertices, &ball.normals})
    for (size_t k = 0; k + 2 < table->size(); k += 3) {
      const double v[3] = {(*table)[k], (*table)[k + 1], (*table)[k + 2]};
      for (int r = 0; r < 3; r++)
        (*table)[k + r] =
            static_cast<float>(inverse[r] * v[0] + inverse[4 + r] * v[1] + inverse[8 + r] * v[2]);
    }
  ShapeMesh cylinder;
  if (fit.cylinderSlices > 0)
    cylinder = ToShapeMesh(Tube(1.0, 1.0, 1.0, fit.cylinderSlices, fit.cylinderStacks));
  ctx.batch_.SetMeshes(ball, cylinder, fit.cylinderSlices);
}

void Create_Display_List_for_Atoms(Scene &scene) {
  Create_Display_List_for_Atoms(scene, StyleShapeDetail(scene.style_));
}

void Create_Display_List_for_Atoms(Scene &scene, const ShapeDetail &detail) {
  const int slices = detail.sphereSlices, stacks = detail.sphereStacks;

  double inverse[16];
  InverseView(scene, inverse);
  glNewList(LIST_FACE_VIEWER, GL_COMPILE);
  glMultMatrixd(inverse);
  glEndList();

  // The hemisphere z >= 0 in the frame turned to the viewer: only the half
  // of a sphere that can be seen is drawn.
  // (The view rotation is multiplied in directly rather than by calling
  // LIST_FACE_VIEWER, one nested call less per atom.)
  CompileHemisphere(inverse, slices, stacks, slices);
  const int half = stacks / 2;

  // One sector of the hemisphere ending at 12 o'clock, then a turn by one
  // sector: n calls draw n sectors clockwise as the viewer sees them.
  Mesh sector;
  SphereGrid(
      sector, half, 1, [&](int i) { return (1.0 - 2.0 * i / stacks) * kPi / 2; },
      [&](int k) { return (0.25 - static_cast<double>(k) / slices) * kTwoPi; });
  glNewList(LIST_SECTOR, GL_COMPILE);
  sector.Draw();
  glRotatef(360.0f / slices, 0.0f, 0.0f, -1.0f);
  glEndList();

  // Cube from -1 to 1: -z, +z, -y, +x, +y, -x.
  static const float kFaces[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0},
                                     {1, 0, 0},  {0, 1, 0}, {-1, 0, 0}};
  glNewList(LIST_CUBE, GL_COMPILE);
  glBegin(GL_QUADS);
  for (const auto &n : kFaces) {
    // Two axes spanning the face, ordered so that the corners run
    // counter-clockwise seen from outside.
    float u[3] = {0, 0, 0}, v[3] = {0, 0, 0};
    const int axis = n[0] != 0 ? 0 : (n[1] != 0 ? 1 : 2);
    const float sgn = n[axis];
    u[(axis + 1) % 3] = 1.0f;
    v[(axis + 2) % 3] = sgn;
    glNormal3fv(n);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto &c : corners)
      glVertex3f(n[0] + c[0] * u[0] + c[1] * v[0], n[1] + c[0] * u[1] + c[1] * v[1],
                 n[2] + c[0] * u[2] + c[1] * v[2]);
  }
  glEnd();
  glEndList();
}

void Create_Display_List_for_Object(Scene &scene, int w) {
  Create_Display_List_for_Object(scene, w, StyleShapeDetail(scene.style_));
}

void RestoreShapeDetail(Scene &scene, GLContext &ctx) {
  ctx.bondsLeftOut_ = false;
  if (!ctx.coarseShapes_) return;
  Create_Display_List_for_Object(scene, ctx.LineWidthFactor());
  ctx.coarseShapes_ = false;
}

void Create_Display_List_for_Object(Scene &scene, int w, const ShapeDetail &detail) {
  const XStyle &style = scene.style_;
  const int slices = detail.sphereSlices, stacks = detail.sphereStacks;
  const float outline = w * style.outlineWidth_;

  Create_Display_List_for_Atoms(scene, detail);

  const Mesh sphere = Sphere(slices, stacks);
  glNewList(LIST_SPHERE, GL_COMPILE);
  sphere.Draw();
  glEndList();

  glNewList(LIST_OUTLINE, GL_COMPILE);
  glDisable(GL_LIGHTING);
  glColor3f(0.0f, 0.0f, 0.0f);
  SetLineWidth(2.0f * outline);
  Circle(0, slices + 1);
  glEndList();

  glNewList(LIST_ENANTIOMORPH_RING, GL_COMPILE);
  glDisable(GL_LIGHTING);
  glColor3f(0.0f, 0.0f, 0.0f);
  SetLineWidth(outline);
  Circle(1, 2 * stacks + 1);
  glEndList();

  // The three principal ellipses, black; selected atoms get them wider in
  // the highlight colour.
  for (int selected = 0; selected < 2; selected++) {
    glNewList(selected ? LIST_SELECTED_RINGS : LIST_PRINCIPAL_RINGS, GL_COMPILE);
    glDisable(GL_LIGHTING);
    if (selected)
      glColor3f(1.0f, 0.8f, 0.0f);
    else
      glColor3f(0.0f, 0.0f, 0.0f);
    SetLineWidth(selected ? 2.0f * outline : outline);
    Circle(1, 2 * stacks + 1);
    Circle(2, 2 * stacks + 1);
    Circle(0, slices + 1);
    glEndList();
  }

  // Arrow shaft: opens a matrix push, ends with the origin at its tip.
  glNewList(LIST_ARROW_SHAFT, GL_COMPILE);
  glPushMatrix();
  Tube(1.0, 1.0, 1.0, slices, 1).Draw();
  glDisable(GL_CULL_FACE);
  Disk(1.0, slices).Draw();
  glTranslatef(0.0f, 0.0f, 1.0f);
  glEndList();

  // Arrow head: base disk and cone; closes the push of the shaft.
  glNewList(LIST_ARROW_HEAD, GL_COMPILE);
  Disk(2.0, slices).Draw();
  glEnable(GL_CULL_FACE);
  Tube(2.0, 0.0, 2.5, slices, 1).Draw();
  glPopMatrix();
  glEndList();

  glNewList(LIST_WIRE_SPHERE, GL_COMPILE);
  glDisable(GL_LIGHTING);
  WireSphere(slices, stacks);
  glEnable(GL_LIGHTING);
  glEndList();

  CompileCylinder(detail);
}
