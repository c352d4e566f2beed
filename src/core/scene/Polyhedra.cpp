// Coordination polyhedra: the convex hull of each centre's ligands, found by
// brute force over vertex triples, with coplanar ligands merged into one face.
//
// Vertex numbers: 0 is the centre, v = 1..c the atom at position v - 1 of the
// centre's bonded_ list. The edge table is F x F ints (F = c + 1), row-major:
// for a vertex pair a < b, entry (a, b) holds the 1-based number of the first
// face through both vertices and entry (b, a) that of the second.
#include "core/scene/Polyhedra.h"

#include <lapacke.h>

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "base/MatrixD.h"
#include "base/Vec3.h"
#include "core/util/IO.h"
#include "core/util/Parallel.h"

namespace {

// Tolerances in angstrom (positions are Cartesian, drawing frame).
// A triple whose cross product is shorter than this (twice the triangle area,
// A^2) is taken as collinear: it defines no plane.
constexpr double kCollinear = 0.002;
// A ligand this close to a candidate plane, or any ligand when the triple's
// cross product is this short, is checked for coplanarity by the singular
// values. The value is the single-precision 0.01 widened to double.
constexpr double kNearPlane = static_cast<double>(0.01f);
// Four points are coplanar when the smallest singular value of the 4 x 4
// matrix of rows (x, y, z, -1) is below this ...
constexpr double kCoplanarS4 = 2e-6;
// ... and the triple with the fourth point is taken as nearly collinear (no
// face) when the third singular value is below this.
constexpr double kCollinearS3 = 0.0002;
// A plane whose distance from the centre is below this passes through it.
constexpr double kThroughCentre = 1e-5;
// For a plane through the centre: ligands on both sides when the product of
// two signed distances is below this (single-precision -1e-4 widened).
constexpr double kBothSides = static_cast<double>(-1e-4f);
// Farther from a plane through the centre than any ligand that the
// coplanarity test may take into the plane (kNearPlane + kThroughCentre),
// and with kSureSide^2 > -kBothSides.
constexpr double kSureSide = 0.0102;
static_assert(kSureSide > kNearPlane + kThroughCentre && kSureSide * kSureSide > -kBothSides,
              "a ligand kSureSide from a plane through the centre is never taken into it");
// Below this length a direction in SortVertices2 is no direction at all.
constexpr double kTinyAngleVector = 1e-6;

// The 4 x 4 matrix and the dgesdd workspace, prepared once per call of
// MakePolyhedra (one per thread) and reused for the coplanarity tests that
// the closed-form bounds below leave open.
class CoplanarityTest {
 public:
  CoplanarityTest() : a_(4, 4), u_(4, 4), vt_(4, 4), s_{0, 0, 0, 0} {
    a_.Initialize();
    u_.Initialize();
    vt_.Initialize();
    sd_.CreateForGeSDD('A', a_, s_, u_, vt_);
  }

  // Singular values (descending, into s_) of the rows (x, y, z, -1) of four
  // points. False when LAPACK reports a failure.
  bool Decompose(const float *p0, const float *p1, const float *p2, const float *p3) {
    const float *rows[4] = {p0, p1, p2, p3};
    for (int r = 0; r < 4; r++) {
      for (int c = 0; c < 3; c++) a_(r, c) = static_cast<double>(rows[r][c]);
      a_(r, 3) = -1.0;
    }
    // The LAPACK in use need not be safe to enter from several threads at
    // once (a Fortran build may keep its work arrays in static storage); the
    // closed-form bounds settle nearly every test, so the few decompositions
    // left take turns.
    std::lock_guard<std::mutex> turn(LapackTurn());
    int info = LAPACKE_dgesdd_work(LAPACK_COL_MAJOR, 'A', 4, 4, a_.p_, a_.ld_, s_, u_.p_, u_.ld_,
                                   vt_.p_, vt_.ld_, sd_.work_.data(), sd_.lwork_,
                                   sd_.iwork_.data());
    return info == 0;
  }
  double s(int i) const { return s_[i]; }

 private:
  static std::mutex &LapackTurn() {
    static std::mutex turn;
    return turn;
  }

