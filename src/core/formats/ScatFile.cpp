#include "core/formats/ScatFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/formats/SmallFormats.h"
#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/model/ElementSymbols.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "core/util/TextSource.h"
#include "core/util/Units.h"
#include "core/util/TextScanner.h"

namespace {

const size_t kLineSize = 80;  // longer lines are cut

// The scene code of a molecule read from an f01 file without its box.
const int kMoleculeFormatCode = 19;

struct Box {
  double edge[3];
  double centre[3];
};

// Reads the box of C04D (bohr, returned in angstrom): a line that is not
// used, the three edges, the centre. 0 when read, -1 when it gives no
// usable box.
int ReadBox(FILE *file, Box &box) {
  TextScanner s(file);
  if (!s.SkipLine()) return -1;
  double v[6];
  for (double &x : v)
    if (!s.Number(x) || !std::isfinite(x)) return -1;
  for (int k = 0; k < 3; k++) {
    box.edge[k] = v[k] * units::kBohr;
    box.centre[k] = v[3 + k] * units::kBohr;
    // A box without extent would give no fractional coordinates.
    if (!(box.edge[k] > 0.0) || !std::isfinite(box.edge[k])) return -1;
  }
  return 0;
}

std::string FolderOf(const std::string &path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The unit flag of the "Unit" line: the integer it begins with, 0 when it
// does not begin with one.
int UnitFlag(const std::string &line) {
  std::string word[1];
  long flag = 0;
  if (structtext::SplitWords(line.c_str(), word, 1) < 1 || !ReadIntegerWord(word[0].data(), word[0].size(), flag))
    return 0;
  return flag == 1 ? 1 : 0;
}

}  // namespace

int readSCATstream(FILE *file, const std::string &path, Scene &scene) {
  Crystal &phase = structtext::PhaseAt(scene, 0);
  Box box{};
  bool molecule = phase.cell_.latticeId_ == -1;
  if (!molecule) {
    // 1 when the box file cannot be opened.
    const int boxResult =
        ReadFromPath(FolderOf(path) + "C04D", 1, [&](FILE *boxFile) { return ReadBox(boxFile, box); });
    if (boxResult < 0) return -1;
    molecule = boxResult > 0;
  }
  if (molecule) {
    structtext::MarkMolecule(phase);
  } else {
    for (int k = 0; k < 3; k++) phase.cell_.cellParam_[k] = static_cast<float>(box.edge[k]);
  }

  TextScanner s(file);
  phase.title_ = "SCAT f01 file";
  std::string line;
  s.SkipLine();
  const unsigned long first = phase.sites_.size();
  long long made = 0;
  for (;;) {
    if (!s.Line(line, kLineSize)) return -1;
    if (!line.empty() && line[0] == '-') break;
    if (++made >= structtext::kMaxAtoms) {
      structtext::ReportTooManyAtoms(made);
      return -1;
    }
    // The atomic number, a second integer and x, y, z: decimal integers
    // ("010" is ten) and plain decimal numbers. Any other line is refused.
    long z = 0;
    float x[3] = {0, 0, 0};
    std::string words[5];
    const int count = structtext::SplitWords(line.c_str(), words, 5);
    for (int k = 0; k < 5; k++) {
      const std::string &w = k < count ? words[k] : words[0];
      const bool integer = k < 2;
      long i = 0;
      double v = 0.0;
      if (k < count && (integer ? ReadIntegerWord(w.data(), w.size(), i) && i > -1000000 && i < 1000000
                                : ReadNumberWord(w.data(), w.size(), v) && std::isfinite((float)v))) {
        if (k == 0) z = i;
        if (k >= 2) x[k - 2] = (float)v;
        continue;
      }
      if (k < count)
        IO::SetLineProblem(s.LastLineNumber(), "the atom line value \"%.40s\" is no plain decimal %s.", w.c_str(),
                           integer ? "integer" : "number");
      else
        IO::SetLineProblem(s.LastLineNumber(), "the atom line holds %d values, not an atomic number, an integer and "
                           "x, y and z.", count);
      return -1;
    }
    std::unique_ptr<XSite> site(new XSite);
    site->SetSymbol(ElementSymbol((int)z));
    for (int k = 0; k < 3; k++) site->xyz_[k] = x[k];
    phase.sites_.add(site.release());
  }
  structtext::NumberLabels(phase.sites_, first, phase.sites_.size() - first);

  bool found = false;
  int flag = 0;
  while (!found && s.Line(line, kLineSize))
    if (line.find("Unit") != std::string::npos) {
      flag = UnitFlag(line);
      found = true;
    }
  if (!found) return -1;
  for (unsigned long i = first; i < phase.sites_.size(); i++) {
    XSite &site = *phase.sites_[i];
    for (int k = 0; k < 3; k++) {
      double v = site.xyz_[k];
      if (flag == 1) v *= units::kBohr;
      if (!molecule) v = (v - box.centre[k]) / box.edge[k] + 0.5;
      site.xyz_[k] = static_cast<float>(v);
    }
  }
  if (molecule) {
    scene.formatCode_ = kMoleculeFormatCode;
    BoxPointMolecule(phase);
  }
  return 0;
}

int readSCATfile(const std::string &path, Scene &scene) {
  return ReadFromPath(path, [&](FILE *file) { return readSCATstream(file, path, scene); });
}
