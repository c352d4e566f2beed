#include "core/formats/ShelxWrite.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/Vec3.h"
#include "base/SymOpText.h"
#include "core/formats/AtomTypeList.h"
#include "core/formats/ShelxLattice.h"
#include "core/formats/ShortLabels.h"
#include "core/model/Crystal.h"
#include "core/model/IsoNotGiven.h"
#include "core/model/LatticeCentring.h"
#include "core/model/SiteSymmetry.h"
#include "core/scene/Scene.h"
#include "core/util/AtomicWrite.h"
#include "core/util/IO.h"
#include "core/util/KeptDigits.h"

namespace {

// An operator of the cell as rotation and translation, the translation
// taken into [0, 1).
struct SymOp {
  double r[3][3];
  double t[3];
};

double Fraction(double x) {
  double f = x - std::floor(x);
  if (f > 1.0 - 1e-6) f = 0.0;
  return f;
}

SymOp FromMatrix(const MatrixD &m) {
  SymOp o;
  const int last = m.Dim(1) - 1;
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) o.r[i][j] = m(i, j);
    o.t[i] = Fraction(m(i, last));
  }
  return o;
}

bool SameTranslation(const double a[3], const double b[3]) {
  for (int i = 0; i < 3; i++) {
    const double d = Fraction(a[i] - b[i]);
    if (d > 1e-6 && d < 1.0 - 1e-6) return false;
  }
  return true;
}

// sign * q.r == o.r
bool SameRotation(const SymOp &o, const SymOp &q, double sign) {
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++)
      if (std::fabs(o.r[i][j] - sign * q.r[i][j]) > 1e-6) return false;
  return true;
}

// The centring vectors of LATT type `latt` (1 to 7), the origin first.
std::vector<std::array<double, 3>> LatticeVectors(int latt) {
  std::vector<std::array<double, 3>> vectors = {{0, 0, 0}};
  const LatticeCentring *lattice = FindLatticeCentring(kShelxLatticeLetters[latt - 1]);
  for (int k = 0; lattice && k < lattice->count; k++)
    vectors.push_back({lattice->t[k][0], lattice->t[k][1], lattice->t[k][2]});
  return vectors;
}

// What the LATT and SYMM cards say of a list of operators: the lattice
// type, whether the inversion through the origin is among the operators
// (a positive LATT), and the operators that the cards must list, one per
// coset of the centring (and of the inversion), the identity left out.
struct ShelxSymmetry {
  int latt = 1;
  bool centro = false;
  std::vector<unsigned long> cards;  // indices into the operator list
};

ShelxSymmetry ShelxSymmetryOf(const ObjVector<MatrixD> &ops) {
  std::vector<SymOp> list;
  for (unsigned long i = 0; i < ops.size(); i++) list.push_back(FromMatrix(*ops[i]));
  static const SymOp kIdentity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};

  // The centring vectors are the translations of the operators without
  // rotation. The letter is taken from them, not from the group's name: an
  // R group on rhombohedral axes has no centring and is a primitive
  // lattice, and vectors that no letter has leave every operator a card.
  std::vector<std::array<double, 3>> found;
  for (const SymOp &o : list)
    if (SameRotation(o, kIdentity, 1.0)) found.push_back({o.t[0], o.t[1], o.t[2]});
  ShelxSymmetry out;
  std::vector<std::array<double, 3>> centrings = {{0, 0, 0}};
  for (int latt = 1; latt <= kShelxLatticeTypes; latt++) {
    const std::vector<std::array<double, 3>> type = LatticeVectors(latt);
    if (type.size() != found.size()) continue;
    bool all = true;
    for (const auto &c : type) {
      bool hit = false;
      for (const auto &f : found) hit = hit || SameTranslation(c.data(), f.data());
      all = all && hit;
    }
    if (all) {
      out.latt = latt;
      centrings = type;
      break;
    }
  }

  // A positive LATT adds -x, -y, -z to the operators: it is written only
  // when that very operator is there (an inversion centre off the origin
  // is written as the cards of its operators).
  for (const SymOp &o : list)
    for (const auto &c : centrings)
      out.centro = out.centro || (SameRotation(o, kIdentity, -1.0) && SameTranslation(o.t, c.data()));

  std::vector<SymOp> kept = {kIdentity};
  for (unsigned long i = 0; i < list.size(); i++) {
    const SymOp &o = list[i];
    bool known = false;
    for (const SymOp &q : kept) {
      for (const auto &c : centrings) {
        double t[3], u[3];
        for (int k = 0; k < 3; k++) {
          t[k] = q.t[k] + c[k];
          u[k] = -q.t[k] + c[k];
        }
        known = known || (SameRotation(o, q, 1.0) && SameTranslation(o.t, t)) ||
                (out.centro && SameRotation(o, q, -1.0) && SameTranslation(o.t, u));
      }
      if (known) break;
    }
    if (known) continue;
    kept.push_back(o);
    out.cards.push_back(i);
  }
  return out;
}

