#include "core/formats/TidyFiles.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/formats/ElementFromLabel.h"
#include "core/formats/ShortLabels.h"
#include "core/formats/SmallFormats.h"
#include "core/formats/StructureText.h"
#include "core/math/Matrix4D.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/util/FileHandle.h"
#include "core/util/IO.h"
#include "core/util/LineNumbers.h"
#include "core/util/TextSource.h"
#include "core/util/TextScanner.h"
#include "core/util/KeptDigits.h"

namespace {

// A phase held for the time of one call.
struct PhaseRef {
  PhaseRef() : p(new Crystal(3)) { p->AddRef(); }
  ~PhaseRef() { Object::Release(p); }
  PhaseRef(const PhaseRef &) = delete;
  PhaseRef &operator=(const PhaseRef &) = delete;
  Crystal *p;
};

const size_t kLineSize = 120;  // longer lines are cut

bool Has(const std::string &line, const char *key) { return line.find(key) != std::string::npos; }

// The "origin" line: the operator given as the line's second word (its
// transpose is kept) and the shift that follows the word "origin".
void ReadOrigin(const std::string &line, Matrix4D &origin) {
  char op[kLineSize] = "";
  if (std::sscanf(line.c_str(), "%*s %119s", op) != 1) return;
  Matrix4D m;
  UnitCell::convertXYZ2Matrix_Q4(op, m);
  m.Transpose();
  const size_t at = line.find("origin") + 6;
  double t[3];
  if (at <= line.size() && ReadLineNumbers(line.c_str() + at, t, 3) == 3)
    for (int k = 0; k < 3; k++) m(k, 3) = t[k];
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      if (!std::isfinite(m(i, j))) return;
  origin = m;
}

// The space-group symbol of the line that closes the results: the text two
// characters after its first ")", at most 23 characters, blanks at the end
// of the first 20 columns cut off.
void ReadSymbol(std::string line, std::string &symbol) {
  for (size_t i = 19; i >= 2; i--) {
    if (i >= line.size()) continue;
    if (line[i] != ' ') break;
    line.resize(i);
  }
  const size_t close = line.find(')');
  if (close == std::string::npos || close + 2 > line.size()) {
    symbol.clear();
    return;
  }
  symbol = line.substr(close + 2, 23);
}

struct TidyResult {
  bool complete = false;  // the "Results:" block was closed
  Matrix4D origin, axes;
  std::string symbol;
};

// True, with the problem named, when one of `count` words of `text` from
// word `first` on only starts a number ("0x1p2", "0.5abc"): "%lg" would
// read a value from it all the same.
bool Damaged(const char *text, int first, int count, const TextScanner &s, const char *what) {
  std::string word;
  if (structtext::DamagedNumberWord(text, first, count, word) < 0) return false;
  IO::SetLineProblem(s.LastLineNumber(), "the %s value \"%s\" is no plain decimal number.", what, word.c_str());
  return true;
}

// Reads the result into `work` (cell and sites) and `r`; a damaged number
// leaves the result incomplete.
void ReadResult(TextScanner &s, Crystal &work, TidyResult &r) {
  std::string line;
  bool atomsRead = false;
  while (s.Line(line, kLineSize)) {
    if (Has(line, "WARNING :")) {
      IO::Printf("\n%s", line.c_str());
      if (s.Line(line, kLineSize)) IO::Printf("%s", line.c_str());
    } else if (Has(line, "origin") && !atomsRead) {
      const size_t at = line.find("origin") + 6;
      if (at <= line.size() && Damaged(line.c_str() + at, 0, 3, s, "origin shift")) return;
      // A shift begun but cut short (one or two numbers) is damaged.
      double shift[3];
      const size_t given = at <= line.size() ? ReadLineNumbers(line.c_str() + at, shift, 3) : 0;
      if (given == 1 || given == 2) {
        IO::SetLineProblem(s.LastLineNumber(), "the origin shift gives %zu of its three numbers.", given);
        return;
      }
      ReadOrigin(line, r.origin);
    } else if (Has(line, "gamma/gamma(min) = 1.0000") && !atomsRead) {
      if (!s.Line(line, kLineSize)) return;
      const size_t colon = line.find(':');
      if (colon != std::string::npos) {
        if (Damaged(line.c_str() + colon + 1, 0, 6, s, "cell")) return;
        double p[6];
        const size_t n = ReadLineNumbers(line.c_str() + colon + 1, p, 6);
        // A cell cut short would keep the lengths and angles of none.
        if (n != 6) {
          IO::SetLineProblem(s.LastLineNumber(), "the cell line gives %zu of the six lattice parameters.", n);
          return;
        }
        for (size_t k = 0; k < n; k++)
          if (std::isfinite(p[k])) work.cell_.cellParam_[k] = static_cast<float>(p[k]);
      }
      // Atom lines follow up to a comment or an empty line.
      while (s.Line(line, kLineSize) && !(line.size() > 0 && line[0] == '#') &&
             HasLetterOrDigit(line)) {
        double x[3];
        if (Damaged(line.c_str(), 1, 3, s, "coordinate")) return;
        const char *word;
        size_t n;
        const char *rest = NextLineWord(line.c_str(), word, n);
        // Every line of the block is an atom: one whose coordinates do not
        // read is damaged, and passing over it would lose the atom.
        if (n == 0 || ReadLineNumbers(rest, x, 3) != 3) {
          IO::SetLineProblem(s.LastLineNumber(), "the atom line does not give three coordinates: \"%.40s\".",
                             line.c_str());
          return;
        }
        const std::string label(word, n);
        if (!std::isfinite(x[0]) || !std::isfinite(x[1]) || !std::isfinite(x[2])) continue;
        std::unique_ptr<XSite> site(new XSite);
        site->SetLabel(label.c_str());
        set_element_from_label(*site, label.c_str(), false);
        for (int k = 0; k < 3; k++) site->xyz_[k] = static_cast<float>(x[k]);
        work.sites_.add(site.release());
        atomsRead = true;
      }
    } else if (Has(line, "Results:")) {
      while (s.Line(line, kLineSize)) {
        if (Has(line, "Axes changed to :")) {
          Matrix4D axes;
          UnitCell::convertABC2Matrix_P4(line.c_str() + line.find(':') + 1, axes);
          r.axes = axes;
        }
        if (Has(line, ")")) {
          ReadSymbol(line, r.symbol);
          r.complete = true;
          break;
        }
      }
      if (!r.complete) return;
    }
  }
}

}  // namespace

