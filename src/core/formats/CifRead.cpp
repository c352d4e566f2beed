#include "core/formats/CifRead.h"

#include <sys/stat.h>

#include <cctype>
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
#include "core/util/TextFile.h"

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

std::string CifValueText(const CifItem &item) {
  if (item.value.kind != CifToken::Value) return std::string();
  if (item.value.quoted || item.value.newLine) return std::string(item.value.text());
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
  return std::string(TrimRight(rest));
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
    auto r = std::from_chars(first, p, esd, std::chars_format::fixed);
    if (r.ec != std::errc() || r.ptr != p) return false;
    const long decimals = dot ? static_cast<long>(mantissaEnd - dot - 1) : 0;
    esd *= std::pow(10.0, static_cast<double>(0 - decimals));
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

bool ParseCifNumber(std::string_view text, float &value, float &su) {
  text = TrimLeft(text);
  // The first word, at most 39 characters, as the value fields of the
  // format are.
  char word[40];
  size_t n = 0;
  while (n < text.size() && n < 39 && !IsWhite(text[n])) {
    word[n] = text[n];
    n++;
  }
  word[n] = '\0';
  double v, s;
  // The common plain decimal passes every test below: read it at once.
  const bool plain = ReadPlainDecimal(word, n, v, s);
  // Numbers only: no "nan", "inf" or hexadecimal forms, which scanf would
  // take.
  const char *p = word;
  if (*p == '+' || *p == '-') p++;
  if (!plain) {
    if (!(std::isdigit(static_cast<unsigned char>(*p)) || (*p == '.' && std::isdigit(static_cast<unsigned char>(p[1])))))
      return false;
    if (std::strpbrk(word, "xXnN")) return false;
    // An uncertainty that is opened must be closed: "0.0013(1" is the end
    // of a cut file, not a number.
    if (const char *open = std::strchr(word, '('))
      if (!std::strchr(open, ')')) return false;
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

bool TakeCifNumber(const CifToken &t, float &value, float &su, CifPhaseState &state,
                   const char *field, std::string_view site, bool required) {
  if (IsCifNull(t)) return false;
  if (ParseCifNumber(t.text(), value, su)) return true;
  std::string_view text = TrimLeft(t.text());
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  bool numeric = !text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.');
  if (!numeric && text.size() >= 3) {
    const char a = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    const char b = static_cast<char>(std::tolower(static_cast<unsigned char>(text[1])));
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[2])));
    numeric = (a == 'n' && b == 'a' && c == 'n') || (a == 'i' && b == 'n' && c == 'f');
  }
  if ((required || numeric) && state.problem.empty()) {
    state.problem = std::string("The ") + field;
    if (!site.empty()) state.problem += " of site " + CifShown(site);
    state.problem += " is \"" + CifShown(t.text()) + "\", not a finite number.";
  }
  return false;
}

bool ParseCifNumber(std::string_view text, double &value) {
  text = TrimLeft(text);
  const char *after;
  double v;
  if (!ReadDouble(text.data(), text.data() + text.size(), v, after)) return false;
  value = v;
  return true;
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
  const size_t mask = slots_.size() - 1;
  for (; indexed_ < labels_.size(); indexed_++) {
    const std::string_view label = labels_[indexed_];
    size_t i = Hash(label) & mask;
    bool seen = false;
    while (slots_[i]) {
      if (labels_[slots_[i] - 1] == label) {
        seen = true;  // the first site of the label stays
        break;
      }
      i = (i + 1) & mask;
    }
    if (seen)
      duplicates_ = true;
    else
      slots_[i] = static_cast<uint32_t>(indexed_ + 1);
  }
}

void CifLabelIndex::AddOwn(const std::string &label) {
  own_.push_back(label);
  Add(own_.back());
}

long CifLabelIndex::Find(std::string_view label) {
  if (indexed_ < labels_.size()) IndexNew();
  if (!duplicates_ && next_ < labels_.size() && labels_[next_] == label) return static_cast<long>(next_++);
  if (slots_.empty()) return -1;
  const size_t mask = slots_.size() - 1;
  for (size_t i = Hash(label) & mask; slots_[i]; i = (i + 1) & mask)
    if (labels_[slots_[i] - 1] == label) {
      next_ = slots_[i];
      return static_cast<long>(slots_[i] - 1);
    }
  return -1;
}

// ---------------------------------------------------------------- rows

