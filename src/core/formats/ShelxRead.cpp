#include "core/formats/ShelxRead.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/formats/CifRead.h"
#include "core/formats/LatticeRotation.h"
#include "core/formats/ElementFromLabel.h"
#include "core/formats/ShelxLattice.h"
#include "core/math/Matrix4D.h"
#include "core/model/CellEdges.h"
#include "core/model/Crystal.h"
#include "core/model/IsoNotGiven.h"
#include "core/model/SpaceGroup.h"
#include "core/formats/StructureText.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "core/util/NumberWords.h"
#include "core/util/TextFile.h"
#include "core/util/TextSource.h"

namespace {

// Line buffer of the cards; a continued atom record is joined within it.
const int kLineSize = 1024;
// A continuation line of an atom record keeps at most 149 characters.
const int kContinuationSize = 150;
// A space group has at most 48 operators per lattice point; a file that
// lists more distinct symmetry cards than that describes no group, and the
// surplus is not kept (it would only make the identification slower).
const unsigned long kMaxSymmCards = 48;

// The arguments of a card: from the character at `start`, or empty when the
// line is shorter.
const char *Arguments(const char *line, size_t start) {
  const size_t n = std::strlen(line);
  return n > start ? line + start : line + n;
}

bool IsWordBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The next word of a text from p on (blanks and tabs between words): its
// start, and its length; 0 at the end of the text.
size_t NextWord(const char *&p) {
  while (*p && IsWordBlank(*p)) p++;
  size_t n = 0;
  while (p[n] && !IsWordBlank(p[n])) n++;
  return n;
}

// The value of a plain whole number word; values beyond the int range are
// clamped (a word too long to read is beyond it).
long IntegerValue(const char *p, size_t n) {
  long v = 0;
  if (!ReadIntegerWord(p, n, v)) v = n > 0 && *p == '-' ? -1000000000L : 1000000000L;
  if (v > 1000000000L) v = 1000000000L;
  if (v < -1000000000L) v = -1000000000L;
  return v;
}

// The integer of the first word of a text; false when the text starts with
// no plain whole number. A word a C conversion would read a number from
// though it is no whole number ("0x2", "4abc", "4.5") is damaged: `damaged`
// is then set.
bool ReadInt(const char *text, long &value, bool &damaged) {
  const char *p = text;
  const size_t n = NextWord(p);
  damaged = false;
  if (!IsIntegerWord(p, n)) {
    damaged = IsDamagedNumber(p, n) || IsNumberWord(p, n);
    return false;
  }
  value = IntegerValue(p, n);
  return true;
}

// The element symbol of an SFAC word: its first two characters, the first
// upper case and a second letter lower case ("CL" gives "Cl", "C" gives "C").
std::string ElementSymbol(const char *word) {
  std::string s;
  if (!word[0]) return s;
  // The several species of no known element this system writes (X1, X2,
  // ...) keep their own names.
  const char *placeholder = PlaceholderName(word);
  if (placeholder && placeholder[1] != 'X') return placeholder;
  s += static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
  if (std::isalpha(static_cast<unsigned char>(word[1])))
    s += static_cast<char>(std::tolower(static_cast<unsigned char>(word[1])));
  return s;
}

// The instructions of instruction and result files (the first four
// characters of their names). A record that begins with a letter and is
// none of them is an atom.
const char *const kInstructions[] = {
    "ABIN", "ACTA", "AFIX", "ANIS", "ANSC", "ANSR", "ATOM", "BASF", "BEDE", "BIND", "BLOC", "BOND", "BUMP",
    "CELL", "CGLS", "CHIV", "CONF", "CONN", "DAMP", "DANG", "DEFS", "DELU", "DFIX", "DISP", "EADP", "EGEN",
    "END",  "EQIV", "ESEL", "EXTI", "EXYZ", "FEND", "FLAT", "FMAP", "FRAG", "FREE", "FVAR", "GRID", "HFIX",
    "HKLF", "HOPE", "HTAB", "INIT", "ISOR", "L.S.", "LATT", "LAUE", "LIST", "LONE", "MERG", "MOLE", "MORE",
    "MOVE", "MPLA", "NCSY", "NEUT", "NOTR", "OMIT", "PART", "PATT", "PHAN", "PLAN", "PRIG", "PSEE", "REM",
    "RESI", "RIGU", "RTAB", "SADI", "SAME", "SFAC", "SHEL", "SIMU", "SIZE", "SPEC", "STIR", "SUMP", "SWAT",
    "SYMM", "TEMP", "TEXP", "TIME", "TITL", "TREF", "TWIN", "TWST", "UNIT", "VECT", "WGHT", "WIGL", "WPDB",
    "XNPD", "ZERR", nullptr};

// True when the record's first word names an instruction (in any case).
bool IsInstruction(const char *card) {
  char upper[5] = {0, 0, 0, 0, 0};
  for (int k = 0; k < 4 && card[k]; k++) upper[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(card[k])));
  for (const char *const *w = kInstructions; *w; w++)
    if (std::strncmp(upper, *w, std::strlen(*w)) == 0) return true;
  return false;
}