// Instruction names, which no atom may carry; the reader of these files
// tells a card by the instruction among its first four characters.
const char *const kInstructionNames[] = {
    "ABIN", "ACTA", "AFIX", "ANIS", "ANSC", "ANSR", "BASF", "BIND", "BLOC", "BOND", "BUMP",
    "CELL", "CGLS", "CHIV", "CONF", "CONN", "DAMP", "DANG", "DEFS", "DELU", "DFIX", "DISP",
    "EADP", "END",  "EQIV", "EXTI", "EXYZ", "FEND", "FLAT", "FMAP", "FRAG", "FREE", "FVAR",
    "GRID", "HFIX", "HKLF", "HTAB", "ISOR", "LATT", "LAUE", "LIST", "MERG", "MORE", "MOVE",
    "MPLA", "NCSY", "NEUT", "OMIT", "PART", "PLAN", "PRIG", "REM",  "RESI", "RIGU", "RTAB",
    "SADI", "SAME", "SFAC", "SHEL", "SIMU", "SIZE", "SPEC", "STIR", "SUMP", "SWAT", "SYMM",
    "TEMP", "TITL", "TWIN", "TWST", "UNIT", "WGHT", "WIGL", "WPDB", "XNPD", "ZERR"};

// What a refinement takes for a site without a displacement value.
const double kShelxDefaultU = 0.05;
// Sites without a value that the file and the message name one by one.
const size_t kNamedStandIns = 20;

// Whether a site is written with its anisotropic values: the phase has
// them and one of the site's six is not 0. A record cannot hold an
// unknown value: a site with one is written with its isotropic value.
bool HasAnisoValues(const Crystal &phase, const XSite &s) {
  if (phase.anisoPresent_ == 0 || AnyAnisoValueNotGiven(s)) return false;
  for (float a : s.aniso_)
    if (a != 0.0f) return true;
  return false;
}

// The site occupation factor, the part after the leading 1 that fixes it:
// multiplicity times occupancy over the operator count. Five decimals,
// and more where a reader that multiplies back by the operator count over
// the multiplicity (up to 192 for a site on the origin of F m -3 m) would
// otherwise miss the occupancy by more than 1e-7.
std::string SiteOccupationFactor(float occupancy, int multiplicity, double nOps) {
  const double sof = multiplicity * static_cast<double>(occupancy) / nOps;
  char buf[64];
  for (int decimals = 5;; decimals++) {
    std::snprintf(buf, sizeof buf, "%.*f", decimals, sof);
    const double back = std::strtod(buf, nullptr) * nOps / (multiplicity > 0 ? multiplicity : 1);
    if (decimals >= 12 || std::fabs(back - occupancy) <= 1e-7) break;
  }
  return buf;
}

