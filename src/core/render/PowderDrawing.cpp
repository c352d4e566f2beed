// Drawing of a powder pattern into the powder window's canvas: axes with
// tick labels and captions, the observed, calculated, background and
// difference curves, and one row of reflection markers per phase and
// wavelength. The canvas sets glOrtho(0, width, 0, height) with y upwards,
// blends by source alpha and tests depth with less-or-equal.
#include <cmath>
#include <cstdio>

#include "core/diffraction/CanvasRect.h"
#include "core/diffraction/DataSet.h"
#include "core/diffraction/ObsDataPowder.h"
#include "core/diffraction/ReflectionPowder.h"
#include "GLApi.h"
#include "core/render/GLContext.h"
#include "core/render/PowderAxis.h"

namespace {

void Label(GLContext &ctx, double x, double y, const float *offset, int flags, double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", v);
  float pos[3] = {(float)x, (float)y, 0.0f};
  float off[3] = {offset[0], offset[1], offset[2]};
  ctx.PrintText(pos, off, 11.0f, flags, -1, text, 0);
}

void Caption(GLContext &ctx, double x, double y, const float *offset, int flags,
             const char *text) {
  float pos[3] = {(float)x, (float)y, 0.0f};
  float off[3] = {offset[0], offset[1], offset[2]};
  ctx.PrintText(pos, off, 11.0f, flags, -1, text, 0);
}

// The tick number at or above v; ranges so far from 0 that the ticks cannot
// be counted in a long get none (first above last).
long TickIndex(double v) {
  const double c = std::ceil(v);
  return std::fabs(c) < 1e15 ? (long)c : (c > 0 ? -2 : -4);
}

void Line(double x0, double y0, double x1, double y1) {
  glVertex3d(x0, y0, 0.0);
  glVertex3d(x1, y1, 0.0);
}

void Strip(const std::vector<double> &x, const std::vector<double> &y, const CanvasRect &r) {
  glBegin(GL_LINE_STRIP);
  for (size_t i = 0; i < x.size(); i++) glVertex3d(r.Px(x[i]), r.Py(y[i]), 0.0);
  glEnd();
}

}  // namespace

int powderaxis::LeftMargin(double intensityScale, int digitWidth) {
  if (intensityScale > 999.0)
    return (int)(digitWidth * (std::log10(intensityScale) + 1.0) + 50.0);
  return 80;
}

double powderaxis::TickStep(double range, int pLow, int pHigh, double fewerThan) {
  static const double factors[5] = {1.0, 2.0, 2.5, 5.0, 10.0};
  for (int p = pLow; p <= pHigh; p++) {
    const double base = std::pow(10.0, p);
    if (range / base > 100.0) continue;
    for (double f : factors)
      if (range / (f * base) < fewerThan) return f * base;
  }
  // Past the table the last power stands, unless it would crowd the axis
  // with more than a thousand labels.
  double step = std::pow(10.0, pHigh);
  while (range / step > 1000.0) step *= 10.0;
  return step;
}

