#include "core/model/UnitCell.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/SymOpText.h"
#include "base/Vec3.h"
#include "core/math/Matrix3D.h"
#include "core/math/Matrix4D.h"
#include "core/model/SpaceGroup.h"

namespace {

// 2 pi^2, the factor between U_ij and beta_ij / (a_i* a_j*).
const double kTwoPiSquared = 2.0 * kPi * kPi;

// An angle counts as a right angle only when it is 90 to within 2^-23 in
// single precision: in practice exactly 90, as symmetry or a file gave it.
bool Is90(float angle) { return std::fabs(angle - 90.0f) < 1.1920928955078125e-07f; }

// Copies at most size - 1 characters and terminates.
void CopyName(char *dst, size_t size, const std::string &src) {
  size_t n = src.size() < size - 1 ? src.size() : size - 1;
  std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

// The groups whose older symbols (before the e glide) are kept, and the
// length of their lists in spgro_itI (indexed like their settings).
const int kOldSymbolGroup[5] = {39, 41, 64, 67, 68};
const int kOldSymbolCount[5] = {6, 6, 6, 6, 12};

bool HasTwoOrigins(int number) {
  for (int n : spgr_orig_choice)
    if (n == number) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------- record

UnitCell::UnitCell() { Initialize(3); }

UnitCell::UnitCell(const UnitCell &src)
    : centro_(src.centro_),
      latticePoints_(src.latticePoints_),
      spgNumber_(src.spgNumber_),
      parentSpgNumber_(src.parentSpgNumber_),
      setting_(src.setting_),
      latticeId_(src.latticeId_),
      ops_(src.ops_),
      ptgOps_(src.ptgOps_),
      extraTrans_(src.extraTrans_),
      extraTransStd_(src.extraTransStd_),
      c2o_(src.c2o_),
      o2c_(src.o2c_),
      fromStd_(src.fromStd_),
      toParent_(src.toParent_),
      layerTransRef_(src.layerTransRef_),
      layerOrientRef_(src.layerOrientRef_),
      layerOrientFlags_(src.layerOrientFlags_),
      flags_(src.flags_) {
  CopyArrays(src);
}

// The names, the lattice parameters with their uncertainties and the layer
// placement: the fixed-size arrays that copies and assignments carry over.
void UnitCell::CopyArrays(const UnitCell &src) {
  std::memcpy(spgName_, src.spgName_, sizeof spgName_);
  std::memcpy(parentSpgName_, src.parentSpgName_, sizeof parentSpgName_);
  std::memcpy(cellParam_, src.cellParam_, sizeof cellParam_);
  std::memcpy(cellEsd_, src.cellEsd_, sizeof cellEsd_);
  std::memcpy(cellDecimals_, src.cellDecimals_, sizeof cellDecimals_);
  std::memcpy(layerPoint_, src.layerPoint_, sizeof layerPoint_);
  std::memcpy(layerTarget_, src.layerTarget_, sizeof layerTarget_);
  std::memcpy(layerAxis_, src.layerAxis_, sizeof layerAxis_);
  std::memcpy(layerRefAxis_, src.layerRefAxis_, sizeof layerRefAxis_);
  std::memcpy(layerUp_, src.layerUp_, sizeof layerUp_);
  std::memcpy(layerRefUp_, src.layerRefUp_, sizeof layerRefUp_);
}

UnitCell &UnitCell::operator=(const UnitCell &src) {
  if (&src == this) return *this;
  centro_ = src.centro_;
  latticePoints_ = src.latticePoints_;
  CopyArrays(src);
  spgNumber_ = src.spgNumber_;
  parentSpgNumber_ = src.parentSpgNumber_;
  setting_ = src.setting_;
  latticeId_ = src.latticeId_;
  ops_ = src.ops_;
  ptgOps_ = src.ptgOps_;
  extraTrans_ = src.extraTrans_;
  extraTransStd_ = src.extraTransStd_;
  // Element by element into the existing storage; only the common block when
  // the shapes differ (every cell of the program has the same shapes).
  c2o_.Initialize(src.c2o_.p_, src.c2o_.dim_[0], src.c2o_.dim_[1], src.c2o_.ld_, 'N');
  o2c_.Initialize(src.o2c_.p_, src.o2c_.dim_[0], src.o2c_.dim_[1], src.o2c_.ld_, 'N');
  fromStd_.Initialize(src.fromStd_.p_, src.fromStd_.dim_[0], src.fromStd_.dim_[1],
                      src.fromStd_.ld_, 'N');
  toParent_.Initialize(src.toParent_.p_, src.toParent_.dim_[0], src.toParent_.dim_[1],
                       src.toParent_.ld_, 'N');
  layerTransRef_ = src.layerTransRef_;
  layerOrientRef_ = src.layerOrientRef_;
  layerOrientFlags_ = src.layerOrientFlags_;
  flags_ = src.flags_;
  return *this;
}

// The matrices are freed first, then the lists in the order extraTransStd_,
// extraTrans_, ptgOps_, ops_: the reverse of their declaration.
UnitCell::~UnitCell() {}

void UnitCell::Initialize(int n) {
  NX_ASSERT_AT(n >= 1, "include/core/model/UnitCell");
  c2o_.Resize(n, n);
  c2o_.Initialize();
  o2c_.Resize(n, n);
  o2c_.Initialize();
  fromStd_.Resize(n + 1, n + 1);
  fromStd_.Initialize();
  toParent_.Resize(n + 1, n + 1);
  toParent_.Initialize();
  for (int k = 0; k < 3; k++) {
    cellParam_[k] = 1.0f;
    cellParam_[k + 3] = 90.0f;
  }
  for (float &e : cellEsd_) e = 0.0f;
  for (signed char &d : cellDecimals_) d = -1;
  std::strcpy(spgName_, "P 1");
  spgNumber_ = 1;
  setting_ = 1;
  latticeId_ = 1;
  latticePoints_ = 1;
  centro_ = 0;
  flags_ = 0;
  parentSpgNumber_ = -1;
  parentSpgName_[0] = '\0';
  float *blocks[6] = {layerPoint_, layerTarget_, layerAxis_, layerRefAxis_, layerUp_, layerRefUp_};
  for (float *b : blocks)
    for (int k = 0; k < 3; k++) b[k] = 0.0f;
  // The layer's own axes start as the Cartesian x axis and z up.
  layerAxis_[0] = layerRefAxis_[0] = 1.0f;
  layerUp_[2] = layerRefUp_[2] = 1.0f;
  layerTransRef_ = -1;
  layerOrientRef_ = -1;
  layerOrientFlags_ = 0;
}

// ---------------------------------------------------------------- lattice

void UnitCell::SetC2Ortho(const float *p) {
  const double deg = kDegToRad;
  const double ca = std::cos(p[3] * deg), cb = std::cos(p[4] * deg);
  const double cg = std::cos(p[5] * deg), sg = std::sin(p[5] * deg);
  const double a = p[0], b = p[1], c = p[2];
  MatrixD &M = c2o_;
  M(0, 0) = a;
  M(1, 0) = 0.0;
  M(2, 0) = 0.0;
  M(0, 1) = b * cg;
  M(1, 1) = b * sg;
  M(2, 1) = 0.0;
  M(0, 2) = c * cb;
  M(1, 2) = c * (ca - cb * cg) / sg;
  // The square root is that of the reduced cell volume; angles that admit no
  // real cell give a NaN here, which callers see in the matrix.
  M(2, 2) = c * std::sqrt(1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg) / sg;
}

void UnitCell::SetCellParameters(const float *p) {
  if (p != cellParam_) std::memmove(cellParam_, p, sizeof cellParam_);
  SetC2Ortho(cellParam_);
  o2c_ = c2o_;
  o2c_.Inverse();
}

void UnitCell::Matrix2Cell() { c2o_.Matrix2Cell(cellParam_); }

int UnitCell::getBravaisLatticeID() const {
  const int n = spgNumber_;
  if (n <= 0) return 0;
  if (n <= 2) return 1;
  if (n <= 15) return 2;
  if (n <= 74) return 3;
  if (n <= 142) return 4;
  if (n <= 167) {
    switch (n) {
      case 146: case 148: case 155: case 160: case 161: case 166: case 167: return 8;
      default: return 5;
    }
  }
  if (n <= 194) return 6;
  return 7;
}

void UnitCell::checkESD() {
  float *e = cellEsd_;
  switch (getBravaisLatticeID()) {
    case 2:
      for (int k = 3; k < 6; k++)
        if (Is90(cellParam_[k])) e[k] = 0.0f;
      break;
    case 3:
      e[3] = e[4] = e[5] = 0.0f;
      break;
    case 8:
      if (setting_ == 2) {  // rhombohedral axes: a = b = c, alpha = beta = gamma
        e[1] = e[2] = e[0];
        e[4] = e[5] = e[3];
        break;
      }
      e[1] = e[0];
      e[3] = e[4] = e[5] = 0.0f;
      break;
    case 4:
    case 5:
    case 6:
      e[1] = e[0];
      e[3] = e[4] = e[5] = 0.0f;
      break;
    case 7:
      e[1] = e[2] = e[0];
      e[3] = e[4] = e[5] = 0.0f;
      break;
    default:
      break;
  }
}

void UnitCell::get_U_Beta_trans_coefficients(double *c) const {
  // The reciprocal lengths from the lattice parameters, in double
  // precision throughout.
  const double a = cellParam_[0], b = cellParam_[1], cc = cellParam_[2];
  const double deg = kDegToRad;
  const double ca = std::cos(cellParam_[3] * deg), cb = std::cos(cellParam_[4] * deg);
  const double cg = std::cos(cellParam_[5] * deg);
  const double v = a * b * cc * std::sqrt(1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg);
  const double as = b * cc * std::sin(cellParam_[3] * deg) / v;
  const double bs = a * cc * std::sin(cellParam_[4] * deg) / v;
  const double cs = a * b * std::sin(cellParam_[5] * deg) / v;
  c[0] = kTwoPiSquared * as * as;
  c[1] = kTwoPiSquared * bs * bs;
  c[2] = kTwoPiSquared * cs * cs;
  c[3] = kTwoPiSquared * as * bs;
  c[4] = kTwoPiSquared * as * cs;
  c[5] = kTwoPiSquared * bs * cs;
}

void UnitCell::U_Beta_trans(int toU, const double *c, Matrix3D &t) {
  auto conv = [toU](double v, double f) { return toU ? v / f : v * f; };
  for (int k = 0; k < 3; k++) t(k, k) = conv(t(k, k), c[k]);
  const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (int k = 0; k < 3; k++) {
    const int i = pairs[k][0], j = pairs[k][1];
    t(i, j) = t(j, i) = conv(t(i, j), c[3 + k]);
  }
}

// ---------------------------------------------------------------- naming

namespace {

// Magnetic symbols are single words ("P_S1", "Fm-3m'"): a name with white
// space in it can only be an ordinary setting, and those are looked
// through without reading the magnetic groups.
bool CouldBeMagneticSymbol(const char *name) {
  for (const char *p = name; *p; p++)
    if (std::isspace(static_cast<unsigned char>(*p))) return false;
  return true;
}

}  // namespace

_SpaceGroup *UnitCell::tableSetting(int number, int setting) {
  if (number < 1 || number > 230 || setting < 1) return nullptr;
  // An ordinary setting needs no magnetic group.
  if (static_cast<unsigned long>(setting) <= spaceGroup.OrdinaryCount(number - 1))
    return spaceGroup.OrdinaryList(number - 1)[static_cast<unsigned long>(setting) - 1];
  const ObjVector<_SpaceGroup> &list = spaceGroup[number - 1];
  if (static_cast<unsigned long>(setting) > list.size()) return nullptr;
  return list[setting - 1];
}

std::string UnitCell::CleanSpgName(const char *name) {
  std::string s(name ? name : "");
  // The hexagonal-axes marker of an R symbol ('R -3 m h').
  if (!s.empty() && s[0] == 'R') {
    const size_t h = s.find('h');
    if (h != std::string::npos) s.erase(h);
  }
  // Old cubic symbols without the bar: 'F m 3 m' is 'F m -3 m', 'I a 3' is
  // 'I a -3'; 'P 2 3' and 'P 4 3 2' have a digit before the 3 and stay.
  if (s.size() >= 5 && s[4] == '3' && s[3] == ' ' &&
      std::isalpha(static_cast<unsigned char>(s[2])))
    s.insert(4, "-");
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  return s;
}

int UnitCell::setSpgNumber(int number, int setting) {
  if (spgNumber_ > 0 && setting_ > 0) {
    // Every caller passes a pair of the table; anything else changes nothing.
    if (const _SpaceGroup *sg = tableSetting(number, setting)) {
      CopyName(spgName_, sizeof spgName_, sg->name_);
      spgNumber_ = number;
      setting_ = setting;
    }
  }
  if (latticeId_ > 0)
    latticeId_ = getBravaisLatticeID();
  else if (latticeId_ < 0)
    std::strcpy(spgName_, "Custom");
  return spgNumber_;
}

int UnitCell::setStandardName(const char *name, int setting) {
  // Cleaned from a copy: `name` may be spgName_ itself.
  CopyName(spgName_, sizeof spgName_, CleanSpgName(name));
  setting_ = setting;

  // An R symbol on a cell with a = b = c in the tabulated basis is on
  // rhombohedral axes (setting 2).
  if (spgName_[0] == 'R' && std::fabs(cellParam_[0] - cellParam_[2]) < 1e-6 &&
      std::fabs(cellParam_[1] - cellParam_[2]) < 1e-6 && fromStd_.IsIdentityMatrix())
    setting_ = 2;

  const bool a90 = Is90(cellParam_[3]), b90 = Is90(cellParam_[4]), g90 = Is90(cellParam_[5]);
  const bool all90 = a90 && b90 && g90;
  // The settings with this symbol, in the order of numbers and settings:
  // from the index of the ordinary symbols, or from the whole table where
  // the symbol could name a magnetic group.
  std::vector<std::pair<int, unsigned long>> named;
  if (!CouldBeMagneticSymbol(spgName_)) {
    named = spaceGroup.OrdinaryNamed(spgName_);
  } else {
    for (int number = 1; number <= 230; number++) {
      const ObjVector<_SpaceGroup> &list = spaceGroup[number - 1];
      for (unsigned long j = 0; j < list.size(); j++)
        if (std::strcmp(list[j]->name_, spgName_) == 0) named.emplace_back(number, j);
    }
  }
  for (const auto &entry : named) {
    const int number = entry.first;
    const unsigned long j = entry.second;
    if (setting_ != 1 && static_cast<unsigned long>(setting_) != j + 1) continue;
    bool accept = true;
    switch (number) {
      case 5: case 7: case 8: case 9: case 12: case 13: case 14: case 15: {
        // Unique axis b for settings 0-2 and 9-11, c for 3-5 and 12-14, a
        // for 6-8 and 15-17: the angle between the other two axes is the
        // oblique one. A right angle there contradicts the symbol only when
        // another angle is oblique (the cell then has another unique axis);
        // a monoclinic cell whose angles all happen to be 90 is a cell of
        // any of them, and the symbol names its axis and cell choice. The
        // magnetic groups after the 18 ordinary settings carry their own
        // symbols and are taken as named.
        if (j >= 18) break;
        const unsigned long axis = (j % 9) / 3;
        const bool right = axis == 0 ? b90 : axis == 1 ? g90 : a90;
        accept = !right || all90;
        break;
      }
      case 3: case 4: case 6: case 10: case 11: {
        // One cell choice per axis: unique axis b, c, a for settings 0, 1,
        // 2; the magnetic groups after them are taken as named. A cell with
        // one oblique angle has the unique axis of that angle, which a
        // symbol of another axis contradicts (a 2-fold axis along a needs
        // beta and gamma of 90); a cell with all angles 90, or with more
        // than one oblique, is taken with any of them.
        const int oblique = !a90 + !b90 + !g90;
        if (j >= 3 || oblique != 1) break;
        accept = j == 0 ? !b90 : j == 1 ? !g90 : !a90;
        break;
      }
      default:
        break;
    }
    if (!accept) continue;
    spgNumber_ = number;
    setting_ = static_cast<int>(j) + 1;
    latticeId_ = getBravaisLatticeID();
    return number;
  }

  // Older symbols of the orthorhombic groups with the e glide ('C m c a').
  // The lists name both origin choices of 68 alike, so the setting asked
  // for decides between them as it does above (origin choice 2 from
  // setSpgNameStandard).
  for (int g = 0; g < 5; g++) {
    const int number = kOldSymbolGroup[g];
    for (int k = 0; k < kOldSymbolCount[g]; k++) {
      if (std::strcmp(spgro_itI[g][k], spgName_) != 0) continue;
      if (setting_ != 1 && setting_ != k + 1) continue;
      const _SpaceGroup *sg = tableSetting(number, k + 1);
      if (!sg) continue;  // a table without that setting
      spgNumber_ = number;
      setting_ = k + 1;
      CopyName(spgName_, sizeof spgName_, sg->name_);
      latticeId_ = getBravaisLatticeID();
      return number;
    }
  }
  return 0;
}

int UnitCell::setSpgNameStandard(const char *name) {
  // Copied first: `name` may be spgName_, which the first call rewrites.
  const std::string text(name ? name : "");
  const int r = setStandardName(text.c_str(), 1);
  if (!HasTwoOrigins(spgNumber_)) return r;
  // The table lists the two origin choices of these numbers side by side:
  // the next setting is origin choice 2.
  setting_ = setting_ + 1;
  return setStandardName(text.c_str(), setting_);
}

int UnitCell::getSpgNumberFromName(const char *name) {
  const std::string s = CleanSpgName(name);
  if (!CouldBeMagneticSymbol(s.c_str())) {
    const auto named = spaceGroup.OrdinaryNamed(s.c_str());
    return named.empty() ? -1 : named.front().first;
  }
  for (int number = 1; number <= 230; number++) {
    const ObjVector<_SpaceGroup> &list = spaceGroup[number - 1];
    for (unsigned long j = 0; j < list.size(); j++)
      if (s == list[j]->name_) return number;
  }
  return -1;
}

const char *UnitCell::getSpgrOldName() const {
  if (!std::strchr(spgName_, 'e') || isMagnetic()) return spgName_;
  for (int g = 0; g < 5; g++)
    if (spgNumber_ == kOldSymbolGroup[g] && setting_ >= 1 && setting_ <= kOldSymbolCount[g])
      return spgro_itI[g][setting_ - 1];
  return spgName_;
}

int UnitCell::getPattersonSymmetry(char *out) const {
  const int n = spgNumber_;
  const char *laue;
  if (n <= 2)
    laue = "-1";
  else if (n <= 15)
    laue = "2/m";
  else if (n <= 74)
    laue = "m m m";
  else if (n <= 88)
    laue = "4/m";
  else if (n <= 142)
    laue = "4/m m m";
  else if (n <= 148)
    laue = "-3";
  else if (n <= 167) {
    // Trigonal Laue class -3m: the symbol's last part tells which of the
    // two orientations on hexagonal axes ('P 3 m 1' or 'P 3 1 m').
    const size_t len = std::strlen(spgName_);
    if (spgName_[0] == 'R')
      laue = "-3 m";
    else if (len > 0 && spgName_[len - 1] == '1')
      laue = "-3 m 1";
    else
      laue = "-3 1 m";
  } else if (n <= 176)
    laue = "6/m";
  else if (n <= 194)
    laue = "6/m m m";
  else if (n <= 206)
    laue = "m -3";
  else
    laue = "m -3 m";
  return std::sprintf(out, "%c %s", spgName_[0], laue);
}

// ---------------------------------------------------------------- operator text
const double UnitCell::Po[5][3][3] = {
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  // b a -c
    {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},   // c a b
    {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},  // -c b a
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   // b c a
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},  // a -c b
};

void UnitCell::convertXYZ2Matrix_Q4(const char *text, MatrixD &M) {
  SymOpText::SetFromString(M, text, SymOpText::kXYZQ, 3, false);
}

void UnitCell::convertABC2Matrix_P4(const char *text, MatrixD &M) {
  Matrix4D L;
  SymOpText::SetFromString(L, text, SymOpText::kABCQ, 3, false);
  // Row i of L gives the i-th new basis vector; it becomes column i of M.
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) M(i, j) = L(j, i);
    M(i, 3) = L(i, 3);
  }
  M(3, 3) = L(3, 3);
}

