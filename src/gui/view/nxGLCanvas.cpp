#include "gui/view/nxGLCanvas.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <wx/dcclient.h>

#include "core/document/Document.h"
#include "core/render/DisplayLists.h"
#include "core/render/Repaint.h"
#include "core/util/IO.h"
#include "gui/view/FontAtlas.h"
#include "gui/view/MainFrame.h"
#include "gui/start/Startup.h"
#include "gui/start/StartupTrace.h"
#include "gui/view/nxNotebook.h"

int nxGLCanvas::tickCount_ = 0;

namespace {

// The empty view's subtitle. Capital initials are stored as their code plus
// 96, which the regular glyph block maps onto the bold face.
std::string BoldInitials(const char *text) {
  std::string out;
  bool start = true;
  for (const char *c = text; *c; c++) {
    const bool capital = *c >= 'A' && *c <= 'Z';
    out += static_cast<char>(start && capital ? *c + 96 : *c);
    start = *c == ' ';
  }
  return out;
}

const int kFullRepaintOnResize = 0x10000;

}  // namespace

wxBEGIN_EVENT_TABLE(nxGLCanvas, wxGLCanvas)
  EVT_TIMER(0, nxGLCanvas::OnTimer)
  EVT_TIMER(1, nxGLCanvas::OnSettled)
  EVT_SIZE(nxGLCanvas::OnSize)
  EVT_PAINT(nxGLCanvas::OnPaint)
  EVT_ERASE_BACKGROUND(nxGLCanvas::OnEraseBackground)
  EVT_KEY_DOWN(nxGLCanvas::OnKeyDown)
  EVT_CHAR(nxGLCanvas::OnChar)
  EVT_IDLE(nxGLCanvas::OnIdle)
  EVT_MOUSEWHEEL(nxGLCanvas::OnWheel)
  EVT_MOTION(nxGLCanvas::OnMotion)
  EVT_LEFT_DOWN(nxGLCanvas::OnLeftDown)
  EVT_LEFT_UP(nxGLCanvas::OnLeftUp)
  EVT_LEFT_DCLICK(nxGLCanvas::OnLeftDClick)
  EVT_MAGNIFY(nxGLCanvas::OnMagnify)
  EVT_RIGHT_DOWN(nxGLCanvas::OnMouseSkip)
  EVT_RIGHT_UP(nxGLCanvas::OnMouseSkip)
wxEND_EVENT_TABLE()

std::vector<int> DisplayGLAttributes() {
  return ViewGLAttributes(GLContext::gl_attrib,
                          [](const int *list) { return wxGLCanvas::IsDisplaySupported(list); });
}

bool DisplayOffersMultisampling() {
  if (DisplayMultisampling < 0) {
    // The program's list with the request that the preferences add to it.
    std::vector<int> asked(kGLAttribCount, 0);
    const int *stored = GLContext::gl_attrib;
    for (int k = 0; stored && k < kGLAttribCount - 1 && stored[k] != 0; k++) asked[k] = stored[k];
    const int at = FindGLAttribute(asked.data(), kGLSampleBuffers);
    if (at >= 0 && asked[at] == 0 && at + 5 <= kGLAttribCount) {
      const int request[] = {kGLSampleBuffers, 1, 18 /* samples */, 4, 0};
      std::copy(std::begin(request), std::end(request), asked.begin() + at);
    }
    const std::vector<int> given = ViewGLAttributes(
        asked.data(), [](const int *list) { return wxGLCanvas::IsDisplaySupported(list); });
    const int k = FindGLAttribute(given.data(), kGLSampleBuffers);
    DisplayMultisampling = k >= 0 && given[k] == kGLSampleBuffers ? 1 : 0;
  }
  return DisplayMultisampling > 0;
}

