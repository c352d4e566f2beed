// What the canvas of the 2D slice window and its slice dialog ask of the
// window's control panel (nx2DPanel), which derives from it: the panel's
// tool ids, a regenerated slice, a tool chosen from the keyboard and the
// upper saturation percentage. Neither needs the panel's header.
#pragma once

class SliceControls {
 public:
  // The mouse and wheel tools of the panel's tool bar.
  enum {
    ID_ROTATE = 20,
    ID_TRANSLATE = 21,
    ID_MAGNIFY = 22,
    ID_WHEEL_ZOOM = 25,
    ID_WHEEL_SHIFT = 26,
  };

  virtual ~SliceControls() = default;
  // Regenerates the current slice and its texts, then the colour range.
  virtual void UpdateSlice() = 0;
  // Selects tool `id` of the tool bar as if it had been clicked.
  virtual void SelectTool(int id) = 0;
  virtual float SatMaxPercent() const = 0;
};
