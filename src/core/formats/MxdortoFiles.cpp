#include "core/formats/MxdortoFiles.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/Vec3.h"
#include "core/formats/SmallFormats.h"
#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/util/FileHandle.h"
#include "core/util/IO.h"
#include "core/util/NumberWords.h"
#include "core/util/TextSource.h"
#include "core/util/TextScanner.h"

namespace {

bool Has(const std::string &line, const char *key) { return line.find(key) != std::string::npos; }

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Whether the line holds the words of `heading` in their order, with any
// run of blanks or tabs between them where the heading has one blank.
bool HasHeading(const std::string &line, const char *heading) {
  std::string words;
  for (size_t i = 0; i < line.size(); i++) {
    if (Blank(line[i])) {
      if (!words.empty() && words.back() != ' ') words += ' ';
    } else {
      words += line[i];
    }
  }
  return Has(words, heading);
}

// What stands in a number field. A number is the whole word (or the whole
// fixed field) and nothing more; a word that starts no number at all is
// text, which leaves its value unread; a word that begins with a number
// but holds more ("1.2.3", "1.0x", "0x1p2", "nan") is a damaged number,
// and so is a number beyond the range of a float.
enum class Field { kNumber, kText, kDamaged, kTooLarge };

Field ReadField(const std::string &word, float &value) {
  double d = 0.0;
  if (ReadNumberWord(word.data(), word.size(), d)) {
    const float f = static_cast<float>(d);
    if (!std::isfinite(f)) return Field::kTooLarge;
    value = f;
    return Field::kNumber;
  }
  if (word.empty()) return Field::kText;
  if (DecimalNumberLength(word.data(), word.data() + word.size()) > 0 ||
      IsDamagedNumber(word.data(), word.size()))
    return Field::kDamaged;
  return Field::kText;
}

// The words of a line as the lines of these files are laid out: a name of
// at most a given width runs into the number after it ("Si101-0.1000"), a
// value runs into the "(" of its uncertainty ("0.1000(0.0010)"), an
// uncertainty ends at its ")"; between any other fields stand blanks.
class Fields {
 public:
  explicit Fields(const std::string &line, size_t from = 0) : p_(line.c_str() + std::min(from, line.size())) {}
  // Up to `max` characters of the next word; false at the end of the line.
  bool Word(std::string &out, size_t max) {
    SkipBlanks();
    const char *q = p_;
    while (*q && !Blank(*q) && static_cast<size_t>(q - p_) < max) q++;
    if (q == p_) return false;
    out.assign(p_, q);
    p_ = q;
    return true;
  }
  // The next number field, which ends at a blank or at a character of
  // `stops`; `word` gets its text. Passed only when it is a number.
  Field Number(const char *stops, float &value, std::string &word) {
    SkipBlanks();
    const char *q = p_;
    while (*q && !Blank(*q) && !std::strchr(stops, *q)) q++;
    word.assign(p_, q);
    const Field f = ReadField(word, value);
    if (f != Field::kText) p_ = q;
    return f;
  }
  // Whether only blanks are left.
  bool AtEnd() {
    SkipBlanks();
    return *p_ == '\0';
  }
  // Passes `c` when it stands next (after blanks when `skip`).
  bool Literal(char c, bool skip) {
    if (skip) SkipBlanks();
    if (*p_ != c) return false;
    p_++;
    return true;
  }

