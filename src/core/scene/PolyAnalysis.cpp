// Geometric report on a coordination polyhedron and the shape measures it
// uses.
#include "core/scene/PolyAnalysis.h"

#include <cmath>
#include <string>
#include <vector>

#include "base/Clone.h"
#include "base/Vec3.h"
#include "core/model/Crystal.h"
#include "core/model/Polyhedron.h"
#include "core/model/XAtom.h"
#include "core/model/XSite.h"
#include "core/scene/AtomGeneration.h"
#include "core/scene/Geometry.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"

namespace {

// Both points must be in the same frame, here the drawing frame in angstroms.
float Dist(const float *a, const float *b) {
  float d0 = a[0] - b[0], d1 = a[1] - b[1], d2 = a[2] - b[2];
  return std::sqrt(d0 * d0 + d1 * d1 + d2 * d2);
}

bool ValidAtom(ObjVector<XAtom> &atoms, int i) { return i >= 0 && i < (int)atoms.size(); }

// Every face has `n` vertices.
bool FacesOf(Polyhedron &poly, size_t faces, size_t n) {
  // The counts alone decide the shape: 8 faces of 3 vertices pass for an octahedron, however
  // distorted it is.
  if (poly.faces_.size() != faces) return false;
  for (size_t f = 0; f < faces; f++)
    if (poly.faces_[f]->vertices_.size() != n) return false;
  return true;
}

}  // namespace

// Sums tetrahedra with their tip at c: a face of n vertices is cut into n - 2 triangles that fan
// out from its first vertex. The terms carry no sign, so the sum equals the volume only while c
// does not lie outside the polyhedron.
float _calc_Poly_Vol(Polyhedron &poly, ObjVector<XAtom> &atoms, const float *c) {
  double sum = 0;
  for (size_t f = 0; f < poly.faces_.size(); f++) {
    const FaceVertices &v = poly.faces_[f]->vertices_;
    if (v.size() < 3 || !ValidAtom(atoms, v[0])) continue;
    for (size_t j = 1; j + 1 < v.size(); j++) {
      if (!ValidAtom(atoms, v[j]) || !ValidAtom(atoms, v[j + 1])) continue;
      float a[3], b[3], e[3];
      for (int k = 0; k < 3; k++) {
        a[k] = atoms[v[0]]->xyz_[k] - c[k];
        b[k] = atoms[v[j]]->xyz_[k] - c[k];
        e[k] = atoms[v[j + 1]]->xyz_[k] - c[k];
      }
      // Lengths times root give six times the tetrahedron's volume; half is taken in the sum and a
      // third at the return. In an octahedron with ligands at distance 1 the cosines are 0, each
      // of the 8 faces adds 1/2, and the volume is 4/3.
      float la = Length3(a), lb = Length3(b), le = Length3(e);
      float cbe = Dot3(b, e) / (lb * le);
      float cba = Dot3(b, a) / (lb * la);
      float cea = Dot3(e, a) / (le * la);
      float term = la * lb * le *
                   std::sqrt(1.0f - cbe * cbe - cba * cba - cea * cea + 2.0f * cbe * cba * cea);
      // A vertex on c gives 0 / 0, and rounding can make the root's argument negative for a flat
      // tetrahedron; one such NaN would spoil the whole sum.
      if (!std::isfinite(term)) continue;
      sum += term / 2.0;
    }
  }
  return (float)(sum / 3.0);
}

