// Everything shown for one document: its phases, powder data sets, the lists
// gathered from all phases for drawing and depth sorting, the isosurface, the
// view, the picked objects, the atom types and the display style.
//
// The document holds the current scene and keeps clones of it as undo
// entries and snapshots; readers fill a fresh scene and Scene::Build turns it
// into what is drawn.
#pragma once

#include <string>

#include "base/Object.h"
#include "base/Vector.h"
#include "core/diffraction/DataSet.h"
#include "core/math/Matrix4D.h"
#include "core/model/Crystal.h"
#include "core/model/Element.h"
#include "core/model/Face.h"
#include "core/model/Polyhedron.h"
#include "core/model/Slice.h"
#include "core/scene/XStyle.h"
#include "core/volume/Isosurf.h"

class GLContext;

class Scene : public CloneableObj {
 public:
  // An empty scene; with `withPhase` non-zero it holds one new phase
  // Crystal(3). The style is the default style (see Initialize) and the
  // isosurface store exists and is empty.
  explicit Scene(int withPhase);
  // A shallow copy: the values are copied, every list becomes a new list of
  // the same objects, the isosurface store is shared and the style copied
  // (sharing its levels).
  Scene(const Scene &other) = default;
  Scene &operator=(const Scene &) = delete;
  // Releases the atom types, the style's levels, the isosurface store, the
  // sections, faces, polyhedra, data sets and phases, in this order.
  ~Scene() override = default;

  // The copy constructor; with flags of 2 or more (so also with -1) every
  // phase is replaced by its own Clone(flags), whose bits choose the lists
  // of the phase that are copied deeply. changeFlags_ = flags.
  Scene *Clone(unsigned flags) override;

  // Back to the state of a new document: no changes, no picks, no counts,
  // zoom 1, the default style with the model, isosurfaces, sections,
  // second-grid colouring and shape shown, no content, empty data ranges.
  void Initialize();

  // Recomputes each phase's contentFlags_ (Crystal::HAS_*) and their union
  // dataFlags_.
  void ResetDataFlag();
  // Rebuilds atomTypes_ from the site symbols of all phases and links every
  // site to its type (the argument has no effect). Sites that an undo entry
  // shares are replaced by copies before they change.
  void update_atom_type(bool unused);
  // Fills in the atomic number of every atom type that has none from the
  // element table.
  void CheckElementNo();
  // Re-links what depends on the phase list after a change: with any of the
  // bits PHASES_CHANGED the data sets follow the phase list and the phases
  // are numbered; with ARROWS_CHANGED the vectors are linked to the sites
  // and atoms again. Other bits are for the open dialogs only.
  void NotifyChange(unsigned flags);

  // ---- view orientation and best planes (Orientation.cpp)
  // Places every phase, in phase order, in the common drawing frame:
  // recomputes the cell's c2o_ and o2c_, the phase's layerMatrix_ (its
  // rotation, from the cell's layer vectors and those of the orientation
  // reference), c2xyz_ (fractional to drawing frame: layerPoint_ lands on
  // layerTarget_), xyz2c_, xyz2cShift_ and layerOrigin_. A reference index
  // that names neither an earlier phase nor the phase itself is set to -1.
  void BuildOrientMatrix();
  // Fits a plane a x + b y + c z = d (drawing frame) through the atoms that
  // are shown and selected. `plane` holds (a, b, c, d); on entry its normal
  // serves for one or two atoms. Returns 0 with no such atom (plane
  // unchanged); 3 when only d changed (one atom, or two at the same height
  // along the normal); 2 when the plane is not unique (two atoms otherwise,
  // atoms on one line; the best fit is still written); otherwise the number
  // of atoms, the plane being their least-squares plane (unit 4-vector).
  int CalcSliceFromSelections(double *plane);

  // ---- scene build (SceneBuild.cpp)
  // Turns the phases into everything that is drawn: operators, atoms in each
  // drawing range, bonds, polyhedra, isosurface and sections, crystal shape,
  // axis vectors, the counts, centre_ and scale_; then ends with the count
  // line on IO::Printf. `context` may be null (no depth sort, no display
  // lists). `mode` 1 is quiet (only the count line), 2 also re-applies the
  // object states stored in a native file; any other value is a normal build.
  void Build(GLContext *context, int mode);
  // Compiles the display lists of a built scene for a drawing context; Build
  // calls it when it is given one. The drawing layer (core/render) installs
  // its list compiler here at start-up (InstallLibraryHooks), so that this
  // layer needs nothing of OpenGL.
  static void (*compileDisplayLists_)(Scene &scene, GLContext &context);
  // Re-applies the object states that a native file keeps for the generated
  // atoms, faces, bonds and polyhedra (labels, hidden objects); Build calls
  // it with the scene's file for mode 2 when the file is native. The native
  // file reader (core/document) installs it at start-up (InstallLibraryHooks).
  static void (*reapplyStoredStates_)(const std::string &path, Scene &scene);

