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
  while (s.Line(line, 80)) {
    if (line.find("avec") != std::string::npos) {
      double m[3][3];
      bool ok = true;
      for (int j = 0; j < 3 && ok; j++) {
        double v[3];
        ok = s.Line(line, 80) && structtext::ScanNumbers(line.c_str(), v, 3) == 3;
        for (int i = 0; ok && i < 3; i++) m[i][j] = v[i] * units::kBohr;
      }
      if (ok && structtext::SetLatticeColumns(phase.cell_, m)) lattice = true;
      if (!ok) break;
    } else if (line.find("spfname") != std::string::npos) {
      const std::string name = SpeciesName(line);
      double count[1];
      if (!s.Line(line, 80) || structtext::ScanNumbers(line.c_str(), count, 1) != 1) break;
      if (count[0] < 0) break;
      // Every atom takes a line of three numbers.
      const long long left = s.Remaining();
      if (left >= 0 && count[0] > (double)(left / 6 + 1)) return -1;
      const long long n = (long long)count[0];
      for (long long a = 0; a < n; a++) {
        double v[3];
        if (!s.Line(line, 80) || structtext::ScanNumbers(line.c_str(), v, 3) != 3) break;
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
