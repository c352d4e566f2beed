#include "core/formats/CrystalMakerRead.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/formats/CifRead.h"
#include "core/formats/LatticeRotation.h"
#include "core/formats/DatabaseText.h"
#include "core/formats/StructureText.h"
#include "core/math/Matrix4D.h"
#include "core/model/BondRule.h"
#include "core/model/Crystal.h"
#include "core/model/Element.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "core/util/LineNumbers.h"
#include "core/util/TextFile.h"
#include "core/util/TextSource.h"

namespace {

const long long kMaxBondSpecs = 1073741823;

// Colour fraction 0 .. 1 to a byte, rounded; values outside are clamped.
unsigned char ColourByte(float f) {
  const double v = std::floor(255.0 * f + 0.5);
  if (!(v > 0)) return 0;
  return v >= 255 ? 255 : static_cast<unsigned char>(v);
}

// The text after the first word of a line (the keyword).
const char *AfterKeyword(const char *line) {
  const char *word;
  size_t n;
  return NextLineWord(line, word, n);
}

// Whether the line is a record of the keyword: its first word is the
// keyword, or begins with it ("TITLE" is a TITL record), with any run of
// blanks or tabs before and after it. The keyword inside other text (a
// title, a label such as CELL1 that is no first word) makes no record.
bool IsRecord(const char *line, const char *key) {
  const char *word;
  size_t n;
  NextLineWord(line, word, n);
  const size_t k = std::strlen(key);
  return n >= k && std::strncmp(word, key, k) == 0;
}

// The keywords of the format, in capitals as its files write them.
const char *const kKeywords[] = {"ATOM", "BKCL", "BMAX", "BNCL", "BRAD", "CELL", "ERRC", "ERRS",
                                 "LATC", "MODL", "SHCL", "SPGR", "SYMM", "TITL", "TYPE", "XYZR"};

// The keyword that the first word of the line spells in other letter case
// ("cell", "Titl", "atom", "title"), or null. Such a line is no record, and
// no row of a block either: taken for one, or passed over, it would lose
// what it carries without a word. A word with more than letters after the
// keyword ("Cell1", "Atom2", a label) is none.
const char *MiscasedKeyword(const char *line) {
  const char *word;
  size_t n;
  NextLineWord(line, word, n);
  if (n < 4) return nullptr;
  for (size_t i = 4; i < n; i++)
    if (!std::isalpha(static_cast<unsigned char>(word[i]))) return nullptr;
  for (const char *key : kKeywords) {
    bool same = true, exact = true;
    for (size_t i = 0; i < 4 && same; i++) {
      same = std::toupper(static_cast<unsigned char>(word[i])) == key[i];
      exact = exact && word[i] == key[i];
    }
    if (same && !exact) return key;
  }
  return nullptr;
}

// The text of a record after its keyword and the blanks and tabs that
// follow it.
std::string RecordText(const char *line) {
  const char *p = AfterKeyword(line);
  while (*p == ' ' || *p == '\t') p++;
  return p;
}

// Red, green and blue bytes after the keyword; each is kept to 0 .. 255.
void ReadColour(const char *line, unsigned char *rgb) {
  int c[3];
  if (ReadLineIntegers(AfterKeyword(line), c, 3) != 3) return;
  for (int i = 0; i < 3; i++) rgb[i] = static_cast<unsigned char>(c[i] < 0 ? 0 : c[i] > 255 ? 255 : c[i]);
}

class CrystalMakerReader {
 public:
  CrystalMakerReader(FILE *f, Scene &scene)
      : f_(f), scene_(scene), phase_(structtext::PhaseAt(scene, 0)) {}
  // Reads to the end of the file; false when a limit stopped the read.
  bool Run();
  const std::string &Symbol() const { return symbol_; }

 private:
  // Reads the next line whole (a card of long numbers is not cut).
  bool Line() {
    text_.clear();
    line_ = text_.c_str();
    if (!more_lines(f_)) return false;
    get_line(text_, f_);
    line_ = text_.c_str();
    lineNumber_++;
    if (const char *key = MiscasedKeyword(line_)) {
      std::string word = RecordWord();
      IO::SetLineProblem(lineNumber_, "\"%.40s\" is the keyword %s in other letters: the keywords of these files "
                         "are written in capitals.", word.c_str(), key);
      refused_ = true;
      return false;
    }
    return true;
  }
  // The first word of the line.
  std::string RecordWord() const {
    const char *word;
    size_t n;
    NextLineWord(line_, word, n);
    return std::string(word, n);
  }
  // True (with the problem named) when one of `count` words of the line
  // from word `first` on starts a number but is no plain decimal one
  // ("0x1p0", "1.0abc", "nan"), or for `integers` no plain integer.
  bool Damaged(int first, int count, const char *what, bool integers = false);
  // A card that begins its line with `key` gives `count` plain decimal
  // numbers after it; false (with the problem named) when it does not. The
  // keyword inside other text (a label) makes no such card.
  // The numbers stand from word `first` on (after the words of a BMAX card).
  bool CardValues(const char *key, int count, const char *what, int first = 1);
  // Applies the keywords of the line; false at a limit.
  bool Records(bool &more);
  bool DataLine();
  enum class Row { kRead, kKeyword, kRefused };
  Row ReadRow(int first, int count, std::string *words, float *v, const char *what);
  bool Atom();
  bool Uncertainties();
  bool Type();
  bool BondMax();
  // False, with the problem named, for a card that is no operator.
  bool Symmetry();

