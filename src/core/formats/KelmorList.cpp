#include "core/formats/KelmorList.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/formats/ElementFromLabel.h"
#include "core/model/Crystal.h"
#include "core/model/IsoNotGiven.h"
#include "core/model/SpaceGroup.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "core/util/LineNumbers.h"
#include "core/util/NumberWords.h"
#include "core/util/TextFile.h"
#include "core/util/TextSource.h"

namespace {

bool Has(const std::string &s, const char *what) { return s.find(what) != std::string::npos; }

std::vector<std::string> Words(const std::string &line) { return LineWords(line.c_str()); }

// The list is printed by a Fortran program, whose exponents may be
// written with "D" ("1.2D-04").
const NumberForm kForm = NumberForm::kFortran;

// A word that is one number in any of its forms, and nothing more: a word
// with more after its number ("0.125x", "1.2.3"), or one only the C
// conversions read ("0x1p2", "nan"), is none. Values that are not finite,
// or would not be once stored as a float, count as unreadable.
bool Number(const std::string &word, double &v) {
  double x = 0.0;
  if (!ReadNumberWord(word.data(), word.size(), x, kForm) || !std::isfinite(x) || std::fabs(x) > FLT_MAX)
    return false;
  v = x;
  return true;
}

// Whether a word where an uncertainty stands starts a number but is none
// ("0.0002x", "1.2.3", "0x1p-3"): a damaged value, where a word of text
// ("-", a footnote) gives no uncertainty.
bool Damaged(const std::string &word) { return IsDamagedNumber(word.data(), word.size(), kForm); }

// Whether the line sets NMODE to 1, as the input echoed in the list writes
// it: "NMODE = 1", with any run of blanks or tabs (or none) around the "="
// ("NMODE=1: ...", "NMODE  =  1! ...").
bool SetsMode1(const std::string &line) {
  for (size_t at = line.find("NMODE"); at != std::string::npos; at = line.find("NMODE", at + 1)) {
    size_t p = at + 5;
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) p++;
    if (p >= line.size() || line[p] != '=') continue;
    p++;
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) p++;
    if (p < line.size() && line[p] == '+') p++;
    if (p >= line.size() || line[p] != '1') continue;
    p++;
    if (p < line.size() && (std::isdigit(static_cast<unsigned char>(line[p])) || line[p] == '.')) continue;
    return true;
  }
  return false;
}

// "%d%c": a multiplicity followed by a Wyckoff letter ("4a").
bool Wyckoff(const std::string &word, char &letter) {
  size_t n = (word[0] == '+' || word[0] == '-') ? 1 : 0;
  const size_t digits = n;
  while (n < word.size() && word[n] >= '0' && word[n] <= '9') n++;
  if (n == digits || n == word.size()) return false;
  letter = word[n];
  return true;
}

// A line that holds a letter or a digit and does not begin with "#".
bool IsDataLine(const std::string &line) {
  if (!line.empty() && line[0] == '#') return false;
  for (char c : line)
    if (std::isalnum(static_cast<unsigned char>(c))) return true;
  return false;
}

const std::string &LineAt(const std::vector<std::string> &lines, size_t i) {
  static const std::string empty;
  return i < lines.size() ? lines[i] : empty;
}

// The symbol of a "Space group:" line: the lattice letter and up to three
// words after the first ":", before the first "(".
bool ReadSymbol(const std::string &line, std::string &symbol) {
  std::string text = line.substr(0, line.find('('));
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  std::vector<std::string> w = Words(text.substr(colon + 1));
  if (w.empty()) return false;
  symbol = w[0].substr(0, 1);
  for (size_t k = 1; k < w.size() && k < 4; k++) symbol += " " + w[k];
  return true;
}

// Six numbers of a line; false unless all six read.
bool SixNumbers(const std::vector<std::string> &w, size_t first, double *v) {
  if (w.size() < first + 6) return false;
  for (int k = 0; k < 6; k++)
    if (!Number(w[first + k], v[k])) return false;
  return true;
}

struct ListReader {
  const std::vector<std::string> &lines;
  Crystal &phase;
  int mode;
  std::string symbol;

