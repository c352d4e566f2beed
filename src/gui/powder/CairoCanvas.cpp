/*
 * Shows a powder pattern in an OpenGL canvas and lets the user zoom and move it by rubber band,
 * keys, wheel and scroll bars. The handlers all work on plotRect_, which holds the visible data
 * range and the pixel margins; OnPaint stores the window size in it and hands it to the data set
 * for drawing. ResetView sets the range to the full extent of the data, which is also what the
 * scroll bars are measured against. InitGL and ReleaseGL take effect only while the canvas is on
 * screen.
 */
#include "gui/powder/CairoCanvas.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <wx/dcclient.h>
#include <wx/log.h>
#include <wx/scrolbar.h>

#include <GL/gl.h>

#include "core/diffraction/DataSet.h"
#include "core/diffraction/ExpCond.h"
#include "core/diffraction/ObsDataPowder.h"
#include "core/document/Document.h"
#include "core/util/IO.h"
#include "gui/common/PathText.h"
#include "gui/powder/DlgPowder.h"
#include "gui/view/FontAtlas.h"

namespace {

// Null both for a missing data set and for observed data of another kind than powder.
ObsDataPowder *Observed(DataSet *set) {
  return set ? dynamic_cast<ObsDataPowder *>(set->obsData_.get()) : nullptr;
}

}  // namespace

wxBEGIN_EVENT_TABLE(CairoCanvas, wxGLCanvas)
  EVT_PAINT(CairoCanvas::OnPaint)
  EVT_KEY_DOWN(CairoCanvas::OnKeyDown)
  EVT_MOTION(CairoCanvas::OnMouseMotion)
  EVT_LEFT_DOWN(CairoCanvas::OnLeftDown)
  EVT_LEFT_UP(CairoCanvas::OnLeftUp)
  EVT_LEFT_DCLICK(CairoCanvas::OnLeftDClick)
  EVT_RIGHT_DOWN(CairoCanvas::OnRightButton)
  EVT_RIGHT_UP(CairoCanvas::OnRightButton)
  EVT_MOUSEWHEEL(CairoCanvas::OnMouseWheel)
  EVT_ERASE_BACKGROUND(CairoCanvas::OnEraseBackground)
wxEND_EVENT_TABLE()

CairoCanvas::CairoCanvas(wxWindow *parent, DlgPowder *owner, Document *document,
                         const int *attributes, wxWindowID id, const wxPoint &pos,
                         const wxSize &size, long style, const wxString &name)
    : wxGLCanvas(parent, id, attributes, pos, size,
                 style | wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS, name),
      owner_(owner),
      document_(document) {
  // The margins are in pixels and the rest of the window is the plot area. They have to be set
  // before ResetView, which fills in the band and the data range.
  plotRect_.x = plotRect_.y = 0;
  plotRect_.top = 20;
  plotRect_.bottom = 60;
  plotRect_.left = 80;
  plotRect_.right = 20;
  plotRect_.band = 0;
  glContext_ = new wxGLContext(this);
  ResetView();
}

CairoCanvas::~CairoCanvas() { delete glContext_; }

void CairoCanvas::SetScrollBars(wxScrollBar *vertical, wxScrollBar *horizontal) {
  // The bars may stay null until this is called; UpdateScrollBars checks each one.
  vScrollBar_ = vertical;
  hScrollBar_ = horizontal;
  // The bars are siblings: their events do not travel to the canvas.
  vertical->Bind(wxEVT_SCROLL_TOP, &CairoCanvas::OnScrollV, this);
  vertical->Bind(wxEVT_SCROLL_BOTTOM, &CairoCanvas::OnScrollV, this);
  vertical->Bind(wxEVT_SCROLL_LINEUP, &CairoCanvas::OnScrollV, this);
  vertical->Bind(wxEVT_SCROLL_LINEDOWN, &CairoCanvas::OnScrollV, this);
  vertical->Bind(wxEVT_SCROLL_PAGEUP, &CairoCanvas::OnScrollV, this);
  vertical->Bind(wxEVT_SCROLL_PAGEDOWN, &CairoCanvas::OnScrollV, this);
  vertical->Bind(wxEVT_SCROLL_THUMBTRACK, &CairoCanvas::OnScrollV, this);
  vertical->Bind(wxEVT_SCROLL_THUMBRELEASE, &CairoCanvas::OnScrollV, this);
  vertical->Bind(wxEVT_SCROLL_CHANGED, &CairoCanvas::OnScrollV, this);
  horizontal->Bind(wxEVT_SCROLL_TOP, &CairoCanvas::OnScrollH, this);
  horizontal->Bind(wxEVT_SCROLL_BOTTOM, &CairoCanvas::OnScrollH, this);
  horizontal->Bind(wxEVT_SCROLL_LINEUP, &CairoCanvas::OnScrollH, this);
  horizontal->Bind(wxEVT_SCROLL_LINEDOWN, &CairoCanvas::OnScrollH, this);
  horizontal->Bind(wxEVT_SCROLL_PAGEUP, &CairoCanvas::OnScrollH, this);
  horizontal->Bind(wxEVT_SCROLL_PAGEDOWN, &CairoCanvas::OnScrollH, this);
  horizontal->Bind(wxEVT_SCROLL_THUMBTRACK, &CairoCanvas::OnScrollH, this);
  horizontal->Bind(wxEVT_SCROLL_THUMBRELEASE, &CairoCanvas::OnScrollH, this);
  horizontal->Bind(wxEVT_SCROLL_CHANGED, &CairoCanvas::OnScrollH, this);
}

