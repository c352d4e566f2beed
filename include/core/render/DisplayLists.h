// The OpenGL display lists a scene is drawn from, and the code that
// compiles them into the current context.
//
// Lists have fixed numbers (DisplayList below). Per-object geometry goes into
// lists 1 to 101 once after a build or a change; the repaint only calls
// them and recompiles the view-dependent shape lists. Every selectable
// object loads its selection name inside its list: atoms 1 .. A over all
// phases in phase order, then bonds, polyhedra, lattice planes and
// crystal-shape faces, in the counts the build stores in the scene. Cell
// edges and volumetric drawing carry the largest name, labels and axes 0.
//
// A note on Mesa (22.x, software rendering): in selection and feedback mode
// it crashes on a display-list node that holds primitives of different
// types back to back, or several line loops. Every shape list therefore
// uses one primitive type and no line loops (closed outlines are line
// strips that return to their first point), and the object lists put a
// state change (name, colour, matrix) between primitives of different types.
#pragma once

class Crystal;
class GLContext;
class Scene;
class ShapeBatch;
class XStyle;

enum DisplayList : unsigned {
  LIST_CELL = 1,
  LIST_ATOMS = 2,
  LIST_BONDS = 3,
  LIST_POLYHEDRA = 4,
  LIST_PLANES = 6,
  LIST_LABELS = 101,
  LIST_ZOOM_INVERSE = 102,  // undoes the scene's zoom and scale
  LIST_FACE_VIEWER = 103,   // inverse view rotation
  LIST_HEMISPHERE = 104,    // unit hemisphere turned to the viewer
  LIST_SELECTED_RINGS = 105,  // three great circles, highlight colour
  LIST_ENANTIOMORPH_RING = 106,
  LIST_OUTLINE = 108,       // outline circle in the screen plane
  LIST_SECTOR = 109,        // one occupancy sector, then a turn by one sector
  LIST_CUBE = 110,
  LIST_SPHERE = 111,        // full unit sphere (ellipsoids)
  LIST_WIRE_SPHERE = 112,
  LIST_ARROW_SHAFT = 113,   // opens a matrix push that LIST_ARROW_HEAD closes
  LIST_ARROW_HEAD = 114,
  LIST_PRINCIPAL_RINGS = 115,
  LIST_CYLINDER = 116,
};

// The selection name of what is no object (cell, volumetric drawing).
const unsigned kNoObjectName = 0xFFFFFFFFu;

// Compiles every list for `ctx`: the shape lists, cell, atoms, bonds,
// polyhedra, labels and lattice planes. It writes no flag of the model.
void SetDisplayList(Scene &scene, GLContext &ctx);

// Makes SetDisplayList the list compiler that Scene::Build calls when it is
// given a context. Part of the library's start-up (InstallLibraryHooks).
void InstallDisplayListCompiler();

