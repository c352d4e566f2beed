// The vertex order of polyhedron faces.
#include "FaceVertexSort.h"

#include <algorithm>
#include <cmath>

#include "base/Vec3.h"
#include "core/scene/Polyhedra.h"

namespace polyhedra {

namespace {

// Below this length a direction in SortVertices2 is no direction at all.
constexpr double kTinyAngleVector = 1e-6;

// Cosines this close are compared by their angles.
constexpr double kCloseCosines = 1e-9;

// angle a < angle b. An angle is exactly 0 when its cosine is 1 (the arc
// cosine of 1 is 0) and otherwise has the sign of its sign. Between two
// angles of one sign, the arc cosine falls by at least as much as its
// argument rises, far more than its rounding, so cosines kCloseCosines
// apart order their angles; closer ones are compared by their values.
int AngleSign(const AngleKey &a) { return a.c == 1.0 ? 0 : a.sign > 0 ? 1 : -1; }
bool AngleBelow(const AngleKey &a, const AngleKey &b) {
  const int sa = AngleSign(a), sb = AngleSign(b);
  if (sa != sb) return sa < sb;
  if (sa == 0) return false;
  if (std::fabs(a.c - b.c) >= kCloseCosines) return sa > 0 ? a.c > b.c : a.c < b.c;
  return a.Value() < b.Value();
}

// The sign the vertex sort gives to the turn from direction a0 to direction
// a (both from the face's centroid, not scaled), where it is certain: the
// sort scales both to unit length u0, u and takes w = u0 x u; the sign is +1
// when |w| < kTinyAngleVector, else that of w . normal. Here w is
// a0 x a / (|a0| |a|) to some 1e-15; 0 when that leaves the sign open.
int SureTurn(const double *a0, const double *a, const double *normal) {
  double w[3];
  Cross3(a0, a, w);
  const double scale2 = Dot3(a0, a0) * Dot3(a, a);  // (|a0| |a|)^2
  if (!(scale2 > 0.0) || !std::isfinite(scale2)) return 0;
  const double ww = Dot3(w, w);
  if (!(ww >= 1.0001 * kTinyAngleVector * kTinyAngleVector * scale2)) return 0;
  const double wn = Dot3(w, normal);
  if (!(wn * wn > 1e-24 * scale2)) return 0;
  return wn > 0 ? 1 : -1;
}

// The vertex number the caller of SortVertices2 gave an atom (first entry of
// its arrowIds_), or -1 when the atom index or the number is unusable.
int VertexNumber(ObjVector<XAtom> &atoms, int atom, int F) {
  if (atom < 0 || static_cast<unsigned long>(atom) >= atoms.size()) return -1;
  const IntList &ids = atoms[static_cast<unsigned long>(atom)]->arrowIds_;
  if (ids.empty() || ids[0] < 0 || ids[0] >= F) return -1;
  return ids[0];
}

}  // namespace

void SortFaceVertices(Polyface &face, const int *table, int F, int faceCount,
                      SortScratch &scratch) {
  std::vector<FaceVertex> &fv = scratch.vertex;
  FaceVertices &v = face.vertices_;
  // The face's list follows the sort's on every way out.
  auto store = [&]() {
    v.resize(fv.size());
    for (size_t p = 0; p < fv.size(); p++) v[p] = fv[p].atom;
  };
  // A vertex that shares no edge with another face lies inside a merged face.
  if (faceCount > 1) {
    const size_t n = fv.size();
    std::vector<int> &count = scratch.count;
    count.assign(n, 0);
    for (size_t p = 0; p < n; p++)
      for (size_t q = p + 1; q < n; q++) {
        int a = fv[p].number, b = fv[q].number;
        if (a < 0 || b < 0 || a == b) continue;
        int lo = std::min(a, b), hi = std::max(a, b);
        if (table[static_cast<size_t>(hi) * F + lo]) {
          count[p]++;
          count[q]++;
        }
      }
    size_t kept = 0;
    for (size_t p = 0; p < n; p++)
      if (count[p] > 0) fv[kept++] = fv[p];
    fv.resize(kept);
  }
  const size_t n = fv.size();
  if (n < 3) return store();
  for (const FaceVertex &x : fv)
    if (!x.p) return store();

  // Angles about the centroid, measured from the first vertex, positive
  // counter-clockwise seen from the side the normal points to.
  float g[3] = {0.0f, 0.0f, 0.0f};
  for (const FaceVertex &x : fv)
    for (int t = 0; t < 3; t++) g[t] += x.p[t];
  for (float &x : g) x /= static_cast<float>(n);
  auto direction = [&](const FaceVertex &x, double *u) {
    Diff(x.p, g, u);
    double len = std::sqrt(Dot3(u, u));
    // A vertex at the centroid (a degenerate face) has no direction: its
    // angle becomes a right angle instead of NaN.
    if (len > 0)
      for (int t = 0; t < 3; t++) u[t] /= len;
  };
  const double normal[3] = {face.normal_[0], face.normal_[1], face.normal_[2]};
  if (n == 3) {
    // A triangle whose other two corners turn to opposite sides of the
    // first needs no cosines: its angles are 0, one positive and one
    // negative, and they sort as negative, first, positive.
    double a0[3], a[3];
    int turn[2];
    Diff(fv[0].p, g, a0);
    for (size_t p = 1; p < 3; p++) {
      Diff(fv[p].p, g, a);
      turn[p - 1] = SureTurn(a0, a, normal);
    }
    if (turn[0] * turn[1] < 0) {
      const FaceVertex first = fv[0], left = fv[1], right = fv[2];
      fv[0] = turn[0] < 0 ? left : right;
      fv[1] = first;
      fv[2] = turn[0] < 0 ? right : left;
      return store();
    }
  }
  std::vector<AngleKey> &angle = scratch.angle;
  angle.assign(n, AngleKey{1.0, 1.0});  // the first vertex: angle 0
  double u0[3], u[3], w[3];
  direction(fv[0], u0);
  for (size_t p = 1; p < n; p++) {
    direction(fv[p], u);
    Cross3(u0, u, w);
    double sign = 1.0;
    if (std::sqrt(Dot3(w, w)) >= kTinyAngleVector) sign = Dot3(w, normal) > 0 ? 1.0 : -1.0;
    angle[p] = {sign, std::max(-1.0, std::min(1.0, Dot3(u0, u)))};
  }
  for (size_t p = 0; p + 1 < n; p++)
    for (size_t q = n - 1; q > p; q--)
      if (AngleBelow(angle[q], angle[p])) {
        std::swap(angle[q], angle[p]);
        std::swap(fv[q], fv[p]);
      }
  store();
}

}  // namespace polyhedra

void SortVertices2(Polyface &face, ObjVector<XAtom> &atoms, const int *table, int F,
                   int faceCount) {
  using namespace polyhedra;
  SortScratch scratch;
  for (int a : face.vertices_) {
    const bool inList = a >= 0 && static_cast<unsigned long>(a) < atoms.size();
    scratch.vertex.push_back({a, VertexNumber(atoms, a, F),
                              inList ? atoms[static_cast<unsigned long>(a)]->p_ : nullptr});
  }
  SortFaceVertices(face, table, F, faceCount, scratch);
}