// True when the record goes on in the next line (its last word is "=").
bool Continued(const char *line) {
  const char *eq = std::strrchr(line, '=');
  if (!eq) return false;
  for (const char *p = eq + 1; *p; p++)
    if (*p != ' ' && *p != '\t') return false;
  return true;
}

// The columns (counted from 1) of word `index` (from 0) of a line, words
// being separated by blanks and tabs, for messages; first is 0 when the
// line has fewer words or the word starts at or after `within` characters
// (in a continuation line joined to the record).
void WordColumns(const char *line, int index, size_t within, int &first, int &last) {
  first = last = 0;
  size_t p = 0;
  for (int k = 0;; k++) {
    while (line[p] == ' ' || line[p] == '\t') p++;
    if (!line[p] || p >= within) return;
    const size_t b = p;
    while (line[p] && line[p] != ' ' && line[p] != '\t') p++;
    if (k == index) {
      first = static_cast<int>(b) + 1;
      last = static_cast<int>(std::min(p, within));
      return;
    }
  }
}

struct ShelxState {
  ObjVector<MatrixD> ops;        // the identity first, then the SYMM cards
  char letter = 'P';             // lattice letter of LATT
  std::vector<std::string> elements;  // SFAC, element n at index n-1
  std::vector<float> freeVars;   // FVAR, free variable n at index n-1
  bool cellRead = false;
  std::string problem;  // the first thing that makes the file unreadable
};

bool SameOperator(const MatrixD &a, const MatrixD &b) {
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++)
      if (std::fabs(a(r, c) - b(r, c)) > 1e-6) return false;
  return true;
}

// Calls take(line, index, word, length) for each word of a card after its
// name (the first `skip` characters of its line), then for those of each
// continuation line while a line ends in "=" (which is no word): `line` is
// the line the word stands on and `index` its place there (the card's name
// being word 0 of its own line). Stops when take returns false. A card
// continued at the end of the file, or by a line that does not begin with
// a blank, is noted.
template <class Take>
void ReadCardWords(const char *first, size_t skip, const char *card, FILE *file, ShelxState &state, Take take) {
  std::string line = first;
  int index = 1;
  for (;;) {
    const bool more = Continued(line.c_str());
    if (more) line.erase(line.rfind('='));
    const char *p = line.c_str() + std::min(skip, line.size());
    for (size_t len; (len = NextWord(p)) > 0; p += len, index++)
      if (!take(line.c_str(), index, p, len)) return;
    if (!more) return;
    std::string next;
    const bool end = !more_lines(file);
    if (!end) get_line(next, file);
    next = next.substr(0, next.find('!'));
    if (end || next.empty() || !IsWordBlank(next[0])) {
      if (state.problem.empty())
        state.problem = IO::LinePrefix(LastLineNumber(file)) + "the " + card +
                        (end ? " card ends in \"=\", but the file ends after it."
                             : " card of the line before ends in \"=\", but this line does not go on with it.");
      return;
    }
    line = next;
    skip = 0;
    index = 0;
  }
}

