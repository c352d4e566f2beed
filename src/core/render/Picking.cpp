// Picking and selection: a pass in selection mode, then the selection
// changes, measurement picks and the hint on the status line.
#include "core/render/Picking.h"

#include <vector>

#include "GLApi.h"
#include "base/Clone.h"
#include "core/model/Crystal.h"
#include "core/render/DisplayLists.h"
#include "core/render/GLContext.h"
#include "core/render/Repaint.h"
#include "core/scene/Scene.h"
#include "core/scene/Selection.h"
#include "core/util/IO.h"

namespace {

// Turns a click or a larger rectangle into selection marks, measurement picks and a status hint.
// PickUpObj first has SelectionPass redraw the scene in OpenGL selection mode, which yields a
// depth and a name per hit, and Decode maps each name back to an object. Names are running
// numbers, so they hold only while the scene's counts match what was drawn. A rectangle marks its
// objects through Mark; a click takes the nearest hit that the mode accepts. Marks and pick arrays
// live in the scene and carry a measurement from one click to the next.
const char kDeleteHint[] = "Press \"Del\" to delete selected objects, \"Esc\" to reset deleted objects.";

// The selection buffer starts at this many entries (4 per hit) and grows
// while a pass overflows it, up to kMaxSelectBuffer.
const size_t kSelectBuffer = 65536;
// A power of two, so doubling from 65536 reaches it exactly on the 11th round; at 4 entries per
// hit it holds about 16.7 million hits.
const size_t kMaxSelectBuffer = size_t(1) << 26;

struct Hit {
  // Selection mode scales depths to the whole unsigned range, so a smaller value is nearer the
  // viewer.
  GLuint depth;  // minimum depth
  GLuint name;
};

// Separate from the Scene::PICK_ values stored with the picks; PickUpObj translates between the
// two.
enum Kind { NONE, ATOM, BOND, POLYHEDRON, PLANE, FACE };

// What a selection name stands for: its kind, and for atoms and bonds the
// phase and the index within the phase's list, for polyhedra and faces the
// index in the scene's list, for lattice planes the number counted from 1.
struct Target {
  // With NONE the index may still hold a number that failed its range check, so test kind before
  // using the rest.
  Kind kind = NONE;
  unsigned long phase = 0, index = 0;
};

// Names count from 1 through atoms, bonds, polyhedra, planes and faces in turn. With 5 atoms, 3
// bonds, 1 polyhedron and 2 planes, name 10 is plane 1 and name 12 is face index 0.
Target Decode(const Scene &scene, GLuint name) {
  Target t;
  unsigned long long n = name;
  const unsigned long long A = scene.atomCount_, B = scene.bondCount_, P = scene.polyhedronCount_,
                           H = scene.planeCount_, F = scene.faceCount_;
  // Name 0 is the placeholder pushed before drawing, so whatever is drawn without a name of its
  // own ends here.
  if (n == 0 || n > A + B + P + H + F) return t;
  if (n <= A + B) {
    const bool atom = n <= A;
    unsigned long long k = atom ? n - 1 : n - A - 1;
    for (unsigned long p = 0; p < scene.phases_.size(); p++) {
      const Crystal &phase = *scene.phases_[p];
      const unsigned long size = atom ? phase.atoms_.size() : phase.bonds_.size();
      if (k < size) {
        t.kind = atom ? ATOM : BOND;
        t.phase = p;
        t.index = static_cast<unsigned long>(k);
        return t;
      }
      // Atoms and bonds are numbered across all phases. If the phases have 1 and 2 bonds, the
      // second bond has k = 1, which passes the first phase and becomes index 0 of the second.
      k -= size;
    }
    return t;  // beyond the lists of a scene changed since its build
  }
  if (n <= A + B + P) {
    t.index = static_cast<unsigned long>(n - A - B - 1);
    if (t.index < scene.polyhedra_.size()) t.kind = POLYHEDRON;
    return t;
  }
  if (n <= A + B + P + H) {
    t.kind = PLANE;
    t.index = static_cast<unsigned long>(n - A - B - P);
    return t;
  }
  t.index = static_cast<unsigned long>(n - A - B - P - H - 1);
  if (t.index < scene.faces_.size()) t.kind = FACE;
  return t;
}

// Draws the scene in selection mode over the pick rectangle and returns the
// hit records, or false when they did not fit even the largest buffer.
bool SelectionPass(Scene &scene, GLContext &ctx, int x, int y, int width, int height,
                   std::vector<Hit> &hits) {
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  for (size_t size = kSelectBuffer; size <= kMaxSelectBuffer; size *= 2) {
    std::vector<GLuint> buffer(size);
    // The buffer must be set before selection mode is entered and stay alive until the mode is
    // left, hence one vector per round.
    glSelectBuffer(static_cast<GLsizei>(size), buffer.data());
    glRenderMode(GL_SELECT);
    glInitNames();
    // Gives the name stack one entry, since glLoadName is an error on an empty stack.
    glPushName(0);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // The pick matrix: the rectangle around (x, viewport height - y) fills
    // the clip volume.
    const double w = width > 0 ? width : 1, h = height > 0 ? height : 1;
    // The y given counts downwards from the top of the window, while OpenGL counts upwards.
    const double cx = x, cy = viewport[3] - y;
    // The scaling below acts on the vertices first, then this shift. In a viewport 800 wide
    // starting at 0, x = 600 and width 10 give a shift of -40 and a scale of 80: pixel 600, at
    // 0.5, lands on 0, and pixel 605 on 1.
    glTranslated((viewport[2] - 2.0 * (cx - viewport[0])) / w,
                 (viewport[3] - 2.0 * (cy - viewport[1])) / h, 0.0);
    glScaled(viewport[2] / w, viewport[3] / h, 1.0);
    const double a = ctx.aspect_;
    // Both projections show the same width at eye distance 5, where the scene's origin is moved
    // below: 0.2 * 5 = 1.0.
    if (scene.style_.flags_ & XStyle::Perspective)
      glFrustum(-0.2, 0.2, -0.2 / a, 0.2 / a, 1.0, 10.0);
    else
      glOrtho(-1.0, 1.0, -1.0 / a, 1.0 / a, 1.0, 10.0);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -5.0f);
    const double z = scene.zoom_ * scene.scale_ * ctx.fitFactor_;
    // The depth zoom stops at 4, so at zoom 8 the list below shrinks x and y by twice as much as
    // z.
    const double zd = (scene.zoom_ < 4.0f ? scene.zoom_ : 4.0f) * scene.scale_ * ctx.fitFactor_;
    glPushMatrix();
    // GL_COMPILE only records the scale; the current matrix stays as it is.
    glNewList(LIST_ZOOM_INVERSE, GL_COMPILE);
    glScaled(1.0 / z, 1.0 / z, 1.0 / zd);
    glEndList();
    glPopMatrix();
    RestoreShapeDetail(scene, ctx);
    Create_Display_List_for_Atoms(scene);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DoRepaint(scene, ctx, 0);

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // Leaving selection mode returns the number of records, or a negative number if the buffer
    // overflowed.
    const GLint records = glRenderMode(GL_RENDER);
    if (records < 0) continue;  // overflow: once more with a larger buffer
    hits.clear();
    size_t at = 0;
    for (GLint r = 0; r < records && at + 3 <= size; r++) {
      const GLuint names = buffer[at];
      // A record is the name count, the minimum and maximum depth, then the names. The last name,
      // the innermost on the stack, identifies the object; with one name it is entry 3 of 4.
      if (names > 0 && at + 3 + names <= size) hits.push_back({buffer[at + 1], buffer[at + 2 + names]});
      at += 3 + names;
    }
    return true;
  }
  return false;
}

