// The bitmap font of the drawing code: 256 glyphs cut from one alpha
// texture (a 16 x 16 atlas of square cells) with their advance widths.
//
// Needs a current OpenGL context for SetImage, _DrawChar and Destroy; the
// width arithmetic needs none.
#pragma once

class GLFont {
 public:
  // No texture yet, black, nominal glyph size 40 pixels, no atlas identifier.
  GLFont();

  // Uploads an atlas image as the font texture (alpha, linear filtering),
  // creating the texture name on first use (the colour then becomes opaque
  // black). Records the atlas width, the cell edge (width / 16) and the
  // caller's identifier; returns the cell edge.
  // Used by the tests only, as is SetPitch: they upload an atlas of their own.
  int SetImage(int width, int height, unsigned int format, unsigned int type,
               const void *pixels, int id);
  // Copies 256 advance widths (atlas pixels).
  void SetPitch(const unsigned char *widths);
  void SetColor(const unsigned char *rgb, unsigned char alpha);
  float GetFontSize() const { return static_cast<float>(fontSize_); }
  // Width of `text` in text pixels at `size`, drawn with glyph offset
  // `offset`: floor(size * sum of advances / fontSize_ + 0.5).
  int CalcTextWidth(const char *text, float size, int offset) const;
  // Draws glyph `glyph` as one textured quad at the current origin in the
  // current colour, then moves the origin along x by its advance * scale.
  void _DrawChar(int glyph, float scale) const;
  // Deletes the texture when this font owns it; texture_ is 0 afterwards.
  void Destroy();

  // The glyph of character c with glyph offset o: (c - 32 + o) mod 256.
  static int GlyphIndex(unsigned char c, int offset) { return (c - 32 + offset) & 0xFF; }

  int fontId_;                // identifier of the loaded atlas; -1 none or unknown
  unsigned char widths_[256]; // advance widths in atlas pixels
  unsigned int texture_;      // OpenGL texture name; 0 none yet
  bool ownsTexture_;
  unsigned char colour_[3];   // text colour
  unsigned char alpha_;       // text opacity
  int cell_;                  // edge of a glyph cell in atlas pixels
  int atlasWidth_;            // atlas width in pixels
  int fontSize_;              // pixel size the atlas glyphs were drawn at
  int baseline_;              // atlas pixels from a cell's top to the glyphs' baseline; 0 unknown

  // The baseline's depth below a cell's top in atlas pixels: as measured on
  // the loaded atlas, else where the atlas's font puts it (0.77 of a cell).
  double Baseline() const { return baseline_ > 0 ? baseline_ : 0.77 * cell_; }
};