  MatrixDD a_, u_, vt_;
  double s_[4];
  SolverData sd_;
};

// One vertex of a face as the sort sees it: its atom, its vertex number
// (-1 when it has none) and its position (null for an atom outside the list).
struct FaceVertex {
  int atom;
  int number;
  const float *p;
};

// The angle of a face vertex about the face's centroid, sign x acos(c) with
// c the cosine clamped to [-1, 1], kept as its two parts: the sort compares
// cosines and takes the arc cosine only where two angles are too close for
// that.
struct AngleKey {
  double sign;  // +1 or -1
  double c;
  double Value() const { return sign * std::acos(c); }
};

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

// Working lists of the vertex sort, kept from face to face.
struct SortScratch {
  std::vector<FaceVertex> vertex;
  std::vector<int> count;
  std::vector<AngleKey> angle;
};

// SortVertices2 on the face's vertices as given in scratch.vertex (parallel
// to face.vertices_).
void SortFaceVertices(Polyface &face, const int *table, int F, int faceCount,
                      SortScratch &scratch);

// The part of BoundSingularValues that depends on the points i, j, k only,
// computed once for all the points m tested against their plane.
struct TripleBounds {
  bool usable = false;  // false: nothing is settled (collinear, not finite)
  double p0[3] = {0, 0, 0};
  double n[3] = {0, 0, 0};  // unit normal of the plane
  double d = 0.0;           // n . P_i
  double l1 = 0.0;          // smallest non-zero eigenvalue of B B^T, with margin
};
TripleBounds BoundTriple(const float *fi, const float *fj, const float *fk);
SingularBounds BoundFourth(const TripleBounds &t, const float *fm);

// What the bounds say of one test: settled true, settled false, or open.
enum class Verdict { kYes, kNo, kOpen };

// Below the threshold with a margin far beyond the decomposition's own
// error (some 1e-16 of the largest singular value).
Verdict Below(double low, double high, double threshold) {
  if (high < threshold * (1.0 - 1e-6)) return Verdict::kYes;
  if (low > threshold * (1.0 + 1e-6)) return Verdict::kNo;
  return Verdict::kOpen;
}

// The vertex number the caller of SortVertices2 gave an atom (first entry of
// its arrowIds_), or -1 when the atom index or the number is unusable.
int VertexNumber(ObjVector<XAtom> &atoms, int atom, int F) {
  if (atom < 0 || static_cast<unsigned long>(atom) >= atoms.size()) return -1;
  const IntList &ids = atoms[static_cast<unsigned long>(atom)]->arrowIds_;
  if (ids.empty() || ids[0] < 0 || ids[0] >= F) return -1;
  return ids[0];
}

// Float difference of two positions, widened to double.
inline void Diff(const float *p, const float *q, double *out) {
  out[0] = static_cast<double>(p[0] - q[0]);
  out[1] = static_cast<double>(p[1] - q[1]);
  out[2] = static_cast<double>(p[2] - q[2]);
}

// A centre whose bonded_ list names an atom outside the list, or the centre
// itself, cannot be built (the bond search never produces such a list).
bool LigandsUsable(const InlineIntList &ligands, unsigned long centre, unsigned long n) {
  for (int a : ligands)
    if (a < 0 || static_cast<unsigned long>(a) >= n || static_cast<unsigned long>(a) == centre)
      return false;
  return true;
}

// One polyhedron: the working data of a centre.
class HullBuilder {
 public:
  explicit HullBuilder(ObjVector<XAtom> &atoms) : atoms_(atoms) {}

