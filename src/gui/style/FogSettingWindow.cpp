#include "gui/style/FogSettingWindow.h"

#include <algorithm>
#include <cmath>

#include <wx/dcbuffer.h>

namespace {

const int W = FogSettingWindow::kWidth;
const int H = FogSettingWindow::kHeight;

// The column where a depth lies, 180 beyond the right edge (depth 3 and up).
int ColumnOf(float depth) {
  if (depth >= 3.0f) return W;
  const double c = 30.0 * (static_cast<double>(depth) + 3.0);
  // Far left depths (and a depth that is no number) stay far left without
  // leaving the int range.
  return c > -1.0e6 ? static_cast<int>(c) : -1000000;
}

}  // namespace

void DrawFogStrip(float start, float end, unsigned char *rgb, int *line) {
  const int c1 = ColumnOf(start);
  const int c2 = ColumnOf(end);
  auto paint = [&](int column, int o) {
    for (int y = 0; y < H; y++) {
      unsigned char *p = rgb + 3 * (y * W + column);
      const int band = (y / 12) % 3;  // red, green, blue from the top, twice
      for (int k = 0; k < 3; k++) p[k] = static_cast<unsigned char>(k == band ? 255 : o);
    }
  };
  for (int b = 0; b < std::min(c1, W); b++) paint(b, 0);
  for (int b = std::max(c1, 0); b < std::min(c2, W); b++) {
    const double d = b / 30.0 - 3.0;
    double f = (end - d) / (static_cast<double>(end) - start);
    f = std::min(1.0, std::max(0.0, f));
    paint(b, static_cast<int>((1.0 - f) * 255.0));
  }
  for (int b = std::max(c2, 0); b < W; b++) paint(b, 255);

  // The line runs over the fading from full colour (top) to white (bottom),
  // cut at the strip's edges.
  const double span = static_cast<double>(end) - start;
  line[0] = std::min(std::max(c1, 0), W);
  // Heights far off the strip are kept within the int range.
  auto height = [](double y) { return static_cast<int>(std::min(std::max(y, -1.0e6), 1.0e6)); };
  line[1] = start < -3.0f && span > 0.0 ? height(72.0 * (-3.0 - start) / span) : 0;
  line[2] = std::min(std::max(c2, 0), W);
  line[3] = end > 3.0f && span > 0.0 ? height(72.0 * (3.0 - start) / span) : H - 1;
}

FogSettingWindow::FogSettingWindow(wxWindow *parent, wxWindowID id, const wxPoint &pos,
                                   const wxSize &size, long style, const wxString &name)
    : wxWindow(parent, id, pos, size, style, name), image_(W, H) {
  SetMinSize(wxSize(W, H));
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &FogSettingWindow::OnPaint, this);
}

const wxImage &FogSettingWindow::Picture() {
  DrawFogStrip(start_, end_, image_.GetData(), line_);
  return image_;
}

void FogSettingWindow::OnPaint(wxPaintEvent &) {
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.DrawBitmap(wxBitmap(Picture()), 0, 0);
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.SetPen(*wxBLACK_PEN);
  dc.DrawRectangle(0, 0, W, H);
  dc.DrawLine(line_[0], line_[1], line_[2], line_[3]);
}