// A lattice parameter or its uncertainty with the decimals it was given
// with: those its uncertainty gives it (every one of them counts, as in
// the CIF file: 103.97424 of s.u. 0.00003 is not 103.97420), else those it
// was read with, else the digits it holds (101.234 is not written
// 101.234001).
std::string CellNumber(float v, float su, int decimals) {
  if (su > 0.0f && std::isfinite(su) && std::isfinite(v)) {
    int digits = 0;
    const int p = getPrecision(su, digits, 9, true);
    if (digits > 0) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.*f", p, NoNegativeZero(v, p));
      return buf;
    }
  }
  return ValueText(v, 0.0, decimals, 0);
}

}  // namespace

int exportSHELXfile(const std::string &path, Scene &scene, int phaseIndex) {
  if (phaseIndex < 0 || static_cast<unsigned long>(phaseIndex) >= scene.phases_.size()) return -1;
  Crystal &phase = *scene.phases_[phaseIndex];
  // The operators of a phase whose group was named but never expanded are
  // made on a copy of its cell.
  UnitCell cell(phase.cell_);
  if (cell.ops_.empty()) cell.createSymmetryOP();

  AtomicWrite out(path);
  FILE *f = out.file();
  if (!f) return -1;

  // Factors that turn the phase's values into U: B / (8 pi^2), and beta by
  // the cell's coefficients.
  const double isoFactor = phase.isoIsB_ ? 1.0 / kEightPiSquared : 1.0;
  double anisoFactor[6] = {1, 1, 1, 1, 1, 1};
  if (phase.anisoKind_ == 1) {
    cell.UpdateMatrices();
    double c[6];
    cell.get_U_Beta_trans_coefficients(c);
    for (int k = 0; k < 6; k++) anisoFactor[k] = c[k] != 0.0 ? 1.0 / c[k] : 0.0;
  }

  std::fprintf(f, "TITL %s\n", phase.title_.c_str());
  const float *p = cell.cellParam_, *e = cell.cellEsd_;
  std::string cellCard = "CELL 0.71075", errorCard = "ZERR 1";
  for (int k = 0; k < 6; k++) {
    cellCard += " " + CellNumber(p[k], e[k], cell.cellDecimals_[k]);
    errorCard += " " + KeptDecimals(e[k], 0);
  }
  std::fprintf(f, "%s\n%s\n", cellCard.c_str(), errorCard.c_str());

  const double nOps = cell.ops_.empty() ? 1.0 : static_cast<double>(cell.ops_.size());
  // Atom names of at most four letters and digits, a letter first, none an
  // instruction; a label that earlier sites carry gets their number
  // appended (O1, O11, O12).
  ShortLabelRules rules;
  rules.firstSuffix = 1;
  rules.refused = kInstructionNames;
  rules.refusedCount = sizeof kInstructionNames / sizeof kInstructionNames[0];
  rules.inLeadingWord = true;
  std::vector<unsigned long> renamed;
  const std::vector<std::string> labels = ShortSiteLabels(phase.sites_, rules, &renamed);
  // A site whose file gave no isotropic value gets the value a refinement
  // starts from, U = 0.05, written out: readers other than the refinement
  // program want a number in every record. The file and a message say
  // which sites these are.
  std::vector<unsigned long> standIns;
  for (unsigned long i = 0; i < phase.sites_.size(); i++)
    if (!HasAnisoValues(phase, *phase.sites_[i]) && (phase.sites_[i]->flags_ & kSiteIsoNotGiven))
      standIns.push_back(i);
  // The first sites by name, and how many more there are.
  std::string standInList;
  for (size_t k = 0; k < standIns.size() && k < kNamedStandIns; k++) standInList += " " + labels[standIns[k]];
  if (standIns.size() > kNamedStandIns)
    standInList += " and " + std::to_string(standIns.size() - kNamedStandIns) + " more";
  if (!standIns.empty()) {
    // Records of at most 80 characters.
    std::string rem = "REM U = 0.05 stands for an unknown value:";
    size_t from = 0;
    while (from < standInList.size()) {
      size_t next = standInList.find(' ', from + 1);
      if (next == std::string::npos) next = standInList.size();
      const std::string word = standInList.substr(from, next - from);
      if (rem.size() + word.size() > 79 && rem != "REM") {
        std::fprintf(f, "%s\n", rem.c_str());
        rem = "REM";
      }
      rem += word;
      from = next;
    }
    std::fprintf(f, "%s\n", rem.c_str());
  }

  // The lattice type and the cards follow from the operators themselves.
  const ShelxSymmetry symmetry = ShelxSymmetryOf(cell.ops_);
  std::fprintf(f, symmetry.centro ? "LATT %d\n" : "LATT -%d\n", symmetry.latt);
  for (unsigned long i : symmetry.cards) {
    std::string text;
    SymOpText::Convert2String(*cell.ops_[i], 3, text, SymOpText::kXYZ, ", ", 1.0);
    std::fprintf(f, "SYMM   %s\n", text.c_str());
  }

  std::vector<std::string> symbols;
  const std::vector<int> types = SiteAtomTypes(scene, phase, symbols);
  // Site multiplicities: those of the last build, or from the operators
  // when the phase was never built.
  std::vector<int> mult(phase.sites_.size());
  for (unsigned long i = 0; i < phase.sites_.size(); i++) {
    const XSite &s = *phase.sites_[i];
    if (s.multiplicity_ > 0) {
      mult[i] = s.multiplicity_;
    } else {
      const double x[3] = {s.xyz_[0], s.xyz_[1], s.xyz_[2]};
      mult[i] = FindSiteSymmetry(cell.ops_, x).multiplicity();
    }
  }
  std::fprintf(f, "SFAC");
  for (const std::string &s : symbols) std::fprintf(f, " %s", s.c_str());
  std::fprintf(f, "\n");
  std::vector<double> unit(symbols.size(), 0.0);
  for (unsigned long i = 0; i < phase.sites_.size(); i++)
    unit[types[i]] += mult[i] * phase.sites_[i]->occupancy_;
  std::fprintf(f, "UNIT");
  for (double u : unit) std::fprintf(f, " %f", u);
  std::fprintf(f, "\n");

  std::fputs("SHEL 99999.000000 0.000000\nL.S. 5\nFMAP 2\nPLAN -10\nWPDB -2\nHTAB\nBOND $H\n"
             "CONF\nLIST 3\nTEMP 23.0\nACTA\nSIZE 0.10 0.10 0.10\nWGHT    0.1\n",
             f);

  // Numbers as the values they stand for: no "-0.000000" of a computed zero.
  auto z = [](double v, int decimals) { return StoredValue(v, decimals); };
  for (unsigned long i = 0; i < phase.sites_.size(); i++) {
    const XSite &s = *phase.sites_[i];
    std::fprintf(f, "%-6s%d %11.6f %11.6f %11.6f    1%s", labels[i].c_str(), types[i] + 1, z(s.xyz_[0], 6),
                 z(s.xyz_[1], 6), z(s.xyz_[2], 6), SiteOccupationFactor(s.occupancy_, mult[i], nOps).c_str());
    const bool aniso = HasAnisoValues(phase, s);
    if (!aniso && (s.flags_ & kSiteIsoNotGiven)) {
      std::fprintf(f, " %10.5f\n", kShelxDefaultU);
    } else if (!aniso) {
      std::fprintf(f, " %10.5f\n", z(s.isoDisp_ * isoFactor, 5));
    } else {
      const float *a = s.aniso_;
      const double *k = anisoFactor;
      std::fprintf(f, " %10.5f %10.5f =\n      %10.5f %10.5f %10.5f %10.5f\n", z(a[0] * k[0], 5),
                   z(a[1] * k[1], 5), z(a[2] * k[2], 5), z(a[5] * k[5], 5), z(a[4] * k[4], 5), z(a[3] * k[3], 5));
    }
  }
  std::fprintf(f, "HKLF 4\n");
  ReportRenamedLabels("SHELX", phase.sites_, labels, renamed);
  if (!standIns.empty()) {
    const std::string &list = standInList;
    IO::Printf("The file gave no displacement value for these sites; the SHELX file gives them "
               "U = 0.05 A^2, where a refinement starts:%s\n",
               list.c_str());
  }
  return out.Commit() ? 0 : -1;
}
