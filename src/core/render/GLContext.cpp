// The drawing context: glyph atlas loading, text drawing and the colour
// tables of the ramp textures.
#include "core/render/GLContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "GLApi.h"

int *GLContext::gl_attrib = nullptr;
GLContext::TextHook GLContext::gl2pstext = nullptr;
float GLContext::vectorTextShift_[2] = {0.0f, 0.0f};

GLContext::GLContext()
    : rampTexture_(0),
      inverseRampTexture_(0),
      greyTexture_(0),
      aspect_(1.0f),
      fitFactor_(1.0f),
      width_(0),
      height_(0),
      vectorOutput_(0),
      contentScale_(1.0),
      exportScale_(1),
      coarseShapes_(false),
      bondsLeftOut_(false),
      drawMotionPicture_(false),
      motionTexture_(0),
      compilingPieces_(nullptr),
      nextPiece_(0),
      pieceFill_(0),
      piecePer_(0),
      atomsPerPiece_(1000),
      bondsPerPiece_(2000),
      atomBatchPiece_(0),
      bondBatchPiece_(0),
      batchShapes_(true),
      listBytes_(0),
      checkListRoom_(false),
      listGeneration_(0) {}

GLContext::~GLContext() {}

int GLContext::LineWidthFactor() const {
  return static_cast<int>(std::floor(exportScale_ * contentScale_ + 0.5));
}

namespace {

// The atlas layout the advance widths are read from: rows of 1024 bytes and
// cells of 64 pixels, whatever size the atlas is loaded with.
const long kWidthRow = 1024;
const long kWidthCell = 64;
// Larger atlases than this are refused: the program uses 1024 x 1024.
const long kMaxAtlasEdge = 16384;

}  // namespace

bool GLContext::LoadGLFont(std::string &path, int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxAtlasEdge || height > kMaxAtlasEdge) return false;
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
  // A short file leaves the rest of the image transparent rather than
  // uploading bytes that were never read.
  std::vector<unsigned char> pixels(size, 0);
  const size_t got = std::fread(pixels.data(), 1, size, f);
  std::fclose(f);
  (void)got;

  if (font_.texture_ == 0) {
    glGenTextures(1, &font_.texture_);
    font_.colour_[0] = font_.colour_[1] = font_.colour_[2] = 0;
    font_.alpha_ = 255;
  }
  glBindTexture(GL_TEXTURE_2D, font_.texture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, width, height, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
               pixels.data());
  font_.atlasWidth_ = width;
  font_.cell_ = width / 16;
  font_.fontId_ = -1;
  // The baseline lies below the lowest row that the regular "H" covers.
  font_.baseline_ = 0;
  const int cell = font_.cell_, glyph = GLFont::GlyphIndex('H', 0);
  if (height >= 16 * cell)
    for (int r = cell - 1; r > 0 && font_.baseline_ == 0; r--) {
      const long row = static_cast<long>(height) - 1 - (glyph / 16) * cell - r;  // stored bottom-up
      for (int x = 1; x < cell; x++)
        if (pixels[static_cast<size_t>(row * width + (glyph % 16) * cell + x)] >= 128) {
          font_.baseline_ = r + 1;
          break;
        }
    }

  // Glyph 16 i + k keeps its advance in pixel column 0 of cell column k in
  // file row 15 - i. Positions beyond a smaller image give width 0.
  for (int i = 0; i < 16; i++)
    for (int k = 0; k < 16; k++) {
      const size_t at = static_cast<size_t>((15 - i) * kWidthRow + kWidthCell * k);
      font_.widths_[16 * i + k] = at < size ? pixels[at] : 0;
    }
  return true;
}