  // First pass: the sites from the list of refinable parameters. Returns
  // the number of phases counted; `standardised` tells that the list has a
  // section of standardised data.
  int FindSites(bool &standardised, bool &nmode1) {
    int phases = 0;
    standardised = false;
    nmode1 = false;
    for (size_t i = 0; i < lines.size(); i++) {
      const std::string &l = lines[i];
      if (SetsMode1(l)) nmode1 = true;
      if (Has(l, "Phase #")) phases++;
      if (Has(l, "Standardization of crystal-structure data")) {
        standardised = true;
        break;
      }
      if (!Has(l, "Information on profile and structure parameters")) continue;
      size_t j = i + 2;
      if (!IsDataLine(LineAt(lines, j))) continue;
      int blocks = 0;
      for (; j < lines.size() && IsDataLine(lines[j]); j++) {
        const std::string &p = lines[j];
        if (Has(p, "Scale factor, s")) {
          if (!phase.sites_.empty()) break;
          blocks++;
          phases++;
          continue;
        }
        if (blocks > 1) continue;
        const size_t slash = p.find('/');
        if (slash == std::string::npos || !(Has(p, "Occupation factor, g") || Has(p, "Occupancy, g")))
          continue;
        // The label is the word just before the "/": the first word of
        // the line, or the one after a parameter number.
        std::vector<std::string> w = Words(p.substr(0, slash));
        XSite *site = new XSite;
        if (!w.empty()) site->SetLabel(w.back().c_str());
        std::string element = p.substr(slash + 1);
        element = element.substr(0, element.find(':'));
        set_element_from_label(*site, element.c_str(), false);
        phase.sites_.add(site);
      }
      i = j - 1;
    }
    return phases;
  }

  // The line (from 1) and the word of the first damaged uncertainty.
  long damagedLine = 0;
  std::string damagedWord;
  void NoteDamaged(long line, const std::string &word) {
    if (damagedLine != 0) return;
    damagedLine = line;
    damagedWord = word.substr(0, 40);
  }

  // The line after row i is the next site's row when it holds that site's
  // label; otherwise it is an uncertainty line. Returns the index of the
  // next row.
  size_t NextRow(size_t i, unsigned long site, bool takeSu) {
    const std::string &next = LineAt(lines, i + 1);
    if (site + 1 < phase.sites_.size() && Has(next, phase.sites_[site + 1]->label_)) return i + 1;
    if (takeSu) {
      std::vector<std::string> w = Words(next);
      for (int k = 0; k < 3; k++) {
        double v;
        if (w.size() <= static_cast<size_t>(3 + k) || w[3 + k] == "-") continue;
        if (Number(w[3 + k], v))
          phase.sites_[site]->xyzEsd_[k] = static_cast<float>(v);
        else if (Damaged(w[3 + k]))
          NoteDamaged(static_cast<long>(i) + 2, w[3 + k]);
      }
    }
    return i + 2;
  }

