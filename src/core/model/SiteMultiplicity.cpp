// Sites on special positions: coordinates snapped to twelfths, the number of
// distinct symmetry copies of each site, and its Wyckoff letter.
//
// All coordinates here are fractional coordinates of the phase's cell.
#include <cmath>
#include <cstring>

#include "base/MatrixD.h"
#include "base/VectorD.h"
#include "core/math/VectorF.h"
#include "core/model/SiteSymmetry.h"
#include "core/model/SpaceGroup.h"
#include "core/model/UnitCell.h"
#include "core/model/XSite.h"
#include "core/util/Parallel.h"

namespace {

// Sites per chunk when the Wyckoff letters of a large phase are found on
// several threads.
constexpr unsigned long kWyckoffChunk = 4096;

// Two fractional coordinates are one when their difference, taken across
// the cell faces (0.99995 and 0.00002 are 7e-5 apart), is below tol.
bool SameFractional(double a, double b, double tol) {
  double d = a - b;
  d -= std::nearbyint(d);
  return std::fabs(d) < tol;
}

// y := R x + t for the leading 3 x 3 block R and column 3 of a 4 x 4 matrix.
void Affine(const MatrixD &M, const double *x, double *y) {
  for (int i = 0; i < 3; i++) y[i] = M(i, 0) * x[0] + M(i, 1) * x[1] + M(i, 2) * x[2] + M(i, 3);
}

bool IsAffine4(const MatrixD &M) { return M.Dim(0) >= 3 && M.Dim(1) == 4; }

}  // namespace

namespace {

// The spec of the twelfths snap for one coordinate: its fractional part
// (rounded to single precision, 0 within 1e-6 of 0 or 1) within 3e-4 of
// c/12 for an allowed c; `out` keeps the integer part.
bool SnapToTwelfth(float x, bool includeQuarters, double &out) {
  const float kTol = 3e-4f;
  const double fl = std::floor(static_cast<double>(x));
  float f = static_cast<float>(x - fl);
  if (std::fabs(f) < 1e-6f || std::fabs(f - 1.0f) < 1e-6f) f = 0.0f;
  for (int c = 0; c <= 12; c++) {
    if (c % 3 == 0 && !includeQuarters) continue;
    if (std::fabs(f - static_cast<float>(c) / 12.0f) < kTol) {
      out = fl + c / 12.0;
      return true;
    }
  }
  return false;
}

bool HasOperators(const ObjVector<MatrixD> &ops) {
  for (unsigned long o = 0; o < ops.size(); o++)
    if (IsAffine4(*ops[o])) return true;
  return false;
}

// True when coordinate k of a point of the special position that the
// operators `which` fix is the same for every point of it (a coordinate the
// site symmetry fixes, as x = 1/3 on a three-fold axis); false for a free
// coordinate and for one tied to another (y = 2x). The mean of the
// operators' rotations projects onto the position: its row k is zero for a
// fixed coordinate.
bool IsFixedCoordinate(const ObjVector<MatrixD> &ops, const std::vector<int> &which, int k) {
  if (which.size() < 2) return false;
  for (int j = 0; j < 3; j++) {
    double sum = 0.0;
    for (int o : which) sum += (*ops[static_cast<unsigned long>(o)])(k, j);
    if (std::fabs(sum) > 1e-9) return false;
  }
  return true;
}

// Writes p into the site when it differs (a site already exact is not
// touched).
void MoveSite(XSite &site, const double *p) {
  for (int k = 0; k < 3; k++) {
    const float v = static_cast<float>(p[k]);
    if (site.xyz_[k] != v) site.xyz_[k] = v;
  }
}

}  // namespace

