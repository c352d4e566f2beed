#include "core/formats/XtlFile.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/formats/SpgSymbol.h"
#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/util/FileHandle.h"
#include "core/util/IO.h"
#include "core/util/TextSource.h"
#include "core/util/TextScanner.h"
#include "core/util/KeptDigits.h"
#include "core/util/Utf8.h"

namespace {

const size_t kLineSize = 90;  // longer lines are cut

bool Has(const std::string &line, const char *key) { return line.find(key) != std::string::npos; }

// The compact symbol after "SYMMETRY LABEL", all but its first character in
// lower case, into the cell's symbol; `word` keeps it as read.
void ReadSymbol(const char *text, UnitCell &cell, std::string &word) {
  char buf[kLineSize] = "";
  if (std::sscanf(text, "%89s", buf) != 1) return;
  for (char *p = buf + 1; *p; p++) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  word = buf;
  get_space_group_for_AMC(buf, cell.spgName_, sizeof cell.spgName_);
}

// Names the cell's group by `symbol`: the tables write monoclinic symbols
// in full, so a short one ("P 21/c") is tried on each unique axis, the one
// the cell angles point to first.
bool SettleSymbol(UnitCell &cell, const std::string &symbol) {
  for (const std::string &name : SpgSymbolCandidates(symbol.c_str(), cell.cellParam_ + 3))
    if (cell.setStandardName(name.c_str(), 1) >= 1) return true;
  return false;
}

}  // namespace

int readXTLstream(FILE *file, Scene &scene) {
  TextScanner s(file);
  Crystal &phase = structtext::PhaseAt(scene, 0);
  UnitCell &cell = phase.cell_;
  std::string line, word;
  while (s.Line(line, kLineSize)) {
    char first[11] = "";
    if (std::sscanf(line.c_str(), "%10s", first) == 1 && std::strcmp(first, "TITLE") == 0) {
      phase.title_ = line.size() > 5 ? line.substr(5) : std::string();
    } else if (Has(line, "CELL")) {
      if (!s.Line(line, kLineSize)) break;
      // The line holds the six values, each a plain decimal number.
      std::string words[6];
      const int count = structtext::SplitWords(line.c_str(), words, 6);
      for (int i = 0; i < 6; i++) {
        if (i < count && IsNumberWord(words[i].data(), words[i].size())) continue;
        if (i < count)
          IO::SetLineProblem(s.LastLineNumber(), "cell value %d \"%s\" is no plain decimal number.", i + 1,
                             words[i].c_str());
        else
          IO::SetLineProblem(s.LastLineNumber(), "the cell line holds %d values, not the six of a, b, c, "
                             "alpha, beta and gamma.", count);
        return -1;
      }
      float p[6];
      for (int i = 0; i < 6; i++) {
        double v = 0.0;
        ReadNumberWord(words[i].data(), words[i].size(), v);
        p[i] = static_cast<float>(v);
        if (!std::isfinite(p[i])) {
          IO::SetLineProblem(s.LastLineNumber(), "cell value %d %s is beyond the range of a float.", i + 1,
                             words[i].c_str());
          return -1;
        }
      }
      for (int i = 0; i < 6; i++) cell.cellParam_[i] = p[i];
    } else if (Has(line, "SYMMETRY NUMBER")) {
      // The number follows from the symbol.
    } else if (Has(line, "SYMMETRY LABEL")) {
      const size_t at = line.find("SYMMETRY LABEL") + 14;
      ReadSymbol(line.c_str() + at, cell, word);
    } else if (Has(line, "ATOMS")) {
      // The column heads; a file that leaves them out starts with its first
      // atom, which is read, not passed over.
      if (!s.Line(line, kLineSize)) break;
      std::string heads[4];
      bool pending = structtext::SplitWords(line.c_str(), heads, 4) == 4;
      for (int k = 1; k < 4 && pending; k++) pending = IsNumberWord(heads[k].data(), heads[k].size());
      while ((pending || s.Line(line, kLineSize)) && !Has(line, "EOF")) {
        pending = false;
        // Each line is a name and three coordinates (more columns may
        // follow); a blank line is passed over, any other line refused. The
        // name keeps six characters.
        std::string words[4];
        const int count = structtext::SplitWords(line.c_str(), words, 4);
        if (count == 0) continue;
        for (int k = 1; k < 4; k++) {
          if (k < count && IsNumberWord(words[k].data(), words[k].size())) continue;
          if (k < count)
            IO::SetLineProblem(s.LastLineNumber(), "coordinate %d \"%s\" of atom %s is no plain decimal number.",
                               k, words[k].c_str(), words[0].c_str());
          else
            IO::SetLineProblem(s.LastLineNumber(), "atom %s has %d coordinates, not the three of x, y and z.",
                               words[0].c_str(), count - 1);
          return -1;
        }
        float x[3];
        for (int k = 0; k < 3; k++) {
          double v = 0.0;
          ReadNumberWord(words[k + 1].data(), words[k + 1].size(), v);
          x[k] = static_cast<float>(v);
        }
        if (!std::isfinite(x[0]) || !std::isfinite(x[1]) || !std::isfinite(x[2])) {
          IO::SetLineProblem(s.LastLineNumber(), "the coordinates of atom %s are beyond the range of a float.",
                             words[0].c_str());
          return -1;
        }
        const std::string name = words[0].substr(0, 6);
        std::unique_ptr<XSite> site(new XSite);
        site->SetLabel(name.c_str());
        const char symbol[3] = {name[0], name[0] ? name[1] : '\0', '\0'};
        site->SetSymbol(symbol);
        for (int k = 0; k < 3; k++) site->xyz_[k] = x[k];
        phase.sites_.add(site.release());
      }
    }
  }
  const std::string compact(cell.spgName_);
  if (SettleSymbol(cell, compact)) return 0;
  // Compact symbols in these files often write a screw axis without a mark
  // ("P21/C", "P212121"), which the compact reading takes for two axes; the
  // reading that recognises screw axes is tried next.
  if (!word.empty()) {
    char symbol[kSpgSymbolSize];
    std::vector<char> text(word.begin(), word.end());
    text.push_back('\0');
    get_space_group_for_CIF(text.data(), symbol, sizeof symbol);
    if (SettleSymbol(cell, symbol)) return 0;
  }
  std::snprintf(cell.spgName_, sizeof cell.spgName_, "%s", compact.c_str());
  return -1;
}

