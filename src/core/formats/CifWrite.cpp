#include "core/formats/CifWrite.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <vector>

#include "core/formats/ElementFromLabel.h"
#include "core/util/KeptDigits.h"
#include "core/math/Matrix4D.h"
#include "core/model/Crystal.h"
#include "core/model/IsoNotGiven.h"
#include "core/model/SpaceGroup.h"
#include "core/model/XSite.h"
#include "base/SymOpText.h"
#include "core/scene/Scene.h"
#include "core/util/FixedDecimals.h"
#include "core/util/IO.h"
#include "core/util/Parallel.h"
#include "core/util/Utf8.h"

namespace {

const double kFloatEps = 1.1920928955078125e-07;  // 2^-23

// s begins with `word` in any case of its letters (ASCII).
bool StartsWithAnyCase(std::string_view s, std::string_view word) {
  if (s.size() < word.size()) return false;
  for (size_t k = 0; k < word.size(); k++)
    if (std::tolower(static_cast<unsigned char>(s[k])) != word[k]) return false;
  return true;
}

// How a text value is written so that every CIF 1.1 and CIF 2.0 reader
// takes it as the same text: bare when it is one word that cannot be read
// as anything else, else quoted with the quote it does not hold. A text
// field (";" lines) where a quote could be read two ways: a value that
// holds both quotes, begins with one (CIF 2.0 reads '''x' as a triple
// quote, CIF 1.1 as ''x), or holds a line end.
enum class CifTextForm { kBare, kSingle, kDouble, kTextField };

// A byte that keeps a word from being written bare: a blank, a double
// quote, a bracket or a brace, a letter beyond ASCII, or a zero byte. (One
// test of a byte: every row of a large file has two words to look at.)
bool KeepsFromBare(unsigned char c) {
  switch (c) {
    case ' ': case '\t': case '\v': case '\f': case '"': case '[': case ']': case '{': case '}':
    case '\0':
      return true;
    default:
      return c >= 0x80;
  }
}

CifTextForm CifTextFormOf(std::string_view s) {
  if (s.empty()) return CifTextForm::kSingle;
  const bool single = s.find('\'') != std::string_view::npos, dbl = s.find('"') != std::string_view::npos;
  if ((single && dbl) || s[0] == '\'' || s[0] == '"' || s.find_first_of("\r\n") != std::string_view::npos)
    return CifTextForm::kTextField;
  bool bare = !single && std::strchr("_#$;[]", s[0]) == nullptr;
  // CIF 2.0 reads brackets and braces in a bare word as a list or a table;
  // CIF 1.1 readers take letters beyond ASCII only within quotes.
  for (size_t k = 0; k < s.size() && bare; k++)
    bare = !KeepsFromBare(static_cast<unsigned char>(s[k]));
  // Words that open a block, a frame or a loop begin with one of these.
  if (bare && std::strchr("dDsSlLgG?.", s[0])) {
    auto is = [s](std::string_view word) {
      return s.size() == word.size() && StartsWithAnyCase(s, word);
    };
    if (StartsWithAnyCase(s, "data_") || StartsWithAnyCase(s, "save_") || is("loop_") ||
        is("stop_") || is("global_") || s == "?" || s == ".")
      bare = false;
  }
  if (bare) return CifTextForm::kBare;
  return single ? CifTextForm::kDouble : CifTextForm::kSingle;
}

// A text field that holds s: ";" and s, then ";" on a line of its own. A
// line of s that begins with ";" would close the field: it gets a blank
// before it.
void AppendTextField(std::string &out, std::string_view s) {
  out += ';';
  for (size_t k = 0; k < s.size(); k++) {
    out += s[k];
    const bool lineEnd = s[k] == '\n' || (s[k] == '\r' && (k + 1 >= s.size() || s[k + 1] != '\n'));
    if (lineEnd && k + 1 < s.size() && s[k + 1] == ';') out += ' ';
  }
  out += "\n;";
}

// A text value appended to out in the form of CifTextFormOf. A text field
// begins and ends a line of its own: the line goes on after a line end.
void AppendCifText(std::string &out, std::string_view s) {
  const CifTextForm form = CifTextFormOf(s);
  if (form == CifTextForm::kBare) {
    out += s;
  } else if (form != CifTextForm::kTextField) {
    const char q = form == CifTextForm::kSingle ? '\'' : '"';
    out += q;
    out += s;
    out += q;
  } else {
    while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
    if (!out.empty() && out.back() != '\n') out += '\n';
    AppendTextField(out, s);
    out += '\n';
  }
}

// A value for a CIF row, appended to out; "?" when empty (a site without a
// label).
void AppendCifWord(std::string &out, std::string_view s) {
  if (s.empty()) out += '?';
  else AppendCifText(out, s);
}

std::string CifWord(const char *text) {
  std::string word;
  AppendCifWord(word, text ? text : "");
  return word;
}

// Appends one field of a row. Fields are written in fixed widths that keep
// the columns aligned; a value too wide for its width (an occupancy of 10 or
// more, a coordinate of 1000 or more) would run into its neighbour, so it is
// set off by a blank.
void AppendField(std::string &row, std::string_view field) {
  if (!row.empty() && !field.empty() && row.back() != ' ' && row.back() != '\t' &&
      field.front() != ' ')
    row += ' ';
  row += field;
}

// One field of a row made in place, as snprintf would make it into the
// writer's buffers of 64 characters (a longer field is cut to 63): the
// rows of a large file make no string per number.
class Field {
 public:
  // n blanks.
  Field &Blanks(int n) {
    while (n-- > 0 && size_ < kCapacity) buf_[size_++] = ' ';
    return *this;
  }
  Field &Text(std::string_view text) {
    const size_t n = std::min(text.size(), static_cast<size_t>(kCapacity - size_));
    std::memcpy(buf_ + size_, text.data(), n);
    size_ += static_cast<int>(n);
    return *this;
  }
  // The text set to the right of `width` characters ("%*s").
  Field &Right(std::string_view text, int width) {
    return Blanks(width - static_cast<int>(text.size())).Text(text);
  }
  std::string_view View() const { return std::string_view(buf_, static_cast<size_t>(std::min(size_, 63))); }