nxGLCanvas::nxGLCanvas(wxWindow *parent, FrameParts *parts, wxWindowID id, const wxPoint &pos,
                       const wxSize &size, long style, const wxString &name, const int *attribs)
    : wxGLCanvas(parent, id, (attribs && attribs[0]) ? attribs : nullptr, pos, size,
                 style | kFullRepaintOnResize, name),
      timer_(this, 0),
      parts_(parts),
      notebook_(parts ? parts->notebook : nullptr),
      rotationStep_(defParam.rotationStep_),
      translationStep_(defParam.translationStep_),
      magnificationStep_(static_cast<float>(defParam.zoomStep_)),
      rotationAxis_{1.0f, 0.0f, 0.0f},
      toolMode_(0),
      rotationKind_(0),
      axisChoice_(0),
      smoothing_(static_cast<unsigned char>(defParam.viewOptions_)),
      fullPassPending_(0),
      labelColour_{0, 0, 0},
      labelAlpha_(255),
      buttonHeld_(0),
      lastX_(0),
      lastY_(0),
      bandX_(0),
      bandWidth_(0),
      bandTop_(0),
      bandHeight_(0),
      settleTimer_(this, 1) {
  if (parts_) parts_->canvas = this;
  vectorOutput_ = 0;
  contentScale_ = 1.0;
  // Context attributes must start from the platform's defaults, or GLX gets
  // uninitialised members and refuses the context.
  wxGLContextAttrs contextAttrs;
  contextAttrs.PlatformDefaults().EndList();
  context_.reset(new wxGLContext(this, nullptr, &contextAttrs));
  tickCount_ = 0;
  ResetRandomTurn();
}

nxGLCanvas::~nxGLCanvas() {
  context_.reset();
}

bool nxGLCanvas::Destroy() {
  if (context_ && context_->IsOK() && IsShownOnScreen() && SetCurrent(*context_))
    font_.Destroy();
  return wxGLCanvas::Destroy();
}

void nxGLCanvas::SetDocument(Document *doc) {
  document_ = doc;
  if (parts_ && parts_->sidePanel) parts_->sidePanel->SetDocument(doc);
}

bool nxGLCanvas::ValidDocument() const { return document_ && document_->IsOK(); }

Scene *nxGLCanvas::GetCurrentScene() const {
  return ValidDocument() ? document_->GetCurrent() : nullptr;
}

bool nxGLCanvas::MakeContextCurrent() {
  if (!context_ || !context_->IsOK() || !IsShownOnScreen()) return false;
  if (!SetCurrent(*context_)) return false;
  if (!glReady_) {
    glReady_ = true;
    PrepareViewContext(*this);
    // A multisampled form (hardware anti-aliasing asked for in the
    // preferences and given by the display) smooths every edge.
    GLint sampleBuffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    if (sampleBuffers > 0) glEnable(GL_MULTISAMPLE);
  }
  return true;
}

void nxGLCanvas::UpdateViewportFields() {
  const wxSize client = GetClientSize();
  const double s = GetContentScaleFactor();
  width_ = static_cast<int>(client.GetWidth() * s);
  height_ = static_cast<int>(client.GetHeight() * s);
  if (width_ < 1) width_ = 1;
  if (height_ < 1) height_ = 1;
  aspect_ = static_cast<float>(width_) / static_cast<float>(height_);
  fitFactor_ = width_ > height_ ? static_cast<float>(height_) / static_cast<float>(width_) : 1.0f;
}

void nxGLCanvas::LoadProjection() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const double a = aspect_;
  Scene *scene = GetCurrentScene();
  if (scene && (scene->style_.flags_ & XStyle::Perspective))
    glFrustum(-0.2, 0.2, -0.2 / a, 0.2 / a, 1.0, 10.0);
  else
    glOrtho(-1.0, 1.0, -1.0 / a, 1.0 / a, 1.0, 10.0);
  glMatrixMode(GL_MODELVIEW);
}

void nxGLCanvas::LabelColourFor(const unsigned char *background, unsigned char *label) {
  // The weights apply to byte values, yet the sum is compared with 0.5: only
  // a black background gives white labels.
  const double L = 0.298912 * background[0] + 0.586611 * background[1] +
                   0.114478 * background[2];
  const unsigned char v = L < 0.5 ? 255 : 0;
  label[0] = label[1] = label[2] = v;
}

void nxGLCanvas::UpdateLabelColour() {
  Scene *scene = GetCurrentScene();
  LabelColourFor(scene ? scene->style_.background_ : defParam.background_, labelColour_);
  labelAlpha_ = 255;
  font_.SetColor(labelColour_, labelAlpha_);
}

void nxGLCanvas::OnSize(wxSizeEvent &event) {
  event.Skip();
  if (!IsShownOnScreen()) return;
  // A vector export captures with the viewport it began with.
  if (vectorOutput_) {
    sizePending_ = true;
    return;
  }
  ApplySize();
}

