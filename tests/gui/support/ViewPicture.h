// The 3D view's picture for tests: drawn at full quality into the back
// buffer and read back before any swap (the front buffer reads black under
// Xvfb), and kept as a PNG beside the screenshots.
#pragma once

#include <string>
#include <vector>

class nxGLCanvas;

// RGB bytes, bottom row first; empty when the view has no drawing context.
std::vector<unsigned char> ReadViewPicture(nxGLCanvas *canvas);
// Saves `rgb` (from ReadViewPicture of the same view) as <name>.png in the
// folder named by NORIX_GUI_TEST_SHOTS; nothing when it is not set.
void SaveViewPicture(nxGLCanvas *canvas, const std::vector<unsigned char> &rgb,
                     const std::string &name);
