// The 2D slice window's canvas: view set-up, painting, the idle pass with
// optional accumulation-buffer anti-aliasing, mouse tools, the wheel, keys
// and the value read-out. The map itself is drawn by nx2DMap.cpp.
#include "gui/slice/nx2DCanvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/log.h>

#include <GL/gl.h>

#include "base/Vec3.h"
#include "core/document/DefaultParam.h"
#include "core/model/Crystal.h"
#include "core/model/Slice.h"
#include "core/model/VolData.h"
#include "core/render/FitView.h"
#include "core/scene/Scene.h"
#include "core/volume/Slice2D.h"
#include "gui/slice/SliceControls.h"

// Shows a slice's map with OpenGL and turns mouse, wheel and key input into changes of its view.
// The handlers alter the rotation, the zoom in displayValues4_[0] and the offsets in [1] and [2],
// all kept in the SliceProp, and then ask for a repaint. OnPaint draws a quick picture and sets
// needsRedraw_; OnIdle replaces it with the finished one once no button is held. GL calls need the
// context made current first, through InitGL or MakeCurrent. Offsets are measured in half widths
// of the view, vertically too.
wxBEGIN_EVENT_TABLE(nx2DCanvas, wxGLCanvas)
  EVT_SIZE(nx2DCanvas::OnSize)
  EVT_PAINT(nx2DCanvas::OnPaint)
  EVT_MOTION(nx2DCanvas::OnMouseMotion)
  EVT_LEFT_DOWN(nx2DCanvas::OnLeftDown)
  EVT_LEFT_UP(nx2DCanvas::OnLeftUp)
  EVT_MOUSEWHEEL(nx2DCanvas::OnMouseWheel)
  EVT_ERASE_BACKGROUND(nx2DCanvas::OnEraseBackground)
  EVT_KEY_DOWN(nx2DCanvas::OnKeyDown)
  EVT_IDLE(nx2DCanvas::OnIdle)
wxEND_EVENT_TABLE()

namespace {


// A step read from the settings, or the 3D view's step when the settings
// hold none: a step of 0 would make the tool-bar commands do nothing.
float StepOr(float saved, float fallback) { return saved > 0.0f ? saved : fallback; }

}  // namespace

nx2DCanvas::nx2DCanvas(wxWindow *parent, wxWindowID id, const wxPoint &pos, const wxSize &size,
                       long style, const wxString &name, const int *attributes)
    : wxGLCanvas(parent, id, attributes, pos, size, style | wxFULL_REPAINT_ON_RESIZE, name) {
  // Each step takes the first positive value of the slice window's setting, the 3D view's setting
  // and a constant: with 0 stored in both, the rotation step is 5.
  rotationStep_ = StepOr(defParam.sliceWindowFloats_[0], StepOr(defParam.rotationStep_, 5.0f));
  translationStep_ =
      StepOr(defParam.sliceWindowFloats_[1], StepOr(defParam.translationStep_, 10.0f));
  zoomStep_ = StepOr(static_cast<float>(defParam.sliceWindowValue_),
                     StepOr(static_cast<float>(defParam.zoomStep_), 10.0f));
  antialias_ = (defParam.viewOptions_ & DefaultParam::LINE_SMOOTHING) != 0;
  contentScale_ = GetContentScaleFactor();
  // Sizes of 1 keep divisions by the width valid until SetupView has measured the window.
  width_ = height_ = 1;
  aspect_ = fitFactor_ = 1.0f;
  context_ = new wxGLContext(this);
}

nx2DCanvas::~nx2DCanvas() {
  delete context_;
  context_ = nullptr;
}

// Fails while the window is not on screen, since a context can only be made current for a shown
// window. Callers give up quietly and try again at a later event.
bool nx2DCanvas::MakeCurrent() {
  return context_ && context_->IsOK() && IsShownOnScreen() && SetCurrent(*context_);
}

