#include "core/formats/ShelxWrite.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/SymOpText.h"
#include "core/formats/AtomTypeList.h"
#include "core/model/Crystal.h"
#include "core/model/SiteSymmetry.h"
#include "core/scene/Scene.h"
#include "core/util/AtomicWrite.h"

namespace {

const char kLatticeLetters[] = "PIRFABC";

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
  const double isoFactor = phase.isoIsB_ ? 1.0 / (8.0 * M_PI * M_PI) : 1.0;
  double anisoFactor[6] = {1, 1, 1, 1, 1, 1};
  if (phase.anisoKind_ == 1) {
    cell.SetC2Ortho(cell.cellParam_);
    double c[6];
    cell.get_U_Beta_trans_coefficients(c);
    for (int k = 0; k < 6; k++) anisoFactor[k] = c[k] != 0.0 ? 1.0 / c[k] : 0.0;
  }

  std::fprintf(f, "TITL %s\n", phase.title_.c_str());
  const float *p = cell.cellParam_, *e = cell.cellEsd_;
  std::fprintf(f, "CELL 0.71075 %f %f %f %f %f %f\n", p[0], p[1], p[2], p[3], p[4], p[5]);
  std::fprintf(f, "ZERR 1 %f %f %f %f %f %f\n", e[0], e[1], e[2], e[3], e[4], e[5]);

  // A symmetry that matches no table setting has no lattice letter of its
  // own ("Custom"): it is written as a primitive lattice without inversion,
  // every operator as a card.
  const bool custom = cell.latticeId_ == 0 || !std::strchr(kLatticeLetters, cell.spgName_[0]) ||
                      cell.spgName_[0] == '\0';
  const bool centro = !custom && cell.centro_;
  const int latticePoints = custom || cell.latticePoints_ < 1 ? 1 : cell.latticePoints_;
  const int latt = custom ? 1 : static_cast<int>(std::strchr(kLatticeLetters, cell.spgName_[0]) -
                                                 kLatticeLetters) + 1;
  std::fprintf(f, centro ? "LATT %d\n" : "LATT -%d\n", latt);
  const unsigned long c = centro ? 1 : 0;
  const unsigned long block = cell.ops_.size() / static_cast<unsigned long>(latticePoints);
  for (unsigned long i = c + 1; i < block; i += c + 1) {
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

  const double nOps = cell.ops_.empty() ? 1.0 : static_cast<double>(cell.ops_.size());
  std::unordered_map<std::string, int> seen;
  for (unsigned long i = 0; i < phase.sites_.size(); i++) {
    const XSite &s = *phase.sites_[i];
    // A label that earlier sites carry gets their number appended.
    std::string label = s.label_;
    const int earlier = seen[label]++;
    if (earlier > 0) label += std::to_string(earlier);
    std::fprintf(f, "%-6s%d %11.6f %11.6f %11.6f    1%.5f", label.c_str(), types[i] + 1, s.xyz_[0],
                 s.xyz_[1], s.xyz_[2], mult[i] * s.occupancy_ / nOps);
    bool aniso = phase.anisoPresent_ != 0;
    if (aniso) {
      aniso = false;
      for (float a : s.aniso_) aniso = aniso || a != 0.0f;
    }
    if (!aniso) {
      std::fprintf(f, " %10.5f\n", s.isoDisp_ * isoFactor);
    } else {
      const float *a = s.aniso_;
      const double *k = anisoFactor;
      std::fprintf(f, " %10.5f %10.5f =\n      %10.5f %10.5f %10.5f %10.5f\n", a[0] * k[0],
                   a[1] * k[1], a[2] * k[2], a[5] * k[5], a[4] * k[4], a[3] * k[3]);
    }
  }
  std::fprintf(f, "HKLF 4\n");
  return out.Commit() ? 0 : -1;
}
