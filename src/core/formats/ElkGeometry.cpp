#include "core/formats/ElkGeometry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/util/FileHandle.h"
#include "core/util/TextSource.h"
#include "core/util/Units.h"
#include "core/util/IO.h"
#include "core/util/NumberWords.h"
#include "core/util/TextScanner.h"

namespace {

// The species of a spfname line: up to two characters after the opening
// quote, stopping at a digit or one of + , - . / : ('Fe.in' gives Fe).
std::string SpeciesName(const std::string &line) {
  std::string name;
  if (line.empty() || line[0] != '\'') return name;
  for (size_t i = 1; i < line.size() && name.size() < 2; i++) {
    const char c = line[i];
    if (std::strchr("+,-./:'", c) || (c >= '0' && c <= '9') || c == ' ' || c == '\t') break;
    name.push_back(c);
  }
  return name;
}

}  // namespace

int readGEOMETRYOUTstream(FILE *file, Scene &scene) {
  TextScanner s(file);
  Crystal &phase = structtext::PhaseAt(scene, 0);
  bool lattice = false;
  std::string line;
  // A line that must hold numbers and does not (a damaged number, "0.5.1",
  // or a line cut short) is refused with its line, not passed over with
  // the atoms after it.
  auto bad = [&s](bool read, const char *what) {
    if (read)
      IO::SetLineProblem(s.LastLineNumber(), "%s", what);
    else
      IO::SetReadProblem("The file ends where %s", what);
    return -1;
  };
  // The file is read free-format, as list-directed input: blank lines
  // inside a block are passed over.
  auto dataLine = [&s, &line] {
    while (s.Line(line, 80))
      if (line.find_first_not_of(" \t\r") != std::string::npos) return true;
    return false;
  };
  while (s.Line(line, 80)) {
    if (line.find("avec") != std::string::npos) {
      double m[3][3];
      long lines[3];
      for (int j = 0; j < 3; j++) {
        double v[3];
        const bool read = dataLine();
        if (!read || structtext::ScanNumbers(line.c_str(), v, 3) != 3)
          return bad(read, "a lattice vector of three numbers belongs.");
        for (int i = 0; i < 3; i++) m[i][j] = v[i] * units::kBohr;
        lines[j] = s.LastLineNumber();
      }
      if (!structtext::LatticeVectorsUsable(m, lines)) return -1;
      if (structtext::SetLatticeColumns(phase.cell_, m)) lattice = true;
    } else if (line.find("spfname") != std::string::npos) {
      const std::string name = SpeciesName(line);
      std::string word[1];
      long n = 0;
      const bool read = dataLine();
      if (!read || structtext::SplitWords(line.c_str(), word, 1) != 1 ||
          !ReadIntegerWord(word[0].data(), word[0].size(), n) || word[0][0] == '-')
        return bad(read, "the number of the species' atoms belongs.");
      // Every atom takes a line of three numbers.
      const long long left = s.Remaining();
      if (left >= 0 && n > left / 6 + 1) return -1;
      for (long a = 0; a < n; a++) {
        double v[3];
        const bool got = dataLine();
        if (!got || structtext::ScanNumbers(line.c_str(), v, 3) != 3)
          return bad(got, "an atom's three fractional coordinates belong.");
        XSite *site = new XSite;
        for (int i = 0; i < 3; i++) site->xyz_[i] = (float)v[i];
        site->SetSymbol(name.c_str());
        site->SetLabel(name.c_str());
        phase.sites_.add(site);
      }
    }
  }
  return lattice || !phase.sites_.empty() ? 0 : -1;
}

int readGEOMETRYOUTfile(const std::string &path, Scene &scene) {
  return ReadFromPath(path, [&](FILE *file) { return readGEOMETRYOUTstream(file, scene); });
}
