// The light-direction preview of the overall appearance dialog: a small
// OpenGL canvas with a lit grey sphere. Dragging with the left button turns
// the light (by pi per 100 pixels, about x for vertical and about y for
// horizontal motion); after each turn the page hears of it as a focus loss
// of the canvas's id and copies the turn into the light.
#pragma once

#include <memory>

#include <wx/glcanvas.h>

#include "core/math/Matrix4D.h"

class Light;

class GLCanvasLight : public wxGLCanvas {
 public:
  // Shows `light` (not owned); copies its matrix. `attributes` is the
  // program's OpenGL attribute list (null or empty: the toolkit's choice).
  GLCanvasLight(wxWindow *parent, Light *light, wxWindowID id, const wxPoint &pos,
                const wxSize &size, long style, const wxString &name, const int *attributes);
  ~GLCanvasLight() override;

  // Shows another light: takes its matrix and repaints.
  void SetLight(Light *light);
  // Turns the rotation as a drag by (dx, dy) pixels does.
  void Turn(int dx, int dy);

  Light *GetLight() const { return light_; }
  // The light's rotation as the canvas holds it (doubles).
  const Matrix4D &GetMatrix() const { return matrix_; }

  // The drag state, shared by every light canvas: only one is dragged at a
  // time.
  static bool dragging_;
  static int lastX_, lastY_;

 private:
  void OnMouse(wxMouseEvent &event);
  void OnPaint(wxPaintEvent &event);

  Light *light_;
  Matrix4D matrix_;
  std::unique_ptr<wxGLContext> context_;
};
