// Carrying a whole phase through a change of unit cell: the lattice with its
// uncertainties, the operators, the sites with their displacement tensors,
// the indices of planes and forms, and the vectors. Also the move to another
// setting of the same space group, and the transfer of displacement tensors
// onto a structure that an outside standardisation program re-expressed.
//
// A change of cell U = (P, p) (new basis = old basis * P, new origin at p)
// moves fractional coordinates by T = U^-1, Miller indices by P^T and vector
// components by the linear part of T.
#include <cmath>

#include "core/math/Matrix3D.h"
#include "core/math/Matrix4D.h"
#include "core/model/Crystal.h"
#include "core/model/SpaceGroup.h"

namespace {

// A change of cell must be a finite, invertible (n+1) x (n+1) matrix; a
// volume factor this small comes from no real pair of cells.
const double kMinDeterminant = 1e-6;

// Sites after TRANSFORM_ADD_SITES at most: every site becomes at least one
// atom per operator in the next build, so beyond a million sites neither the
// build nor the undo history that copies the site list stays in memory.
const unsigned long kMaxSites = 1UL << 20;

bool Usable(const MatrixD &m, int n) {
  if (m.Dim(0) != n + 1 || m.Dim(1) != n + 1) return false;
  for (int j = 0; j <= n; j++)
    for (int i = 0; i <= n; i++)
      if (!std::isfinite(m(i, j))) return false;
  MatrixD linear(m.p_, n, n, m.ld_);
  return std::fabs(linear.Determinant()) >= kMinDeterminant;
}

// The distance of x from the nearest integer: how far apart two fractional
// coordinates are when a whole cell between them does not count.
double CellDistance(double x) { return std::fabs(x - std::nearbyint(x)); }

}  // namespace

bool Crystal::TransformCell(MatrixD &A, MatrixD &B, bool wrap, int mode) {
  const int n = cell_.c2o_.Dim(0);
  if (!Usable(A, n) || !Usable(B, n)) return false;
  // U: the change of cell; T: the coordinate transformation; M: its linear
  // part, which also carries the uncertainties and vector components.
  MatrixDD Ainv(A, 'N'), U(n + 1, n + 1);
  Ainv.Inverse();
  U.GeMM(Ainv, B);
  if (!Usable(U, n)) return false;
  MatrixDD T(U, 'N');
  T.Inverse();
  MatrixDD M(n, n);
  M.Initialize(T.p_, n, n, T.ld_, 'N');

  // gained: lattice vectors of the old cell that are centring translations
  // of the new one, in new coordinates; only the copies of the sites need
  // them. Searched, and the number of copies checked, before anything
  // changes: a new cell of volume factor v gains at least v - 1 of them.
  ObjVector<MatrixD> gained, lost;
  if (mode == TRANSFORM_ADD_SITES && !sites_.empty()) {
    const double volume = std::fabs(MatrixD(U.p_, n, n, U.ld_).Determinant());
    if (volume * static_cast<double>(sites_.size()) > static_cast<double>(kMaxSites))
      return false;
    if (!cell_.SearchCentering(U, gained, lost)) return false;
    if ((gained.size() + 1) * sites_.size() > kMaxSites) return false;
  }

  MatrixDD parent(n + 1, n + 1);
  parent.MgMM(cell_.toParent_, T);
  cell_.toParent_ = parent;

  double cOld[6], cNew[6];
  cell_.get_U_Beta_trans_coefficients(cOld);
  UnitCell::transformLattice(cell_.cellParam_, cell_.cellEsd_, U);
  cell_.get_U_Beta_trans_coefficients(cNew);

  cell_.TransformSymOP(U);

  for (unsigned long i = 0; i < sites_.size(); i++) {
    XSite &s = *sites_[i];
    s.TransformCoord(T, M, wrap);
    if (anisoKind_ != 2) UnitCell::Transform_anisotropic_B(s, T, cOld, cNew, anisoKind_);
  }

  // Miller indices h' = P^T h: they live on the reciprocal basis.
  auto reindex = [&U](HKLPlane &pl) {
    double h[3];
    for (int j = 0; j < 3; j++)
      h[j] = U(0, j) * pl.hkl_[0] + U(1, j) * pl.hkl_[1] + U(2, j) * pl.hkl_[2];
    for (int j = 0; j < 3; j++) pl.hkl_[j] = h[j];
  };
  for (unsigned long i = 0; i < forms_.size(); i++) reindex(*forms_[i]);
  for (unsigned long i = 0; i < planes_.size(); i++) reindex(*planes_[i]);

  for (unsigned long i = 0; i < arrows_.size(); i++) {
    float *v = arrows_[i]->comp_;
    double w[3];
    for (int k = 0; k < 3; k++) w[k] = M(k, 0) * v[0] + M(k, 1) * v[1] + M(k, 2) * v[2];
    for (int k = 0; k < 3; k++) v[k] = static_cast<float>(w[k]);
  }

  if (mode == TRANSFORM_ADD_SITES) {
    // Each site is followed by its copies at the centring translations that
    // the new cell gained, so that the cell content stays complete.
    ObjVector<XSite> old(sites_);
    sites_.clear();
    for (unsigned long i = 0; i < old.size(); i++) {
      sites_.add(old[i]);
      for (unsigned long k = 0; k < gained.size(); k++) {
        const MatrixD &t = *gained[k];
        XSite *c = new XSite(*old[i]);
        for (int j = 0; j < 3; j++) c->xyz_[j] += static_cast<float>(t(j, n));
        if (wrap) VectorF::Fractionalize(c->xyz_, 3);
        sites_.add(c);
      }
    }
  } else if (mode == TRANSFORM_ADD_TRANSLATIONS) {
    cell_.SearchCentering(cell_.fromStd_, cell_.extraTrans_, cell_.extraTransStd_);
  }
  return true;
}