 private:
  void SkipBlanks() {
    while (*p_ && Blank(*p_)) p_++;
  }
  const char *p_;
};

// The problem of a damaged number field (`what`, as "the x of atom Si1")
// on a line; returns -1.
int Refuse(long line, Field f, const std::string &what, const std::string &word) {
  if (f == Field::kTooLarge)
    IO::SetLineProblem(line, "%s, %s, is beyond the range of a float.", what.c_str(), word.substr(0, 40).c_str());
  else
    IO::SetLineProblem(line, "%s, \"%s\", is no plain decimal number.", what.c_str(), word.substr(0, 40).c_str());
  return -1;
}

bool Damaged(Field f) { return f == Field::kDamaged || f == Field::kTooLarge; }

// ---- "06" file

// Lines of the "06" file are read whole: a row of four atoms with wide
// numbers runs past the 139 characters its writer usually keeps to, and a
// row cut there lost its last atom. A line of kLongest06 characters or
// more is no line of the file, and is refused.
const size_t kLongest06 = 1 << 16;

// The next line into `line`: 1, 0 at the end of the file, -1 (the problem
// named) for a line too long.
int Line06(TextScanner &s, std::string &line) {
  if (!s.Line(line, kLongest06 + 1)) return 0;
  if (line.size() < kLongest06) return 1;
  IO::SetLineProblem(s.LastLineNumber(), "the line holds more than the %zu characters a line of the file may hold.",
                     kLongest06 - 1);
  return -1;
}

// The uncertainty word after a value: "(+-0.0020)" gives 0.002; a word of
// another form ("none", "(+-)") gives 0. A word that opens with "(+-" and
// holds a number is damaged unless its ")" closes it and the word there.
Field Uncertainty(const std::string &word, float &su) {
  su = 0.0f;
  if (word.compare(0, 3, "(+-") != 0) return Field::kText;
  const size_t close = word.find(')', 3);
  float v = 0.0f;
  const Field f = ReadField(word.substr(3, close == std::string::npos ? std::string::npos : close - 3), v);
  if (f != Field::kNumber) return f;
  if (close == std::string::npos || close + 1 != word.size()) return Field::kDamaged;
  su = v;
  return f;
}

// One cell line: a length and an angle, each followed by its uncertainty
// word ("I a 10.1234 (+-0.0020) alpha 90.0 (+-0.0)"). The line of b has one
// more word before its angle. A value that is text stays, and so do the
// fields after it; a value without an uncertainty word has none. Returns
// -1 (the problem named) for a damaged number.
int ReadCellLine(const std::string &line, long lineNo, bool extraWord, UnitCell &cell, int k) {
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos || line[start] != 'I') return 0;
  static const char *const kNames[] = {"length a", "length b", "length c", "angle alpha", "angle beta", "angle gamma"};
  Fields f(line, start + 1);
  std::string word;
  for (int part = 0; part < 2; part++) {
    const int at = part == 0 ? k : k + 3;
    const std::string name = std::string("cell ") + kNames[at];
    // The words before the value: its name, and before the angle on the
    // line of b one more (the uncertainty word of the length is read). A
    // line that ends before a value is cut short, and refused.
    const int skip = part == 1 && extraWord ? 2 : 1;
    bool cut = false;
    for (int w = 0; w < skip && !cut; w++) cut = !f.Word(word, 31);
    if (cut || f.AtEnd()) {
      IO::SetLineProblem(lineNo, "the cell line ends before the %s.", name.c_str());
      return -1;
    }
    float value = 0.0f, su = 0.0f;
    const Field v = f.Number("(", value, word);
    if (Damaged(v)) return Refuse(lineNo, v, "the " + name, word);
    if (v != Field::kNumber) return 0;
    if (f.Word(word, 31)) {
      const Field u = Uncertainty(word, su);
      if (Damaged(u)) return Refuse(lineNo, u, "the uncertainty of the " + name, word);
    }
    cell.cellParam_[at] = value;
    cell.cellEsd_[at] = su;
  }
  return 0;
}

