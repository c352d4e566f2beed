// Text reports of measurements and of picked atoms and bonds, written
// through the output hooks.
#include <cmath>
#include <string>

#include "base/Vec3.h"
#include "core/model/Crystal.h"
#include "core/model/IsoNotGiven.h"
#include "core/scene/Geometry.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "core/util/KeptDigits.h"

namespace {

// Measurements are printed by the rule of 19 to at most five decimals
// (distances) or four (angles); a finer uncertainty prints as (0).
const int kDistanceDecimals = 5;
const int kAngleDecimals = 4;

// The label belongs to the site, not to the atom, so atoms that symmetry makes from one site print
// the same label. The pointer is the site's own label_, valid only while that site is left alone.
const char *Label(Scene &scene, int phase, int atom) {
  Crystal &c = *scene.phases_[phase];
  return c.sites_[c.atoms_[atom]->site_]->label_;
}

}  // namespace

// The site number is printed 1-based, while site_ counts from 0. The caller supplies the line
// ending through end: the measurement reports pass a double newline for their last atom, which
// sets a blank line after the block.
void PrintAtomLine(Crystal &phase, int atom, AtomLineKind kind, const char *end) {
  XAtom &a = *phase.atoms_[atom];
  XSite &s = *phase.sites_[a.site_];
  Vector3F x;
  phase.getFractionalCoodinate(a, x);
  std::string op;
  const bool measurement = kind == AtomLineKind::Measurement;
  if (measurement)
    phase.cell_.convertMatrix2String_mxmymz(*phase.cell_.ops_[a.op_], op);
  else
    UnitCell::convertMatrix2String_xyz(*phase.cell_.ops_[a.op_], op);
  IO::Printf(measurement ? "%4i %7s%3s %8.5f %8.5f %8.5f (%2i,%2i,%2i)+ %s%s"
                         : "%4i %7s%3s %8.5f %8.5f %8.5f  (%2i,%2i,%2i)+ %s%s",
             a.site_ + 1, s.label_, s.symbol_, x.xyz_[0], x.xyz_[1], x.xyz_[2], a.trans_[0],
             a.trans_[1], a.trans_[2], op.c_str(), end);
}

// Returns the distance whatever the mode; mode only selects the text. Modes 0 and 1 also write the
// status line and both atom lines, mode 2 prints the bare distance line, and a higher mode prints
// nothing.
double Scene::CalcAtomDist(int mode, int a1, int p1, int a2, int p2) {
  int atoms[2] = {a1, a2}, phases[2] = {p1, p2};
  double d, s;
  // This call shifts site coordinates and cell parameters in turn to get the uncertainty and puts
  // them back before it returns, so the atom lines printed below show the unchanged model.
  CalcGeomWithSU(2, atoms, phases, d, s);
  int n, u;
  // n is the number of decimals and u the integer shown in parentheses. The width n + 3 leaves two
  // characters before the decimal point: n = 4, u = 12 and d = 1.5432 print as " 1.5432(12)".
  n = getPrecision(s, u, kDistanceDecimals);
  const char *l1 = Label(*this, p1, a1), *l2 = Label(*this, p2, a2);
  if (mode == 0)
    IO::Printf("\nl(%s-%s) = %*.*f(%i) Å\n", l1, l2, n + 3, n, d, u);
  else if (mode == 1)
    IO::Printf("\nBond: l(%s-%s) = %*.*f(%i) Å\n", l1, l2, n + 3, n, d, u);
  else if (mode == 2)
    IO::Printf("l(%s-%s) = %*.*f(%i) Å\n", l1, l2, n + 3, n, d, u);
  if (mode < 2) {
    IO::PrintStatus("l(%s-%s) =%*.*f(%i) Å ", l1, l2, n + 3, n, d, u);
    PrintAtomLine(*phases_[p1], a1, AtomLineKind::Measurement, "\n");
    PrintAtomLine(*phases_[p2], a2, AtomLineKind::Measurement, "\n\n");
  }
  IO::Flush();
  return d;
}

