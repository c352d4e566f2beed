// Geometric report on a coordination polyhedron and the shape measures it
// uses.
#include "core/scene/PolyAnalysis.h"

#include <cmath>
#include <string>
#include <vector>

#include "base/Vec3.h"
#include "core/model/Crystal.h"
#include "core/model/Polyhedron.h"
#include "core/model/XAtom.h"
#include "core/model/XSite.h"
#include "core/scene/Geometry.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"

namespace {

float Dist(const float *a, const float *b) {
  float d0 = a[0] - b[0], d1 = a[1] - b[1], d2 = a[2] - b[2];
  return std::sqrt(d0 * d0 + d1 * d1 + d2 * d2);
}

bool ValidAtom(ObjVector<XAtom> &atoms, int i) { return i >= 0 && i < (int)atoms.size(); }

// Every face has `n` vertices.
bool FacesOf(Polyhedron &poly, size_t faces, size_t n) {
  if (poly.faces_.size() != faces) return false;
  for (size_t f = 0; f < faces; f++)
    if (poly.faces_[f]->vertices_.size() != n) return false;
  return true;
}

}  // namespace

float _calc_Poly_Vol(Polyhedron &poly, ObjVector<XAtom> &atoms, const float *c) {
  double sum = 0;
  for (size_t f = 0; f < poly.faces_.size(); f++) {
    const std::vector<int> &v = poly.faces_[f]->vertices_;
    if (v.size() < 3 || !ValidAtom(atoms, v[0])) continue;
    for (size_t j = 1; j + 1 < v.size(); j++) {
      if (!ValidAtom(atoms, v[j]) || !ValidAtom(atoms, v[j + 1])) continue;
      float a[3], b[3], e[3];
      for (int k = 0; k < 3; k++) {
        a[k] = atoms[v[0]]->xyz_[k] - c[k];
        b[k] = atoms[v[j]]->xyz_[k] - c[k];
        e[k] = atoms[v[j + 1]]->xyz_[k] - c[k];
      }
      float la = Length3(a), lb = Length3(b), le = Length3(e);
      float cbe = Dot3(b, e) / (lb * le);
      float cba = Dot3(b, a) / (lb * la);
      float cea = Dot3(e, a) / (le * la);
      float term = la * lb * le *
                   std::sqrt(1.0f - cbe * cbe - cba * cba - cea * cea + 2.0f * cbe * cba * cea);
      if (!std::isfinite(term)) continue;
      sum += term / 2.0;
    }
  }
  return (float)(sum / 3.0);
}

float _calc_Poly_elong(float volume, Polyhedron &poly, Crystal &phase) {
  if (!ValidAtom(phase.atoms_, poly.centre_)) return -1;
  XAtom &centre = *phase.atoms_[poly.centre_];
  int cn = (int)centre.bonded_.size();
  double e3, r0factor;
  if (cn == 4 && FacesOf(poly, 4, 3)) {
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
    const std::vector<int> &v = poly.faces_[f]->vertices_;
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
  int edges = vertexSum / 2;
  return sum * 0.5f / (float)(edges - 1);
}

float calc_ECoN(Crystal &phase, XAtom &centre, Vector3F &, float *work, float &charge, int mode) {
  int cn = (int)centre.bonded_.size();
  if (cn == 0) return 0;
  std::vector<float> l(cn);
  float lmin = 0;
  for (int k = 0; k < cn; k++) {
    int i = centre.bonded_[k];
    l[k] = ValidAtom(phase.atoms_, i) ? Dist(phase.atoms_[i]->xyz_, centre.xyz_) : 0.0f;
    if (k == 0 || l[k] < lmin) lmin = l[k];
  }
  float num = 0, den = 0;
  for (int k = 0; k < cn; k++) {
    double w = std::exp(1.0 - std::pow((double)(l[k] / lmin), 6.0));
    num += (float)(l[k] * w);
    den += (float)w;
  }
  float lav = num / den;
  float econ = 0;
  for (int k = 0; k < cn; k++) {
    work[3 * k] = (float)std::exp(1.0 - std::pow((double)(l[k] / lav), 6.0));
    econ += work[3 * k];
  }
  float zc = calc_Oxidation_Number(phase.sites_, centre.site_);
  for (int k = 0; k < cn; k++) {
    work[3 * k + 1] = -zc * work[3 * k] / econ;
    work[3 * k + 2] = work[3 * k + 1];
  }
  charge = 0;
  if (phase.cell_.latticeId_ >= 0 && mode >= 0) {
    for (int k = 0; k < cn; k++)
      if (centre.bonded_[k] == mode) return work[3 * k + 1];
    // Not a neighbour: this ion passes it no charge.
    return 0;
  }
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

  if (!(mode & 2)) return;
  float r0 = 0;
  IO::Printf("Input a bond valence parameter: ");
  IO::scanf("Input a bond valence parameter: ", "%f", &r0);
  IO::Printf("%f\n", r0);
  double bvs = 0;
  for (int k = 0; k < cn; k++) {
    double s = std::exp((r0 - d[k]) / 0.37);
    IO::Printf("Bond valence of %s: %g\n", phase.sites_[phase.atoms_[centre.bonded_[k]]->site_]->label_,
               s);
    bvs += s;
  }
  IO::Printf("Bond valence sum =%6.3f\n", bvs);
  // An oxidation number entered here serves this report only: the site is
  // shared with the undo history and is not changed behind its back.
  float z = phase.sites_[centre.site_]->charge_;
  if (z == 0) IO::scanf("Input an oxidation number [0 for quit]: ", "%f", &z);
  if (z != 0) {
    IO::Printf("Oxidation state of the cation: %+g\n", z);
    float ratio = z / (float)cn;
    IO::Printf("Expected bond length =%6.3f Å\n", (float)(r0 - 0.37 * std::log(ratio)));
  }
}