// Reads one row of a group of atoms. The row of x gives for each atom its
// name (at most five characters, which may run into the number after it),
// the average x, "(" its deviation ")" and the experimental x; the rows of
// y and z give the same numbers without the names. Reading stops where a
// field is missing or text; `fields` counts the fields read, as scanf
// counts them. A damaged number is refused (-1, the problem named), except
// in the first group of the row of x when that group is incomplete: such a
// line is some other text, which ends the block of atoms (fields 0).
int ReadRow(const std::string &line, long lineNo, int axis, std::string *name, float (*v)[3], int &fields) {
  static const char *const kStops[] = {"(", ")", ""};
  static const char *const kWhat[] = {"average ", "deviation of ", "experimental "};
  const bool names = axis == 0;
  const char xyz = "xyz"[axis];
  Fields f(line);
  std::string word;
  fields = 0;
  for (int g = 0; g < 4; g++) {
    if (names) {
      if (!f.Word(name[g], 5)) break;
      fields++;
    }
    bool stopped = false;
    Field bad = Field::kNumber;
    std::string badWord, badWhat;
    for (int i = 0; i < 3 && !stopped; i++) {
      if (i == 1 && !f.Literal('(', true)) {
        stopped = true;
        break;
      }
      const Field r = f.Number(kStops[i], v[g][i], word);
      if (r == Field::kText) {
        stopped = true;
        break;
      }
      if (!Damaged(r)) {
        fields++;
      } else if (!Damaged(bad)) {
        bad = r;
        badWord = word;
        badWhat = std::string("the ") + kWhat[i] + xyz + " of atom " + (name[g].empty() ? "?" : name[g]);
      }
      if (i == 1 && !f.Literal(')', false)) stopped = true;
    }
    if (Damaged(bad)) {
      if (names && g == 0 && stopped) {
        fields = 0;
        return 0;
      }
      return Refuse(lineNo, bad, badWhat, badWord);
    }
    // An atom after a complete one, cut short: the row is cut, and its
    // last atom would be dropped unread.
    if (stopped && names && g > 0) {
      IO::SetLineProblem(lineNo, "atom %s of the row lacks its average x, (deviation) or experimental x.",
                         name[g].c_str());
      return -1;
    }
    if (stopped) break;
    // A row has room for four atoms: a fifth would be dropped unread.
    if (names && g == 3 && !f.AtEnd()) {
      IO::SetLineProblem(lineNo, "the row holds more than the four atoms a row of the block has room for.");
      return -1;
    }
  }
  return 0;
}

// Reads groups of atoms until a line that holds no complete atom, which is
// left in `line` to be looked at again (`pending`). Returns 0, or -1 (the
// problem named) for a damaged number or a group without its rows of y and
// z: every atom of a group takes its average and deviation from each.
int ReadAtomBlock(TextScanner &s, Crystal &phase, std::string &line, bool &pending) {
  pending = false;
  for (bool firstRow = true;; firstRow = false) {
    const int got = Line06(s, line);
    if (got < 0) return -1;
    if (got == 0) break;
    std::string name[4];
    float v[3][4][3] = {};
    int fields = 0;
    const long first = s.LastLineNumber();
    if (ReadRow(line, first, 0, name, v[0], fields) < 0) return -1;
    const int atoms = fields / 4;
    // The block's first row holds an atom at least; a later row without
    // one ends the block.
    if (atoms == 0 && firstRow) {
      IO::SetLineProblem(first, "the first row of the atom block, \"%.40s\", holds no atom (a name, its average x, "
                         "(deviation) and experimental x).", line.c_str());
      return -1;
    }
    if (atoms == 0) {
      pending = true;
      return 0;
    }
    for (int r = 1; r < 3; r++) {
      std::string next;
      const int got = Line06(s, next);
      if (got < 0) return -1;
      if (got == 0) {
        IO::SetReadProblem("The file ends where the %c coordinates of the atoms of line %ld belong.", "xyz"[r], first);
        return -1;
      }
      if (ReadRow(next, s.LastLineNumber(), r, name, v[r], fields) < 0) return -1;
      int a = 0;
      while (a < atoms && fields >= 3 * a + 2) a++;
      if (a < atoms) {
        IO::SetLineProblem(s.LastLineNumber(), "the average %c of atom %s or its deviation is missing.", "xyz"[r],
                           name[a].c_str());
        return -1;
      }
    }
    for (int a = 0; a < atoms; a++) {
      std::unique_ptr<XSite> site(new XSite);
      site->SetLabel(name[a].c_str());
      char symbol[3];
      SymbolFromName(name[a].c_str(), symbol, true);
      site->SetSymbol(symbol);
      for (int r = 0; r < 3; r++) {
        site->xyz_[r] = v[r][a][0];
        site->xyzEsd_[r] = v[r][a][1];
      }
      phase.sites_.add(site.release());
    }
  }
  return 0;
}

// ---- "07" file

const size_t kLine07 = 100;  // longer lines are cut
const char *const kSeparators = " \t,";  // between the species fields

