/*
 * Renders the view, reads its pixels back and optionally writes them as a PNG.
 */
#include "ViewPicture.h"

#include <cstdlib>

#include <GL/gl.h>
#include <wx/image.h>

#include "gui/view/ReadPixels.h"
#include "gui/view/nxGLCanvas.h"

std::vector<unsigned char> ReadViewPicture(nxGLCanvas *canvas) {
  std::vector<unsigned char> rgb;
  if (!canvas->MakeContextCurrent()) return rgb;
  canvas->Render(true);
  rgb.resize(static_cast<size_t>(canvas->width_) * canvas->height_ * 3);
  // As the view's raster export reads it: a multisampled picture resolved.
  ReadBackBuffer(canvas->width_, canvas->height_, rgb.data());
  return rgb;
}

void SaveViewPicture(nxGLCanvas *canvas, const std::vector<unsigned char> &rgb,
                     const std::string &name) {
  const char *dir = std::getenv("NORIX_GUI_TEST_SHOTS");
  const int w = canvas->width_, h = canvas->height_;
  // The size test also rejects the empty result of a failed read and a picture taken before the
  // view was resized.
  if (!dir || rgb.size() != static_cast<size_t>(w) * h * 3) return;
  wxImage image(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      // OpenGL rows start at the bottom and wxImage rows at the top: with h = 600, image row 0
      // comes from row 599.
      const unsigned char *p = &rgb[(static_cast<size_t>(h - 1 - y) * w + x) * 3];
      image.SetRGB(x, y, p[0], p[1], p[2]);
    }
  image.SaveFile(std::string(dir) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}