// Either flag lifts the filter by mode. Otherwise the measurements other than the face angle take
// atoms only.
bool Accepts(int mode, int flags, Kind kind) {
  if (flags & (PICK_TOGGLE | PICK_ANY_KIND)) return true;
  if (mode == PICK_SELECT) return true;
  if (mode == PICK_FACE_ANGLE) return kind == PLANE || kind == FACE;
  return kind == ATOM;
}

// Appends to three parallel arrays without a bounds check; callers must make sure that there is
// room.
void AddPick(Scene &scene, int kind, unsigned long index, unsigned long phase) {
  const int k = scene.pickCount_;
  scene.pickKind_[k] = static_cast<signed char>(kind);
  scene.pickIndex_[k] = static_cast<long long>(index);
  scene.pickPhase_[k] = static_cast<long long>(phase);
  scene.pickCount_ = static_cast<signed char>(k + 1);
}

// Selects (on) or deselects an atom, bond or polyhedron through a fresh
// copy; true when its mark changed.
bool Mark(Scene &scene, const Target &t, bool on) {
  auto apply = [on](auto &flags, unsigned selected) {
    const bool was = (flags & selected) != 0;
    if (on)
      flags |= selected;
    else
      flags &= ~selected;
    return was != on;
  };
  switch (t.kind) {
    case ATOM: {
      ObjVector<XAtom> &atoms = scene.phases_[t.phase]->atoms_;
      // Returning before the renewal spares the copy, and an object hit twice while being selected
      // is counted once.
      if (((atoms[t.index]->flags_ & XAtom::SELECTED) != 0) == on) return false;
      return apply(RenewAtom(atoms, t.index)->flags_, XAtom::SELECTED);
    }
    case BOND: {
      ObjVector<Bond> &bonds = scene.phases_[t.phase]->bonds_;
      if (((bonds[t.index]->flags_ & Bond::SELECTED) != 0) == on) return false;
      return apply(RenewChild(bonds, t.index)->flags_, Bond::SELECTED);
    }
    case POLYHEDRON:
      if (((scene.polyhedra_[t.index]->flags_ & Polyhedron::SELECTED) != 0) == on) return false;
      return apply(RenewScenePolyhedron(scene, t.index)->flags_, Polyhedron::SELECTED);
    default:
      return false;
  }
}

