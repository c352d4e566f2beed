// Operations that rewrite the sites of a phase as a whole: the forms of the
// displacement parameters, merging sites that symmetry makes duplicates of
// one another, the expansion of the asymmetric unit to the cell content in
// P 1, and rebuilding a phase in the first setting of its space group.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "base/Vec3.h"
#include "core/math/Matrix3D.h"
#include "core/model/Crystal.h"
#include "core/model/SiteSymmetry.h"
#include "core/model/SpaceGroup.h"

namespace {

// 2^-23: a coordinate this close to a cell face is on it.
const double kFaceEps = 1.1920928955078125e-07;

// B = 8 pi^2 U in single precision, as the files of the program were
// written with it.
const float kEightPiSquaredFloat = static_cast<float>(kEightPiSquared);

// Group 1 has seven ordinary settings (P and the six centred cells); the
// first magnetic group of number 1, P 1, follows them.
const int kMagneticP1Setting = 8;

// A fresh copy of a site that keeps its class.
XSite *CopySite(XSite &s) {
  return typeid(s) == typeid(XSite) ? new XSite(s) : s.Clone(~0u);
}

// x - floor(x), exactly 0 within `eps` of 0 or 1.
double Reduce(double x, double eps) {
  double f = x - std::floor(x);
  if (std::fabs(f) < eps || std::fabs(f - 1.0) < eps) f = 0.0;
  return f;
}

bool HasTwoOriginChoices(int number) {
  for (int n : spgr_orig_choice)
    if (n == number) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------- displacement forms

void Crystal::Convert_beta2Uij() {
  double c[6];
  cell_.get_U_Beta_trans_coefficients(c);
  for (unsigned long i = 0; i < sites_.size(); i++) {
    float *u = sites_[i]->aniso_;
    for (int k = 0; k < 6; k++) u[k] = static_cast<float>(u[k] / c[k]);
  }
}

void Crystal::Convert_Uij2beta() {
  double c[6];
  cell_.get_U_Beta_trans_coefficients(c);
  for (unsigned long i = 0; i < sites_.size(); i++) {
    float *u = sites_[i]->aniso_;
    for (int k = 0; k < 6; k++) u[k] = static_cast<float>(u[k] * c[k]);
  }
}

void Crystal::Convert_Beq2Ueq() {
  for (unsigned long i = 0; i < sites_.size(); i++) sites_[i]->isoDisp_ /= kEightPiSquaredFloat;
}

void Crystal::Convert_Ueq2Beq() {
  for (unsigned long i = 0; i < sites_.size(); i++) sites_[i]->isoDisp_ *= kEightPiSquaredFloat;
}

// ---------------------------------------------------------------- merging

void Crystal::removeDuplicateAtoms(float threshold) {
  const bool lattice = cell_.latticeId_ >= 0;
  const MatrixD &c2o = cell_.c2o_;
  const ObjVector<MatrixD> &ops = cell_.ops_;

  ObjVector<XSite> work;
  work.v.swap(sites_.v);
  while (!work.empty()) {
    XSite *s0 = work[0];
    // The first site's position, reduced into the cell. The site itself is
    // not written: it may be shared with earlier states of the document.
    float x0f[3];
    for (int k = 0; k < 3; k++) {
      x0f[k] = s0->xyz_[k];
      if (lattice) {
        x0f[k] = static_cast<float>(static_cast<double>(x0f[k]) - std::floor(x0f[k]));
        if (std::fabs(x0f[k]) < 1e-6f || std::fabs(x0f[k] - 1.0f) < 1e-6f) x0f[k] = 0.0f;
      }
    }
    const double x0[3] = {x0f[0], x0f[1], x0f[2]};

    double sum[3] = {0, 0, 0}, esdSum[3] = {0, 0, 0};
    unsigned long count = 0;
    std::vector<char> merged(work.size(), 0);
    for (unsigned long i = 0; i < work.size(); i++) {
      XSite *s = work[i];
      if (std::strcmp(s->symbol_, s0->symbol_) != 0) continue;
      const double x[3] = {i == 0 ? x0[0] : s->xyz_[0], i == 0 ? x0[1] : s->xyz_[1],
                           i == 0 ? x0[2] : s->xyz_[2]};
      for (unsigned long o = 0; o < ops.size(); o++) {
        double y[3];
        ops[o]->GEMV1(x, y);
        double d[3];
        for (int k = 0; k < 3; k++) {
          if (lattice) y[k] = Reduce(y[k], kFaceEps);
          // The lattice translate of the image nearest to the first site.
          y[k] += std::floor(x0[k] + 0.5 - y[k]);
          d[k] = x0[k] - y[k];
        }
        double len2 = 0.0;
        for (int r = 0; r < 3; r++) {
          const double v = c2o(r, 0) * d[0] + c2o(r, 1) * d[1] + c2o(r, 2) * d[2];
          len2 += v * v;
        }
        if (!(std::sqrt(len2) < threshold)) continue;
        for (int k = 0; k < 3; k++) {
          sum[k] += y[k];
          esdSum[k] += s->xyzEsd_[k];
        }
        count++;
        if (i != 0) merged[i] = 1;
      }
    }

    XSite *n = CopySite(*s0);
    for (int k = 0; k < 3; k++) {
      if (count > 0) {
        n->xyz_[k] = static_cast<float>(sum[k] / count);
        n->xyzEsd_[k] = static_cast<float>(esdSum[k] / count);
      } else {
        // Not even the site itself came within the threshold (0 or less,
        // or no operators): the mean is undefined, so the site stays.
        n->xyz_[k] = x0f[k];
      }
    }
    sites_.add(n);

    ObjVector<XSite> rest;
    for (unsigned long i = 1; i < work.size(); i++)
      if (!merged[i]) rest.add(work[i]);
    work.v.swap(rest.v);  // the merged sites and the first go with `rest`
  }
}

// ---------------------------------------------------------------- expansion to P 1

void Crystal::convertToP1() {
  UnitCell &cell = cell_;
  // Lists that were never built would expand every site to nothing.
  if (cell.ops_.empty()) cell.createSymmetryOP();
  if (cell.ops_.empty()) {
    const int n = cell.c2o_.Dim(0);
    MatrixDD *e = new MatrixDD(n + 1, n + 1);
    e->Initialize();
    cell.ops_.add(e);
  }
  if (cell.ptgOps_.empty()) cell.createPtgOP();

  ObjVector<MatrixD> ops(cell.ops_), ptg(cell.ptgOps_);
  std::vector<Matrix3D> rot(ops.size());
  for (unsigned long o = 0; o < ops.size(); o++) rot[o] = Matrix3D(*ops[o], 'N');

  // The work list holds copies, so that snapping coordinates onto special
  // positions leaves sites shared with earlier states alone.
  ObjVector<XSite> old;
  for (unsigned long i = 0; i < sites_.size(); i++) {
    XSite *c = CopySite(*sites_[i]);
    old.add(c);
  }
  sites_.clear();
  // The hexagonal and cubic groups hold thirds and sixths that files give
  // with four decimals: they are snapped, but only where the site keeps its
  // site symmetry. A snap by up to 3e-4 could put a site that lies further
  // than the special-position tolerance from a mirror onto it, and the
  // expansion would then make fewer atoms than the multiplicity and Wyckoff
  // letter that the site's own coordinates give.
  if (cell.spgNumber_ >= 142) cell.checkSpecialPosition(old, false, false);

  double coef[6];
  cell.get_U_Beta_trans_coefficients(coef);
  for (unsigned long i = 0; i < old.size(); i++) {
    // One image per distinct copy of the site's exact special position: the
    // same rule that gives the site its multiplicity and Wyckoff letter.
    XSite &site = *old[i];
    const double x[3] = {site.xyz_[0], site.xyz_[1], site.xyz_[2]};
    const SiteSymmetry sym = FindSiteSymmetry(ops, x);
    for (int k = 0; k < 3; k++) site.xyz_[k] = static_cast<float>(sym.exact[k]);
    for (int o : sym.copies) {
      XSite *img = CopySite(site);
      img->TransformCoord(*ops[o], rot[o], true);
      UnitCell::Transform_anisotropic_B(*img, *ops[o], coef, coef, anisoKind_);
      sites_.add(img);
    }
  }

  // Forms: the indices of a plane turn with R^T.
  ObjVector<Form> oldForms;
  oldForms.v.swap(forms_.v);
  for (unsigned long i = 0; i < oldForms.size(); i++) {
    const Form &f = *oldForms[i];
    const unsigned long first = forms_.size();
    for (unsigned long o = 0; o < ptg.size(); o++) {
      const MatrixD &R = *ptg[o];
      Form *img = new Form(f);
      for (int j = 0; j < 3; j++)
        img->hkl_[j] = R(0, j) * f.hkl_[0] + R(1, j) * f.hkl_[1] + R(2, j) * f.hkl_[2];
      bool repeat = false;
      for (unsigned long k = first; k < forms_.size() && !repeat; k++) {
        const Form &g = *forms_[k];
        repeat = std::fabs(g.hkl_[0] - img->hkl_[0]) < kFaceEps &&
                 std::fabs(g.hkl_[1] - img->hkl_[1]) < kFaceEps &&
                 std::fabs(g.hkl_[2] - img->hkl_[2]) < kFaceEps &&
                 std::fabs(g.w_ - img->w_) < kFaceEps;
      }
      if (repeat) {
        Object::Release(img);
        continue;
      }
      forms_.add(img);
    }
  }

  // The cell content is complete now: no change of basis from a table cell
  // and no centring translations of one remain.
  cell.fromStd_.Initialize();
  cell.extraTrans_.clear();
  cell.extraTransStd_.clear();

  if (cell.spgNumber_ > 0 && cell.setting_ > 0) {
    const int setting = cell.isMagnetic() ? kMagneticP1Setting : 1;
    const _SpaceGroup *sg = UnitCell::tableSetting(1, setting);
    std::snprintf(cell.spgName_, sizeof cell.spgName_, "%s", sg ? sg->name_ : "P 1");
    cell.spgNumber_ = 1;
    cell.setting_ = setting;
  }
  if (cell.latticeId_ > 0) {
    cell.latticeId_ = cell.getBravaisLatticeID();
  } else if (cell.latticeId_ < 0) {
    std::strcpy(cell.spgName_, "Custom");
  } else {
    // Custom operators are kept as given by createSymmetryOP: the expanded
    // sites need the identity alone, or every image would be made again.
    const int n = cell.c2o_.Dim(0);
    cell.ops_.clear();
    MatrixDD *e = new MatrixDD(n + 1, n + 1);
    e->Initialize();
    cell.ops_.add(e);
  }
  cell.createSymmetryOP();
}

// ---------------------------------------------------------------- rebuilt copies

int Crystal::setStandardStrucFrom(Crystal &src, bool wrap) {
  const int number = src.cell_.spgNumber_;
  // Taken before the copy: src may be this phase.
  MatrixDD F(src.cell_.fromStd_, 'N');
  CopyStructure(src, false);
  int setting = HasTwoOriginChoices(number) ? 2 : 1;

  // Into the tabulated cell of the present setting first.
  MatrixDD I(F.Dim(0), F.Dim(1));
  I.Initialize();
  if (!TransformCell(F, I, wrap, TRANSFORM_ONLY)) return 0;
  cell_.fromStd_.Initialize();

  // A magnetic group is its own table entry, already in its standard cell;
  // moving it to an ordinary setting would lose the magnetic symmetry.
  if (cell_.isMagnetic())
    setting = cell_.setting_;
  else
    ChangeCellSetting(setting, wrap);
  return cell_.setSpgNumber(cell_.spgNumber_, setting);
}

void Crystal::set_P1_Structure(Crystal &src) {
  CopyStructure(src, false);
  convertToP1();
}