bool nx2DCanvas::InitGL() {
  // The set-up runs once. glReady_ is set only at its end, so an attempt made before the window is
  // shown is repeated at the next call.
  if (glReady_) return MakeCurrent();
  if (!MakeCurrent()) return false;
  glEnable(GL_NORMALIZE);
  glDepthFunc(GL_LEQUAL);
  // Pushes filled faces slightly back in depth, so that lines drawn in the same plane are not
  // broken up by them.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 2.0f);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  static unsigned char ramp[RAMP_SIZE][3], inverse[RAMP_SIZE][3], grey[GREY_SIZE];
  Set_Texture_Image(ramp, inverse, grey);
  GLuint names[3] = {0, 0, 0};
  glGenTextures(3, names);
  const void *tables[3] = {ramp, inverse, grey};
  for (int t = 0; t < 3; t++) {
    glBindTexture(GL_TEXTURE_1D, names[t]);
    // Nearest filtering keeps the table's colours unmixed. The minifying filter must be set in any
    // case: its default expects mipmaps, and without them the texture would count as incomplete.
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (t < 2)
      glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, RAMP_SIZE, 0, GL_RGB, GL_UNSIGNED_BYTE, tables[t]);
    else
      glTexImage1D(GL_TEXTURE_1D, 0, GL_LUMINANCE, GREY_SIZE, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                   tables[t]);
  }
  glBindTexture(GL_TEXTURE_1D, 0);
  rampTexture_ = names[0];
  inverseRampTexture_ = names[1];
  greyTexture_ = names[2];
  glReady_ = true;
  // Repeats the selection now that the textures have names; a choice made earlier could only store
  // the index and a zero name.
  SetTextureIndex(textureIndex_);
  return true;
}

void nx2DCanvas::SetTextureIndex(int index) {
  textureIndex_ = std::clamp(index, 0, 2);
  // The order must match the tables uploaded in InitGL: 0 is the ramp, 1 the inverse ramp, 2 grey.
  const unsigned names[3] = {rampTexture_, inverseRampTexture_, greyTexture_};
  currentTexture_ = names[textureIndex_];
}

// Null without a slice; the input handlers then leave early.
SliceProp *nx2DCanvas::GetProp() const { return slice_ ? slice_->props_.get() : nullptr; }

bool nx2DCanvas::Perspective() const {
  // The bird's-eye view is the one drawn in perspective; the colour options
  // of the display flags have no say in the projection.
  const SliceProp *p = GetProp();
  return p && (p->mode_ & SliceProp::BIRDS_EYE);
}

void nx2DCanvas::LoadProjection(double left, double right, double bottom, double top) {
  // Near and far planes are at 1 and 10, so the drawing code moves the map to distance 5 to bring
  // it between them. The modelview matrix is current again on return, as the callers' next calls
  // expect.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (Perspective())
    glFrustum(left, right, bottom, top, 1.0, 10.0);
  else
    glOrtho(left, right, bottom, top, 1.0, 10.0);
  glMatrixMode(GL_MODELVIEW);
}

void nx2DCanvas::SetupView() {
  if (!InitGL()) return;
  contentScale_ = GetContentScaleFactor();
  const wxSize client = GetClientSize();
  // Converts logical to device pixels. The minimum of 1 avoids a division by zero in the aspect
  // ratio of a collapsed window.
  width_ = std::max(1, static_cast<int>(client.x * contentScale_));
  height_ = std::max(1, static_cast<int>(client.y * contentScale_));
  aspect_ = static_cast<float>(width_) / static_cast<float>(height_);
  // Height over width for a wide window, otherwise 1, so width times this factor is the shorter
  // side: 800 x 400 gives 0.5 and 400.
  fitFactor_ = width_ > height_ ? static_cast<float>(height_) / width_ : 1.0f;
  glViewport(0, 0, width_, height_);
  // The horizontal extent is fixed and the vertical one follows the aspect ratio. For 800 x 400
  // the orthographic view spans -1 to 1 across and -0.5 to 0.5 upwards.
  const double a = aspect_;
  const SliceProp *p = GetProp();
  if (p && Perspective())
    LoadProjection(-0.2, 0.2, -0.2 / a, 0.2 / a);
  else
    LoadProjection(-1.0, 1.0, -1.0 / a, 1.0 / a);
  const unsigned char *bg = p ? p->colours_ : defParam.background_;
  glClearColor(bg[0] / 255.0f, bg[1] / 255.0f, bg[2] / 255.0f, 1.0f);
}

void nx2DCanvas::OnSize(wxSizeEvent &event) {
  event.Skip();
  // A hidden window cannot take the context; OnPaint notices the changed size later and calls
  // SetupView itself.
  if (!IsShownOnScreen()) return;
  SetupView();
  Refresh(false);
}