void CairoCanvas::InitGL() {
  // A context cannot be made current on a canvas that is not yet on screen, so the owner calls
  // this after showing its window.
  if (!IsShownOnScreen() || !glContext_->IsOK() || !SetCurrent(*glContext_)) return;
  glEnable(GL_NORMALIZE);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LINE_SMOOTH);
  // Filled areas are pushed slightly back in depth, so lines drawn in the same plane win the depth
  // test.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.0f, 1.0f);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  // Smoothed lines get their soft edges through alpha, which shows only with blending on.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
  const unsigned char black[3] = {0, 0, 0};
  font_.SetColor(black, 255);
  std::string atlas = progvar + "img/fonts.raw";
  LoadGLFont(atlas, fontatlas::kEdge, fontatlas::kEdge);
}

// OpenGL objects can be freed only with their context current, so this has to run before the
// window is hidden.
void CairoCanvas::ReleaseGL() {
  if (glContext_ && glContext_->IsOK() && IsShownOnScreen() && SetCurrent(*glContext_))
    font_.Destroy();
}

// Says nothing about the experimental conditions; OnMouseMotion therefore tests expCond_
// separately.
bool CairoCanvas::HasData() const {
  if (!document_ || !document_->IsOK()) return false;
  return Observed(PowderDataSet(document_)) != nullptr;
}

// Without observed powder data or x values the old range is kept. The first and last x serve as
// the limits, so x_ is taken to be in ascending order.
void CairoCanvas::ResetView() {
  DataSet *set = PowderDataSet(document_);
  ObsDataPowder *obs = Observed(set);
  if (!obs || obs->x_.empty()) return;
  const int n = set->expCond_.get() ? (int)set->expCond_->wavelengths_.size() : 0;
  plotRect_.band = CanvasRect::MarkerBand(n, (int)set->phaseData_.size());
  xMinAll_ = plotRect_.xmin = obs->x_.front();
  xMaxAll_ = plotRect_.xmax = obs->x_.back();
  // The y range starts at 0 and ends at the largest finite observed value. Calculated values count
  // only when there are no observed ones at all.
  yMinAll_ = plotRect_.ymin = 0.0;
  double top = 0.0;
  for (double v : obs->obs_)
    if (std::isfinite(v)) top = std::max(top, v);
  if (obs->obs_.empty())
    for (double v : obs->calc_)
      if (std::isfinite(v)) top = std::max(top, v);
  if (!(top > 0.0)) top = 1.0;  // a flat pattern still gets a drawable range
  yMaxAll_ = plotRect_.ymax = top;
  if (IsShownOnScreen()) UpdateScrollBars();
}

// Scroll bars take integers, so data units are passed in thousandths. With data from 5 to 85 and
// 20 to 40 visible, the horizontal bar gets position 15000, thumb 20000 and range 80000.
void CairoCanvas::UpdateScrollBars() {
  auto thousandths = [](double v) {
    const double t = v * 1000.0;
    if (!std::isfinite(t)) return 0;
    // Converting a double that does not fit an int is undefined, hence the clamp before the cast.
    return (int)std::clamp(t, -2.0e9, 2.0e9);
  };
  const CanvasRect &r = plotRect_;
  if (vScrollBar_) {
    const int thumb = thousandths(r.ymax - r.ymin);
    // The vertical bar counts down from the top: with a full maximum of 1000 and a visible one of
    // 600 its position is 400000.
    vScrollBar_->SetScrollbar(thousandths(yMaxAll_ - r.ymax), thumb,
                              thousandths(yMaxAll_ - yMinAll_), thumb, true);
  }
  if (hScrollBar_) {
    const int thumb = thousandths(r.xmax - r.xmin);
    hScrollBar_->SetScrollbar(thousandths(r.xmin - xMinAll_), thumb,
                              thousandths(xMaxAll_ - xMinAll_), thumb, true);
  }
}

