// The OpenGL canvas of the 2D slice window: it draws one slice of a phase's
// volumetric data as a coloured map with contour lines and a colour bar, and
// turns mouse, wheel and keys into changes of the slice's view (zoom,
// offsets, rotation), which live in the slice's SliceProp.
//
// The canvas holds a counted reference to the scene it was given, so the
// slice it shows (an entry of that scene's list of 2D slices) stays alive
// whatever the document's undo and redo make current.
#pragma once

#include <wx/glcanvas.h>

#include "base/Vector.h"
#include "core/render/GLContext.h"

class Scene;
class Slice;
class SliceProp;
class SliceControls;

class nx2DCanvas : public wxGLCanvas, public GLContext {
 public:
  nx2DCanvas(wxWindow *parent, wxWindowID id, const wxPoint &pos, const wxSize &size, long style,
             const wxString &name, const int *attributes);
  ~nx2DCanvas() override;

  // Makes the canvas's own context current; false when it cannot be.
  bool MakeCurrent();
  // Once for the context: the fixed GL state and the three colour-ramp
  // textures (the ramp, its inverse and the grey ramp); the ramp becomes
  // the current texture. False while the context cannot be used yet.
  bool InitGL();
  // Viewport, aspect, projection and clear colour for the current slice.
  void SetupView();
  // Draws the current slice into the current context (the caller has set
  // the projection, the model-view translation by (0, 0, -5) and cleared).
  void Draw2DMap();
  // Renders the map `scale` x `scale` times enlarged into `picture` (RGB,
  // top row first, scale * w x scale * h for the view's w x h pixels,
  // ViewWidth() and ViewHeight()), in tiles of the view's size. False (reported through IO::PrintError) when the
  // context cannot be used or the tile buffer cannot be had.
  bool Render2DOffscreen(unsigned char *picture, int scale);
  // The viewport size in device pixels, as the last SetupView or size
  // event set it.
  int ViewWidth() const { return width_; }
  int ViewHeight() const { return height_; }

  void SetScene(Scene *scene) { scene_ = scene; }
  Scene *GetScene() const { return scene_.get(); }
  Slice *GetSlice() const { return slice_; }
  SliceProp *GetProp() const;
  void SetSlice(Slice *slice) { slice_ = slice; }
  void SetPanel(SliceControls *panel) { panel_ = panel; }
  // The projection follows the bird's-eye mode: a frustum while it is on,
  // the orthographic box otherwise.
  bool Perspective() const;

  // View commands on the current slice (nothing without one); each ends
  // with a repaint.
  void ZoomBy(double factor);
  void RotateView(int axis, double angle);
  void TranslateView(double dx, double dy);
  // Zoom and offsets that show the whole map: its larger extent across the
  // screen spans the share of the room right of the colour bar that the 3D
  // view's Fit gives the model (the room's shorter side), in the middle.
  void Fit();

  void OnSize(wxSizeEvent &event);
  void OnPaint(wxPaintEvent &event);
  void OnIdle(wxIdleEvent &event);
  void OnMouseMotion(wxMouseEvent &event);
  void OnLeftDown(wxMouseEvent &event);
  void OnLeftUp(wxMouseEvent &event);
  void OnMouseWheel(wxMouseEvent &event);
  void OnKeyDown(wxKeyEvent &event);
  void OnEraseBackground(wxEraseEvent &) {}

  // The value read-out under the pointer at (x, y) in device pixels: false
  // without a slice, in the bird's-eye view, or over a projection. Gives the
  // interpolated value and the fractional coordinates.
  bool ValueAt(int x, int y, float &value, float *fractional) const;

  // Chooses the colour texture: 0 the ramp, 1 its inverse, 2 the grey ramp.
  void SetTextureIndex(int index);
  int TextureIndex() const { return textureIndex_; }

  unsigned currentTexture_ = 0;
  int textureIndex_ = 0;
  int mouseTool_ = 0;  // 0 rotate, 1 translate, other values magnify
  int wheelMode_ = 0;  // 0 zoom, 1 shift the slice along its normal
  float rotationStep_;     // degrees
  float translationStep_;  // pixels
  float zoomStep_;         // percent
  bool needsRedraw_ = false;
  bool buttonHeld_ = false;
  bool antialias_ = false;
  int lastX_ = 0, lastY_ = 0;

 private:
  void LoadProjection(double left, double right, double bottom, double top);
  // The idle drawing: one pass, or the five jittered passes of the
  // accumulation buffer with anti-aliasing.
  void DrawFinished();

  // Fit's zoom and offsets into `p` for the map as turned now; false when
  // there is no map or no view size to fit.
  bool FitMap(SliceProp &p) const;
  SliceControls *panel_ = nullptr;
  ObjContainer<Scene> scene_;
  Slice *slice_ = nullptr;
  wxGLContext *context_ = nullptr;
  bool glReady_ = false;

  wxDECLARE_EVENT_TABLE();
};