void GLContext::PrintText(float *position, float *offset, float size, int flags, int list,
                          const char *text, int glyphOffset) {
  if (vectorOutput_ != 1) {
    PrintTextImpl(position, offset, size, flags, list, text, glyphOffset);
    return;
  }
  // The vector file takes the text's colour from the raster colour, which
  // glRasterPos latches from the current colour, lit when lighting is on:
  // the text is given the font's colour, as on screen, unlit.
  GLfloat current[4];
  glGetFloatv(GL_CURRENT_COLOR, current);
  const bool lit = glIsEnabled(GL_LIGHTING);
  glDisable(GL_LIGHTING);
  glColor4ub(font_.colour_[0], font_.colour_[1], font_.colour_[2], font_.alpha_);
  // The offset lies in the frame turned to the viewer, as on the screen.
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glTranslatef(position[0], position[1], position[2]);
  glCallList(103);
  glRasterPos3f(offset[0], offset[1], offset[2]);
  glPopMatrix();
  glColor4fv(current);
  if (lit) glEnable(GL_LIGHTING);
  // Without the program's text function there is nowhere to send the text:
  // it is left out of the export rather than crashing it.
  if (!gl2pstext) return;
  // The text keeps the size it has on the screen, in device pixels (the
  // file's unit): the glyph atlas's digits are as wide there as the file
  // font's (Helvetica's digits are 0.556 of its size), so that a label
  // takes the room it takes on the screen; without advance widths, `size`
  // text pixels of `contentScale_` device pixels each. The marker glyph
  // has no character of its own in the vector fonts; a comma half as large
  // again stands in for it, centred where the marker is.
  const int digits = font_.CalcTextWidth("0123456789", size, glyphOffset == 240 ? 0 : glyphOffset);
  const double em = digits > 0 ? digits / 5.56 : static_cast<double>(size);
  const double pixels = std::max(1.0, em * contentScale_);
  if (glyphOffset == 240) {
    gl2pstext(",", "Helvetica", static_cast<short>(std::min(std::lround(1.5 * pixels), 4000L)),
              kVectorTextCentred, 0.0f);
    return;
  }
  // The file's text starts where the screen's does, on its baseline
  // (PrintTextImpl: the glyph cells are centred across the anchor and begin
  // one atlas pixel in, turned with the text), so that it is placed alike
  // whatever alignment a format would make of its own.
  const double scale = size / font_.fontSize_;
  const int width = font_.CalcTextWidth(text, size, glyphOffset);
  int x0 = 0;
  if (flags & TEXT_CENTRE)
    x0 = -(width / 2);
  else if (flags & TEXT_RIGHT)
    x0 = -width;
  const int y0 = static_cast<int>(-font_.cell_ * 0.5 * scale);
  const double along = (x0 + scale) * contentScale_;
  const double up = (y0 + (font_.cell_ - font_.Baseline()) * scale) * contentScale_;
  double dx = along, dy = up;
  float angle = 0.0f;
  if (flags & TEXT_DOWN) {
    dx = up, dy = -along, angle = -90.0f;
  } else if (flags & TEXT_UP) {
    dx = -up, dy = along, angle = 90.0f;
  }
  // The raster position moves without drawing; the anchor stays where the
  // export looks for what hides the text.
  vectorTextShift_[0] = static_cast<float>(dx);
  vectorTextShift_[1] = static_cast<float>(dy);
  glBitmap(0, 0, 0.0f, 0.0f, vectorTextShift_[0], vectorTextShift_[1], nullptr);
  // The bold block of glyphs (offset 96) in the bold face.
  gl2pstext(text, glyphOffset == 96 ? "Helvetica-Bold" : "Helvetica",
            static_cast<short>(std::min(std::lround(pixels), 4000L)), kVectorTextBaselineLeft,
            angle);
  vectorTextShift_[0] = vectorTextShift_[1] = 0.0f;
}

