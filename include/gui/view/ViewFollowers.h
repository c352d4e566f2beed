// What the 3D view tells the open tool dialogs of its document after a pick:
// a dialog that lists the selected atoms or measured geometry also derives
// from the matching interface below; the view finds it in the document's
// open-dialog slot of its kind and says nothing to a dialog that does not
// follow. (The Orientation dialog is told of every turn directly.)
#pragma once

class Scene;

// The open-dialog slots the view looks into.
enum ViewFollowerKind {
  kVectorsDialogKind = 3,
  kGeometryDialogKind = 11,
};

// The Vectors dialog: its site rows follow the selected atoms after a pick.
class SelectionFollower {
 public:
  virtual ~SelectionFollower() = default;
  virtual void SelectionChanged(Scene &scene) = 0;
};

// The Geometrical Parameters dialog: the row of a measured pair (or
// triple) of picked atoms is selected.
class MeasurementFollower {
 public:
  virtual ~MeasurementFollower() = default;
  virtual void SelectPickedDistance(Scene &scene) = 0;
  virtual void SelectPickedAngle(Scene &scene) = 0;
};
