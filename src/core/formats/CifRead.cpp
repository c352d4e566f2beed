#include "core/formats/CifRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/formats/CifBlock.h"
#include "core/model/CellAngles.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "core/util/KeptDigits.h"
#include "core/util/TextFile.h"
#include "core/util/Utf8.h"

// ---------------------------------------------------------------- lines

static bool AcceptLine(const char *line, const char *commentChars) {
  const char *p = line;
  while (*p && std::isspace(static_cast<unsigned char>(*p))) p++;
  if (!*p) return false;
  return !(commentChars && std::strchr(commentChars, *p));
}

char *getLineSkipBlank(char *buffer, int size, FILE *file, const char *commentChars) {
  if (size <= 0) return nullptr;
  buffer[0] = '\0';
  while (more_lines(file)) {
    get_line(buffer, size, file);
    if (AcceptLine(buffer, commentChars)) return buffer;
  }
  return nullptr;
}

void getLineSkipBlankCIF(char *buffer, int size, FILE *file, const char *commentChars) {
  getLineSkipBlank(buffer, size, file, commentChars);
  if (size > 0) normalizeCIFtag(buffer);
}

void normalizeCIFtag(char *text) {
  char *p = text;
  while (*p == ' ' || *p == '\t') p++;
  if (*p != '_') return;
  char *hash = std::strchr(p, '#');
  if (hash) *hash = '\0';
  char *stop = p + std::strcspn(p, " \t");
  for (char *q = p; q < stop; q++) {
    if (*q == '.') *q = '_';
    *q = static_cast<char>(std::tolower(static_cast<unsigned char>(*q)));
  }
  if (hash) *hash = '#';
}

bool isCommentLine(const char *line) {
  if (line[0] == '#') return true;
  for (const char *p = line; *p; p++)
    if (std::isalnum(static_cast<unsigned char>(*p))) return false;
  return true;
}

// ---------------------------------------------------------------- values

static std::string NormalizeTag(std::string_view t) {
  std::string s(t);
  for (char &c : s) {
    if (c == '.') c = '_';
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return s;
}

static std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

static inline bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

static std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
  return s;
}

std::string CifValueText(const CifItem &item) { return std::string(CifValueView(item)); }

std::string_view CifValueView(const CifItem &item) {
  if (item.value.kind != CifToken::Value) return std::string_view();
  if (item.value.quoted || item.value.newLine) return item.value.text();
  // From the value to the end of its line, without a comment.
  std::string_view rest = item.rest;
  const char *v = item.value.text().data();
  if (v >= rest.data() && v <= rest.data() + rest.size())
    rest.remove_prefix(static_cast<size_t>(v - rest.data()));
  for (size_t i = 1; i < rest.size(); i++)
    if (rest[i] == '#' && (rest[i - 1] == ' ' || rest[i - 1] == '\t')) {
      rest = rest.substr(0, i);
      break;
    }
  return TrimRight(rest);
}