CifRows::CifRows(const CifLoop &loop) : loop_(loop), n_(loop.tags.size()) {
  const std::vector<CifToken> &values = loop.values;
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
  explicit CifReader(Scene &scene) : scene_(scene) {}
  int Run(const char *data, size_t size);

 private:
  Crystal &Phase() { return *scene_.phases_[phaseIndex_]; }
  CifPhaseState &State() { return *states_[phaseIndex_]; }
  void NewBlock(const CifToken &t, const CifLexer &lex);
  void EndBlock();
  void HandleItem(const CifItem &item);
  void HandleLoop(CifLoop &loop);
  void TakeTitle(const CifItem &item);
  // Notes the first thing that makes the file unreadable; the read then
  // fails with it.
  void Fail(const std::string &problem) {
    if (problem_.empty()) problem_ = problem;
  }
  void TakeBlockProblem() {
    if (phaseIndex_ < states_.size() && !State().problem.empty()) Fail(State().problem);
  }
  void CheckPhases();

  Scene &scene_;
  std::string problem_;
  std::vector<std::unique_ptr<CifPhaseState>> states_;
  unsigned long phaseIndex_ = 0;
  bool cellFlag_ = false;
  bool titleFlag_ = false;
  // Displacement and moment loops that come before the site loop of their
  // block: they refer to sites by label and are read at the end of the
  // block.
  std::vector<CifLoop> deferred_;
};

