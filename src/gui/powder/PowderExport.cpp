/*
 * Draws a powder pattern with cairo and writes it as a one-page PDF, with string helpers for file
 * names alongside. ExportPowderGraph opens an atomic write, lets cairo stream into its temporary
 * file through WritePdfBytes, has DrawPowderGraph paint the page, and commits only when drawing
 * and writing both succeeded. DrawPowderGraph takes its margins and visible range from a
 * CanvasRect, gets its axis steps from TickStep, and writes the left margin it computes back into
 * that rectangle.
 */
#include "gui/powder/PowderExport.h"

#include <cairo-pdf.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "base/Vec3.h"
#include "core/diffraction/DataSet.h"
#include "core/diffraction/ObsDataPowder.h"
#include "core/diffraction/PhaseData.h"
#include "core/diffraction/Reflection.h"
#include "core/util/AtomicWrite.h"
#include "gui/common/ExportNames.h"

// Descriptions and patterns alternate between bars, so filter k's pattern starts after 2k + 1
// bars. In "A|*.pdf|B|*.png;*.x", k = 1 gives "png": the text after the first dot, up to a
// semicolon, bar or star. Too few bars or no dot gives an empty string.
std::string FilterExtension(const std::string &wildcard, int k) {
  size_t at = wildcard.find('|');
  if (at == std::string::npos) return std::string();
  at++;
  for (int i = 0; i < k; i++) {
    for (int bar = 0; bar < 2; bar++) {
      at = wildcard.find('|', at);
      if (at == std::string::npos) return std::string();
      at++;
    }
  }
  const size_t dot = wildcard.find('.', at);
  if (dot == std::string::npos) return std::string();
  const size_t end = wildcard.find_first_of(";|*", dot + 1);
  return wildcard.substr(dot + 1, end == std::string::npos ? std::string::npos : end - dot - 1);
}

// Only the part after the last slash is examined, so a dot in a folder name does not count. Case
// is ignored: with "pdf", "a.PDF" stays as it is, while "a.v2" becomes "a.v2.pdf".
std::string WithExtension(const std::string &path, const std::string &ext) {
  const size_t slash = path.rfind('/');
  const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = last.rfind('.');
  const std::string have = dot == std::string::npos ? last : last.substr(dot + 1);
  bool same = have.size() == ext.size();
  for (size_t i = 0; same && i < ext.size(); i++)
    same = std::tolower((unsigned char)have[i]) == std::tolower((unsigned char)ext[i]);
  return same ? path : path + "." + ext;
}