 private:
  static const int kCapacity = 512;
  char buf_[kCapacity];
  int size_ = 0;
};

// The text of KeptDecimals(v, minDecimals), kept in place.
class Kept {
 public:
  Kept(float v, int minDecimals) : end_(KeptDecimalsTo(buf_, v, minDecimals)) {}
  std::string_view View() const { return std::string_view(buf_, static_cast<size_t>(end_ - buf_)); }

 private:
  char buf_[kKeptDecimalsSize];
  const char *end_;
};

// The rows of a loop, gathered and written to the file in large pieces.
class Rows {
 public:
  explicit Rows(FILE *f) : f_(f) {}
  ~Rows() { Flush(); }
  void Add(const std::string &row) {
    text_ += row;
    text_ += '\n';
    if (text_.size() >= (1u << 16)) Flush();
  }
  void Flush() {
    if (!text_.empty()) std::fwrite(text_.data(), 1, text_.size(), f_);
    text_.clear();
  }

 private:
  FILE *f_;
  std::string text_;
};

// The field of FormatCifCoordinate.
void CoordinateField(double value, double su, Field &field) {
  int p = 0, d = 0;
  if (su >= 1e-7 && std::isfinite(su)) p = getPrecision(su, d, 9, true);
  if (d <= 0) {
    // Six decimals, or the digits the value was read with, in the same
    // 14 characters while they fit.
    const Kept kept(static_cast<float>(value), 6);
    const int size = static_cast<int>(kept.View().size());
    field.Right(kept.View(), 10).Blanks(14 - std::max(size, 10));
    return;
  }
  // 14 characters in all while the uncertainty has fewer than three digits.
  const int digits = d < 10 ? 1 : d < 100 ? 2 : 3;
  const int pad = std::max(8 - p - digits, 0);
  // The decimals of "%.*f", which to_chars gives exactly (a double has at
  // most 309 digits before the point).
  // A value that rounds to zero is written without a sign.
  value = NoNegativeZero(value, p);
  char text[340];
  std::to_chars_result r{text, std::errc()};
  if (std::isfinite(value)) r = FixedDecimalsTo(text, text + sizeof text, value, p);
  if (!std::isfinite(value) || r.ec != std::errc()) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*.*f(%i)%*s", p + 4, p, value, d, pad, "");
    field.Text(buf);
    return;
  }
  char number[16];
  const char *end = std::to_chars(number, number + sizeof number, d).ptr;
  field.Right(std::string_view(text, static_cast<size_t>(r.ptr - text)), p + 4)
      .Text("(")
      .Text(std::string_view(number, static_cast<size_t>(end - number)))
      .Text(")")
      .Blanks(pad);
}

// A number as a CIF fraction ("1/4", "-2/3") when it is one with a small
// denominator, else as a decimal.
std::string FractionText(double v) {
  for (int d = 1; d <= 12; d++) {
    const double n = std::round(v * d);
    if (std::fabs(n - v * d) < 1e-6 * d) {
      char buf[32];
      if (d == 1) std::snprintf(buf, sizeof buf, "%.0f", n);
      else std::snprintf(buf, sizeof buf, "%.0f/%d", n, d);
      return buf;
    }
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

// The change of cell "a,b,c;0,0,0" whose inverse is `stored` (the reader
// keeps these changes inverted); empty for the identity or a matrix that
// is not 4 x 4 or not invertible.
std::string CellChangeText(const MatrixD &stored) {
  if (stored.Dim(0) != 4 || stored.Dim(1) != 4 || stored.IsIdentityMatrix()) return "";
  Matrix4D p;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) p(i, j) = stored(i, j);
  int info = 0;
  p.Inverse(&info);
  if (info != 0) return "";
  // Column j of the linear part is the new basis vector j in a, b, c.
  static const char *const kBasis[4] = {"a", "b", "c", nullptr};
  std::string text;
  for (int j = 0; j < 3; j++) {
    std::string column;
    for (int i = 0; i < 3; i++) {
      const double v = p(i, j);
      if (std::fabs(v) < 1e-9) continue;
      std::string term = FractionText(std::fabs(v));
      term = term == "1" ? kBasis[i] : term + kBasis[i];
      column += v < 0 ? "-" : column.empty() ? "" : "+";
      column += term;
    }
    text += (j ? "," : "") + (column.empty() ? std::string("0") : column);
  }
  text += ";";
  for (int i = 0; i < 3; i++) text += (i ? "," : "") + FractionText(p(i, 3));
  return text;
}

}  // namespace