  // ---- depth sorting (DepthSort.cpp)
  // Puts polyhedra, each polyhedron's faces, the crystal-shape faces and the
  // isosurface triangles into back-to-front order for view_ (the triangles
  // front-to-back with XStyle::ReverseSurfaceOrder), storing the depth keys,
  // and recomputes the view-dependent colour and opacity of every isosurface
  // vertex that a level of the style covers. Triangles and colours are done
  // side by side in one parallel region; the result does not depend on the
  // number of threads.
  void Sort_polygon();

  // ---- display-property updates (PropertyUpdate.cpp). Objects are
  // replaced by fresh copies before they change, so undo entries keep their
  // state. `phase` below 0 means every phase; a phase or type index outside
  // its list changes nothing.
  // The type's flags, then in the chosen phases its sites and their atoms;
  // for masks of 0x200 and up the polyhedron list is rebuilt.
  void UpdateElementFlag(unsigned long type, int mask, int on, int phase);
  void UpdateElementColor(unsigned long type, const unsigned char *colour, int phase);
  void UpdateElementPColor(unsigned long type, const unsigned char *colour, int phase);
  void UpdateElementRadius(unsigned long type, float radius, int phase);
  // A type belongs to every phase, so its sites change in all phases
  // whatever `phase` says. The symbol is cut to two characters.
  void UpdateElementSymbol(unsigned long type, const char *symbol, int phase);
  // The alpha byte of the style's, every type's and every site's
  // polyhedron colour.
  void UpdatePolyOpacity(unsigned char alpha);
  // A form's central distance (angstrom), then the crystal shape again.
  void UpdateFormDist(int phase, int form, float distance);
  // The style's bond value, then every specification of every phase.
  void UpdateBondsColor(const unsigned char *colour);
  void UpdateBondsRadius(float radius);
  void UpdateBondsLWidth(float width);
  void UpdateBondsStyle(int style);
  // All four of the above with the values of `style`.
  void UpdateBondsProperties(XStyle &style);
  // ---- text reports (TextSummary.cpp)
  // The report of every shown phase (SHOW_PHASE), each followed by its
  // site-symmetry checks, then the size of the isosurface.
  void print_out_result();
  // Appends the short summary of every shown phase to `text`; returns text.
  std::string &GetTxtSummary(std::string &text);

  // polyhedra_ and faces_ again from the phases' lists, phase by phase.
  void RefreshSPoly();
  void RefreshSFace();
  // Hides every selected atom, bond and polyhedron (their selection bits
  // stay); clears the picks. Returns the number hidden.
  unsigned HideObjs();
  // Clears every selection mark: sites (0x2 and 0x400), atoms, bond
  // specifications, bonds (replaced by fresh copies first), the scene's
  // polyhedra (copies put into the scene's and the phase's list) and faces
  // (in place); clears the picks. Returns the number of objects cleared.
  int reset_all_selected_objects();
  // Shows every hidden site, atom, bond specification, bond and polyhedron
  // and clears every selection, faces included; clears the picks. Returns
  // the number of objects changed.
  unsigned reset_all_deleted_objects();

  // ---- geometry reports and measurements (Geometry*.cpp). Atoms are
  // named by (atom index in the phase's atoms_, phase index); reports go
  // through IO::Printf, a summary through IO::PrintStatus, then IO::Flush.
  // Distance in angstrom with its uncertainty. Mode 0: distance report;
  // 1: bond report; 2: the first line only; other: no text.
  double CalcAtomDist(int mode, int atom1, int phase1, int atom2, int phase2);
  // Angle at atom 2 (degrees); `extra` has no effect.
  void CalcAtomAngle(int atom1, int phase1, int atom2, int phase2, int atom3, int phase3,
                     int extra);
  // Torsion angle about the bond 2-3 (degrees, unsigned).
  void CalcAtomTorsAngle(int atom1, int phase1, int atom2, int phase2, int atom3, int phase3,
                         int atom4, int phase4);
  // Angle between the first two picks when both are crystal-shape faces.
  void CalcPlaneAngle();
  // Distance (n = 2), angle (3) or torsion (4) of the atoms atoms[i] of
  // phases phases[i], with its standard uncertainty propagated by forward
  // differences (step 0.1 su) from the site coordinates and the cell
  // parameters. The model is left bit-exactly as it was found.
  void CalcGeomWithSU(int n, int *atoms, int *phases, double &value, double &su);
  // Describes the last picked object; `mode` goes on to the atom report.
  void Output_obj_info(int mode);
  // Describes one object named as a pick names it (PICK_* kind, index,
  // phase), as Output_obj_info describes the last pick.
  void Output_object_info(int kind, long long index, long long phase, int mode);
  // Atom report; `extra` has no effect.
  void Output_Atom_info(int phase, int atom, int extra);
  // CalcAtomDist(1, ...) of the bond's two atoms; `extra` has no effect.
  void Output_Bond_info(int phase, int bond, int extra);