void nxGLCanvas::ApplySize() {
  sizePending_ = false;
  UpdateViewportFields();
  if (!MakeContextCurrent()) return;
  glViewport(0, 0, width_, height_);
  LoadProjection();
  if (Scene *scene = GetCurrentScene()) CreateLabelList(*scene, *this);
}

void nxGLCanvas::SetupView() {
  if (!MakeContextCurrent()) return;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  UpdateViewportFields();
  UpdateLabelColour();
  // The atlas is read again on every set-up; a missing file keeps the font.
  std::string atlas = progvar + "img/fonts.raw";
  LoadGLFont(atlas, fontatlas::kEdge, fontatlas::kEdge);
  font_.SetColor(labelColour_, labelAlpha_);
  LoadProjection();
  if (Scene *scene = GetCurrentScene()) {
    if (parts_ && parts_->frame) parts_->frame->SyncStyleControls();
    SetLights(*scene);
    const unsigned char *bg = scene->style_.background_;
    glClearColor(bg[0] / 255.0f, bg[1] / 255.0f, bg[2] / 255.0f, 1.0f);
  } else {
    const unsigned char *bg = defParam.background_;
    glClearColor(bg[0] / 255.0f, bg[1] / 255.0f, bg[2] / 255.0f, 1.0f);
    Refresh(false);
  }
}

void nxGLCanvas::DrawEmptyView() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDeleteLists(LIST_FACE_VIEWER, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const float s = static_cast<float>(GetContentScaleFactor());
  const float w = static_cast<float>(width_);
  float offset[3] = {0.0f, 0.0f, 0.0f};
  float title[3] = {0.0f, 64.0f * s / w, -5.0f};
  PrintText(title, offset, 40.0f, TEXT_CENTRE, 0, "NORIX", fontatlas::kBold);
  static const std::string subtitle =
      BoldInitials("Crystal Structures, Volumetric Data and Crystal Shapes in 3D");
  float below[3] = {0.0f, -32.0f * s / w, -5.0f};
  PrintText(below, offset, 14.0f, TEXT_CENTRE, 0, subtitle.c_str(), fontatlas::kRegular);
}