static inline char NormalTagChar(char c) {
  return c == '.' ? '_' : (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

size_t CifTagHash::operator()(std::string_view tag) const {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (char c : tag) h = (h ^ static_cast<unsigned char>(NormalTagChar(c))) * 1099511628211ull;
  return static_cast<size_t>(h);
}

bool CifTagEqual::operator()(std::string_view a, std::string_view b) const {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (NormalTagChar(a[i]) != NormalTagChar(b[i])) return false;
  return true;
}

// A number as "%lf" reads it, without leading blanks: an optional sign, then
// what from_chars accepts. `end` is set past it.
static bool ReadDouble(const char *p, const char *e, double &v, const char *&end) {
  bool negative = false;
  if (p < e && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    p++;
    if (p < e && (*p == '+' || *p == '-')) return false;
  }
  auto r = std::from_chars(p, e, v, std::chars_format::general);
  if (r.ec != std::errc() || !std::isfinite(v)) return false;
  if (negative) v = -v;
  end = r.ptr;
  return true;
}

// Digits with at most one point ("0.1234567", "12", "5.") whose digits
// make an integer m below 2^53 with at most 22 of them after the point: m
// and 10^decimals are exact doubles, so their quotient is the correctly
// rounded value, the one any exact parser gives. False for the others.
static bool ExactDecimal(const char *p, const char *e, double &v) {
  static const double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  uint64_t m = 0;
  int count = 0, decimals = 0;
  bool fraction = false;
  for (; p < e; p++) {
    if (*p == '.') {
      fraction = true;
      continue;
    }
    if (++count > 19) return false;  // m could overflow
    m = m * 10 + static_cast<uint64_t>(*p - '0');
    if (fraction) decimals++;
  }
  if (m > (uint64_t{1} << 53) || decimals > 22) return false;
  v = static_cast<double>(m) / kPow10[decimals];
  return true;
}

// 10^-d for d below kNegativePowersOfTen, the very values std::pow gives
// (looked up: a file of many uncertainties once spent a fifth of its read in
// pow).
constexpr long kNegativePowersOfTen = 23;
static double NegativePowerOfTen(long d) {
  static const struct Table {
    Table() {
      for (long k = 0; k < kNegativePowersOfTen; k++) v[k] = std::pow(10.0, static_cast<double>(0 - k));
    }
    double v[kNegativePowersOfTen];
  } table;
  return table.v[d];
}

// The common form of a number, a plain decimal with an optional uncertainty
// in parentheses ("-0.12345(6)", "12", ".5(1)"), read directly with the
// results getValueAndEsd gives; false for any other form (exponents,
// fractions, text after the number), which the general reader takes.
static bool ReadPlainDecimal(const char *word, size_t n, double &value, double &su) {
  const char *p = word, *e = word + n;
  bool negative = false;
  if (p < e && (*p == '+' || *p == '-')) negative = *p++ == '-';
  const char *mantissa = p, *dot = nullptr;
  int digits = 0;
  for (; p < e && (std::isdigit(static_cast<unsigned char>(*p)) || (*p == '.' && !dot)); p++) {
    if (*p == '.')
      dot = p;
    else
      digits++;
  }
  if (digits == 0) return false;
  const char *mantissaEnd = p;
  double esd = 0.0;
  if (p < e) {
    if (*p != '(') return false;
    const char *first = ++p;
    while (p < e && std::isdigit(static_cast<unsigned char>(*p))) p++;
    if (p == first || p + 1 != e || *p != ')') return false;
    if (p - first <= 15) {
      // Up to 15 digits make an integer below 2^53: exactly the double
      // from_chars gives.
      uint64_t digitsValue = 0;
      for (const char *c = first; c < p; c++) digitsValue = digitsValue * 10 + static_cast<uint64_t>(*c - '0');
      esd = static_cast<double>(digitsValue);
    } else {
      auto r = std::from_chars(first, p, esd, std::chars_format::fixed);
      if (r.ec != std::errc() || r.ptr != p) return false;
    }
    const long decimals = dot ? static_cast<long>(mantissaEnd - dot - 1) : 0;
    esd *= decimals < kNegativePowersOfTen ? NegativePowerOfTen(decimals)
                                           : std::pow(10.0, static_cast<double>(0 - decimals));
  }
  double v;
  if (!ExactDecimal(mantissa, mantissaEnd, v)) {
    auto r = std::from_chars(mantissa, mantissaEnd, v, std::chars_format::fixed);
    if (r.ec != std::errc() || r.ptr != mantissaEnd) return false;
  }
  value = negative ? -v : v;
  su = esd;
  return true;
}

// Digits with at most one decimal point and at least one digit, from p;
// the end of them.
static const char *SkipMantissa(const char *p, const char *e) {
  const char *start = p;
  int digits = 0;
  bool dot = false;
  for (; p < e; p++) {
    if (std::isdigit(static_cast<unsigned char>(*p)))
      digits++;
    else if (*p == '.' && !dot)
      dot = true;
    else
      break;
  }
  return digits ? p : start;
}

// True when the word is a whole number as files write one: an optional
// sign, digits with at most one decimal point, an optional exponent and an
// optional uncertainty in parentheses ("-1.234e-2(5)"), or a fraction of two
// such numbers without uncertainty ("1/3", "-0.5/2") whose denominator is
// not 0. A word that only begins with a number ("24,525", "0.92r883",
// "0.25.5", a number followed by a NUL byte) is none.
static bool IsNumberWord(const char *p, const char *e, bool allowSu = true) {
  if (p < e && (*p == '+' || *p == '-')) p++;
  const char *q = SkipMantissa(p, e);
  if (q == p) return false;
  p = q;
  if (p < e && (*p == 'e' || *p == 'E')) {
    p++;
    if (p < e && (*p == '+' || *p == '-')) p++;
    const char *d = p;
    while (p < e && std::isdigit(static_cast<unsigned char>(*p))) p++;
    if (p == d) return false;
  }
  if (p < e && *p == '/') {
    if (!allowSu) return false;
    // A fraction: a plain denominator that is not zero.
    const char *d = p + 1;
    if (!IsNumberWord(d, e, false) || *d == '+' || *d == '-') return false;
    for (const char *c = d; c < e; c++)
      if (*c >= '1' && *c <= '9') return true;
    return false;
  }
  if (p < e && *p == '(' && allowSu) {
    const char *d = ++p;
    while (p < e && std::isdigit(static_cast<unsigned char>(*p))) p++;
    if (p == d || p >= e || *p != ')') return false;
    p++;
  }
  return p == e;
}

bool ParseCifNumber(std::string_view text, float &value, float &su) {
  text = TrimLeft(text);
  // The first word, copied so that it ends in a NUL; the common short one
  // on the stack.
  size_t n = 0;
  while (n < text.size() && !IsWhite(text[n])) n++;
  double v, s;
  // The common plain decimal passes every test below: read it at once.
  const bool plain = ReadPlainDecimal(text.data(), n, v, s);
  if (!plain) {
    char shortWord[40];
    std::string longWord;
    char *word = shortWord;
    if (n < sizeof shortWord) {
      std::memcpy(shortWord, text.data(), n);
      shortWord[n] = '\0';
    } else {
      longWord.assign(text.data(), n);
      word = &longWord[0];
    }
    // Numbers only, written whole: no "nan", "inf" or hexadecimal forms,
    // which scanf would take, and nothing after the number.
    if (!IsNumberWord(word, word + n)) return false;
    if (getValueAndEsd(word, v, s) < 1) return false;
  }
  const float fv = static_cast<float>(v), fs = static_cast<float>(s);
  if (!std::isfinite(fv) || !std::isfinite(fs)) return false;
  value = fv;
  su = fs;
  return true;
}

std::string CifShown(std::string_view text) {
  std::string out;
  for (char c : text.substr(0, 40)) out += (c >= ' ' && c < 127) ? c : '?';
  if (text.size() > 40) out += "...";
  return out;
}

bool NoteCifSecondValue(const CifItem &item, CifPhaseState &state) {
  if (item.second.kind != CifToken::Value) return false;
  NoteCifProblem(state, "the tag " + CifShown(item.tag) + " has a second value, \"" + CifShown(item.second.text()) +
                            "\" after \"" + CifShown(item.value.text()) + "\" (line " +
                            std::to_string(CifLineOf(state, item.second.ptr)) +
                            "): a tag outside a loop has one value.");
  return true;
}

void NoteCifProblem(CifPhaseState &state, const std::string &problem) {
  if (state.problem.empty()) state.problem = problem;
}

bool TakeCifNumber(const CifToken &t, float &value, float &su, CifPhaseState &state,
                   std::string_view tag, std::string_view site) {
  if (IsCifNull(t)) return false;
  if (!t.unclosed && ParseCifNumber(t.text(), value, su)) return true;
  std::string problem = "the value of " + CifShown(tag);
  if (!site.empty()) problem += " for site " + CifShown(site);
  problem += " is \"" + CifShown(t.text()) + "\"";
  problem += t.unclosed ? ", a quoted value whose closing quote is missing." : ", not a number.";
  NoteCifProblem(state, problem);
  return false;
}

bool ParseCifNumber(std::string_view text, double &value) {
  text = TrimLeft(text);
  size_t n = 0;
  while (n < text.size() && !IsWhite(text[n])) n++;
  const char *p = text.data(), *e = p + n;
  if (!IsNumberWord(p, e)) return false;
  // Without the uncertainty; a fraction as its quotient.
  const char *stop = p;
  while (stop < e && *stop != '(' && *stop != '/') stop++;
  const char *after;
  double v;
  if (!ReadDouble(p, stop, v, after) || after != stop) return false;
  if (stop < e && *stop == '/') {
    double d;
    if (!ReadDouble(stop + 1, e, d, after) || after != e || d == 0.0) return false;
    v /= d;
    if (!std::isfinite(v)) return false;
  }
  value = v;
  return true;
}

unsigned long CifLineOf(const CifPhaseState &state, const char *at) {
  unsigned long line = 1;
  if (!state.text || at < state.text) return line;
  // Line ends as the lexer takes them: "\n", "\r\n" and a lone "\r".
  for (const char *p = state.text; p < at; p++)
    if (*p == '\n' || (*p == '\r' && (p + 1 >= at || p[1] != '\n'))) line++;
  return line;
}

// ---------------------------------------------------------------- labels

uint64_t CifLabelIndex::Hash(std::string_view s) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

void CifLabelIndex::IndexNew() {
  // At most half the slots in use: a table of 64, 128, ... slots.
  size_t want = slots_.empty() ? 64 : slots_.size();
  while (labels_.size() * 2 > want) want *= 2;
  if (want != slots_.size()) {
    slots_.assign(want, 0);
    indexed_ = 0;
    duplicates_ = false;
  }
  nextSame_.resize(labels_.size(), -1);
  sameCount_.resize(labels_.size(), 0);
  taken_.resize(labels_.size(), 0);
  cursor_.resize(labels_.size(), -1);
  // The last site of each label so far (by its first site), to chain the
  // next one to it.
  std::vector<long> last(labels_.size(), -1);
  for (size_t i = 0; i < indexed_; i++)
    if (nextSame_[i] < 0) {
      const long f = First(labels_[i]);
      if (f >= 0) last[static_cast<size_t>(f)] = static_cast<long>(i);
    }
  const size_t mask = slots_.size() - 1;
  // The slots of a large table are met at random: the hashes of the next
  // labels are made ahead and their slots fetched while this one is placed.
  constexpr size_t kAhead = 8;
  uint64_t ahead[kAhead] = {};
  for (size_t k = 0; k < kAhead && indexed_ + k < labels_.size(); k++) {
    ahead[k] = Hash(labels_[indexed_ + k]);
    __builtin_prefetch(&slots_[ahead[k] & mask]);
  }
  for (; indexed_ < labels_.size(); indexed_++) {
    const std::string_view label = labels_[indexed_];
    const uint64_t hash = ahead[indexed_ % kAhead];
    if (indexed_ + kAhead < labels_.size()) {
      const uint64_t later = Hash(labels_[indexed_ + kAhead]);
      ahead[indexed_ % kAhead] = later;
      __builtin_prefetch(&slots_[later & mask]);
    }
    const uint64_t tag = hash >> 32 << 32;
    size_t i = hash & mask;
    long first = -1;
    while (slots_[i]) {
      const uint64_t slot = slots_[i];
      if ((slot & ~uint64_t{0xFFFFFFFF}) == tag && labels_[(slot & 0xFFFFFFFF) - 1] == label) {
        first = static_cast<long>((slot & 0xFFFFFFFF) - 1);
        break;
      }
      i = (i + 1) & mask;
    }
    nextSame_[indexed_] = -1;
    if (first >= 0) {
      // A later site of the label: chained after the last one.
      duplicates_ = true;
      const size_t f = static_cast<size_t>(first);
      nextSame_[static_cast<size_t>(last[f])] = static_cast<long>(indexed_);
      last[f] = static_cast<long>(indexed_);
      sameCount_[f]++;
    } else {
      slots_[i] = tag | static_cast<uint32_t>(indexed_ + 1);
      last[indexed_] = static_cast<long>(indexed_);
      sameCount_[indexed_] = 1;
    }
  }
}

void CifLabelIndex::AddOwn(const std::string &label) {
  own_.push_back(label);
  Add(own_.back());
}

long CifLabelIndex::First(std::string_view label) {
  if (!duplicates_ && next_ < labels_.size() && labels_[next_] == label) return static_cast<long>(next_);
  if (slots_.empty()) return -1;
  const size_t mask = slots_.size() - 1;
  const uint64_t hash = Hash(label), tag = hash >> 32 << 32;
  for (size_t i = hash & mask; slots_[i]; i = (i + 1) & mask) {
    const uint64_t slot = slots_[i];
    if ((slot & ~uint64_t{0xFFFFFFFF}) == tag && labels_[(slot & 0xFFFFFFFF) - 1] == label)
      return static_cast<long>((slot & 0xFFFFFFFF) - 1);
  }
  return -1;
}

long CifLabelIndex::Take(std::string_view label) {
  if (indexed_ < labels_.size()) IndexNew();
  const long first = First(label);
  if (first < 0) {
    if (unknown_.size() < 100) unknown_.emplace_back(label);
    return -1;
  }
  const size_t f = static_cast<size_t>(first);
  // The k-th row of a label goes to its k-th site: one step along the
  // chain from the site the row before took.
  long site = first;
  if (taken_[f] == 0)
    wanted_.push_back(first);
  else
    site = cursor_[f] >= 0 ? nextSame_[static_cast<size_t>(cursor_[f])] : -1;
  taken_[f]++;
  cursor_[f] = site;
  if (site >= 0) next_ = static_cast<size_t>(site) + 1;
  return site;
}

std::vector<std::string> CifLabelIndex::Uneven() {
  std::vector<std::string> out;
  for (long first : wanted_) {
    const size_t f = static_cast<size_t>(first);
    if (taken_[f] != sameCount_[f])
      out.push_back(std::string(labels_[f]) + " (" + std::to_string(sameCount_[f]) +
                    (sameCount_[f] == 1 ? " site, " : " sites, ") + std::to_string(taken_[f]) +
                    (taken_[f] == 1 ? " row)" : " rows)"));
    taken_[f] = 0;
  }
  wanted_.clear();
  for (const std::string &label : unknown_) out.push_back(label + " (no site, a row)");
  unknown_.clear();
  next_ = 0;
  return out;
}

// ---------------------------------------------------------------- rows

CifRows::CifRows(const CifLoop &loop) : loop_(loop), n_(loop.tags.size()) {
  const CifTokenList &values = loop.values;
  if (n_ == 0) return;
  if (values.size() % n_ == 0) {
    rows_ = values.size() / n_;
    return;
  }
  // Rows that do not fill the loop: one row per line, as far as a row can
  // be told from the lines.
  direct_ = false;
  size_t i = 0;
  while (i < values.size()) {
    size_t got = 0;
    while (i < values.size() && got < n_) {
      sloppy_.push_back(&values[i++]);
      got++;
    }
    for (; got < n_; got++) sloppy_.push_back(nullptr);
    // Words left on the row's last line are dropped.
    while (i < values.size() && !values[i].newLine) i++;
  }
  rows_ = sloppy_.size() / n_;
}

// ---------------------------------------------------------------- reader

namespace {

class CifReader {
 public:
  CifReader(Scene &scene, std::string source) : scene_(scene), source_(std::move(source)) {}
  int Run(const char *data, size_t size);

 private:
  Crystal &Phase() { return *scene_.phases_[phaseIndex_]; }
  CifPhaseState *NewState() {
    CifPhaseState *state = new CifPhaseState;
    state->text = text_;
    // Room for the single tags of a usual block.
    state->taken.reserve(64);
    return state;
  }
  CifPhaseState &State() { return *states_[phaseIndex_]; }
  void NewBlock(const CifToken &t, const CifLexer &lex);
  void EndBlock();
  void HandleItem(const CifItem &item);
  void HandleLoop(CifLoop &loop);
  void TakeTitle(const CifItem &item);
  bool GivenTwice(const CifItem &item);
  // Notes the first thing that makes the whole file unreadable (a text cut
  // short); the read then fails with it.
  void Fail(const std::string &problem) {
    if (problem_.empty()) problem_ = problem;
  }
  void CheckPhase(Crystal &phase, CifPhaseState &state);
  // Takes out the phases of the blocks that could not be read; the text
  // that says which and why.
  std::string RemoveRefusedBlocks();

  Scene &scene_;
  std::string source_;  // the file's path, empty for a text in memory
  const char *text_ = nullptr;  // the text being read
  std::string problem_;
  std::vector<std::unique_ptr<CifPhaseState>> states_;
  unsigned long phaseIndex_ = 0;
  // The block gives a structure: a cell length or sites. Such a block keeps
  // its phase; the next block gets a new one.
  bool cellFlag_ = false;
  bool titleFlag_ = false;
  // The block changed its phase (a symbol, operators, a loop): a block that
  // gives no structure leaves a fresh phase to the next block.
  bool touched_ = false;
  // Displacement and moment loops that come before the site loop of their
  // block: they refer to sites by label and are read at the end of the
  // block.
  std::vector<CifLoop> deferred_;
  // The room of the last loop's values, for the next loop.
  CifTokenList spareValues_;
};

const char *const kCellTags[6] = {"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                                  "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
const char *const kTitleTags[4] = {"_chemical_name_common", "_chemical_formula_moiety",
                                   "_chemical_formula_sum", "_pd_phase_name"};

bool Contains(const std::string &s, const char *what) { return s.find(what) != std::string::npos; }

// The block as a message names it.
std::string BlockName(const CifPhaseState &state) {
  return state.block.empty() ? std::string("(the text before the first data_)") : CifShown(state.block);
}

int CifReader::Run(const char *data, size_t size) {
  if (scene_.phases_.empty()) scene_.phases_.add(new Crystal(3));
  text_ = data;
  states_.emplace_back(NewState());
  Phase().title_ = "CIF file";

  CifLexer lex(data, data + size);
  CifToken tok = lex.Next();
  while (tok.kind != CifToken::End) {
    switch (tok.kind) {
      case CifToken::Data:
        EndBlock();
        NewBlock(tok, lex);
        tok = lex.Next();
        break;
      case CifToken::Tag: {
        CifItem item;
        item.tag = NormalizeTag(tok.text());
        item.rawTag = tok.text();
        item.rest = lex.RestOfLine(tok.text().data() + tok.text().size());
        CifToken next = lex.Next();
        if (next.kind == CifToken::Value) {
          item.value = next;
          tok = lex.Next();
          if (tok.kind == CifToken::Value) item.second = tok;
        } else {
          if (next.kind == CifToken::End)
            Fail("The text ends at the tag " + CifShown(item.tag) + ", before its value: the file is cut short.");
          tok = next;
        }
        HandleItem(item);
        break;
      }
      case CifToken::Loop: {
        CifLoop loop;
        // The room of the loop before, which the system need not clear again.
        loop.values.swap(spareValues_);
        loop.values.clear();
        tok = lex.Next();
        while (tok.kind == CifToken::Tag) {
          loop.tags.push_back(NormalizeTag(tok.text()));
          tok = lex.Next();
        }
        // A value takes at least two bytes with its separator; most take
        // six or more. Reserving for the rest of the text spares the copies
        // of a growing list of a large loop (untouched pages cost nothing).
        if (tok.kind == CifToken::Value) {
          const size_t guess = static_cast<size_t>(data + size - tok.ptr) / 6 + 16;
          if (loop.values.capacity() < guess) {
            CifTokenList().swap(loop.values);
            loop.values.reserve(guess);
          }
        }
        // Each value is lexed straight into the next place of the list; the
        // token after the last value is taken out again.
        if (tok.kind == CifToken::Value) {
          loop.values.push_back(tok);
          for (;;) {
            CifToken &slot = loop.values.emplace_back();
            lex.NextInto(slot);
            if (slot.kind != CifToken::Value) {
              tok = slot;
              loop.values.pop_back();
              break;
            }
          }
        }
        // A loop at the end of the text whose last row lacks values was cut
        // there (a row that is short in the middle of a file is one of the
        // sloppy forms and is read as far as it goes).
        if (tok.kind == CifToken::End && !loop.tags.empty() &&
            (loop.values.empty() || loop.values.size() % loop.tags.size() != 0))
          Fail("The loop of " + CifShown(loop.tags[0]) + " ends with a row of " +
               std::to_string(loop.values.size() % loop.tags.size()) + " of its " +
               std::to_string(loop.tags.size()) + " values: the file is cut short.");
        HandleLoop(loop);
        // Kept for the next loop (a loop kept for later has taken its values).
        spareValues_.swap(loop.values);
        break;
      }
      default:
        // Stray values (the words of a symbol written without quotes) and
        // frame words.
        tok = lex.Next();
        break;
    }
  }
  EndBlock();
  if (lex.EndedInsideTextField()) Fail("The text ends inside a text field: the file is cut short.");

  // A last block without a cell leaves its phase empty.
  if (!cellFlag_ && !scene_.phases_.empty()) {
    scene_.phases_.remove(scene_.phases_.size() - 1);
    if (states_.size() > scene_.phases_.size()) states_.resize(scene_.phases_.size());
  }
  for (unsigned long i = 0; i < scene_.phases_.size();) {
    Crystal &phase = *scene_.phases_[i];
    CifPhaseState &state = *states_[i];
    const bool settled = CompleteCifPhase(phase, state);
    if (!settled && phase.sites_.empty() && state.problem.empty()) {
      scene_.phases_.remove(i);
      states_.erase(states_.begin() + static_cast<long>(i));
    } else {
      CheckPhase(phase, state);
      i++;
    }
  }
  if (!problem_.empty()) {
    IO::SetReadProblem("%s", problem_.c_str());
    return -1;
  }
  const std::string refused = RemoveRefusedBlocks();
  if (scene_.phases_.empty()) {
    if (!refused.empty()) IO::SetReadProblem("%s", refused.c_str());
    return -1;
  }
  if (!refused.empty()) {
    // The others are read: say what was left out.
    IO::PrintError("%s%s%s\n", source_.c_str(), source_.empty() ? "" : ":\n", refused.c_str());
  }
  return 0;
}

std::string CifReader::RemoveRefusedBlocks() {
  std::string text;
  unsigned long kept = 0, refused = 0;
  bool shownGone = false;
  for (unsigned long i = 0; i < scene_.phases_.size();) {
    const CifPhaseState &state = *states_[i];
    if (state.problem.empty()) {
      kept++;
      i++;
      continue;
    }
    refused++;
    if (!text.empty()) text += "\n";
    text += "Data block " + BlockName(state) + " was not read: " + state.problem;
    shownGone = shownGone || (scene_.phases_[i]->displayMask_ & Crystal::SHOW_PHASE);
    scene_.phases_.remove(i);
    states_.erase(states_.begin() + static_cast<long>(i));
  }
  // The first phase that is read is shown, as the first one is otherwise.
  if (shownGone && !scene_.phases_.empty()) scene_.phases_[0]->displayMask_ |= Crystal::SHOW_PHASE;
  if (refused && kept)
    text += "\n" + std::to_string(kept) + " of its " + std::to_string(kept + refused) +
            " structure blocks were read.";
  return text;
}

// What a block gives must make a structure: a group number of the tables
// and angles that make a cell. Absent angles take the values the lattice of
// the group fixes. (A file without any site is refused by the read
// dispatcher, as for every format.)
void CifReader::CheckPhase(Crystal &phase, CifPhaseState &state) {
  if (!state.problem.empty()) return;
  CompleteCifCellAngles(phase, state);
  const std::string shape = CellShapeProblem(phase.cell_.cellParam_);
  if (!shape.empty()) {
    NoteCifProblem(state, shape);
    return;
  }
  CifCartesianToFractional(phase, state);
}

void CifReader::NewBlock(const CifToken &t, const CifLexer &lex) {
  if (cellFlag_) {
    phaseIndex_++;
    if (phaseIndex_ >= scene_.phases_.size()) scene_.phases_.add(new Crystal(3));
    states_.emplace_back(NewState());
    // Only the first phase is shown at first.
    Phase().displayMask_ &= ~static_cast<unsigned>(Crystal::SHOW_PHASE);
  } else if (touched_) {
    // A block that gave no structure hands on a fresh phase: its symbol,
    // operators or loops belong to no structure of the next block.
    const unsigned mask = Phase().displayMask_;
    scene_.phases_.replace(phaseIndex_, new Crystal(3));
    Phase().displayMask_ = mask;
    states_[phaseIndex_].reset(NewState());
  } else {
    // Nothing of the block stays but its problems, which are its own.
    State().problem.clear();
    State().taken.clear();
  }
  titleFlag_ = false;
  cellFlag_ = false;
  touched_ = false;
  State().block = std::string(t.text());
  // The block name (and whatever follows it on its line) titles the phase
  // until a name tag does.
  Phase().title_ = Utf8FromLegacyText(TrimRight(lex.RestOfLine(t.text().data())));
}

void CifReader::EndBlock() {
  if (phaseIndex_ >= scene_.phases_.size()) return;
  Crystal &phase = Phase();
  CifPhaseState &state = State();
  ApplyCifCentrings(phase, state);
  for (const CifLoop &loop : deferred_) {
    if (phase.sites_.empty()) break;
    if (IsCifAnisoLoop(loop))
      ReadCifAnisoLoop(loop, phase, state);
    else
      ReadCifMomentLoop(loop, phase, state, scene_);
  }
  deferred_.clear();
  if (!cellFlag_) return;
  // A structure needs its three cell lengths: none has a value that the
  // reader could take in its place.
  std::vector<std::string> missing;
  for (int k = 0; k < 3; k++)
    if (!state.lengthGiven[k]) missing.push_back(kCellTags[k]);
  if (missing.empty()) return;
  std::string text = state.siteCount ? "it lists sites but gives no value for " : "it gives no value for ";
  for (size_t i = 0; i < missing.size(); i++)
    text += (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") + missing[i];
  text += missing.size() > 1 ? ": the cell lengths are not known." : ": the cell length is not known.";
  NoteCifProblem(state, text);
}

// True when the tag was given before in the block with another value: the
// block is refused, since nothing tells which value holds.
bool CifReader::GivenTwice(const CifItem &item) {
  const std::string_view value = CifValueView(item);
  const auto placed = State().taken.emplace(item.rawTag, value);
  if (placed.second) return false;
  const auto found = placed.first;
  if (found->second == value) return true;
  NoteCifProblem(State(), "the tag " + CifShown(item.tag) + " is given twice, as \"" + CifShown(found->second) +
                              "\" and as \"" + CifShown(value) + "\".");
  return true;
}

void CifReader::HandleItem(const CifItem &item) {
  const std::string &tag = item.tag;
  Crystal &phase = Phase();
  // Every cell tag begins so; most tags of a file do not.
  const bool cellTag = tag.compare(0, 6, "_cell_") == 0;
  for (int k = 0; k < 6 && cellTag; k++) {
    // The tag itself: "_cell_length_a_esd" (mmCIF) is not the length.
    if (tag != kCellTags[k]) continue;
    if (k < 3) cellFlag_ = true;
    touched_ = true;
    if (GivenTwice(item)) return;
    if (item.value.kind != CifToken::Value) return;
    if (NoteCifSecondValue(item, State())) return;
    // A length must be positive and an angle lie between 0 and 180 degrees;
    // an absent value ("?") keeps the default (an angle then follows the
    // lattice; a length is missing).
    float v, su;
    if (!TakeCifNumber(item.value, v, su, State(), tag, std::string_view())) return;
    if (k < 3 ? !(v > 0.0f) : !(v > 0.0f && v < 180.0f)) {
      NoteCifProblem(State(), "the value of " + tag + " is " + CifShown(item.value.text()) +
                                  (k < 3 ? ", not a positive length." : ", not an angle between 0 and 180 degrees."));
      return;
    }
    // A measured length or angle is known better than to its own size.
    if (!(su >= 0.0f && su < (k < 3 ? v : 180.0f))) {
      NoteCifProblem(State(), "the uncertainty of " + tag + " in " + CifShown(item.value.text()) +
                                  " is not smaller than the value.");
      return;
    }
    phase.cell_.cellParam_[k] = v;
    phase.cell_.cellEsd_[k] = su;
    phase.cell_.cellDecimals_[k] = static_cast<signed char>(ReadForm::Of(item.value.text(), v).Decimals());
    if (k >= 3)
      State().angleGiven[k - 3] = true;
    else
      State().lengthGiven[k] = true;
    return;
  }
  if (IsCifSymmetryTag(tag)) {
    touched_ = true;
    if (GivenTwice(item)) return;
    if (item.value.kind == CifToken::Value && item.value.unclosed) {
      NoteCifProblem(State(), "the value of " + CifShown(tag) + " is \"" + CifShown(item.value.text()) +
                                  "\", a quoted value whose closing quote is missing.");
      return;
    }
    ReadCifSymmetryTag(item, phase, State());
    return;
  }
  for (const char *t : kTitleTags)
    if (Contains(tag, t)) {
      TakeTitle(item);
      return;
    }
}

void CifReader::TakeTitle(const CifItem &item) {
  if (titleFlag_ || item.value.kind != CifToken::Value || IsCifNull(item.value)) return;
  std::string title;
  if (item.value.quoted || item.value.newLine) {
    // A quoted value or one on a later line (a text field: its lines are
    // joined by blanks).
    std::string_view v = item.value.text();
    bool blank = false;
    for (char c : v) {
      if (std::isspace(static_cast<unsigned char>(c))) {
        blank = !title.empty();
      } else {
        if (blank) title += ' ';
        blank = false;
        title += c;
      }
    }
  } else {
    // A bare value runs to the end of the line ("Si O2" without quotes); a
    // single quote ends it.
    std::string_view rest = TrimLeft(item.rest);
    while (!rest.empty() && (rest.front() == '\'' || rest.front() == ' ')) rest.remove_prefix(1);
    size_t q = rest.rfind('\'');
    if (q != std::string_view::npos) rest = rest.substr(0, q);
    title = std::string(TrimRight(rest));
  }
  if (title.find('?') != std::string::npos) return;
  // Older files write names in an 8-bit encoding; every file the title
  // goes to is UTF-8.
  Phase().title_ = Utf8FromLegacyText(title);
  titleFlag_ = true;
}

void CifReader::HandleLoop(CifLoop &loop) {
  if (loop.tags.empty()) return;
  Crystal &phase = Phase();
  CifPhaseState &state = State();
  if (ReadCifOperatorLoop(loop, phase, state)) {
    touched_ = true;
    return;
  }
  const bool aniso = IsCifAnisoLoop(loop), moment = IsCifMomentLoop(loop), sites = IsCifSiteLoop(loop);
  // A tag may stand once in a block: a loop that gives tags of the site
  // list, the displacement rows or the moments read before (a site list
  // split over two loops) cannot be read as one list.
  if (aniso || moment || sites) {
    for (const std::string &tag : loop.tags)
      if (state.siteLoopTags.count(tag)) {
        touched_ = true;
        cellFlag_ = true;
        NoteCifProblem(state, "the tag " + CifShown(tag) + " is given twice, in two loops: the rows of one "
                              "list stand in one loop.");
        return;
      }
  }
  if (aniso || moment) {
    touched_ = true;
    state.siteLoopTags.insert(loop.tags.begin(), loop.tags.end());
    if (state.siteCount == 0) {
      // Before the site loop: kept until the end of the block, without the
      // room reserved for a large loop.
      loop.values.shrink_to_fit();
      deferred_.push_back(std::move(loop));
    } else if (aniso) {
      ReadCifAnisoLoop(loop, phase, state);
    } else {
      ReadCifMomentLoop(loop, phase, state, scene_);
    }
    return;
  }
  // One site loop per block: a later loop of other site tags (the wave
  // vectors of a modulated structure) adds nothing.
  if (sites && state.siteCount == 0) {
    touched_ = true;
    ReadCifSiteLoop(loop, phase, state);
    // Sites, or a site loop that could not be read, make the block one of
    // a structure: it is read or refused as one. A loop without
    // coordinates lists no sites, and the next site loop may give its tags.
    if (state.siteCount > 0 || !state.problem.empty()) cellFlag_ = true;
    if (state.siteCount > 0) state.siteLoopTags.insert(loop.tags.begin(), loop.tags.end());
  }
}

}  // namespace

int readCIFbuffer(const char *data, size_t size, Scene &scene) {
  CifReader reader(scene, std::string());
  return reader.Run(data, size);
}

namespace {

// The bytes of a file, in memory that a large file may have in huge pages
// (not filled with zeros first: the read fills it).
class FileText {
 public:
  ~FileText() {
    if (data_) LargePageAllocator<char>().deallocate(data_, capacity_);
  }
  char *data() { return data_; }
  size_t size() const { return size_; }
  // Room for at least `more` further bytes after size().
  char *Room(size_t more) {
    if (capacity_ - size_ < more) {
      size_t want = capacity_ + capacity_ / 2;
      if (want < size_ + more) want = size_ + more;
      char *p = LargePageAllocator<char>().allocate(want);
      if (size_) std::memcpy(p, data_, size_);
      if (data_) LargePageAllocator<char>().deallocate(data_, capacity_);
      data_ = p;
      capacity_ = want;
    }
    return data_ + size_;
  }
  size_t RoomLeft() const { return capacity_ - size_; }
  void Grow(size_t n) { size_ += n; }

 private:
  char *data_ = nullptr;
  size_t size_ = 0, capacity_ = 0;
};

}  // namespace

int readCIFfile(const std::string &path, Scene &scene) {
  // The whole text at once, through the file descriptor: a small file costs
  // few system calls, which are most of what opening it costs. A file that
  // is still growing is read to its end all the same.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    struct stat st;
    return ::stat(path.c_str(), &st) != 0 ? -4 : -3;
  }
  FileText text;
  // A usual file fits the first room and is read in one call; a larger one
  // is sized once it fills it (one byte more than the file holds, so that
  // its end is seen without making room again).
  constexpr size_t kFirstRoom = size_t{1} << 16;
  text.Room(kFirstRoom);
  bool sized = false;
  for (;;) {
    if (text.RoomLeft() == 0) {
      struct stat fs;
      if (!sized && ::fstat(fd, &fs) == 0 && S_ISREG(fs.st_mode) && static_cast<size_t>(fs.st_size) >= text.size())
        text.Room(static_cast<size_t>(fs.st_size) - text.size() + 1);
      else
        text.Room(kFirstRoom);
      sized = true;
    }
    const ssize_t n = ::read(fd, text.data() + text.size(), text.RoomLeft());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Text cut short by a failed read would be taken for the whole file.
      ::close(fd);
      return -3;
    }
    if (n == 0) break;
    text.Grow(static_cast<size_t>(n));
  }
  // A byte order mark that some editors put before the first line, skipped
  // where the file can be read from its start again (not in a pipe).
  size_t start = 0;
  if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0 && ::lseek(fd, 0, SEEK_CUR) >= 0)
    start = 3;
  ::close(fd);
  CifReader reader(scene, path);
  return reader.Run(text.data() + start, text.size() - start);
}