  // Fills poly's faces for the centre atom `centre`; returns the face count.
  int Build(unsigned long centre, Polyhedron &poly) {
    XAtom *c = atoms_[centre];
    const InlineIntList &ligands = c->bonded_;
    F_ = static_cast<int>(ligands.size()) + 1;
    atomOf_.assign(1, static_cast<int>(centre));
    P_.assign(1, c->p_);
    for (int a : ligands) {
      atomOf_.push_back(a);
      P_.push_back(atoms_[static_cast<unsigned long>(a)]->p_);
    }
    // The vertex number of each vertex's atom: an atom listed twice has the
    // later of its two numbers.
    number_.resize(static_cast<size_t>(F_));
    for (int v = F_ - 1; v >= 0; v--) {
      int later = v;
      for (int w = F_ - 1; w > v; w--)
        if (atomOf_[w] == atomOf_[v]) {
          later = w;
          break;
        }
      number_[static_cast<size_t>(v)] = later;
    }
    // Every vertex relative to the centre, as each plane test takes it.
    fromCentre_.resize(3 * static_cast<size_t>(F_));
    double reach2 = 0.0;
    for (int v = 0; v < F_; v++) {
      double *r = &fromCentre_[3 * static_cast<size_t>(v)];
      Diff(P_[v], P_[0], r);
      reach2 = std::max(reach2, Dot3(r, r));
    }
    // A ligand at an infinite distance makes the slack infinite, and then
    // nothing is decided early.
    distanceSlack_ = 1e-12 * (1.0 + std::sqrt(reach2));
    table_.assign(static_cast<size_t>(F_) * static_cast<size_t>(F_), 0);

    int faceCount = 0;
    faces_.clear();
    faceSlots_.clear();
    faceStart_.assign(1, 0);
    if (F_ >= 3) {
      for (int i = 0; i < F_; i++)
        for (int j = i + 1; j < F_; j++) {
          if (E(j, i)) continue;  // the pair already lies in two faces
          for (int k = j + 1; k < F_; k++) {
            if (E(k, i) || E(k, j) || (E(i, k) && E(i, k) == E(j, k))) continue;
            if (TryFace(i, j, k, faceCount + 1)) {
              faceCount++;
              faces_.push_back(new Polyface(verts_.data(), verts_.size(), normal_));
              faceSlots_.insert(faceSlots_.end(), slots_.begin(), slots_.end());
              faceStart_.push_back(faceSlots_.size());
            }
          }
        }
    }
    // The polyhedron's own list is filled later, on the calling thread (see
    // HandOver): every thread shares one heap, and a list allocated here for
    // each polyhedron would keep the threads waiting for each other.
    made_.insert(made_.end(), faces_.begin(), faces_.end());
    pending_.push_back({&poly, faces_.size()});
    for (size_t f = 0; f < faces_.size(); f++) {
      // Every entry is written below: no clearing needed.
      std::vector<FaceVertex> &fv = sort_.vertex;
      fv.resize(faceStart_[f + 1] - faceStart_[f]);
      for (size_t q = faceStart_[f], p = 0; q < faceStart_[f + 1]; q++, p++) {
        const size_t v = static_cast<size_t>(faceSlots_[q]);
        fv[p].atom = atomOf_[v];
        fv[p].number = number_[v];
        fv[p].p = P_[v];
      }
      SortFaceVertices(*faces_[f], table_.data(), F_, faceCount, sort_);
    }
    return faceCount;
  }

  // Gives every polyhedron built so far its faces, in the order they were
  // found; a face made for a polyhedron whose build did not end is freed.
  // The kept faces go as their polyhedra take them, so that the two lists
  // are not held at once.
  void HandOver() {
    while (!pending_.empty()) {
      const Pending p = pending_.front();
      pending_.pop_front();
      ObjVector<Polyface> &faces = p.poly->faces_;
      faces.v.reserve(faces.size() + p.count);
      for (size_t f = 0; f < p.count; f++) {
        faces.add(made_.front());
        made_.pop_front();
      }
    }
    for (Polyface *f : made_) Object::Release(f);
    made_.clear();
  }

 private:
  int &E(int a, int b) { return table_[static_cast<size_t>(a) * F_ + b]; }

  enum class Coplanar { kNo, kJoins, kRejects };

