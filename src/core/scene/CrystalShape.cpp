#include "core/scene/CrystalShape.h"

#include <cmath>
#include <vector>

#include "base/Vec3.h"
#include "core/scene/Scene.h"

namespace {

// Two Miller components are the same index below this (2^-23).
constexpr double kSameIndex = 1.1920928955078125e-7;
// A face of the same indices is a repeat when not further out than this.
constexpr double kSameDist = 1e-6;
// Squared length of n1 x n2 below which two planes count as parallel.
constexpr double kParallel = 1.1920928955078125e-7;
// Distances and cosines below this count as zero.
constexpr double kTiny = 1e-6;
// Half-length of the unclipped line (angstrom): far outside any shape.
constexpr double kFar = 1e16;

// The plane of a face as four doubles: normal_ followed by dist_.
inline double *PlaneOf(Face *face) { return face->normal_; }

inline double SnapZero(double v) { return std::fabs(v) < kTiny ? 0.0 : v; }

void Widen(float *bbox, const float *p) {
  for (int box = 0; box < 2; box++)
    for (int axis = 0; axis < 3; axis++) {
      float *b = bbox + 6 * box + 2 * axis;
      if (p[axis] < b[0]) b[0] = p[axis];
      if (p[axis] > b[1]) b[1] = p[axis];
    }
}

// Appends the segment buffer (pairs of points) to a face's edge table.
void AddSegments(Face *face, const std::vector<float> &buffer) {
  for (unsigned long k = 0; k + 3 <= buffer.size(); k += 3) face->edges_.add(&buffer[k]);
}

}  // namespace

void GenerateFace(Crystal &phase, unsigned long phaseIndex, unsigned long phaseCount) {
  phase.faces_.clear();
  if ((phase.displayMask_ & Crystal::SHOW_PHASE) == 0) return;

  const MatrixD &o2c = phase.cell_.o2c_;
  ObjVector<MatrixD> &ops = phase.cell_.ptgOps_;
  unsigned long id = phaseIndex;
  for (unsigned long fi = 0; fi < phase.forms_.size(); fi++, id += phaseCount) {
    Form &form = *phase.forms_[fi];
    // The form's plane in Cartesian terms: its normal n' = o2c^T h is not
    // normalised, so the lattice value D = d |n'| puts the plane at the
    // central distance d.
    o2c.GEMVT(form.hkl_, form.normal_);
    const double D = form.dist_ * std::sqrt(Dot3(form.normal_, form.normal_));
    form.w_ = D;

    // The first operator is the identity; without a point group the form's
    // own plane is its only face.
    const bool all = (form.flags_ & HKLPlane::EQUIVALENTS) != 0;
    unsigned long nops = all ? ops.size() : 1;
    for (unsigned long o = 0; o < nops; o++) {
      double t[4] = {form.hkl_[0], form.hkl_[1], form.hkl_[2], D};
      if (o < ops.size()) {
        const MatrixD &W = *ops[o];
        if (W.Dim(0) != 3 || W.Dim(1) != 3) continue;
        W.GEMVT(form.hkl_, t);
      }
      bool repeat = false;
      for (unsigned long k = 0; k < phase.faces_.size() && !repeat; k++) {
        const Face *g = phase.faces_[k];
        repeat = std::fabs(g->hkl_[0] - t[0]) < kSameIndex &&
                 std::fabs(g->hkl_[1] - t[1]) < kSameIndex &&
                 std::fabs(g->hkl_[2] - t[2]) < kSameIndex && g->w_ <= D + kSameDist;
      }
      if (repeat) continue;
      phase.faces_.add(new Face(static_cast<int>(id), t, form));
    }
  }

  // The Cartesian plane of every face: (h, k, l, D) carried into the drawing
  // frame by xyz2cShift_^T, then scaled to a unit normal.
  for (unsigned long k = 0; k < phase.faces_.size(); k++) {
    Face &face = *phase.faces_[k];
    const double t[4] = {face.hkl_[0], face.hkl_[1], face.hkl_[2], face.w_};
    double v[4];
    phase.xyz2cShift_.GEMVT(t, v);
    const double len = std::sqrt(Dot3(v, v));
    if (len > 0.0 && std::isfinite(len)) {
      face.dist_ = v[3] / len;
      for (int a = 0; a < 3; a++) face.normal_[a] = v[a] / len;
    } else {
      // Indices (0 0 0): no plane. A zero normal with distance 0 neither
      // meets nor clips anything.
      face.dist_ = 0.0;
      for (int a = 0; a < 3; a++) face.normal_[a] = 0.0;
    }
  }
}

