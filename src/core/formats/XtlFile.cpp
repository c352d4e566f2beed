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
#include "core/model/IsoNotGiven.h"
#include "core/scene/Scene.h"
#include "core/util/FileHandle.h"
#include "core/util/IO.h"
#include "core/util/LineNumbers.h"
#include "core/util/TextSource.h"
#include "core/util/TextScanner.h"
#include "core/util/KeptDigits.h"
#include "core/util/Utf8.h"

namespace {

// Lines are read whole: a cell line of long numbers, or an atom line with
// many columns after its coordinates, is not cut.
const size_t kLineSize = std::string::npos;

// The first word of a line, in upper case (the keywords of the format are
// written in either case: "CELL", "cell", "Cell"), and in `rest` the text
// after it and the blanks and tabs that follow it.
std::string Keyword(const std::string &line, std::string *rest = nullptr) {
  const char *word;
  size_t n;
  const char *after = NextLineWord(line.c_str(), word, n);
  std::string key(word, n);
  for (char &c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (rest) {
    while (*after == ' ' || *after == '\t') after++;
    *rest = after;
  }
  return key;
}

// The compact symbol, the first word of `text`, all but its first
// character in lower case, into the cell's symbol; `word` keeps it as read.
void ReadSymbol(const std::string &text, UnitCell &cell, std::string &word) {
  std::string w[1];
  if (structtext::SplitWords(text.c_str(), w, 1) != 1) return;
  std::string buf = w[0].substr(0, 89);
  for (size_t k = 1; k < buf.size(); k++)
    buf[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(buf[k])));
  word = buf;
  std::vector<char> text0(buf.begin(), buf.end());
  text0.push_back('\0');
  get_space_group_for_AMC(text0.data(), cell.spgName_, sizeof cell.spgName_);
}

// Names the cell's group by `symbol`: the tables write monoclinic symbols
// in full, so a short one ("P 21/c") is tried on each unique axis, the one
// the cell angles point to first.
bool SettleSymbol(UnitCell &cell, const std::string &symbol) {
  for (const std::string &name : SpgSymbolCandidates(symbol.c_str(), cell.cellParam_ + 3))
    if (cell.setStandardName(name.c_str(), 1) >= 1) return true;
  return false;
}

// What a site holds that an XTL file cannot: an occupancy other than 1,
// displacement values (an isotropic value the file gave, anisotropic
// values); "" when it holds neither.
std::string LostValues(const Crystal &phase, const XSite &site) {
  std::string lost;
  if (site.occupancy_ != 1.0f) {
    char occ[40];
    std::snprintf(occ, sizeof occ, "occupancy %g", site.occupancy_);
    lost = occ;
  }
  bool aniso = false;
  for (int k = 0; k < 6; k++) aniso = aniso || site.aniso_[k] != 0.0f;
  if (!(site.flags_ & kSiteIsoNotGiven) || (phase.anisoPresent_ && aniso))
    lost += std::string(lost.empty() ? "" : ", ") + "displacement parameters";
  return lost;
}

// Says once, through IO::Printf, which of the written sites had values
// the file cannot hold.
void ReportLostValues(const Crystal &phase, const std::vector<long> &written) {
  const size_t kShown = 20;
  std::string list;
  size_t count = 0;
  for (long i : written) {
    const XSite &site = *phase.sites_[static_cast<unsigned long>(i)];
    const std::string lost = LostValues(phase, site);
    if (lost.empty()) continue;
    if (count++ < kShown) list += "  site " + std::to_string(i + 1) + " " + site.label_ + ": " + lost + "\n";
  }
  if (count == 0) return;
  if (count > kShown) list += "  and " + std::to_string(count - kShown) + " more\n";
  IO::Printf("Occupancies and displacement parameters, which an XTL file cannot hold (it gives positions "
             "only), were not written:\n%s",
             list.c_str());
}

}  // namespace

int readXTLstream(FILE *file, Scene &scene) {
  TextScanner s(file);
  Crystal &phase = structtext::PhaseAt(scene, 0);
  UnitCell &cell = phase.cell_;
  std::string line, word;
  // Each keyword is the first word of its line, in either case, with any
  // run of blanks or tabs after it; words of other lines (a title that
  // names the cell, a keyword of the format this reader does not take) are
  // no keywords.
  std::string rest;
  while (s.Line(line, kLineSize)) {
    const std::string key = Keyword(line, &rest);
    if (key == "TITLE") {
      phase.title_ = rest;
    } else if (key == "CELL") {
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
    } else if (key == "SYMMETRY") {
      // SYMMETRY NUMBER gives the number, which follows from the symbol;
      // SYMMETRY LABEL the symbol. Both may stand on one line ("SYMMETRY
      // NUMBER 14 LABEL P21/C"): the word after LABEL is the symbol.
      std::string after = rest, next;
      for (std::string w = Keyword(after, &next); !w.empty(); w = Keyword(after, &next)) {
        after = next;
        if (w == "LABEL") {
          ReadSymbol(after, cell, word);
          break;
        }
      }
    } else if (key == "ATOMS") {
      // The column heads; a file that leaves them out starts with its first
      // atom, which is read, not passed over: a line with a number (or a
      // damaged one) where a coordinate stands is an atom line.
      if (!s.Line(line, kLineSize)) break;
      std::string heads[4];
      const int headCount = structtext::SplitWords(line.c_str(), heads, 4);
      bool pending = false;
      for (int k = 1; k < headCount; k++)
        pending = pending || IsNumberWord(heads[k].data(), heads[k].size()) ||
                  IsDamagedNumber(heads[k].data(), heads[k].size());
      while ((pending || s.Line(line, kLineSize)) && Keyword(line) != "EOF") {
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
  // The sites whose atoms were written, in the order met, each once.
  std::vector<long> written;
  std::vector<bool> seen(phase.sites_.size(), false);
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
    if (!seen[static_cast<unsigned long>(atom.site_)]) {
      seen[static_cast<unsigned long>(atom.site_)] = true;
      written.push_back(atom.site_);
    }
  }
  std::fprintf(out, "EOF\n");
  shared.Report("XTL");
  ReportLostValues(phase, written);
  const bool failed = std::ferror(out) != 0;
  return std::fclose(f.release()) != 0 || failed ? -3 : 0;
}
