// What the drawing code knows of one OpenGL drawing surface of the graphical
// program: its font, colour-ramp textures, viewport size and scale factors,
// and whether the drawing is being captured for vector export.
//
// The program's OpenGL canvases derive from GLContext and fill these fields;
// the library only reads them and draws into whatever context the caller has
// made current. It also holds the text drawing of the library and the colour
// tables of the ramp textures.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/render/GLFont.h"
#include "core/render/MotionPicture.h"
#include "core/render/ShapeBatch.h"

class GLContext {
 public:
  // The font as GLFont() makes it, content and export scale 1; the canvas
  // sets the rest when it is shown.
  GLContext();
  // Leaves the font texture alone: the owner calls font_.Destroy() first,
  // while its context is current.
  virtual ~GLContext();

  // Loads the glyph atlas: `width` x `height` coverage bytes, rows bottom
  // up, 16 x 16 cells, the advance widths kept in the free first pixel
  // column of the bottom cell row. A file that cannot be opened changes
  // nothing; a short file or an atlas too small to hold the widths leaves
  // the missing bytes at 0 (see GLContext.cpp).
  // Returns false when nothing was loaded.
  bool LoadGLFont(std::string &path, int width, int height);

  // Draws a text at position + offset (model coordinates), facing the
  // viewer. During vector export the text goes to the gl2pstext hook
  // instead (see PrintTextImpl for the arguments).
  void PrintText(float *position, float *offset, float size, int flags, int list,
                 const char *text, int glyphOffset);
  // Draws a text as textured glyphs with a one-pixel outline in the
  // complementary colour. `size` is in text pixels; flags: TEXT_CENTRE,
  // TEXT_RIGHT, TEXT_DOWN, TEXT_UP. `list` > 0 is called to undo the scene's
  // zoom before text pixels are set up, 0 sets up text pixels only, < 0
  // keeps the caller's units. The glyph offset chooses the glyph block.
  void PrintTextImpl(float *position, float *offset, float size, int flags, int list,
                     const char *text, int glyphOffset);

  enum { TEXT_CENTRE = 0x01, TEXT_RIGHT = 0x02, TEXT_DOWN = 0x10, TEXT_UP = 0x20 };
  enum { RAMP_SIZE = 1024, GREY_SIZE = 256 };

  // The three colour tables of the ramp textures: blue - cyan - green -
  // yellow - red in 1024 RGB entries, its inverse (complement, reversed),
  // and a 256-entry grey ramp. Issues no OpenGL call.
  static void Set_Texture_Image(unsigned char (*ramp)[3], unsigned char (*inverseRamp)[3],
                                unsigned char *grey);

  // Line-width multiplier: floor(exportScale_ * contentScale_ + 0.5).
  int LineWidthFactor() const;

  // The OpenGL attribute list the graphical program creates its canvases
  // with (21 ints, 0-terminated); the settings file keeps it. The drawing
  // code does not read it.
  static int *gl_attrib;
  // The vector-export text function of the graphical program: text, font
  // name, size, alignment, angle. Null until the program installs it.
  typedef int (*TextHook)(const char *text, const char *font, short size, int align,
                          float angle);
  static TextHook gl2pstext;
  // The hook's alignments, numbered as gl2ps numbers them: centred on the
  // raster position, or starting there on the baseline.
  enum { kVectorTextCentred = 1, kVectorTextBaselineLeft = 5 };
  // While the hook runs: how far (device pixels) the raster position was
  // moved from the text's anchor to where the text starts.
  static float vectorTextShift_[2];

  GLFont font_;
  unsigned int rampTexture_;         // 1-D RGB texture of the ramp
  unsigned int inverseRampTexture_;  // 1-D RGB texture of the inverted ramp
  unsigned int greyTexture_;         // 1-D luminance texture of the grey ramp
  float aspect_;      // viewport width / height
  float fitFactor_;   // height / width when the viewport is wider than high
  int width_;         // viewport in device pixels
  int height_;
  int vectorOutput_;  // 1 while drawing for vector export
  double contentScale_;  // device pixels per logical pixel
  int exportScale_;      // magnification of an enlarged image export
  // True while the shape lists compiled in this context are the coarse ones
  // of a view in motion (RepaintQuick); the next full-detail drawing
  // compiles them again at the style's detail first.
  bool coarseShapes_;
  // Set with coarseShapes_ when the detail of the moving view leaves the
  // bond cylinders out: the picture then skips the bond list altogether.
  bool bondsLeftOut_;
  // The light picture of the atoms and bonds that the atom and bond lists
  // record as they are compiled; drawn in their place while
  // drawMotionPicture_ is set (RepaintQuick, for a large scene).
  MotionPicture motion_;
  bool drawMotionPicture_;
  unsigned int motionTexture_;  // its disc texture, made on first use
  // The atom and bond lists are compiled in pieces of a bounded number of
  // objects (list numbers in drawing order): LIST_ATOMS and LIST_BONDS call
  // them in turn, and a picture drawn in steps (SteppedRepaint) calls them
  // one by one.
  std::vector<unsigned> atomPieces_, bondPieces_;
  std::vector<unsigned> *compilingPieces_;  // the pieces being compiled, or null
  unsigned nextPiece_;                      // number of the next piece's list
  int pieceFill_, piecePer_;                // objects in the open piece, and per piece
  // Atoms and bonds per piece: some tens of milliseconds of drawing at full
  // detail under a software renderer.
  int atomsPerPiece_, bondsPerPiece_;
  // The plain balls and bond cylinders that the atom and bond lists hand to
  // the batch are drawn one by one in the last of their pieces, from
  // atomBatchPiece_ and bondBatchPiece_ on (the piece count when there are
  // none). A picture in pixels draws the pieces before those, and the batch
  // in their place, while batchShapes_ is set (the default); selection,
  // feedback and vector output always draw every piece.
  ShapeBatch batch_;
  size_t atomBatchPiece_, bondBatchPiece_;
  bool batchShapes_;
  // The bytes that the object lists compiled now take (DisplayListBytes of
  // the scene SetDisplayList compiled last, 0 before).
  std::size_t listBytes_;
  // Set while SetDisplayList is to make sure of room for a scene's lists
  // before it compiles them (CheckListRoom): it throws ListsDoNotFit,
  // leaving every list as it was, when the room is not there.
  bool checkListRoom_;
  // Counts the compilations of the object lists (SetDisplayList, and the
  // atom or bond list alone), so that a picture drawn in steps can tell
  // that its lists changed under it.
  unsigned long listGeneration_;
};