void UnitCell::checkSpecialPosition(ObjVector<XSite> &sites, bool includeQuarters,
                                    bool raiseSymmetry) {
  // Coordinates typed or printed with four decimals (0.3333, 0.6667) miss
  // their special position by up to 5e-5, enough to split the symmetry
  // copies of a site; 3e-4 catches them and stays far below the 1/12 step.
  const double kShiftTol = static_cast<double>(3e-4f);
  const int n = fromStd_.Dim(0) - 1;
  const bool shiftOk = n >= 1 && fromStd_.Dim(1) == n + 1;
  // The origin shift is compared as it stands, so only shifts between 0 and
  // 1 are snapped.
  if (shiftOk)
    for (int c = 0; c <= 12; c++) {
      if (c % 3 == 0 && !includeQuarters) continue;
      const double e = c / 12.0;
      for (int i = 0; i < n; i++)
        if (std::fabs(fromStd_(i, n) - e) < kShiftTol) fromStd_(i, n) = e;
    }

  const bool withOps = HasOperators(ops_);
  for (unsigned long s = 0; s < sites.size(); s++) {
    XSite &site = *sites[s];
    double snapped[3];
    int snappable[3], count = 0;
    for (int k = 0; k < 3; k++)
      if (SnapToTwelfth(site.xyz_[k], includeQuarters, snapped[k])) snappable[count++] = k;
    if (!withOps) {
      for (int j = 0; j < count; j++)
        site.xyz_[snappable[j]] = static_cast<float>(snapped[snappable[j]]);
      continue;
    }
    // Coordinates that the site symmetry ties together (y = 2x on a mirror
    // of a hexagonal group) are snapped only together: try the snaps with
    // the most coordinates first, and keep the first that the move onto the
    // special position leaves as it is. The site's own position (no snap)
    // always passes.
    const double x[3] = {site.xyz_[0], site.xyz_[1], site.xyz_[2]};
    const SiteSymmetry before = FindSiteSymmetry(ops_, x);
    double chosen[3] = {before.exact[0], before.exact[1], before.exact[2]};
    for (int size = count; size > 0; size--) {
      bool done = false;
      for (int mask = 1; mask < (1 << count) && !done; mask++) {
        if (__builtin_popcount(static_cast<unsigned>(mask)) != size) continue;
        double q[3] = {x[0], x[1], x[2]};
        for (int j = 0; j < count; j++)
          if (mask & (1 << j)) q[snappable[j]] = snapped[snappable[j]];
        double p[3];
        MeanOfImages(ops_, before.siteOps, q, p);
        // Kept when the move onto the special position leaves the snapped
        // values where they are and the other coordinates where they go
        // without the snap: the snap then moved nothing else with it.
        bool kept = true;
        for (int k = 0; k < 3 && kept; k++) {
          bool isSnapped = false;
          for (int j = 0; j < count; j++) isSnapped = isSnapped || ((mask & (1 << j)) && snappable[j] == k);
          kept = std::fabs(p[k] - (isSnapped ? q[k] : before.exact[k])) < 1e-6;
        }
        if (!kept) continue;
        // A snap may reach a position of higher symmetry (0.3336 is 2.7e-4
        // off 1/3): the exact position is that of the snapped point.
        const SiteSymmetry after = FindSiteSymmetry(ops_, p);
        if (!raiseSymmetry && after.siteOps.size() != before.siteOps.size()) continue;
        // A snap that puts the site on no special position moves a site of
        // a general position: its coordinates near twelfths are refined
        // values like any other (z = -0.08310(3) is not -1/12).
        if (after.siteOps.size() < 2) continue;
        // The snap makes exact what the site symmetry fixes (x = 0.3336 on
        // a three-fold axis at 1/3). A coordinate the position leaves free
        // is a refined value: it is cleaned only within the tolerance of a
        // special position (0.1667 written for 1/6), never moved further.
        bool freeFar = false;
        for (int j = 0; j < count && !freeFar; j++) {
          if (!(mask & (1 << j))) continue;
          const int k = snappable[j];
          freeFar = !IsFixedCoordinate(ops_, after.siteOps, k) &&
                    !(std::fabs(q[k] - x[k]) < kSpecialPositionTol);
        }
        if (freeFar) continue;
        for (int k = 0; k < 3; k++) chosen[k] = after.exact[k];
        done = true;
      }
      if (done) break;
    }
    MoveSite(site, chosen);
  }
}

void UnitCell::placeOnSpecialPositions(ObjVector<XSite> &sites) {
  if (!HasOperators(ops_)) return;
  for (unsigned long s = 0; s < sites.size(); s++) {
    XSite &site = *sites[s];
    const double x[3] = {site.xyz_[0], site.xyz_[1], site.xyz_[2]};
    const SiteSymmetry sym = FindSiteSymmetry(ops_, x);
    if (sym.siteOps.size() > 1) MoveSite(site, sym.exact);
  }
}