// A symmetry card: one operator of three rows whose rotation is a
// crystal's. A card that reads as none is noted with its line.
void ReadSymmCard(const char *line, FILE *file, ShelxState &state) {
  std::string words;
  ReadCardWords(line, 4, "SYMM", file, state, [&](const char *, int, const char *p, size_t len) {
    if (!words.empty()) words += ' ';
    words.append(p, len);
    return true;
  });
  if (!state.problem.empty()) return;
  // Translations written as decimals are the fractions they were rounded
  // from, as the refinement programs read them: "Z+0.333" is z + 1/3, so
  // that the group of the operators is found. (Blanks inside an expression,
  // "1/2 - X, Y, Z", are left to the operator reader.)
  auto m = std::make_unique<Matrix4D>();
  const bool read = ReadOperatorText(ShelxSymmFractions(words), *m);
  if (!read || !IsLatticeRotation(*m)) {
    if (state.problem.empty()) {
      std::string shown = words;
      if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
      state.problem = IO::LinePrefix(LastLineNumber(file)) + "the SYMM card \"" + shown + "\" is " +
                      (read ? "no symmetry operation of a crystal (its rotation is no matrix of whole "
                              "numbers with determinant 1 or -1 and order 1, 2, 3, 4 or 6)."
                            : "no operator of three rows x, y and z.");
    }
    return;
  }
  if (state.ops.size() > kMaxSymmCards) return;
  for (unsigned long i = 0; i < state.ops.size(); i++)
    if (SameOperator(*m, *state.ops[i])) return;
  state.ops.add(m.release());
}

// Notes (as the first problem) that word `index` (from 0, the card's name
// being word 0) of the card in `line`, line `lineNumber` of the file, is
// `what` ("no number").
void NoteCardWordAt(const char *line, long lineNumber, int index, const char *card, ShelxState &state,
                    const char *what) {
  if (!state.problem.empty()) return;
  int first, last;
  WordColumns(line, index, std::strlen(line), first, last);
  const std::string word = first ? std::string(line + first - 1, static_cast<size_t>(last - first + 1)) : "";
  state.problem = IO::LinePrefix(lineNumber, first, last) + "the " + card + " card gives \"" +
                  word.substr(0, 20) + "\", which is " + what + ".";
}

// The same for a word of the line the file has just given.
void NoteCardWord(const char *line, int index, const char *card, FILE *file, ShelxState &state, const char *what) {
  NoteCardWordAt(line, LastLineNumber(file), index, card, state, what);
}

// The same for a word that is a damaged number, or no number at all.
void NoteDamagedWord(const char *line, int index, const char *card, FILE *file, ShelxState &state) {
  NoteCardWord(line, index, card, file, state, "no number");
}

// The element symbols of an SFAC card. In its short form, a list of
// element symbols, a word that names no element (nor the placeholder of an
// unknown one) would give its atoms an element the file does not name, and
// is noted. The long form gives one name and its form-factor coefficients:
// the numbers are no elements and must not shift the numbering, and the
// name may be one of the file's own (a valence density), as the
// coefficients say how it scatters; every word after the name is one of
// those numbers, and one that is none ("2.31x", "abc") is noted.
void ReadSfacCard(const char *line, FILE *file, ShelxState &state) {
  struct Word {
    std::string line, text;
    int index;
  };
  std::vector<Word> words;
  bool coefficients = false;
  ReadCardWords(line, 4, "SFAC", file, state, [&](const char *at, int index, const char *p, size_t len) {
    words.push_back({at, std::string(p, len), index});
    coefficients = coefficients || !std::isalpha(static_cast<unsigned char>(*p));
    return true;
  });
  for (size_t k = 0; k < words.size(); k++) {
    const Word &w = words[k];
    if (coefficients && k > 0) {
      if (!IsNumberWord(w.text.data(), w.text.size())) {
        NoteDamagedWord(w.line.c_str(), w.index, "SFAC", file, state);
        return;
      }
      continue;
    }
    if (!std::isalpha(static_cast<unsigned char>(w.text[0]))) continue;
    const std::string symbol = ElementSymbol(w.text.c_str());
    if (!coefficients && !IsPlaceholderSpecies(w.text.c_str()) && !IsElementSymbol(symbol.c_str())) {
      NoteCardWord(w.line.c_str(), w.index, "SFAC", file, state, "no element");
      return;
    }
    state.elements.push_back(symbol);
  }
}