  FILE *f_;
  Scene &scene_;
  Crystal &phase_;
  std::string text_;
  const char *line_ = "";
  long lineNumber_ = 0;
  bool refused_ = false;  // a line was refused where it was read
  int mode_ = 0;  // 1 sites, 2 their uncertainties, 3 atom types
  unsigned long firstSite_ = 0;
  unsigned long errsCount_ = 0;
  std::string symbol_;
};

bool CrystalMakerReader::Run() {
  firstSite_ = phase_.sites_.size();
  bool more = Line();
  while (more) {
    if (!Records(more)) return false;
    if (more) more = Line();
  }
  return !refused_;
}

bool CrystalMakerReader::Damaged(int first, int count, const char *what, bool integers) {
  std::string words[16];
  const int n = structtext::SplitWords(line_, words, first + count < 16 ? first + count : 16);
  for (int k = first; k < n; k++) {
    const std::string &w = words[k];
    const bool number = IsNumberWord(w.data(), w.size());
    if (IsDamagedNumber(w.data(), w.size()) || (integers && number && !IsIntegerWord(w.data(), w.size()))) {
      IO::SetLineProblem(lineNumber_, "the %s value \"%s\" is no plain decimal %s.", what, w.c_str(),
                         integers ? "integer" : "number");
      return true;
    }
    // The values are read up to the first word that is no number.
    if (!number) break;
  }
  return false;
}

bool CrystalMakerReader::CardValues(const char *key, int count, const char *what, int first) {
  std::string words[10];
  const int n = structtext::SplitWords(line_, words, first + count);
  if (n == 0 || words[0].compare(0, std::strlen(key), key) != 0) return true;
  for (int k = first; k < first + count; k++) {
    if (k < n && IsNumberWord(words[k].data(), words[k].size())) continue;
    if (k < n)
      IO::SetLineProblem(lineNumber_, "the %s value \"%.40s\" is no plain decimal number.", what, words[k].c_str());
    else
      IO::SetLineProblem(lineNumber_, "the %s card holds %d values, not %d.", key, n - first > 0 ? n - first : 0,
                         count);
    return false;
  }
  return true;
}

bool CrystalMakerReader::Records(bool &more) {
  // The keywords are tested in this order on every line; a block keyword
  // reads the next line at once, and the tests after it (and the data
  // handling) look at that line.
  auto has = [this](const char *k) { return IsRecord(line_, k); };
  XStyle &style = scene_.style_;
  UnitCell &cell = phase_.cell_;
  auto block = [this, &more](int mode) {
    mode_ = mode;
    more = Line();
    return more;
  };
  if (has("ATOM") && !block(1)) return true;
  if (has("BKCL")) {
    mode_ = 0;
    if (Damaged(1, 3, "background colour", true) || !CardValues("BKCL", 3, "background colour")) return false;
    ReadColour(line_, style.background_);
  }
  if (has("BMAX")) {
    mode_ = 0;
    if (!BondMax()) return false;
  }
  if (has("BNCL")) {
    mode_ = 0;
    if (Damaged(1, 3, "bond colour", true) || !CardValues("BNCL", 3, "bond colour")) return false;
    ReadColour(line_, style.bondColour_);
  }
  if (has("BRAD")) {
    mode_ = 0;
    float r;
    if (Damaged(1, 1, "bond radius") || !CardValues("BRAD", 1, "bond radius")) return false;
    if (ReadLineNumbers(AfterKeyword(line_), &r, 1) == 1) style.bondRadius_ = r;
  }
  if (has("CELL")) {
    mode_ = 0;
    if (Damaged(1, 6, "cell") || !CardValues("CELL", 6, "cell")) return false;
    float p[6];
    const size_t n = ReadLineNumbers(AfterKeyword(line_), p, 6);
    for (size_t i = 0; i < n; i++) cell.cellParam_[i] = p[i];
  }
  if (has("ERRC")) {
    mode_ = 0;
    if (Damaged(1, 6, "cell uncertainty") || !CardValues("ERRC", 6, "cell uncertainty")) return false;
    float p[6];
    const size_t n = ReadLineNumbers(AfterKeyword(line_), p, 6);
    for (size_t i = 0; i < n; i++) cell.cellEsd_[i] = p[i];
  }
  if (has("ERRS")) {
    if (!block(2)) return true;
  }
  if (has("LATC")) {
    mode_ = 0;
    // The first character of the word after the keyword.
    std::string w[2];
    if (structtext::SplitWords(line_, w, 2) == 2) {
      if (symbol_.empty())
        symbol_.assign(1, w[1][0]);
      else
        symbol_[0] = w[1][0];
    }
  }
  if (has("MODL")) {
    mode_ = 0;
    int m;
    // A decimal number ("010" is ten).
    if (Damaged(1, 1, "model", true) || !CardValues("MODL", 1, "model")) return false;
    if (ReadLineIntegers(AfterKeyword(line_), &m, 1) == 1 && m > -1000000 && m < 1000000) style.modelKind_ = m - 1;
  }
  if (has("SHCL")) {
    mode_ = 0;
    int v;
    if (Damaged(1, 1, "cell mode", true) || !CardValues("SHCL", 1, "cell mode")) return false;
    if (ReadLineIntegers(AfterKeyword(line_), &v, 1) == 1 && v >= -32768 && v <= 32767)
      style.cellMode_ = static_cast<short>(v);
  }
  if (has("SPGR")) {
    mode_ = 0;
    // The four words after the keyword, joined with single blanks.
    std::string w[5];
    if (structtext::SplitWords(line_, w, 5) >= 2) {
      symbol_ = w[1] + " " + w[2] + " " + w[3] + " " + w[4];
      // The cell keeps at most 23 characters of a symbol.
      if (symbol_.size() > 23) symbol_.resize(23);
    }
  }
  if (has("SYMM")) {
    mode_ = 0;
    if (!Symmetry()) return false;
  }
  if (has("TITL")) {
    mode_ = 0;
    phase_.title_ = RecordText(line_);
  }
  if (has("TYPE")) {
    if (!block(3)) return true;
  }
  if (has("XYZR")) {
    mode_ = 0;
    float r[6];
    if (Damaged(1, 6, "range") || !CardValues("XYZR", 6, "range")) return false;
    if (ReadLineNumbers(AfterKeyword(line_), r, 6) == 6)
      for (int i = 0; i < 6; i++) phase_.range_[i] = r[i];
  }
  if (dbtext::IsDataLine(line_)) return DataLine();
  return true;
}

bool CrystalMakerReader::BondMax() {
  if ((long long)phase_.bondSpecs_.size() > kMaxBondSpecs) {
    IO::Printf("======================================================\n");
    IO::Printf("Number of Bond Specifications out of range\n bond_sNum=%lu\n MAX_BONDS_SPEC=%lld\n",
               phase_.bondSpecs_.size(), kMaxBondSpecs);
    IO::Printf("======================================================\n");
    return false;
  }
  // The two element names (cut to their field) and the length, as words.
  if (Damaged(3, 1, "bond length") || !CardValues("BMAX", 1, "bond length", 3)) return false;
  std::string w[4];
  double length = 0.0;
  if (structtext::SplitWords(line_, w, 4) < 4 || !ReadNumberWord(w[3].data(), w[3].size(), length) ||
      !std::isfinite((float)length))
    return true;
  BondSpec *spec = new BondSpec;
  BondSpec::SetName(spec->a1_, w[1].substr(0, BondSpec::NAME_LEN).c_str());
  BondSpec::SetName(spec->a2_, w[2].substr(0, BondSpec::NAME_LEN).c_str());
  spec->maxLength_ = (float)length;
  spec->minLength_ = 0.0f;
  spec->searchMode_ = 0;
  spec->boundaryMode_ = 1;
  spec->flags_ = BondSpec::SHOW_POLY;
  phase_.bondSpecs_.add(spec);
  return true;
}

// A symmetry card, "SYMM -x+1/2 y+1/2 -z" or with commas between the rows:
// one operator of three rows whose rotation is a crystal's. Only a line that
// begins with the keyword is a card; the keyword inside other text (a
// title) is none. An empty card is passed over.
bool CrystalMakerReader::Symmetry() {
  const char *p = line_;
  while (*p == ' ' || *p == '\t') p++;
  if (std::strncmp(p, "SYMM", 4) != 0) return true;
  p += 4;
  while (*p && *p != ' ' && *p != '\t') p++;  // the rest of a longer keyword word
  std::string text(p);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.pop_back();
  if (text.find_first_not_of(" \t") == std::string::npos) return true;
  auto m = std::make_unique<Matrix4D>();
  const bool read = ReadOperatorText(text, *m);
  if (!read || !IsLatticeRotation(*m)) {
    const std::string shown = text.substr(text.find_first_not_of(" \t"), 40);
    IO::SetLineProblem(lineNumber_, "the SYMM card \"%s\" is %s", shown.c_str(),
                       read ? "no symmetry operation of a crystal (its rotation is no matrix of whole numbers "
                              "with determinant 1 or -1 and order 1, 2, 3, 4 or 6)."
                            : "no operator of three rows x, y and z.");
    return false;
  }
  phase_.cell_.ops_.add(m.release());
  return true;
}

bool CrystalMakerReader::DataLine() {
  switch (mode_) {
    case 1:
      if ((long long)(phase_.sites_.size() - firstSite_) >= structtext::kMaxAtoms) {
        structtext::ReportTooManyAtoms((long long)(phase_.sites_.size() - firstSite_));
        return false;
      }
      return Atom();
    case 2:
      return Uncertainties();
    case 3:
      return Type();
    default:
      break;
  }
  return true;
}

// A row of a block: `first` words of text (a symbol, a label), then `count`
// plain decimal numbers that a float holds, into v. A line whose first word
// is four or more capital letters is a keyword line of the format (one this
// reader does not take, or a label holding a keyword), which no row is.
CrystalMakerReader::Row CrystalMakerReader::ReadRow(int first, int count, std::string *words, float *v,
                                                    const char *what) {
  const int n = structtext::SplitWords(line_, words, first + count);
  size_t caps = 0;
  while (n > 0 && caps < words[0].size() && words[0][caps] >= 'A' && words[0][caps] <= 'Z') caps++;
  if (n > 0 && caps >= 4 && caps == words[0].size()) return Row::kKeyword;
  for (int k = first; k < first + count; k++) {
    double x = 0.0;
    if (k >= n) {
      IO::SetLineProblem(lineNumber_, "the %s line holds %d values, not %d.", what, n - first > 0 ? n - first : 0,
                         count);
      return Row::kRefused;
    }
    if (!ReadNumberWord(words[k].data(), words[k].size(), x) || !std::isfinite((float)x)) {
      IO::SetLineProblem(lineNumber_, "the %s value \"%.40s\" is no plain decimal number a float holds.", what,
                         words[k].c_str());
      return Row::kRefused;
    }
    v[k - first] = (float)x;
  }
  return Row::kRead;
}

bool CrystalMakerReader::Atom() {
  std::string w[5];
  float x[3];
  const Row row = ReadRow(2, 3, w, x, "atom");
  if (row != Row::kRead) return row == Row::kKeyword;
  XSite &site = dbtext::AppendSite(phase_);
  site.SetSymbol(w[0].substr(0, 2).c_str());
  site.SetLabel(w[1].substr(0, 6).c_str());
  for (int i = 0; i < 3; i++) site.xyz_[i] = x[i];
  return true;
}

bool CrystalMakerReader::Uncertainties() {
  const unsigned long k = firstSite_ + errsCount_;
  if (k >= phase_.sites_.size()) return true;
  std::string w[4];
  float e[3];
  const Row row = ReadRow(1, 3, w, e, "coordinate uncertainty");
  if (row != Row::kRead) return row == Row::kKeyword;
  errsCount_++;
  XSite &site = *phase_.sites_[k];
  site.SetLabel(w[0].substr(0, 7).c_str());
  for (int i = 0; i < 3; i++) site.xyzEsd_[i] = e[i];
  return true;
}

bool CrystalMakerReader::Type() {
  std::string w[5];
  float v[4];
  const Row row = ReadRow(1, 4, w, v, "atom type");
  if (row != Row::kRead) return row == Row::kKeyword;
  const std::string symbol = w[0].substr(0, 3);
  // The other properties are those of the element in the element table.
  Element *type = new Element(symbol.c_str());
  std::memset(type->symbol_, 0, sizeof type->symbol_);
  std::memcpy(type->symbol_, symbol.data(), symbol.size());
  type->radius_ = v[0];
  for (int i = 0; i < 3; i++) type->colour_[i] = ColourByte(v[1 + i]);
  scene_.atomTypes_.add(type);
  return true;
}

}  // namespace

int readCMstream(FILE *file, Scene &scene) {
  CrystalMakerReader reader(file, scene);
  if (!reader.Run()) return -1;
  Crystal &phase = *scene.phases_[0];
  return phase.cell_.setStandardName(reader.Symbol().c_str(), 1) == 0 ? -1 : 0;
}

int readCMfile(const std::string &path, Scene &scene) {
  return ReadFromPath(path, -3, [&](FILE *file) { return readCMstream(file, scene); });
}
