// The depth-cueing preview of the overall appearance dialog: a 180 x 72
// pixel strip of six coloured bands (red, green, blue, twice) over the
// depths -3 (left) to +3 (right), 30 pixels a unit, drawn in full colour
// up to the start depth, fading to white towards the end depth and white
// beyond it, with a line from where the fading starts to where it ends.
#pragma once

#include <wx/image.h>
#include <wx/window.h>

// The strip for `start` and `end` into `rgb` (180 x 72 pixels, three bytes
// each, rows top down), and in `line` the line's end points x1, y1, x2, y2.
// Start and end may lie anywhere; equal depths give a hard edge.
void DrawFogStrip(float start, float end, unsigned char *rgb, int *line);

class FogSettingWindow : public wxWindow {
 public:
  enum { kWidth = 180, kHeight = 72 };

  FogSettingWindow(wxWindow *parent, wxWindowID id = wxID_ANY,
                   const wxPoint &pos = wxDefaultPosition, const wxSize &size = wxDefaultSize,
                   long style = 0, const wxString &name = wxPanelNameStr);

  // The strip's image as the last paint drew it (also drawn on demand).
  const wxImage &Picture();
  // The line of the last picture: x1, y1, x2, y2.
  const int *Line() const { return line_; }

  float start_ = 0.0f;  // depth where fading begins (the start field's value)
  float end_ = 1.0f;    // depth where everything is white (the end field's)

 private:
  void OnPaint(wxPaintEvent &event);

  wxImage image_;
  int line_[4] = {0, 0, 0, 0};
};