void nx2DCanvas::OnPaint(wxPaintEvent &) {
  // Must be created even when the handler returns early, because on some platforms the area stays
  // invalid without it and paint events keep coming.
  wxPaintDC dc(this);
  // A vector export shows its progress between the steps of its capture,
  // whose drawing mode and buffers the picture must not touch; it refreshes
  // the map when it is done.
  if (vectorOutput_) return;
  if (!InitGL()) return;
  const wxSize client = GetClientSize();
  if (static_cast<int>(client.x * contentScale_) != width_ ||
      static_cast<int>(client.y * contentScale_) != height_)
    SetupView();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (GetProp()) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -5.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Draw2DMap();
  }
  SwapBuffers();
  // Asks the next idle pass for the finished picture.
  needsRedraw_ = true;
}

void nx2DCanvas::DrawFinished() {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0.0f, 0.0f, -5.0f);
  // Zero bits mean the pixel format has no accumulation buffer, and the map is then drawn once
  // without smoothing.
  GLint accumBits = 0;
  glGetIntegerv(GL_ACCUM_RED_BITS, &accumBits);
  if (antialias_ && accumBits > 0) {
    static const float kJitter[5][2] = {
        {0.0f, 0.0f}, {-0.2f, -0.4f}, {0.2f, 0.4f}, {0.4f, -0.2f}, {-0.4f, 0.2f}};
    // The view is 2 units wide, so 2 / wn is one pixel of the output; an enlarged export has more
    // pixels and needs smaller shifts. At 800 pixels a jitter of -0.2 moves the map by -0.0005.
    const float wn = static_cast<float>(width_) * std::max(exportScale_, 1);
    glClear(GL_ACCUM_BUFFER_BIT);
    for (const auto &j : kJitter) {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glPushMatrix();
      glTranslatef(2.0f * j[0] / wn, 2.0f * j[1] / wn, 0.0f);
      Draw2DMap();
      glPopMatrix();
      // Five passes weighted 0.2 add up to 1, so the accumulated picture is their average at full
      // brightness.
      glAccum(GL_ACCUM, 0.2f);
    }
    glAccum(GL_RETURN, 1.0f);
  } else {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Draw2DMap();
  }
}

void nx2DCanvas::OnIdle(wxIdleEvent &event) {
  event.Skip();
  // During a drag the quick picture stays, and during a vector capture nothing is drawn.
  // needsRedraw_ remains set in both cases, so the finished picture follows later.
  if (!GetProp() || !needsRedraw_ || buttonHeld_ || vectorOutput_) return;
  if (!MakeCurrent()) return;
  DrawFinished();
  SwapBuffers();
  // Cleared only after a successful draw, so a context that could not be made current is tried
  // again at a later idle event.
  needsRedraw_ = false;
}

void nx2DCanvas::OnLeftDown(wxMouseEvent &event) {
  buttonHeld_ = true;
  // Kept in logical pixels; OnMouseMotion scales them to device pixels.
  lastX_ = event.GetX();
  lastY_ = event.GetY();
  event.Skip();
}

void nx2DCanvas::OnLeftUp(wxMouseEvent &event) {
  buttonHeld_ = false;
  event.Skip();
}

void nx2DCanvas::ZoomBy(double f) {
  SliceProp *p = GetProp();
  if (!p) return;
  // The offsets are scaled with the zoom so that the map point at the origin of the view stays
  // there: offset 0.4 at zoom 1 and 0.8 at zoom 2 both put the point -0.4 at zero.
  for (int k = 0; k < 3; k++) p->displayValues4_[k] = static_cast<float>(p->displayValues4_[k] * f);
  Refresh(false);
}

void nx2DCanvas::RotateView(int axis, double angle) {
  SliceProp *p = GetProp();
  if (!p) return;
  // Axis 0 is x, 1 is y and any other number z; angles are in radians.
  if (axis == 0) p->view_.RotateX(angle);
  else if (axis == 1) p->view_.RotateY(angle);
  else p->view_.RotateZ(angle);
  Refresh(false);
}

void nx2DCanvas::TranslateView(double dx, double dy) {
  SliceProp *p = GetProp();
  if (!p) return;
  p->displayValues4_[1] = static_cast<float>(p->displayValues4_[1] + dx);
  p->displayValues4_[2] = static_cast<float>(p->displayValues4_[2] + dy);
  Refresh(false);
}