  // Is ligand m in the plane of vertices i, j, k (smallest singular value of
  // the four rows (x, y, z, -1) below kCoplanarS4), and if so, does it join
  // the face or reject the triple? A plane through the centre and a ligand
  // pair with further ligands in it is no face of the hull; a nearly
  // collinear triple (second smallest singular value below kCollinearS3) is
  // left to a better one.
  Coplanar TestCoplanar(int i, int j, int k, int m) {
    const bool rejectedAnyway =
        i == 0 || (m < k && E(i, k) && E(j, k) && (E(k, i) || E(i, k) == E(j, k)));
    if (!tripleReady_) {
      triple_ = BoundTriple(P_[i], P_[j], P_[k]);
      tripleReady_ = true;
    }
    const SingularBounds b = BoundFourth(triple_, P_[m]);
    const Verdict coplanar = Below(b.s4Low, b.s4High, kCoplanarS4);
    if (coplanar == Verdict::kNo) return Coplanar::kNo;
    if (coplanar == Verdict::kYes) {
      if (rejectedAnyway) return Coplanar::kRejects;
      if (b.s3Low > kCollinearS3 * (1.0 + 1e-6)) return Coplanar::kJoins;
    }
    if (!svd_.Decompose(P_[i], P_[j], P_[k], P_[m]) || !(svd_.s(3) < kCoplanarS4))
      return Coplanar::kNo;
    if (rejectedAnyway || svd_.s(2) < kCollinearS3) return Coplanar::kRejects;
    return Coplanar::kJoins;
  }

  // Whether the walk over the other ligands in TryFace is sure to reject the
  // plane of vertices i, j, k whatever the coplanarity tests of the ligands
  // close to it decide, judged from the plane's normal n before it is scaled
  // to unit length (len, at least kNearPlane, so that only those close
  // ligands are tested). Such a test ends in one of three ways: the ligand
  // rejects the plane, joins the face (and takes no part in the side test),
  // or is no coplanar point and takes the side test like a far one. So:
  // - a plane off the centre is rejected by any far ligand beyond it;
  // - for a plane through the centre, a ligand close to it lies less than
  //   kNearPlane + kThroughCentre from the centre's level, below
  //   kSureSide. The first ligand at kSureSide or more becomes the extreme
  //   (none before it is as far), and from then on the extreme keeps its
  //   sign and at least that size; a later one at kSureSide or more on the
  //   other side makes a product below -kSureSide^2 < kBothSides. Ligands
  //   at kSureSide or more on both sides therefore reject the plane.
  // The walk's distances (with the scaled normal) differ from these divided
  // by len by some 1e-15 of the ligand's distance from the centre, far
  // within the margin distanceSlack_; what falls inside the margin is left
  // to the walk.
  bool RejectedByFarLigands(int i, int j, int k, const double *n, double len) const {
    const double slack = distanceSlack_ * len;
    const double d0 = Dot3(n, &fromCentre_[3 * static_cast<size_t>(i)]);
    const double level = std::fabs(d0);
    bool throughCentre;
    if (level < kThroughCentre * len - slack)
      throughCentre = true;
    else if (level > kThroughCentre * len + slack)
      throughCentre = false;
    else
      return false;  // too close to tell (or not finite)
    const double side = kSureSide * len + slack;
    const double beyond = kNearPlane * len + 2.0 * slack;
    bool above = false, below = false;
    for (int m = 1; m < F_; m++) {
      if (m == i || m == j || m == k) continue;
      const double dm = Dot3(n, &fromCentre_[3 * static_cast<size_t>(m)]);
      if (throughCentre) {
        above = above || dm >= side;
        below = below || dm <= -side;
        if (above && below) return true;
      } else if ((d0 > 0 ? dm - d0 : d0 - dm) >= beyond) {
        return true;
      }
    }
    return false;
  }

  // Tests the plane through vertices i < j < k. On acceptance verts_ holds
  // the face's atoms (coplanar ligands in vertex order, then i, j, k),
  // normal_ its unit normal, and the edge table is marked with `number`.
  bool TryFace(int i, int j, int k, int number) {
    // The plane's normal, the cross product of two edges (written out: the
    // compiler keeps it in registers).
    const float *pi = P_[i], *pj = P_[j], *pk = P_[k];
    const double a0 = static_cast<double>(pj[0] - pi[0]), a1 = static_cast<double>(pj[1] - pi[1]),
                 a2 = static_cast<double>(pj[2] - pi[2]);
    const double b0 = static_cast<double>(pk[0] - pi[0]), b1 = static_cast<double>(pk[1] - pi[1]),
                 b2 = static_cast<double>(pk[2] - pi[2]);
    double n[3] = {a1 * b2 - a2 * b1, a2 * b0 - a0 * b2, a0 * b1 - a1 * b0};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(len >= kCollinear)) return false;  // nearly collinear (or not finite)
    if (len >= kNearPlane && RejectedByFarLigands(i, j, k, n, len)) return false;
    for (double &x : n) x /= len;

