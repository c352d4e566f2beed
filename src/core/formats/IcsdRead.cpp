#include "core/formats/IcsdRead.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/formats/SpgLookup.h"
#include "core/formats/SpgSymbol.h"
#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/model/IsoNotGiven.h"
#include "core/model/XSite.h"
#include "core/scene/Scene.h"
#include "core/util/FileHandle.h"
#include "core/util/IO.h"
#include "core/util/NumberWords.h"
#include "core/util/TextFile.h"
#include "core/util/TextSource.h"

namespace {

bool IsComment(const char *line) {
  if (line[0] == '#') return true;
  for (const char *p = line; *p; p++)
    if (std::isalnum(static_cast<unsigned char>(*p))) return false;
  return true;
}

// A value with its uncertainty, "5.4310(2)", or a fraction "1/3" (whose
// uncertainty keeps its previous value), or a plain number. A number that is
// not finite in single precision (an overflow, "nan") leaves both untouched
// and gives false: the file is damaged.
bool ValueSu(const std::string &word, float &value, float &su) {
  if (word.empty()) return true;
  double v = 0.0, e = 0.0;
  // A word that is no value in those forms ("abc", "--0.0", "0.26x",
  // "0.1.2", and "nan" or "0x1p2", which only the C conversions take for
  // numbers) is a damaged one, as a value out of range is.
  if (!IsValueWord(word.data(), word.size()) || getValueAndEsd(word.c_str(), v, e) < 1) return false;
  if (!std::isfinite(v) || std::fabs(v) > 3e38) return false;
  value = static_cast<float>(v);
  if (word.find('/') == std::string::npos && std::isfinite(e) && std::fabs(e) < 3e38)
    su = static_cast<float>(e);
  return true;
}

// The problem of a value on the line just read from `file`.
bool ReportNotFinite(const std::string &word, FILE *file) {
  IO::SetLineProblem(LastLineNumber(file), "the value \"%.40s\" is not a finite number.", word.c_str());
  return false;
}

// The whole word is one plain decimal number that a float holds.
bool ToFloat(const std::string &word, float &out) {
  double v = 0.0;
  if (!ReadNumberWord(word.data(), word.size(), v) || !std::isfinite(v) || std::fabs(v) > 3e38) return false;
  out = static_cast<float>(v);
  return true;
}

// The problem of a word of an atom or parameter line that is not the
// number it must be.
bool ReportNoNumber(const std::string &word, const char *what, FILE *file) {
  IO::SetLineProblem(LastLineNumber(file), "the %s \"%.40s\" is no plain decimal %s.", what, word.c_str(),
                     std::strcmp(what, "atom number") == 0 || std::strcmp(what, "multiplicity") == 0 ||
                             std::strcmp(what, "hydrogen count") == 0
                         ? "integer"
                         : "number");
  return false;
}

// The words of a text from position `from` on (nothing past its end).
int WordsFrom(const std::string &line, size_t from, std::string *words, int max) {
  if (from >= line.size()) return 0;
  return structtext::SplitWords(line.c_str() + from, words, max);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Whether the line begins with the words of `label` ("CELL", "Unit Cell"),
// each whole, with any run of blanks or tabs before, between and after
// them; `rest` then gets where the text after the label and its blanks
// starts. A label inside a longer word ("CELLS") or after other text is
// none.
bool StartsWithLabel(const std::string &line, const char *label, size_t *rest = nullptr) {
  size_t p = 0;
  const char *l = label;
  while (*l) {
    while (p < line.size() && IsBlank(line[p])) p++;
    while (*l == ' ') l++;
    while (*l && *l != ' ') {
      if (p >= line.size() || line[p] != *l) return false;
      p++, l++;
    }
    if (p < line.size() && !IsBlank(line[p])) return false;
  }
  while (p < line.size() && IsBlank(line[p])) p++;
  if (rest) *rest = p;
  return true;
}

// The first word of a line.
std::string FirstWord(const std::string &line) {
  std::string word[1];
  structtext::SplitWords(line.c_str(), word, 1);
  return word[0];
}

// The text from `from` on without the blanks and tabs at its end.
std::string TextFrom(const std::string &line, size_t from) {
  std::string text = from < line.size() ? line.substr(from) : std::string();
  while (!text.empty() && IsBlank(text.back())) text.pop_back();
  return text;
}

// Where the value of "B=" or "U=" (`name`) starts in an ITF line, with any
// run of blanks or tabs around the "=" ("B = 0.45"); npos when the line
// gives none. The name is a word of its own: the element U of "ITF  U  1"
// names nothing.
size_t AfterNameEquals(const std::string &line, char name) {
  for (size_t at = line.find(name); at != std::string::npos; at = line.find(name, at + 1)) {
    if (at > 0 && !IsBlank(line[at - 1])) continue;
    size_t p = at + 1;
    while (p < line.size() && IsBlank(line[p])) p++;
    if (p < line.size() && line[p] == '=') return p + 1;
  }
  return std::string::npos;
}

// The next line of the file, whole: a cell line of long numbers is not
// cut.
void NextLine(FILE *file, std::string &line) { get_line(line, file); }

// The symbol from up to four parts: a number in parentheses as third part
// drops the third and fourth, a fourth part "1" is dropped. The setting
// markers are then read out of it.
void SetSymbol(UnitCell &cell, std::string parts[4], int &originFlag) {
  if (parts[2].find('(') != std::string::npos) parts[2].clear(), parts[3].clear();
  if (parts[3] == "1") parts[3].clear();
  std::string symbol;
  for (int k = 0; k < 4; k++) {
    if (parts[k].empty()) continue;
    if (!symbol.empty()) symbol += ' ';
    symbol += parts[k];
  }
  std::snprintf(cell.spgName_, sizeof cell.spgName_, "%s", symbol.c_str());
  // A lattice letter and "1" alone carries no setting marker.
  if (symbol.size() > 3) check_extra_symbols(cell, originFlag);
}

std::string Label(const std::string &symbol, long number) {
  char label[48];
  std::snprintf(label, sizeof label, "%s%ld", symbol.c_str(), number);
  return label;
}

// One site from the words of an atom line; false when the line is too short
// to be one.
// Keyword layout: symbol, number, oxidation state, Wyckoff word (as "4a"),
// x, y, z, [occupancy].
// Labelled layout: symbol, number, oxidation state, multiplicity, Wyckoff
// letter, x, y, z, occupancy, hydrogen count, [isotropic parameter].
bool AddSite(Crystal &phase, const std::string *w, int n, bool labelled, bool itf, bool &bad, FILE *file) {
  const int xAt = labelled ? 5 : 4;
  // A data line of the atom block is an atom: one that does not reach z
  // was cut.
  bad = true;
  if (n < xAt + 3) {
    IO::SetLineProblem(LastLineNumber(file), "the atom line of %s ends before its z coordinate.", w[0].c_str());
    return false;
  }
  // The atom number, oxidation state (and the multiplicity, hydrogen count
  // and isotropic parameter of the labelled layout) are numbers too.
  long number = 0;
  float unused = 0.0f;
  if (!ReadIntegerWord(w[1].data(), w[1].size(), number)) return ReportNoNumber(w[1], "atom number", file);
  if (!ToFloat(w[2], unused)) return ReportNoNumber(w[2], "oxidation state", file);
  if (labelled && !IsIntegerWord(w[3].data(), w[3].size())) return ReportNoNumber(w[3], "multiplicity", file);
  if (labelled && n > xAt + 4 && !IsIntegerWord(w[xAt + 4].data(), w[xAt + 4].size()))
    return ReportNoNumber(w[xAt + 4], "hydrogen count", file);
  if (labelled && itf && n > xAt + 5 && !ToFloat(w[xAt + 5], unused))
    return ReportNoNumber(w[xAt + 5], "isotropic parameter", file);
  // Coordinates and occupancy that are no finite numbers make the file bad.
  for (int i = 0; i < 4 && xAt + i < n; i++) {
    float v = 0.0f, e = 0.0f;
    if (!ValueSu(w[xAt + i], v, e)) {
      return ReportNotFinite(w[xAt + i], file);
    }
  }
  bad = false;
  std::unique_ptr<XSite> site(new XSite);
  const std::string symbol = w[0].substr(0, 2);
  site->SetSymbol(symbol.c_str());
  site->SetLabel(Label(symbol, number).c_str());
  ToFloat(w[2], site->charge_);
  if (labelled) {
    site->wyckoff_ = w[4][0];
  } else {
    const std::string wyck = w[3].substr(0, 4);
    size_t k = 0;
    while (k < wyck.size() && std::isdigit(static_cast<unsigned char>(wyck[k]))) k++;
    if (k > 0 && k < wyck.size() && std::isalpha(static_cast<unsigned char>(wyck[k]))) site->wyckoff_ = wyck[k];
  }
  for (int i = 0; i < 3; i++) ValueSu(w[xAt + i], site->xyz_[i], site->xyzEsd_[i]);
  float occSu = 0.0f;
  if (n > xAt + 3) ValueSu(w[xAt + 3], site->occupancy_, occSu);
  // The keyword form gives the value on an ITF line of its own, if at all.
  if (!labelled) site->flags_ |= kSiteIsoNotGiven;
  if (labelled) {
    site->isoDisp_ = 0.0f;
    if (itf && n > xAt + 5) ToFloat(w[xAt + 5], site->isoDisp_);
  }
  phase.sites_.add(site.release());
  return true;
}

// The six parameters after the first two words of a line of `n` words;
// false (with the problem named) when one is missing or no number.
bool SetAniso(XSite &site, const std::string *w, int n, FILE *file) {
  float u[6];
  for (int k = 0; k < 6; k++) {
    if (k + 2 >= n) {
      IO::SetLineProblem(LastLineNumber(file), "the line of displacement parameters gives %d of the six.",
                         n > 2 ? n - 2 : 0);
      return false;
    }
    if (!ToFloat(w[k + 2], u[k])) return ReportNoNumber(w[k + 2], "displacement parameter", file);
  }
  for (int k = 0; k < 6; k++) site.aniso_[k] = u[k];
  return true;
}

// True when a block already holds as many lines as a phase may have sites:
// the boxed message of the list is printed, and the reading ends with what
// it has.
bool SiteListFull(long sites) {
  if (sites < structtext::kMaxAtoms) return false;
  structtext::ReportTooManyAtoms(structtext::kMaxAtoms);
  return true;
}

// The same for the anisotropic table, which has a message of its own.
bool ThermalListFull(long lines) {
  if (lines < structtext::kMaxAtoms) return false;
  IO::Printf("======================================================\n");
  IO::Printf("Number of Thermal Parameters out of range\n mAtom=%lld\n MAX_ATOMS_IN_ASYMM=%lld\n",
             structtext::kMaxAtoms, structtext::kMaxAtoms);
  IO::Printf("======================================================\n");
  return true;
}

}  // namespace

int readICSDkeywordLayout(Scene &scene, FILE *file, int &originFlag) {
  Crystal &phase = structtext::PhaseAt(scene, 0);
  UnitCell &cell = phase.cell_;
  std::rewind(file);
  const unsigned long firstSite = phase.sites_.size();
  int mode = 0;
  long itfLines = 0, anisoLines = 0, sites = 0;
  std::string line;
  while (more_lines(file)) {
    NextLine(file, line);
    if (IsComment(line.c_str())) continue;
    // Data lines of a block stand back from the first column, or begin
    // with a one-letter word: their second character is a blank (or the
    // first a tab).
    if (line.size() < 2 || !(IsBlank(line[1]) || line[0] == '\t')) mode = 0;
    // A record's keyword is the first word of its line, with any run of
    // blanks or tabs after it.
    const std::string key = FirstWord(line);
    std::string words[8];
    size_t at;
    bool data = false;
    if (StartsWithLabel(line, "FORM", &at)) {
      mode = 0;
      phase.title_ = TextFrom(line, at);
    } else if (key == "CELL") {
      mode = 0;
      // Each value is written name=value, with or without blanks or tabs
      // around the "=" ("a = 5.4310(2)"); a word without "=" is the value
      // itself when it is one, else the value follows its first character.
      std::string joined;
      for (size_t k = 0; k < line.size(); k++) {
        if (IsBlank(line[k])) {
          size_t next = k;
          while (next < line.size() && IsBlank(line[next])) next++;
          if ((next < line.size() && line[next] == '=') || (!joined.empty() && joined.back() == '=')) {
            k = next - 1;
            continue;
          }
        }
        joined += line[k];
      }
      const int n = structtext::SplitWords(joined.c_str(), words, 7);
      if (n < 7) {
        IO::SetLineProblem(LastLineNumber(file), "the CELL line gives %d of the six cell values.", n - 1);
        return -1;
      }
      for (int k = 1; k < n; k++) {
        const size_t eq = words[k].find('=');
        std::string value = eq != std::string::npos ? words[k].substr(eq + 1) : words[k];
        if (eq == std::string::npos && !IsValueWord(value.data(), value.size())) value = value.substr(1);
        if (value.empty()) {
          IO::SetLineProblem(LastLineNumber(file), "the CELL line gives no value after \"%.40s\".",
                             words[k].c_str());
          return -1;
        }
        if (!ValueSu(value, cell.cellParam_[k - 1], cell.cellEsd_[k - 1]))
          return ReportNotFinite(value, file), -1;
      }
    } else if (StartsWithLabel(line, "SGR", &at)) {
      mode = 0;
      std::string parts[4];
      WordsFrom(line, at, parts, 4);
      SetSymbol(cell, parts, originFlag);
    } else if (key == "PARM") {
      mode = 1;
      data = true;
    } else if (key == "ITF") {
      mode = 0;
      const size_t b = AfterNameEquals(line, 'B'), u = AfterNameEquals(line, 'U');
      float value = 0.0f;
      if (b != std::string::npos || u != std::string::npos) {
        phase.isoIsB_ = b != std::string::npos ? 1 : 0;
        std::string word[1];
        structtext::SplitWords(line.c_str() + (b != std::string::npos ? b : u), word, 1);
        if (!ToFloat(word[0], value)) return ReportNoNumber(word[0], "isotropic parameter", file), -1;
      } else {
        phase.isoIsB_ = 1;
      }
      if (firstSite + static_cast<unsigned long>(itfLines) < phase.sites_.size()) {
        XSite &given = *phase.sites_[firstSite + static_cast<unsigned long>(itfLines)];
        given.isoDisp_ = value;
        given.flags_ &= static_cast<unsigned short>(~kSiteIsoNotGiven);
      }
      itfLines++;
    } else if (key.find("TF") != std::string::npos) {
      mode = 2;
      phase.anisoKind_ = line.find("U(") != std::string::npos ? 0 : 1;
      data = true;
    }
    if (data) {
      // The header's block starts with the next line, whatever it holds.
      if (!more_lines(file)) break;
      NextLine(file, line);
      if (IsComment(line.c_str())) continue;
    } else if (mode == 0) {
      continue;
    }
    // A data line of the block.
    if (mode == 1) {
      if (SiteListFull(sites)) return static_cast<int>(sites);
      const int n = structtext::SplitWords(line.c_str(), words, 8);
      bool bad = false;
      if (AddSite(phase, words, n, false, false, bad, file)) sites++;
      if (bad) return -1;
    } else if (mode == 2) {
      phase.anisoPresent_ = 1;
      if (ThermalListFull(anisoLines)) return static_cast<int>(sites);
      const int n = structtext::SplitWords(line.c_str(), words, 8);
      const unsigned long target = firstSite + static_cast<unsigned long>(anisoLines);
      if (n > 1 && !IsIntegerWord(words[1].data(), words[1].size()))
        return ReportNoNumber(words[1], "atom number", file), -1;
      if (target < phase.sites_.size() && !SetAniso(*phase.sites_[target], words, n, file)) return -1;
      anisoLines++;
      // The line after each parameter line is passed over.
      while (more_lines(file)) {
        NextLine(file, line);
        if (!IsComment(line.c_str())) break;
      }
    }
  }
  if (anisoLines == 0) phase.anisoPresent_ = 0;
  return static_cast<int>(sites);
}

int readICSDlabelledLayout(Scene &scene, FILE *file, int &originFlag) {
  Crystal &phase = structtext::PhaseAt(scene, 0);
  UnitCell &cell = phase.cell_;
  phase.title_ = "ICSD file";
  std::rewind(file);
  int mode = 0;
  bool itf = false;
  long anisoLines = 0, sites = 0;
  // The first site of each label, for the anisotropic table.
  std::unordered_map<std::string, unsigned long> byLabel;
  std::string line;
  // The labels of the lines are their first words, with any run of blanks
  // or tabs between and after them.
  while (more_lines(file)) {
    NextLine(file, line);
    if (line.find("*end") != std::string::npos) break;
    // Atom lines stand one blank (or tab) back from the first column.
    if (line.size() >= 2 && IsBlank(line[0]) && !IsBlank(line[1]))
      mode = 1;
    else if (mode != 2)
      mode = 0;
    std::string words[11];
    size_t at;
    bool data = false;
    if (StartsWithLabel(line, "*data for")) {
      continue;
    } else if (StartsWithLabel(line, "Structured", &at)) {
      phase.title_ = TextFrom(line, at);
      continue;
    } else if (StartsWithLabel(line, "Unit Cell", &at)) {
      cell.cellEsd_[0] = 0.0f;
      const int n = WordsFrom(line, at, words, 6);
      if (n < 6) {
        IO::SetLineProblem(LastLineNumber(file), "the Unit Cell line gives %d of the six cell values.", n);
        return -1;
      }
      for (int k = 0; k < n; k++)
        if (!ValueSu(words[k], cell.cellParam_[k], cell.cellEsd_[k]))
          return ReportNotFinite(words[k], file), -1;
      continue;
    } else if (StartsWithLabel(line, "SG Number", &at)) {
      if (WordsFrom(line, at, words, 1) == 1) {
        long number = -1;
        if (ReadIntegerWord(words[0].data(), words[0].size(), number) && number >= 0 && number <= 230)
          cell.spgNumber_ = static_cast<int>(number);
      }
      continue;
    } else if (StartsWithLabel(line, "Space Group", &at)) {
      std::string parts[4];
      WordsFrom(line, at, parts, 4);
      SetSymbol(cell, parts, originFlag);
      continue;
    } else if (StartsWithLabel(line, "Atom")) {
      phase.anisoKind_ = -1;
      itf = false;
      if (line.find("ITF(U)") != std::string::npos) {
        phase.anisoKind_ = phase.isoIsB_ = 0;
        itf = true;
      } else if (line.find("ITF(B)") != std::string::npos) {
        phase.anisoKind_ = phase.isoIsB_ = 1;
        itf = true;
      }
      mode = 1;
      data = true;
    } else if (StartsWithLabel(line, "Lbl")) {
      phase.anisoKind_ = line.find("U11") != std::string::npos ? 0 : 1;
      mode = 2;
      data = true;
    }
    if (data) {
      if (!more_lines(file)) break;
      NextLine(file, line);
      if (line.find("*end") != std::string::npos) break;
    }
    if (IsComment(line.c_str())) continue;
    if (mode == 1) {
      if (SiteListFull(sites)) return static_cast<int>(sites);
      const int n = structtext::SplitWords(line.c_str(), words, 11);
      bool bad = false;
      const bool added = AddSite(phase, words, n, true, itf, bad, file);
      if (bad) return -1;
      if (added) {
        const unsigned long last = phase.sites_.size() - 1;
        byLabel.emplace(phase.sites_[last]->label_, last);
        sites++;
      }
    } else if (mode == 2) {
      phase.anisoPresent_ = 1;
      if (ThermalListFull(anisoLines)) return static_cast<int>(sites);
      anisoLines++;
      const int n = structtext::SplitWords(line.c_str(), words, 8);
      auto it = n > 0 ? byLabel.find(words[0]) : byLabel.end();
      if (it == byLabel.end()) {
        mode = 0;
      } else if (!SetAniso(*phase.sites_[it->second], words, n, file)) {
        return -1;
      }
    }
  }
  if (anisoLines == 0) phase.anisoPresent_ = 0;
  return static_cast<int>(sites);
}

int readICSDstream(FILE *file, Scene &scene) {
  std::string first;
  get_line(first, file);
  std::rewind(file);
  Crystal &phase = structtext::PhaseAt(scene, 0);
  UnitCell &cell = phase.cell_;
  cell.spgNumber_ = 0;
  cell.setting_ = 1;
  int originFlag = 0;
  const int sites = first.find("*data for") != std::string::npos ? readICSDlabelledLayout(scene, file, originFlag)
                                                   : readICSDkeywordLayout(scene, file, originFlag);
  // A file without anisotropic parameters states no kind of them.
  if (!phase.anisoPresent_ && phase.anisoKind_ < 0) phase.anisoKind_ = 0;
  const int found = LookUpSpaceGroup(cell, cell.spgName_, true);
  // A file that gives no site is no entry of the database.
  return found > 0 && sites > 0 ? 0 : -1;
}

int readICSDfile(const std::string &path, Scene &scene) {
  return ReadFromPath(path, [&](FILE *file) { return readICSDstream(file, scene); });
}