void nx2DCanvas::Fit() {
  SliceProp *p = GetProp();
  if (!p) return;
  p->displayValues4_[3] = 0.0f;
  // FitMap writes the zoom and offsets only on success. Otherwise the view falls back to zoom 1
  // without offsets.
  if (!FitMap(*p)) {
    p->displayValues4_[0] = 1.0f;
    p->displayValues4_[1] = p->displayValues4_[2] = 0.0f;
  }
  Refresh(false);
}

bool nx2DCanvas::FitMap(SliceProp &p) const {
  if (!slice_ || width_ < 1 || height_ < 1) return false;
  const Slice &s = *slice_;
  const unsigned long count = s.sectionVertices_.rows();
  if (count == 0) return false;
  // The map's points as Draw2DMap places them before zoom and offsets.
  const bool birds = (p.mode_ & SliceProp::BIRDS_EYE) != 0;
  const double c = p.inverseRadius_;
  // The relief height is a percentage from the panel, 100 without one, and the extra height factor
  // counts only in the bird's-eye view.
  const double depth = (panel_ ? panel_->SatMaxPercent() : 100.0f) / 100.0 *
                       (birds ? static_cast<double>(p.displayValue_) : 1.0);
  const double *V = p.view_.m;
  std::vector<FitPoint> q;
  q.reserve(count);
  for (unsigned long v = 0; v < count; v++) {
    const float *r = s.sectionVertices_.row(v);
    // A vertex without a texture coordinate is taken as 0. The value 0.5 lies at height zero; with
    // depth 1, a value of 0.8 gives z = 0.3.
    const double t = v < s.texCoords_.size() ? s.texCoords_[v] : 0.0;
    const double x = c * (r[0] + p.centreOffset_[0]), y = c * (r[1] + p.centreOffset_[1]),
                 z = depth * (t - 0.5);
    // The matrix is stored by columns, with the translation in elements 12 to 14.
    q.push_back(FitPoint{V[0] * x + V[4] * y + V[8] * z + V[12],
                         V[1] * x + V[5] * y + V[9] * z + V[13],
                         V[2] * x + V[6] * y + V[10] * z + V[14], 0.0});
  }
  // Screen units are half the width; the map's room is the view right of
  // the colour bar, whose middle the drawing's shift of 40 / W reaches.
  // The frustum of the bird's-eye view spans +-0.2 at distance 1, the
  // orthographic box +-1 at every distance: alike at the distance 5.
  const double W = width_, shift = 40.0 / W;
  FitFrame frame;
  frame.centre = shift;
  // The smaller of the two free extents limits the fit. For 800 x 400 the shift is 0.05, the width
  // leaves 1.9 and the height 1.0, so the height decides.
  frame.room = std::min(2.0 - 2.0 * shift, 2.0 * height_ / W);
  frame.perspective = Perspective();
  double zoom, tx, ty;
  if (!FitPointsToRoom(q, frame, zoom, tx, ty)) return false;
  p.displayValues4_[0] = static_cast<float>(zoom);
  p.displayValues4_[1] = static_cast<float>(tx);
  p.displayValues4_[2] = static_cast<float>(ty);
  return true;
}

