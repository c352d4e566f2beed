// The glyph atlas of the 3D view's text, "img/fonts.raw": how it is laid out
// and how it is rendered from a system font.
//
// The file is a 1024 x 1024 coverage image, one byte per pixel, rows stored
// bottom-up, no header. It is cut into 16 x 16 cells of 64 pixels; glyph o
// sits in cell column o % 16 and cell row o / 16 (rows counted from the top
// of the image), drawn one pixel right of the cell's corner so that the
// first pixel column of every cell stays free. Glyph numbers: c - 32 for the
// regular face (codes 32 to 125), c + 64 for bold (32 to 125), c + 128 for
// bold italic (64 to 125 only); glyph 255 is a picture. The advance width of
// glyph 16 l + m is the byte at (15 - l) * 1024 + 64 m, in the free column of
// the bottom cell row.
//
// Needs cairo (with fontconfig) only, so the build's generator program can
// use it without the toolkit.
#pragma once

#include <string>
#include <vector>

namespace fontatlas {

constexpr int kEdge = 1024;  // atlas width and height, pixels
constexpr int kCell = 64;    // edge of a glyph cell
constexpr long kSize = static_cast<long>(kEdge) * kEdge;

// Glyph offsets of the three faces as the text drawer uses them: glyph
// c - 32 + offset for a character code c.
constexpr int kRegular = 0;
constexpr int kBold = 96;
constexpr int kBoldItalic = 160;
constexpr int kPictureGlyph = 255;
constexpr int kPictureWidth = 62;

// Byte offset of glyph o's advance width in the stored file.
inline long WidthOffset(int o) { return static_cast<long>(15 - o / 16) * kEdge + kCell * (o % 16); }

struct Options {
  std::string family = "Arial";
  // 41 points at the screen's 96 dots per inch: 54.67 pixels to the em.
  double pointSize = 41.0;
  double dotsPerInch = 96.0;
  // PNG drawn into the cell of glyph 255 (its top-left corner at 960, 960);
  // empty or unreadable: the cell stays empty.
  std::string picture;
};

struct Atlas {
  // The file's bytes: stored row r, column x is the coverage of image row
  // 1023 - r, with the width table written into it.
  std::vector<unsigned char> raw;
  // The advance widths of the 256 glyphs, as written into `raw`.
  unsigned char widths[256];
  // Height of a text line of the regular face (ascent + descent), pixels.
  int fontHeight = 0;
  // The image as drawn, rows top-down (for a preview picture).
  std::vector<unsigned char> image;
};

// Renders the three faces and the picture. `widths` holds the widths kept
// for glyphs that are not drawn (the empty cells); the drawn ones replace
// them. False when the drawing surface cannot be made.
bool Render(const Options &options, const unsigned char *widths, Atlas &atlas);

// Writes `atlas.raw` to `path` (created or replaced). False when the file
// cannot be written completely.
bool WriteRaw(const Atlas &atlas, const std::string &path);
// Writes the top-down image as a grey PNG. False on failure.
bool WritePreview(const Atlas &atlas, const std::string &path);

}  // namespace fontatlas
