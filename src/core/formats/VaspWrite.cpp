#include "core/formats/VaspWrite.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/formats/CellAtoms.h"
#include "core/formats/ShortLabels.h"
#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/model/Element.h"
#include "core/model/IsoNotGiven.h"
#include "core/scene/Scene.h"
#include "core/util/KeptDigits.h"
#include "core/util/Utf8.h"

void exportVASPfile(FILE *out, Scene &scene, int variant, int phaseNo, bool longLines) {
  if (!out || phaseNo < 0 || (unsigned long)phaseNo >= scene.phases_.size()) return;
  const Crystal &P = *scene.phases_[(unsigned long)phaseNo];
  // Numbers with the digits the model holds (no "-0.000000000" of a
  // computed zero, no digits of a float's binary form), the title and
  // labels cut between two characters.
  auto z = [](double v, int decimals) { return StoredValue(v, decimals); };
  std::fprintf(out, "%s\n", Utf8Prefix(P.title_, 80).c_str());
  std::fprintf(out, "1.0\n");
  structtext::WriteLatticeVectors(out, P);

  double lower[3];
  structtext::CellWindowLower(P, lower);
  // The atoms in the cell, with their fractional coordinates in P, grouped
  // by atom type in the order met.
  // A position that sites share is written once, as one species.
  struct Entry {
    const XSite *site;
    double f[3];
  };
  const unsigned long types = scene.atomTypes_.size();
  std::vector<std::vector<Entry>> byType(types);
  structtext::SharedPositions shared;
  structtext::ForEachAtomIn(scene, P, shared, [&](const XAtom &, const XSite &site, const double f[3]) {
    const int type = site.atomType_;
    if (type < 0 || (unsigned long)type >= types) return;
    for (int k = 0; k < 3; k++) {
      const double d = f[k] - lower[k];
      if (!(d > -1e-6 && d <= 0.999999)) return;
    }
    byType[(unsigned long)type].push_back(Entry{&site, {f[0], f[1], f[2]}});
  });
  // Only the species the cell holds: a count of 0 names no atom, and
  // readers take it for a broken file.
  for (unsigned long t = 0; t < types; t++)
    if (!byType[t].empty()) std::fprintf(out, "%5s", scene.atomTypes_[t]->symbol_);
  std::fprintf(out, "\n");
  for (unsigned long t = 0; t < types; t++)
    if (!byType[t].empty()) std::fprintf(out, "%5d", (int)byType[t].size());
  std::fprintf(out, "\n");
  // The long lines are read word by word: a label is one word of at most
  // seven bytes there.
  std::vector<unsigned long> renamed;
  const std::vector<std::string> words =
      longLines ? OneWordSiteLabels(P.sites_, 7, &renamed) : std::vector<std::string>();
  std::unordered_map<const XSite *, unsigned long> siteIndex;
  for (unsigned long i = 0; longLines && i < P.sites_.size(); i++) siteIndex[P.sites_[i]] = i;
  const bool direct = variant == -1 || variant == 0;
  std::fprintf(out, direct ? "Direct\n" : "Cartesian\n");
  for (unsigned long t = 0; t < types; t++)
    for (const Entry &e : byType[t]) {
      double x[3] = {e.f[0], e.f[1], e.f[2]};
      // Cartesian positions in the frame of the lattice vectors written.
      if (!direct)
        for (int i = 0; i < 3; i++)
          x[i] = P.cell_.c2o_(i, 0) * e.f[0] + P.cell_.c2o_(i, 1) * e.f[1] + P.cell_.c2o_(i, 2) * e.f[2];
      for (double &v : x) v = z(v, 9);
      const XSite &site = *e.site;
      if (variant == -1) {
        std::fprintf(out, "%16.9f    %16.9f    %16.9f  %.3s OC_%.5f\n", x[0], x[1], x[2],
                     scene.atomTypes_[t]->symbol_, z(site.occupancy_, 5));
      } else if (longLines) {
        // The line cannot say "unknown": a site with an anisotropic value
        // given as unknown is written isotropic (six zeros).
        float u[6] = {0, 0, 0, 0, 0, 0};
        if (!AnyAnisoValueNotGiven(site)) std::copy(site.aniso_, site.aniso_ + 6, u);
        std::fprintf(out, "%16.9f    %16.9f    %16.9f  %s %9.5f %9.5f %9.5f %9.5f %9.5f %9.5f %9.5f %9.5f\n",
                     x[0], x[1], x[2], words[siteIndex[&site]].c_str(), z(site.occupancy_, 5),
                     z(site.isoDisp_, 5), z(u[0], 5), z(u[1], 5), z(u[2], 5), z(u[3], 5), z(u[4], 5), z(u[5], 5));
      } else {
        std::fprintf(out, "%16.9f    %16.9f    %16.9f\n", x[0], x[1], x[2]);
      }
    }
  shared.Report("POSCAR");
  if (longLines) ReportRenamedLabels("P1", P.sites_, words, renamed);
}
