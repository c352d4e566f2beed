// Atoms of one phase in the atom list: model kinds, occupancy sectors,
// displacement ellipsoids and vectors on atoms.
#include "base/Vec3.h"
#include "core/render/AtomDrawing.h"

#include <cmath>
#include <vector>

#include "GLApi.h"
#include "base/MatrixD.h"
#include "core/math/Matrix3D.h"
#include "core/math/Matrix4D.h"
#include "core/model/Crystal.h"
#include "core/render/DisplayLists.h"
#include "core/render/GLContext.h"
#include "core/render/Repaint.h"
#include "core/scene/PolyhedralHiding.h"
#include "core/scene/XStyle.h"

namespace {

const double kTiny = 1.1920928955078125e-7;  // 2^-23
const unsigned char kVacancy[3] = {255, 255, 255};

// The sites chained to `site` through nextShared_, `site` first. A link
// outside the list ends the chain, and so does one that comes back.
std::vector<long> Chain(const Crystal &phase, long site) {
  std::vector<long> out;
  const long n = static_cast<long>(phase.sites_.size());
  for (long s = site; s >= 0 && s < n && static_cast<long>(out.size()) < n;
       s = phase.sites_[s]->nextShared_)
    out.push_back(s);
  return out;
}

void SetColour(const unsigned char *c) { glColor3ub(c[0], c[1], c[2]); }

// P(chi_3 <= c): the probability that a three-dimensional standard normal
// variable lies within radius c.
double Chi3Cdf(double c) {
  return std::erf(c / std::sqrt(2.0)) - std::sqrt(2.0 / kPi) * c * std::exp(-c * c / 2.0);
}

}  // namespace

float EllipsoidProbabilityRadius(int p) {
  static const std::vector<float> table = [] {
    std::vector<float> r(101, 0.0f);
    for (int k = 1; k < 100; k++) {
      double lo = 0.0, hi = 10.0;
      for (int it = 0; it < 100; it++) {
        const double mid = 0.5 * (lo + hi);
        (Chi3Cdf(mid) < k / 100.0 ? lo : hi) = mid;
      }
      r[k] = static_cast<float>(std::floor(0.5 * (lo + hi) * 1e5 + 0.5) / 1e5);
    }
    r[100] = 5.9503f;
    return r;
  }();
  if (p < 0) p = 0;
  if (p > 100) p = 100;
  return table[p];
}

