// Drawing one picture of a scene into the current OpenGL context: the
// model-view frame, the display lists, what depends on each frame
// (measurement line, volumetric data, crystal shape, axes inset), lights and
// accumulation anti-aliasing.
//
// The caller has loaded its projection (a frustum of +-0.2 by +-0.2/aspect,
// near 1, far 10, with perspective; else an orthographic box of +-1 by
// +-1/aspect, near 1, far 10), called SetLights and set the clear colour.
#pragma once

class Crystal;
class GLContext;
class Matrix4D;
class Scene;

// The state a view's context is given once, before its first picture, and
// that every picture relies on: colour material, normalised normals, depth
// test (less or equal), line smoothing at the nicest hint, polygon offset
// fill (factor and units 1), a clear accumulation colour of 0, and the
// three colour-ramp textures, whose names go into `ctx`.
void PrepareViewContext(GLContext &ctx);

// While a picture is drawn for vector output, the glPassThrough value that
// marks where its depth buffer is cleared (what follows lies on top).
constexpr float kVectorDepthCleared = 30001.0f;
// The glPassThrough value that announces a line width: the next
// glPassThrough value is the width the lines that follow are drawn with.
// Feedback mode records no line widths; the vector export reads them here.
constexpr float kVectorLineWidth = 30003.0f;

// glLineWidth, with the width passed through to a feedback capture (the
// marks do nothing while the view draws on the screen, and they go into a
// display list being compiled as the width itself does).
void SetLineWidth(float width);

// One picture; with `antialias` five jittered passes summed in the
// accumulation buffer.
void Repaint(Scene &scene, GLContext &ctx, bool antialias);
// One picture of a view in motion: as Repaint without anti-aliasing, with
// spheres and cylinders at `detail` (QuickShapeDetail of the scene, as a
// rule); a detail without cylinders leaves the bonds out. When the detail
// is coarser than the style's, atoms and bonds are drawn as the context's
// light picture (MotionPicture) instead, unless the view is zoomed in too
// close for it. Coarser shape lists than the style's stay compiled until
// the next full-detail drawing replaces them.
struct ShapeDetail;
void RepaintQuick(Scene &scene, GLContext &ctx, const ShapeDetail &detail);
// The picture Repaint draws, drawn in steps so that a large scene does not
// hold up the program: each Step draws for about `seconds` (at least one
// piece of the atom or bond list) into the current drawing buffer and
// returns true once the picture is complete. Between steps nothing else
// may draw into the context or recompile its lists; a caller that did so
// starts a new SteppedRepaint.
class SteppedRepaint {
 public:
  SteppedRepaint(Scene &scene, GLContext &ctx, bool antialias);
  bool Step(double seconds);
  // Used by the tests only: the callers run Step until it returns false.
  bool Finished() const { return finished_; }

 private:
  Scene &scene_;
  GLContext &ctx_;
  bool antialias_;
  bool started_ = false, finished_ = false;
  int pass_ = 0;               // anti-aliasing pass being drawn
  unsigned long piece_ = 0;    // next piece of the atom and bond lists
};

// One drawing pass (`pass` 0 .. 4 is handed to DrawIsosurface).
void DoRepaint(Scene &scene, GLContext &ctx, int pass);
// The style's four lights, fixed relative to the viewer, and the light
// model. Leaves the model-view matrix as the last light set it.
void SetLights(Scene &scene);
// The scene's isosurface with vertex, normal and colour arrays (coloured by
// the second grid through `texture` when the style asks for it).
void DrawIsosurface(Scene &scene, int pass, unsigned int texture);
// The phase's sections textured by its volumetric data: side >= 0 the
// lattice-plane sections, side != 0 the boundary sections whose normals
// point towards (1) or away from (-1) the viewer. A negative mode mirrors
// the colour scale.
void RenderBoundary(Crystal &phase, Matrix4D &view, unsigned int texture, char mode, int side);
// The faces of the crystal shape, their edges and the outlines of selected
// faces. Leaves lighting off.
void DrawCrystalShape(Scene &scene, GLContext &ctx);
// The volumetric block of DoRepaint with the ramp, inverted-ramp and grey
// texture names taken from `textures`.
void DrawVolumetricData(Scene &scene, int pass, unsigned int *textures);