void ObsDataPowder::DrawOnCanvas(ObjVector<PhaseData> &records, std::vector<double> &wavelengths,
                                 GLContext &ctx, CanvasRect &rect, int) {
  if (x_.empty()) return;
  rect.left = powderaxis::LeftMargin(iScale_, ctx.font_.CalcTextWidth("8", 11.0f, 0));
  const CanvasRect &r = rect;
  // The mapping divides by both ranges; an empty or inverted range shows
  // nothing.
  if (!(r.xmax > r.xmin) || !(r.ymax > r.ymin) || !std::isfinite(r.xmax - r.xmin) ||
      !std::isfinite(r.ymax - r.ymin))
    return;
  const int left = r.left, bottom = r.bottom;

  glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
  glBegin(GL_LINE_STRIP);
  glVertex3d(left, r.height, 0.0);
  glVertex3d(left, bottom, 0.0);
  glVertex3d(r.width, bottom, 0.0);
  glEnd();

  const float xOffset[3] = {-1.0f, -24.0f, 0.0f};
  const double xStep = powderaxis::TickStep(r.xmax - r.xmin, -5, 2, 15.0);
  const long xFirst = TickIndex(r.xmin / xStep) - 1, xLast = TickIndex(r.xmax / xStep);
  for (long i = xFirst; i <= xLast; i++) {
    const double v = i * xStep;
    if (v > r.xmin) {
      Label(ctx, r.Px(v), bottom, xOffset, GLContext::TEXT_CENTRE, v);
      glBegin(GL_LINES);
      Line(r.Px(v), bottom - 12, r.Px(v), bottom);
      glEnd();
    }
    const double half = (i + 0.5) * xStep;
    if (r.xmin < half && half < r.xmax) {
      glBegin(GL_LINES);
      Line(r.Px(half), bottom - 6, r.Px(half), bottom);
      glEnd();
    }
  }
  Caption(ctx, left + 0.5 * r.PlotWidth(), 38, xOffset, GLContext::TEXT_CENTRE,
          "2 theta (degree)");

  const float yOffset[3] = {-16.0f, -1.0f, 0.0f};
  const double yStep = powderaxis::TickStep(r.ymax - r.ymin, -3, 7, 11.0);
  const long yFirst = TickIndex(r.ymin / yStep), yLast = TickIndex(r.ymax / yStep);
  for (long i = yFirst; i <= yLast; i++) {
    const double v = i * yStep;
    Label(ctx, left, r.Py(v), yOffset, GLContext::TEXT_RIGHT, v);
    glBegin(GL_LINES);
    Line(left - 12, r.Py(v), left, r.Py(v));
    glEnd();
  }
  Caption(ctx, 30, bottom + r.band + 0.5 * r.PlotHeight(), yOffset,
          GLContext::TEXT_UP | GLContext::TEXT_CENTRE, "Intensity");

  // Masks over the left and bottom margins: they keep the colours and write
  // only depth, so that the curves drawn next stay out of the margins.
  glColor4f(0.0f, 0.0f, 0.0f, 0.0f);
  glBegin(GL_POLYGON);
  glVertex3d(0, 0, 0.5);
  glVertex3d(left, 0, 0.5);
  glVertex3d(left, r.height, 0.5);
  glVertex3d(0, r.height, 0.5);
  glEnd();
  glBegin(GL_POLYGON);
  glVertex3d(0, 0, 0.5);
  glVertex3d(r.width, 0, 0.5);
  glVertex3d(r.width, bottom, 0.5);
  glVertex3d(0, bottom, 0.5);
  glEnd();

  const size_t n = x_.size();
  if (obs_.size() == n) {
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glBegin(GL_LINES);
    for (size_t i = 0; i < n; i++) {
      const double px = r.Px(x_[i]), py = r.Py(obs_[i]);
      Line(px - 2, py, px + 2, py);
      Line(px, py - 2, px, py + 2);
    }
    glEnd();
  }
  if (calc_.size() == n) {
    glColor3f(1.0f, 0.0f, 0.0f);
    Strip(x_, calc_, r);
  }
  if (bkg_.size() == n) {
    glColor3f(1.0f, 0.0f, 1.0f);
    Strip(x_, bkg_, r);
  }
  if (diff_.size() == n) {
    glColor3f(0.0f, 0.0f, 1.0f);
    Strip(x_, diff_, r);
  }

  glColor3f(0.0f, 1.0f, 0.0f);
  const int W = (int)wavelengths.size();
  glBegin(GL_LINES);
  for (int w = 0; w < W; w++)
    for (unsigned long p = 0; p < records.size(); p++) {
      const ObjVector<Reflection> &list = records[p]->reflections_;
      const double y1 = bottom + r.band - (double)p * (14 * W + 4) - 14 * w - 4;
      for (unsigned long k = 0; k < list.size(); k++) {
        const Reflection &refl = *list[k];
        if (refl.wavelengthIndex_ > w) break;
        if (refl.wavelengthIndex_ != w || !std::isfinite(refl.twoTheta_)) continue;
        // Only the reflections of the visible range: the list may run past
        // the end of the pattern, and nothing masks the right margin.
        if (refl.twoTheta_ < r.xmin || refl.twoTheta_ > r.xmax) continue;
        const double px = r.Px(refl.twoTheta_);
        Line(px, y1, px, y1 - 14);
      }
    }
  glEnd();
}

void DataSet::DrawOnCanvas(GLContext &ctx, CanvasRect &rect, int flag) {
  if (!obsData_.get()) return;
  std::vector<double> none;
  obsData_->DrawOnCanvas(phaseData_, expCond_.get() ? expCond_->wavelengths_ : none, ctx, rect,
                         flag);
}