    tripleReady_ = false;
    double d0 = Dot3(n, &fromCentre_[3 * static_cast<size_t>(i)]);
    if (d0 < 0) {
      for (double &x : n) x = -x;
      d0 = -d0;
    }
    const bool throughCentre = std::fabs(d0) < kThroughCentre;

    verts_.clear();
    slots_.clear();
    double extreme = 0.0;
    for (int m = 1; m < F_; m++) {
      if (m == i || m == j || m == k) continue;
      const double dm = Dot3(n, &fromCentre_[3 * static_cast<size_t>(m)]);
      if (std::fabs(dm - d0) < kNearPlane || len < kNearPlane) {
        const Coplanar c = TestCoplanar(i, j, k, m);
        if (c == Coplanar::kRejects) return false;
        if (c == Coplanar::kJoins) {
          verts_.push_back(atomOf_[m]);
          slots_.push_back(m);
          continue;
        }
      }
      if (throughCentre) {
        if (extreme * dm < kBothSides) return false;  // ligands on both sides
      } else if (dm > d0) {
        return false;  // a ligand beyond the plane
      }
      if (std::fabs(dm) > std::fabs(extreme)) extreme = dm;
    }

    // A face through the centre has no side given by the centre; point its
    // normal away from the other points so that it is outward like the rest.
    // A flat coordination (every point in the plane) keeps the triple's sign.
    if (throughCentre && extreme > 0)
      for (double &x : n) x = -x;
    for (int t = 0; t < 3; t++) normal_[t] = n[t];

    verts_.push_back(atomOf_[i]);
    verts_.push_back(atomOf_[j]);
    verts_.push_back(atomOf_[k]);
    slots_.push_back(i);
    slots_.push_back(j);
    slots_.push_back(k);
    for (size_t p = 0; p < slots_.size(); p++)
      for (size_t q = p + 1; q < slots_.size(); q++) {
        int va = number_[static_cast<size_t>(slots_[p])];
        int vb = number_[static_cast<size_t>(slots_[q])];
        if (va == vb) continue;
        int lo = std::min(va, vb), hi = std::max(va, vb);
        if (E(lo, hi) == 0)
          E(lo, hi) = number;
        else
          E(hi, lo) = number;
      }
    return true;
  }

  ObjVector<XAtom> &atoms_;
  CoplanarityTest svd_;
  int F_ = 0;
  std::vector<int> atomOf_;      // atom index of each vertex number
  std::vector<const float *> P_;  // position of each vertex number
  std::vector<int> number_;      // vertex number of each vertex's atom
  std::vector<double> fromCentre_;  // each vertex minus the centre, three a vertex
  double distanceSlack_ = 0.0;   // per unit of normal length, see RejectedByFarLigands
  std::vector<int> table_;       // edge table
  std::vector<int> verts_;       // vertex atoms of the face being tested
  std::vector<int> slots_;       // their vertices
  double normal_[3] = {0, 0, 0};
  TripleBounds triple_;          // of the triple being tested, once needed
  bool tripleReady_ = false;
  std::vector<Polyface *> faces_;  // the faces found, before they join the polyhedron
  // The faces of the polyhedra built since the last HandOver, polyhedron
  // after polyhedron, and how many belong to each.
  struct Pending {
    Polyhedron *poly;
    size_t count;
  };
  // Lists in small blocks: they grow with few calls to the heap, and shrink
  // as they are handed over.
  std::deque<Polyface *> made_;
  std::deque<Pending> pending_;
  std::vector<int> faceSlots_;     // the vertices of each face found, one after another
  std::vector<size_t> faceStart_;  // where each face's vertices begin in faceSlots_
  SortScratch sort_;
};

}  // namespace