// Mean of (l / l0)^2 over the ligands, where l0 is the centre-to-vertex distance of the regular
// solid of the same volume, so a regular shape gives 1. A result of -1 means that the shape is not
// one of the five handled or that an atom index is invalid.
float _calc_Poly_elong(float volume, Polyhedron &poly, Crystal &phase) {
  if (!ValidAtom(phase.atoms_, poly.centre_)) return -1;
  XAtom &centre = *phase.atoms_[poly.centre_];
  int cn = (int)centre.bonded_.size();
  double e3, r0factor;
  if (cn == 4 && FacesOf(poly, 4, 3)) {
    // e3 is the cubed edge of the regular solid, r0factor its squared centre-to-vertex distance
    // for edge 1. A tetrahedron has V = e^3 / (6 sqrt 2), hence e^3 = 12 V / sqrt 2, and a squared
    // distance of 3/8. The other branches do the same for octahedron, cube, icosahedron and
    // dodecahedron.
    e3 = 12.0 * volume / std::sqrt(2.0), r0factor = 0.375;
  } else if (cn == 6 && FacesOf(poly, 8, 3)) {
    e3 = 3.0 * volume / std::sqrt(2.0), r0factor = 0.5;
  } else if (cn == 8 && FacesOf(poly, 6, 4)) {
    e3 = volume, r0factor = 0.75;
  } else if (cn == 12 && FacesOf(poly, 20, 3)) {
    e3 = 12.0 * volume / 26.18033988749895, r0factor = 0.9045084971874737;
  } else if (cn == 20 && FacesOf(poly, 12, 5)) {
    e3 = 4.0 * volume / 30.65247584249853, r0factor = 3 * 0.6545084971874737;
  } else {
    return -1;
  }
  double e = std::exp(std::log(e3) / 3.0);
  float r02 = (float)(r0factor * e * e);
  float sum = 0;
  for (int k = 0; k < cn; k++) {
    int i = centre.bonded_[k];
    if (!ValidAtom(phase.atoms_, i)) return -1;
    float d = Dist(phase.atoms_[i]->xyz_, centre.xyz_);
    sum += d * d / r02;
  }
  return sum / cn;
}

// Spread, in square degrees, of the angles that the edges subtend at c about the angle of the
// regular shape. Icosahedra and dodecahedra, which _calc_Poly_elong accepts, give -1 here. The
// volume argument is not used.
float _calc_Poly_var(float, int cn, Polyhedron &poly, ObjVector<XAtom> &atoms, const float *c) {
  float theta0;
  if (cn == 4 && FacesOf(poly, 4, 3))
    theta0 = 109.471f;
  else if (cn == 6 && FacesOf(poly, 8, 3))
    theta0 = 90.0f;
  else if (cn == 8 && FacesOf(poly, 6, 4))
    theta0 = 70.529f;
  else
    return -1;
  float sum = 0;
  int vertexSum = 0;
  for (size_t f = 0; f < poly.faces_.size(); f++) {
    const FaceVertices &v = poly.faces_[f]->vertices_;
    vertexSum += (int)v.size();
    for (size_t j = 0; j < v.size(); j++) {
      int i0 = v[j], i1 = v[(j + 1) % v.size()];
      if (!ValidAtom(atoms, i0) || !ValidAtom(atoms, i1)) continue;
      float a[3], b[3];
      for (int k = 0; k < 3; k++) {
        a[k] = atoms[i0]->xyz_[k] - c[k];
        b[k] = atoms[i1]->xyz_[k] - c[k];
      }
      float cosine = Dot3(a, b) / (Length3(a) * Length3(b));
      // Rounding may push the cosine of a straight angle just past +-1.
      if (cosine > 1) cosine = 1;
      if (cosine < -1) cosine = -1;
      float theta = (float)(std::acos(cosine) * kRadToDeg);
      sum += (theta - theta0) * (theta - theta0);
    }
  }
  // In a closed polyhedron each edge belongs to two faces and is met twice, so both the vertex
  // total and the sum are halved. An octahedron has 8 * 3 / 2 = 12 edges and is divided by 11.
  int edges = vertexSum / 2;
  return sum * 0.5f / (float)(edges - 1);
}