// The name lists have four entries: a rotation alone (three columns) prints
// without a constant, a fifth column would have no name.
void UnitCell::convertMatrix2String_xyz(const MatrixD &M, std::string &out) {
  NX_ASSERT_AT(M.Dim(0) >= 3 && M.Dim(1) <= 4, "include/core/model/UnitCell");
  SymOpText::Convert2String(M, 3, out, SymOpText::kXYZ, ", ", 1.0);
}

void UnitCell::convertMatrix2String_xxx(const MatrixD &M, std::string &out) {
  NX_ASSERT_AT(M.Dim(0) >= 3 && M.Dim(1) <= 4, "include/core/model/UnitCell");
  SymOpText::Convert2String(M, 3, out, SymOpText::kX123, " ", 1.0);
}

void UnitCell::convertMatrix2String_mxmymz(const MatrixD &M, std::string &out) const {
  convertMatrix2String_xyz(M, out);
  if (!isMagnetic()) return;
  char buf[64];
  std::snprintf(buf, sizeof buf, ", %+g;  ", M(3, 3));
  out += buf;
  // A moment is an axial vector: it turns with the rotation part, times the
  // determinant (an inversion leaves it alone), times the time-reversal sign
  // in the corner; the determinant of the whole matrix is that product.
  const double d = M.Determinant();
  std::string moment;
  SymOpText::Convert2String(M, 3, moment, SymOpText::kMxMyMz, ", ", d);
  out += moment;
}
