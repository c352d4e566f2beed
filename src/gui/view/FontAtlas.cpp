// Renders the glyph atlas of the 3D view with cairo: white text on black,
// the red channel kept as coverage.
#include "gui/view/FontAtlas.h"

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/util/AtomicWrite.h"

namespace fontatlas {

namespace {

// One face: draws codes first..last at their cells and records their
// advance widths. Glyph o = code + shift; the cell row follows from o, the
// cell column from the code (the shifts are multiples of 16).
void DrawFace(cairo_t *cr, cairo_font_slant_t slant, cairo_font_weight_t weight,
              const Options &options, int first, int last, int shift, Atlas &atlas) {
  cairo_select_font_face(cr, options.family.c_str(), slant, weight);
  cairo_set_font_size(cr, options.pointSize * options.dotsPerInch / 72.0);
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  for (int c = first; c <= last; c++) {
    const int o = c + shift;
    const char text[2] = {static_cast<char>(c), 0};
    const int left = (c % 16) * kCell, top = (o / 16) * kCell;
    // A glyph that reaches left of its origin ("_", italics) or past its
    // cell is cut at the cell's edges, so that the first pixel column stays
    // free for the widths and no glyph bleeds into its neighbour.
    cairo_save(cr);
    cairo_rectangle(cr, left + 1, top, kCell - 1, kCell);
    cairo_clip(cr);
    // The text's top-left corner one pixel into the cell: its baseline lies
    // one ascent below the cell's top.
    cairo_move_to(cr, left + 1, top + fe.ascent);
    cairo_text_extents_t te;
    cairo_text_extents(cr, text, &te);
    cairo_show_text(cr, text);
    cairo_restore(cr);
    // The advance in whole pixels, kept in one byte.
    atlas.widths[o] = static_cast<unsigned char>(static_cast<int>(te.x_advance) & 0xFF);
  }
}

}  // namespace

bool Render(const Options &options, const unsigned char *widths, Atlas &atlas) {
  std::memcpy(atlas.widths, widths, 256);
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kEdge, kEdge);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_t *cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);

  // Grey-level anti-aliasing with whole-pixel advances, as screen text is
  // drawn; fixed here so that the atlas does not depend on desktop settings.
  cairo_font_options_t *fo = cairo_font_options_create();
  cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_ON);
  cairo_set_font_options(cr, fo);
  cairo_font_options_destroy(fo);

  cairo_select_font_face(cr, options.family.c_str(), CAIRO_FONT_SLANT_NORMAL,
                         CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, options.pointSize * options.dotsPerInch / 72.0);
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  atlas.fontHeight = static_cast<int>(std::lround(fe.ascent + fe.descent));

  cairo_set_source_rgb(cr, 1, 1, 1);
  DrawFace(cr, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL, options, 32, 125, -32, atlas);
  DrawFace(cr, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD, options, 32, 125, 64, atlas);
  DrawFace(cr, CAIRO_FONT_SLANT_ITALIC, CAIRO_FONT_WEIGHT_BOLD, options, 64, 125, 128, atlas);

  if (!options.picture.empty()) {
    cairo_surface_t *picture = cairo_image_surface_create_from_png(options.picture.c_str());
    if (cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS) {
      cairo_set_source_surface(cr, picture, 15 * kCell, 15 * kCell);
      cairo_paint(cr);
    }
    cairo_surface_destroy(picture);
  }
  atlas.widths[kPictureGlyph] = kPictureWidth;
  cairo_destroy(cr);
  cairo_surface_flush(surface);

  const unsigned char *data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  atlas.image.assign(kSize, 0);
  atlas.raw.assign(kSize, 0);
  for (int y = 0; y < kEdge; y++) {
    const uint32_t *row = reinterpret_cast<const uint32_t *>(data + static_cast<long>(y) * stride);
    for (int x = 0; x < kEdge; x++) {
      const unsigned char red = static_cast<unsigned char>((row[x] >> 16) & 0xFF);
      atlas.image[static_cast<long>(y) * kEdge + x] = red;
      atlas.raw[static_cast<long>(kEdge - 1 - y) * kEdge + x] = red;
    }
  }
  cairo_surface_destroy(surface);
  for (int o = 0; o < 256; o++) atlas.raw[WidthOffset(o)] = atlas.widths[o];
  return true;
}

// Both files replace an existing one only once they are complete.
bool WriteRaw(const Atlas &atlas, const std::string &path) {
  AtomicWrite out(path);
  if (!out.file()) return false;
  const bool written =
      std::fwrite(atlas.raw.data(), 1, atlas.raw.size(), out.file()) == atlas.raw.size();
  return written && out.Commit();
}

namespace {

cairo_status_t WriteBytes(void *file, const unsigned char *data, unsigned int length) {
  return std::fwrite(data, 1, length, static_cast<FILE *>(file)) == length
             ? CAIRO_STATUS_SUCCESS
             : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

bool WritePreview(const Atlas &atlas, const std::string &path) {
  if (atlas.image.size() != static_cast<size_t>(kSize)) return false;
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kEdge, kEdge);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_surface_flush(surface);
  unsigned char *data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < kEdge; y++) {
    uint32_t *row = reinterpret_cast<uint32_t *>(data + static_cast<long>(y) * stride);
    for (int x = 0; x < kEdge; x++) {
      const uint32_t v = atlas.image[static_cast<long>(y) * kEdge + x];
      row[x] = (v << 16) | (v << 8) | v;
    }
  }
  cairo_surface_mark_dirty(surface);
  AtomicWrite out(path);
  const bool ok = out.file() && cairo_surface_write_to_png_stream(surface, WriteBytes, out.file()) ==
                                    CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok && out.Commit();
}

}  // namespace fontatlas