// Six fields of ten characters from `from` on. A field is one number with
// blanks about it (the fields may run into each other: "-12.34567-12.34567"
// is two); a blank or missing field, or one of text, is not set (false in
// ok). Returns -1 (the problem named with its columns) for a field that is
// a damaged number, among the first `checked`.
int TenColumnFields(const std::string &line, long lineNo, size_t from, int checked, float *v, bool *ok) {
  static const char *const kCell[] = {"the cell length a", "the cell length b", "the cell length c",
                                      "the cosine of alpha", "the cosine of beta", "the cosine of gamma"};
  static const char *const kAtom[] = {"the x", "the y", "the z"};
  for (int k = 0; k < 6; k++) {
    ok[k] = false;
    const size_t at = from + 10 * static_cast<size_t>(k);
    if (at >= line.size() || k >= checked) continue;
    const std::string field = line.substr(at, 10);
    const size_t begin = field.find_first_not_of(" \t");
    if (begin == std::string::npos) continue;
    const std::string word = field.substr(begin, field.find_last_not_of(" \t") + 1 - begin);
    float x = 0.0f;
    const Field r = ReadField(word, x);
    if (Damaged(r)) {
      const char *what = from == 0 ? kAtom[k] : kCell[k];
      const int first = static_cast<int>(at) + 1, last = static_cast<int>(std::min(at + 10, line.size()));
      if (r == Field::kTooLarge)
        IO::SetColumnsProblem(lineNo, first, last, "%s, %s, is beyond the range of a float.", what, word.c_str());
      else
        IO::SetColumnsProblem(lineNo, first, last, "%s, \"%s\", is no plain decimal number.", what, word.c_str());
      return -1;
    }
    if (r == Field::kNumber) {
      v[k] = x;
      ok[k] = true;
    }
  }
  return 0;
}

// A count of the file: a whole decimal integer (ReadIntegerWord). Text is
// no count (false, `bad` clear); a word that begins with a number but is no
// such integer ("2.5", "4x", "0x10") is a damaged count (false, `bad` set).
bool CountWord(const std::string &word, long long &count, bool &bad) {
  bad = false;
  long v = 0;
  if (ReadIntegerWord(word.data(), word.size(), v)) {
    count = v;
    return true;
  }
  bad = DecimalNumberLength(word.data(), word.data() + word.size()) > 0 ||
        IsDamagedNumber(word.data(), word.size());
  return false;
}

}  // namespace

int readMDAVEstream(FILE *file, Scene &scene) {
  TextScanner s(file);
  Crystal &phase = structtext::PhaseAt(scene, 0);
  std::string line;
  bool pending = false;  // a line that ended an atom block, not yet looked at
  for (;;) {
    if (!pending) {
      const int got = Line06(s, line);
      if (got < 0) return -1;
      if (got == 0) break;
    }
    pending = false;
    if (HasHeading(line, "Cell dimensions (Angstrom, degree)")) {
      for (int k = 0; k < 3; k++) {
        const int got = Line06(s, line);
        if (got < 0) return -1;
        if (got == 0) break;
        if (ReadCellLine(line, s.LastLineNumber(), k == 1, phase.cell_, k) < 0) return -1;
      }
    } else if (HasHeading(line, "MD-derived average atomic coordinates in unit cell(s)")) {
      phase.sites_.clear();
      s.SkipLine();
      s.SkipLine();
      if (ReadAtomBlock(s, phase, line, pending) < 0) return -1;
    } else if (HasHeading(line, "AVERAGE COORDINATES, (STANDARD DEVIATIONS, A^2) AND EXPERIMENTAL ONES")) {
      phase.sites_.clear();
      s.SkipLine();
      if (ReadAtomBlock(s, phase, line, pending) < 0) return -1;
    }
  }
  return 0;
}

int readMDAVEfile(const std::string &path, Scene &scene) {
  return ReadFromPath(path, [&](FILE *file) { return readMDAVEstream(file, scene); });
}