void CairoCanvas::OnPaint(wxPaintEvent &) {
  // A paint handler must create this object even if it draws nothing, or the window stays marked
  // as needing a repaint.
  wxPaintDC dc(this);
  const double s = GetContentScaleFactor();
  contentScale_ = s;
  const wxSize client = GetClientSize();
  // Stored before the context is tested, because the mouse and key handlers need the size to turn
  // pixels into data units.
  width_ = plotRect_.width = client.x;
  height_ = plotRect_.height = client.y;
  if (!glContext_->IsOK() || !SetCurrent(*glContext_)) return;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  DataSet *set = PowderDataSet(document_);
  if (!set) return;
  glLineWidth((float)s);
  // The viewport is in physical pixels and the projection below in logical ones, so drawing code
  // uses mouse-sized units on scaled displays too.
  glViewport(0, 0, (int)(client.x * s), (int)(client.y * s));
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, client.x, 0, client.y, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // Before the first pattern the ranges are empty: nothing to scale by.
  if (set->obsData_.get() && set->expCond_.get() && plotRect_.xmax > plotRect_.xmin &&
      plotRect_.ymax > plotRect_.ymin)
    set->DrawOnCanvas(*this, plotRect_, 0);
  // Mouse y runs down and OpenGL y up: in a window 400 high, a band at y = 100 with height 50 is
  // drawn from 250 to 300.
  if (bandActive_ && bandRect_[2] > 1 && bandRect_[3] > 1) {
    const int x = bandRect_[0], y = bandRect_[1], w = bandRect_[2], h = bandRect_[3];
    const int H = client.y;
    glColor4ub(0, 0, 0, 255);
    glBegin(GL_LINE_LOOP);
    glVertex2i(x, H - y - h);
    glVertex2i(x + w, H - y - h);
    glVertex2i(x + w, H - y);
    glVertex2i(x, H - y);
    glEnd();
  }
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  SwapBuffers();
}

void CairoCanvas::OnMouseMotion(wxMouseEvent &event) {
  const int x = event.GetX(), y = event.GetY();
  if (HasData()) {
    DataSet *set = PowderDataSet(document_);
    if (set->expCond_.get()) {
      std::string text;
      set->OnMouseMove(text, x, y, plotRect_, 0);
      if (owner_) wxLogStatus(owner_, "%s", FromNarrow(text));
    }
  }
  // Taking the minimum and the distance lets the band grow in either direction: from anchor 100 to
  // x = 60 gives left edge 60 and width 40. While Shift is held the band keeps its last shape.
  if (event.LeftIsDown() && !event.ShiftDown() && bandActive_) {
    bandRect_[0] = std::min(bandAnchor_[0], x);
    bandRect_[2] = std::abs(x - bandAnchor_[0]);
    bandRect_[1] = std::min(bandAnchor_[1], y);
    bandRect_[3] = std::abs(y - bandAnchor_[1]);
    Refresh(false);
  }
}

void CairoCanvas::OnLeftDown(wxMouseEvent &event) {
  bandActive_ = true;
  bandAnchor_[0] = bandRect_[0] = event.GetX();
  bandAnchor_[1] = bandRect_[1] = event.GetY();
  bandRect_[2] = bandRect_[3] = 0;
  // Passing the event on lets the default handling give the canvas the keyboard focus, which
  // OnKeyDown depends on.
  event.Skip();
}