// A name holding one of the listed characters is refused whole, giving an empty string. Otherwise
// only the last extension goes: "a.v2.str" gives "a.v2", and a leading dot is kept, so ".str"
// stays.
std::string OfferedName(const std::string &sceneFileName) {
  std::string name = sceneFileName;
  if (name.find_first_of("%/?\"<>|\\\t\n") != std::string::npos) return std::string();
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

// Returns the first step, going upwards, that divides the range into fewer than bound intervals.
// For range 30 and bound 15, the decade of 0.1 is skipped (300 > 100), then 1 gives 30, 2 gives
// exactly 15, which is not below the bound, and 2.5 gives 12 and is returned. If no step fits by
// pLast, the last one tried is returned.
double TickStep(double range, int pFirst, int pLast, double bound) {
  static const double multipliers[] = {1.0, 2.0, 2.5, 5.0, 10.0};
  double step = 1.0;
  for (int p = pFirst; p <= pLast; p++) {
    const double f = std::pow(10.0, p);
    if (range / f > 100.0) {
      step = f;
      continue;
    }
    for (double m : multipliers) {
      step = m * f;
      if (range / step < bound) return step;
    }
  }
  return step;
}

// The whole surface turns white before the checks, so a set without powder data or with an empty
// range leaves a blank page.
void DrawPowderGraph(DataSet &set, cairo_t *cr, CanvasRect &r, double yMaxAll) {
  cairo_save(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_restore(cr);
  ObsDataPowder *obs = dynamic_cast<ObsDataPowder *>(set.obsData_.get());
  if (!obs || obs->x_.empty()) return;
  const double xMin = r.xmin, xMax = r.xmax, yMin = r.ymin, yMax = r.ymax;
  // Written as negated comparisons so that a NaN limit also returns here, before the divisions by
  // the ranges.
  if (!(xMax > xMin) || !(yMax > yMin)) return;
  cairo_font_extents_t font;
  cairo_font_extents(cr, &font);
  const double x = r.x, y = r.y, w = r.width, h = r.height;
  const double T = r.top, B = r.bottom, Rm = r.right, Bd = r.band;
  char text[64];
  std::snprintf(text, sizeof text, yMaxAll > 999 ? "%.1f" : "%.2f", yMaxAll);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text, &ext);
  // Room for the widest expected intensity label, the 12 units its tick and gap take, and the
  // upright axis title. It is measured on yMaxAll, so it does not change with the visible
  // intensity range.
  const double L = (int)(ext.width + 12 + 1.5 * font.height);
  r.left = (int)L;

  cairo_set_line_width(cr, 1);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, x + L, y);
  cairo_line_to(cr, x + L, y + h - B);
  cairo_line_to(cr, x + w, y + h - B);
  cairo_stroke(cr);

  const double s = TickStep(xMax - xMin, -5, 2, 15);
  // Moves the origin to the tick's foot on the axis, so the tick and its centred label use small
  // local offsets; the restore undoes the move.
  auto xTick = [&](double v, double length, bool label) {
    cairo_save(cr);
    cairo_translate(cr, x + L + (v - xMin) * (w - Rm - L) / (xMax - xMin), y + h - B);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, 0, length);
    cairo_stroke(cr);
    if (label) {
      std::snprintf(text, sizeof text, "%g", v);
      cairo_text_extents(cr, text, &ext);
      cairo_move_to(cr, 0.5 - ext.x_bearing - ext.width / 2, font.ascent + 12);
      cairo_show_text(cr, text);
    }
    cairo_restore(cr);
  };
  // A major tick is drawn, with its label, wherever it falls on the axis
  // line, which runs on past xMax through the right margin: a pattern whose
  // last point is 119.99 still shows its tick and label at 120, as the
  // screen does.
  const double plotWidth = w - Rm - L;
  const double axisEnd = plotWidth > 0 ? xMax + Rm * (xMax - xMin) / plotWidth : xMax;
  // Starts one step early for the sake of the half-way tick: with xMin 12 and s 10, i begins at 1,
  // where 10 is left out but the minor tick at 15 is drawn.
  for (int i = (int)std::ceil(xMin / s) - 1; i <= (int)std::ceil(xMax / s); i++) {
    const double v = i * s, v2 = (i + 0.5) * s;
    if (v > xMin && v <= axisEnd) xTick(v, 10, true);
    if (v2 > xMin && v2 < xMax) xTick(v2, 6, false);
  }
  const double t = TickStep(yMax - yMin, -3, 7, 11);
  for (int i = (int)std::ceil(yMin / t); i <= (int)std::ceil(yMax / t); i++) {
    const double v = i * t;
    if (v > yMax) break;
    cairo_save(cr);
    // The curve area ends Bd above the x axis, which leaves a band free for the reflection marks.
    // The same mapping is used by Y below, so ticks and data agree.
    cairo_translate(cr, x + L, y + T + (yMax - v) * (h - B - Bd - T) / (yMax - yMin));
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, -10, 0);
    cairo_stroke(cr);
    std::snprintf(text, sizeof text, "%g", v);
    cairo_text_extents(cr, text, &ext);
    cairo_move_to(cr, -12 - ext.x_bearing - ext.width, 0.5 - font.descent + 0.5 * font.height);
    cairo_show_text(cr, text);
    cairo_restore(cr);
  }
  const char *xLabel = "2 theta (degree)";
  cairo_text_extents(cr, xLabel, &ext);
  cairo_move_to(cr, x + L + (w - Rm - L - ext.x_bearing - ext.width) / 2,
                y + h - B + 12 + 2.8 * font.ascent);
  cairo_show_text(cr, xLabel);
  const char *yLabel = "Intensity";
  cairo_text_extents(cr, yLabel, &ext);
  cairo_save(cr);
  // The start point is set before the rotation, in page coordinates. The text then runs upwards
  // from half its width below the middle, which centres it.
  cairo_move_to(cr, x + 1.2 * font.height, y + T + ((h - B - Bd - T) + ext.width) / 2);
  cairo_rotate(cr, -kPi / 2);
  cairo_show_text(cr, yLabel);
  cairo_restore(cr);

  cairo_save(cr);
  // Keeps data outside the visible range off the labels; the right margin stays inside the clip.
  cairo_rectangle(cr, x + L, y, w - L, h - B);
  cairo_clip(cr);
  const double sx = (w - L - Rm) / (xMax - xMin), sy = (h - B - T - Bd) / (yMax - yMin);
  auto X = [&](double v) { return x + L + (v - xMin) * sx; };
  auto Y = [&](double v) { return y + T + (yMax - v) * sy; };
  // Crosses are drawn only when each x has an observed value, whereas the calculated curve below
  // is cut to the shorter array.
  if (obs->obs_.size() == obs->x_.size()) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (size_t i = 0; i < obs->x_.size(); i++) {
      const double px = X(obs->x_[i]), py = Y(obs->obs_[i]);
      cairo_move_to(cr, px - 2, py);
      cairo_line_to(cr, px + 2, py);
      cairo_move_to(cr, px, py - 2);
      cairo_line_to(cr, px, py + 2);
      cairo_stroke(cr);
    }
  }
  if (!obs->calc_.empty()) {
    cairo_set_source_rgb(cr, 1, 0, 0);
    const size_t n = std::min(obs->calc_.size(), obs->x_.size());
    for (size_t i = 0; i < n; i++) {
      if (i == 0) cairo_move_to(cr, X(obs->x_[i]), Y(obs->calc_[i]));
      else cairo_line_to(cr, X(obs->x_[i]), Y(obs->calc_[i]));
    }
    cairo_stroke(cr);
  }
  cairo_set_source_rgb(cr, 0, 1, 0);
  const int n = set.expCond_.get() ? (int)set.expCond_->wavelengths_.size() : 0;
  for (int j = 0; j < n; j++) {
    for (unsigned long k = 0; k < set.phaseData_.size(); k++) {
      ObjVector<Reflection> &list = set.phaseData_[k]->reflections_;
      // Stopping at the first higher index relies on the list being in ascending order of
      // wavelengthIndex_; a later reflection of wavelength j would be missed otherwise.
      for (unsigned long i = 0; i < list.size() && list[i]->wavelengthIndex_ <= j; i++) {
        const Reflection *ref = list[i];
        // A NaN position has to be dropped here, since both range comparisons below would be false
        // for it.
        if (ref->wavelengthIndex_ != j || !std::isfinite(ref->twoTheta_)) continue;
        // Only the reflections of the visible range: the list may run past
        // the end of the pattern, and the clip takes in the right margin.
        if (ref->twoTheta_ < xMin || ref->twoTheta_ > xMax) continue;
        // Each phase takes a block of 14n + 4 units, with one row per wavelength. For n = 2 the
        // rows start at 4 and 18 for the first phase, 36 and 50 for the second, so the band must
        // hold 32 units per phase.
        const double top = y + h - B - Bd + 14 * j + k * (14.0 * n + 4) + 4;
        cairo_move_to(cr, X(ref->twoTheta_), top);
        cairo_line_to(cr, X(ref->twoTheta_), top + 14);
      }
    }
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}