bool Crystal::ChangeCellSetting(int setting, bool wrap) {
  if (!UnitCell::tableSetting(cell_.spgNumber_, setting)) return false;
  Matrix4D first, second;
  cell_.CalcTransformMatrix(first, second, setting);
  const int old = cell_.setting_;
  cell_.setting_ = setting;
  if (TransformCell(first, second, wrap, TRANSFORM_ONLY)) return true;
  cell_.setting_ = old;  // a singular or non-finite fromStd_
  return false;
}

bool Crystal::Search_SymOP_and_Transform_B(Crystal &dst, Crystal &src, Matrix4D &M) {
  if (src.sites_.size() < dst.sites_.size() || !Usable(M, 3)) return false;
  Matrix4D Mi(M);
  Mi.Inverse();
  dst.cell_.createSymmetryOP();
  double c1[6], c2[6];
  dst.cell_.get_U_Beta_trans_coefficients(c1);
  src.cell_.get_U_Beta_trans_coefficients(c2);
  const ObjVector<MatrixD> &ops = dst.cell_.ops_;
  const double eps = 1.1920928955078125e-07;
  const double tol = 0.0001f;

  for (unsigned long i = 0; i < dst.sites_.size(); i++) {
    XSite &site = *dst.sites_[i];
    const XSite &ref = *src.sites_[i];
    // The operator that carries this site onto the position src gives for
    // it: the displacement tensor is turned with it first, so that it
    // belongs to that image before the change of cell.
    const double x[3] = {site.xyz_[0], site.xyz_[1], site.xyz_[2]};
    for (unsigned long k = 0; k < ops.size(); k++) {
      MatrixD &W = *ops[k];
      double y[3], z[3];
      W.GEMV1(x, y);
      Mi.GEMV1(y, z);
      bool match = true;
      for (int j = 0; j < 3 && match; j++) {
        double f = z[j] - std::floor(z[j]);
        if (std::fabs(f) < eps || std::fabs(f - 1.0) < eps) f = 0.0;
        // Compared modulo whole cells: a position given at 0.99999 is the
        // one at 0.
        match = CellDistance(f - ref.xyz_[j]) < tol;
      }
      if (match) {
        UnitCell::Transform_anisotropic_B(site, W, c1, c1, dst.anisoKind_);
        break;
      }
    }
    UnitCell::Transform_anisotropic_B(site, Mi, c1, c2, dst.anisoKind_);
    for (int j = 0; j < 3; j++) site.xyz_[j] = ref.xyz_[j];
  }
  dst.cell_ = src.cell_;
  return true;
}