int readXTLfile(const std::string &path, Scene &scene) {
  return ReadFromPath(path, [&](FILE *file) { return readXTLstream(file, scene); });
}

int exportXTLfile(const std::string &path, Scene &scene) {
  if (scene.phases_.empty()) return -1;
  Crystal &phase = *scene.phases_[0];
  FileHandle f(std::fopen(path.c_str(), "w"));
  if (!f) return -3;
  FILE *out = f.get();
  const float *c = phase.cell_.cellParam_;
  // Numbers with the digits the model holds (no "-0.000000" of a computed
  // zero, 60 for an angle stored as 60.000004), the title cut between two
  // characters.
  auto z = [](double v) { return StoredValue(v, 6); };
  std::fprintf(out, "TITLE %s\n", Utf8Prefix(phase.title_, 80).c_str());
  std::fprintf(out, "CELL\n");
  std::fprintf(out, "%10.6f %10.6f %10.6f %10.6f %10.6f %10.6f\n", z(c[0]), z(c[1]), z(c[2]), z(c[3]), z(c[4]),
               z(c[5]));
  std::fprintf(out, "SYMMETRY NUMBER 1\n");
  std::fprintf(out, "SYMMETRY LABEL  P1\n");
  std::fprintf(out, "ATOMS\n");
  std::fprintf(out, "NAME         X           Y           Z\n");
  // The file has no occupancies: a position that sites share is written
  // once, as one species.
  structtext::SharedPositions shared;
  // A P 1 file holds each atom of the cell once: an atom and its lattice
  // translates (the copies drawn on the faces of the cell) are one atom.
  // The drawn atoms of one cell window are written, as the POSCAR writer
  // takes them.
  double lower[3];
  structtext::CellWindowLower(phase, lower);
  for (unsigned long a = 0; a < phase.atoms_.size(); a++) {
    const XAtom &atom = *phase.atoms_[a];
    if (!(atom.flags_ & XAtom::SHOWN)) continue;
    if (atom.site_ < 0 || (unsigned long)atom.site_ >= phase.sites_.size()) continue;
    // The built atom is Cartesian in the drawing frame; the file wants the
    // phase's fractional coordinates.
    double fr[3];
    structtext::AtomFractional(phase, atom, fr);
    bool inside = true;
    for (int k = 0; k < 3; k++) {
      const double d = fr[k] - lower[k];
      inside = inside && d > -1e-6 && d <= 0.999999;
    }
    if (!inside) continue;
    std::fprintf(out, "%-10s %10.6f %10.6f %10.6f\n", shared.Pick(phase, atom.site_).symbol_, z(fr[0]),
                 z(fr[1]), z(fr[2]));
  }
  std::fprintf(out, "EOF\n");
  shared.Report("XTL");
  const bool failed = std::ferror(out) != 0;
  return std::fclose(f.release()) != 0 || failed ? -3 : 0;
}
