// Generator of the 3D view's glyph atlas "img/fonts.raw" (see
// include/gui/view/FontAtlas.h for the layout).
//
//   make_font_atlas OUT.raw [PREVIEW.png] [PICTURE.png]
//
// Renders Arial 41 pt (on Debian, fontconfig maps Arial to the metrically
// equal Liberation Sans of fonts-liberation2) and writes the atlas, and the
// picture of the atlas when asked. The build runs it and checks that its
// output agrees with the shipped data/img/fonts.raw (compare_font_atlas:
// widths, glyph boxes and coverage); after a deliberate change, copy the
// generated file over the shipped one.
#include <cstdio>
#include <cstring>

#include "gui/view/FontAtlas.h"

// fontconfig and cairo keep their font caches until the process ends; the
// leak checker of the sanitizer build passes over them (and only them).
extern "C" const char *__lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libcairo\nleak:libfreetype\nleak:libpixman\n";
}

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.raw [PREVIEW.png] [PICTURE.png]\n", argv[0]);
    return 2;
  }
  fontatlas::Options options;
  if (argc > 3) options.picture = argv[3];
  unsigned char none[256];
  std::memset(none, 0, sizeof none);
  fontatlas::Atlas atlas;
  if (!fontatlas::Render(options, none, atlas)) {
    std::fprintf(stderr, "%s: the drawing surface could not be made\n", argv[0]);
    return 1;
  }
  std::printf("font height=%d\n", atlas.fontHeight);
  if (!fontatlas::WriteRaw(atlas, argv[1])) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  if (argc > 2 && *argv[2] && !fontatlas::WritePreview(atlas, argv[2])) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
