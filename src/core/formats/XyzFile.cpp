#include "core/formats/XyzFile.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/formats/CountedMoleculeFile.h"
#include "core/formats/ElementFromLabel.h"
#include "core/formats/SmallFormats.h"
#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/util/FileHandle.h"
#include "core/util/IO.h"
#include "core/util/KeptDigits.h"

namespace {

const size_t kLineSize = 90;  // longer lines are cut
const size_t kWordSize = 20;  // the element word keeps 19 characters

}  // namespace

int readXYZfile(const std::string &path, Scene &scene) {
  CountedMoleculeFile in(path, kLineSize);
  if (in.error()) return in.error();
  const long count = in.count();

  Crystal &phase = structtext::PhaseAt(scene, 0);
  structtext::MarkMolecule(phase);
  std::string line;
  if (!in.Line(line)) line.clear();
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  phase.title_ = line.empty() ? "XYZ file" : line;

  const unsigned long first = phase.sites_.size();
  if (!in.CountNamesAtoms()) return -1;
  for (long i = 0; i < count; i++) {
    // The count must be filled: a file that ends early was cut.
    if (!in.AtomLine(line, i)) return -1;
    const long lineNumber = i + 3;
    std::unique_ptr<XSite> site(new XSite);
    std::string word;
    double xyz[3];
    const int n = structtext::ScanWordNumbers(line.c_str(), word, kWordSize, xyz, 3);
    // Each coordinate is a word of its own and a plain decimal number
    // ("0.5abc" and "0x1p-1" are no coordinates).
    std::string elementWord;
    structtext::SplitWords(line.c_str(), &elementWord, 1);
    const size_t rest = line.find(elementWord) + elementWord.size();
    const std::vector<std::string> fields = SplitFields(line.substr(rest), " \t\r\n,");
    bool plain = fields.size() >= 3;
    for (size_t k = 0; k < 3 && k < fields.size(); k++)
      plain = plain && structtext::IsPlainNumber(fields[k].data(), fields[k].size());
    if (n < 3 || !plain) {
      IO::SetLineProblem(lineNumber, "atom %ld does not have three coordinates (finite numbers).", i + 1);
      return -1;
    }
    // An element symbol in any case, with or without a label part after it
    // ("C1", "Fe_pv"), or an atomic number (1 to 118).
    char symbol[3] = {0, 0, 0};
    const bool number = !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
    if (number && word.size() <= 3) {
      const char *s = structtext::SymbolOfAtomicNumber(std::atoi(word.c_str()));
      std::snprintf(symbol, sizeof symbol, "%.2s", s);
    }
    if (number ? !IsElementSymbol(symbol) : !ElementOfWord(word.c_str(), symbol)) {
      IO::SetLineProblem(lineNumber, "the element word \"%s\" of atom %ld names no element.", word.c_str(),
                         i + 1);
      return -1;
    }
    site->SetSymbol(symbol);
    for (int k = 0; k < n; k++) site->xyz_[k] = static_cast<float>(xyz[k]);
    phase.sites_.add(site.release());
  }
  // After the atoms the file ends, or the next frame of a trajectory starts
  // with its own count; any other line shows that the count on line 1
  // differs from the atom lines.
  long lineNumber = count + 2;
  while (in.Line(line)) {
    lineNumber++;
    const size_t b = line.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) continue;
    char *end;
    std::strtol(line.c_str() + b, &end, 10);
    if (end != line.c_str() + b && std::string(end).find_first_not_of(" \t\r\n") == std::string::npos) {
      IO::Printf("The XYZ file holds further frames after its first %ld atoms; the first frame was read.\n", count);
      break;
    }
    IO::SetLineProblem(lineNumber,
                       "the line after the %ld atoms that line 1 counts is no count of a further frame: the count "
                       "differs from the atom lines.\n%.80s",
                       count, line.c_str());
    return -1;
  }
  structtext::NumberLabels(phase.sites_, first, phase.sites_.size() - first);
  BoxPointMolecule(phase);
  return 0;
}

int exportXYZfile(const std::string &path, Scene &scene, int option) {
  if (scene.phases_.empty()) return -1;
  FileHandle f(std::fopen(path.c_str(), "w"));
  if (!f) return -3;
  FILE *out = f.get();
  const bool hideUnbonded = (scene.style_.flags_ & XStyle::HideNonBonding) != 0;
  // A position that sites share is written once, as one species.
  structtext::SharedPositions shared;
  // The site an atom of the phase is written as; null when it is not
  // written.
  auto siteOf = [&](const Crystal &phase, const XAtom &atom) -> const XSite * {
    if (atom.site_ < 0 || (unsigned long)atom.site_ >= phase.sites_.size()) return nullptr;
    const XSite *site = &shared.Pick(phase, atom.site_);
    if (option == 0) return site;
    if (!(atom.flags_ & XAtom::SHOWN) || site->occupancy_ == 0.0f) return nullptr;
    // Bond results are kept on the site that makes the atoms.
    if (hideUnbonded && (phase.sites_[(unsigned long)atom.site_]->flags_ & XSite::BOND_RESULT_1) &&
        !(atom.flags_ & XAtom::HAS_BOND))
      return nullptr;
    return site;
  };
  unsigned long written = 0;
  for (unsigned long p = 0; p < scene.phases_.size(); p++) {
    const Crystal &phase = *scene.phases_[p];
    for (unsigned long a = 0; a < phase.atoms_.size(); a++)
      if (siteOf(phase, *phase.atoms_[a])) written++;
  }
  std::fprintf(out, "%lu\n", written);
  std::fprintf(out, "%s\n", scene.phases_[0]->title_.c_str());
  for (unsigned long p = 0; p < scene.phases_.size(); p++) {
    const Crystal &phase = *scene.phases_[p];
    for (unsigned long a = 0; a < phase.atoms_.size(); a++) {
      const XAtom &atom = *phase.atoms_[a];
      const XSite *site = siteOf(phase, atom);
      if (!site) continue;
      std::fprintf(out, "%2s %11.6f %11.6f %11.6f\n", site->symbol_, NoNegativeZero(atom.xyz_[0], 6),
                   NoNegativeZero(atom.xyz_[1], 6), NoNegativeZero(atom.xyz_[2], 6));
    }
  }
  shared.Report("XYZ");
  const bool failed = std::ferror(out) != 0;
  return std::fclose(f.release()) != 0 || failed ? -3 : 0;
}
