// Compares two glyph atlases (see include/gui/view/FontAtlas.h for the layout) by
// what the 3D view's text drawer takes from them: the advance width of every
// glyph, and per glyph cell the box of its ink and the ink's total coverage.
// Another FreeType or font release moves edges by antialiasing steps; the
// comparison allows that much and no more.
//
//   compare_font_atlas SHIPPED.raw GENERATED.raw
//   compare_font_atlas --self-test SHIPPED.raw
//
// Exit status 0 when the atlases agree, 1 when they differ (each difference
// is printed), 2 when a file cannot be read. The self-test checks that the
// comparison accepts the file against itself and refuses copies that are
// changed as a real fault would change them.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gui/view/FontAtlas.h"

namespace {

using fontatlas::kCell;
using fontatlas::kEdge;

// Tolerances: advance widths in pixels, ink box edges in pixels, total
// coverage as a fraction of the larger of the two (with a floor for
// glyphs of little ink, such as "." and "'").
constexpr int kWidthTolerance = 1;
constexpr int kBoxTolerance = 1;
constexpr double kCoverageTolerance = 0.06;
constexpr long kCoverageFloor = 255L * 12;
// A pixel belongs to the box when at least half covered.
constexpr int kInkThreshold = 128;

struct Glyph {
  bool empty = true;
  int left = 0, right = 0, top = 0, bottom = 0;
  long coverage = 0;
};

bool IsWidthByte(int o, int x, int y) { return x == 0 && o / 16 == 15 && y >= kCell - 16; }

int Pixel(const std::vector<unsigned char> &raw, int o, int x, int y) {
  const int imageRow = (o / 16) * kCell + y;
  const int column = (o % 16) * kCell + x;
  return raw[static_cast<size_t>(kEdge - 1 - imageRow) * kEdge + column];
}

Glyph Measure(const std::vector<unsigned char> &raw, int o) {
  Glyph g;
  for (int y = 0; y < kCell; y++)
    for (int x = 0; x < kCell; x++) {
      if (IsWidthByte(o, x, y)) continue;
      const int v = Pixel(raw, o, x, y);
      g.coverage += v;
      if (v < kInkThreshold) continue;
      if (g.empty) {
        g.left = g.right = x;
        g.top = g.bottom = y;
        g.empty = false;
      }
      g.left = std::min(g.left, x);
      g.right = std::max(g.right, x);
      g.top = std::min(g.top, y);
      g.bottom = std::max(g.bottom, y);
    }
  return g;
}

// The differences beyond the tolerances, one line each; empty when none.
std::vector<std::string> Differences(const std::vector<unsigned char> &a,
                                     const std::vector<unsigned char> &b) {
  std::vector<std::string> out;
  if (a.size() != static_cast<size_t>(fontatlas::kSize) || b.size() != a.size()) {
    out.push_back("sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
                  " (expected " + std::to_string(fontatlas::kSize) + ")");
    return out;
  }
  char line[200];
  for (int o = 0; o < 256; o++) {
    const int wa = a[fontatlas::WidthOffset(o)], wb = b[fontatlas::WidthOffset(o)];
    if (std::abs(wa - wb) > kWidthTolerance) {
      std::snprintf(line, sizeof line, "glyph %d: advance width %d against %d", o, wa, wb);
      out.push_back(line);
    }
    const Glyph ga = Measure(a, o), gb = Measure(b, o);
    if (ga.empty != gb.empty) {
      std::snprintf(line, sizeof line, "glyph %d: %s against %s", o,
                    ga.empty ? "no ink" : "ink", gb.empty ? "no ink" : "ink");
      out.push_back(line);
      continue;
    }
    if (!ga.empty && (std::abs(ga.left - gb.left) > kBoxTolerance ||
                      std::abs(ga.right - gb.right) > kBoxTolerance ||
                      std::abs(ga.top - gb.top) > kBoxTolerance ||
                      std::abs(ga.bottom - gb.bottom) > kBoxTolerance)) {
      std::snprintf(line, sizeof line,
                    "glyph %d: ink box x %d..%d y %d..%d against x %d..%d y %d..%d", o, ga.left,
                    ga.right, ga.top, ga.bottom, gb.left, gb.right, gb.top, gb.bottom);
      out.push_back(line);
    }
    const long larger = std::max(ga.coverage, gb.coverage);
    const double allowed = std::max(static_cast<double>(kCoverageFloor),
                                    kCoverageTolerance * static_cast<double>(larger));
    if (std::labs(ga.coverage - gb.coverage) > allowed) {
      std::snprintf(line, sizeof line, "glyph %d: coverage %ld against %ld", o, ga.coverage,
                    gb.coverage);
      out.push_back(line);
    }
  }
  return out;
}

bool Load(const char *path, std::vector<unsigned char> &raw) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  raw.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Copies of `raw` changed as faults would change them; each must be refused.
int SelfTest(const std::vector<unsigned char> &raw) {
  int failures = 0;
  auto expect = [&failures](bool ok, const char *what) {
    if (!ok) {
      std::fprintf(stderr, "self-test: %s\n", what);
      failures++;
    }
  };
  expect(Differences(raw, raw).empty(), "the file differs from itself");

  const int glyphA = 'A' - 32;
  auto cellIndex = [](int o, int x, int y) {
    return static_cast<size_t>(kEdge - 1 - ((o / 16) * kCell + y)) * kEdge +
           (o % 16) * kCell + x;
  };
  // A glyph moved down by three pixels (a wrong baseline).
  std::vector<unsigned char> moved = raw;
  for (int y = kCell - 1; y >= 0; y--)
    for (int x = 1; x < kCell; x++)
      moved[cellIndex(glyphA, x, y)] = y >= 3 ? raw[cellIndex(glyphA, x, y - 3)] : 0;
  expect(!Differences(raw, moved).empty(), "a glyph moved by three pixels passes");
  // A glyph drawn in another face (the bold "A" in the regular cell).
  std::vector<unsigned char> bold = raw;
  const int boldA = glyphA + fontatlas::kBold;
  for (int y = 0; y < kCell; y++)
    for (int x = 1; x < kCell; x++) bold[cellIndex(glyphA, x, y)] = raw[cellIndex(boldA, x, y)];
  expect(!Differences(raw, bold).empty(), "a glyph of another face passes");
  // A missing glyph and a wrong advance width.
  std::vector<unsigned char> blank = raw;
  for (int y = 0; y < kCell; y++)
    for (int x = 1; x < kCell; x++) blank[cellIndex(glyphA, x, y)] = 0;
  expect(!Differences(raw, blank).empty(), "a missing glyph passes");
  std::vector<unsigned char> wide = raw;
  const long widthAt = fontatlas::WidthOffset(glyphA);
  wide[widthAt] = static_cast<unsigned char>(raw[widthAt] + 3);
  expect(!Differences(raw, wide).empty(), "a wrong advance width passes");
  // Small changes of antialiasing are allowed: every pixel one step darker.
  std::vector<unsigned char> softer = raw;
  for (size_t i = 0; i < softer.size(); i++)
    if (softer[i] > 0 && softer[i] < 255 && (i % kEdge) % kCell != 0) softer[i]--;
  expect(Differences(raw, softer).empty(), "a change of one antialiasing step is refused");
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 3 && std::string(argv[1]) == "--self-test") {
    std::vector<unsigned char> raw;
    if (!Load(argv[2], raw) || raw.size() != static_cast<size_t>(fontatlas::kSize)) {
      std::fprintf(stderr, "%s: cannot read the atlas %s\n", argv[0], argv[2]);
      return 2;
    }
    return SelfTest(raw);
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SHIPPED.raw GENERATED.raw | --self-test SHIPPED.raw\n",
                 argv[0]);
    return 2;
  }
  std::vector<unsigned char> a, b;
  if (!Load(argv[1], a) || !Load(argv[2], b)) {
    std::fprintf(stderr, "%s: cannot read %s or %s\n", argv[0], argv[1], argv[2]);
    return 2;
  }
  const std::vector<std::string> diff = Differences(a, b);
  for (const std::string &d : diff) std::printf("%s\n", d.c_str());
  if (!diff.empty()) {
    std::printf("%zu differences between %s and %s\n", diff.size(), argv[1], argv[2]);
    return 1;
  }
  std::printf("the atlases agree\n");
  return 0;
}