// How finely the round shape lists are divided: slices around and stacks
// along spheres (the hemisphere, sectors, outlines) and bond cylinders.
// Zero cylinder slices leave the cylinder list empty (and a moving picture
// without bonds).
struct ShapeDetail {
  int sphereSlices, sphereStacks, cylinderSlices, cylinderStacks;
};
// True when the two divide every shape alike.
bool SameShapeDetail(const ShapeDetail &a, const ShapeDetail &b);
// The style's own detail (at least 3 slices and 2 sphere or 1 cylinder
// stacks), which every finished picture uses.
ShapeDetail StyleShapeDetail(const XStyle &style);
// The detail of a view in motion: the style's, made coarser for a scene
// whose atoms and bonds would take too long to draw at full detail, and
// without bonds when even that is too slow. Small scenes keep the
// style's detail, so they look the same moving or not.
ShapeDetail QuickShapeDetail(const Scene &scene);
// The detail that balls (hemispheres) and bond cylinders need at the
// current projection, viewport and zoom, for the largest ball and stick the
// lists hold (the context's light picture), and never finer than `detail`:
// inside a ball, vertices under a pixel apart on the screen (its outline
// keeps the slices of `detail`); a bond's outline within a fiftieth of a
// pixel of the round. Where the lists recorded no ball or stick, and in a
// picture for vector output, `detail` itself.
ShapeDetail ScreenShapeDetail(const Scene &scene, const GLContext &ctx, const ShapeDetail &detail);
// Compiles the ball and bond cylinder lists at ScreenShapeDetail for
// `detail`, the outline of the balls at the slices of `detail`; every
// other shape list keeps its detail (occupancy sectors, ellipsoids, rings,
// arrows). Each picture calls it once its view-dependent
// lists are made, so a scene whose atoms cover a few pixels is drawn with as
// many triangles as they need.
void FitRoundShapesToScreen(Scene &scene, const GLContext &ctx, const ShapeDetail &detail);
// Gives the context's shape batch the ball and bond cylinder that
// FitRoundShapesToScreen compiles, the ball turned to the viewer as the
// ball list turns it. Each picture calls it with the same detail.
void FitShapeBatch(const Scene &scene, GLContext &ctx, const ShapeDetail &detail);
// True when QuickShapeDetail is coarser than the style's own detail: a
// scene too large to move at its own detail, which moves (and is first
// shown) as the light picture of its atoms and bonds.
bool IsLargeScene(const Scene &scene);

// Shape lists. `w` is the line-width multiplier of the context.
void Create_Display_List_for_Object(Scene &scene, int w);
void Create_Display_List_for_Object(Scene &scene, int w, const ShapeDetail &detail);
// The four view-dependent ones (103, 104, 109, 110), for the current view.
void Create_Display_List_for_Atoms(Scene &scene);
void Create_Display_List_for_Atoms(Scene &scene, const ShapeDetail &detail);
// Compiles the shape lists at the style's detail again when a quick picture
// left coarse ones in `ctx`.
void RestoreShapeDetail(Scene &scene, GLContext &ctx);

// One list each over all phases.
void CreateCellList(Scene &scene, int w);
void CreateAtomList(Scene &scene, GLContext &ctx);
// The atom and bond lists are compiled in pieces (which the picture drawn
// in steps calls one by one) and record their objects into the context's
// light picture: whatever changes how atoms or bonds look compiles them
// through these two, so that every picture of the view follows.
void CreateBondList(Scene &scene, GLContext &ctx);
void CreatePolyList(Scene &scene, int w);
void CreateHKLList(Scene &scene, int w);
void CreateLabelList(Scene &scene, GLContext &ctx);

// Per phase, drawn into the list being compiled. Those that take a base
// return the phase's object count whether anything was drawn or not, so
// that the next phase's names follow on.
void CreateCellList(Crystal &phase, XStyle &style, int w);
// The cells whose edges the cell list draws for the phase, from lo to hi
// along each axis in fractional units (before the phase's layer placement);
// false when it draws none.
bool CellEdgeBox(const Crystal &phase, const XStyle &style, int lo[3], int hi[3]);
// `atomBase` numbers the phase's first atom over all phases, for the light
// picture of `ctx`. With `batch`, a lit and unselected cylinder bond goes
// into the batch instead of the list.
unsigned long CreateBondList(Crystal &phase, XStyle &style, unsigned long base, int w,
                             GLContext *ctx = nullptr, unsigned long atomBase = 0,
                             ShapeBatch *batch = nullptr);
// While a list is compiled in pieces (CreateAtomList and CreateBondList of
// a scene), ends the open piece once it holds its share of objects and
// opens the next; otherwise does nothing. Called after each object drawn.
void NextListPiece(GLContext &ctx);
unsigned long CreateHKLList(Crystal &phase, XStyle &style, unsigned long base);
void CreateLabelList(Crystal &phase, GLContext &ctx, XStyle &style);
// The phase's axis arrows with their letters (also drawn by the repaint in
// the axes inset).
void CreateAxisList(Crystal &phase, GLContext &ctx, XStyle &style);