// Turns the band into the new visible range. With left margin 80, a plot 400 pixels wide and x
// from 0 to 100, a band from pixel 180 to 280 selects 25 to 50.
void CairoCanvas::OnLeftUp(wxMouseEvent &event) {
  CanvasRect &r = plotRect_;
  const int plotW = r.width - r.left - r.right;
  const int plotH = r.height - r.bottom - (r.band + r.top);
  // A band of at most one pixel either way is a plain click and leaves the range alone.
  if (bandActive_ && bandRect_[2] > 1 && bandRect_[3] > 1 && plotW > 0 && plotH > 0) {
    // The old limits are copied first because each new limit is computed from both of them while r
    // is being overwritten.
    const double x0 = r.xmin, x1 = r.xmax, y0 = r.ymin, y1 = r.ymax;
    r.xmin = x0 + (bandRect_[0] - r.left) * (x1 - x0) / plotW;
    r.xmax = x0 + (bandRect_[0] + bandRect_[2] - r.left) * (x1 - x0) / plotW;
    r.ymin = y1 - (bandRect_[1] + bandRect_[3] - r.top) * (y1 - y0) / plotH;
    r.ymax = y1 - (bandRect_[1] - r.top) * (y1 - y0) / plotH;
  }
  bandActive_ = false;
  Refresh(false);
  UpdateScrollBars();
  event.Skip();
}

void CairoCanvas::OnLeftDClick(wxMouseEvent &) { ResetView(); }

// Arrows move the range by 10 pixels' worth of data; with Shift they move only its upper limit, by
// 20 pixels. Escape, Delete and arrows with an excluded modifier change no limit but are still
// consumed.
void CairoCanvas::OnKeyDown(wxKeyEvent &event) {
  const int key = event.GetKeyCode();
  const bool arrow =
      key == WXK_UP || key == WXK_DOWN || key == WXK_LEFT || key == WXK_RIGHT;
  if (!HasData() || !(arrow || key == WXK_ESCAPE || key == WXK_DELETE)) {
    event.Skip();
    return;
  }
  CanvasRect &r = plotRect_;
  // Data units per pixel, so a key press moves the picture equally far at any zoom.
  const double px = (r.xmax - r.xmin) / (r.width - r.left - r.right);
  const double py = (r.ymax - r.ymin) / (r.height - r.top - r.bottom);
  const bool shift = event.ShiftDown();
  const bool vertical = key == WXK_UP || key == WXK_DOWN;
  if (arrow && !event.AltDown() && !(vertical && event.ControlDown())) {
    switch (key) {
      case WXK_UP:
        if (shift) r.ymax -= 20 * py; else { r.ymin += 10 * py; r.ymax += 10 * py; }
        break;
      case WXK_DOWN:
        if (shift) r.ymax += 20 * py; else { r.ymin -= 10 * py; r.ymax -= 10 * py; }
        break;
      case WXK_RIGHT:
        if (shift) r.xmax -= 20 * px; else { r.xmin += 10 * px; r.xmax += 10 * px; }
        break;
      case WXK_LEFT:
        if (shift) r.xmax += 20 * px; else { r.xmin -= 10 * px; r.xmax -= 10 * px; }
        break;
    }
  }
  Refresh(false);
  UpdateScrollBars();
}

void CairoCanvas::OnMouseWheel(wxMouseEvent &event) {
  if (!HasData() || event.GetWheelDelta() == 0) return;
  CanvasRect &r = plotRect_;
  // One full wheel notch counts as 10 pixels and half a notch as 5. Both limits then shift by the
  // same amount, so the zoom is unchanged.
  const double steps = 10.0 * event.GetWheelRotation() / event.GetWheelDelta();
  if (event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL) {
    const double d = (r.xmax - r.xmin) / (r.width - r.left - r.right) * steps;
    r.xmin += d;
    r.xmax += d;
  } else {
    const double d = (r.ymax - r.ymin) / (r.height - r.top - r.bottom) * steps;
    r.ymin += d;
    r.ymax += d;
  }
  UpdateScrollBars();
  Refresh(false);
}

// Reverses the position computed in UpdateScrollBars: with a full maximum of 1000, position 400000
// puts the top at 600.
void CairoCanvas::OnScrollV(wxScrollEvent &event) {
  const double top = yMaxAll_ - event.GetPosition() / 1000.0;
  // The lower limit must move first, since the shift is measured from the old ymax. A range of 500
  // to 700 with new top 600 becomes 400 to 600.
  plotRect_.ymin += top - plotRect_.ymax;
  plotRect_.ymax = top;
  Refresh(false);
}

void CairoCanvas::OnScrollH(wxScrollEvent &event) {
  const double left = xMinAll_ + event.GetPosition() / 1000.0;
  // As in OnScrollV, the far limit is shifted while xmin still holds its old value.
  plotRect_.xmax += left - plotRect_.xmin;
  plotRect_.xmin = left;
  Refresh(false);
}