namespace {

TripleBounds BoundTriple(const float *fi, const float *fj, const float *fk) {
  TripleBounds out;
  double P[3][3];
  const float *rows[3] = {fi, fj, fk};
  for (int p = 0; p < 3; p++)
    for (int t = 0; t < 3; t++) P[p][t] = static_cast<double>(rows[p][t]);
  double u[3], v[3], N[3], jk[3];
  for (int t = 0; t < 3; t++) {
    u[t] = P[1][t] - P[0][t];
    v[t] = P[2][t] - P[0][t];
  }
  Cross3(u, v, N);
  const double n2 = Dot3(N, N);
  if (!(n2 > 0.0) || !std::isfinite(n2)) return out;
  // Invariants of B B^T (entries P_p . P_q + 1), each from minors of B so
  // that nothing cancels: e3 by Cauchy-Binet, e2 by Lagrange's identity.
  Cross3(P[1], P[2], jk);
  const double triple = Dot3(P[0], jk);
  const double e3 = triple * triple + n2;
  double e2 = 0.0, trace = 0.0;
  for (int p = 0; p < 3; p++) {
    trace += Dot3(P[p], P[p]) + 1.0;
    for (int q = p + 1; q < 3; q++) {
      double c[3], d[3];
      Cross3(P[p], P[q], c);
      for (int t = 0; t < 3; t++) d[t] = P[q][t] - P[p][t];
      e2 += Dot3(c, c) + Dot3(d, d);
    }
  }
  // Smallest root of l^3 - trace l^2 + e2 l - e3: far below the other two,
  // so the fixed point l = e3 / (e2 - trace l + l^2) converges at once.
  double l1 = e3 / e2;
  for (int it = 0; it < 4; it++) l1 = e3 / (e2 - trace * l1 + l1 * l1);
  if (!(l1 > 0.0) || !std::isfinite(l1)) return out;
  // Relative accuracy of the invariants is some 1e-13: keep a margin.
  out.l1 = l1 * (1.0 - 1e-9);
  // x0 = (n, d) / sqrt(1 + d^2) with n the unit normal and d = n . P_i.
  const double len = std::sqrt(n2);
  for (int t = 0; t < 3; t++) {
    out.n[t] = N[t] / len;
    out.p0[t] = P[0][t];
  }
  out.d = Dot3(out.n, P[0]);
  out.usable = true;
  return out;
}

SingularBounds BoundFourth(const TripleBounds &t, const float *fm) {
  SingularBounds out;
  if (!t.usable) return out;
  double m[3], r[3];
  for (int q = 0; q < 3; q++) {
    m[q] = static_cast<double>(fm[q]);
    r[q] = m[q] - t.p0[q];
  }
  const double c = Dot3(t.n, r) / std::sqrt(1.0 + t.d * t.d);
  const double c2 = c * c;
  // Rounding of c itself: a few ulps of the coordinates.
  double scale = 1.0;
  for (int q = 0; q < 3; q++) scale = std::max(scale, std::max(std::fabs(m[q]), std::fabs(t.p0[q])));
  const double slack = 1e-13 * scale;
  out.s4High = std::fabs(c) + slack;
  const double r2 = Dot3(m, m) + 1.0;
  if (t.l1 > c2) {
    const double low = std::fabs(c) / std::sqrt(1.0 + r2 / (t.l1 - c2)) - slack;
    out.s4Low = std::max(0.0, low);
  }
  out.s3Low = std::sqrt(t.l1);
  return out;
}

}  // namespace

SingularBounds BoundSingularValues(const float *fi, const float *fj, const float *fk,
                                   const float *fm) {
  return BoundFourth(BoundTriple(fi, fj, fk), fm);
}

namespace {

// A centre as the first pass finds it: its atom (an int, as a polyhedron
// keeps it, so that a centre takes 8 bytes) and whether its site shows its
// polyhedra.
struct Centre {
  unsigned atom;
  bool shown;
};

// The atoms left without a polyhedron because their site has more ligands
// than a polyhedron may have, counted by site, and the one message about
// them.
class CrowdedCentres {
 public:
  explicit CrowdedCentres(size_t siteCount) : seen_(siteCount, 0) {}

  void Add(int site) {
    char &seen = seen_[static_cast<size_t>(site)];
    if (!seen) sites_.push_back(site);
    seen = 1;
    atoms_++;
  }