void multSiteMultiplicity(ObjVector<XSite> &sites, ObjVector<MatrixD> &ops) {
  const bool withOps = HasOperators(ops);
  for (unsigned long s = 0; s < sites.size(); s++) {
    XSite *site = sites[s];
    if (!withOps) {
      // No operator at all: the site is its own only copy (the identity).
      site->multiplicity_ = 1;
      continue;
    }
    const double v[3] = {site->xyz_[0], site->xyz_[1], site->xyz_[2]};
    const int count = FindSiteSymmetry(ops, v).multiplicity();
    site->multiplicity_ = static_cast<unsigned short>(count);
    site->occupancy_ = static_cast<float>(site->occupancy_ *
                                          (static_cast<double>(ops.size()) / count));
  }
}

void UnitCell::getWyckoffLetters(ObjVector<XSite> &sites) {
  if (latticeId_ < 1) {
    // Custom symmetry and molecules have no table of positions.
    for (unsigned long s = 0; s < sites.size(); s++) {
      sites[s]->wyckoff_ = ' ';
      std::strcpy(sites[s]->siteSymmetry_, "-");
    }
    return;
  }
  const _SpaceGroup *sg = tableSetting(spgNumber_, setting_);
  const bool basisOk = IsAffine4(fromStd_);

  // The lattice translations of the phase's cell that the setting's cell
  // lacks, in the setting's basis, after the zero translation: a point of
  // the phase and its copies by these are the same site.
  std::vector<const double *> shifts;
  static const double kZero[3] = {0.0, 0.0, 0.0};
  shifts.push_back(kZero);
  for (unsigned long t = 0; t < extraTransStd_.size(); t++)
    if (IsAffine4(*extraTransStd_[t])) shifts.push_back(&(*extraTransStd_[t])(0, 3));

  // A site's positions in the setting's cell: its multiplicity in the
  // phase's cell scaled by the ratio of the two cells' lattice points.
  const unsigned long inStd = extraTransStd_.size() + 1, inPhase = extraTrans_.size() + 1;
  const double kTol = static_cast<double>(1e-4f);

  // Each site is matched on its own: a large phase is shared out over a
  // few threads, each writing only the sites of its chunks.
  const unsigned long n = sites.size();
  const int threads = n >= 4 * kWyckoffChunk ? UsableThreads(8) : 1;
  ParallelChunks(n, kWyckoffChunk, threads, [&](size_t begin, size_t end, int) {
    for (size_t s = begin; s < end; s++) {
      XSite *site = sites[s];
      site->wyckoff_ = ' ';
      site->siteSymmetry_[0] = '\0';
      if (!sg || !basisOk) continue;
      // The site's exact special position: its copies then lie on the
      // position's representative, not merely near it.
      const double x[3] = {site->xyz_[0], site->xyz_[1], site->xyz_[2]};
      double v[3];
      const SiteSymmetry sym = FindSiteSymmetry(ops_, x);
      for (int k = 0; k < 3; k++) v[k] = sym.exact[k];
      const int m = static_cast<int>(site->multiplicity_ * inStd / inPhase);
      bool matched = false;
      // Special positions are listed after the general one: trying the list
      // from its end lets most sites stop at their first match.
      for (unsigned long w = sg->wyckoff_.size(); w-- > 0 && !matched;) {
        const Wyckoff &wp = *sg->wyckoff_[w];
        if (wp.multiplicity_ != m) continue;
        for (unsigned long o = 0; o < ops_.size() && !matched; o++) {
          if (!IsAffine4(*ops_[o])) continue;
          double a[3], b[3];
          Affine(*ops_[o], v, a);
          Affine(fromStd_, a, b);  // the copy in the setting's basis
          for (size_t t = 0; t < shifts.size() && !matched; t++) {
            double q[3] = {b[0] + shifts[t][0], b[1] + shifts[t][1], b[2] + shifts[t][2]};
            double r[3];
            Affine(wp.coord_, q, r);  // q projected onto the position's representative
            VectorD::Fractionalize(r, 3);
            VectorD::Fractionalize(q, 3);
            if (SameFractional(r[0], q[0], kTol) && SameFractional(r[1], q[1], kTol) &&
                SameFractional(r[2], q[2], kTol)) {
              site->wyckoff_ = wp.letter_;
              std::strncpy(site->siteSymmetry_, wp.siteSymmetry_, XSite::SITE_SYMMETRY_LEN);
              site->siteSymmetry_[XSite::SITE_SYMMETRY_LEN] = '\0';
              matched = true;
            }
          }
        }
      }
    }
  });
}
