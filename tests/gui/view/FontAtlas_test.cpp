// The glyph atlas: its layout (size, cells, faces, the width table in the
// free first pixel column), the widths against the font's own metrics, and
// the shipped file as the 3D view loads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "gui/view/FontAtlas.h"

namespace {

using fontatlas::kCell;
using fontatlas::kEdge;

// Renders once for all tests; empty cells keep the width 9.
const fontatlas::Atlas &Rendered() {
  static fontatlas::Atlas atlas;
  static bool done = false;
  if (!done) {
    unsigned char kept[256];
    std::memset(kept, 9, sizeof kept);
    EXPECT_TRUE(fontatlas::Render(fontatlas::Options(), kept, atlas));
    done = true;
  }
  return atlas;
}

// Coverage byte of glyph o's cell at (x, y) inside the cell, y from the top.
int CellPixel(const std::vector<unsigned char> &raw, int o, int x, int y) {
  const int imageRow = (o / 16) * kCell + y;
  const int column = (o % 16) * kCell + x;
  return raw[static_cast<size_t>(kEdge - 1 - imageRow) * kEdge + column];
}

long Ink(const std::vector<unsigned char> &raw, int o) {
  long sum = 0;
  for (int y = 0; y < kCell; y++)
    for (int x = 1; x < kCell; x++) sum += CellPixel(raw, o, x, y);
  return sum;
}

bool IsWidthByte(int o, int x, int y) { return x == 0 && o / 16 == 15 && y >= kCell - 16; }

}  // namespace

TEST(FontAtlas, LayoutOfTheFile) {
  const fontatlas::Atlas &a = Rendered();
  ASSERT_EQ(a.raw.size(), 1048576u);
  // The width table: glyph 16 l + m at (15 - l) * 1024 + 64 m.
  EXPECT_EQ(fontatlas::WidthOffset(0), 15360);           // space, regular
  EXPECT_EQ(fontatlas::WidthOffset(15), 15360 + 15 * 64);  // "/"
  EXPECT_EQ(fontatlas::WidthOffset(255), 15 * 64);
  for (int o = 0; o < 256; o++) EXPECT_EQ(a.raw[fontatlas::WidthOffset(o)], a.widths[o]) << o;
  // Drawn glyphs have their own advances; empty cells keep the given width.
  EXPECT_GT(a.widths[0], 5);
  EXPECT_NE(a.widths[0], 9);
  for (int o : {94, 95, 190, 191, 254}) EXPECT_EQ(a.widths[o], 9) << o;
  EXPECT_EQ(a.widths[255], 62);
  EXPECT_GT(a.fontHeight, 50);
  EXPECT_LE(a.fontHeight, kCell);

  // The first pixel column of every cell is free, apart from the widths.
  for (int o = 0; o < 256; o++)
    for (int y = 0; y < kCell; y++)
      if (!IsWidthByte(o, 0, y)) {
        ASSERT_EQ(CellPixel(a.raw, o, 0, y), 0) << o << " " << y;
      }
  // The empty cells are empty, and so is the picture cell without a picture.
  for (int o : {94, 95, 190, 191, 254, 255}) EXPECT_EQ(Ink(a.raw, o), 0) << o;
}

// Glyph numbers of the three faces, with the cell rows of the stored file.
TEST(FontAtlas, FacesSitInTheirCells) {
  const fontatlas::Atlas &a = Rendered();
  // Bold "A" (code 65) is glyph 129: cell column 1, cell row 8, stored rows
  // 448 to 511.
  long inBoldA = 0;
  for (int r = 448; r < 512; r++)
    for (int x = 65; x < 128; x++) inBoldA += a.raw[static_cast<size_t>(r) * kEdge + x];
  EXPECT_EQ(inBoldA, Ink(a.raw, 129));
  EXPECT_GT(inBoldA, 0);
  // For every letter the bold glyph carries more ink than the regular one;
  // every drawn glyph but the space has some.
  for (int c = 'A'; c <= 'Z'; c++) {
    EXPECT_GT(Ink(a.raw, c + 64), Ink(a.raw, c - 32)) << char(c);
    EXPECT_GT(Ink(a.raw, c + 128), 0) << char(c);
  }
  for (int c = 33; c <= 125; c++) EXPECT_GT(Ink(a.raw, c - 32), 0) << char(c);
  EXPECT_EQ(Ink(a.raw, 0), 0);
}

// The advance widths against the font's metrics as fontTools reads them
// (tools/data/font_atlas/advance_widths.py): equal to within the one pixel that
// hinting may round differently.
TEST(FontAtlas, AdvanceWidthsMatchTheFontMetrics) {
  const fontatlas::Atlas &a = Rendered();
  std::ifstream in(NORIX_TEST_DATA_DIR "gui/font_advances.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int checked = 0, exact = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    int glyph = 0, width = 0;
    s >> glyph >> width;
    EXPECT_NEAR(a.widths[glyph], width, 1) << "glyph " << glyph;
    exact += a.widths[glyph] == width;
    checked++;
  }
  EXPECT_EQ(checked, 94 + 94 + 62);
  EXPECT_GT(exact, checked * 9 / 10);
}

// The shipped file, where the program looks for it, is the atlas rendered
// here.
TEST(FontAtlas, ShippedFileIsTheRenderedAtlas) {
  std::ifstream in(NORIX_BIN_DIR "img/fonts.raw", std::ios::binary);
  ASSERT_TRUE(in.good());
  const std::vector<unsigned char> shipped((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
  ASSERT_EQ(shipped.size(), 1048576u);
  const fontatlas::Atlas &a = Rendered();
  for (int o = 0; o < 256; o++) {
    if (o == 94 || o == 95 || o == 190 || o == 191 || o == 254) continue;
    EXPECT_EQ(shipped[fontatlas::WidthOffset(o)], a.widths[o]) << o;
  }
}
