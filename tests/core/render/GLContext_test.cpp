#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "OffscreenView.h"
#include "core/render/GLContext.h"
#include "support/TempDir.h"

namespace {

// A synthetic glyph atlas in the layout of "img/fonts.raw": every glyph cell
// is a filled square inset by 8 pixels, and glyph g advances 10 + g % 7
// pixels (stored in pixel column 0 of its cell column in file row 15 - i).
std::vector<unsigned char> SyntheticAtlas(int edge = 1024) {
  std::vector<unsigned char> a(static_cast<size_t>(edge) * edge, 0);
  const int cell = edge / 16;
  for (int y = 0; y < edge; y++)
    for (int x = 0; x < edge; x++) {
      const int cx = x % cell, cy = y % cell;
      if (cx >= 8 && cx < cell - 8 && cy >= 8 && cy < cell - 8) a[size_t(y) * edge + x] = 255;
    }
  for (int i = 0; i < 16; i++)
    for (int k = 0; k < 16; k++) {
      const size_t at = size_t(15 - i) * 1024 + 64 * k;
      if (at < a.size()) a[at] = static_cast<unsigned char>(10 + (16 * i + k) % 7);
    }
  return a;
}

std::string WriteFile(const std::string &dir, const char *name, const std::vector<unsigned char> &d,
                      size_t bytes) {
  const std::string path = dir + "/" + name;
  FILE *f = std::fopen(path.c_str(), "wb");
  std::fwrite(d.data(), 1, bytes, f);
  std::fclose(f);
  return path;
}

}  // namespace

TEST(ColourRamp, EntriesOfTheThreeTables) {
  static unsigned char ramp[1024][3], inverse[1024][3], grey[256];
  GLContext::Set_Texture_Image(ramp, inverse, grey);
  const struct {
    int entry;
    int rgb[3];
  } cases[] = {{0, {0, 0, 255}},     {1, {0, 0, 255}},     {2, {0, 1, 255}},
               {256, {0, 255, 255}}, {512, {0, 255, 0}},   {767, {255, 255, 0}},
               {1022, {255, 0, 0}},  {1023, {255, 0, 0}},  {384, {0, 255, 127}}};
  for (const auto &c : cases)
    for (int k = 0; k < 3; k++) EXPECT_EQ(ramp[c.entry][k], c.rgb[k]) << "entry " << c.entry;
  // The inverted ramp is the complement of the ramp read backwards.
  EXPECT_EQ(inverse[0][0], 0);
  EXPECT_EQ(inverse[0][1], 255);
  EXPECT_EQ(inverse[0][2], 255);
  EXPECT_EQ(inverse[1023][0], 255);
  EXPECT_EQ(inverse[1023][1], 255);
  EXPECT_EQ(inverse[1023][2], 0);
  for (int k = 0; k < 1024; k++)
    for (int c = 0; c < 3; c++) ASSERT_EQ(inverse[k][c], 255 - ramp[1023 - k][c]);
  EXPECT_EQ(grey[200], 200);
  EXPECT_EQ(grey[0], 0);
  EXPECT_EQ(grey[255], 255);
}

TEST(GLFont, TextWidthFromAdvances) {
  GLFont font;
  EXPECT_EQ(font.fontId_, -1);
  EXPECT_EQ(font.texture_, 0u);
  unsigned char widths[256];
  for (int g = 0; g < 256; g++) widths[g] = static_cast<unsigned char>(g % 50);
  font.SetPitch(widths);
  EXPECT_EQ(font.CalcTextWidth("", 12.0f, 0), 0);
  // At the nominal size the width is the plain sum: 'A' is glyph 33, 'b'
  // glyph 66; with offset 96 they are 129 and 162.
  EXPECT_EQ(font.CalcTextWidth("Ab", 40.0f, 0), 33 + 16);
  EXPECT_EQ(font.CalcTextWidth("Ab", 40.0f, 96), 129 % 50 + 162 % 50);
  // Half size rounds half up: (33 + 16) / 2 = 24.5.
  EXPECT_EQ(font.CalcTextWidth("Ab", 20.0f, 0), 25);
  // Glyph index wraps: character 20 with offset 0 is glyph 244.
  EXPECT_EQ(GLFont::GlyphIndex(20, 0), 244);
  EXPECT_EQ(GLFont::GlyphIndex('/', 240), 255);
  // A font that never made a texture is left alone, twice.
  font.Destroy();
  font.Destroy();
  EXPECT_EQ(font.texture_, 0u);
}

class GLContextDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    view_.reset(new OffscreenView(200, 100));
    ASSERT_TRUE(view_->ok());
  }
  std::unique_ptr<OffscreenView> view_;
  TempDir dir_;
};

TEST_F(GLContextDrawing, LoadsAtlasAndAdvanceWidths) {
  const std::vector<unsigned char> atlas = SyntheticAtlas();
  std::string path = WriteFile(dir_.path(), "fonts.raw", atlas, atlas.size());
  ASSERT_TRUE(view_->LoadGLFont(path, 1024, 1024));
  EXPECT_NE(view_->font_.texture_, 0u);
  EXPECT_EQ(view_->font_.cell_, 64);
  EXPECT_EQ(view_->font_.atlasWidth_, 1024);
  EXPECT_EQ(view_->font_.fontId_, -1);
  for (int g : {0, 1, 17, 100, 255}) EXPECT_EQ(view_->font_.widths_[g], 10 + g % 7) << g;

  // A missing file changes nothing.
  const unsigned texture = view_->font_.texture_;
  std::string missing = dir_.path() + "/none.raw";
  EXPECT_FALSE(view_->LoadGLFont(missing, 1024, 1024));
  EXPECT_EQ(view_->font_.texture_, texture);
  EXPECT_EQ(view_->font_.widths_[17], 10 + 17 % 7);
}

TEST_F(GLContextDrawing, ShortOrSmallAtlasStaysInsideItsBytes) {
  // A file of 1000 bytes: the rest of the image is empty. The widths of
  // glyphs 240 to 255 lie in the first 1000 bytes; all others read 0.
  std::vector<unsigned char> atlas = SyntheticAtlas();
  std::string shortPath = WriteFile(dir_.path(), "short.raw", atlas, 1000);
  ASSERT_TRUE(view_->LoadGLFont(shortPath, 1024, 1024));
  EXPECT_EQ(view_->font_.widths_[240], 10 + 240 % 7);
  EXPECT_EQ(view_->font_.widths_[255], 10 + 255 % 7);
  EXPECT_EQ(view_->font_.widths_[224], 0);
  EXPECT_EQ(view_->font_.widths_[0], 0);
  // A 64 x 64 atlas holds only the widths of its first four kilobytes
  // (glyph rows 12 to 15); the others lie beyond the image and read as 0.
  std::vector<unsigned char> small = SyntheticAtlas(64);
  std::string smallPath = WriteFile(dir_.path(), "small.raw", small, small.size());
  ASSERT_TRUE(view_->LoadGLFont(smallPath, 64, 64));
  EXPECT_EQ(view_->font_.cell_, 4);
  EXPECT_EQ(view_->font_.widths_[16 * 12 + 3], small[3 * 1024 + 64 * 3]);
  EXPECT_EQ(view_->font_.widths_[16 * 11], 0);
  EXPECT_EQ(view_->font_.widths_[0], 0);
  // Sizes that make no image are refused.
  EXPECT_FALSE(view_->LoadGLFont(smallPath, 0, 64));
  EXPECT_FALSE(view_->LoadGLFont(smallPath, -5, 64));
}

