#include "core/formats/DlpolyConfig.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/formats/CellAtoms.h"
#include "core/formats/ElementFromLabel.h"
#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/model/XAtom.h"
#include "core/scene/Scene.h"
#include "core/util/FileHandle.h"
#include "core/util/IO.h"
#include "core/util/TextSource.h"
#include "core/util/TextScanner.h"
#include "core/util/KeptDigits.h"
#include "core/util/Utf8.h"

int readCONFIGstream(FILE *file, Scene &scene) {
  TextScanner s(file);
  Crystal &phase = structtext::PhaseAt(scene, 0);
  std::string line;
  if (!s.Line(line)) return -1;
  phase.title_ = line;
  if (!s.Line(line, 80)) {
    IO::SetReadProblem("It ends before its line of keys.");
    return -1;
  }
  // levcfg and imcon. What follows them differs between versions (the
  // number of atoms, or a time step and its length), so the atoms are
  // counted by their records.
  double keys[2] = {0, 3};
  const int nkeys = structtext::ScanNumbers(line.c_str(), keys, 2);
  // imcon may be left out, but a second word that is there is imcon.
  std::string words[2];
  if (nkeys < 1 || (nkeys < 2 && structtext::SplitWords(line.c_str(), words, 2) > 1)) {
    IO::SetLineProblem(2, "the line does not begin with the numbers of its record keys.");
    return -1;
  }
  // levcfg names the lines of a record (0 position, 1 also velocity, 2 also
  // force), imcon the boundary (0 to 7).
  if (keys[0] != std::floor(keys[0]) || keys[0] < 0 || keys[0] > 2 || keys[1] != std::floor(keys[1]) ||
      keys[1] < 0 || keys[1] > 7) {
    IO::SetLineProblem(2, "the record keys levcfg %g and imcon %g are not 0 to 2 and 0 to 7.", keys[0], keys[1]);
    return -1;
  }
  const int level = keys[0] < 1 ? 0 : keys[0] < 2 ? 1 : 2;
  const bool periodic = nkeys < 2 || keys[1] != 0;

  double toFrac[3][3], centre[3] = {0, 0, 0};
  if (periodic) {
    double m[3][3];
    long lines[3];
    for (int j = 0; j < 3; j++) {
      double v[3];
      const bool got = s.Line(line, 80);
      if (!got || structtext::ScanNumbers(line.c_str(), v, 3) != 3) {
        IO::SetLineProblem(got ? s.LastLineNumber() : 0, "it does not give three cell vectors of finite numbers.");
        return -1;
      }
      for (int i = 0; i < 3; i++) m[i][j] = v[i];
      lines[j] = s.LastLineNumber();
    }
    if (!structtext::LatticeVectorsUsable(m, lines)) return -1;
    if (!structtext::SetLatticeColumns(phase.cell_, m)) {
      IO::SetLineProblem(lines[2], "its cell vectors (lines %ld to %ld) span no cell.", lines[0], lines[2]);
      return -1;
    }
    structtext::Invert3(m, toFrac);
    const double half[3] = {0.5, 0.5, 0.5};
    structtext::MulVec3(m, half, centre);
  } else {
    structtext::MarkMolecule(phase);
  }

  for (;;) {
    if (!s.Line(line, 80)) break;
    std::string words[1];
    if (structtext::SplitWords(line.c_str(), words, 1) == 0) break;
    const std::string label = words[0].substr(0, 7);
    double r[3];
    // An atom's record is whole: its position line, and the velocity and
    // force lines its key asks for.
    const bool got = s.Line(line, 80);
    if (!got || structtext::ScanNumbers(line.c_str(), r, 3) != 3) {
      IO::SetLineProblem(got ? s.LastLineNumber() : 0,
                         "atom %lu (%s) does not have a line of three finite coordinates.", phase.sites_.size() + 1,
                         label.c_str());
      return -1;
    }
    std::unique_ptr<XSite> site(new XSite);
    for (int i = 0; i < 3; i++) r[i] += centre[i];
    double x[3] = {r[0], r[1], r[2]};
    if (periodic) structtext::MulVec3(toFrac, r, x);
    for (int i = 0; i < 3; i++) site->xyz_[i] = (float)x[i];
    site->SetLabel(label.c_str());
    // The several species of no known element this system writes (X1,
    // X2, ...) keep their own names.
    const char *placeholder = PlaceholderName(label.c_str());
    if (placeholder && placeholder[1] != 'X')
      site->SetSymbol(placeholder);
    else
      set_element_from_label(*site, label.c_str(), true);
    phase.sites_.add(site.release());
    // The velocity and force lines its key asks for, three numbers each.
    for (int k = 0; k < level; k++) {
      double w[3];
      const bool got = s.Line(line, 80);
      if (!got || structtext::ScanNumbers(line.c_str(), w, 3) != 3) {
        IO::SetLineProblem(got ? s.LastLineNumber() : 0,
                           "the record of atom %lu is cut short: its %s line does not have three finite numbers.",
                           phase.sites_.size(), k == 0 ? "velocity" : "force");
        return -1;
      }
    }
  }
  return 0;
}

int readCONFIGfile(const std::string &path, Scene &scene) {
  return ReadFromPath(path, [&](FILE *file) { return readCONFIGstream(file, scene); });
}

int exportCONFIGfile(const std::string &path, Scene &scene, int variant, int phaseNo) {
  if (phaseNo < 0 || (unsigned long)phaseNo >= scene.phases_.size()) return -1;
  const Crystal &P = *scene.phases_[(unsigned long)phaseNo];
  FileHandle f(std::fopen(path.c_str(), "w"));
  if (!f) return -3;
  FILE *out = f.get();
  double centre[3];
  for (int i = 0; i < 3; i++) centre[i] = 0.5 * (P.cell_.c2o_(i, 0) + P.cell_.c2o_(i, 1) + P.cell_.c2o_(i, 2));
  // Numbers with the digits the model holds (no "-0.000000000" of a
  // computed zero, no digits of a float's binary form), the title cut
  // between two characters.
  auto z = [](double v, int decimals) { return StoredValue(v, decimals); };
  std::fprintf(out, "%s\n", Utf8Prefix(P.title_, 80).c_str());
  std::fprintf(out, "         0         3\n");
  structtext::WriteLatticeVectors(out, P);
  double lower[3];
  structtext::CellWindowLower(P, lower);
  int number = 0;
  // A position that sites share is written once, as one species.
  structtext::SharedPositions shared;
  structtext::ForEachAtomIn(scene, P, shared, [&](const XAtom &atom, const XSite &site, const double fr[3]) {
    if (variant != 0 && (!(atom.flags_ & XAtom::SHOWN) || site.occupancy_ == 0.0f)) return;
    for (int k = 0; k < 3; k++) {
      const double d = fr[k] - lower[k];
      if (!(d >= -1e-4 && d < 0.9999)) return;
    }
    // The position in P's frame, from the cell centre.
    double r[3];
    for (int i = 0; i < 3; i++)
      r[i] = P.cell_.c2o_(i, 0) * fr[0] + P.cell_.c2o_(i, 1) * fr[1] + P.cell_.c2o_(i, 2) * fr[2] - centre[i];
    std::fprintf(out, "%-13.7s %d\n", site.symbol_, ++number);
    std::fprintf(out, "%16.9f    %16.9f    %16.9f\n", z(r[0], 9), z(r[1], 9), z(r[2], 9));
  });
  shared.Report("CONFIG");
  const bool failed = std::ferror(out) != 0;
  return std::fclose(f.release()) != 0 || failed ? -3 : 0;
}