int exportSTINfile(const std::string &path, Scene &scene, int option, int phaseIndex) {
  if (phaseIndex < 0 || (unsigned long)phaseIndex >= scene.phases_.size()) return 0;
  Crystal &phase = *scene.phases_[(unsigned long)phaseIndex];
  PhaseRef copy;
  copy.p->setStandardStrucFrom(phase, true);
  const UnitCell &cell = copy.p->cell_;
  FileHandle f(std::fopen(path.c_str(), "w"));
  if (!f) return 0;
  FILE *out = f.get();
  std::fprintf(out, "%s%s\n", option ? "*" : "", cell.getSpgrOldName());
  std::fprintf(out, "1\n");
  const float *c = cell.cellParam_;
  // The cell with the digits it holds (60.000004 is 60).
  std::fprintf(out, "%10.6f %10.6f %10.6f %10.6f %10.6f %10.6f\n", StoredValue(c[0], 6), StoredValue(c[1], 6),
               StoredValue(c[2], 6), StoredValue(c[3], 6), StoredValue(c[4], 6), StoredValue(c[5], 6));
  const ObjVector<XSite> &sites = copy.p->sites_;
  // The atom lines are read word by word: a label is one word.
  std::vector<unsigned long> renamed;
  const std::vector<std::string> words = OneWordSiteLabels(sites, XSite::LABEL_LEN, &renamed);
  ReportRenamedLabels("STRUCTURE TIDY", sites, words, renamed);
  for (unsigned long i = 0; i < sites.size(); i++)
    std::fprintf(out, "%-7s %9.6f %9.6f %9.6f\n", words[i].c_str(), StoredValue(sites[i]->xyz_[0], 6),
                 StoredValue(sites[i]->xyz_[1], 6), StoredValue(sites[i]->xyz_[2], 6));
  std::fprintf(out, "end\nend\n");
  const bool failed = std::ferror(out) != 0;
  return std::fclose(f.release()) != 0 || failed ? 0 : 1;
}

int readTIDYstream(FILE *file, int phaseNo, Scene &scene) {
  TextScanner s(file);
  PhaseRef work;
  TidyResult r;
  ReadResult(s, *work.p, r);
  if (!r.complete) return -1;
  work.p->cell_.UpdateMatrices();

  if (phaseNo < 0) return -1;
  if (phaseNo == 0) {
    Crystal &target = structtext::PhaseAt(scene, 0);
    target.CopyStructure(*work.p, false);
    return target.cell_.setSpgNameStandard(r.symbol.c_str()) > 0 ? 0 : -1;
  }
  if ((unsigned long)phaseNo > scene.phases_.size()) return -1;
  Crystal &target = *scene.phases_[(unsigned long)phaseNo - 1];
  if (target.sites_.size() != work.p->sites_.size()) return -1;
  // Into the cell that was sent: the tabulated cell of the group, origin
  // choice 2 where there are two, on fresh copies of the sites.
  PhaseRef backup;
  backup.p->CopyStructure(target, false);
  target.setStandardStrucFrom(*backup.p, true);
  // Then into the cell and setting of the result.
  Matrix4D M;
  M.GeMM(r.axes, r.origin);
  if (!Crystal::Search_SymOP_and_Transform_B(target, *work.p, M)) return -1;
  return target.cell_.setSpgNameStandard(r.symbol.c_str()) > 0 ? 0 : -1;
}

int readTIDYfile(const std::string &path, int phaseNo, Scene &scene) {
  return ReadFromPath(path, [&](FILE *file) { return readTIDYstream(file, phaseNo, scene); });
}