bool CalcLineVertices(double *plane1, double *plane2, ObjVector<Face> &faces, float *segment,
                      float *bbox, int mode) {
  const double *m1 = plane1, *m2 = plane2;
  const double d1 = plane1[3], d2 = plane2[3];
  double u[3];
  Cross3(m1, m2, u);
  if (!(Dot3(u, u) >= kParallel)) return false;

  // The point of the line nearest the origin (unit normals).
  const double c = Dot3(m1, m2);
  const double a1 = (d1 - c * d2) / (1.0 - c * c);
  const double a2 = (d2 - c * d1) / (1.0 - c * c);
  double p0[3];
  for (int k = 0; k < 3; k++) p0[k] = a1 * m1[k] + a2 * m2[k];

  double A[3], B[3];
  if (mode == 4) {
    for (int k = 0; k < 3; k++) {
      A[k] = segment[k];
      B[k] = segment[3 + k];
    }
  } else {
    for (int k = 0; k < 3; k++) {
      A[k] = p0[k] - kFar * u[k];
      B[k] = p0[k] + kFar * u[k];
    }
  }

  bool bounded = false;
  for (unsigned long k = 0; k < faces.size(); k++) {
    Face *face = faces[k];
    double *P = PlaneOf(face);
    if (P == plane1 || P == plane2) continue;
    const double *m = P;
    const double d = P[3];
    const double s = Dot3(u, m);
    if (std::fabs(s) < kTiny) {
      // The line runs parallel to this face: all inside or all outside.
      const double gap = d - Dot3(m, p0);
      if (std::fabs(gap) >= kTiny && gap < 0.0) return false;
      continue;
    }
    bounded = true;
    // X: the end further along m, the one this face may cut off.
    double *X = s >= 0.0 ? B : A;
    double *Y = s >= 0.0 ? A : B;
    const double e = SnapZero(Dot3(m, X) - d);
    if (e > 0.0) {
      const double f = SnapZero(Dot3(m, Y) - d);
      if (f >= 0.0) return false;
      double c2[3], c3[3];
      Cross3(m2, m, c2);
      Cross3(m, m1, c3);
      for (int a = 0; a < 3; a++) X[a] = (d1 * c2[a] + d2 * c3[a] + d * u[a]) / s;
    }
  }
  if (!bounded) return false;

  for (int k = 0; k < 3; k++) {
    segment[k] = static_cast<float>(A[k]);
    segment[3 + k] = static_cast<float>(B[k]);
  }
  Widen(bbox, segment);
  Widen(bbox, segment + 3);
  return true;
}

void SortVertices(float **points, unsigned long count, double *normal) {
  if (count < 3) return;
  const float *p0 = points[0];
  float r[3];
  float len = 0.0f;
  for (int k = 0; k < 3; k++) {
    r[k] = points[1][k] - p0[k];
    len += r[k] * r[k];
  }
  len = std::sqrt(len);
  // Without a first direction there is no angle to sort by.
  if (!(len > 0.0f)) return;
  for (int k = 0; k < 3; k++) r[k] /= len;

  std::vector<double> angle(count, 0.0);
  const double pi = kPi;
  for (unsigned long i = 2; i < count; i++) {
    const float *p = points[i];
    bool at0 = true, at1 = true;
    for (int k = 0; k < 3; k++) {
      if (!(std::fabs(p[k] - p0[k]) < kTiny)) at0 = false;
      if (!(std::fabs(p[k] - points[1][k]) < kTiny)) at1 = false;
    }
    if (at0) {
      angle[i] = pi;
    } else if (at1) {
      angle[i] = 0.0;
    } else {
      float w[3];
      float wl = 0.0f;
      for (int k = 0; k < 3; k++) {
        w[k] = p[k] - p0[k];
        wl += w[k] * w[k];
      }
      wl = std::sqrt(wl);
      for (int k = 0; k < 3; k++) w[k] /= wl;
      // Rounding may take the cosine of two unit vectors just past +-1.
      double cosine = static_cast<double>(r[0] * w[0] + r[1] * w[1] + r[2] * w[2]);
      cosine = std::fmax(-1.0, std::fmin(1.0, cosine));
      double a = std::acos(cosine);
      const double side = static_cast<double>(r[1] * w[2] - r[2] * w[1]) * normal[0] +
                          static_cast<double>(r[2] * w[0] - r[0] * w[2]) * normal[1] +
                          static_cast<double>(r[0] * w[1] - r[1] * w[0]) * normal[2];
      angle[i] = side > 0.0 ? a : -a;
    }
  }
  for (unsigned long i = 1; i + 1 < count; i++)
    for (unsigned long j = i + 1; j < count; j++)
      if (angle[i] > angle[j]) {
        std::swap(angle[i], angle[j]);
        std::swap(points[i], points[j]);
      }
}

