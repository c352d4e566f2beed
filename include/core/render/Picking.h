// Picking objects of the 3D view by drawing the scene once more in OpenGL
// selection mode, then selecting them and recording measurement picks.
#pragma once

class GLContext;
class Scene;

// Tool modes of PickUpObj.
enum PickMode {
  PICK_SELECT = 1,
  PICK_TRANSLATE = 2,  // picks a lattice plane or face
  PICK_DISTANCE = 4,
  PICK_ANGLE = 5,
  PICK_DIHEDRAL = 6,
  PICK_FACE_ANGLE = 7,
};
// Flag bits of PickUpObj.
enum PickFlag {
  PICK_TOGGLE = 0x1,     // add to the selection; a selected object is deselected
  PICK_ANY_KIND = 0x8,   // every kind of object in the measurement and translate modes
};

// The object a click selected, named as the scene's picks name theirs
// (Scene::PICK_* kind, index, phase); kind -1 when the call selected nothing
// by a click: a rectangle, a deselection, a plane pick, nothing hit.
struct PickedObject {
  int kind = -1;
  long long index = 0;
  long long phase = 0;
};

// Picks what lies under window pixel (x, y) (y from the top) or inside the
// width x height rectangle centred there, in the current viewport. Returns
// the number of objects whose selection changed (the reset included); in
// the translate mode the reset count plus the number of the lattice plane or
// face picked (1 for the first lattice plane). Recompiles the display lists
// unless in the translate mode without the toggle flag. A rectangle whose
// hits do not fit the selection buffer is picked again with a larger one.
// When `picked` is given it names the object the click selected, also with
// the toggle flag, which records no pick.
int PickUpObj(Scene &scene, int x, int y, int width, int height, GLContext &ctx, int mode,
              int flags, PickedObject *picked = nullptr);