namespace {

// Two atom positions (drawing frame, angstrom) of two builds of one phase are
// the same atom when this close: far below any distance between atoms,
// far above the rounding of positions computed the same way.
const float kSameAtom = 1e-4f;

bool SamePosition(const float *a, const float *b) {
  return std::fabs(a[0] - b[0]) < kSameAtom && std::fabs(a[1] - b[1]) < kSameAtom &&
         std::fabs(a[2] - b[2]) < kSameAtom;
}

// The cation's share of the charge of its ligands: Q_k (the total charge
// that ligand k receives from all its cations) is completed in work, and the
// charge the cation's bonds then give it back, Qc = z_c sum_k (z_k w_k / Q_k)
// / E, is returned; 0 when it cannot be computed.
//
// The ligands' other cations may lie outside the drawn range: the phase is
// rebuilt without boundary planes over its fractional range frac +- 1, from
// its own sites (copies, so that the build leaves the shared sites alone),
// bond rules and operators, into a copy whose atoms, bonds and polyhedra are
// thrown away afterwards.
float DistributeCharge(Crystal &phase, XAtom &centre, const Vector3F &frac, float *work,
                       float econ, float zc) {
  const int cn = static_cast<int>(centre.bonded_.size());
  Crystal *copy = new Crystal(phase);
  copy->AddRef();
  CloneChildList(copy->sites_, ~0u);
  copy->cutPlanes_.clear();
  copy->cutPlanesExpanded_.clear();
  copy->displayMask_ |= Crystal::SHOW_PHASE;
  float range[6];
  for (int k = 0; k < 3; k++) {
    range[2 * k] = frac.xyz_[k] - 1.0f;
    range[2 * k + 1] = frac.xyz_[k] + 1.0f;
  }
  float boxes[12];
  for (int k = 0; k < 12; k++) boxes[k] = (k % 2 == 0) ? 1e6f : -1e6f;
  BuildCrystal2(phase.phaseIndex_ >= 0 ? static_cast<unsigned long>(phase.phaseIndex_) : 0, *copy,
                copy->sites_, copy->atoms_, copy->bondSpecs_, copy->bonds_, range,
                copy->cutPlanesExpanded_, phase.cell_.ops_, copy->polyhedra_, boxes);

  float qc = 0.0f;
  // The centre in the copy, and each of its ligands in the centre's own
  // ligand order.
  int c = -1;
  for (unsigned long i = 0; i < copy->atoms_.size() && c < 0; i++)
    if (SamePosition(copy->atoms_[i]->xyz_, centre.xyz_)) c = static_cast<int>(i);
  // Atom indices of the copy need not match those of the phase, so atoms are paired by position.
  // One ligand without a partner leaves qc at 0, as its Q could not be completed.
  std::vector<int> ligand(cn, -1);
  bool complete = c >= 0;
  for (int k = 0; k < cn && complete; k++) {
    const float *want = phase.atoms_[centre.bonded_[k]]->xyz_;
    for (int j : copy->atoms_[c]->bonded_)
      if (j >= 0 && j < static_cast<int>(copy->atoms_.size()) &&
          SamePosition(copy->atoms_[j]->xyz_, want))
        ligand[k] = j;
    complete = ligand[k] >= 0;
  }
  if (complete) {
    double sum = 0.0;
    for (int k = 0; k < cn; k++) {
      // Q_k: the centre's own share (already in work) plus the share of
      // every other cation bonded to the ligand.
      XAtom &l = *copy->atoms_[ligand[k]];
      // The centre is skipped because its share is in work already; its periodic images have other
      // indices and do count.
      for (int m : l.bonded_) {
        if (m == c || m < 0 || m >= static_cast<int>(copy->atoms_.size())) continue;
        XAtom &other = *copy->atoms_[m];
        std::vector<float> scratch(3 * other.bonded_.size() + 3);
        Vector3F otherFrac;
        copy->getFractionalCoodinate(other, otherFrac);
        float unused = 0.0f;
        // With an atom index as the mode, calc_ECoN returns the charge that `other` passes to this
        // ligand and does not call this function again, so the recursion ends after one level.
        work[3 * k + 2] += calc_ECoN(*copy, other, otherFrac, scratch.data(), unused, ligand[k]);
      }
      const float zk = calc_Oxidation_Number(phase.sites_, phase.atoms_[centre.bonded_[k]]->site_);
      // With zc = 4 and six equal ligands the weights are 1 and E is 6. If each ligand has z = -2
      // and Q = -2, sum is 6 and Qc = 4 * 6 / 6 = 4, the centre's own oxidation number.
      sum += zk * work[3 * k] / work[3 * k + 2];
    }
    qc = static_cast<float>(zc * sum / econ);
    if (!std::isfinite(qc)) qc = 0.0f;
  }
  Object::Release(copy);
  return qc;
}

}  // namespace