void DivideLine(ArrVector<float> &, float *) {}

void CalcShape(Scene &scene, float *bbox) {
  scene.faces_.clear();
  const unsigned long N = scene.phases_.size();
  for (unsigned long i = 0; i < N; i++) GenerateFace(*scene.phases_[i], i, N);

  float seg[6];
  std::vector<float> buffer;
  for (unsigned long fi = 0; fi < N; fi++) {
    Crystal &phase = *scene.phases_[fi];
    if ((phase.displayMask_ & Crystal::SHOW_SHAPE) == 0) continue;
    ObjVector<Face> &faces = phase.faces_;
    const unsigned long F = faces.size();
    for (unsigned long h = 0; h < F; h++) {
      Face *fh = faces[h];
      // The shape's own edges.
      for (unsigned long i = h + 1; i < F; i++) {
        Face *fk = faces[i];
        buffer.clear();
        if (!CalcLineVertices(PlaneOf(fh), PlaneOf(fk), faces, seg, bbox, 0)) continue;
        fh->vertices_.add(seg);
        fh->vertices_.add(seg + 3);
        fk->vertices_.add(seg);
        fk->vertices_.add(seg + 3);
        buffer.insert(buffer.end(), seg, seg + 6);
        for (unsigned long e = 0; e < N; e++) {
          Crystal &other = *scene.phases_[e];
          if (other.faces_.empty()) continue;
          CalcLineVertices(PlaneOf(fh), PlaneOf(fk), other.faces_, seg, bbox, 1);
        }
        AddSegments(fh, buffer);
        AddSegments(fk, buffer);
      }
      // Where this shape meets the shapes of later phases.
      for (unsigned long j = fi + 1; j < N; j++) {
        Crystal &later = *scene.phases_[j];
        if ((later.displayMask_ & Crystal::SHOW_SHAPE) == 0) continue;
        for (unsigned long mi = 0; mi < later.faces_.size(); mi++) {
          Face *fm = later.faces_[mi];
          buffer.clear();
          if (!CalcLineVertices(PlaneOf(fh), PlaneOf(fm), faces, seg, bbox, 2)) continue;
          if (!CalcLineVertices(PlaneOf(fh), PlaneOf(fm), later.faces_, seg, bbox, 4)) continue;
          buffer.insert(buffer.end(), seg, seg + 6);
          for (unsigned long b = 0; b < N; b++) {
            if (b == fi || b == j) continue;
            CalcLineVertices(PlaneOf(fh), PlaneOf(fm), scene.phases_[b]->faces_, seg, bbox, 3);
          }
          AddSegments(fh, buffer);
          AddSegments(fm, buffer);
        }
      }
    }

    // Polygons: each corner was added twice (once per edge through it), and
    // the first two rows are the ends of one edge, so the sorted rows run
    // round the polygon in pairs; every second row gives each corner once.
    for (unsigned long h = 0; h < F; h++) {
      Face *face = faces[h];
      const unsigned long rows = face->vertices_.rows();
      if (rows < 6) {
        face->vertices_.clear();
        continue;
      }
      std::vector<float *> ptr(rows);
      for (unsigned long r = 0; r < rows; r++) ptr[r] = face->vertices_.row(r);
      SortVertices(ptr.data(), rows, face->normal_);
      ArrVector<float> corners(3);
      for (unsigned long r = 0; r < rows; r += 2) corners.add(ptr[r]);
      face->vertices_ = corners;
    }
    for (unsigned long h = 0; h < F; h++) scene.faces_.add(faces[h]);
  }
}