// The numbers of atoms of each element in the cell: whole or decimal
// counts, none negative. The values are not kept, but a word that is none
// is a slip of the file's writer.
void ReadUnitCard(const char *line, FILE *file, ShelxState &state) {
  ReadCardWords(line, 4, "UNIT", file, state, [&](const char *at, int index, const char *p, size_t len) {
    double v;
    if (!ReadNumberWord(p, len, v)) {
      NoteDamagedWord(at, index, "UNIT", file, state);
      return false;
    }
    if (!std::isfinite(v) || v < 0.0) {
      NoteCardWord(at, index, "UNIT", file, state, "no count of atoms");
      return false;
    }
    return true;
  });
}

// The lattice type of a LATT card: 1 to 7 (P, I, R, F, A, B, C), negative
// for a lattice without a centre of symmetry. Any other number, or a word
// that is no whole number, names no lattice and is noted; a card without a
// number keeps the default, 1. The number may stand on a continuation line.
void ReadLattCard(const char *line, FILE *file, ShelxState &state, UnitCell &cell) {
  std::string at, word;
  int index = 0;
  long lineNumber = 0;
  ReadCardWords(line, 4, "LATT", file, state, [&](const char *text, int i, const char *p, size_t len) {
    at = text;
    index = i;
    word.assign(p, len);
    lineNumber = LastLineNumber(file);
    return false;
  });
  if (word.empty() || !state.problem.empty()) return;
  long n;
  bool damaged;
  if (!ReadInt(word.c_str(), n, damaged)) {
    NoteCardWordAt(at.c_str(), lineNumber, index, "LATT", state, "no whole number");
    return;
  }
  const long a = n < 0 ? -n : n;
  if (a < 1 || a > kShelxLatticeTypes) {
    int first, last;
    WordColumns(at.c_str(), index, at.size(), first, last);
    state.problem = IO::LinePrefix(lineNumber, first, last) + "the LATT card gives " + std::to_string(n) +
                    ", which names no lattice type (1 to " + std::to_string(kShelxLatticeTypes) + ", or -1 to -" +
                    std::to_string(kShelxLatticeTypes) + " for a lattice without a centre of symmetry).";
    return;
  }
  if (n < 0) cell.centro_ = 0;
  state.letter = kShelxLatticeLetters[a - 1];
}

// The free variables of an FVAR card, and of its continuation lines when
// it ends in "=": plain finite numbers; a word that is none is noted.
void ReadFvarCard(const char *line, FILE *file, ShelxState &state) {
  ReadCardWords(line, 4, "FVAR", file, state, [&](const char *at, int index, const char *p, size_t len) {
    double word;
    const float v = ReadNumberWord(p, len, word) ? static_cast<float>(word) : NAN;
    if (!std::isfinite(v)) {
      NoteDamagedWord(at, index, "FVAR", file, state);
      return false;
    }
    state.freeVars.push_back(v);
    return true;
  });
}