// The second atom is the vertex, because CalcGeometry takes both arms from its second point; the
// order of the arguments therefore matters. Each atom carries its own phase, so the three may come
// from different crystals.
void Scene::CalcAtomAngle(int a1, int p1, int a2, int p2, int a3, int p3, int) {
  int atoms[3] = {a1, a2, a3}, phases[3] = {p1, p2, p3};
  double phi, s;
  CalcGeomWithSU(3, atoms, phases, phi, s);
  int n, u;
  n = getPrecision(s, u, kAngleDecimals);
  const char *l1 = Label(*this, p1, a1), *l2 = Label(*this, p2, a2), *l3 = Label(*this, p3, a3);
  // The width n + 5 leaves four characters before the decimal point, enough for three digits and a
  // space: with n = 2, 109.47 fills seven columns as " 109.47".
  IO::PrintStatus("phi(%s-%s-%s) =%*.*f(%i) deg.", l1, l2, l3, n + 5, n, phi, u);
  IO::Printf("\nphi(%s-%s-%s) =%*.*f(%i) deg.\n", l1, l2, l3, n + 5, n, phi, u);
  for (int i = 0; i < 3; i++) PrintAtomLine(*phases_[phases[i]], atoms[i], AtomLineKind::Measurement,
                  i == 2 ? "\n\n" : "\n");
  IO::Flush();
}

// The angle lies between the normals of planes 1-2-3 and 2-3-4, with atoms 2 and 3 as the axis. It
// comes from an arc cosine, so it runs from 0 (cis) to 180 (trans) and carries no sign.
void Scene::CalcAtomTorsAngle(int a1, int p1, int a2, int p2, int a3, int p3, int a4, int p4) {
  int atoms[4] = {a1, a2, a3, a4}, phases[4] = {p1, p2, p3, p4};
  double omega, s;
  CalcGeomWithSU(4, atoms, phases, omega, s);
  int n, u;
  n = getPrecision(s, u, kAngleDecimals);
  const char *l1 = Label(*this, p1, a1), *l2 = Label(*this, p2, a2), *l3 = Label(*this, p3, a3),
             *l4 = Label(*this, p4, a4);
  IO::PrintStatus("omega(%s-%s-%s-%s) =%*.*f(%i) deg.", l1, l2, l3, l4, n + 5, n, omega, u);
  IO::Printf("\nomega(%s-%s-%s-%s) =%*.*f(%i) deg.\n", l1, l2, l3, l4, n + 5, n, omega, u);
  for (int i = 0; i < 4; i++) PrintAtomLine(*phases_[phases[i]], atoms[i], AtomLineKind::Measurement,
                  i == 3 ? "\n\n" : "\n");
  IO::Flush();
}

// Uses the first two picks, and does nothing unless both are faces.
void Scene::CalcPlaneAngle() {
  if (pickCount_ < 2 || pickKind_[0] != PICK_FACE || pickKind_[1] != PICK_FACE) return;
  // Indices and face count are compared as signed numbers, so that a negative index fails the test
  // instead of turning into a huge unsigned one.
  long long i0 = pickIndex_[0], i1 = pickIndex_[1];
  long long nf = (long long)faces_.size();
  if (i0 < 0 || i0 >= nf || i1 < 0 || i1 >= nf) return;
  Face &f = *faces_[i0], &g = *faces_[i1];
  // The dot product is the cosine only for normals of unit length. The result is the angle between
  // the normals: 90 for (1,0,0) and (0,1,0), 180 for opposite ones.
  double c = f.normal_[0] * g.normal_[0] + f.normal_[1] * g.normal_[1] + f.normal_[2] * g.normal_[2];
  if (c > 1.0) c = 1.0;
  if (c < -1.0) c = -1.0;
  double angle = std::acos(c) * kRadToDeg;
  IO::Printf("\nAngle between (%g %g %g) and (%g %g %g) = %g°\n\n", f.hkl_[0], f.hkl_[1],
             f.hkl_[2], g.hkl_[0], g.hkl_[1], g.hkl_[2], angle);
  IO::PrintStatus("Angle between (%g %g %g) and (%g %g %g) = %g°", f.hkl_[0], f.hkl_[1],
                  f.hkl_[2], g.hkl_[0], g.hkl_[1], g.hkl_[2], angle);
  IO::Flush();
}

// Both ends of a bond are atoms of the same phase, hence the one phase index passed twice.
void Scene::Output_Bond_info(int phase, int bond, int) {
  Bond &b = *phases_[phase]->bonds_[bond];
  CalcAtomDist(1, (int)b.atom1_, phase, (int)b.atom2_, phase);
}