  // One line through the error hook, naming the first site met (the centre
  // of highest index) and its ligand count; nothing when no centre was left
  // out.
  void Report(unsigned long phaseIndex, ObjVector<XSite> &sites) const {
    if (atoms_ == 0) return;
    const XSite &first = *sites[static_cast<unsigned long>(sites_[0])];
    const char *label = first.label_;
    if (atoms_ == 1) {
      IO::PrintError("No coordination polyhedron was made around the atom of site %s of phase "
                     "%lu: it has %d ligands, and a polyhedron has at most %lu. The cell is far "
                     "too small for its atoms, or the bond rules reach far too many of them.\n",
                     label, phaseIndex + 1, first.maxCoordination_, kMostPolyhedronLigands);
    } else if (sites_.size() == 1) {
      IO::PrintError("No coordination polyhedra were made around the %zu atoms of site %s of phase "
                     "%lu: each has %d ligands, and a polyhedron has at most %lu. The cell is far "
                     "too small for its atoms, or the bond rules reach far too many of them.\n",
                     atoms_, label, phaseIndex + 1, first.maxCoordination_,
                     kMostPolyhedronLigands);
    } else {
      IO::PrintError("No coordination polyhedra were made around %zu atoms of %zu sites of phase "
                     "%lu (those of site %s have %d ligands each): a polyhedron has at most "
                     "%lu ligands. The cell is far too small for its atoms, or the bond rules "
                     "reach far too many of them.\n",
                     atoms_, sites_.size(), phaseIndex + 1, label, first.maxCoordination_,
                     kMostPolyhedronLigands);
    }
  }

 private:
  std::vector<char> seen_;  // per site: met already
  std::vector<int> sites_;  // in the order first met
  size_t atoms_ = 0;
};

// Centres handed to a thread at a time: enough to keep the hand-over rare,
// few enough that the threads finish together.
constexpr size_t kCentresPerBlock = 256;

// At most this many threads: each one adds a heap arena of the C library
// (fresh memory for the faces it makes) and gains less than the one before,
// as the threads share the memory traffic of the scattered atoms.
constexpr int kMostThreads = 8;

// The polyhedra of centres [first, last) into made[first, last), each held
// once (by made) and numbered with its place in the list. Reads the atoms
// and writes nothing but the new objects, which no other thread touches
// before the join.
void BuildBlock(HullBuilder &builder, ObjVector<XAtom> &atoms, unsigned long phaseIndex,
                const std::vector<Centre> &centres, size_t first, size_t last,
                std::vector<Object *> &made) {
  // In a large structure the atoms of a centre lie anywhere in memory: the
  // atoms a few centres ahead are fetched early, their ligands a little
  // later (once their lists can be read).
  for (size_t k = first; k < last; k++) {
    if (k + 16 < last) {
      const XAtom *ahead = atoms[centres[k + 16].atom];
      __builtin_prefetch(ahead);
      __builtin_prefetch(&ahead->bonded_);
    }
    if (k + 8 < last) __builtin_prefetch(atoms[centres[k + 8].atom]->bonded_.data());
    if (k + 4 < last)
      for (int l : atoms[centres[k + 4].atom]->bonded_)
        __builtin_prefetch(atoms[static_cast<unsigned long>(l)]->p_);
    const unsigned long idx = centres[k].atom;
    Polyhedron *poly =
        new Polyhedron(static_cast<int>(phaseIndex), static_cast<int>(idx), static_cast<int>(k));
    poly->AddRef();
    made[k] = poly;
    poly->flags_ = centres[k].shown ? 1 : 0;
    builder.Build(idx, *poly);
  }
}

// Threads for a build of `centres` centres: one below the threshold or
// inside a parallel region, else as many as the process may use, at most
// kMostThreads.
int ThreadsFor(size_t centres) {
  if (centres < kPolyhedraThreadedCentres || omp_in_parallel()) return 1;
  return UsableThreads(kMostThreads);
}

}  // namespace

void MakePolyhedra(unsigned long phaseIndex, ObjVector<XSite> &sites, ObjVector<XAtom> &atoms,
                   ObjVector<BondSpec> &specs, ObjVector<Polyhedron> &polyhedra) {
  MakePolyhedraOnThreads(phaseIndex, sites, atoms, specs, polyhedra, 0);
}