  // Second pass: the refined values. False, with the problem named, when
  // the list lacks the lattice or a site's row, or ends inside the table of
  // displacement parameters: a site without its coordinates, or a default
  // cell, would pass for refined values.
  bool ReadRefined(bool nmode1) {
    int stage = 0;  // 1 space group, 2 lattice, 3 sites, 4 displacements read
    bool symbolRead = false;
    bool cellRead = false;
    unsigned long rows = 0;
    long cellLine = 0, badRowLine = 0;  // for messages: the lines (from 1) of the lattice values, of a bad row
    UnitCell &cell = phase.cell_;
    for (size_t i = 0; i < lines.size() && stage < 4; i++) {
      const std::string &l = lines[i];
      if (!symbolRead && Has(l, "Space group:")) {
        symbolRead = ReadSymbol(l, symbol);
        if (stage < 1) stage = 1;
      } else if (stage < 2 && (stage >= 1 || nmode1) && Has(l, "Lattice parameters")) {
        double v[6];
        cellLine = static_cast<long>(i) + 4;
        cellRead = SixNumbers(Words(LineAt(lines, i + 3)), 0, v);
        if (cellRead)
          for (int k = 0; k < 6; k++) cell.cellParam_[k] = static_cast<float>(v[k]);
        std::vector<std::string> su = Words(LineAt(lines, i + 4));
        for (size_t k = 0; k < 6 && k < su.size(); k++) {
          double s;
          if (su[k] == "-")
            cell.cellEsd_[k] = 0.0f;
          else if (Number(su[k], s))
            cell.cellEsd_[k] = static_cast<float>(s);
          else if (Damaged(su[k]))
            NoteDamaged(cellLine + 1, su[k]);
        }
        stage = 2;
      } else if (stage == 2 && Has(l, "Structure parameters")) {
        const bool site = Has(LineAt(lines, i + 3), "Atom      Site");
        size_t r = i + 4;
        for (; rows < phase.sites_.size(); rows++) {
          if (!ReadSiteRow(LineAt(lines, r), site, *phase.sites_[rows])) {
            if (r < lines.size()) badRowLine = static_cast<long>(r) + 1;
            break;
          }
          r = NextRow(r, rows, true);
        }
        i = r - 1;
        stage = 3;
      } else if (stage == 3 && Has(l, "Atomic displacement parameters")) {
        size_t r = i + 4;
        unsigned long s = 0;
        for (; s < phase.sites_.size() && r < lines.size(); s++) {
          std::vector<std::string> w = Words(lines[r]);
          double v[7];
          const bool given = w.size() >= 16 && w[13][0] != '-';
          if (given && !(SixNumbers(w, 7, v) && Number(w[13], v[6]))) {
            IO::SetLineProblem(static_cast<long>(r) + 1,
                               "the displacement parameters of %s do not read as seven finite numbers.",
                               phase.sites_[s]->label_);
            return false;
          }
          if (given) {
            XSite &site = *phase.sites_[s];
            site.isoDisp_ = static_cast<float>(v[6]);
            for (int k = 0; k < 6; k++) site.aniso_[k] = static_cast<float>(v[k] / 1000000.0);
            phase.anisoPresent_ = 1;
            // The list gives beta, not U.
            phase.anisoKind_ = 1;
          }
          r = NextRow(r, s, false);
        }
        if (s < phase.sites_.size()) {
          IO::SetReadProblem("It ends inside the displacement parameters, before the row of %s.",
                             phase.sites_[s]->label_);
          return false;
        }
        stage = 4;
      }
    }
    if (!cellRead) {
      if (cellLine > 0)
        IO::SetLineProblem(cellLine, "the lattice parameters do not read as six finite numbers.");
      else
        IO::SetReadProblem("It holds no lattice parameters that read as six finite numbers.");
      return false;
    }
    if (rows < phase.sites_.size()) {
      IO::SetLineProblem(badRowLine, "the structure parameters hold no readable row for site %s.",
                         phase.sites_[rows]->label_);
      return false;
    }
    if (damagedLine != 0) {
      IO::SetLineProblem(damagedLine, "the uncertainty \"%s\" is no number.", damagedWord.c_str());
      return false;
    }
    return true;
  }

  // A row of the site table: label [site columns] and six numbers (the
  // second the occupancy, the last three x, y, z), then B or "-".
  bool ReadSiteRow(const std::string &line, bool withSite, XSite &site) {
    std::vector<std::string> w = Words(line);
    const size_t first = withSite ? 5 : 1;
    if (w.size() < first + 8) return false;
    double v[6];
    if (!SixNumbers(w, first, v)) return false;
    if (withSite) {
      char letter;
      if (!Wyckoff(w[1], letter)) return false;
      site.wyckoff_ = letter;
    }
    site.occupancy_ = static_cast<float>(v[1]);
    for (int k = 0; k < 3; k++) site.xyz_[k] = static_cast<float>(v[3 + k]);
    double b = 0.0;
    if (w[first + 6] != "-" && !Number(w[first + 6], b)) return false;
    // "-" gives no value: the site keeps the stand-in, marked as such.
    if (w[first + 6] != "-")
      site.isoDisp_ = static_cast<float>(b);
    else
      site.flags_ |= kSiteIsoNotGiven;
    return true;
  }