void Make_thermal_ellipse_matrix(Crystal &phase, XStyle &style) {
  phase.ellipsoids_.clear();
  const unsigned long nSites = phase.sites_.size();
  const unsigned long nOps = phase.cell_.ops_.size();
  std::vector<long> made(nSites * (nOps ? nOps : 1), -1);
  Matrix4D *noEllipsoid = nullptr;  // shared by every atom without one
  auto none = [&]() -> Matrix4D * {
    if (!noEllipsoid) {
      noEllipsoid = new Matrix4D();
      (*noEllipsoid)(3, 3) = 0.0;
    }
    return noEllipsoid;
  };

  double coef[6];
  phase.cell_.get_U_Beta_trans_coefficients(coef);
  const Matrix3D A(phase.cell_.c2o_, 'N');
  SolverData sd;

  for (unsigned long i = 0; i < phase.atoms_.size(); i++) {
    const XAtom &atom = *phase.atoms_[i];
    const long s = atom.site_;
    const long g = nOps ? atom.op_ : 0;
    if (s < 0 || static_cast<unsigned long>(s) >= nSites || g < 0 ||
        (nOps && static_cast<unsigned long>(g) >= nOps)) {
      phase.ellipsoids_.add(none());
      continue;
    }
    long &slot = made[s * (nOps ? nOps : 1) + g];
    if (slot >= 0) {
      phase.ellipsoids_.add(phase.ellipsoids_[slot]);
      continue;
    }
    slot = static_cast<long>(i);
    const XSite &site = *phase.sites_[s];
    bool isotropic = true;
    for (float v : site.aniso_) isotropic = isotropic && v == 0.0f;
    if (isotropic) {
      if (!(style.flags_ & XStyle::ScaleIsotropicByUiso)) {
        phase.ellipsoids_.add(none());
        continue;
      }
      // The isotropic value as a standard deviation in angstrom: B = 8 pi^2 U.
      const double sigma = phase.isoIsB_ ? std::sqrt(site.isoDisp_ / kEightPiSquared)
                                         : std::sqrt(site.isoDisp_);
      Matrix4D *m = new Matrix4D();
      m->Scale(sigma, sigma, sigma);
      (*m)(3, 3) = 1.0;
      phase.ellipsoids_.add(m);
      continue;
    }

    Matrix3D beta;
    const int idx[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
    for (int k = 0; k < 6; k++) {
      beta(idx[k][0], idx[k][1]) = site.aniso_[k];
      beta(idx[k][1], idx[k][0]) = site.aniso_[k];
    }
    if (phase.anisoKind_ == 0) UnitCell::U_Beta_trans(0, coef, beta);
    // Turned by the atom's operator, then into Cartesian U: A T A^T / 2 pi^2.
    Matrix3D R;
    if (nOps) R = Matrix3D(*phase.cell_.ops_[g], 'N');
    Matrix3D RB, T, AT, U;
    RB.GeMM(R, beta);
    T.GeMM(RB, R, 'N', 'T');
    AT.GeMM(A, T);
    U.GeMM(AT, A, 'N', 'T', 0.05066059182116889);
    double lambda[3];
    Matrix3D V;
    U.SYEVR(1e-5, lambda, V, sd);
    double D[3] = {std::sqrt(std::fabs(lambda[0])), std::sqrt(std::fabs(lambda[1])),
                   std::sqrt(std::fabs(lambda[2]))};
    // A right-handed frame, so that the ellipsoid's faces stay outward.
    if (V.Determinant() < 0.0) D[2] = -D[2];
    Matrix4D E;
    for (int r = 0; r < 3; r++)
      for (int c = 0; c < 3; c++) E(r, c) = V(r, c) * D[c];
    Matrix4D *m = new Matrix4D();
    m->GeMM(phase.layerMatrix_, E);
    for (int k = 0; k < 3; k++)
      if (lambda[k] <= 0.0) (*m)(k, 3) = -1.0;
    phase.ellipsoids_.add(m);
  }
}

namespace {

void WireSphere(float r) {
  glPushMatrix();
  glScalef(2.5f * r, 2.5f * r, 2.5f * r);
  glCallList(LIST_WIRE_SPHERE);
  glPopMatrix();
}

// Sphere scaled by r with the selection rings, or the outline when unlit.
void PlainBall(float r, bool selected, bool outline) {
  glPushMatrix();
  glScalef(r, r, r);
  glCallList(LIST_HEMISPHERE);
  if (selected)
    glCallList(LIST_SELECTED_RINGS);
  else if (outline)
    glCallList(LIST_OUTLINE);
  glPopMatrix();
}

}  // namespace

void drawVacancy(Crystal &phase, float, int slices, int, unsigned long site) {
  const int n = slices;
  int drawn = 0;
  for (long s : Chain(phase, static_cast<long>(site))) {
    if (drawn >= n) break;
    const XSite &st = *phase.sites_[s];
    int k = static_cast<int>(std::floor(n * st.occupancy_ + 0.5f));
    if (k < 1 && st.occupancy_ > 0.0f) k = 1;
    if (k <= 0) continue;
    SetColour(st.colour_);
    for (int j = 0; j < k && drawn < n; j++, drawn++) glCallList(LIST_SECTOR);
  }
  if (drawn < n) SetColour(kVacancy);
  for (; drawn < n; drawn++) glCallList(LIST_SECTOR);
}

void DrawAtomArrow(const AtomArrow &arrow, const MatrixD &R, const MatrixD &C, float scale,
                   float r) {
  const float *v = arrow.comp_;
  if (std::fabs(v[0]) < kTiny && std::fabs(v[1]) < kTiny && std::fabs(v[2]) < kTiny) return;
  // An axial vector (a magnetic moment) changes sign under an improper
  // operator; a polar one does not.
  double d = 1.0;
  if (!(arrow.flags_ & AtomArrow::POLAR)) d = Matrix3D(R, 'N').Determinant();
  double rv[3], w[3];
  for (int i = 0; i < 3; i++) rv[i] = d * (R(i, 0) * v[0] + R(i, 1) * v[1] + R(i, 2) * v[2]);
  for (int i = 0; i < 3; i++) w[i] = C(i, 0) * rv[0] + C(i, 1) * rv[1] + C(i, 2) * rv[2];
  const double len = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
  if (len == 0.0) return;
  float L = static_cast<float>(len * scale);
  if (arrow.flags_ & AtomArrow::FROM_SURFACE) L = r + L;
  const double u[3] = {w[0] / len, w[1] / len, w[2] / len};
  double angle, ax, ay;
  if (std::fabs(u[0]) < kTiny && std::fabs(u[1]) < kTiny) {
    angle = u[2] > 0.0 ? 0.0 : 180.0;
    ax = 0.0, ay = -1.0;
  } else {
    angle = std::acos(u[2]) * kRadToDeg;
    ax = -u[1], ay = u[0];
  }
  const float a = 0.4f * arrow.radius_;
  glColor3ub(arrow.colour_[0], arrow.colour_[1], arrow.colour_[2]);
  glPushMatrix();
  glRotated(angle, ax, ay, 0.0);
  if (arrow.flags_ & AtomArrow::THROUGH_CENTRE) {
    glTranslatef(0.0f, 0.0f, -L);
    L *= 2.0f;
  }
  // A vector shorter than its own head keeps a token shaft, so that the
  // head's scale stays finite.
  float shaft = L - 2.5f * a;
  if (!(shaft > 1e-6f * a)) shaft = 1e-6f * a;
  glScalef(a, a, shaft);
  glCallList(LIST_ARROW_SHAFT);
  glScalef(1.0f, 1.0f, a / shaft);
  glCallList(LIST_ARROW_HEAD);
  glPopMatrix();
}

namespace {

// The drawing of one phase's atoms into the atom display list: what holds
// for all atoms is worked out once, each step below draws one part of one
// atom.
class AtomListDrawer {
 public:
  AtomListDrawer(Crystal &phase, GLContext &ctx, XStyle &style, unsigned long base,
                 ShapeBatch *batch)
      : phase_(phase), ctx_(ctx), style_(style), batch_(batch), base_(base),
        stickRadius_(0.4f * style.bondRadius_),
        radiusScale_(style.modelKind_ == 1 ? 1.0f : 0.4f),
        ellipsoids_(phase.anisoPresent_ == 1 && (style.flags_ & XStyle::ShowEllipsoids) != 0),
        unlit_((style.flags_ & XStyle::LightingOff) != 0),
        dots_((style.flags_ & XStyle::DotSurface) != 0),
        probability_(EllipsoidProbabilityRadius(style.ellipsoidProbability_)),
        hiding_(PolyhedralModelHiding(phase, style)) {}

  // The displacement ellipsoids of the atoms, or none.
  void PrepareEllipsoids() {
    if (ellipsoids_)
      Make_thermal_ellipse_matrix(phase_, style_);
    else
      phase_.ellipsoids_.clear();
  }

  void DrawAtom(unsigned long i) {
    XAtom &atom = *phase_.atoms_[i];
    if (!IsDrawn(atom)) return;
    const XSite &site = *phase_.sites_[atom.site_];
    Atom a{i, atom, site, ellipsoids_ ? phase_.ellipsoids_[i] : nullptr,
           site.radius_ * radiusScale_, (atom.flags_ & XAtom::SELECTED) != 0,
           (atom.flags_ & XAtom::HAS_BOND) != 0};
    if (batch_ && Batched(a)) return;
    SetColour(site.colour_);
    glPushMatrix();
    glTranslatef(atom.p_[0], atom.p_[1], atom.p_[2]);
    if (a.selected) glDisable(GL_LIGHTING);
    glLoadName(static_cast<GLuint>(base_ + i + 1));
    DrawModel(a);
    DrawArrows(a);
    if (!unlit_) glEnable(GL_LIGHTING);
    glPopMatrix();
    NextListPiece(ctx_);
  }

 private:
  struct Atom {
    unsigned long index;
    const XAtom &atom;
    const XSite &site;
    const Matrix4D *ellipsoid;
    float radius;
    bool selected;
    bool bonded;
  };

  // An atom of a known site, with some occupancy, shown, and not a
  // non-bonding atom of a bonding site that the style hides.
  bool IsDrawn(const XAtom &atom) const {
    if (atom.site_ < 0 || atom.site_ >= static_cast<long>(phase_.sites_.size())) return false;
    const XSite &site = *phase_.sites_[atom.site_];
    float occupancy = 0.0f;
    for (long s : Chain(phase_, atom.site_)) occupancy += phase_.sites_[s]->occupancy_;
    if (!(atom.flags_ & XAtom::SHOWN) || occupancy == 0.0f) return false;
    return !((style_.flags_ & XStyle::HideNonBonding) && (site.flags_ & XSite::BOND_RESULT_1) &&
             !(atom.flags_ & XAtom::HAS_BOND));
  }

  // A lit, unselected atom drawn as a plain ball and nothing else goes to
  // the batch, recorded into the light picture as DrawModel would; true
  // when it went.
  bool Batched(const Atom &a) {
    if (a.selected || unlit_ || HasArrows(a)) return false;
    switch (style_.modelKind_) {
      case 0:
        if (dots_ ||
            ((style_.flags_ & XStyle::MarkEnantiomorphs) && (a.atom.flags_ & XAtom::DET_ZERO)))
          return false;
        return PlainSphere(a);
      case 1:
        return Batch(a, a.radius, a.site.colour_);
      case 2:
        if (!hiding_.atoms[a.index]) return PlainSphere(a);
        return style_.polyhedronStyle_ == 5 && Batch(a, stickRadius_, StickColour(a));
      case 4:
        if (dots_) return false;
        if (a.bonded) return Batch(a, stickRadius_, StickColour(a));
        return !(a.site.flags_ & XSite::BOND_RESULT_1) && Batch(a, a.radius, a.site.colour_);
      default:
        return false;
    }
  }

  // DrawSphere's ball when it is the hemisphere alone.
  bool PlainSphere(const Atom &a) {
    if ((a.ellipsoid && (*a.ellipsoid)(3, 3) != 0.0) || a.site.occupancy_ < 1.0f) return false;
    return Batch(a, a.radius, a.site.colour_);
  }

  bool Batch(const Atom &a, float radius, const unsigned char *colour) {
    Record(a, radius, colour);
    batch_->AddBall(static_cast<unsigned>(base_ + a.index + 1), a.atom.p_, radius, colour);
    return true;
  }

  // Whether any vector list of the atom or its sites names a vector.
  bool HasArrows(const Atom &a) const {
    if (!a.atom.arrowIds_.empty()) return true;
    for (long s : Chain(phase_, a.atom.site_))
      if (!phase_.sites_[s]->arrowIds_.empty()) return true;
    return false;
  }

  // The ball as the light picture of a moving view shows it.
  void Record(const Atom &a, float radius, const unsigned char *colour) {
    ctx_.motion_.AddBall(base_ + a.index, a.atom.p_, radius, colour);
  }

  void DrawModel(const Atom &a) {
    switch (style_.modelKind_) {
      case 0:
        DrawBallAndStick(a, true);
        break;
      case 1:  // space filling
        Record(a, a.radius, a.site.colour_);
        PlainBall(a.radius, a.selected, unlit_);
        break;
      case 2:  // polyhedral
        if (!hiding_.atoms[a.index])
          DrawBallAndStick(a, false);
        else if (style_.polyhedronStyle_ == 5)
          DrawStickEnd(a);
        break;
      case 3:  // wireframe
        DrawWireframe(a);
        break;
      case 4:  // sticks
        DrawStickModel(a);
        break;
      default:
        break;
    }
  }

  // Ball-and-stick drawing, shared by the polyhedral model; `extras` adds the
  // enantiomorph ring and the dot surface.
  void DrawBallAndStick(const Atom &a, bool extras) {
    if (a.ellipsoid && (*a.ellipsoid)(3, 3) != 0.0)
      DrawEllipsoid(a);
    else
      DrawSphere(a, extras);
    if (extras && dots_) WireSphere(a.radius);
  }

  // The ellipsoid's axes are the columns of its matrix; equal lengths make
  // a sphere, which gets no principal rings.
  static bool IsSpherical(const Matrix4D &e) {
    double len[3];
    for (int c = 0; c < 3; c++) {
      len[c] = 0.0;
      for (int r = 0; r < 3; r++) len[c] += e(r, c) * e(r, c);
    }
    return std::fabs(len[0] - len[1]) < 1e-6 && std::fabs(len[1] - len[2]) < 1e-6;
  }

  // A non-positive-definite displacement (a translation left in the matrix)
  // is drawn as a cube.
  void DrawEllipsoid(const Atom &a) {
    Matrix4D m(*a.ellipsoid);
    double det = 0.0;
    for (int c = 0; c < 3; c++)
      det += m(0, c) * (m(1, (c + 1) % 3) * m(2, (c + 2) % 3) -
                        m(1, (c + 2) % 3) * m(2, (c + 1) % 3));
    Record(a, static_cast<float>(probability_ * std::cbrt(std::fabs(det))), a.site.colour_);
    glPushMatrix();
    if (m(0, 3) != 0.0 || m(1, 3) != 0.0 || m(2, 3) != 0.0) {
      m(0, 3) = m(1, 3) = m(2, 3) = 0.0;
      glMultMatrixd(m.m);
      glScalef(probability_, probability_, probability_);
      glCallList(LIST_CUBE);
    } else {
      glMultMatrixd(m.m);
      glScalef(probability_, probability_, probability_);
      glCallList(LIST_SPHERE);
      if (a.selected)
        glCallList(LIST_SELECTED_RINGS);
      else if (!IsSpherical(*a.ellipsoid) && style_.principalEllipses_ != 0)
        glCallList(LIST_PRINCIPAL_RINGS);
    }
    glPopMatrix();
  }

  // The rings follow the sphere in its frame turned to the viewer; a site
  // not fully occupied shows its occupants as sectors.
  void DrawSphere(const Atom &a, bool extras) {
    Record(a, a.radius, a.site.colour_);
    glPushMatrix();
    glScalef(a.radius, a.radius, a.radius);
    if (a.site.occupancy_ >= 1.0f) {
      glCallList(LIST_HEMISPHERE);
    } else {
      glCallList(LIST_FACE_VIEWER);
      drawVacancy(phase_, 0.0f, style_.sphereSlices_, 0, static_cast<unsigned long>(a.atom.site_));
    }
    if (a.selected)
      glCallList(LIST_SELECTED_RINGS);
    else if (unlit_)
      glCallList(LIST_OUTLINE);
    if (extras && (style_.flags_ & XStyle::MarkEnantiomorphs) && (a.atom.flags_ & XAtom::DET_ZERO))
      glCallList(LIST_ENANTIOMORPH_RING);
    glPopMatrix();
  }

  // The small ball that closes a stick, in the bond colour unless bonds take
  // the colours of their atoms.
  const unsigned char *StickColour(const Atom &a) const {
    return style_.bondStyle_ != 1 ? style_.bondColour_ : a.site.colour_;
  }

  void DrawStickEnd(const Atom &a) {
    if (style_.bondStyle_ != 1) SetColour(style_.bondColour_);
    Record(a, stickRadius_, StickColour(a));
    glPushMatrix();
    glScalef(stickRadius_, stickRadius_, stickRadius_);
    glCallList(LIST_HEMISPHERE);
    glPopMatrix();
  }

  void DrawWireframe(const Atom &a) {
    if (!a.bonded) Record(a, a.radius, a.site.colour_);
    if (dots_) {
      if (!a.bonded) PlainBall(a.radius, a.selected, false);
      WireSphere(a.radius);
    } else if (!a.bonded) {
      glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
      PlainBall(a.radius, a.selected, false);
      glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
  }

  void DrawStickModel(const Atom &a) {
    if (a.bonded) {
      if (style_.bondStyle_ != 1) SetColour(style_.bondColour_);
      Record(a, stickRadius_, StickColour(a));
      PlainBall(stickRadius_, a.selected, false);
    } else if (!(a.site.flags_ & XSite::BOND_RESULT_1)) {
      Record(a, a.radius, a.site.colour_);
      PlainBall(a.radius, a.selected, unlit_);
    }
    if (dots_) {
      if (style_.bondStyle_ != 1) SetColour(a.site.colour_);
      WireSphere(a.radius);
    }
  }

  // Vectors: those on this very atom turn with the first operator, those on
  // its sites with the atom's own operator.
  void DrawArrows(const Atom &a) {
    const ObjVector<MatrixD> &ops = phase_.cell_.ops_;
    const MatrixD *first = ops.size() ? ops[0] : nullptr;
    const MatrixD *own = (a.atom.op_ >= 0 && static_cast<unsigned long>(a.atom.op_) < ops.size())
                             ? ops[a.atom.op_]
                             : first;
    DrawArrowList(a.atom.arrowIds_, first, a.radius);
    for (long s : Chain(phase_, a.atom.site_)) DrawArrowList(phase_.sites_[s]->arrowIds_, own, a.radius);
  }

  void DrawArrowList(const IntList &ids, const MatrixD *R, float radius) {
    if (!R) return;
    const long nArrows = static_cast<long>(phase_.arrows_.size());
    for (int e : ids) {
      const long k = std::abs(e) - 1;
      if (k < 0 || k >= nArrows) continue;
      DrawAtomArrow(*phase_.arrows_[k], *R, phase_.c2xyz_, style_.vectorScale_, radius);
    }
  }

  Crystal &phase_;
  GLContext &ctx_;
  XStyle &style_;
  ShapeBatch *const batch_;  // where plain balls go, or null
  const unsigned long base_;
  const float stickRadius_;  // the small ball of the stick models
  const float radiusScale_;  // full radii when space filling
  const bool ellipsoids_;
  const bool unlit_;
  const bool dots_;
  const float probability_;
  // The atoms the polyhedral model covers.
  const PolyhedralHiding hiding_;
};

}  // namespace

unsigned long CreateAtomList(Crystal &phase, GLContext &ctx, XStyle &style, float,
                             unsigned long base, ShapeBatch *batch) {
  const unsigned long count = phase.atoms_.size();
  if (!(phase.displayMask_ & Crystal::SHOW_ATOMS) || !(style.flags_ & XStyle::ShowModel))
    return count;
  SetLineWidth(2.0f);
  AtomListDrawer drawer(phase, ctx, style, base, batch);
  drawer.PrepareEllipsoids();
  for (unsigned long i = 0; i < count; i++) drawer.DrawAtom(i);
  return count;
}