namespace {

// The sites' labels in one open-addressing table of site numbers, at most
// three quarters full: a lookup costs one probe into one flat array of
// 4-byte slots, mostly within one cache line, where a tree or a node-based
// hash set costs an allocation per label and several cache misses, which is
// what made a million sites take far more than ten times a hundred
// thousand. The labels are hashed where they are. Below 16 million sites a
// slot keeps 8 bits of the hash beside the site number, so most slots of
// other labels are passed over unread.
class LabelTable {
 public:
  explicit LabelTable(const ObjVector<XSite> &sites)
      : sites_(sites), tagged_(sites.size() < kSiteMask) {
    size_t size = 64;
    while (3 * size < 4 * sites.size()) size *= 2;
    // A large table is read at random: in huge pages most probes also find
    // their address translation cached. A table of a few megabytes is
    // covered by the translation cache in small pages too, and in a huge
    // page would only cost its rounding up to whole 2 MB in memory. Its
    // slots start zero (empty).
    const size_t bytes = size * sizeof(uint32_t), huge = size_t{2} << 20;
    void *p = nullptr;
    if (bytes >= 4 * huge) {
      p = std::aligned_alloc(huge, (bytes + huge - 1) / huge * huge);
#ifdef MADV_HUGEPAGE
      if (p) madvise(p, (bytes + huge - 1) / huge * huge, MADV_HUGEPAGE);
#endif
    }
    if (!p) p = std::malloc(bytes);
    if (!p) throw std::bad_alloc();
    std::memset(p, 0, bytes);
    slots_.reset(static_cast<uint32_t *>(p));
    mask_ = size - 1;
  }
  static uint64_t Hash(std::string_view s) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h ^ (h >> 29);
  }
  void Prefetch(uint64_t h) const { __builtin_prefetch(&slots_[static_cast<size_t>(h) & mask_]); }
  // The first site that carries `label` (of hash h), entering site i as that
  // site when there is none (i = kNone only looks).
  static const unsigned long kNone = ~0ul;
  unsigned long Find(std::string_view label, uint64_t h, unsigned long i = kNone) {
    const uint32_t tag = tagged_ ? static_cast<uint32_t>(h >> 56) << 24 : 0;
    const uint32_t siteMask = tagged_ ? kSiteMask : ~0u;
    for (size_t k = static_cast<size_t>(h) & mask_;; k = (k + 1) & mask_) {
      uint32_t &slot = slots_[k];
      if (slot == 0) {
        if (i != kNone) slot = tag | static_cast<uint32_t>(i + 1);
        return i;
      }
      if ((slot & ~siteMask) == tag) {
        const unsigned long site = (slot & siteMask) - 1;
        if (label == sites_[site]->label_) return site;
      }
    }
  }
  unsigned long Find(std::string_view label) { return Find(label, Hash(label)); }
  // Find(label, h, i) for several threads at once: each slot is taken by a
  // compare-and-swap, so that of two threads entering the same label one
  // finds the other's site. Which site a label shared by several is kept
  // at then depends on the threads: the caller starts over (Clear) when a
  // label is found twice.
  unsigned long FindShared(std::string_view label, uint64_t h, unsigned long i) {
    const uint32_t tag = tagged_ ? static_cast<uint32_t>(h >> 56) << 24 : 0;
    const uint32_t siteMask = tagged_ ? kSiteMask : ~0u;
    const uint32_t entry = tag | static_cast<uint32_t>(i + 1);
    for (size_t k = static_cast<size_t>(h) & mask_;; k = (k + 1) & mask_) {
      uint32_t *slot = &slots_[k];
      uint32_t seen = __atomic_load_n(slot, __ATOMIC_RELAXED);
      // A slot another thread takes first is read again: it may hold the
      // same label.
      if (seen == 0 &&
          __atomic_compare_exchange_n(slot, &seen, entry, false, __ATOMIC_RELAXED, __ATOMIC_RELAXED))
        return i;
      if ((seen & ~siteMask) == tag) {
        const unsigned long site = (seen & siteMask) - 1;
        if (label == sites_[site]->label_) return site;
      }
    }
  }
  // Every slot empty again.
  void Clear() { std::memset(slots_.get(), 0, (mask_ + 1) * sizeof(uint32_t)); }

 private:
  // A slot: site number + 1 (0 for an empty slot), under the tag's 8 bits
  // when the table is tagged. Site numbers fit 32 bits: four billion sites
  // would not fit in memory.
  static const uint32_t kSiteMask = (1u << 24) - 1;
  const ObjVector<XSite> &sites_;
  const bool tagged_;
  struct Free {
    void operator()(uint32_t *p) const { std::free(p); }
  };
  std::unique_ptr<uint32_t[], Free> slots_;
  size_t mask_;
};