// The cell card (the wavelength, then a, b, c, alpha, beta, gamma) and the
// card of its uncertainties (Z, then those of the six parameters): seven
// plain finite numbers each, and nothing after them, on the card's line
// and its continuation lines. A card that gives fewer or more, or
// uncertainties below zero, is noted.
void ReadCellCard(const char *line, const char *card, FILE *file, ShelxState &state, UnitCell &cell) {
  const bool isCell = card[0] == 'C';
  struct Word {
    std::string line;
    long lineNumber;
    int index;
  };
  // The words read, and the one after the seventh number, or the first
  // that is no number.
  std::vector<Word> words;
  float v[7];
  int n = 0;
  bool stopped = false, notNumber = false;
  ReadCardWords(line, 4, card, file, state, [&](const char *at, int index, const char *p, size_t len) {
    words.push_back({at, LastLineNumber(file), index});
    double word;
    if (n == 7 || !ReadNumberWord(p, len, word) || !std::isfinite(static_cast<float>(word))) {
      stopped = true;
      notNumber = n < 7 && IsDamagedNumber(p, len);
      return false;
    }
    v[n++] = static_cast<float>(word);
    return true;
  });
  if (!state.problem.empty()) return;
  if (notNumber) {
    const Word &w = words.back();
    NoteCardWordAt(w.line.c_str(), w.lineNumber, w.index, card, state, "no number");
  }
  float *dst = isCell ? cell.cellParam_ : cell.cellEsd_;
  for (int k = 1; k < n; k++) dst[k - 1] = v[k];
  if (isCell && n > 1) state.cellRead = true;
  const bool more = n == 7 && stopped;
  if ((n < 7 || more) && state.problem.empty()) {
    int first = 0, last = 0;
    long lineNumber = LastLineNumber(file);
    if (more) {
      const Word &w = words.back();
      WordColumns(w.line.c_str(), w.index, w.line.size(), first, last);
      lineNumber = w.lineNumber;
    }
    state.problem = IO::LinePrefix(lineNumber, first, last) + "the " + card + " card " +
                    (more ? "gives more than " : "does not give ") +
                    (isCell ? "a wavelength and six finite cell parameters."
                            : "Z and the six uncertainties of the cell parameters.");
  }
  if (n < 7 || !state.problem.empty()) return;
  if (!isCell) {
    for (int k = 0; k < 7; k++)
      if (v[k] < 0.0f) {
        const Word &w = words[static_cast<size_t>(k)];
        NoteCardWordAt(w.line.c_str(), w.lineNumber, w.index, card, state,
                       k ? "no uncertainty (it is below zero)" : "no Z (it is below zero)");
        return;
      }
    return;
  }
  const int edge = UnusableCellEdge(v + 1);
  if (edge >= 0) {
    char text[160];
    int first, last;
    const Word &w = words[static_cast<size_t>(1 + edge)];
    WordColumns(w.line.c_str(), w.index, w.line.size(), first, last);
    std::snprintf(text, sizeof text, "the CELL card gives the cell length %c = %g A, outside %s.", "abc"[edge],
                  static_cast<double>(v[1 + edge]), kCellEdgeRange);
    state.problem = IO::LinePrefix(w.lineNumber, first, last) + text;
  }
}

// An atom record as its words read: the label, the element number, and up
// to ten plain decimal numbers, with where the reading stopped.
struct AtomRecord {
  const char *line = nullptr;  // the record, a continuation joined
  size_t firstLine = 0;        // where a continuation starts in it
  long end = 0;                // the file position after the record's first line
  std::string label;
  int element = 0;
  int n = 1;         // words read: the label, the element number, the numbers
  int damaged = -1;  // the word that is a damaged number
  // Doubles: a fixed occupancy such as 11.020833 keeps its digits, which a
  // float of that size would cut after the fifth decimal.
  double v[10];
  std::string words[10];  // their texts, for messages
  const char *stop = "";  // the word at which the reading stopped
  size_t stopLength = 0;
};

// Joins the next line of the file to a record that goes on there (the
// record ending in "=", which is no part of it), and so on while the
// joined line ends in "=" again; returns where the first continuation
// starts. What follows "!" in a continuation line is a comment.
size_t JoinContinuation(char *line, FILE *file) {
  const size_t firstLine =
      Continued(line) ? static_cast<size_t>(std::strrchr(line, '=') - line) : std::strlen(line);
  while (Continued(line)) {
    *std::strrchr(line, '=') = '\0';
    char next[kContinuationSize];
    next[0] = '\0';
    if (more_lines(file)) get_line(next, sizeof next, file);
    if (char *bang = std::strchr(next, '!')) *bang = '\0';
    const size_t used = std::strlen(line);
    if (used + 2 >= static_cast<size_t>(kLineSize)) break;
    std::snprintf(line + used, static_cast<size_t>(kLineSize) - used, " %s", next);
  }
  return firstLine;
}

// The label, the element number and up to ten plain decimal numbers: the
// reading stops at the first word of text; a damaged number makes the
// record unreadable.
void SplitAtomRecord(AtomRecord &r) {
  const char *p = r.line;
  size_t len = NextWord(p);
  r.label.assign(p, len);
  p += len;
  len = NextWord(p);
  if (IsIntegerWord(p, len)) {
    r.element = static_cast<int>(IntegerValue(p, len));
    r.n = 2;
    for (p += len; r.n < 12; r.n++, p += len) {
      len = NextWord(p);
      if (len == 0) break;
      // Nothing but numbers follows the element number: a word of text
      // where a value belongs ("abc" for U) is as damaged as "0.05x", and
      // must not read as a record that leaves the value out.
      if (!ReadNumberWord(p, len, r.v[r.n - 2])) {
        r.damaged = r.n;
        break;
      }
      r.words[r.n - 2] = std::string(p, std::min<size_t>(len, 20));
    }
  } else if (IsDamagedNumber(p, len) || IsNumberWord(p, len)) {
    r.damaged = 1;
  }
  r.stop = p;
  r.stopLength = len;
}

