// What the 3D view tells the open tool dialogs of its document after a pick
// or a turn: a dialog that lists the selected atoms or measured geometry, or
// shows the view's orientation, also derives from the matching interface
// below; the view finds it in the document's open-dialog slot of its kind
// and says nothing to a dialog that does not follow.
#pragma once

class Scene;

// The open-dialog slots the view looks into.
enum ViewFollowerKind {
  kVectorsDialogKind = 3,
  kOrientationDialogKind = 8,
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

// The Orientation dialog: its matrix text follows every turn of the view.
class OrientationFollower {
 public:
  virtual ~OrientationFollower() = default;
  virtual void ViewTurned() = 0;
};