// The labels the sites are written with (UniqueCifLabels), made while the
// rows are written, site after site, so that each site is read from memory
// once: a million sites fit no cache. A label that earlier sites carry gets
// their number appended, as in the SHELX file: of three sites O1 the first
// stays O1, the others become O11 and O12. A name made so that another site
// already carries moves on to the next number, so every site keeps its own
// rows in the loops; a name longer than a label holds loses the end of the
// label (ABCDEFGHIJ becomes ABCDEFGHI1). Every label is entered before any name is made, so a
// made name never takes a label that a later site carries: while the
// labels are all different (the usual file) each site's is entered as it
// comes, and the first label met twice enters those of all later sites.
// The labels of a large phase are entered on several threads instead
// (EnterShared), while the rows are made; only when one is found twice are
// the names made site after site, from the first site.
class LabelMaker {
 public:
  explicit LabelMaker(const ObjVector<XSite> &sites) : sites_(sites), table_(sites) { Start(); }
  // While no label has been found twice: enters the label of site i, which
  // is then the name of the site, from any thread, for the sites of a round
  // in any order; false when another site carries the label too. The
  // caller then starts over with Redo.
  bool EnterShared(unsigned long i, uint64_t h) {
    return table_.FindShared(sites_[i]->label_, h, i) == i;
  }
  // The hash of site i's label, with its slot fetched: a thread enters a
  // label a few sites after it has hashed it.
  uint64_t HashAhead(unsigned long i) const {
    const uint64_t h = LabelTable::Hash(sites_[i]->label_);
    table_.Prefetch(h);
    return h;
  }
  // Makes the names of sites 0 .. end-1 again, site after site, after a
  // label was found twice by EnterShared: the names are then those that
  // Next gives site after site from the start.
  void Redo(unsigned long end) {
    table_.Clear();
    count_.clear();
    made_.clear();
    renamed_.clear();
    Start();
    for (unsigned long i = 0; i < end; i++) Next(i);
  }
  // The label of site i, for i = 0, 1, 2, ... in turn; the text stays
  // valid until the next call.
  std::string_view Next(unsigned long i) {
    const std::string_view label = sites_[i]->label_;
    if (count_.empty()) {
      // The slot of a label a few sites ahead is fetched while this one is
      // entered.
      const uint64_t h = next_[i % kAhead];
      if (i + kAhead < sites_.size()) {
        next_[i % kAhead] = LabelTable::Hash(sites_[i + kAhead]->label_);
        table_.Prefetch(next_[i % kAhead]);
      }
      if (table_.Find(label, h, i) == i) return label;
      for (unsigned long j = i + 1; j < sites_.size(); j++) {
        const std::string_view later = sites_[j]->label_;
        table_.Find(later, LabelTable::Hash(later), j);
      }
      // Sites met so far, kept at the first site of each label: every
      // earlier site was the first of its own.
      count_.assign(sites_.size(), 0);
      std::fill_n(count_.begin(), i, 1);
    }
    int &seen = count_[table_.Find(label)];
    seen++;
    if (seen == 1) return label;
    int k = seen - 1;
    std::string name;
    // The name fits the label field, or it would be cut when read back and
    // be its first site's again: the label gives way to the number.
    const size_t room = XSite::LABEL_LEN;
    do {
      const std::string number = std::to_string(k++);
      const size_t keep = number.size() >= room ? 0 : Utf8CutLength(label, room - number.size());
      name = std::string(label.substr(0, keep)) + number;
    } while (table_.Find(name) != LabelTable::kNone || made_.count(name));
    made_.insert(name);
    renamed_.emplace_back(i, std::move(name));
    return renamed_.back().second;
  }
  // The label site i was given by Next.
  std::string_view Label(unsigned long i) const {
    auto it = std::lower_bound(renamed_.begin(), renamed_.end(), i,
                               [](const std::pair<unsigned long, std::string> &r,
                                  unsigned long k) { return r.first < k; });
    return it != renamed_.end() && it->first == i ? std::string_view(it->second)
                                                  : std::string_view(sites_[i]->label_);
  }
  // The renamed sites and their new names, in the order of the sites.
  const std::vector<std::pair<unsigned long, std::string>> &Renamed() const { return renamed_; }

 private:
  static const unsigned long kAhead = 8;
  void Start() {
    for (unsigned long i = 0; i < sites_.size() && i < kAhead; i++) {
      next_[i] = LabelTable::Hash(sites_[i]->label_);
      table_.Prefetch(next_[i]);
    }
  }
  const ObjVector<XSite> &sites_;
  LabelTable table_;
  uint64_t next_[kAhead];
  std::vector<int> count_;  // empty while every label met is different
  std::unordered_set<std::string> made_;  // names given to renamed sites
  std::vector<std::pair<unsigned long, std::string>> renamed_;
};

}  // namespace