// The problem of a record, as the file's first: the record's line and the
// columns of word `index`, then the text.
void NoteAtomProblem(const AtomRecord &r, int index, FILE *file, const std::string &text,
                     ShelxState &state) {
  int first, last;
  WordColumns(r.line, index, r.firstLine, first, last);
  state.problem = IO::LinePrefix(LineNumberAt(file, r.end), first, last) + text;
}

// A damaged number past the coordinates is named itself.
bool NoteDamagedAtomNumber(const AtomRecord &r, FILE *file, ShelxState &state) {
  if (r.damaged < 5) return false;
  if (state.problem.empty())
    NoteAtomProblem(r, r.damaged, file,
                    "the atom record " + r.label.substr(0, 20) + " gives \"" +
                        std::string(r.stop, std::min<size_t>(r.stopLength, 20)) +
                        "\", which is no number.",
                    state);
  return true;
}

// A damaged element number or coordinate leaves the atom without it: no
// element number, one that names no SFAC entry, or fewer than three
// coordinates.
bool NoteMissingAtomParts(const AtomRecord &r, FILE *file, ShelxState &state) {
  const bool knownElement =
      r.element >= 1 && static_cast<size_t>(r.element) <= state.elements.size();
  if (r.n >= 5 && knownElement) return false;
  if (!state.problem.empty()) return true;
  const long lineNumber = LineNumberAt(file, r.end);
  char text[200];
  int first, last;
  if (r.n < 2 && r.damaged == 1) {
    WordColumns(r.line, 1, r.firstLine, first, last);
    std::snprintf(text, sizeof text,
                  "the atom %.20s gives \"%.20s\" as its element number, which is no whole number.",
                  r.label.c_str(), std::string(r.stop, r.stopLength).c_str());
  } else if (r.n < 2) {
    WordColumns(r.line, 1, r.firstLine, first, last);
    std::snprintf(text, sizeof text, "the atom %.20s has no element number.", r.label.c_str());
  } else if (!knownElement) {
    WordColumns(r.line, 1, r.firstLine, first, last);
    std::snprintf(text, sizeof text, "the element number %d of atom %.20s names no SFAC entry (%zu given).",
                  r.element, r.label.c_str(), state.elements.size());
  } else {
    // The columns where the three coordinates belong, as far as the line
    // goes.
    WordColumns(r.line, 2, r.firstLine, first, last);
    for (int k = 4; k > 2 && first; k--) {
      int f, l;
      WordColumns(r.line, k, r.firstLine, f, l);
      if (f) {
        last = l;
        break;
      }
    }
    std::snprintf(text, sizeof text, "the atom %.20s does not have three coordinates.", r.label.c_str());
  }
  state.problem = IO::LinePrefix(lineNumber, first, last) + text;
  return true;
}

// Numbers beyond the range of a float ("1e99"), and "nan": an atom record
// with such a number makes the file unreadable.
bool NoteNonFiniteAtomNumber(const AtomRecord &r, FILE *file, ShelxState &state) {
  for (int k = 0; k < r.n - 2; k++)
    if (!std::isfinite(r.v[k]) || std::fabs(r.v[k]) > FLT_MAX) {
      if (state.problem.empty())
        NoteAtomProblem(r, k + 2, file,
                        "the atom record " + r.label.substr(0, 20) + " holds a number that is not finite.",
                        state);
      return true;
    }
  return false;
}

// The number of coded values that the site takes: the coordinates, the
// occupancy, and one isotropic or six anisotropic values.
int CodedValues(const AtomRecord &r) { return r.n == 12 ? 10 : r.n >= 7 ? 5 : r.n - 2; }