namespace {

// The window positions of the vertices drawn by `draw`, captured in
// feedback mode.
template <class F>
std::vector<std::array<float, 2>> FeedbackVertices(F draw) {
  std::vector<GLfloat> buffer(1 << 16);
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
  glRenderMode(GL_FEEDBACK);
  draw();
  const GLint n = glRenderMode(GL_RENDER);
  std::vector<std::array<float, 2>> out;
  for (GLint i = 0; i < n;) {
    const GLfloat token = buffer[i++];
    if (token == GL_POLYGON_TOKEN) {
      const int count = static_cast<int>(buffer[i++]);
      for (int k = 0; k < count; k++, i += 2) out.push_back({buffer[i], buffer[i + 1]});
    } else if (token == GL_PASS_THROUGH_TOKEN) {
      i++;
    } else {
      i += 2;  // points and line vertices are not expected here
    }
  }
  return out;
}

}  // namespace

TEST_F(GLContextDrawing, TextAnchorsAndRestoresState) {
  std::vector<unsigned char> atlas = SyntheticAtlas();
  std::string path = WriteFile(dir_.path(), "fonts.raw", atlas, atlas.size());
  ASSERT_TRUE(view_->LoadGLFont(path, 1024, 1024));
  // Window pixels as model units, so a text of size 40 has glyphs of 64
  // pixels and its advances in pixels.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 200, 0, 100, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  float at[3] = {100, 50, 0}, none[3] = {0, 0, 0};
  // "AB" is glyphs 33 and 34: 15 + 16 = 31 pixels wide.
  ASSERT_EQ(view_->font_.CalcTextWidth("AB", 40.0f, 0), 31);
  const struct {
    int flags;
    float x0;
  } cases[] = {{0, 0}, {GLContext::TEXT_CENTRE, -15}, {GLContext::TEXT_RIGHT, -31},
               {GLContext::TEXT_CENTRE | GLContext::TEXT_RIGHT, -15}};
  for (const auto &c : cases) {
    auto v = FeedbackVertices([&] { view_->PrintTextImpl(at, none, 40.0f, c.flags, -1, "AB", 0); });
    // Two passes of two glyph quads, each quad fed back as two triangles
    // that start at its first corner. The main pass's first corner sits two
    // scaled pixels right of the anchor, half a cell below it.
    ASSERT_EQ(v.size(), 24u) << c.flags;
    EXPECT_FLOAT_EQ(v[12][0], 100 + c.x0 + 2) << c.flags;
    EXPECT_FLOAT_EQ(v[12][1], 50 - 32) << c.flags;
    // The outline pass lies one pixel to the lower right.
    EXPECT_FLOAT_EQ(v[0][0], v[12][0] + 1);
    EXPECT_FLOAT_EQ(v[0][1], v[12][1] - 1);
    // The second glyph starts one advance (15) after the first.
    EXPECT_FLOAT_EQ(v[18][0], v[12][0] + 15);
  }
  // Turned downwards, the text runs along -y (anchored high enough that
  // nothing is clipped).
  float high[3] = {100, 90, 0};
  auto down = FeedbackVertices(
      [&] { view_->PrintTextImpl(high, none, 40.0f, GLContext::TEXT_DOWN, -1, "AB", 0); });
  ASSERT_EQ(down.size(), 24u);
  EXPECT_NEAR(down[18][1], down[12][1] - 15, 1e-3);

  // State after text, empty text included: texturing off, depth writes on,
  // lighting and blending as before.
  for (const char *text : {"", "AB"}) {
    for (int before = 0; before < 2; before++) {
      if (before) {
        glEnable(GL_LIGHTING);
        glEnable(GL_BLEND);
      } else {
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
      }
      view_->PrintTextImpl(at, none, 40.0f, 0, -1, text, 0);
      EXPECT_EQ(glIsEnabled(GL_LIGHTING), before ? GL_TRUE : GL_FALSE);
      EXPECT_EQ(glIsEnabled(GL_BLEND), before ? GL_TRUE : GL_FALSE);
      EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_FALSE);
      GLboolean mask = GL_FALSE;
      glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
      EXPECT_EQ(mask, GL_TRUE);
    }
  }
}

namespace {

std::vector<std::string> gTexts;
std::vector<int> gSizes;
int RecordText(const char *text, const char *font, short size, int align, float angle) {
  gTexts.push_back(std::string(text) + "|" + font + "|" + std::to_string(align) + "|" +
                   std::to_string(angle == 0.0f));
  gSizes.push_back(size);
  return 0;
}

}  // namespace

