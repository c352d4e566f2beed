// The bitmap font: glyph quads cut from the atlas texture.
#include "core/render/GLFont.h"

#include <cmath>
#include <cstring>

#include "GLApi.h"

GLFont::GLFont()
    : fontId_(-1),
      widths_{},
      texture_(0),
      ownsTexture_(true),
      colour_{0, 0, 0},
      alpha_(255),
      cell_(0),
      atlasWidth_(0),
      fontSize_(40),
      baseline_(0) {}

int GLFont::SetImage(int width, int height, unsigned int format, unsigned int type,
                     const void *pixels, int id) {
  if (texture_ == 0) {
    glGenTextures(1, &texture_);
    colour_[0] = colour_[1] = colour_[2] = 0;
    alpha_ = 255;
  }
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, width, height, 0, format, type, pixels);
  atlasWidth_ = width;
  cell_ = width / 16;
  fontId_ = id;
  return cell_;
}

void GLFont::SetPitch(const unsigned char *widths) { std::memcpy(widths_, widths, 256); }

void GLFont::SetColor(const unsigned char *rgb, unsigned char alpha) {
  colour_[0] = rgb[0];
  colour_[1] = rgb[1];
  colour_[2] = rgb[2];
  alpha_ = alpha;
}

int GLFont::CalcTextWidth(const char *text, float size, int offset) const {
  int sum = 0;
  for (const char *c = text; *c; c++)
    sum += widths_[GlyphIndex(static_cast<unsigned char>(*c), offset)];
  return static_cast<int>(std::floor(size * static_cast<float>(sum) / fontSize_ + 0.5f));
}

void GLFont::_DrawChar(int glyph, float scale) const {
  const int column = glyph % 16, row = glyph / 16;
  const float s0 = column / 16.0f, t0 = row / 16.0f;
  // Texel size; an atlas that was never loaded draws an empty quad.
  const float texel = atlasWidth_ > 0 ? 1.0f / atlasWidth_ : 0.0f;
  const float left = 2.0f * scale, right = (cell_ - 1) * scale, top = cell_ * scale;
  // Cell rows count from the top of the texture (t = 1). The quad leaves a
  // border of about one texel so that linear filtering never picks up the
  // neighbouring glyph; the bottom-left corner takes two texels because the
  // first pixel column of the bottom cell row holds the advance widths.
  glBegin(GL_QUADS);
  glTexCoord2f(s0 + 2.0f * texel, 15.0f / 16.0f - t0);
  glVertex3f(left, 0.0f, 0.0f);
  glTexCoord2f(s0 + 1.0f / 16.0f - texel, 15.0f / 16.0f - t0);
  glVertex3f(right, 0.0f, 0.0f);
  glTexCoord2f(s0 + 1.0f / 16.0f - texel, 1.0f - t0);
  glVertex3f(right, top, 0.0f);
  glTexCoord2f(s0 + texel, 1.0f - t0);
  glVertex3f(left, top, 0.0f);
  glEnd();
  glTranslatef(widths_[glyph] * scale, 0.0f, 0.0f);
}

void GLFont::Destroy() {
  if (ownsTexture_ && texture_ != 0) glDeleteTextures(1, &texture_);
  texture_ = 0;
}