void nx2DCanvas::OnMouseMotion(wxMouseEvent &event) {
  SliceProp *p = GetProp();
  if (!p) return;
  // Event positions are logical pixels; the view's sizes are device pixels.
  const double s = contentScale_ > 0.0 ? contentScale_ : 1.0;
  const double x = event.GetX() * s, y = event.GetY() * s;
  const double x0 = lastX_ * s, y0 = lastY_ * s;
  const double W = width_, H = height_;
  // Both tests are needed: the button must be down now, and its press must have reached this
  // canvas.
  if (event.LeftIsDown() && buttonHeld_) {
    const float zoom = p->displayValues4_[0];
    if (mouseTool_ == 0) {
      if (p->mode_ & SliceProp::BIRDS_EYE) {
        // Dragging over 98 percent of the shorter side turns the map by half a turn at zoom 1, and
        // by less when enlarged. In an 800 x 400 window e is 392, so 196 pixels give a quarter
        // turn.
        const double e = fitFactor_ * W * 0.98 * zoom;
        if (e != 0.0) {
          p->view_.RotateX(kPi * (y - y0) / e);
          p->view_.RotateY(kPi * (x - x0) / e);
        }
      } else {
        // The flat map follows the pointer's angle around the window's middle. Pixel rows grow
        // downwards, so a move from the right of the centre to above it goes from 0 to -pi/2 and
        // yields a rotation of +pi/2.
        const double before = std::atan2(y0 - H / 2, x0 - W / 2);
        const double after = std::atan2(y - H / 2, x - W / 2);
        p->view_.RotateZ(before - after);
      }
    } else if (mouseTool_ == 1) {
      p->displayValues4_[1] = static_cast<float>(p->displayValues4_[1] + 2.0 * (x - x0) / W);
      // Divided by the width as well, because both offsets are in half widths; y is reversed since
      // pixel rows count downwards. A move of 40 pixels at width 800 changes the offset by 0.1.
      p->displayValues4_[2] = static_cast<float>(p->displayValues4_[2] + 2.0 * (y0 - y) / W);
    } else {
      // A long jerk downwards must not bring the zoom to nothing or turn
      // the map over.
      const double f = std::max((y0 - y) * 0.005 + 1.0, 0.1);
      // Dragging 100 pixels up gives the factor 1.5 and 100 down 0.5, while 300 down would give
      // -0.5 and is held at 0.1. The offsets are scaled along with the zoom, as in ZoomBy.
      for (int k = 0; k < 3; k++)
        p->displayValues4_[k] = static_cast<float>(p->displayValues4_[k] * f);
    }
    // Each event handles only the movement since the previous one.
    lastX_ = event.GetX();
    lastY_ = event.GetY();
    Refresh(false);
    return;
  }
  float value = 0.0f, f[3];
  if (!ValueAt(static_cast<int>(x), static_cast<int>(y), value, f)) return;
  if (wxFrame *frame = dynamic_cast<wxFrame *>(wxGetTopLevelParent(this)))
    frame->SetStatusText(wxString::Format("Value: %#g;    Fractional coordinate: (%.5f, %.5f, %.5f)",
                                          value, f[0], f[1], f[2]));
}

bool nx2DCanvas::ValueAt(int px, int py, float &value, float *frac) const {
  const SliceProp *p = GetProp();
  Scene *scene = scene_.get();
  // Only a flat section can be read: in the other two views a pixel does not stand for a single
  // point of the slice plane.
  if (!p || !scene || (p->mode_ & (SliceProp::BIRDS_EYE | SliceProp::PROJECTION))) return false;
  if (p->phase_ < 0 || static_cast<unsigned long>(p->phase_) >= scene->phases_.size()) return false;
  Crystal &phase = *scene->phases_[p->phase_];
  const VolData *vd = phase.volData_.get();
  // The size must match the grid's dimensions before the value is looked up, or the lookup could
  // read beyond the array.
  if (!vd || !vd->HasData() || vd->data_.size() != vd->ExpectedSize()) return false;
  const double W = width_, a = aspect_;
  const double s = static_cast<double>(p->displayValues4_[0]) * p->inverseRadius_;
  // Written this way round the test rejects NaN as well as zero before the divisions.
  if (!(std::fabs(s) > 0.0)) return false;
  // Undoes the drawing's steps in reverse: the shift of 20 pixels for the colour bar, the offsets,
  // then the scale. At width 800 without offsets, pixel 420 gives u = 0; at height 400, row 200
  // gives v = 0.
  const double u = ((px - 20) * 2.0 / W - 1.0 - p->displayValues4_[1]) / s;
  const double v = (1.0 / a - 2.0 * py / W - p->displayValues4_[2]) / s;
  const double w = SlicePlaneHeight(*slice_);
  // The view turns the map rigidly: its inverse is the transposed rotation.
  const double *m = p->view_.m;
  const double t[3] = {u - m[12], v - m[13], w - m[14]};
  double q[3];
  for (int r = 0; r < 3; r++) q[r] = m[4 * r + 0] * t[0] + m[4 * r + 1] * t[1] + m[4 * r + 2] * t[2];
  // Removed last because the drawing adds the centre offset first, before it turns the map.
  q[0] -= p->centreOffset_[0];
  q[1] -= p->centreOffset_[1];
  SliceFrameToFractional(phase, *p, q, frac);
  value = Calc_Physical_Value_at(frac, vd->data_.data(), vd->n_);
  return true;
}