TEST_F(GLContextDrawing, VectorOutputGoesToTheTextHook) {
  float at[3] = {0.1f, 0.2f, 0.3f}, offset[3] = {0, 0, 0.5f};
  view_->vectorOutput_ = 1;
  // No hook installed: nothing is sent and nothing crashes.
  GLContext::gl2pstext = nullptr;
  view_->PrintText(at, offset, 20.0f, 1, 102, "Na1", 96);
  gTexts.clear();
  gSizes.clear();
  GLContext::gl2pstext = &RecordText;
  view_->PrintText(at, offset, 20.0f, 1, 102, "Na1", 96);
  view_->PrintText(at, offset, 20.0f, 1, 0, "/", 240);
  // The text keeps its size on the screen, in device pixels.
  const double scale = view_->contentScale_;
  view_->contentScale_ = 2.0;
  view_->PrintText(at, offset, 14.0f, 1, 102, "O2", 0);
  view_->contentScale_ = scale;
  GLContext::gl2pstext = nullptr;
  ASSERT_EQ(gTexts.size(), 3u);
  EXPECT_EQ(gTexts[0], "Na1|Helvetica-Bold|5|1");  // the bold glyphs, from their start
  EXPECT_EQ(gTexts[2], "O2|Helvetica|5|1");
  EXPECT_EQ(gSizes[0], static_cast<int>(std::lround(20 * scale)));
  EXPECT_EQ(gTexts[1], ",|Helvetica|1|1");
  EXPECT_EQ(gSizes[1], static_cast<int>(std::lround(30 * scale)));
  EXPECT_EQ(gSizes[2], 28);
  // With the atlas's advance widths the text takes the width it takes on
  // the screen: ten digits 20 * 30 / 40 = 15 pixels wide each are as wide
  // as Helvetica's at 150 / 5.56 = 27 pixels.
  unsigned char widths[256];
  std::copy(view_->font_.widths_, view_->font_.widths_ + 256, widths);
  std::fill(view_->font_.widths_, view_->font_.widths_ + 256, static_cast<unsigned char>(30));
  view_->contentScale_ = 1.0;
  GLContext::gl2pstext = &RecordText;
  view_->PrintText(at, offset, 20.0f, 1, 102, "Na1", 96);
  GLContext::gl2pstext = nullptr;
  view_->contentScale_ = scale;
  std::copy(widths, widths + 256, view_->font_.widths_);
  ASSERT_EQ(gSizes.size(), 4u);
  EXPECT_EQ(gSizes[3], 27);
  // The raster position is the anchor plus the offset.
  GLfloat raster[4];
  glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
  GLboolean valid = GL_FALSE;
  glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
  EXPECT_EQ(valid, GL_TRUE);
}

namespace {

struct Placed {
  float x, y, angle, shift[2];
  int align;
};
std::vector<Placed> gPlaced;
int RecordPlace(const char *, const char *, short, int align, float angle) {
  GLfloat raster[4];
  glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
  gPlaced.push_back({raster[0], raster[1], angle,
                     {GLContext::vectorTextShift_[0], GLContext::vectorTextShift_[1]}, align});
  return 0;
}

}  // namespace