// Expects a target decoded from the scene as it is now, because the indices are used unchecked.
bool IsSelected(const Scene &scene, const Target &t) {
  switch (t.kind) {
    case ATOM: return scene.phases_[t.phase]->atoms_[t.index]->flags_ & XAtom::SELECTED;
    case BOND: return scene.phases_[t.phase]->bonds_[t.index]->flags_ & Bond::SELECTED;
    case POLYHEDRON: return scene.polyhedra_[t.index]->flags_ & Polyhedron::SELECTED;
    case FACE: return scene.faces_[t.index]->flags_ & HKLPlane::SELECTED;
    default: return false;
  }
}

void Status(const char *text) {
  IO::PrintStatus("%s", text);
}

}  // namespace

int PickUpObj(Scene &scene, int x, int y, int width, int height, GLContext &ctx, int mode,
              int flags, PickedObject *picked) {
  const bool toggle = (flags & PICK_TOGGLE) != 0;
  PickedObject none;
  PickedObject &clicked = picked ? *picked : none;
  // Cleared first, so the caller sees an empty pick whenever nothing is clicked.
  clicked = PickedObject();
  std::vector<Hit> hits;
  // A failed pass goes on as if nothing was hit, so the old selection may still be reset below.
  if (!SelectionPass(scene, ctx, x, y, width, height, hits)) {
    IO::PrintError("Too many objects lie in the selection rectangle.\n\n"
                   "Select a smaller area.\n");
    hits.clear();
  }

  int count = 0;
  if (!toggle) {
    // A measurement keeps its picks until it has enough. For PICK_ANGLE a click that finds 2 picks
    // keeps them, while one that finds 3 resets the selection first; modes without a measurement
    // reset on each click.
    const int picks = scene.pickCount_;
    bool complete;
    switch (mode) {
      case PICK_DISTANCE:
      case PICK_FACE_ANGLE: complete = picks >= 2; break;
      case PICK_ANGLE: complete = picks >= 3; break;
      case PICK_DIHEDRAL: complete = picks >= 4; break;
      default: complete = true; break;
    }
    if (complete) count += scene.reset_all_selected_objects();
  }
  if (hits.empty()) {
    SetDisplayList(scene, ctx);
    return count;
  }

  bool selected = false;
  // A rectangle only sets marks: it adds no picks and leaves the clicked object empty.
  if ((width > 1 || height > 1) && (mode == PICK_SELECT || toggle)) {
    for (const Hit &hit : hits) {
      const Target t = Decode(scene, hit.name);
      if (t.kind != ATOM && t.kind != BOND && t.kind != POLYHEDRON) continue;
      const bool on = toggle ? !IsSelected(scene, t) : true;
      if (Mark(scene, t, on)) {
        count++;
        // Only objects switched on count here, so a toggle that merely deselects shows no hint.
        selected = selected || on;
      }
    }
  } else if (mode == PICK_TRANSLATE && !(flags & PICK_ANY_KIND)) {
    const Hit *best = nullptr;
    for (const Hit &hit : hits) {
      const Kind kind = Decode(scene, hit.name).kind;
      if (kind != PLANE && kind != FACE) continue;
      if (!best || hit.depth < best->depth) best = &hit;
    }
    if (best) {
      // Adds the joint number of planes and faces, counted from 1: with 2 planes, the first face
      // adds 3.
      count += static_cast<int>(best->name - scene.atomCount_ - scene.bondCount_ -
                                scene.polyhedronCount_);
      Status(kDeleteHint);
    }
    return count;
  } else {
    const Hit *best = nullptr;
    Target t;
    for (const Hit &hit : hits) {
      const Target candidate = Decode(scene, hit.name);
      if (candidate.kind == NONE || !Accepts(mode, flags, candidate.kind)) continue;
      // The strict comparison keeps the earlier hit at equal depth, and t must change together
      // with best.
      if (!best || hit.depth < best->depth) best = &hit, t = candidate;
    }
    if (!best) {
      SetDisplayList(scene, ctx);
      return count;
    }
    const bool wasSelected = IsSelected(scene, t);
    switch (t.kind) {
      case ATOM:
        if (toggle && wasSelected) {
          count += Mark(scene, t, false);
        } else {
          count += Mark(scene, t, true);
          selected = true;
          clicked = {Scene::PICK_ATOM, static_cast<long long>(t.index),
                     static_cast<long long>(t.phase)};
          // An atom already marked adds nothing to count but still becomes a pick, up to four.
          if (!toggle && scene.pickCount_ < 4) AddPick(scene, Scene::PICK_ATOM, t.index, t.phase);
        }
        break;
      case BOND:
      case POLYHEDRON:
        if (toggle && wasSelected) {
          count += Mark(scene, t, false);
        } else {
          count += Mark(scene, t, true);
          selected = true;
          // A bond or polyhedron replaces every pick: no measurement line.
          scene.pickCount_ = 0;
          // Decode fills in the phase only for atoms and bonds, so a polyhedron supplies its own.
          const unsigned long phase =
              t.kind == BOND ? t.phase : static_cast<unsigned long>(scene.polyhedra_[t.index]->phase_);
          AddPick(scene, t.kind == BOND ? Scene::PICK_BOND : Scene::PICK_POLYHEDRON, t.index, phase);
          clicked = {t.kind == BOND ? Scene::PICK_BOND : Scene::PICK_POLYHEDRON,
                     static_cast<long long>(t.index), static_cast<long long>(phase)};
        }
        break;
      case FACE:
        // Toggling can only deselect a face; an unselected one stays as it is.
        if (toggle) {
          if (wasSelected) {
            RenewSceneFace(scene, t.index)->flags_ &= ~HKLPlane::SELECTED;
            count++;
          }
        } else if (scene.pickCount_ < 2) {
          // A face already marked needs no fresh copy and is not counted again.
          Face *face = wasSelected ? scene.faces_[t.index] : RenewSceneFace(scene, t.index);
          if (!wasSelected) count++;
          face->flags_ |= HKLPlane::SELECTED;
          const long n = static_cast<long>(scene.phases_.size());
          // The remainder takes the sign of the id, hence the correction: with 3 phases, id 4
          // gives phase 1 and id -1 gives phase 2. Without phases the division is skipped.
          long phase = n ? face->id_ % n : 0;
          if (phase < 0) phase += n;
          AddPick(scene, Scene::PICK_FACE, t.index, static_cast<unsigned long>(phase));
          clicked = {Scene::PICK_FACE, static_cast<long long>(t.index), phase};
          selected = true;
        }
        break;
      default:  // lattice planes are picked only by the translate mode
        break;
    }
  }

  if (selected) {
    const int picks = scene.pickCount_;
    if (mode == PICK_FACE_ANGLE && picks < 2)
      Status("Select another plane.");
    else if ((mode == PICK_DISTANCE || mode == PICK_ANGLE || mode == PICK_DIHEDRAL) && picks < 2)
      Status("Select the other atom.");
    else if ((mode == PICK_ANGLE || mode == PICK_DIHEDRAL) && mode - picks > 2)
      Status("Select another atom.");
    else
      Status(kDeleteHint);
  }
  if (!(mode == PICK_TRANSLATE && !toggle)) SetDisplayList(scene, ctx);
  return count;
}
