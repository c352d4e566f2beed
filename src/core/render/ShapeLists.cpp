// The shape lists that every object list calls: spheres, outlines, cube,
// arrow parts and the bond cylinder. Each uses a single primitive type (see
// DisplayLists.h on Mesa's selection mode).
#include <cmath>

#include "GLApi.h"
#include "core/render/DisplayLists.h"
#include "core/scene/Scene.h"

namespace {

const double kTwoPi = 2.0 * M_PI;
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

void SphereVertex(double phi, double theta) {
  const float x = static_cast<float>(std::cos(phi) * std::cos(theta));
  const float y = static_cast<float>(std::cos(phi) * std::sin(theta));
  const float z = static_cast<float>(std::sin(phi));
  glNormal3f(x, y, z);
  glVertex3f(x, y, z);
}

// A full unit sphere as quad strips, one per band of latitude, faces
// outward (the pole bands hold degenerate quads).
void SphereStrips(int slices, int stacks) {
  for (int i = 0; i < stacks; i++) {
    const double lo = -M_PI / 2 + M_PI * i / stacks, hi = -M_PI / 2 + M_PI * (i + 1) / stacks;
    glBegin(GL_QUAD_STRIP);
    for (int j = 0; j <= slices; j++) {
      const double theta = kTwoPi * j / slices;
      SphereVertex(hi, theta);
      SphereVertex(lo, theta);
    }
    glEnd();
  }
}

// Lines of latitude and longitude of the unit sphere, as line strips.
void WireSphere(int slices, int stacks) {
  for (int i = 1; i < stacks; i++) {
    const double phi = -M_PI / 2 + M_PI * i / stacks;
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
      const double phi = -M_PI / 2 + M_PI * i / stacks;
      glVertex3f(static_cast<float>(std::cos(phi) * std::cos(t)),
                 static_cast<float>(std::cos(phi) * std::sin(t)),
                 static_cast<float>(std::sin(phi)));
    }
    glEnd();
  }
}

// The side of a cone or cylinder along +z from radius `base` at z = 0 to
// `top` at z = length, as quad strips facing outward.
void Tube(double base, double top, double length, int slices, int stacks) {
  // The outward normal leans along z by the slope of the side.
  const double nz = (base - top) / length, nn = 1.0 / std::sqrt(1.0 + nz * nz);
  for (int s = 0; s < stacks; s++) {
    const double z0 = length * s / stacks, z1 = length * (s + 1) / stacks;
    const double r0 = base + (top - base) * s / stacks, r1 = base + (top - base) * (s + 1) / stacks;
    glBegin(GL_QUAD_STRIP);
    for (int j = 0; j <= slices; j++) {
      const double t = kTwoPi * j / slices, c = std::cos(t), sn = std::sin(t);
      glNormal3d(c * nn, sn * nn, nz * nn);
      glVertex3d(r1 * c, r1 * sn, z1);
      glVertex3d(r0 * c, r0 * sn, z0);
    }
    glEnd();
  }
}

// A disk of radius r at z = 0 facing +z, as a triangle fan.
void Disk(double r, int slices) {
  glBegin(GL_TRIANGLE_FAN);
  glNormal3f(0.0f, 0.0f, 1.0f);
  glVertex3f(0.0f, 0.0f, 0.0f);
  for (int j = 0; j <= slices; j++) {
    const double t = kTwoPi * j / slices;
    glVertex3d(r * std::cos(t), r * std::sin(t), 0.0);
  }
  glEnd();
}

int AtLeast(int v, int lo) { return v < lo ? lo : v; }

}  // namespace

void Create_Display_List_for_Atoms(Scene &scene) {
  const XStyle &style = scene.style_;
  const int slices = AtLeast(style.sphereSlices_, 3), stacks = AtLeast(style.sphereStacks_, 2);

  // The transpose of the view rotation is its inverse.
  double inverse[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) inverse[r + 4 * c] = scene.view_(c, r);
  glNewList(LIST_FACE_VIEWER, GL_COMPILE);
  glMultMatrixd(inverse);
  glEndList();

  // The hemisphere z >= 0 in the frame turned to the viewer: only the half
  // of a sphere that can be seen is drawn.
  glNewList(LIST_HEMISPHERE, GL_COMPILE);
  glCallList(LIST_FACE_VIEWER);
  for (int j = 0; j < slices; j++) {
    glBegin(GL_QUAD_STRIP);
    for (int i = stacks / 2; i <= stacks; i++)
      for (int k = 0; k < 2; k++)
        SphereVertex((2.0 * i / stacks - 1.0) * M_PI / 2, static_cast<double>(j + k) / slices * kTwoPi);
    glEnd();
  }
  glEndList();

  // One sector of the hemisphere ending at 12 o'clock, then a turn by one
  // sector: n calls draw n sectors clockwise as the viewer sees them.
  glNewList(LIST_SECTOR, GL_COMPILE);
  glBegin(GL_QUAD_STRIP);
  for (int i = 0; i <= stacks / 2; i++)
    for (int k = 0; k < 2; k++)
      SphereVertex((1.0 - 2.0 * i / stacks) * M_PI / 2,
                   (0.25 - static_cast<double>(k) / slices) * kTwoPi);
  glEnd();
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
  const XStyle &style = scene.style_;
  const int slices = AtLeast(style.sphereSlices_, 3), stacks = AtLeast(style.sphereStacks_, 2);
  const float outline = w * style.outlineWidth_;

  Create_Display_List_for_Atoms(scene);

  glNewList(LIST_SPHERE, GL_COMPILE);
  SphereStrips(slices, stacks);
  glEndList();

  glNewList(LIST_OUTLINE, GL_COMPILE);
  glDisable(GL_LIGHTING);
  glColor3f(0.0f, 0.0f, 0.0f);
  glLineWidth(2.0f * outline);
  Circle(0, slices + 1);
  glEndList();

  glNewList(LIST_ENANTIOMORPH_RING, GL_COMPILE);
  glDisable(GL_LIGHTING);
  glColor3f(0.0f, 0.0f, 0.0f);
  glLineWidth(outline);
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
    glLineWidth(selected ? 2.0f * outline : outline);
    Circle(1, 2 * stacks + 1);
    Circle(2, 2 * stacks + 1);
    Circle(0, slices + 1);
    glEndList();
  }

  // Arrow shaft: opens a matrix push, ends with the origin at its tip.
  glNewList(LIST_ARROW_SHAFT, GL_COMPILE);
  glPushMatrix();
  Tube(1.0, 1.0, 1.0, slices, 1);
  glDisable(GL_CULL_FACE);
  Disk(1.0, slices);
  glTranslatef(0.0f, 0.0f, 1.0f);
  glEndList();

  // Arrow head: base disk and cone; closes the push of the shaft.
  glNewList(LIST_ARROW_HEAD, GL_COMPILE);
  Disk(2.0, slices);
  glEnable(GL_CULL_FACE);
  Tube(2.0, 0.0, 2.5, slices, 1);
  glPopMatrix();
  glEndList();

  glNewList(LIST_WIRE_SPHERE, GL_COMPILE);
  glDisable(GL_LIGHTING);
  WireSphere(slices, stacks);
  glEnable(GL_LIGHTING);
  glEndList();

  glNewList(LIST_CYLINDER, GL_COMPILE);
  Tube(1.0, 1.0, 1.0, AtLeast(style.cylinderSlices_, 3), AtLeast(style.cylinderStacks_, 1));
  glEndList();
}
