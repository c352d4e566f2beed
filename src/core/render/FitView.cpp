// Fitting the 3D view to the model as drawn: the points and balls of the
// picture are carried through the frame of the repaint (pan, zoom and
// scale, turn, centre) and the projection the view loads, and the zoom and
// pan are chosen so that their extent on the screen is the wanted one.
#include "core/render/FitView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/model/Crystal.h"
#include "core/model/Face.h"
#include "core/render/DisplayLists.h"
#include "core/render/GLContext.h"
#include "core/scene/Scene.h"

namespace {

// The extent on the screen of the points under zoom and pan.
struct Extent {
  double x0, x1, y0, y1;
};

Extent Project(const std::vector<FitPoint> &points, const FitFrame &frame, double zoom,
               double tx, double ty) {
  const double Z = zoom * frame.scale;
  const double Zz = std::min(zoom, 4.0) * frame.depthScale;
  Extent e{1e300, -1e300, 1e300, -1e300};
  for (const FitPoint &q : points) {
    const double x = frame.centre + tx + Z * q.x, y = ty + Z * q.y, r = Z * q.r;
    // The frustum spans +-0.2 at distance 1, so at the eye distance 5 of
    // the picture's middle it matches the orthographic box of +-1.
    double f = 1.0;
    if (frame.perspective) {
      const double depth = 5.0 - Zz * q.z;
      if (depth < 1.0) continue;  // in front of the near plane: not drawn
      f = 5.0 / depth;
    }
    e.x0 = std::min(e.x0, f * (x - r));
    e.x1 = std::max(e.x1, f * (x + r));
    e.y0 = std::min(e.y0, f * (y - r));
    e.y1 = std::max(e.y1, f * (y + r));
  }
  return e;
}

}  // namespace

bool FitPointsToRoom(const std::vector<FitPoint> &points, const FitFrame &frame, double &zoomOut,
                     double &txOut, double &tyOut) {
  if (points.empty()) return false;
  double zoom = 1.0, tx = 0.0, ty = 0.0;
  // Without perspective one step is exact; with it the sizes depend on the
  // depths, which the zoom changes, so a few steps close in.
  for (int step = 0; step < 8; step++) {
    const Extent e = Project(points, frame, zoom, tx, ty);
    const double span = std::max(e.x1 - e.x0, e.y1 - e.y0);
    if (!(span > 0.0) || !std::isfinite(span)) {
      if (step == 0) return false;
      break;
    }
    const double f = kFitShare * frame.room / span;
    // The pan moves the middle of the extent to its place; at the new zoom
    // the picture's offsets grow by f.
    const double across = e.x0 + e.x1 - 2.0 * frame.centre, down = e.y0 + e.y1;
    tx = (tx - 0.5 * across) * f;
    ty = (ty - 0.5 * down) * f;
    zoom *= f;
    if (std::fabs(f - 1.0) < 1e-4 && std::fabs(across) < 1e-4 && std::fabs(down) < 1e-4) break;
  }
  if (!(zoom > 0.0) || !std::isfinite(zoom) || !std::isfinite(tx) || !std::isfinite(ty))
    return false;
  zoomOut = zoom;
  txOut = tx;
  tyOut = ty;
  return true;
}

bool FitViewToModel(Scene &scene, const GLContext &ctx) {
  if (!(scene.scale_ > 0.0) || !(ctx.fitFactor_ > 0.0f)) return false;
  const double *V = scene.view_.m;
  const float *c = scene.centre_;
  std::vector<FitPoint> points;
  auto add = [&](double px, double py, double pz, double r) {
    const double x = px + c[0], y = py + c[1], z = pz + c[2];
    points.push_back(FitPoint{V[0] * x + V[4] * y + V[8] * z + V[12],
                            V[1] * x + V[5] * y + V[9] * z + V[13],
                            V[2] * x + V[6] * y + V[10] * z + V[14], r});
  };
  ctx.motion_.VisitShapes([&](const float *p, float r) { add(p[0], p[1], p[2], r); });

  const XStyle &style = scene.style_;
  for (unsigned long p = 0; p < scene.phases_.size(); p++) {
    const Crystal &phase = *scene.phases_[p];
    int lo[3], hi[3];
    if (!CellEdgeBox(phase, style, lo, hi)) continue;
    const MatrixD &A = phase.cell_.c2o_;
    const double *L = phase.layerMatrix_.m;
    for (int corner = 0; corner < 8; corner++) {
      const int i = corner & 1 ? hi[0] : lo[0], j = corner & 2 ? hi[1] : lo[1],
                k = corner & 4 ? hi[2] : lo[2];
      double v[3];
      for (int row = 0; row < 3; row++) v[row] = A(row, 0) * i + A(row, 1) * j + A(row, 2) * k;
      add(phase.layerOrigin_[0] + L[0] * v[0] + L[4] * v[1] + L[8] * v[2] + L[12],
          phase.layerOrigin_[1] + L[1] * v[0] + L[5] * v[1] + L[9] * v[2] + L[13],
          phase.layerOrigin_[2] + L[2] * v[0] + L[6] * v[1] + L[10] * v[2] + L[14], 0.0);
    }
  }
  if (style.flags_ & XStyle::ShowShape) {
    const unsigned long n = scene.phases_.size();
    for (unsigned long i = 0; n > 0 && i < scene.faces_.size(); i++) {
      const Face &f = *scene.faces_[i];
      long k = f.id_ % static_cast<long>(n);
      if (k < 0) k += static_cast<long>(n);
      if (!(scene.phases_[static_cast<unsigned long>(k)]->displayMask_ & Crystal::SHOW_SHAPE))
        continue;
      for (unsigned long v = 0; v < f.vertices_.rows(); v++) {
        const float *q = f.vertices_.row(v);
        add(q[0], q[1], q[2], 0.0);
      }
    }
  }
  FitFrame frame;
  frame.scale = scene.scale_ * ctx.fitFactor_;
  frame.perspective = (style.flags_ & XStyle::Perspective) != 0;
  frame.depthScale = ctx.fitFactor_ * scene.scale_;
  if (frame.perspective) frame.depthScale *= style.perspectiveDepth_;
  // The screen's shorter side in units of half its width.
  frame.room = 2.0 * ctx.fitFactor_;
  double zoom, tx, ty;
  if (!FitPointsToRoom(points, frame, zoom, tx, ty)) return false;
  scene.zoom_ = static_cast<float>(zoom);
  scene.translation_[0] = static_cast<float>(tx);
  scene.translation_[1] = static_cast<float>(ty);
  return true;
}