namespace {

// Where cairo writes the PDF: the temporary file of the atomic write, and
// the reason of the first write that did not reach it.
struct PdfOutput {
  FILE *file;
  int error;
};

cairo_status_t WritePdfBytes(void *closure, const unsigned char *data, unsigned int length) {
  PdfOutput *out = static_cast<PdfOutput *>(closure);
  // Cleared first because a short write need not set errno, and an older value would then be
  // reported as the reason.
  errno = 0;
  if (std::fwrite(data, 1, length, out->file) == length) return CAIRO_STATUS_SUCCESS;
  if (!out->error) out->error = errno ? errno : EIO;
  return CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

bool ExportPowderGraph(const std::string &path, DataSet &set, const CanvasRect &screen,
                       double yMaxAll) {
  // The page replaces the file only once cairo has written all of it.
  AtomicWrite file(path);
  if (!file.file()) {
    ReportNotWritable(path, file.error());
    return false;
  }
  PdfOutput out{file.file(), 0};
  // The size is in points, an A4 page on its side. Cairo keeps the address of out, so out must
  // live until the surface is finished.
  cairo_surface_t *surface = cairo_pdf_surface_create_for_stream(WritePdfBytes, &out, 842, 595);
  cairo_t *cr = cairo_create(surface);
  // A copy, because drawing changes the left margin; the other margins and the visible range carry
  // over from the screen.
  CanvasRect page = screen;
  page.x = 25;
  page.y = 20;
  page.width = 842 - 25 - 25;
  page.height = 595 - 20 - 20;
  DrawPowderGraph(set, cr, page, yMaxAll);
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  // Finishing writes out what cairo still holds, so a write error may appear only now. The surface
  // status must be read after this and before the commit.
  cairo_surface_finish(surface);
  const bool drawn = ok && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (drawn && file.Commit()) return true;
  // The first failed write explains most, then the file's own error; EIO stands in when cairo
  // failed without either.
  const int err = out.error ? out.error : file.error() ? file.error() : EIO;
  ReportWriteFailed(path, err);
  return false;
}