void Scene::Output_Atom_info(int phase, int atom, int) {
  Crystal &c = *phases_[phase];
  XAtom &a = *c.atoms_[atom];
  XSite &s = *c.sites_[a.site_];
  Vector3F x;
  c.getFractionalCoodinate(a, x);
  std::string op;
  c.cell_.convertMatrix2String_mxmymz(*c.cell_.ops_[a.op_], op);
  IO::Printf("Atom: %2i %5s%3s %8.5f %8.5f %8.5f  (%2i,%2i,%2i)+ %s\n", a.site_ + 1, s.label_,
             s.symbol_, x.xyz_[0], x.xyz_[1], x.xyz_[2], a.trans_[0], a.trans_[1], a.trans_[2],
             op.c_str());
  unsigned k1 = (unsigned)c.cell_.extraTrans_.size(), k2 = (unsigned)c.cell_.extraTransStd_.size();
  // Both lists leave out the zero translation, hence the + 1. Multiplying before dividing keeps
  // the integer result exact: k1 = 3, k2 = 1 and multiplicity 2 give 2 * 2 / 4 = 1, where 2 / 4
  // first would give 0.
  unsigned mult2 = (k2 + 1) * s.multiplicity_ / (k1 + 1);
  // A value the file did not give is unknown, not the stand-in the site is
  // drawn with.
  std::string ueq;
  if (s.flags_ & kSiteIsoNotGiven)
    IO::Sprintf(ueq, "%8s", "?");
  else
    IO::Sprintf(ueq, "%8.5f", s.isoDisp_);
  // With equal counts mult2 equals the site's multiplicity, so the second figure is printed only
  // when they differ.
  if (k1 == k2)
    IO::Printf("%16s =%6.3f %9s =%s   %4d%c %7s\n", "Occ.", s.occupancy_, "Ueq", ueq.c_str(),
               s.multiplicity_, s.wyckoff_, s.siteSymmetry_);
  else
    IO::Printf("%16s =%6.3f %9s =%s   %4d%c (%d%c) %7s\n", "Occ.", s.occupancy_, "Ueq",
               ueq.c_str(), s.multiplicity_, s.wyckoff_, mult2, s.wyckoff_, s.siteSymmetry_);

  // The ellipsoid list is indexed by atom and may be shorter than the atom list, so the index is
  // checked first.
  if ((style_.flags_ & XStyle::ShowEllipsoids) && atom < (int)c.ellipsoids_.size()) {
    Matrix4D &E = *c.ellipsoids_[atom];
    if (E.Dim(0) >= 4 && E.Dim(1) >= 4 && std::fabs(E(3, 3) - 1.0) < 1e-6) {
      // C = layerᵀ E' with E' the axes only (no translation); F = o2c C
      // gives the axes in fractional units.
      double C[3][3], F[3][3];
      const MatrixD &L = c.layerMatrix_;
      const MatrixD &O = c.cell_.o2c_;
      for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
          double v = 0.0;
          for (int m = 0; m < 4; m++) v += L(m, i) * E(m, j);
          C[i][j] = v;
        }
      // Column k of C and of F is the same axis, Cartesian in C and fractional in F; the rows are
      // its components.
      for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
          F[i][j] = O(i, 0) * C[0][j] + O(i, 1) * C[1][j] + O(i, 2) * C[2][j];
      IO::Printf("\nPrincipal axes of the anisotropic atomic displacement parameters\n");
      IO::Printf("        MSD (Å^2) %6s %9s %9s    %9s %9s %9s\n", "x", "y", "z", "u", "v", "w");
      for (int line = 1; line <= 3; line++) {
        int k = 3 - line;
        // The mean square displacement is the squared length of the axis: (0.1, 0, 0.2) gives
        // 0.05. Squaring loses the sign, so a negative value is marked by exactly -1 in column 3
        // of row k, which the product above never reads.
        double msd = C[0][k] * C[0][k] + C[1][k] * C[1][k] + C[2][k] * C[2][k];
        if (E(k, 3) == -1.0) msd = -msd;
        IO::Printf("%3i    %9.6f    %9.6f %9.6f %9.6f    %9.6f %9.6f %9.6f\n", line, msd, C[0][k],
                   C[1][k], C[2][k], F[0][k], F[1][k], F[2][k]);
      }
      IO::Printf("\n");
    }
  }
  // The status line follows the same rule for the second multiplicity as the report above.
  if (k1 == k2)
    IO::PrintStatus("%s ( %s ) %8.5f %8.5f %8.5f  Occ.=%5.3f %d%c    %s", s.label_, s.symbol_,
                    x.xyz_[0], x.xyz_[1], x.xyz_[2], s.occupancy_, s.multiplicity_, s.wyckoff_,
                    s.siteSymmetry_);
  else
    IO::PrintStatus("%s ( %s ) %8.5f %8.5f %8.5f  Occ.=%5.3f %d%c (%d%c)    %s", s.label_,
                    s.symbol_, x.xyz_[0], x.xyz_[1], x.xyz_[2], s.occupancy_, s.multiplicity_,
                    s.wyckoff_, mult2, s.wyckoff_, s.siteSymmetry_);
}
