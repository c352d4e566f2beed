#include "core/formats/FeffRead.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/util/FileHandle.h"
#include "core/volume/TextScanner.h"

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

}  // namespace

int readFEFFfile(const std::string &path, Scene &scene) {
  Crystal &phase = structtext::PhaseAt(scene, 0);
  structtext::MarkMolecule(phase);
  int openError = 0;
  FileHandle f = structtext::OpenForReading(path, openError);
  if (!f) return openError;
  TextScanner s(f.get());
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
        std::unique_ptr<XSite> site(new XSite);
        for (int i = 0; i < 3; i++) site->xyz_[i] = (float)r[i];
        site->SetLabel(tag.c_str());
        std::string symbol = tag.substr(0, 2);
        if (symbol.size() == 2 && !std::isalpha(static_cast<unsigned char>(symbol[1]))) symbol.resize(1);
        site->SetSymbol(symbol.c_str());
        phase.sites_.add(site.release());
        any = true;
        continue;
      }
      inAtoms = false;  // a card or END ends the list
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
