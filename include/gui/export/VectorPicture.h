// The picture a vector file is written from: what one drawing of the view
// hands to OpenGL, captured in feedback mode as points, lines and polygons
// in window coordinates with their colours, and the texts given to the
// vector-text hook with their raster positions.
//
// Only what the screen shows is written. An item buffer of the picture is
// rasterised on the CPU (at the viewport's size or a multiple of it): each
// sample keeps the nearest opaque primitive, and a primitive that is the
// nearest nowhere is left out, as is a translucent face or a line that lies
// behind opaque ones wherever it goes. The primitives that remain are put in
// an order a painter can follow from the same samples: where two of them
// cover one sample, the farther one comes first.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct PictureVertex {
  float x, y, z;   // window coordinates, z from 0 (near) to 1 (far)
  float rgba[4];
};

struct PicturePrimitive {
  enum Kind : unsigned char { POINT = 1, LINE = 2, POLYGON = 3 };
  int first;        // first vertex
  short count;      // vertices (1, 2, or 3 and more)
  Kind kind;
  unsigned char layer;  // drawings after a clear of the depth buffer lie on top
  float width = 1.0f;   // a line's width in pixels, as the view set it
  bool Translucent(const std::vector<PictureVertex> &v) const;
};

struct PictureText {
  std::string text, font;
  short size;
  int align;
  float angle;
  PictureVertex at;  // raster position and colour
  unsigned char layer;
  // From the text's anchor to the raster position (pixels): the anchor
  // tells whether the text is seen.
  float shift[2] = {0.0f, 0.0f};
};

struct CapturedPicture {
  int viewport[4] = {0, 0, 0, 0};
  float background[4] = {1, 1, 1, 1};
  int layers = 1;
  // The depth offset the view gives filled faces (glPolygonOffset, zero
  // when it is off): on screen a face lies farther back by factor times its
  // steepest depth slope per pixel plus units times the depth buffer's
  // smallest step, so that lines along it, or inside a thin stick seen from
  // its side, show in front of it.
  float offsetFactor = 0.0f, offsetUnits = 0.0f, depthStep = 1.0f / 16777215.0f;
  std::vector<PictureVertex> vertices;
  std::vector<PicturePrimitive> primitives;
  std::vector<PictureText> texts;
  void Clear();
};

// What to write of a picture, in painting order.
struct PicturePlan {
  std::vector<int> order;          // primitive indices, back to front
  std::vector<char> textShown;     // per text
  // For each translucent primitive of `order`: the primitives it covers
  // (in `order`'s sequence), so that formats without opacity can paint it
  // blended with what lies behind it.
  std::vector<std::vector<int>> behind;  // indexed like primitives (empty for most)
  // For each line seen only in part: the parts seen, as ranges of the place
  // along it (0 at its first vertex, 1 at its second); empty for lines seen
  // whole and for everything else.
  std::vector<std::vector<std::pair<float, float>>> lineParts;  // indexed like primitives
};

// Draws with `draw` into an OpenGL feedback buffer of `floats` floats and
// parses what it got into `out` (texts through the vector-text hook, which
// is pointed at the capture meanwhile). Returns false when the buffer was
// too small (nothing is kept then).
bool CapturePicture(const std::function<void()> &draw, int floats, CapturedPicture &out);

// Finds what can be seen and its painting order from samples at
// `supersample` per pixel along each axis.
PicturePlan PlanPicture(const CapturedPicture &picture, int supersample);

// Writes the planned picture into the gl2ps page that has been begun:
// every primitive as gl2ps's own (flat in the mean colour of its vertices
// when `flat`), translucent faces with their opacity, or when `blendBehind`
// opaque in the colours the screen shows (their colour over what lies
// behind them); the texts through `text`, at their raster positions, after
// everything else. With `outlineInset` > 0 the outlines of surfaces are
// moved that many pixels in, for formats whose renderers paint every pixel
// a face touches: half a pixel makes them paint the pixels whose centres
// the face covers, as the screen does; with `insetAlongAxes` each edge moves
// in by `outlineInset` times the sum of its normal's components' magnitudes
// (half a pixel along each axis), and a part of a surface narrower than its
// two sides move in together is squeezed towards its middle instead of
// turned over. With `pdfLines` each line is stroked on
// its own and those along an axis are tilted by a hundredth of a pixel, for
// pdftoppm, which snaps such strokes to whole pixels. Returns the
// primitives written.
using PictureTextWriter = std::function<void(const PictureText &)>;
long WritePicture(const CapturedPicture &picture, const PicturePlan &plan, bool flat,
                  bool blendBehind, const PictureTextWriter &text, float outlineInset = 0.0f,
                  bool insetAlongAxes = false, bool pdfLines = false);
