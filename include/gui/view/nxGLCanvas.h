// The 3D view of a main window: an OpenGL canvas of the toolkit that is at
// the same time the library's drawing context, so the library draws the
// current scene of the displayed document straight into it.
//
// Every paint draws a quick picture (no depth sort, no anti-aliasing); once
// the event queue is empty, an idle pass draws it again at full quality
// (sorted polygons, anti-aliased when the smoothing bit is set), but never
// while a drag is under way or the animation runs. While the view moves (a
// paint finds the rotation, zoom or pan changed since the one before) the
// quick picture of a large scene also draws spheres and cylinders with
// fewer facets, and the full-quality pass waits until the view has been
// still for a moment, so that rotating stays responsive. Positions are
// device pixels: client sizes and pointer positions times the content
// scale.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/glcanvas.h>
#include <wx/timer.h>

#include "core/math/Matrix4D.h"
#include "core/render/GLContext.h"
#include "core/render/Repaint.h"

class Document;
class Scene;
struct FrameParts;
class nxNotebook;
class wxKeyboardState;

// The attribute list every OpenGL view of the program is made with: the
// program's list (GLContext::gl_attrib, which the preferences edit for the
// next start) as this display supports it, checked as at start-up.
std::vector<int> DisplayGLAttributes();
// True when the display offers a multisampled form of the program's list
// (the form a view gets once hardware anti-aliasing is asked for); asked
// once, then kept in DisplayMultisampling.
bool DisplayOffersMultisampling();

class nxGLCanvas : public wxGLCanvas, public GLContext {
 public:
  // Adds full repaint on resize to `style`, enters itself into `parts`,
  // takes the three step values and the smoothing byte from the settings
  // and creates its OpenGL context. `attribs` is the program's OpenGL
  // attribute list (0-terminated; null or empty lets the toolkit choose).
  nxGLCanvas(wxWindow *parent, FrameParts *parts, wxWindowID id, const wxPoint &pos,
             const wxSize &size, long style, const wxString &name, const int *attribs);
  // Deletes the owned OpenGL context; the glyph texture goes in Destroy.
  ~nxGLCanvas() override;
  // Deletes the glyph texture while the context can still be made current,
  // then destroys the window as usual.
  bool Destroy() override;

  // The document on display (plain pointer, may be null). The side panel is
  // told; nothing is repainted until SetupView or a refresh.
  void SetDocument(Document *doc);
  Document *GetDocument() const { return document_; }
  // The current scene when a valid document is on display, else null.
  Scene *GetCurrentScene() const;
  // True when a document is on display whose current scene holds at least
  // one phase: the exports of the view do nothing otherwise.
  bool HasScene() const { return ValidDocument(); }

  // After a change of style, projection, background or document: viewport
  // fields, label colour, glyph atlas, projection, lights and clear colour.
  void SetupView();
  // Makes the canvas's context current; the first time also sets up the
  // drawing state the library expects (depth test, colour material, ramp
  // textures). False when the context cannot be made current.
  bool MakeContextCurrent();

  // Draws one picture into the back buffer without swapping: the quick
  // picture (coarse while the view moves), or with `fullQuality` the idle
  // pass's picture. Used by paint, idle and the image exports (which read
  // the back buffer).
  void Render(bool fullQuality);
  // Draws `scene` once with the loaded projection and the polygon order of
  // the last depth sort; anti-aliased only when `antialias` is asked for
  // and the view's smoothing bit is set. The vector export draws through it
  // while the drawing is being captured.
  void RepaintScene(Scene *scene, bool antialias);

  // Marks the view as moving: paints draw the picture of a view in motion
  // and the full-quality pass waits until no motion has been seen for
  // kSettleMs milliseconds. Paints call it themselves when the view
  // changed; input handlers may call it before they refresh.
  void NoteViewMotion();
  // Ends the motion of a drag at the button's release: the user has let
  // go, so the full-quality pass need not wait for the view to settle. The
  // paint the last drag step asked for still counts as part of the drag.
  void EndDragMotion();
  // Used by the tests only: whether the view still counts as moving.
  bool IsViewMoving() const { return viewMoving_; }
  static const int kSettleMs = 300;

  // Makes `mode` (0 rotate .. 7 interfacial angle) the mouse tool. The
  // select tool and the measurement tools (1, 4 and above) start from an
  // empty selection: every valid document of the window's tabs loses its
  // selection, with an undo entry only where something was selected, and
  // the view is recompiled and redrawn. The side panel's button is not
  // touched here (SidePanel::SelectTool does both).
  void SelectTool(int mode);
  // Fit to Screen (and the F key): zoom and pan that fit the model as drawn
  // (FitViewToModel); a scene that draws nothing gets zoom 1 and no pan.
  void FitToView();
  // Picks with the rubber band: the objects in the band (a band of no size
  // is the pixel under the press point), with pick modifier code `code`
  // (1 Shift, 2 Ctrl, 4 Alt, 8 double click). When the pick changed
  // something: an undo entry, the report of the last picked object on the
  // Output page, a redraw and the Vectors dialog's rows. Returns the
  // number of objects whose selection changed.
  int PickWithBand(int code);
  // The measurement of the picked atoms that the current tool asks for,
  // once the count of picks fits it (2 distance, 3 angle, 4 torsion, 2
  // faces); nothing otherwise.
  void MeasurePicked(int code);
  // One tick of the animated rotation (what the timer does).
  void AnimationTick();
  // The pick modifier code of a mouse or key event: 1 Shift, 2 Ctrl, 4 Alt.
  static int ModifierCode(const wxKeyboardState &state);

