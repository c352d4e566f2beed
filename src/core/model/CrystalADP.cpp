// Agreement of the isotropic and anisotropic displacement parameters.
#include <cmath>

#include "base/Vec3.h"
#include "core/model/Crystal.h"
#include "core/model/IsoNotGiven.h"
#include "core/model/Ueq.h"

float get_Ueq_from_Uij(const MatrixD &c2o, const MatrixD &o2c, const float *u6,
                       const double *coef6, int anisoKind, int isoIsB) {
  static const int kRow[6] = {0, 1, 2, 0, 0, 1}, kCol[6] = {0, 1, 2, 1, 2, 2};
  double U[3][3];
  for (int k = 0; k < 6; k++) {
    double u = u6[k];
    // beta to U: each element divided by its coefficient.
    if (anisoKind == 1) u /= coef6[k];
    U[kRow[k]][kCol[k]] = U[kCol[k]][kRow[k]] = u;
  }
  // Reciprocal lengths: the rows of the Cartesian-to-fractional matrix are
  // the reciprocal basis vectors.
  double rl[3];
  for (int i = 0; i < 3; i++)
    rl[i] = std::sqrt(o2c(i, 0) * o2c(i, 0) + o2c(i, 1) * o2c(i, 1) + o2c(i, 2) * o2c(i, 2));
  double sum = 0.0;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      double g = c2o(0, i) * c2o(0, j) + c2o(1, i) * c2o(1, j) + c2o(2, i) * c2o(2, j);
      sum += U[i][j] * rl[i] * rl[j] * g;
    }
  double ueq = sum / 3.0;
  if (isoIsB == 1) ueq *= kEightPiSquared;
  return (float)ueq;
}

void check_iso_uniso_parameters(ObjVector<Crystal> &phases) {
  for (unsigned long p = 0; p < phases.size(); p++) {
    Crystal *c = phases[p];
    // beta_ij = c_ij U_ij with the factors of the cell.
    double coef[6];
    c->cell_.get_U_Beta_trans_coefficients(coef);

    // A site without a value is drawn and scatters with the stand-in, B = 1
    // in the phase's own kind: a U phase holds 1/(8 pi^2), not 1 (B = 79).
    const float standIn = IsoStandIn(c->isoIsB_);
    for (unsigned long s = 0; s < c->sites_.size(); s++) {
      XSite *site = c->sites_[s];
      if (c->anisoPresent_ == 0) {
        // 0 stands for no value: the stand-in is drawn, and the site is
        // marked.
        if (site->isoDisp_ == 0.0f) site->flags_ |= kSiteIsoNotGiven;
        if (site->flags_ & kSiteIsoNotGiven) site->isoDisp_ = standIn;
      } else if (c->anisoPresent_ == 1) {
        // Values given as unknown give no equivalent value: the site keeps
        // its own.
        float u = AnyAnisoValueNotGiven(*site) ? 0.0f
                                               : c->cell_.get_Ueq_from_Uij(site->aniso_, coef, c->anisoKind_, c->isoIsB_);
        if (u > 0.0f && std::fabs(u - site->isoDisp_) >= 1e-6f) site->isoDisp_ = u;
        // The equivalent value of the anisotropic ones is known.
        if (u > 0.0f)
          site->flags_ &= static_cast<unsigned short>(~kSiteIsoNotGiven);
        else if (site->flags_ & kSiteIsoNotGiven)
          site->isoDisp_ = standIn;
      }
    }
  }
}

float UnitCell::get_Ueq_from_Uij(const float *u6, const double *coef6, int anisoKind,
                                 int isoIsB) const {
  return ::get_Ueq_from_Uij(c2o_, o2c_, u6, coef6, anisoKind, isoIsB);
}