void nx2DCanvas::OnMouseWheel(wxMouseEvent &event) {
  SliceProp *p = GetProp();
  if (!p || event.GetWheelDelta() == 0) return;
  // Counts wheel notches, which may be fractions on fine-grained devices; the zero delta was ruled
  // out above.
  const float t = static_cast<float>(event.GetWheelRotation()) / event.GetWheelDelta();
  if (wheelMode_ == 0) {
    const float tp = 0.05f * t;
    // Turning back uses the reciprocal, so one notch up (1.05) and one down (1 / 1.05) cancel
    // exactly, and the factor stays positive however far the wheel turns.
    ZoomBy(tp > 0.0f ? 1.0 + tp : 1.0 / (1.0 - tp));
  } else if (wheelMode_ == 1) {
    Scene *scene = scene_.get();
    if (!scene || p->phase_ < 0 || static_cast<unsigned long>(p->phase_) >= scene->phases_.size())
      return;
    // Moves the slice itself by the notches turned, so the panel has to update the map before the
    // repaint.
    ShiftSlice2D(*scene->phases_[p->phase_], *slice_, t);
    if (panel_) panel_->UpdateSlice();
    Refresh(false);
  }
}

void nx2DCanvas::OnKeyDown(wxKeyEvent &event) {
  SliceProp *p = GetProp();
  if (!p) return;
  const int code = event.GetKeyCode();
  // Shift makes the steps ten times finer: 5 degrees become 0.5.
  const double a = rotationStep_ * kDegToRad / (event.ShiftDown() ? 10.0 : 1.0);
  // The translation step is in device pixels: 10 pixels at width 800 are 0.025 view units.
  const double d = 2.0 * translationStep_ / std::max(width_, 1);
  // The zoom step is a percentage, so 10 gives the factor 1.1.
  const double f = (zoomStep_ + 100.0) / 100.0;
  const bool birds = (p->mode_ & SliceProp::BIRDS_EYE) != 0;
  switch (code) {
    case '+': case WXK_NUMPAD_ADD:
      ZoomBy(f);
      break;
    case '-': case WXK_NUMPAD_SUBTRACT:
      if (f != 0.0) ZoomBy(1.0 / f);
      break;
    case 'M': case 'm':
      // Letter keys set the state directly and also have the panel select the matching tool, so
      // both stay in step.
      mouseTool_ = 2;
      if (panel_) panel_->SelectTool(SliceControls::ID_MAGNIFY);
      break;
    case 'R': case 'r':
      mouseTool_ = 0;
      if (panel_) panel_->SelectTool(SliceControls::ID_ROTATE);
      break;
    case 'T': case 't':
      mouseTool_ = 1;
      if (panel_) panel_->SelectTool(SliceControls::ID_TRANSLATE);
      break;
    case 'S': case 's':
      wheelMode_ = 1;
      if (panel_) panel_->SelectTool(SliceControls::ID_WHEEL_SHIFT);
      break;
    case 'W': case 'w':
      wheelMode_ = 0;
      if (panel_) panel_->SelectTool(SliceControls::ID_WHEEL_ZOOM);
      break;
    case WXK_LEFT:
      // Alt moves the map in either view. Tilting needs the bird's-eye view, so a plain arrow
      // leaves a flat map unchanged.
      if (event.AltDown()) p->displayValues4_[1] -= static_cast<float>(d);
      else if (birds) p->view_.RotateY(-a);
      break;
    case WXK_RIGHT:
      if (event.AltDown()) p->displayValues4_[1] += static_cast<float>(d);
      else if (birds) p->view_.RotateY(a);
      break;
    case WXK_UP:
      if (event.AltDown()) p->displayValues4_[2] += static_cast<float>(d);
      else if (event.ControlDown()) p->view_.RotateZ(a);
      else if (birds) p->view_.RotateX(-a);
      break;
    case WXK_DOWN:
      if (event.AltDown()) p->displayValues4_[2] -= static_cast<float>(d);
      else if (event.ControlDown()) p->view_.RotateZ(-a);
      else if (birds) p->view_.RotateX(a);
      break;
    default:
      // Unknown keys are passed on for other handlers and cause no repaint.
      event.Skip();
      return;
  }
  Refresh(false);
}