  // ---- polyhedron analysis (PolyAnalysis.cpp)
  // Geometric report on polyhedron `poly` of phase `phase`; the mode bit
  // POLY_BOND_VALENCE adds the bond-valence part, which asks for values
  // through IO::scanf.
  enum { POLY_BOND_VALENCE = 0x2 };
  void Output_Poly_info(int phase, int poly, int mode);

  // ---- computed densities (SceneDensity.cpp)
  // Model density of phase `phase` (0-based) on a grid of spacing
  // `resolution` angstrom: form factors from progvar + "asfdc" for the
  // scene's atom types, then the phase's model density (mode = 2 * kind +
  // radiation: kind 0 density, 1 Patterson; radiation 0 X-ray, 1 neutron),
  // the isosurface levels checked and the scene rebuilt with `ctx`.
  // A phase number outside the list is refused with a message.
  void CalcModelDensity(GLContext &ctx, int phase, int mode, float resolution);
  // Replaces phase `phase`'s grid by its Patterson map, then checks the
  // isosurface levels and rebuilds the scene with `ctx`.
  void CalcPattersonDensity(GLContext &ctx, int phase);

  // Change bits that NotifyChange reacts to.
  enum : unsigned {
    PHASES_CHANGED = 0x2004,
    ARROWS_CHANGED = 0x1000,
  };
  // Pick kinds of pickKind_.
  enum { PICK_ATOM = 0, PICK_BOND = 1, PICK_POLYHEDRON = 2, PICK_FACE = 4 };
  // The most atom types a scene makes; sites of further symbols keep their
  // old type index.
  static const unsigned long kMaxAtomTypes = 0x3FFFFFFF;

  std::string comment_;   // free-text comment of the document
  std::string filePath_;  // the file the scene was read from
  std::string fileName_;  // its file-name part
  int formatCode_;        // input format of that file, 0 for the native format
  Matrix4D view_;         // view rotation
  float translation_[2];  // pan of the view in the screen plane
  float viewSpare_;       // stored with the view in the native file only
  float centre_[3];       // moves the middle of the model's bounding box to the origin
  float zoom_;            // zoom factor of the view
  double scale_;          // model scale that fits the model into the view
  unsigned char dataFlags_;  // union of the phases' contentFlags_
  unsigned char modified_;   // 1 while there are unsaved changes
  unsigned changeFlags_;     // change flags; a history clone keeps those it was made with
  ObjVector<Crystal> phases_;       // a phase's number is its index
  ObjVector<DataSet> dataSets_;     // powder data sets
  ObjVector<Polyhedron> polyhedra_; // the polyhedra of all phases, for depth sorting
  ObjVector<Face> faces_;           // the crystal-shape faces of all phases
  ObjVector<Slice> slices_;         // sections shown in the 2D window
  signed char pickCount_;           // picked objects, 0 to 4
  signed char pickKind_[4];         // PICK_* of each pick
  // Each pick's index: an atom or bond within its phase's list, a polyhedron
  // within polyhedra_, a face within faces_.
  long long pickIndex_[4];
  long long pickPhase_[4];          // phase of each pick
  // Drawn objects of all phases; picking names run over atoms, then bonds,
  // polyhedra, lattice planes and faces in these counts.
  unsigned long long atomCount_;
  unsigned long long bondCount_;
  unsigned long long polyhedronCount_;
  unsigned long long planeCount_;
  unsigned long long faceCount_;
  ObjContainer<Isosurf> isosurface_;  // always present
  XStyle style_;
  ObjVector<Element> atomTypes_;      // one type per distinct site symbol
  float dataRange_[2];           // minimum, maximum of the first grid
  float textureRange_[2];        // minimum, maximum of the second grid
  float textureColourRange_[2];  // minimum, maximum of the isosurface colouring values
  signed char isoSignMode_;      // 0, 1 or 2, from the sign of dataRange_
};

// Fills the phase's three axis vectors: each lattice axis (column of the
// cell's c2o_) placed by layerMatrix_ and scaled to length 0.08.
void CalcAxisVectors(Crystal &phase);
