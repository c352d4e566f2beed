/*
 * Shows a small shaded sphere that stands for a light and lets the user turn it by dragging with
 * the left button. The canvas keeps its own copy of the light's matrix: the constructor and
 * SetLight fill it, dragging turns it through Turn, and OnPaint applies it to both the light and
 * the sphere. The light itself is only read here; after each turn the parent is told through an
 * event.
 */
#include "gui/view/GLCanvasLight.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include <wx/dcclient.h>

#include "base/Vec3.h"
#include "core/scene/DefaultStyle.h"
#include "core/scene/Light.h"
#include "core/scene/XStyle.h"

// The drag state is static, so all canvases of this class share it. The last position has a
// meaning only while dragging_ is true.
bool GLCanvasLight::dragging_ = false;
int GLCanvasLight::lastX_ = 0;
int GLCanvasLight::lastY_ = 0;

GLCanvasLight::GLCanvasLight(wxWindow *parent, Light *light, wxWindowID id, const wxPoint &pos,
                             const wxSize &size, long style, const wxString &name,
                             const int *attributes)
    : wxGLCanvas(parent, id, (attributes && attributes[0]) ? attributes : nullptr, pos, size,
                 style | wxFULL_REPAINT_ON_RESIZE, name),
      light_(light) {
  if (light_)
    for (int k = 0; k < 16; k++) matrix_.m[k] = light_->matrix_[k];
  // Context attributes must start from the platform's defaults (see the 3D
  // view).
  wxGLContextAttrs contextAttrs;
  contextAttrs.PlatformDefaults().EndList();
  context_.reset(new wxGLContext(this, nullptr, &contextAttrs));
  Bind(wxEVT_PAINT, &GLCanvasLight::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &GLCanvasLight::OnMouse, this);
  Bind(wxEVT_LEFT_UP, &GLCanvasLight::OnMouse, this);
  Bind(wxEVT_LEFT_DCLICK, &GLCanvasLight::OnMouse, this);
  Bind(wxEVT_MOTION, &GLCanvasLight::OnMouse, this);
  Bind(wxEVT_ENTER_WINDOW, &GLCanvasLight::OnMouse, this);
  Bind(wxEVT_LEAVE_WINDOW, &GLCanvasLight::OnMouse, this);
  Bind(wxEVT_MOUSEWHEEL, &GLCanvasLight::OnMouse, this);
  Bind(wxEVT_RIGHT_DOWN, &GLCanvasLight::OnMouse, this);
  Bind(wxEVT_RIGHT_UP, &GLCanvasLight::OnMouse, this);
}

GLCanvasLight::~GLCanvasLight() { context_.reset(); }

// With a null light the matrix keeps its last orientation, and the sphere is still drawn.
void GLCanvasLight::SetLight(Light *light) {
  light_ = light;
  if (light_)
    for (int k = 0; k < 16; k++) matrix_.m[k] = light_->matrix_[k];
  Refresh(false);
}

// Each pixel turns by pi/100, so a drag of 100 pixels, the width of the picture, makes half a
// turn. Vertical movement turns about X, horizontal about Y.
void GLCanvasLight::Turn(int dx, int dy) {
  matrix_.RotateX(dy * kPi / 100.0);
  matrix_.RotateY(dx * kPi / 100.0);
}

void GLCanvasLight::OnMouse(wxMouseEvent &event) {
  if (event.LeftIsDown()) {
    const int x = event.GetX(), y = event.GetY();
    // The first motion with the button held only starts the drag.
    if (dragging_) {
      Turn(x - lastX_, y - lastY_);
      // ProcessEvent runs the parent's handler at once, after the matrix has changed and before
      // the repaint is requested.
      wxFocusEvent turned(wxEVT_KILL_FOCUS, GetId());
      turned.SetEventObject(this);
      if (GetParent()) GetParent()->GetEventHandler()->ProcessEvent(turned);
      Refresh(false);
    } else {
      dragging_ = true;
    }
    // Stored on every event with the button down, so each turn covers only the newest step: x of
    // 40, 43, 45 gives 3, then 2.
    lastX_ = x;
    lastY_ = y;
  } else if (event.LeftUp()) {
    dragging_ = false;
  }
  event.Skip();
}

void GLCanvasLight::OnPaint(wxPaintEvent &) {
  // A paint handler must create its wxPaintDC even when it then returns early.
  wxPaintDC dc(this);
  if (!context_ || !IsShownOnScreen() || !SetCurrent(*context_)) return;
  const XStyle &defaults = DefaultStyle();
  // The picture is 100 logical pixels square, rounded to device pixels: a scale of 1.25 gives 125.
  const int s = static_cast<int>(std::floor(100.0 * GetContentScaleFactor() + 0.5));
  glEnable(GL_DEPTH_TEST);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glViewport(0, 0, s, s);
  glOrtho(-1.0, 1.0, -1.0, 1.0, 1.0, 10.0);
  glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glEnable(GL_NORMALIZE);

  const Light &first = defaults.lights_[0];
  GLfloat ambient[4], diffuse[4], specular[4];
  for (int k = 0; k < 4; k++) {
    ambient[k] = first.ambient_[k] / 255.0f;
    diffuse[k] = first.diffuse_[k] / 255.0f;
    specular[k] = defaults.atomMaterial_.specular_[k] / 255.0f;
  }
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glEnable(GL_LIGHT0);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  glEnable(GL_LIGHTING);
  glEnable(GL_COLOR_MATERIAL);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, defaults.atomMaterial_.shininess_);
  glColor3f(0.9f, 0.9f, 0.9f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glPushMatrix();
  glMultMatrixd(matrix_.m);
  if (light_) {
    // OpenGL transforms the position and direction by the modelview matrix current at this call,
    // so matrix_ must already be applied.
    glLightfv(GL_LIGHT0, GL_POSITION, light_->position_);
    glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, light_->direction_);
  }
  glPopMatrix();
  glPushMatrix();
  // Places the sphere inside the depth range of 1 to 10; it turns about its own centre because the
  // translation comes first.
  glTranslated(0.0, 0.0, -5.0);
  glMultMatrixd(matrix_.m);
  GLUquadric *sphere = gluNewQuadric();
  gluSphere(sphere, 0.85, 32, 32);
  gluDeleteQuadric(sphere);
  glPopMatrix();
  glFlush();
  SwapBuffers();
}