void nxGLCanvas::DrawRubberBand() {
  if (!buttonHeld_ || bandWidth_ <= 1 || bandHeight_ <= 1) return;
  const int H = height_;
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, width_, 0, height_, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  const GLboolean lit = glIsEnabled(GL_LIGHTING);
  glDisable(GL_LIGHTING);
  glColor3ub(labelColour_[0], labelColour_[1], labelColour_[2]);
  glBegin(GL_LINE_LOOP);
  glVertex2i(bandX_, H - bandTop_ - bandHeight_);
  glVertex2i(bandX_ + bandWidth_, H - bandTop_ - bandHeight_);
  glVertex2i(bandX_ + bandWidth_, H - bandTop_);
  glVertex2i(bandX_, H - bandTop_);
  glEnd();
  if (lit) glEnable(GL_LIGHTING);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

void nxGLCanvas::Render(bool fullQuality) {
  if (!MakeContextCurrent()) return;
  Scene *scene = GetCurrentScene();
  if (fullQuality) {
    if (!scene) return;
    scene->Sort_polygon();
    const int n = static_cast<int>(std::floor(exportScale_ * contentScale_ + 0.5));
    CreatePolyList(*scene, n);
    ::Repaint(*scene, *this, JitterSmoothing());
    return;
  }
  const double previous = contentScale_;
  contentScale_ = GetContentScaleFactor();
  if (scene) {
    // Line widths of the lists follow the pixel scale.
    if (previous != contentScale_) {
      Create_Display_List_for_Object(*scene, LineWidthFactor());
      SetDisplayList(*scene, *this);
    }
    // A large scene is painted as its light picture, still or not: the
    // full-quality picture follows in steps at idle time.
    if (viewMoving_ || IsLargeScene(*scene))
      RepaintQuick(*scene, *this, QuickShapeDetail(*scene));
    else
      ::Repaint(*scene, *this, false);
  } else {
    DrawEmptyView();
  }
  DrawRubberBand();
}

void nxGLCanvas::RepaintScene(Scene *scene, bool antialias) {
  if (scene) ::Repaint(*scene, *this, antialias && (smoothing_ & DefaultParam::LINE_SMOOTHING) != 0);
}

bool nxGLCanvas::JitterSmoothing() {
  if (!(smoothing_ & DefaultParam::LINE_SMOOTHING)) return false;
  // Read with the view's context current, as its callers have it.
  if (accumBits_ < 0) {
    GLint bits = 0;
    glGetIntegerv(GL_ACCUM_RED_BITS, &bits);
    accumBits_ = bits;
  }
  return accumBits_ > 0;
}

bool nxGLCanvas::ViewChangedSinceLastPaint(const Scene *scene) {
  const bool sameScene = scene && scene == paintedScene_;
  bool changed = false;
  if (scene) {
    for (int k = 0; k < 16; k++) changed = changed || scene->view_.m[k] != paintedView_[k];
    changed = changed || scene->zoom_ != paintedZoom_ ||
              scene->translation_[0] != paintedPan_[0] || scene->translation_[1] != paintedPan_[1];
    for (int k = 0; k < 16; k++) paintedView_[k] = scene->view_.m[k];
    paintedZoom_ = scene->zoom_;
    paintedPan_[0] = scene->translation_[0];
    paintedPan_[1] = scene->translation_[1];
  }
  paintedScene_ = scene;
  // The orientation dialog's matrix follows the view however it turned.
  if (changed || !sameScene) TellOrientation();
  // Another document (or another scene after an edit) is not motion.
  return sameScene && changed;
}

void nxGLCanvas::NoteViewMotion() {
  viewMoving_ = true;
  dragReleased_ = false;
  settleTimer_.StartOnce(kSettleMs);
}

void nxGLCanvas::EndDragMotion() {
  if (!viewMoving_) return;
  viewMoving_ = false;
  dragReleased_ = true;
  settleTimer_.Stop();
  wxWakeUpIdle();
}

void nxGLCanvas::OnSettled(wxTimerEvent &) {
  viewMoving_ = false;
  // The full-quality pass comes with the next idle time.
  wxWakeUpIdle();
}

void nxGLCanvas::OnPaint(wxPaintEvent &) {
  wxPaintDC dc(this);
  // A vector export shows its progress between the steps of its capture:
  // the scene is then set up for the file (texts handed to the vector
  // writer, finer shapes) and OpenGL may be capturing. The export refreshes
  // the view when it is done.
  if (vectorOutput_) return;
  if (sizePending_) ApplySize();
  if (!MakeContextCurrent()) return;
  if (ViewChangedSinceLastPaint(GetCurrentScene()) && !dragReleased_) viewMoving_ = true;
  dragReleased_ = false;
  fullPass_.reset();
  Render(false);
  SwapBuffers();
  StartupMark(GetCurrentScene() ? "paint: scene" : "paint: empty view");
  fullPassPending_ = 1;
  // The still time is counted from the end of the paint: a slow picture
  // must not let the full pass in between two steps of a key repeat.
  if (viewMoving_) settleTimer_.StartOnce(kSettleMs);
}

void nxGLCanvas::OnEraseBackground(wxEraseEvent &) {}

void nxGLCanvas::OnIdle(wxIdleEvent &event) {
  event.Skip();
  if (!ValidDocument() || !fullPassPending_ || buttonHeld_ || timer_.IsRunning() || viewMoving_ ||
      vectorOutput_)
    return;
  if (!MakeContextCurrent()) return;
  Scene *scene = GetCurrentScene();
  if (!scene) return;
  if (!fullPass_ || fullPassScene_ != scene || fullPassLists_ != listGeneration_) {
    // What Render(true) prepares, then the picture in steps.
    scene->Sort_polygon();
    CreatePolyList(*scene, LineWidthFactor());
    fullPass_.reset(new SteppedRepaint(*scene, *this, JitterSmoothing()));
    fullPassScene_ = scene;
    fullPassLists_ = listGeneration_;
  }
  if (!fullPass_->Step(fullPassStepMs_ / 1000.0)) {
    // The rest after the input that came in meanwhile.
    event.RequestMore();
    return;
  }
  SwapBuffers();
  StartupMark("paint: full quality");
  fullPass_.reset();
  fullPassPending_ = 0;
}

void nxGLCanvas::BuildFontAtlas() {
  fontatlas::Options options;
  options.picture = "comma.png";
  fontatlas::Atlas atlas;
  if (!fontatlas::Render(options, font_.widths_, atlas)) return;
  std::memcpy(font_.widths_, atlas.widths, sizeof font_.widths_);
  fontatlas::WritePreview(atlas, "fonttest.png");
  fontatlas::WriteRaw(atlas, "fonts.raw");
  IO::Printf("font height=%d\n", atlas.fontHeight);
}