int readHTENSORstream(FILE *file, Scene &scene) {
  TextScanner s(file);
  Crystal &phase = structtext::PhaseAt(scene, 0);
  std::string line;
  if (!s.Line(line, kLine07)) return 0;
  const size_t comma = line.find(',');
  if (comma != std::string::npos) phase.title_ = line.substr(0, comma);

  // A number not used and the number of species; the first word that is no
  // count leaves it and the one after it unread.
  long long species = 0;
  if (!s.Line(line, kLine07)) return 0;
  {
    std::string words[2];
    const int n = structtext::SplitWords(line.c_str(), words, 2);
    for (int k = 0; k < n; k++) {
      long long value = 0;
      bool bad = false;
      if (CountWord(words[k], value, bad)) {
        if (k == 1) species = value;
        continue;
      }
      if (bad) {
        IO::SetLineProblem(s.LastLineNumber(), "%s, \"%s\", is no whole number.",
                           k == 0 ? "the first number" : "the number of species", words[k].substr(0, 40).c_str());
        return -1;
      }
      break;
    }
  }
  std::vector<std::string> symbols, counts;
  long countsLine = 0;
  if (s.Line(line, kLine07)) symbols = SplitFields(line, kSeparators);
  if (s.Line(line, kLine07)) {
    counts = SplitFields(line, kSeparators);
    countsLine = s.LastLineNumber();
  }
  for (int k = 0; k < 3; k++) s.SkipLine();
  if (s.Line(line, kLine07)) {
    float v[6];
    bool ok[6];
    if (TenColumnFields(line, s.LastLineNumber(), 20, 6, v, ok) < 0) return -1;
    UnitCell &cell = phase.cell_;
    for (int k = 0; k < 3; k++)
      if (ok[k]) cell.cellParam_[k] = v[k];
    // A cosine outside [-1, 1] gives no angle; the angle stays.
    for (int k = 3; k < 6; k++)
      if (ok[k] && v[k] >= -1.0f && v[k] <= 1.0f)
        cell.cellParam_[k] = static_cast<float>(std::acos(v[k]) * kRadToDeg);
  }
  if (s.Line(line, kLine07) && Has(line, "H-TENSOR"))
    for (int k = 0; k < 3; k++) s.SkipLine();

  // Species beyond the count of line 2, or without a symbol or a count, are
  // not read; a count of text is none.
  size_t n = species > 0 ? static_cast<size_t>(species) : 0;
  if (symbols.size() < n) n = symbols.size();
  if (counts.size() < n) n = counts.size();
  for (size_t sp = 0; sp < n; sp++) {
    char two[3] = "";
    std::sscanf(symbols[sp].c_str(), "%2s", two);
    if (two[0] && two[1]) two[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(two[1])));
    long long count = 0;
    bool bad = false;
    if (!CountWord(counts[sp], count, bad) && bad) {
      IO::SetLineProblem(countsLine, "the number of atoms of species %zu, \"%s\", is no whole number.", sp + 1,
                         counts[sp].substr(0, 40).c_str());
      return -1;
    }
    for (long long i = 0; i < count; i++) {
      // The counts are filled: a file that ends first was cut.
      if (!s.Line(line, kLine07)) {
        IO::SetReadProblem("The file ends after %lld of the %lld atoms of species %zu (%s).", i, count, sp + 1, two);
        return -1;
      }
      std::unique_ptr<XSite> site(new XSite);
      site->SetSymbol(two);
      char label[32];
      std::snprintf(label, sizeof label, "%s%lld", two, i + 1);
      site->SetLabel(label);
      float v[6];
      bool ok[6];
      if (TenColumnFields(line, s.LastLineNumber(), 0, 3, v, ok) < 0) return -1;
      // Each atom line gives x, y and z: a field that is blank or text
      // would leave the atom at a coordinate the file does not give.
      for (int k = 0; k < 3; k++)
        if (!ok[k]) {
          IO::SetColumnsProblem(s.LastLineNumber(), 10 * k + 1, 10 * k + 10, "atom %s has no number for its %c.",
                                label, "xyz"[k]);
          return -1;
        }
      for (int k = 0; k < 3; k++) site->xyz_[k] = v[k];
      phase.sites_.add(site.release());
    }
  }
  return 0;
}

int readHTENSORfile(const std::string &path, Scene &scene) {
  return ReadFromPath(path, [&](FILE *file) { return readHTENSORstream(file, scene); });
}