  // The standardised section: mode 0 takes the symbol, cell, coordinates and
  // Wyckoff letters, mode 1 only the letters. False (mode 0), with the
  // problem named, when the section's cell or a site's line does not read.
  bool ReadStandardised() {
    bool symbolRead = false;
    for (size_t i = 0; i < lines.size(); i++) {
      const std::string &l = lines[i];
      if (mode == 0 && !symbolRead && Has(l, "Space group:")) {
        symbolRead = ReadSymbol(l, symbol);
      } else if (mode == 0 && Has(l, "gamma/gamma(min) = 1.0000")) {
        const std::string &c = LineAt(lines, i + 1);
        const size_t colon = c.find(':');
        double v[6];
        if (colon == std::string::npos || !SixNumbers(Words(c.substr(colon + 1)), 0, v)) {
          IO::SetLineProblem(static_cast<long>(i) + 2,
                             "the standardised lattice parameters do not read as six finite numbers.");
          return false;
        }
        for (int k = 0; k < 6; k++) phase.cell_.cellParam_[k] = static_cast<float>(v[k]);
        for (unsigned long s = 0; s < phase.sites_.size(); s++) {
          std::vector<std::string> w = Words(LineAt(lines, i + 2 + s));
          double x[3];
          char letter;
          if (w.size() < 5 || !Number(w[1], x[0]) || !Number(w[2], x[1]) || !Number(w[3], x[2]) ||
              !Wyckoff(w[4], letter)) {
            IO::SetLineProblem(i + 2 + s < lines.size() ? static_cast<long>(i + 3 + s) : 0,
                               "the standardised data hold no readable line for site %s.", phase.sites_[s]->label_);
            return false;
          }
          XSite &site = *phase.sites_[s];
          for (int k = 0; k < 3; k++) site.xyz_[k] = static_cast<float>(x[k]);
          site.wyckoff_ = letter;
          site.flags_ |= kSiteIsoNotGiven;  // the section gives no displacement values
        }
        return true;
      } else if (mode == 1 &&
                 Has(l, "Setting x,y,z              origin  0.00000 0.00000 0.00000")) {
        for (unsigned long s = 0; s < phase.sites_.size(); s++) {
          std::vector<std::string> w = Words(LineAt(lines, i + 3 + s));
          double x;
          char letter;
          if (w.size() < 6 || !Number(w[2], x) || !Number(w[3], x) || !Number(w[4], x) ||
              !Wyckoff(w[5], letter))
            break;
          phase.sites_[s]->wyckoff_ = letter;
        }
        return true;
      }
    }
    if (mode == 0) {
      IO::SetReadProblem("Its standardised data hold no cell (no \"gamma/gamma(min) = 1.0000\" "
                         "line).");
      return false;
    }
    return true;
  }
};

}  // namespace

int readLSTfile(const std::string &path, Scene &scene, int mode) {
  return ReadFromPath(path, [&](FILE *file) { return readLSTstream(file, scene, mode, path); });
}

int readLSTstream(FILE *file, Scene &scene, int mode, const std::string &path) {
  // The lines, each whole: a row of long numbers is not cut.
  std::vector<std::string> lines;
  std::string line;
  while (more_lines(file)) {
    get_line(line, file);
    lines.push_back(line);
  }

  if (scene.phases_.empty()) scene.phases_.add(new Crystal(3));
  Crystal &phase = *scene.phases_[0];
  phase.isoIsB_ = 1;
  ListReader reader{lines, phase, mode, std::string(), 0, std::string()};
  bool standardised, nmode1;
  if (reader.FindSites(standardised, nmode1) == 0) return -1;
  bool whole;
  if (standardised) {
    whole = reader.ReadStandardised();
  } else {
    std::string base = scene.filePath_.empty() ? path : scene.filePath_;
    const size_t slash = base.rfind('/');
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
    phase.orffePath_ = base + ".ffe";
    whole = reader.ReadRefined(nmode1);
  }
  if (mode == 1) return 0;
  if (!whole) return -1;

  UnitCell &cell = phase.cell_;
  if (reader.symbol.empty()) return -1;
  std::snprintf(cell.spgName_, sizeof cell.spgName_, "%s", reader.symbol.c_str());
  int number = cell.setStandardName(reader.symbol.c_str(), 1);
  if (number >= 1) {
    for (int n : spgr_orig_choice)
      if (n == number) {
        if (UnitCell::tableSetting(number, cell.setting_ + 1))
          cell.setSpgNumber(number, cell.setting_ + 1);
        break;
      }
  }
  cell.checkESD();
  return number >= 1 ? 0 : -1;
}