std::vector<std::string> UniqueCifLabels(const ObjVector<XSite> &sites,
                                         std::vector<unsigned long> *renamed) {
  LabelMaker maker(sites);
  std::vector<std::string> labels;
  labels.reserve(sites.size());
  for (unsigned long i = 0; i < sites.size(); i++) labels.emplace_back(maker.Next(i));
  if (renamed)
    for (const auto &r : maker.Renamed()) renamed->push_back(r.first);
  return labels;
}

std::string FormatCifCellValue(double value, double su, bool angle, int decimals) {
  // With its uncertainty by the rule of the coordinates; without one, the
  // decimals it was read with ("90.00" stays so), else five or as many as
  // it takes, right angles and 120 degrees as "90" and "120".
  const bool withSu = su > 0.0 && std::isfinite(su);
  if (!withSu && angle && decimals < 0) {
    if (std::fabs(value - 90.0) < kFloatEps) return "90";
    if (std::fabs(value - 120.0) < kFloatEps) return "120";
  }
  return ValueText(static_cast<float>(value), withSu ? su : 0.0, decimals, 5, 12);
}

std::string FormatCifCoordinate(double value, double su) {
  Field field;
  CoordinateField(value, su, field);
  return std::string(field.View());
}

namespace {

// The banner, the data block and the phase's name, then the six cell
// parameters.
void WriteTitleAndCell(FILE *f, const Crystal &phase, const UnitCell &cell) {
  std::fprintf(f, "#======================================================================\n\n");
  std::fprintf(f, "# CRYSTAL DATA\n\n");
  std::fprintf(f, "#----------------------------------------------------------------------\n\n");
  std::fprintf(f, "data_NORIX_phase_1\n\n\n");

  std::string title = phase.title_;
  title.erase(0, title.find_first_not_of(' ') == std::string::npos ? title.size()
                                                                    : title.find_first_not_of(' '));
  // At most 38 bytes, cut between two characters: a character cut in two
  // would make the file no UTF-8.
  title = title.substr(0, Utf8CutLength(title, 38));
  // A title is quoted even when it is one word, and a CIF reader takes
  // the blanks and line ends of a quoted title or a text field for one
  // blank each: they are written so.
  std::string value;
  for (char c : title) {
    const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    if (!blank) value += c;
    else if (!value.empty() && value.back() != ' ') value += ' ';
  }
  while (!value.empty() && value.back() == ' ') value.pop_back();
  std::string text = "_chemical_name_common";
  const CifTextForm form = CifTextFormOf(value);
  if (form == CifTextForm::kBare) text.append(18, ' ').append("'").append(value).append("'");
  else if (form != CifTextForm::kTextField) text.append(18, ' ');
  if (form != CifTextForm::kBare) AppendCifText(text, value);
  if (text.back() != '\n') text += '\n';
  std::fputs(text.c_str(), f);

  static const char *const cellTags[6] = {"_cell_length_a%25c%s\n",   "_cell_length_b%25c%s\n",
                                          "_cell_length_c%25c%s\n",   "_cell_angle_alpha%22c%s\n",
                                          "_cell_angle_beta%23c%s\n", "_cell_angle_gamma%22c%s\n"};
  for (int k = 0; k < 6; k++)
    std::fprintf(f, cellTags[k], ' ',
                 FormatCifCellValue(cell.cellParam_[k], cell.cellEsd_[k], k >= 3, cell.cellDecimals_[k]).c_str());
}

// The space group: its symbol and number, or for a magnetic group its BNS
// symbol and number, its parent group and the changes of cell between them.
void WriteSpaceGroup(FILE *f, const UnitCell &cell, bool magnetic) {
  const char *symbol = cell.spgName_;
  while (*symbol == ' ') symbol++;
  const _SpaceGroup *group = magnetic ? UnitCell::tableSetting(cell.spgNumber_, cell.setting_)
                                      : nullptr;
  if (magnetic && group && group->bnsIndex_ > 0) {
    // A magnetic group has a BNS symbol and number, which are no ordinary
    // Hermann-Mauguin symbol: they go under the magnetic items, and the
    // parent group under its own.
    std::fprintf(f, "_space_group_magn.number_BNS%11c%d.%d\n", ' ', cell.spgNumber_,
                 group->bnsIndex_);
    std::fprintf(f, "_space_group_magn.name_BNS%13c%s\n", ' ', CifWord(group->name_).c_str());
  }
  if (magnetic) {
    // The parent group, and the changes of cell that the reader inverts
    // again: the operators are those of this cell, which the group's table
    // setting reaches only through them.
    if (cell.parentSpgNumber_ > 0) {
      std::string parent = cell.parentSpgName_;
      parent.erase(parent.find_last_not_of(' ') + 1);
      std::fprintf(f, "_parent_space_group.name_H-M_alt%7c%s\n", ' ', CifWord(parent.c_str()).c_str());
      std::fprintf(f, "_parent_space_group.IT_number%10c%d\n", ' ', cell.parentSpgNumber_);
    }
    const std::string toStandard = CellChangeText(cell.fromStd_);
    if (!toStandard.empty())
      std::fprintf(f, "_space_group_magn.transform_BNS_Pp_abc%2c'%s'\n", ' ', toStandard.c_str());
    const std::string fromParent = CellChangeText(cell.toParent_);
    if (!fromParent.empty())
      std::fprintf(f, "_parent_space_group.child_transform_Pp_abc '%s'\n", fromParent.c_str());
  } else {
    // Operators of no table setting have no Hermann-Mauguin symbol: the
    // symbol is left out (readers take the operators), not written as a
    // name such as "Custom" that no reader knows.
    if (*symbol && std::strncmp(symbol, "Custom", 6) != 0)
      std::fprintf(f, "_space_group_name_H-M_alt%14c'%s'\n", ' ', symbol);
    // Operators that match no table setting have no number that a reader
    // could trust: one would read the number's group instead of them.
    if (cell.latticeId_ != 0 && cell.spgNumber_ >= 1 && cell.spgNumber_ <= 230)
      std::fprintf(f, "_space_group_IT_number%17c%i\n", ' ', cell.spgNumber_);
  }
}

// The loop of the operators. A magnetic operator keeps its time-reversal
// sign as a fourth component.
void WriteOperators(FILE *f, const UnitCell &cell, bool magnetic) {
  std::fprintf(f, "\nloop_\n%s\n",
               magnetic ? "_space_group_symop_magn_operation_xyz" : "_space_group_symop_operation_xyz");
  for (unsigned long i = 0; i < cell.ops_.size(); i++) {
    const MatrixD &m = *cell.ops_[i];
    std::string text;
    SymOpText::Convert2String(m, 3, text, SymOpText::kXYZ, ", ", 1.0);
    if (magnetic) text += m(m.Dim(0) - 1, m.Dim(1) - 1) < 0 ? ", -1" : ", +1";
    std::fprintf(f, "   '%s'\n", text.c_str());
  }
}

// A site has anisotropic parameters when the phase has them and one of
// its six values is not 0 (the rule of the structure factors too) or was
// given as unknown; only
// such sites are tagged anisotropic and get a row in the anisotropic loop,
// which holds U whatever form the phase keeps. One entry per site.
std::vector<char> AnisotropicSites(const Crystal &phase) {
  std::vector<char> anisoSite(phase.sites_.size(), 0);
  if (phase.anisoPresent_ != 0)
    for (unsigned long i = 0; i < phase.sites_.size(); i++)
      for (int k = 0; k < 6; k++)
        anisoSite[i] = anisoSite[i] || phase.sites_[i]->aniso_[k] != 0.0f || AnisoValueNotGiven(*phase.sites_[i], k);
  return anisoSite;
}

// One row of the site loop, without its line end, for site s labelled
// `label`: label, occupancy, coordinates, the kind and value of the
// displacement parameter, and the element.
void MakeSiteRow(std::string &row, const XSite &s, std::string_view label, bool aniso, bool isoIsB) {
  row.assign(3, ' ');
  AppendCifWord(row, label);
  if (row.size() < 13) row.resize(13, ' ');
  // Values as the file gave them: with their uncertainty by the rule of
  // the coordinates, else with the decimals they were read with.
  const bool occupancyAsRead = IsAsRead(s.occupancy_, s.occupancyForm_);
  if (std::fabs(s.occupancy_ - 1.0f) < kFloatEps && !(occupancyAsRead && s.occupancyForm_.suDigits > 0))
    AppendField(row, " 1.0   ");
  else if (occupancyAsRead)
    AppendField(row, Field().Blanks(1).Right(ValueText(s.occupancy_, s.occupancyForm_, 4), 6).View());
  else
    AppendField(row, Field().Blanks(1).Right(Kept(s.occupancy_, 4).View(), 6).View());
  for (int k = 0; k < 3; k++) {
    Field coordinate;
    CoordinateField(s.xyz_[k], s.xyzEsd_[k], coordinate);
    AppendField(row, coordinate.View());
  }
  AppendField(row, aniso ? " Uani" : isoIsB ? " Biso" : " Uiso");
  // A value the file did not give, and the negative codes of riding
  // atoms, are unknown to a CIF reader.
  if ((s.flags_ & kSiteIsoNotGiven) || !(s.isoDisp_ > 0.0f) || !std::isfinite(s.isoDisp_))
    AppendField(row, "  ?");
  else if (IsAsRead(s.isoDisp_, s.isoForm_))
    AppendField(row, Field().Blanks(1).Right(ValueText(s.isoDisp_, s.isoForm_, 6), 9).View());
  else
    AppendField(row, Field().Blanks(1).Right(Kept(s.isoDisp_, 6).View(), 9).View());
  row += ' ';
  // A species of no known element (XX, from a file that named none) is
  // the dummy type X, which readers take for an atom of no element; the
  // several such species of one file (X1, X2, ...) keep their own types.
  AppendCifWord(row, IsElementOrIsotope(s.symbol_) ? s.symbol_
                     : PlaceholderName(s.symbol_) ? WrittenSpecies(s.symbol_)
                                                  : "X");
}

// The text of the rounds of the site loop, written to the file on a thread
// of its own while the next round is made: the threads that make the rows
// never wait for the file. The texts of a round stay untouched until the
// round is written (Wait); a failed write leaves the file's error set.
class RoundWriter {
 public:
  explicit RoundWriter(FILE *f) : f_(f) {}
  ~RoundWriter() { Wait(); }
  void Write(const std::vector<std::string> &texts, size_t count) {
    Wait();
    try {
      thread_ = std::thread([this, &texts, count] { WriteTexts(texts, count); });
    } catch (const std::system_error &) {
      // No thread to be had: the text is written here.
      WriteTexts(texts, count);
    }
  }
  void Wait() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  void WriteTexts(const std::vector<std::string> &texts, size_t count) {
    for (size_t c = 0; c < count; c++) std::fwrite(texts[c].data(), 1, texts[c].size(), f_);
  }
  FILE *f_;
  std::thread thread_;
};

// The loop of the sites, a round of sites at a time. Each row depends on
// its own site and its name alone, so the rows of a large phase are made on
// several threads, in chunks, while the round's sites are still in the
// caches, and written in order. A name made unique depends on the labels of
// the sites before it: while every label is different the names are the
// labels, which the threads enter as they make the rows; a label found
// twice has the names made site after site and the round made again.
void WriteSiteLoop(FILE *f, const Crystal &phase, const std::vector<char> &anisoSite,
                   LabelMaker &labels, Rows &rows) {
  std::fprintf(f, "\nloop_\n");
  std::fprintf(f, "   _atom_site_label\n   _atom_site_occupancy\n   _atom_site_fract_x\n");
  std::fprintf(f, "   _atom_site_fract_y\n   _atom_site_fract_z\n   _atom_site_adp_type\n");
  std::fprintf(f, phase.isoIsB_ ? "   _atom_site_B_iso_or_equiv\n" : "   _atom_site_U_iso_or_equiv\n");
  std::fprintf(f, "   _atom_site_type_symbol\n");
  const unsigned long n = phase.sites_.size();
  rows.Flush();
  // A round holds a few megabytes of sites and of text; below a few chunks
  // the threads would cost more than they save.
  const size_t kChunk = 4096, kRound = 8 * kChunk;
  const int threads = n >= 4 * kChunk ? UsableThreads(8) : 1;
  // The texts of two rounds: one is written while the other is made.
  std::vector<std::string> texts[2] = {std::vector<std::string>(kRound / kChunk),
                                       std::vector<std::string>(kRound / kChunk)};
  RoundWriter writer(f);
  bool shared = threads > 1;
  for (unsigned long first = 0, round = 0; first < n; first += kRound, round++) {
    const unsigned long count = std::min<unsigned long>(kRound, n - first);
    std::vector<std::string> &roundTexts = texts[round % 2];
    auto makeRows = [&](bool enter) {
      std::atomic<bool> twice{false};
      ParallelChunks(count, kChunk, threads, [&](size_t begin, size_t end, int) {
        std::string &text = roundTexts[begin / kChunk];
        text.clear();
        std::string row;
        const unsigned long ahead = 16, hashAhead = 8;
        // The hashes of the labels of the next sites, whose slots are on
        // their way.
        uint64_t hashes[hashAhead];
        for (unsigned long i = first + begin; enter && i < first + std::min(end, begin + hashAhead); i++)
          hashes[i % hashAhead] = labels.HashAhead(i);
        for (unsigned long i = first + begin; i < first + end; i++) {
          if (i + ahead < first + end) {
            // The next sites are fetched while this one is written.
            const XSite *next = phase.sites_[i + ahead];
            __builtin_prefetch(next->label_);
            __builtin_prefetch(next->xyz_);
          }
          if (enter) {
            const uint64_t h = hashes[i % hashAhead];
            if (i + hashAhead < first + end) hashes[i % hashAhead] = labels.HashAhead(i + hashAhead);
            if (!labels.EnterShared(i, h)) twice.store(true, std::memory_order_relaxed);
          }
          MakeSiteRow(row, *phase.sites_[i], enter ? std::string_view(phase.sites_[i]->label_) : labels.Label(i),
                      anisoSite[i] != 0, phase.isoIsB_ != 0);
          text += row;
          text += '\n';
        }
      });
      return !twice.load();
    };
    if (!shared || !makeRows(true)) {
      if (shared) {
        // The round's rows were made with labels of which one is shared.
        labels.Redo(first);
        shared = false;
      }
      for (unsigned long i = first; i < first + count; i++) labels.Next(i);
      makeRows(false);
    }
    writer.Write(roundTexts, (count + kChunk - 1) / kChunk);
  }
  writer.Wait();
}

// The loop of the anisotropic parameters, as U: a phase that keeps beta
// has them turned into U with the coefficients of `cell`.
void WriteAnisotropicLoop(FILE *f, const Crystal &phase, UnitCell &cell,
                          const std::vector<char> &anisoSite, const LabelMaker &labels,
                          Rows &rows) {
  double c[6] = {1, 1, 1, 1, 1, 1};
  if (phase.anisoKind_ == 1) {
    cell.UpdateMatrices();
    cell.get_U_Beta_trans_coefficients(c);
  }
  std::fprintf(f, "\nloop_\n   _atom_site_aniso_label\n");
  std::fprintf(f, "   _atom_site_aniso_U_11\n   _atom_site_aniso_U_22\n   _atom_site_aniso_U_33\n");
  std::fprintf(f, "   _atom_site_aniso_U_12\n   _atom_site_aniso_U_13\n   _atom_site_aniso_U_23\n");
  std::string row;
  for (unsigned long i = 0; i < phase.sites_.size(); i++) {
    if (!anisoSite[i]) continue;
    const XSite &s = *phase.sites_[i];
    row.assign(3, ' ');
    AppendCifWord(row, labels.Label(i));
    row += '\t';
    for (int k = 0; k < 6; k++) {
      // Values kept as U carry the form they were read in.
      const bool asRead = phase.anisoKind_ != 1 && IsAsRead(s.aniso_[k], s.anisoForm_[k]);
      const Kept u(static_cast<float>(s.aniso_[k] / c[k]), 5);
      const std::string text = AnisoValueNotGiven(s, k) ? std::string("?")
                               : asRead                 ? ValueText(s.aniso_[k], s.anisoForm_[k], 5)
                                                        : std::string(u.View());
      AppendField(row, Field().Blanks(k ? 1 : 0).Right(text, 8).View());
    }
    rows.Add(row);
  }
  rows.Flush();
}

// Vectors on sites (magnetic moments) along the axes, in the units they
// were read in: the fractional components times a, b and c.
void WriteMomentLoop(FILE *f, const Crystal &phase, const UnitCell &cell,
                     const LabelMaker &labels) {
  bool anyMoment = false;
  for (unsigned long i = 0; i < phase.arrows_.size() && !anyMoment; i++) {
    const AtomArrow &a = *phase.arrows_[i];
    anyMoment = !a.siteIds_.empty() && a.siteIds_[0] >= 1 &&
                static_cast<unsigned long>(a.siteIds_[0]) <= phase.sites_.size();
  }
  if (!anyMoment) return;
  std::fprintf(f, "\nloop_\n   _atom_site_moment_label\n   _atom_site_moment_crystalaxis_x\n");
  std::fprintf(f, "   _atom_site_moment_crystalaxis_y\n   _atom_site_moment_crystalaxis_z\n");
  for (unsigned long i = 0; i < phase.arrows_.size(); i++) {
    const AtomArrow &a = *phase.arrows_[i];
    if (a.siteIds_.empty()) continue;
    const int id = a.siteIds_[0];
    if (id < 1 || static_cast<unsigned long>(id) > phase.sites_.size()) continue;
    std::string word;
    AppendCifWord(word, labels.Label(static_cast<unsigned long>(id - 1)));
    // A text field begins its line.
    std::fprintf(f, "%s%-10s %9.5f %9.5f %9.5f\n", word[0] == ';' ? "" : "   ", word.c_str(),
                 StoredValue(a.comp_[0] * cell.cellParam_[0], 5),
                 StoredValue(a.comp_[1] * cell.cellParam_[1], 5),
                 StoredValue(a.comp_[2] * cell.cellParam_[2], 5));
  }
}

// The user is told which labels were changed to make them unique.
void ReportRenamedLabels(const Crystal &phase, const LabelMaker &labels) {
  if (labels.Renamed().empty()) return;
  std::string list;
  for (const auto &r : labels.Renamed())
    list += "  site " + std::to_string(r.first + 1) + ": " + phase.sites_[r.first]->label_ +
            " -> " + r.second + "\n";
  IO::Printf("Labels that several sites carry were made unique in the CIF file:\n%s",
             list.c_str());
}

}  // namespace

