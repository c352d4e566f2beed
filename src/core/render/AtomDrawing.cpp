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
#include "core/scene/XStyle.h"

namespace {

// Atom flags of the build.
const unsigned kShown = 0x1, kSelected = 0x2, kHasBond = 0x4, kHiddenByPoly = 0x40,
               kDetZero = 0x2000;
// Site flag: the site has bonds in this build.
const unsigned kSiteHasBond = 0x4;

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
  return std::erf(c / std::sqrt(2.0)) - std::sqrt(2.0 / M_PI) * c * std::exp(-c * c / 2.0);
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
    angle = std::acos(u[2]) * 180.0 / M_PI;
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

unsigned long CreateAtomList(Crystal &phase, GLContext &ctx, XStyle &style, float,
                             unsigned long base) {
  const unsigned long count = phase.atoms_.size();
  const float rs = 0.4f * style.bondRadius_;
  if (!(phase.displayMask_ & Crystal::SHOW_ATOMS) || !(style.flags_ & XStyle::ShowModel))
    return count;
  const float K = style.modelKind_ == 1 ? 1.0f : 0.4f;
  glLineWidth(2.0f);
  const bool ellipsoids =
      phase.anisoPresent_ == 1 && (style.flags_ & XStyle::ShowEllipsoids) != 0;
  if (ellipsoids)
    Make_thermal_ellipse_matrix(phase, style);
  else
    phase.ellipsoids_.clear();
  const bool unlit = (style.flags_ & XStyle::LightingOff) != 0;
  const bool dots = (style.flags_ & XStyle::DotSurface) != 0;
  const float probability = EllipsoidProbabilityRadius(style.ellipsoidProbability_);
  const long nSites = static_cast<long>(phase.sites_.size());
  const ObjVector<MatrixD> &ops = phase.cell_.ops_;

  for (unsigned long i = 0; i < count; i++) {
    XAtom &atom = *phase.atoms_[i];
    if (atom.site_ < 0 || atom.site_ >= nSites) continue;
    const XSite &site = *phase.sites_[atom.site_];
    float occupancy = 0.0f;
    for (long s : Chain(phase, atom.site_)) occupancy += phase.sites_[s]->occupancy_;
    if (!(atom.flags_ & kShown) || occupancy == 0.0f) continue;
    if ((style.flags_ & XStyle::HideNonBonding) && (site.flags_ & kSiteHasBond) &&
        !(atom.flags_ & kHasBond))
      continue;
    const bool selected = (atom.flags_ & kSelected) != 0;
    const bool bonded = (atom.flags_ & kHasBond) != 0;

    const Matrix4D *ellipsoid = ellipsoids ? phase.ellipsoids_[i] : nullptr;
    bool spherical = false;
    if (ellipsoid) {
      double len[3];
      for (int c = 0; c < 3; c++) {
        len[c] = 0.0;
        for (int r = 0; r < 3; r++) len[c] += (*ellipsoid)(r, c) * (*ellipsoid)(r, c);
      }
      spherical = std::fabs(len[0] - len[1]) < 1e-6 && std::fabs(len[1] - len[2]) < 1e-6;
    }

    const float r = site.radius_ * K;
    SetColour(site.colour_);
    // The ball as the light picture of a moving view shows it.
    auto record = [&](float radius, const unsigned char *colour) {
      ctx.motion_.AddBall(base + i, atom.p_, radius, colour);
    };
    glPushMatrix();
    glTranslatef(atom.p_[0], atom.p_[1], atom.p_[2]);
    if (selected) glDisable(GL_LIGHTING);
    glLoadName(static_cast<GLuint>(base + i + 1));

    // Ball-and-stick drawing, shared by the polyhedral model.
    auto ballAndStick = [&](bool extras) {
      if (ellipsoid && (*ellipsoid)(3, 3) != 0.0) {
        Matrix4D m(*ellipsoid);
        {
          double det = 0.0;
          for (int c = 0; c < 3; c++)
            det += m(0, c) * (m(1, (c + 1) % 3) * m(2, (c + 2) % 3) -
                              m(1, (c + 2) % 3) * m(2, (c + 1) % 3));
          record(static_cast<float>(probability * std::cbrt(std::fabs(det))), site.colour_);
        }
        glPushMatrix();
        if (m(0, 3) != 0.0 || m(1, 3) != 0.0 || m(2, 3) != 0.0) {
          m(0, 3) = m(1, 3) = m(2, 3) = 0.0;
          glMultMatrixd(m.m);
          glScalef(probability, probability, probability);
          glCallList(LIST_CUBE);
        } else {
          glMultMatrixd(m.m);
          glScalef(probability, probability, probability);
          glCallList(LIST_SPHERE);
          if (selected)
            glCallList(LIST_SELECTED_RINGS);
          else if (!spherical && style.principalEllipses_ != 0)
            glCallList(LIST_PRINCIPAL_RINGS);
        }
        glPopMatrix();
      } else {
        // The rings follow the sphere in its frame turned to the viewer.
        record(r, site.colour_);
        glPushMatrix();
        glScalef(r, r, r);
        if (site.occupancy_ >= 1.0f) {
          glCallList(LIST_HEMISPHERE);
        } else {
          glCallList(LIST_FACE_VIEWER);
          drawVacancy(phase, 0.0f, style.sphereSlices_, 0,
                      static_cast<unsigned long>(atom.site_));
        }
        if (selected)
          glCallList(LIST_SELECTED_RINGS);
        else if (unlit)
          glCallList(LIST_OUTLINE);
        if (extras && (style.flags_ & XStyle::MarkEnantiomorphs) && (atom.flags_ & kDetZero))
          glCallList(LIST_ENANTIOMORPH_RING);
        glPopMatrix();
      }
      if (extras && dots) WireSphere(r);
    };

    switch (style.modelKind_) {
      case 0:
        ballAndStick(true);
        break;
      case 1:
        record(r, site.colour_);
        PlainBall(r, selected, unlit);
        break;
      case 2:
        if (atom.flags_ & kHiddenByPoly) {
          if (style.polyhedronStyle_ == 5) {
            if (style.bondStyle_ != 1) SetColour(style.bondColour_);
            record(rs, style.bondStyle_ != 1 ? style.bondColour_ : site.colour_);
            glPushMatrix();
            glScalef(rs, rs, rs);
            glCallList(LIST_HEMISPHERE);
            glPopMatrix();
          }
        } else {
          ballAndStick(false);
        }
        break;
      case 3:
        if (!bonded) record(r, site.colour_);
        if (dots) {
          if (!bonded) PlainBall(r, selected, false);
          WireSphere(r);
        } else if (!bonded) {
          glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
          PlainBall(r, selected, false);
          glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        }
        break;
      case 4:
        if (bonded) {
          if (style.bondStyle_ != 1) SetColour(style.bondColour_);
          record(rs, style.bondStyle_ != 1 ? style.bondColour_ : site.colour_);
          PlainBall(rs, selected, false);
        } else if (!(site.flags_ & kSiteHasBond)) {
          record(r, site.colour_);
          PlainBall(r, selected, unlit);
        }
        if (dots) {
          if (style.bondStyle_ != 1) SetColour(site.colour_);
          WireSphere(r);
        }
        break;
      default:
        break;
    }

    // Vectors: those on this very atom turn with the first operator, those
    // on its sites with the atom's own operator.
    const MatrixD *first = ops.size() ? ops[0] : nullptr;
    const MatrixD *own =
        (atom.op_ >= 0 && static_cast<unsigned long>(atom.op_) < ops.size()) ? ops[atom.op_]
                                                                             : first;
    const long nArrows = static_cast<long>(phase.arrows_.size());
    auto drawArrows = [&](const std::vector<int> &ids, const MatrixD *R) {
      if (!R) return;
      for (int e : ids) {
        const long k = std::abs(e) - 1;
        if (k < 0 || k >= nArrows) continue;
        DrawAtomArrow(*phase.arrows_[k], *R, phase.c2xyz_, style.vectorScale_, r);
      }
    };
    drawArrows(atom.arrowIds_, first);
    for (long s : Chain(phase, atom.site_)) drawArrows(phase.sites_[s]->arrowIds_, own);

    if (!unlit) glEnable(GL_LIGHTING);
    glPopMatrix();
    NextListPiece(ctx);
  }
  return count;
}