// Adds up bond weights that fall steeply with length. work needs 3 floats per ligand: the weight,
// the charge passed to the ligand, and Q, which starts as that charge. Mode -1 also asks for the
// charge given back to the centre; a mode >= 0 asks for the charge passed to the atom of that
// index. Without ligands `charge` is not written, so the caller sets it first.
float calc_ECoN(Crystal &phase, XAtom &centre, Vector3F &frac, float *work, float &charge,
                int mode) {
  int cn = (int)centre.bonded_.size();
  if (cn == 0) return 0;
  std::vector<float> l(cn);
  float lmin = 0;
  for (int k = 0; k < cn; k++) {
    int i = centre.bonded_[k];
    l[k] = ValidAtom(phase.atoms_, i) ? Dist(phase.atoms_[i]->xyz_, centre.xyz_) : 0.0f;
    if (k == 0 || l[k] < lmin) lmin = l[k];
  }
  // The average length is itself weighted, relative to the shortest bond, so that distant ligands
  // hardly raise it.
  float num = 0, den = 0;
  for (int k = 0; k < cn; k++) {
    double w = std::exp(1.0 - std::pow((double)(l[k] / lmin), 6.0));
    num += (float)(l[k] * w);
    den += (float)w;
  }
  float lav = num / den;
  float econ = 0;
  for (int k = 0; k < cn; k++) {
    // A bond of average length weighs exp(0) = 1; one 20 % longer weighs exp(1 - 2.99) = 0.14.
    // Equal bonds therefore give cn.
    work[3 * k] = (float)std::exp(1.0 - std::pow((double)(l[k] / lav), 6.0));
    econ += work[3 * k];
  }
  float zc = calc_Oxidation_Number(phase.sites_, centre.site_);
  for (int k = 0; k < cn; k++) {
    work[3 * k + 1] = -zc * work[3 * k] / econ;
    work[3 * k + 2] = work[3 * k + 1];
  }
  if (mode >= 0) {
    charge = 0;
    if (phase.cell_.latticeId_ < 0) return econ;
    for (int k = 0; k < cn; k++)
      if (centre.bonded_[k] == mode) return work[3 * k + 1];
    // Not a neighbour: this ion passes it no charge.
    return 0;
  }
  charge = 0;
  const bool charged = centre.site_ >= 0 &&
                       centre.site_ < (int)phase.sites_.size() &&
                       phase.sites_[centre.site_]->charge_ != 0.0f;
  // DistributeCharge reads the ligands without checking their indices, so an invalid one ends the
  // work here.
  for (int k = 0; k < cn && charged; k++)
    if (!ValidAtom(phase.atoms_, centre.bonded_[k])) return econ;
  if (mode == -1 && phase.cell_.latticeId_ >= 0 && charged)
    charge = DistributeCharge(phase, centre, frac, work, econ, zc);
  return econ;
}