  // Renders the glyph atlas from the system font into "fonttest.png" and
  // "fonts.raw" in the working directory (with "comma.png" from there in
  // the picture cell) and takes the new advance widths at once. A developer
  // operation; nothing in the program calls it.
  void BuildFontAtlas();

  // The label colour for a background (red, green, blue bytes): white when
  // the weighted sum 0.298912 R + 0.586611 G + 0.114478 B of the byte values
  // is below 0.5, that is, for a black background only; else black.
  static void LabelColourFor(const unsigned char *background, unsigned char *label);

  // ---- state shared with the mouse tools, the keys and the image export
  wxTimer timer_;               // animated rotation, id 0
  FrameParts *parts_;           // the owning window's record
  nxNotebook *notebook_;        // the window's document tabs
  float rotationStep_;          // degrees per arrow key or tool button
  float translationStep_;       // pixels per Alt+arrow key or tool button
  float magnificationStep_;     // percent per zoom step
  float rotationAxis_[3];       // axis of the animated rotation
  int toolMode_;                // 0 rotate .. 7 interfacial angle
  int rotationKind_;            // 0 drag, 1 click, 2 push, 3 random
  int axisChoice_;              // 0 free, 1 x, 2 y, 3 z
  unsigned char smoothing_;     // bit 0: the idle pass is anti-aliased
  unsigned char fullPassPending_;  // set by every paint, cleared by the idle pass
  // The idle full-quality pass, drawn into the back buffer in steps of
  // about fullPassStepMs_ between which input is handled; any paint,
  // another scene or recompiled lists start it again.
  std::unique_ptr<SteppedRepaint> fullPass_;
  int fullPassStepMs_ = 60;
  unsigned char labelColour_[3];
  unsigned char labelAlpha_;
  int buttonHeld_;              // 1 from a left-button press to its release
  int lastX_, lastY_;           // previous pointer position, device pixels
  int bandX_, bandWidth_, bandTop_, bandHeight_;  // rubber band, window pixels

  // The counter of animation ticks and the random-turn matrix are shared by
  // all canvases; every new canvas starts them afresh.
  static int tickCount_;
  // The small turn that drifts the axis of the random rotation on every
  // tick; replaced every 500 ticks.
  static Matrix4D &RandomTurn();
  static void ResetRandomTurn();

 protected:
  void OnSize(wxSizeEvent &event);
  void OnPaint(wxPaintEvent &event);
  void OnEraseBackground(wxEraseEvent &event);
  void OnIdle(wxIdleEvent &event);
  void OnTimer(wxTimerEvent &event);
  void OnSettled(wxTimerEvent &event);
  void OnMotion(wxMouseEvent &event);
  void OnWheel(wxMouseEvent &event);
  void OnLeftDown(wxMouseEvent &event);
  void OnLeftUp(wxMouseEvent &event);
  void OnLeftDClick(wxMouseEvent &event);
  void OnMagnify(wxMouseEvent &event);
  void OnMouseSkip(wxMouseEvent &event);
  void OnKeyDown(wxKeyEvent &event);
  void OnChar(wxKeyEvent &event);

 private:
  // The four arrow keys, on the main block or the keypad.
  static bool IsArrowKey(int code);
  // Viewport size and the two ratios from the client size.
  void UpdateViewportFields();
  // Loads the projection for the current aspect (frustum with perspective,
  // else orthographic); without a valid document always orthographic.
  void LoadProjection();
  // Label colour from the scene's background, or the default style's.
  void UpdateLabelColour();
  // The product name and a subtitle on the cleared background.
  void DrawEmptyView();
  void DrawRubberBand();
  bool ValidDocument() const;
  // Whether the idle pass smooths by jittered passes: the smoothing bit is
  // set and the view has an accumulation buffer (a multisampled form of the
  // display may come without one; its edges are smooth already).
  bool JitterSmoothing();
  int accumBits_ = -1;  // of the view's form; -1 until read
  // The window's document tabs.
  nxNotebook *Tabs() const;
  // Multiplies zoom and pan (not the depth) by f and redraws.
  void ScaleView(float f);
  // The view turned: the Orientation dialog of the document shows it.
  void TellOrientation();
  // The arrow keys; true when `code` is one of them.
  bool ArrowKey(int code, const wxKeyEvent &event, Scene &scene);

  // True when the view of `scene` differs from the one painted last.
  bool ViewChangedSinceLastPaint(const Scene *scene);

  std::unique_ptr<wxGLContext> context_;
  Document *document_ = nullptr;
  bool glReady_ = false;  // drawing state set up in the context
  // A size change that came while a vector export had the context: applied
  // at the next paint after the export.
  bool sizePending_ = false;
  void ApplySize();

  // The view as painted last: scene, rotation, zoom and pan.
  const Scene *paintedScene_ = nullptr;
  double paintedView_[16] = {};
  float paintedZoom_ = 0.0f, paintedPan_[2] = {0.0f, 0.0f};
  bool viewMoving_ = false;
  bool dragReleased_ = false;  // the next paint shows the last step of a released drag
  wxTimer settleTimer_;  // id 1: fires once the view has been still for kSettleMs

  const Scene *fullPassScene_ = nullptr;
  unsigned long fullPassLists_ = 0;  // listGeneration_ when it began

  wxDECLARE_EVENT_TABLE();
};
