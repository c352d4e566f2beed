// The faces of one centre's polyhedron.
#include "HullBuilder.h"

#include <algorithm>
#include <cmath>

#include "base/Vec3.h"

namespace polyhedra {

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

}  // namespace

int HullBuilder::Build(unsigned long centre, Polyhedron &poly) {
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

void HullBuilder::HandOver() {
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

HullBuilder::Coplanar HullBuilder::TestCoplanar(int i, int j, int k, int m) {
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

bool HullBuilder::RejectedByFarLigands(int i, int j, int k, const double *n, double len) const {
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

bool HullBuilder::TryFace(int i, int j, int k, int number) {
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

}  // namespace polyhedra