// A reference to a free variable that the FVAR cards do not give would
// leave the plain part of the code (48.0 for 481.0) as if it were the value.
bool NoteUnknownFreeVariable(const AtomRecord &r, FILE *file, ShelxState &state) {
  for (int k = 0; k < CodedValues(r); k++) {
    const int m = ShelxFreeVariable(r.v[k]);
    if (std::abs(m) < 2 || static_cast<size_t>(std::abs(m)) <= state.freeVars.size()) continue;
    if (state.problem.empty()) {
      static const char *const kWhat[10] = {"x", "y", "z", "occupancy", "U11", "U22", "U33", "U23", "U13", "U12"};
      char text[240];
      std::snprintf(text, sizeof text,
                    "the atom record %.20s gives its %s as %.20s, which refers to free variable %d, but the "
                    "FVAR cards give %zu free variable%s.",
                    r.label.c_str(), k == 4 && r.n < 12 ? "Uiso" : kWhat[k], r.words[k].c_str(), std::abs(m),
                    state.freeVars.size(), state.freeVars.size() == 1 ? "" : "s");
      NoteAtomProblem(r, k + 2, file, text, state);
    }
    return true;
  }
  return false;
}

// The site of a record that reads, its coded values decoded.
void AddAtomSite(const AtomRecord &r, Crystal &phase, const ShelxState &state) {
  XSite *site = new XSite;
  site->SetLabel(r.label.c_str());
  site->SetSymbol(state.elements[static_cast<size_t>(r.element) - 1].c_str());
  for (int k = 0; k < 3; k++)
    site->xyz_[k] = static_cast<float>(DecodeShelxValue(r.v[k], state.freeVars));
  if (r.n >= 6) site->occupancy_ = static_cast<float>(DecodeShelxValue(r.v[3], state.freeVars));
  if (r.n == 12) {
    phase.anisoPresent_ = 1;
    // The file gives 11, 22, 33, 23, 13, 12; the site keeps 11, 22, 33,
    // 12, 13, 23.
    static const int kOrder[6] = {0, 1, 2, 5, 4, 3};
    for (int k = 0; k < 6; k++)
      site->aniso_[kOrder[k]] = static_cast<float>(DecodeShelxValue(r.v[4 + k], state.freeVars));
  } else if (r.n >= 7) {
    // A negative value (a multiple of the Ueq of the atom a hydrogen rides
    // on) is kept as it is.
    site->isoDisp_ = static_cast<float>(DecodeShelxValue(r.v[4], state.freeVars));
    for (float &a : site->aniso_) a = 0.0f;
  } else {
    // A record without U leaves it to the refinement's default: the file
    // gives no value.
    site->flags_ |= kSiteIsoNotGiven;
  }
  phase.sites_.add(site);
}

// An atom record: label, element number, x, y, z, occupancy and one
// isotropic or six anisotropic (U11 U22 U33 U23 U13 U12) values. Returns
// true when it made a site; a record that does not read as an atom (an
// element number that is no number or no SFAC entry, coordinates missing)
// notes the problem.
bool ReadAtomRecord(char *line, FILE *file, Crystal &phase, ShelxState &state) {
  AtomRecord r;
  r.end = std::ftell(file);  // the line is named only when it is wrong
  r.firstLine = JoinContinuation(line, file);
  r.line = line;
  SplitAtomRecord(r);
  if (NoteDamagedAtomNumber(r, file, state) || NoteMissingAtomParts(r, file, state) ||
      NoteNonFiniteAtomNumber(r, file, state) || NoteUnknownFreeVariable(r, file, state))
    return false;
  AddAtomSite(r, phase, state);
  return true;
}

}  // namespace

int readINS_SHELX(const std::string &path, Scene &scene) {
  std::string name;
  IO::getFileName(path, name);
  return ReadFromPath(path, [&](FILE *file) { return readINS_SHELXstream(file, scene, name); });
}