void Scene::Output_Poly_info(int phaseIndex, int polyIndex, int mode) {
  if (phaseIndex < 0 || phaseIndex >= (int)phases_.size()) return;
  Crystal &phase = *phases_[phaseIndex];
  if (polyIndex < 0 || polyIndex >= (int)phase.polyhedra_.size()) return;
  Polyhedron &poly = *phase.polyhedra_[polyIndex];
  if (!ValidAtom(phase.atoms_, poly.centre_)) return;
  int central = poly.centre_;
  XAtom &centre = *phase.atoms_[central];
  int cn = (int)centre.bonded_.size();
  // Checked before any output, since the loops below use these indices directly.
  for (int k = 0; k < cn; k++)
    if (!ValidAtom(phase.atoms_, centre.bonded_[k])) return;

  const char *rule76 =
      "----------------------------------------------------------------------------\n";
  auto printAtom = [&](int i) { PrintAtomLine(phase, i, AtomLineKind::Polyhedron, "\n"); };
  IO::Printf("\nPOLYHEDRON:\n");
  printAtom(central);
  IO::Printf("%s", rule76);
  for (int k = 0; k < cn; k++) printAtom(centre.bonded_[k]);
  IO::Printf("%s", rule76);
  IO::Printf("\n");

  std::vector<float> d(cn);
  double lsum = 0;
  for (int k = 0; k < cn; k++) {
    d[k] = (float)CalcAtomDist(2, central, phaseIndex, centre.bonded_[k], phaseIndex);
    lsum += d[k];
  }
  IO::Printf("---------------------------------------\n");
  double lav = cn > 0 ? lsum / cn : 0;
  IO::Printf("Average bond length =%8.4f Å\n", lav);
  float volume = _calc_Poly_Vol(poly, phase.atoms_, centre.xyz_);
  if (volume > 0) IO::Printf("Polyhedral volume =%8.4f Å^3\n", volume);
  double dsum = 0;
  for (int k = 0; k < cn; k++) {
    float dk = (float)CalcAtomDist(3, central, phaseIndex, centre.bonded_[k], phaseIndex);
    // Bonds of 1.9 and 2.1 about an average of 2.0 add 0.05 each, which gives an index of 0.05.
    dsum += std::fabs(dk - lav) / lav;
  }
  IO::Printf("Distortion index (bond length) =%8.5f\n", cn > 0 ? dsum / cn : 0.0);
  float elong = _calc_Poly_elong(volume, poly, phase);
  if (elong > 0) {
    IO::Printf("Quadratic elongation =%8.4f\n", elong);
    float var = _calc_Poly_var(volume, cn, poly, phase.atoms_, centre.xyz_);
    if (var > 0) IO::Printf("Bond angle variance =%9.4f deg.^2\n", var);
  }
  std::vector<float> work(3 * (size_t)cn + 3);
  Vector3F frac;
  phase.getFractionalCoodinate(centre, frac);
  float qc = 0;
  float econ = calc_ECoN(phase, centre, frac, work.data(), qc, -1);
  IO::Printf("Effective coordination number =%8.4f\n\n", econ);

  if (qc != 0) {
    IO::Printf("Charge distribution\n");
    IO::Printf("%s", rule76);
    IO::Printf("delta_q: Fraction of the charge received by the ion\n");
    IO::Printf("Q: Total charge received by the ion\n");
    IO::Printf("q: Formal charge (oxidation number)\n");
    IO::Printf("%s", rule76);
    IO::Printf("                   x        y        z      delta_q    Q      q\n");
    for (int k = 0; k < cn; k++) {
      XAtom &a = *phase.atoms_[centre.bonded_[k]];
      XSite &site = *phase.sites_[a.site_];
      Vector3F x;
      phase.getFractionalCoodinate(a, x);
      // The share is stored as -zc w / E and printed with its sign turned, so the ligands of a
      // cation show a positive delta_q beside a negative Q.
      IO::Printf("%4i %7s%3s %8.5f %8.5f %8.5f %8.3f %6.3f %6.3f\n", a.site_ + 1, site.label_,
                 site.symbol_, x.xyz_[0], x.xyz_[1], x.xyz_[2], -work[3 * k + 1],
                 work[3 * k + 2], calc_Oxidation_Number(phase.sites_, a.site_));
    }
    IO::Printf("%s", rule76);
    XSite &site = *phase.sites_[centre.site_];
    IO::Printf("%4i %7s%3s %8.5f %8.5f %8.5f          %6.3f %6.3f\n\n", centre.site_ + 1,
               site.label_, site.symbol_, frac.xyz_[0], frac.xyz_[1], frac.xyz_[2], qc,
               calc_Oxidation_Number(phase.sites_, centre.site_));
  }

  if (!(mode & POLY_BOND_VALENCE)) return;
  float r0 = 0;
  IO::Printf("Input a bond valence parameter: ");
  IO::scanf("Input a bond valence parameter: ", "%f", &r0);
  IO::Printf("%f\n", r0);
  double bvs = 0;
  for (int k = 0; k < cn; k++) {
    // A bond of length r0 has valence 1; one 0.37 Å longer has exp(-1) = 0.37.
    double s = std::exp((r0 - d[k]) / 0.37);
    IO::Printf("Bond valence of %s: %g\n", phase.sites_[phase.atoms_[centre.bonded_[k]]->site_]->label_,
               s);
    bvs += s;
  }
  IO::Printf("Bond valence sum =%6.3f\n", bvs);
  // An oxidation number entered here stays with the site. The site may be
  // shared with the undo history, so the phase gets a fresh copy that holds
  // the new value and earlier states keep the old one.
  float z = phase.sites_[centre.site_]->charge_;
  // Asked only while the site has no charge; 0 or a non-finite entry leaves the site as it is and
  // skips the expected length.
  if (z == 0) {
    IO::scanf("Input an oxidation number [0 for quit]: ", "%f", &z);
    if (!std::isfinite(z)) z = 0;
    if (z != 0) RenewChild(phase.sites_, (unsigned long)centre.site_)->charge_ = z;
  }
  if (z != 0) {
    IO::Printf("Oxidation state of the cation: %+g\n", z);
    // The valence formula solved for the length at which each of the cn bonds carries z / cn. For
    // z = 4 and six ligands ln(0.667) = -0.405, so the length is r0 + 0.15 Å.
    float ratio = z / (float)cn;
    IO::Printf("Expected bond length =%6.3f Å\n", (float)(r0 - 0.37 * std::log(ratio)));
  }
}
