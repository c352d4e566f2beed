#include "core/model/Crystal.h"

#include <cmath>
#include <cstring>

#include "base/Clone.h"
#include "core/model/ModelDefaults.h"

Crystal::Crystal(int n)
    : c2xyz_(n + 1, n + 1),
      xyz2c_(n + 1, n + 1),
      xyz2cShift_(n + 1, n + 1),
      anisoPresent_(0),
      anisoKind_(0),
      isoIsB_(1),
      connections_(2),
      densityResolution_(1),
      displayMask_(SHOW_ALL),
      contentFlags_(0),
      id_(0) {
  c2xyz_.Initialize();
  xyz2c_.Initialize();
  xyz2cShift_.Initialize();
  cell_.Initialize(n);
  std::memset(axes_, 0, sizeof axes_);
  std::memset(axisLabels_, 0, sizeof axisLabels_);
  volData_.set(new VolData);
  for (int i = 0; i < 6; i++) boundarySections_.add(new Slice);
  Initialize();
}

// Every value member copies itself: the matrices into storage of their own,
// the cell through its copy constructor, the lists and the volumetric data by
// sharing their entries.
Crystal::Crystal(const Crystal &src) = default;

// The members go in the reverse order of their declaration: every child is
// released and the matrices are freed.
Crystal::~Crystal() {}

Crystal *Crystal::Clone(unsigned flags) {
  Crystal *c = new Crystal(*this);
  if (flags & CLONE_SITES) CloneChildList(c->sites_, flags);
  if (flags & CLONE_FORMS) CloneChildList(c->forms_, flags);
  if (flags & CLONE_ARROWS) CloneChildList(c->arrows_, flags);
  return c;
}

void Crystal::Initialize() {
  title_ = "New structure";
  std::memcpy(formColour_, ModelDefaults::FormColour(), sizeof formColour_);
  densityResolution_ = 1;
  isoIsB_ = 1;

  // The faces of the drawing range, outward normals in the order -a, +a, -b,
  // +b, -c, +c.
  static const double kFaceHKL[6][3] = {{-1, 0, 0}, {1, 0, 0},  {0, -1, 0},
                                        {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};
  for (unsigned long i = 0; i < boundarySections_.size() && i < 6; i++) {
    Slice *s = boundarySections_[i];
    for (int k = 0; k < 4; k++) s->colour_[k] = 255;
    for (int k = 0; k < 3; k++) s->hkl_[k] = kFaceHKL[i][k];
  }

  phaseIndex_ = -1;
  anisoPresent_ = 0;
  anisoKind_ = 0;
  contentFlags_ = 0;
  displayMask_ = SHOW_ALL;
  for (int k = 0; k < 3; k++) layerOrigin_[k] = 0.0f;
  for (int k = 0; k < 3; k++) {
    range_[2 * k] = 0.0f;
    range_[2 * k + 1] = 1.0f;
  }
}

void Crystal::SetId(unsigned long a, unsigned long b, unsigned long c, unsigned long d) {
  id_ = (int)(unsigned int)(d + a * b);
  unsigned long m = sites_.size();
  for (unsigned long k = m; k-- > 0;) sites_[k]->SetId(k, b * c, c * m, (unsigned long)id_);
}

void Crystal::ResetArrowIDforSite() {
  unsigned long m = sites_.size();
  for (unsigned long k = 0; k < m; k++) sites_[k]->arrowIds_.clear();
  for (unsigned long i = 0; i < arrows_.size(); i++) {
    for (int s : arrows_[i]->siteIds_) {
      if (s >= 1 && (unsigned long)s <= m) sites_[(unsigned long)s - 1]->arrowIds_.push_back((int)i + 1);
    }
  }
}

void Crystal::ResetArrowIDforAtom() {
  for (unsigned long a = 0; a < atoms_.size(); a++) {
    XAtom *atom = atoms_[a];
    atom->arrowIds_.clear();
    for (unsigned long i = 0; i < arrows_.size(); i++) {
      const ArrVector<int> &rows = arrows_[i]->atomRows_;
      for (unsigned long r = 0; r < rows.rows(); r++) {
        const int *row = rows.row(r);
        if (atom->site_ + 1 == row[0] && atom->op_ + 1 == row[1] && atom->trans_[0] == row[2] &&
            atom->trans_[1] == row[3] && atom->trans_[2] == row[4])
          atom->arrowIds_.push_back((int)i + 1);
      }
    }
  }
}

double Crystal::CalcArrowScale() {
  double longest = 0.0;
  const MatrixD &c2o = cell_.c2o_;
  for (unsigned long i = 0; i < arrows_.size(); i++) {
    const float *v = arrows_[i]->comp_;
    double sum = 0.0;
    for (int r = 0; r < 3; r++) {
      double x = c2o(r, 0) * v[0] + c2o(r, 1) * v[1] + c2o(r, 2) * v[2];
      sum += x * x;
    }
    double len = std::sqrt(sum);
    if (len > longest) longest = len;
  }
  // Without a vector of non-zero length there is nothing to scale; the
  // neutral factor keeps the style's scale finite.
  if (!(longest > 0.0) || !std::isfinite(longest)) return 1.0;
  return ModelDefaults::VectorLength() / longest;
}

double Crystal::CellVolume() const {
  // The determinant of c2o_ (a copy is factorised, so the cell is untouched);
  // a left-handed cell gives a negative volume.
  return cell_.c2o_.Determinant();
}

void Crystal::getFractionalCoodinate(Vector3F &xyz, Vector3F &out) {
  const MatrixD &M = xyz2c_;
  double v[3];
  for (int i = 0; i < 3; i++)
    v[i] = M(i, 0) * xyz.p_[0] + M(i, 1) * xyz.p_[1] + M(i, 2) * xyz.p_[2] + M(i, 3);
  for (int i = 0; i < 3; i++) {
    float f = (float)v[i];
    out.p_[i] = std::fabs(f) < 1e-6f ? 0.0f : f;
  }
}