int exportCIFfile(const std::string &path, Scene &scene) {
  if (scene.phases_.empty()) return -1;
  FILE *f = std::fopen(path.c_str(), "w");
  if (!f) return -1;
  Crystal &phase = *scene.phases_[0];
  // The operators of a phase whose group was named but never expanded are
  // made on a copy of its cell.
  UnitCell cell(phase.cell_);
  if (cell.ops_.empty()) cell.createSymmetryOP();
  const bool magnetic = cell.isMagnetic();

  WriteTitleAndCell(f, phase, cell);
  WriteSpaceGroup(f, cell, magnetic);
  WriteOperators(f, cell, magnetic);
  const std::vector<char> anisoSite = AnisotropicSites(phase);
  LabelMaker labels(phase.sites_);
  Rows rows(f);
  WriteSiteLoop(f, phase, anisoSite, labels, rows);
  if (std::any_of(anisoSite.begin(), anisoSite.end(), [](char a) { return a != 0; }))
    WriteAnisotropicLoop(f, phase, cell, anisoSite, labels, rows);
  WriteMomentLoop(f, phase, cell, labels);
  ReportRenamedLabels(phase, labels);
  const bool failed = std::ferror(f) != 0;
  return std::fclose(f) == 0 && !failed ? 0 : -1;
}