void GLContext::PrintTextImpl(float *position, float *offset, float size, int flags, int list,
                              const char *text, int glyphOffset) {
  const float scale = size / font_.fontSize_;
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, font_.texture_);
  glDepthMask(GL_FALSE);
  const bool lit = glIsEnabled(GL_LIGHTING);
  glDisable(GL_LIGHTING);
  const bool blended = glIsEnabled(GL_BLEND);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glTranslatef(position[0], position[1], position[2]);
  glCallList(103);  // the inverse view rotation: the text faces the viewer
  glTranslatef(offset[0], offset[1], offset[2]);
  // One unit becomes one text pixel: the projections span -1 .. 1 across.
  const float t = static_cast<float>(2.0 * contentScale_ / width_);
  if (list > 0) {
    glCallList(list);
    glScalef(t, t, 1.0f);
  } else if (list == 0) {
    glScalef(t, t, 1.0f);
  }

  const int width = font_.CalcTextWidth(text, size, glyphOffset);
  // Turns by -90 or +90 degrees; cos 90 is taken as the double nearest to
  // it, as a rotation by pi/2 computes it.
  const double c = 6.123233995736766e-17;
  double turn[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  if (flags & TEXT_DOWN) {
    turn[0] = c, turn[1] = -1, turn[4] = 1, turn[5] = c;
  } else if (flags & TEXT_UP) {
    turn[0] = c, turn[1] = 1, turn[4] = -1, turn[5] = c;
  }
  glMultMatrixd(turn);
  const int y0 = static_cast<int>(-font_.cell_ * 0.5 * scale);
  int x0 = 0;
  if (flags & TEXT_CENTRE)
    x0 = -(width / 2);
  else if (flags & TEXT_RIGHT)
    x0 = -width;
  glTranslatef(static_cast<float>(x0), static_cast<float>(y0), 0.0f);

  const unsigned char *rgb = font_.colour_;
  const float alpha = font_.alpha_ / 255.0f;
  // Without a loaded atlas there are no glyphs to draw (the quads would be
  // untextured slivers).
  if (font_.texture_ == 0 || font_.cell_ <= 0) text = "";
  // Outline: the text once more in the complementary colour, one pixel to
  // the lower right, under the text itself.
  glPushMatrix();
  glTranslatef(1.0f, -1.0f, 0.0f);
  glColor4f((255 - rgb[0]) / 255.0f, (255 - rgb[1]) / 255.0f, (255 - rgb[2]) / 255.0f, alpha);
  for (const char *p = text; *p; p++)
    font_._DrawChar(GLFont::GlyphIndex(static_cast<unsigned char>(*p), glyphOffset), scale);
  glPopMatrix();
  glPushMatrix();
  glColor4f(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, alpha);
  for (const char *p = text; *p; p++)
    font_._DrawChar(GLFont::GlyphIndex(static_cast<unsigned char>(*p), glyphOffset), scale);
  glPopMatrix();

  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glDisable(GL_TEXTURE_2D);
  if (!blended) glDisable(GL_BLEND);
  if (lit) glEnable(GL_LIGHTING);
  glDepthMask(GL_TRUE);
}

void GLContext::Set_Texture_Image(unsigned char (*ramp)[3], unsigned char (*inverseRamp)[3],
                                  unsigned char *grey) {
  static const int kStops[5][3] = {
      {0, 0, 255}, {0, 255, 255}, {0, 255, 0}, {255, 255, 0}, {255, 0, 0}};
  // First entry of each segment; 256 and 767 are written by two segments
  // with the same colour.
  static const int kBase[4] = {1, 256, 512, 767};
  const unsigned char blue[3] = {0, 0, 255}, green[3] = {0, 255, 0}, red[3] = {255, 0, 0};
  for (int c = 0; c < 3; c++) {
    ramp[0][c] = blue[c];
    ramp[512][c] = green[c];
    ramp[1023][c] = red[c];
  }
  for (int j = 0; j < 4; j++) {
    // Each iteration writes its own entry only.
#pragma omp parallel for schedule(static)
    for (int k = 0; k < 256; k++)
      for (int c = 0; c < 3; c++)
        ramp[kBase[j] + k][c] =
            static_cast<unsigned char>((kStops[j][c] * (255 - k) + kStops[j + 1][c] * k) / 255);
  }
  for (int k = 0; k < RAMP_SIZE; k++)
    for (int c = 0; c < 3; c++) inverseRamp[k][c] = 255 - ramp[RAMP_SIZE - 1 - k][c];
  for (int k = 0; k < GREY_SIZE; k++) grey[k] = static_cast<unsigned char>(k);
}
