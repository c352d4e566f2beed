// The readers of the space-group tables.
//
// Each file is read whole into lines first (a line keeps at most 79
// characters, 119 for "mspgr.dat"; the rest of a longer line is dropped, as
// the formats allow), then walked with an index, so that no count or number
// read from a file can make a reader step outside the lines or the table.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/SymOpText.h"
#include "core/model/SpaceGroup.h"
#include "core/model/UnitCell.h"
#include "core/util/IO.h"
#include "core/util/TextFile.h"

namespace {

// First number of each Laue class: -1, 2/m, mmm, 4/m, 4/mmm, -3, -3m, 6/m,
// 6/mmm, m-3, m-3m.
const int laueClassID[11] = {1, 3, 16, 75, 89, 143, 149, 168, 177, 195, 207};

// Numbers whose orthorhombic settings come in two origin choices.
bool HasTwoOriginsOrtho(int n) {
  return n == 48 || n == 50 || n == 59 || n == 68 || n == 70;
}

// A space-group table can list at most 192 operators per setting (F m -3 m);
// the magnetic ones twice that. Anything beyond is not a table.
const int kMaxListed = 192;

// Opens table `name` of the program folder; says so through the error hook
// when it cannot be opened.
FILE *OpenTable(const char *name) {
  std::string path = progvar + name;
  FILE *fp = std::fopen(path.c_str(), "r");
  if (!fp) IO::PrintError("Failed to open (%s).\n", name);
  return fp;
}

// Reads the open table into lines, each cut to `keep` characters, and
// closes it.
void ReadLines(FILE *fp, int keep, std::vector<std::string> &lines) {
  std::vector<char> buf(keep + 1);
  while (more_lines(fp)) lines.emplace_back(get_line(buf.data(), keep + 1, fp));
  std::fclose(fp);
}

bool ReadLines(const char *name, int keep, std::vector<std::string> &lines) {
  FILE *fp = OpenTable(name);
  if (!fp) return false;
  ReadLines(fp, keep, lines);
  return true;
}

void ReportBroken(const char *name) {
  IO::PrintError("The file (%s) seems to be broken.\n", name);
}

// Copies at most size-1 characters and terminates.
void CopyText(char *dst, size_t size, const std::string &src) {
  size_t n = src.size() < size - 1 ? src.size() : size - 1;
  std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

std::vector<std::string> Words(const char *text) {
  std::vector<std::string> out;
  std::string cur;
  for (const char *p = text; *p; p++) {
    if (std::isspace(static_cast<unsigned char>(*p))) {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += *p;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// The header of a "spgra.dat" or "wyckoff.dat" block: five integers of at
// most three characters each, then up to four words of the symbol.
struct Header {
  int number = 0, setting = 0, unused = 0, centro = 0, count = 0;
  std::string name;
};

bool ParseHeader(const std::string &line, Header &h) {
  int used = 0;
  if (std::sscanf(line.c_str(), "%3d%3d%3d%3d%3d%n", &h.number, &h.setting, &h.unused,
                  &h.centro, &h.count, &used) != 5)
    return false;
  std::vector<std::string> words = Words(line.c_str() + used);
  // Each word of at most 5 characters, "%s %s %s %s" without trailing blanks.
  std::string name;
  for (size_t i = 0; i < words.size() && i < 4; i++) {
    if (i) name += ' ';
    name += words[i].substr(0, 5);
  }
  h.name = name;
  return true;
}

// "Pmn21" -> "P m n 21": the lattice letter, then three parts of one
// character, or the character and '1' of a screw axis.
std::string ExpandSymbol(const char *compact) {
  std::string out;
  if (!*compact) return out;
  out += compact[0];
  const char *p = compact + 1;
  for (int part = 0; part < 3 && *p; part++) {
    out += ' ';
    out += *p;
    if (p[1] == '1') {
      out += '1';
      p++;
    }
    p++;
  }
  return out;
}

Matrix4D *ParseOperator(const char *text, const char *const *names, int nrows) {
  Matrix4D *m = new Matrix4D;
  SymOpText::SetFromString(*m, text, names, nrows, false);
  return m;
}

// -W with the corner kept: the inversion partner of an operator.
Matrix4D *Negated(const MatrixD &w) {
  Matrix4D *m = new Matrix4D;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) (*m)(i, j) = (i == 3 && j == 3) ? w(3, 3) : -w(i, j);
  return m;
}

bool ReadOrthorhombicSymbols(std::vector<std::string> (&symbols)[59]) {
  const char *name = "spgro.dat";
  std::vector<std::string> lines;
  if (!ReadLines(name, 79, lines)) return false;
  for (int k = 0; k < 59; k++) {
    char col[6][10];
    int number;
    if (k >= static_cast<int>(lines.size()) ||
        std::sscanf(lines[k].c_str(), "%d %9s %9s %9s %9s %9s %9s", &number, col[0], col[1],
                    col[2], col[3], col[4], col[5]) != 7) {
      ReportBroken(name);
      return false;
    }
    symbols[k].clear();
    for (int j = 0; j < 6; j++) symbols[k].push_back(ExpandSymbol(col[j]));
  }
  return true;
}

bool ReadSettings() {
  const char *name = "spgra.dat";
  std::vector<std::string> lines;
  if (!ReadLines(name, 79, lines)) return false;
  size_t i = 0;
  while (i < lines.size()) {
    Header h;
    if (!ParseHeader(lines[i], h) || h.count < 1 || h.count > kMaxListed || h.name.empty() ||
        i + 2 + h.count > lines.size()) {
      ReportBroken(name);
      return false;
    }
    const size_t first = i + 2;  // the line after the header is a comment
    i = first + h.count;
    if (h.number < 1 || h.number > 230) {
      IO::PrintError("The file (%s) lists space-group number %d, which does not exist; "
                     "its setting is skipped.\n", name, h.number);
      continue;
    }
    _SpaceGroup *sg = new _SpaceGroup;
    CopyText(sg->name_, sizeof sg->name_, h.name);
    sg->centro_ = static_cast<char>(h.centro);
    for (size_t k = first; k < first + h.count; k++) {
      Matrix4D *w = ParseOperator(lines[k].c_str(), SymOpText::kXYZQ, 3);
      sg->ops_.add(w);
      if (sg->centro_) sg->ops_.add(Negated(*w));
    }
    sg->checkLatticeType(h.setting);
    spaceGroup[h.number - 1].add(sg);
  }
  return true;
}

// Settings 2 to 6 of the orthorhombic numbers: each standard setting (both
// origin choices where there are two) carried onto the other five axis
// orders, W' = P^T W P with P an axis permutation with signs (so P^T is its
// inverse). New axis j is sign[j] times old axis from[j], so the product only
// relabels and re-signs elements: W'(i, j) = sign[i] sign[j] W(from[i],
// from[j]) and t'(i) = sign[i] t(from[i]), exactly.
void DeriveOrthorhombicSettings(const std::vector<std::string> (&symbols)[59]) {
  for (int n = 16; n <= 74; n++) {
    ObjVector<_SpaceGroup> &list = spaceGroup[n - 1];
    const unsigned long origins = HasTwoOriginsOrtho(n) ? 2 : 1;
    if (list.size() < origins) continue;  // a table without this number
    for (int j = 1; j <= 5; j++) {
      const double(*P)[3] = UnitCell::Po[j - 1];
      int from[3];
      double sign[3];
      for (int c = 0; c < 3; c++) {
        for (int r = 0; r < 3; r++) {
          if (P[r][c] != 0.0) {
            from[c] = r;
            sign[c] = P[r][c];
          }
        }
      }
      for (unsigned long k = 0; k < origins; k++) {
        const _SpaceGroup *src = list[k];
        _SpaceGroup *sg = new _SpaceGroup;
        sg->centro_ = src->centro_;
        sg->latticePoints_ = src->latticePoints_;
        CopyText(sg->name_, sizeof sg->name_, symbols[n - 16][j]);
        for (unsigned long o = 0; o < src->ops_.size(); o++) {
          const MatrixD &w = *src->ops_[o];
          Matrix4D *d = new Matrix4D;
          for (int r = 0; r < 3; r++) {
            for (int c = 0; c < 3; c++) (*d)(r, c) = sign[r] * sign[c] * w(from[r], from[c]);
            (*d)(r, 3) = sign[r] * w(from[r], 3);
          }
          (*d)(3, 3) = w(3, 3);
          ReduceTranslation(*d);
          sg->ops_.add(d);
        }
        list.add(sg);
      }
    }
  }
}

// The first field of a Wyckoff entry line, up to the first tab, as "%i".
bool ParseWyckoffEntry(const std::string &line, Wyckoff &w) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos
                                                                 : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  if (std::sscanf(fields[0].c_str(), "%d", &w.multiplicity_) != 1) return false;
  w.letter_ = fields.size() > 1 && !fields[1].empty() ? fields[1][0] : ' ';
  // "wyckoff.dat" keeps at most 9 characters of the site symmetry.
  CopyText(w.siteSymmetry_, 10, fields.size() > 2 ? fields[2] : std::string());
  return true;
}

bool ReadWyckoffPositions() {
  const char *name = "wyckoff.dat";
  std::vector<std::string> lines;
  if (!ReadLines(name, 79, lines)) return false;
  size_t i = 0;
  while (i < lines.size()) {
    if (lines[i].empty()) {  // extra blank lines between blocks
      i++;
      continue;
    }
    Header h;
    if (!ParseHeader(lines[i], h)) {
      ReportBroken(name);
      return false;
    }
    i++;
    _SpaceGroup *sg = nullptr;
    if (h.number >= 1 && h.number <= 230 && h.setting >= 1 &&
        static_cast<unsigned long>(h.setting) <= spaceGroup[h.number - 1].size())
      sg = spaceGroup[h.number - 1][h.setting - 1];
    // Entries until a line of at most one character closes the list.
    while (i < lines.size() && lines[i].size() > 1) {
      Wyckoff *w = new Wyckoff;
      w->AddRef();
      const bool ok = ParseWyckoffEntry(lines[i], *w);
      if (!ok) {  // a line of tabs only ends the list, like a blank one
        Object::Release(w);
        break;
      }
      i++;
      if (i >= lines.size()) {  // an entry without its triplets
        Object::Release(w);
        ReportBroken(name);
        return false;
      }
      // The first triplet, cut at parentheses and blanks, is the position's
      // representative; the other triplets are for the reader of the file.
      std::string first;
      for (char c : lines[i]) {
        if (std::strchr("() \t\n", c)) {
          if (!first.empty()) break;
        } else {
          first += c;
        }
      }
      SymOpText::SetFromString(w->coord_, first.c_str(), SymOpText::kXYZQ, 3, false);
      i++;
      while (i < lines.size() && lines[i].find('(') != std::string::npos) i++;
      if (sg) sg->wyckoff_.add(w);
      Object::Release(w);
    }
    i++;  // the line that closed the list
  }
  return true;
}

}  // namespace

bool _SpaceGroup::ReadSpaceGroupData() {
  std::vector<std::string> symbols[59];
  if (!ReadOrthorhombicSymbols(symbols)) return false;
  if (!ReadSettings()) return false;
  DeriveOrthorhombicSettings(symbols);
  if (!ReadWyckoffPositions()) return false;
  for (int n = 1; n <= 230; n++) {
    ObjVector<_SpaceGroup> &list = spaceGroup[n - 1];
    nSpgSetting[n - 1] = static_cast<unsigned char>(list.size() < 255 ? list.size() : 255);
    int system = 1, laue = 1;
    for (int k = 0; k < 8; k++)
      if (crystalSystemID[k] <= n) system = k + 1;
    for (int k = 0; k < 11; k++)
      if (laueClassID[k] <= n) laue = k + 1;
    for (unsigned long s = 0; s < list.size(); s++) {
      list[s]->crystalSystem_ = system;
      list[s]->laueClass_ = laue;
      // Read as a set when a phase's operators are matched to a setting.
      OperatorKeys(list[s]->ops_, list[s]->opKeys_);
    }
  }
  spaceGroup.KeepOrdinarySettings();
  return true;
}

namespace {

const char *const kMagneticTable = "mspgr.dat";

}  // namespace

void SpaceGroupTable::ReadPending() {
  std::lock_guard<std::mutex> hold(lock_);
  if (!pending_.load(std::memory_order_relaxed)) return;  // another user read it
  // The file was there at start-up; one that has gone since is said now,
  // and the table keeps its ordinary settings.
  if (FILE *fp = OpenTable(kMagneticTable)) _SpaceGroup::AddMagneticGroups(fp);
  pending_.store(false, std::memory_order_release);
}

bool _SpaceGroup::ReadMagneticData() {
  {
    std::lock_guard<std::mutex> hold(spaceGroup.lock_);
    spaceGroup.pending_.store(false, std::memory_order_release);
  }
  FILE *fp = OpenTable(kMagneticTable);
  if (!fp) return false;
  AddMagneticGroups(fp);
  return true;
}

bool _SpaceGroup::StartReadingMagneticData() {
  FILE *fp = OpenTable(kMagneticTable);
  if (!fp) return false;
  std::fclose(fp);
  std::lock_guard<std::mutex> hold(spaceGroup.lock_);
  spaceGroup.pending_.store(true, std::memory_order_release);
  return true;
}

// Fills the lists directly (the whole table is not yet complete while its
// magnetic part is read) and reports nothing.
void _SpaceGroup::AddMagneticGroups(FILE *fp) {
  std::vector<std::string> lines;
  ReadLines(fp, 119, lines);
  static const char *const kMagneticNames[4] = {"x", "y", "z", ""};
  size_t i = 0;
  while (i < lines.size()) {
    if (lines[i].find("BNS: ") == std::string::npos) {
      i++;
      continue;
    }
    std::vector<std::string> words = Words(lines[i].c_str());
    int number = 0, index = 0;
    if (words.size() < 3 || std::sscanf(words[1].c_str(), "%d.%d", &number, &index) != 2 ||
        number < 1 || number > 230) {
      i++;  // not a group header: look for the next one
      continue;
    }
    _SpaceGroup *sg = new _SpaceGroup;
    sg->flags_ = UnitCell::kMagnetic;
    sg->bnsIndex_ = index;
    CopyText(sg->name_, 15, words[2]);  // BNS symbols have at most 14 characters
    std::string og = words.size() > 4 ? words[4].substr(0, 14) : std::string();
    if (words.size() > 5) og += " " + words[5];
    CopyText(sg->ogName_, sizeof sg->ogName_, og);
    spaceGroup.Filling(number - 1).add(sg);
    i++;
    if (i < lines.size() && lines[i].find("OG->BNS:") != std::string::npos) {
      UnitCell::convertABC2Matrix_P4(lines[i].c_str() + lines[i].find(':') + 1, sg->ogToBns_);
      i++;
    }
    if (i < lines.size() && lines[i].find("Operators") != std::string::npos) {
      std::string list = lines[i].substr(lines[i].find(':') + 1);
      i++;
      while (i < lines.size() && !lines[i].empty() && lines[i][0] == '\t') list += "\t" + lines[i++];
      std::string cur;
      list += ' ';
      for (char c : list) {
        if (c == ';' || c == ' ' || c == '\t') {
          if (!cur.empty() && sg->ops_.size() < 2 * kMaxListed)
            sg->ops_.add(ParseOperator(cur.c_str(), kMagneticNames, 4));
          cur.clear();
        } else {
          cur += c;
        }
      }
    }
    // Wyckoff lines begin with a digit; the first line is always tried.
    do {
      if (i >= lines.size()) break;
      int mult;
      char letter;
      char coord[120], site[120];
      site[0] = '\0';
      if (std::sscanf(lines[i].c_str(), "%d%c %119s %119s", &mult, &letter, coord, site) >= 3) {
        Wyckoff *w = new Wyckoff;
        w->multiplicity_ = mult;
        w->letter_ = letter;
        CopyText(w->siteSymmetry_, sizeof w->siteSymmetry_, site);
        SymOpText::SetFromString(w->coord_, coord, SymOpText::kXYZQ, 3, false);
        sg->wyckoff_.add(w);
      }
      i++;
    } while (i < lines.size() && std::isdigit(static_cast<unsigned char>(lines[i][0])));
    CheckLatticeType(sg->ops_, sg->latticePoints_, sg->name_[0], 1);
    // Read as a set, with the time reversal of each operator, when a
    // magnetic phase's operators are matched to a group.
    OperatorKeys(sg->ops_, sg->opKeys_);
    i++;  // the line that ended the group
  }
}