void MakePolyhedraOnThreads(unsigned long phaseIndex, ObjVector<XSite> &sites,
                            ObjVector<XAtom> &atoms, ObjVector<BondSpec> & /*specs*/,
                            ObjVector<Polyhedron> &polyhedra, int threads) {
  polyhedra.clear();
  // 1. The centres, from the last atom to the first (the list runs in
  // decreasing centre index), and the sites' FORMS_POLY flags: the only
  // writes to the sites, all made before any thread starts. The atoms of a
  // site with more ligands than a polyhedron may have are left out and
  // reported.
  const unsigned long n = atoms.size();
  std::vector<Centre> centres;
  CrowdedCentres crowded(sites.size());
  for (unsigned long idx = n; idx-- > 0;) {
    if (idx >= 16) {
      const XAtom *ahead = atoms[idx - 16];
      __builtin_prefetch(ahead);
      __builtin_prefetch(&ahead->bonded_);
    }
    if (idx >= 8) __builtin_prefetch(atoms[idx - 8]->bonded_.data());
    XAtom *atom = atoms[idx];
    if (atom->site_ < 0 || static_cast<unsigned long>(atom->site_) >= sites.size()) continue;
    XSite *s = sites[static_cast<unsigned long>(atom->site_)];
    if ((s->flags_ & XSite::BOND_RESULT_2) || (atom->flags_ & XAtom::SECOND_END) ||
        s->maxCoordination_ < 3)
      continue;
    // A site with more ligands than a polyhedron may have forms none; its
    // fully coordinated atoms are counted for the message.
    const bool crowdedSite =
        static_cast<unsigned long>(s->maxCoordination_) > kMostPolyhedronLigands;
    if (!crowdedSite) s->flags_ |= XSite::FORMS_POLY;
    // Only a fully coordinated atom is a centre.
    if (static_cast<long>(atom->bonded_.size()) != s->maxCoordination_) continue;
    if (!LigandsUsable(atom->bonded_, idx, n)) continue;
    if (crowdedSite) {
      crowded.Add(atom->site_);
      continue;
    }
    centres.push_back({static_cast<unsigned>(idx), (s->flags_ & XSite::POLY_SHOWN) != 0});
  }
  crowded.Report(phaseIndex, sites);
  if (centres.empty()) return;

  // 2. The faces of each centre depend on its own atoms only: blocks of
  // centres go to the threads as they come free, each thread with its own
  // working data.
  const size_t blocks = (centres.size() + kCentresPerBlock - 1) / kCentresPerBlock;
  const int team = static_cast<int>(std::min(
      static_cast<size_t>(threads > 0 ? threads : ThreadsFor(centres.size())), blocks));
  std::vector<std::unique_ptr<HullBuilder>> builders;
  for (int t = 0; t < team; t++) builders.emplace_back(new HullBuilder(atoms));
  // Made as the list's own array, which takes it over without a copy.
  std::vector<Object *> made(centres.size(), nullptr);
  std::atomic<bool> failed{false};
  std::exception_ptr error;
  std::mutex errorLock;
  auto fail = [&]() {
    std::lock_guard<std::mutex> hold(errorLock);
    if (!error) error = std::current_exception();
    failed = true;
  };
  ParallelChunks(centres.size(), kCentresPerBlock, team,
                 [&](size_t begin, size_t end, int worker) {
                   if (failed.load(std::memory_order_relaxed)) return;
                   try {
                     BuildBlock(*builders[static_cast<size_t>(worker)], atoms, phaseIndex,
                                centres, begin, end, made);
                   } catch (...) {
                     fail();
                   }
                 });
  // The faces join their polyhedra here, on one thread.
  for (auto &b : builders) b->HandOver();
  builders.clear();

  // 3. The list in centre order.
  if (!error) {
    polyhedra.v.swap(made);
    return;
  }
  for (Object *p : made)
    if (p) Object::Release(p);
  std::rethrow_exception(error);
}

void SortVertices2(Polyface &face, ObjVector<XAtom> &atoms, const int *table, int F,
                   int faceCount) {
  SortScratch scratch;
  for (int a : face.vertices_) {
    const bool inList = a >= 0 && static_cast<unsigned long>(a) < atoms.size();
    scratch.vertex.push_back({a, VertexNumber(atoms, a, F),
                              inList ? atoms[static_cast<unsigned long>(a)]->p_ : nullptr});
  }
  SortFaceVertices(face, table, F, faceCount, scratch);
}

namespace {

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

}  // namespace