int readINS_SHELXstream(FILE *file, Scene &scene, const std::string &name) {
  if (scene.phases_.empty()) scene.phases_.add(new Crystal(3));
  Crystal &phase = *scene.phases_[0];
  UnitCell &cell = phase.cell_;
  cell.centro_ = 1;

  ShelxState state;
  state.ops.add(new Matrix4D);
  unsigned long sitesRead = 0;
  bool closed = false;  // an HKLF or END card was read
  bool fragment = false;  // within a FRAG block, before its FEND
  char line[kLineSize];
  while (getLineSkipBlank(line, sizeof line, file, "#")) {
    normalizeCIFtag(line);
    if (char *bang = std::strchr(line, '!')) *bang = '\0';
    // A line that begins with a blank goes on with the instruction before
    // it, which ended in "=", or else is a comment ("    created by
    // SHELXL-2018/3 at ..." under the title of a result file): neither is
    // an instruction or an atom of its own. The cards whose values are
    // kept, and atom records, read their continuation lines themselves.
    if (line[0] == ' ' || line[0] == '\t') continue;
    char card[5] = {};
    if (std::sscanf(line, "%4s", card) != 1) continue;
    // Instructions are read in any case.
    for (char &c : card) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool instruction = IsInstruction(card);
    // The atoms of a FRAG block up to its FEND are a fragment of known
    // geometry (in coordinates of the cell its FRAG card gives) that a
    // restraint fits to atoms of the structure: none of them is a site.
    if (std::strcmp(card, "FRAG") == 0) fragment = true;
    if (std::strcmp(card, "FEND") == 0) {
      fragment = false;
      continue;
    }
    if (fragment && std::strcmp(card, "END") != 0 && std::strcmp(card, "HKLF") != 0) continue;
    const char *args = Arguments(line, 5);
    if (std::strstr(card, "TITL")) {
      phase.title_ = args;
    } else if (std::strstr(card, "CELL") || std::strstr(card, "ZERR")) {
      ReadCellCard(line, card, file, state, cell);
    } else if (std::strstr(card, "LATT")) {
      ReadLattCard(line, file, state, cell);
    } else if (std::strstr(card, "SYMM")) {
      ReadSymmCard(line, file, state);
    } else if (std::strstr(card, "SFAC")) {
      ReadSfacCard(line, file, state);
    } else if (std::strstr(card, "UNIT")) {
      ReadUnitCard(line, file, state);
    } else if (std::strstr(card, "FVAR")) {
      ReadFvarCard(line, file, state);
    } else if (std::strstr(card, "REM") || std::strstr(card, "ACTA") || std::strstr(card, "BASF") ||
               std::strstr(card, "LIST") || std::strstr(card, "SUMP") || std::strstr(card, "TWIN") ||
               std::strstr(card, "WGHT")) {
      continue;
    } else if (std::strstr(card, "HKLF")) {
      // HKLF is the last instruction: what follows it up to END is none
      // (the summary remarks of a result file, or the reflections
      // themselves after a negative HKLF number), and holds no atom.
      closed = true;
      break;
    } else if (std::strcmp(card, "END") == 0) {
      closed = true;
      break;
    } else if (!instruction && std::isalpha(static_cast<unsigned char>(card[0]))) {
      if (ReadAtomRecord(line, file, phase, state)) sitesRead++;
    }
  }
  // Instruction and result files end with their HKLF or END card: atoms
  // without one come from a file that was cut.
  if (sitesRead > 0 && !closed && state.problem.empty())
    state.problem = "It ends without its HKLF or END card: the file is cut short.";
  if (!state.problem.empty()) {
    IO::SetReadProblem("%s", state.problem.c_str());
    return -1;
  }
  // Displacement parameters of these files are U, isotropic and anisotropic.
  phase.isoIsB_ = 0;
  phase.anisoKind_ = 0;

  // A centrosymmetric lattice: every operator also times the inversion.
  ObjVector<MatrixD> &ops = state.ops;
  if (cell.centro_) {
    const unsigned long n = ops.size();
    for (unsigned long i = 0; i < n; i++) {
      Matrix4D *m = new Matrix4D;
      for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) (*m)(r, c) = -(*ops[i])(r, c);
      (*m)(3, 3) = 1.0;
      ops.add(m);
    }
  }
  CheckLatticeType(ops, cell.latticePoints_, state.letter, 1);
  cell.latticeId_ = 0;
  cell.setSpgFromSymmetryOP(ops);
  // Coordinates of a maximum-entropy result were written with few digits:
  // they are put onto the special positions they stand for.
  if (name.compare(0, 8, "edma.ins") == 0)
    cell.checkSpecialPosition(phase.sites_, true);
  multSiteMultiplicity(phase.sites_, ops);
  return state.cellRead || sitesRead > 0 ? 0 : -1;
}