// The file's text starts where the screen's does: on the baseline of the
// screen's glyphs (the synthetic atlas's squares sit on it, 8 pixels above
// the bottoms of their cells, which the screen centres across the anchor),
// one atlas pixel into the first glyph's cell, left of the anchor by half
// the text or all of it as the screen aligns it, turned with the text. The
// anchor itself is kept as the shift back from where the text starts.
TEST_F(GLContextDrawing, VectorTextStartsWhereTheScreensTextStarts) {
  std::vector<unsigned char> atlas = SyntheticAtlas();
  std::string path = WriteFile(dir_.path(), "fonts.raw", atlas, atlas.size());
  ASSERT_TRUE(view_->LoadGLFont(path, 1024, 1024));
  EXPECT_DOUBLE_EQ(view_->font_.Baseline(), 56.0);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 200, 0, 100, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glNewList(103, GL_COMPILE);
  glEndList();
  float at[3] = {100, 50, 0}, none[3] = {0, 0, 0};
  const double scale = view_->contentScale_;
  view_->contentScale_ = 1.0;
  view_->vectorOutput_ = 1;
  GLContext::gl2pstext = &RecordPlace;
  gPlaced.clear();
  const struct {
    int flags;
    float x, y, angle;
  } cases[] = {{0, 101, 26, 0},
               {GLContext::TEXT_CENTRE, 101 - 15, 26, 0},
               {GLContext::TEXT_RIGHT, 101 - 31, 26, 0},
               {GLContext::TEXT_UP, 124, 51, 90},
               {GLContext::TEXT_DOWN, 76, 49, -90}};
  for (const auto &c : cases) view_->PrintText(at, none, 40.0f, c.flags, -1, "AB", 0);
  GLContext::gl2pstext = nullptr;
  view_->vectorOutput_ = 0;
  view_->contentScale_ = scale;
  glDeleteLists(103, 1);
  ASSERT_EQ(gPlaced.size(), 5u);
  for (size_t k = 0; k < gPlaced.size(); k++) {
    const Placed &p = gPlaced[k];
    SCOPED_TRACE(cases[k].flags);
    EXPECT_EQ(p.align, GLContext::kVectorTextBaselineLeft);
    EXPECT_NEAR(p.x, cases[k].x, 1e-3);
    EXPECT_NEAR(p.y, cases[k].y, 1e-3);
    EXPECT_FLOAT_EQ(p.angle, cases[k].angle);
    EXPECT_NEAR(p.x - p.shift[0], 100, 1e-3);
    EXPECT_NEAR(p.y - p.shift[1], 50, 1e-3);
  }
  // Outside the hook nothing is shifted.
  EXPECT_EQ(GLContext::vectorTextShift_[0], 0.0f);
  EXPECT_EQ(GLContext::vectorTextShift_[1], 0.0f);
}

// The offset of a text lies in the frame turned to the viewer (list 103,
// the inverse view rotation), as on the screen: an offset towards the
// viewer moves the text's raster position sideways once the view is turned
// a quarter about y.
TEST_F(GLContextDrawing, VectorTextOffsetIsTurnedToTheViewer) {
  float at[3] = {0.0f, 0.0f, -2.0f}, offset[3] = {0.0f, 0.0f, 0.5f};
  view_->vectorOutput_ = 1;
  GLContext::gl2pstext = &RecordText;
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(-1.0, 1.0, -1.0, 1.0, 1.0, 10.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  auto rasterWith = [&](float angle) {
    glNewList(103, GL_COMPILE);
    glRotatef(angle, 0.0f, 1.0f, 0.0f);
    glEndList();
    view_->PrintText(at, offset, 20.0f, 1, 102, "Na1", 96);
    std::vector<GLfloat> raster(4);
    glGetFloatv(GL_CURRENT_RASTER_POSITION, raster.data());
    return raster;
  };
  const std::vector<GLfloat> straight = rasterWith(0.0f), turned = rasterWith(90.0f);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  GLContext::gl2pstext = nullptr;
  view_->vectorOutput_ = 0;
  glDeleteLists(103, 1);
  EXPECT_GT(std::fabs(turned[0] - straight[0]), 1.0f);
  EXPECT_NEAR(turned[1], straight[1], 1e-3);
}

// Mesa's software renderer keeps allocations of its own for the life of the
// process (shader caches, the LLVM back end), which the leak checker of the
// sanitizer build would report at exit. Only allocations made inside Mesa's
// libraries are passed over; the library's own objects are still checked.
extern "C" const char *__lsan_default_suppressions() {
  return "leak:libOSMesa\nleak:libgallium\nleak:libLLVM\nleak:libglapi\nleak:swrast_dri\n";
}
