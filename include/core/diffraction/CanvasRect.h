// Geometry of the canvas a powder pattern is drawn on: its size, margins,
// the band kept for reflection markers and the visible ranges.
#pragma once

struct CanvasRect {
  int x = 0, y = 0;     // origin; not used by the drawing
  int width = 0, height = 0;
  int top = 20;
  int bottom = 60;      // the 2theta axis lies this far above the bottom edge
  int left = 80;        // recomputed by every drawing from the intensity scale
  int right = 20;
  int band = 0;         // height kept above the axis for reflection markers
  double xmin = 0.0, xmax = 0.0;  // visible 2theta range, degrees
  double ymin = 0.0, ymax = 0.0;  // visible intensity range

  int PlotWidth() const { return width - left - right; }
  int PlotHeight() const { return height - bottom - band - top; }
  double Px(double x2) const { return left + (x2 - xmin) * PlotWidth() / (xmax - xmin); }
  double Py(double yv) const { return bottom + band + (yv - ymin) * PlotHeight() / (ymax - ymin); }
  // The marker band for W wavelengths and P phase records.
  static int MarkerBand(int W, int P) { return (14 * W + 4) * P + 8; }
};