const char *const kCellTags[6] = {"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                                  "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
const char *const kTitleTags[4] = {"_chemical_name_common", "_chemical_formula_moiety",
                                   "_chemical_formula_sum", "_pd_phase_name"};

bool Contains(const std::string &s, const char *what) { return s.find(what) != std::string::npos; }

int CifReader::Run(const char *data, size_t size) {
  if (scene_.phases_.empty()) scene_.phases_.add(new Crystal(3));
  states_.emplace_back(new CifPhaseState);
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
        item.rest = lex.RestOfLine(tok.text().data() + tok.text().size());
        CifToken next = lex.Next();
        if (next.kind == CifToken::Value) {
          item.value = next;
          tok = lex.Next();
        } else {
          if (next.kind == CifToken::End)
            Fail("The text ends at the tag " + CifShown(item.tag) + ", before its value: the file is cut short.");
          tok = next;
        }
        HandleItem(item);
        TakeBlockProblem();
        break;
      }
      case CifToken::Loop: {
        CifLoop loop;
        tok = lex.Next();
        while (tok.kind == CifToken::Tag) {
          loop.tags.push_back(NormalizeTag(tok.text()));
          tok = lex.Next();
        }
        // A value takes at least two bytes with its separator; most take
        // more. Reserving for the rest of the text spares the copies of a
        // growing list of a large loop (untouched pages cost nothing).
        if (tok.kind == CifToken::Value && loop.values.capacity() == 0) {
          const size_t guess = static_cast<size_t>(data + size - tok.ptr) / 6 + 16;
          loop.values.reserve(guess < (size_t{1} << 22) ? guess : (size_t{1} << 22));
        }
        while (tok.kind == CifToken::Value) {
          loop.values.push_back(tok);
          tok = lex.Next();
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
        TakeBlockProblem();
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
  TakeBlockProblem();
  if (lex.EndedInsideTextField()) Fail("The text ends inside a text field: the file is cut short.");

  // A last block without a cell leaves its phase empty.
  if (!cellFlag_ && !scene_.phases_.empty()) {
    scene_.phases_.remove(scene_.phases_.size() - 1);
    if (states_.size() > scene_.phases_.size()) states_.resize(scene_.phases_.size());
  }
  for (unsigned long i = 0; i < scene_.phases_.size();) {
    Crystal &phase = *scene_.phases_[i];
    const bool settled = CompleteCifPhase(phase, *states_[i]);
    if (!settled && phase.sites_.empty()) {
      scene_.phases_.remove(i);
      states_.erase(states_.begin() + static_cast<long>(i));
    } else {
      i++;
    }
  }
  CheckPhases();
  if (!problem_.empty()) {
    IO::SetReadProblem("%s", problem_.c_str());
    return -1;
  }
  return scene_.phases_.empty() ? -1 : 0;
}

// What a block gives must make a structure: a group number of the tables
// and angles that make a cell. Absent angles take the values the lattice of
// the group fixes. (A file without any site is refused by the read
// dispatcher, as for every format.)
void CifReader::CheckPhases() {
  for (unsigned long i = 0; i < scene_.phases_.size(); i++) {
    Crystal &phase = *scene_.phases_[i];
    CifPhaseState &state = *states_[i];
    if (state.number < 1 || state.number > 230)
      Fail("The space-group number " + std::to_string(state.number) + " is not one of 1 to 230.");
    CompleteCifCellAngles(phase, state);
    if (!AnglesMakeACell(phase.cell_.cellParam_ + 3)) {
      char text[160];
      std::snprintf(text, sizeof text, "The cell angles %g, %g and %g make no cell.", phase.cell_.cellParam_[3],
                    phase.cell_.cellParam_[4], phase.cell_.cellParam_[5]);
      Fail(text);
    }
  }
}

void CifReader::NewBlock(const CifToken &t, const CifLexer &lex) {
  if (cellFlag_) {
    phaseIndex_++;
    if (phaseIndex_ >= scene_.phases_.size()) scene_.phases_.add(new Crystal(3));
    states_.emplace_back(new CifPhaseState);
    titleFlag_ = false;
    cellFlag_ = false;
    // Only the first phase is shown at first.
    Phase().displayMask_ &= ~static_cast<unsigned>(Crystal::SHOW_PHASE);
  }
  // The block name (and whatever follows it on its line) titles the phase
  // until a name tag does.
  Phase().title_ = std::string(TrimRight(lex.RestOfLine(t.text().data())));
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
  TakeBlockProblem();
}

void CifReader::HandleItem(const CifItem &item) {
  const std::string &tag = item.tag;
  Crystal &phase = Phase();
  for (int k = 0; k < 6; k++) {
    // The tag itself: "_cell_length_a_esd" (mmCIF) is not the length.
    if (tag != kCellTags[k]) continue;
    if (k == 0) cellFlag_ = true;
    if (item.value.kind != CifToken::Value) return;
    // A length must be positive and an angle lie between 0 and 180 degrees;
    // an absent value ("?") keeps the default.
    static const char *const names[6] = {"cell length a",     "cell length b",    "cell length c",
                                         "cell angle alpha", "cell angle beta", "cell angle gamma"};
    float v, su;
    if (!TakeCifNumber(item.value, v, su, State(), names[k], std::string_view(), true)) return;
    if (k < 3 ? !(v > 0.0f) : !(v > 0.0f && v < 180.0f)) {
      Fail(std::string("The ") + names[k] + " is " + CifShown(item.value.text()) +
           (k < 3 ? ", not a positive length." : ", not an angle between 0 and 180 degrees."));
      return;
    }
    // A measured length or angle is known better than to its own size.
    if (!(su >= 0.0f && su < (k < 3 ? v : 180.0f))) {
      Fail(std::string("The uncertainty of the ") + names[k] + " in " + CifShown(item.value.text()) +
           " is not smaller than the value.");
      return;
    }
    phase.cell_.cellParam_[k] = v;
    phase.cell_.cellEsd_[k] = su;
    if (k >= 3) State().angleGiven[k - 3] = true;
    return;
  }
  if (ReadCifSymmetryTag(item, phase, State())) return;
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
  Phase().title_ = title;
  titleFlag_ = true;
}

void CifReader::HandleLoop(CifLoop &loop) {
  if (loop.tags.empty()) return;
  Crystal &phase = Phase();
  CifPhaseState &state = State();
  if (ReadCifOperatorLoop(loop, phase, state)) return;
  if (IsCifAnisoLoop(loop) || IsCifMomentLoop(loop)) {
    if (state.siteCount == 0) {
      // Before the site loop: kept until the end of the block, without the
      // room reserved for a large loop.
      loop.values.shrink_to_fit();
      deferred_.push_back(std::move(loop));
    } else if (IsCifAnisoLoop(loop)) {
      ReadCifAnisoLoop(loop, phase, state);
    } else {
      ReadCifMomentLoop(loop, phase, state, scene_);
    }
    return;
  }
  // One site loop per block: a second one adds nothing.
  if (IsCifSiteLoop(loop) && state.siteCount == 0) ReadCifSiteLoop(loop, phase, state);
}

}  // namespace

int readCIFbuffer(const char *data, size_t size, Scene &scene) {
  CifReader reader(scene);
  return reader.Run(data, size);
}

int readCIFfile(const std::string &path, Scene &scene) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return -4;
  FILE *file = std::fopen(path.c_str(), "rb");
  if (!file) return -3;
  SkipByteOrderMark(file);
  // The whole text at once; a file that is still growing is read to its
  // end all the same.
  std::string text;
  struct stat fs;
  if (::fstat(fileno(file), &fs) == 0 && S_ISREG(fs.st_mode) && fs.st_size > 0)
    text.resize(static_cast<size_t>(fs.st_size));
  size_t got = text.empty() ? 0 : std::fread(&text[0], 1, text.size(), file);
  text.resize(got);
  char chunk[1 << 16];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
  std::fclose(file);
  return readCIFbuffer(text.data(), text.size(), scene);
}
