// The PDB writer: HETATM records of the atoms built, with the cell of a
// crystal and the CONECT records of a molecule's bonds.
#include "core/formats/PdbFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/Vec3.h"
#include "core/formats/ElementFromLabel.h"
#include "core/formats/ShortLabels.h"
#include "core/formats/StructureText.h"
#include "core/model/Bond.h"
#include "core/model/Crystal.h"
#include "core/model/IsoNotGiven.h"
#include "core/model/XAtom.h"
#include "core/model/XSite.h"
#include "core/scene/Scene.h"
#include "core/util/FileHandle.h"
#include "core/util/KeptDigits.h"
#include "core/util/Utf8.h"

namespace {

// A number in six columns: two decimals, fewer when it is too large for
// them, at most 999999 in size.
void SixColumns(double v, char out[16]) {
  if (!std::isfinite(v)) v = 0.0;
  v = std::fmax(-99999.0, std::fmin(999999.0, v));
  for (int decimals = 2; decimals >= 0; decimals--) {
    std::snprintf(out, 16, "%6.*f", decimals, StoredValue(v, decimals));
    if (std::strlen(out) <= 6) return;
  }
}

}  // namespace

int exportPDBfile(const std::string &path, Scene &scene) {
  if (scene.phases_.empty()) return -1;
  const Crystal &phase = *scene.phases_[0];
  FileHandle f(std::fopen(path.c_str(), "w"));
  if (!f) return -3;
  FILE *out = f.get();
  std::fprintf(out, "COMPND    %s\n", phase.title_.c_str());
  std::fprintf(out, "COMPND   1Created by NORIX\n");
  // A crystal is written as the atoms of one cell in P 1, with its cell
  // (CRYST1) and the matrix from the Cartesian frame of the coordinates to
  // fractions of it (SCALE): the atoms drawn on the far faces and beyond
  // the cell repeat those in it, which a reader would take as atoms of
  // their own.
  const bool crystal = phase.cell_.latticeId_ >= 0;
  double lower[3] = {0, 0, 0};
  std::vector<unsigned long> written;
  if (crystal) {
    const float *p = phase.cell_.cellParam_;
    // Numbers with the digits the model holds, and no "-0.000000" of a
    // matrix entry computed as a tiny negative number.
    std::fprintf(out, "CRYST1%9.3f%9.3f%9.3f%7.2f%7.2f%7.2f %-11s%4d\n", StoredValue(p[0], 3), StoredValue(p[1], 3),
                 StoredValue(p[2], 3), StoredValue(p[3], 2), StoredValue(p[4], 2), StoredValue(p[5], 2), "P 1", 1);
    for (int i = 0; i < 3; i++)
      std::fprintf(out, "SCALE%d    %10.6f%10.6f%10.6f     %10.5f\n", i + 1, StoredValue(phase.cell_.o2c_(i, 0), 6),
                   StoredValue(phase.cell_.o2c_(i, 1), 6), StoredValue(phase.cell_.o2c_(i, 2), 6), 0.0);
    structtext::CellWindowLower(phase, lower);
  }
  for (unsigned long a = 0; a < phase.atoms_.size(); a++) {
    if (crystal) {
      double fr[3];
      structtext::AtomFractional(phase, *phase.atoms_[a], fr);
      bool inside = true;
      for (int k = 0; k < 3; k++) {
        const double d = fr[k] - lower[k];
        if (!(d > -1e-6 && d <= 0.999999)) inside = false;
      }
      if (!inside) continue;
    }
    written.push_back(a);
  }
  const unsigned long nAtoms = written.size();
  std::vector<unsigned long> renamed;
  // The name field holds four bytes, and readers take its first word.
  const std::vector<std::string> names = OneWordSiteLabels(phase.sites_, 4, &renamed);
  for (unsigned long w = 0; w < nAtoms; w++) {
    const XAtom &atom = *phase.atoms_[written[w]];
    const bool known = atom.site_ >= 0 && static_cast<unsigned long>(atom.site_) < phase.sites_.size();
    static XSite blank;
    const XSite &site = known ? *phase.sites_[static_cast<unsigned long>(atom.site_)] : blank;
    double fr[3], r[3];
    structtext::AtomFractional(phase, atom, fr);
    for (int i = 0; i < 3; i++)
      r[i] = phase.cell_.c2o_(i, 0) * fr[0] + phase.cell_.c2o_(i, 1) * fr[1] + phase.cell_.c2o_(i, 2) * fr[2];
    // The serial field holds five digits; beyond 99999 atoms it wraps, so
    // that the columns after it stay in place.
    // Occupancy and B keep their six columns (fewer decimals for large
    // values), so that the element stays in columns 77 and 78.
    char occ[16], b[16];
    SixColumns(site.occupancy_, occ);
    // The column holds B: a phase that keeps U gives 8 pi^2 U.
    SixColumns(phase.isoIsB_ ? site.isoDisp_ : site.isoDisp_ * kEightPiSquared, b);
    // The name filled with blanks to four bytes, so that the
    // columns after it stay in place. A species of no known element is
    // written as the name readers take for one (X, or its own X1, X2, ...).
    const std::string name = known ? names[static_cast<unsigned long>(atom.site_)] : Utf8Prefix(site.label_, 4);
    std::fprintf(out, "%6s%5lu %-4s%14c%8.3f%8.3f%8.3f%s%s%10c%2.2s\n", "HETATM", (w + 1) % 100000, name.c_str(),
                 ' ', StoredValue(r[0], 3), StoredValue(r[1], 3), StoredValue(r[2], 3), occ, b, ' ',
                 WrittenSpecies(site.symbol_));
  }

  // Partners of every atom in bond-list order, gathered in one pass. A
  // crystal's bonds run across the faces of its cell, which CONECT records
  // cannot say (and readers of a file with a cell leave them to their bond
  // search).
  std::vector<unsigned long> start(nAtoms + 1, 0);
  auto valid = [nAtoms, crystal](long i) { return !crystal && i >= 0 && static_cast<unsigned long>(i) < nAtoms; };
  for (unsigned long b = 0; b < phase.bonds_.size(); b++) {
    const Bond &bond = *phase.bonds_[b];
    if (!valid(bond.atom1_) || !valid(bond.atom2_)) continue;
    start[static_cast<unsigned long>(bond.atom1_) + 1]++;
    if (bond.atom2_ != bond.atom1_) start[static_cast<unsigned long>(bond.atom2_) + 1]++;
  }
  for (unsigned long a = 0; a < nAtoms; a++) start[a + 1] += start[a];
  std::vector<unsigned long> partner(start[nAtoms]);
  std::vector<unsigned long> fill(start.begin(), start.end() - 1);
  for (unsigned long b = 0; b < phase.bonds_.size(); b++) {
    const Bond &bond = *phase.bonds_[b];
    if (!valid(bond.atom1_) || !valid(bond.atom2_)) continue;
    const unsigned long a1 = static_cast<unsigned long>(bond.atom1_);
    const unsigned long a2 = static_cast<unsigned long>(bond.atom2_);
    partner[fill[a1]++] = a2;
    if (a2 != a1) partner[fill[a2]++] = a1;
  }
  // Thirteen partners a line, as many lines as an atom needs. Serials of
  // more than five digits get a blank before them, so that no two run
  // together.
  const unsigned long kPerLine = 13;
  auto serial = [out](unsigned long s) { std::fprintf(out, s > 99999 ? " %lu" : "%5lu", s); };
  for (unsigned long a = 0; a < nAtoms; a++) {
    for (unsigned long k = start[a]; k < start[a + 1]; k += kPerLine) {
      std::fprintf(out, "CONECT");
      serial(a + 1);
      const unsigned long end = std::min(start[a + 1], k + kPerLine);
      for (unsigned long j = k; j < end; j++) serial(partner[j] + 1);
      std::fprintf(out, "\n");
    }
  }
  std::fprintf(out, "END\n");
  ReportRenamedLabels("PDB", phase.sites_, names, renamed);
  const bool failed = std::ferror(out) != 0;
  return std::fclose(f.release()) != 0 || failed ? -3 : 0;
}
