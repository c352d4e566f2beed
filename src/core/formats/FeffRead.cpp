#include "core/formats/FeffRead.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/formats/ElementFromLabel.h"
#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/util/FileHandle.h"
#include "core/util/IO.h"
#include "core/util/TextSource.h"
#include "core/util/TextScanner.h"

namespace {

// Blank lines and comments ("*" first) carry nothing.
bool IsComment(const std::string &line) {
  for (char c : line) {
    if (c == ' ' || c == '\t') continue;
    return c == '*';
  }
  return true;
}

// An atom line: x, y, z, the potential index and the tag.
bool AtomLine(const std::string &line, double *r, std::string &tag) {
  double v[4];
  if (structtext::ScanNumbers(line.c_str(), v, 4) != 4) return false;
  std::string words[5];
  if (structtext::SplitWords(line.c_str(), words, 5) < 5) return false;
  // The potential index is a small whole number.
  if (std::fabs(v[3]) > 1000.0 || std::floor(v[3]) != v[3]) return false;
  for (int i = 0; i < 3; i++) r[i] = v[i];
  tag = words[4].substr(0, 6);
  return true;
}

// A line whose first word is a card name (a letter, then letters, digits
// or "_") ends the atom list; a line that begins otherwise, or with a word
// that reads as a number ("nan", "inf"), is an atom.
bool CardLine(const std::string &line) {
  std::string words[1];
  if (structtext::SplitWords(line.c_str(), words, 1) == 0) return false;
  const std::string &w = words[0];
  if (!std::isalpha(static_cast<unsigned char>(w[0]))) return false;
  // "inf", "infinity" and "nan" in any case, which the C conversions read.
  if (strcasecmp(w.c_str(), "inf") == 0 || strcasecmp(w.c_str(), "infinity") == 0 ||
      strcasecmp(w.c_str(), "nan") == 0)
    return false;
  for (char c : w)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// A line of the atom list whose first word is text but whose next words
// are those of an atom (two coordinates, the potential index and a tag):
// an atom whose x is damaged ("abc"), no card.
bool DamagedAtomLine(const std::string &line) {
  std::string words[5];
  if (structtext::SplitWords(line.c_str(), words, 5) < 5) return false;
  for (int k = 1; k < 4; k++)
    if (!IsNumberWord(words[k].data(), words[k].size())) return false;
  return !IsNumberWord(words[4].data(), words[4].size());
}

}  // namespace

int readFEFFstream(FILE *file, Scene &scene) {
  Crystal &phase = structtext::PhaseAt(scene, 0);
  structtext::MarkMolecule(phase);
  TextScanner s(file);
  std::string line;
  bool inAtoms = false;
  bool any = false;
  while (s.Line(line, 120)) {
    if (IsComment(line)) continue;
    std::string words[1];
    structtext::SplitWords(line.c_str(), words, 1);
    const std::string key = words[0].substr(0, 9);
    if (inAtoms) {
      double r[3];
      std::string tag;
      if (AtomLine(line, r, tag)) {
        // The tag names the element (Fe, Fe1, O_2).
        char symbol[3];
        if (!ElementOfSpecies(tag.c_str(), symbol)) {
          IO::SetLineProblem(s.LastLineNumber(), "the atom's tag %s names no element.", tag.c_str());
          return -1;
        }
        std::unique_ptr<XSite> site(new XSite);
        for (int i = 0; i < 3; i++) site->xyz_[i] = (float)r[i];
        site->SetLabel(tag.c_str());
        site->SetSymbol(symbol);
        phase.sites_.add(site.release());
        any = true;
        continue;
      }
      // A card or END ends the list; any other line in it is a damaged
      // atom, and a list that went on silently without it would lose atoms.
      if (!CardLine(line) || DamagedAtomLine(line)) {
        IO::SetLineProblem(s.LastLineNumber(),
                           "the line in the ATOMS list is no atom (x, y, z, potential index, tag):\n%.80s",
                           line.c_str());
        return -1;
      }
      inAtoms = false;
    }
    if (strcasecmp(key.c_str(), "TITLE") == 0) {
      size_t p = line.find_first_not_of(" \t");
      p += 5;
      p = line.find_first_not_of(" \t", p);
      phase.title_ = p == std::string::npos ? std::string() : line.substr(p);
    } else if (strcasecmp(key.c_str(), "ATOMS") == 0) {
      inAtoms = true;
    }
  }
  return any ? 0 : -1;
}

int readFEFFfile(const std::string &path, Scene &scene) {
  return ReadFromPath(path, [&](FILE *file) { return readFEFFstream(file, scene); });
}
