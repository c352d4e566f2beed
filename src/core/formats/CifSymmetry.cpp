// Space group, operators and setting transformations of the CIF reader.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/formats/CifBlock.h"
#include "core/formats/CifRead.h"
#include "core/formats/SpgSymbol.h"
#include "core/model/Crystal.h"
#include "core/model/HallSymbol.h"
#include "core/model/SpaceGroup.h"
#include "core/util/IO.h"
#include "base/SymOpText.h"

namespace {

bool Contains(const std::string &s, const char *what) { return s.find(what) != std::string::npos; }

// An integer value; false for "?" and "." (no value). Any other text that is
// not a whole integer is noted as the block's problem.
bool ReadInt(const CifItem &item, int &out, CifPhaseState &state) {
  if (NoteCifSecondValue(item, state)) return false;
  if (IsCifNull(item.value)) return false;
  std::string_view text = item.value.text();
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int v;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (item.value.unclosed || r.ec != std::errc() || r.ptr != text.data() + text.size()) {
    NoteCifProblem(state,
                   "the value of " + CifShown(item.tag) + " is \"" + CifShown(item.value.text()) +
                       "\", not a whole number.",
                   item.value.ptr);
    return false;
  }
  out = v;
  return true;
}

// The symbol of a name tag into `field` (fieldSize bytes). The symbol starts
// at its lattice letter; a setting marker after ":" ("R -3 m :H",
// "F d -3 m :2") is taken off and returned in `suffix` (lower case).
bool ReadSymbol(const CifItem &item, char *field, std::size_t fieldSize, char *suffix) {
  std::string text = CifValueText(item);
  size_t start = text.find_first_of("PABCIFRpabcifr");
  if (start == std::string::npos) return false;
  text.erase(0, start);
  size_t colon = text.find(':');
  if (colon != std::string::npos) {
    if (suffix) {
      size_t k = text.find_first_not_of(" \t", colon + 1);
      *suffix = k == std::string::npos
                    ? 0
                    : static_cast<char>(std::tolower(static_cast<unsigned char>(text[k])));
    }
    text.erase(colon);
  }
  // Longer text than a symbol can hold names no group; it is cut (at the
  // first NUL, as a C string ends).
  char buf[128];
  const size_t n = strnlen(text.c_str(), sizeof buf - 1);
  std::memcpy(buf, text.c_str(), n);
  buf[n] = '\0';
  get_space_group_for_CIF(buf, field, fieldSize);
  return true;
}

// The phase's symbol from a name tag; "?" and "." give none. A symbol
// without a lattice letter is noted as one that names no group.
void TakeSymbol(const CifItem &item, UnitCell &cell, CifPhaseState &state) {
  if (IsCifNull(item.value)) return;
  state.symbolTag = item.tag;
  state.symbolText = CifValueText(item);
  state.symbolAt = item.value.ptr;
  state.symbolUnread = !ReadSymbol(item, cell.spgName_, sizeof cell.spgName_, &state.symbolSuffix);
}

// A change of cell given as "a,b,c;0,0,0", inverted; an unreadable or
// singular one leaves m as it was.
void ReadInvertedTransform(const CifItem &item, MatrixD &m) {
  const std::string text = CifValueText(item);
  if (text.empty()) return;
  Matrix4D t;
  UnitCell::convertABC2Matrix_P4(text.c_str(), t);
  int info = 0;
  t.Inverse(&info);
  if (info != 0) return;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      if (!std::isfinite(t(i, j))) return;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) m(i, j) = t(i, j);
}

// "[i]" at text; 1-based index, 0 when there is none.
int ReadIndex(const char *&p) {
  if (*p != '[') return 0;
  int v = 0;
  for (p++; std::isdigit(static_cast<unsigned char>(*p)) && v < 100; p++) v = v * 10 + (*p - '0');
  if (*p != ']') return 0;
  p++;
  return v;
}

// Half a unit of the last decimal of a number as the file prints it:
// 0.000519 is 5e-7, 5.19e-4 too; a number without a point or an exponent
// (0, 1) is exact.
double PrintedRounding(std::string_view text) {
  size_t k = 0;
  if (k < text.size() && (text[k] == '-' || text[k] == '+')) k++;
  while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) k++;
  int decimals = 0;
  bool inexact = false;
  if (k < text.size() && text[k] == '.') {
    inexact = true;
    for (k++; k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])); k++) decimals++;
  }
  if (k < text.size() && (text[k] == 'e' || text[k] == 'E')) {
    inexact = true;
    size_t e = k + 1;
    if (e < text.size() && text[e] == '+') e++;
    long exponent = 0;
    std::from_chars(text.data() + e, text.data() + text.size(), exponent);
    decimals -= static_cast<int>(std::max(-400L, std::min(400L, exponent)));
  }
  return inexact ? 0.5 * std::pow(10.0, -decimals) : 0.0;
}

// The time-reversal element of a magnetic operator is +1 or -1.
double Sign(double v) { return v < 0.0 ? -1.0 : 1.0; }

enum Role { kNone, kId, kOperator, kMoment, kTimeReversal };

Role OperatorRole(const std::string &tag, const CifLoopTagMatch &is, bool centring) {
  if (centring) {
    if (is.Is(tag, "_space_group_symop_magn_centering_id")) return kId;
    if (is.Is(tag, "_space_group_symop_magn_centering_xyz")) return kOperator;
    return kNone;
  }
  if (is.Is(tag, "_symmetry_equiv_pos_site_id") || is.Is(tag, "_space_group_symop_id") ||
      is.Is(tag, "_space_group_symop_magn_operation_id") || is.Is(tag, "_space_group_symop_magn_id"))
    return kId;
  if (is.Is(tag, "_symmetry_equiv_pos_as_xyz") || is.Is(tag, "_space_group_symop_operation_xyz") ||
      is.Is(tag, "_space_group_symop_magn_operation_xyz"))
    return kOperator;
  if (is.Is(tag, "_space_group_symop_magn_operation_mxmymz") ||
      is.Is(tag, "_magnetic_space_group_symop_operation_mxmymz"))
    return kMoment;
  if (is.Is(tag, "_magnetic_space_group_symop_operation_timereversal")) return kTimeReversal;
  return kNone;
}

// Operators written with blanks and without quotes ("x, y, z") arrive as
// several words of one line: the words are joined again where a comma ends
// one or starts the next.
bool HasJoinableWords(const CifLoop &loop) {
  for (size_t i = 1; i < loop.values.size(); i++) {
    const CifToken &t = loop.values[i], &last = loop.values[i - 1];
    if (!t.quoted && !last.quoted && !t.newLine && t.len && last.len &&
        (last.ptr[last.len - 1] == ',' || t.ptr[0] == ','))
      return true;
  }
  return false;
}

CifLoop JoinOperatorWords(const CifLoop &loop) {
  CifLoop out;
  out.start = loop.start;
  out.tags = loop.tags;
  out.rawTags = loop.rawTags;
  out.values.reserve(loop.values.size());
  for (const CifToken &t : loop.values) {
    if (!out.values.empty()) {
      CifToken &last = out.values.back();
      const bool joinable = !t.quoted && !last.quoted && !t.newLine && !t.text().empty() &&
                            !last.text().empty() &&
                            (last.text().back() == ',' || t.text().front() == ',');
      if (joinable) {
        const char *end = t.text().data() + t.text().size();
        last.SetText(std::string_view(last.ptr, static_cast<size_t>(end - last.ptr)));
        continue;
      }
    }
    out.values.push_back(t);
  }
  return out;
}

// A number of an operator: digits with at most one point, an optional
// exponent; the end of it, p itself for none.
const char *SkipNumber(const char *p, const char *e) {
  const char *s = p;
  int digits = 0;
  bool dot = false;
  for (; p < e && (std::isdigit(static_cast<unsigned char>(*p)) || (*p == '.' && !dot)); p++) {
    if (*p == '.')
      dot = true;
    else
      digits++;
  }
  if (!digits) return s;
  if (p < e && (*p == 'e' || *p == 'E')) {
    const char *q = p + 1;
    if (q < e && (*q == '+' || *q == '-')) q++;
    const char *d = q;
    while (q < e && std::isdigit(static_cast<unsigned char>(*q))) q++;
    if (q > d) p = q;
  }
  return p;
}

// True when the number SkipNumber found from p to q is a finite double
// (not "1e400"), and, as a divisor, not zero.
bool FiniteNumber(const char *p, const char *q, bool denominator) {
  // The usual short number of digits and a point ("1", "0.25") is finite;
  // as a divisor it is zero only when every digit is.
  if (q - p <= 15) {
    bool plain = true, zero = true;
    for (const char *c = p; c < q && plain; c++) {
      plain = (*c >= '0' && *c <= '9') || *c == '.';
      zero = zero && (*c == '0' || *c == '.');
    }
    if (plain) return !(denominator && zero);
  }
  double v;
  const auto r = std::from_chars(p, q, v, std::chars_format::general);
  return r.ec == std::errc() && r.ptr == q && std::isfinite(v) && !(denominator && v == 0.0);
}

// A number, or a fraction of two ("1/2", "0.5", "2/3"). `finite` is
// cleared when a number of it gives no finite value ("7/0", "1e400"); a
// divisor (after "x/") must not be zero either.
const char *SkipCoefficient(const char *p, const char *e, bool &finite, bool divisor = false) {
  const char *q = SkipNumber(p, e);
  if (q == p) return p;
  if (!FiniteNumber(p, q, divisor)) finite = false;
  if (q < e && *q == '/') {
    const char *r = SkipNumber(q + 1, e);
    if (r == q + 1) return p;
    if (!FiniteNumber(q + 1, r, true)) finite = false;
    q = r;
  }
  return q;
}

// One row of an operator: terms such as "-x", "+y", "1/2", "2x", "0.5*z",
// each after a sign but the first.
bool IsOperatorRow(const char *p, const char *e, bool &finite) {
  if (p == e) return false;
  bool first = true;
  while (p < e) {
    if (*p == '+' || *p == '-')
      p++;
    else if (!first)
      return false;
    first = false;
    const char *q = SkipCoefficient(p, e, finite);
    const bool coefficient = q > p;
    p = q;
    if (coefficient && p < e && *p == '*') p++;
    if (p < e && (*p == 'x' || *p == 'y' || *p == 'z')) {
      p++;
      // "x/2" and "x*2" as some files write a coefficient.
      if (p < e && (*p == '/' || *p == '*')) {
        q = SkipCoefficient(p + 1, e, finite, *p == '/');
        if (q == p + 1) return false;
        p = q;
      }
    } else if (!coefficient) {
      return false;
    }
  }
  return true;
}

// The text of an operator as the parser below reads it: lower case, and
// blanks inside an expression ("1/2 - x, y, z") are no separators when
// commas separate the rows. Written into `s`, whose room is reused.
void OperatorText(std::string_view text, std::string &s) {
  s.clear();
  const bool commas = text.find(',') != std::string_view::npos;
  for (char c : text)
    if (!commas || (c != ' ' && c != '\t')) s += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// True when OperatorText would return the text as it is: no upper case,
// and no blank where there are commas.
bool IsOperatorText(std::string_view text) {
  bool blank = false, comma = false;
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') return false;
    blank = blank || c == ' ' || c == '\t';
    comma = comma || c == ',';
  }
  return !(blank && comma);
}

// True when the text is a whole operator: `rows` expressions (the three
// coordinates, and with 4 the time-reversal sign +1 or -1) separated by
// commas, or by blanks when there is no comma, and nothing else. `finite`
// is cleared when a number of it has no finite value.
bool IsOperator(const std::string &s, int rows, bool &finite) {
  const bool commas = s.find(',') != std::string::npos;
  std::pair<const char *, const char *> parts[4];
  int count = 0;
  const char *p = s.c_str(), *e = p + s.size();
  auto add = [&parts, &count](const char *b, const char *c) {
    if (count < 4) parts[count] = {b, c};
    count++;
  };
  if (commas) {
    for (const char *b = p;; ) {
      const char *c = b;
      while (c < e && *c != ',') c++;
      add(b, c);
      if (c == e) break;
      b = c + 1;
    }
  } else {
    while (p < e) {
      while (p < e && (*p == ' ' || *p == '\t')) p++;
      if (p == e) break;
      const char *b = p;
      while (p < e && *p != ' ' && *p != '\t') p++;
      add(b, p);
    }
  }
  if (count != rows) return false;
  for (int r = 0; r < rows && r < 3; r++)
    if (!IsOperatorRow(parts[r].first, parts[r].second, finite)) return false;
  if (rows == 4) {
    std::string sign(parts[3].first, parts[3].second);
    if (sign != "1" && sign != "+1" && sign != "-1") return false;
  }
  return true;
}

// A number of a usual operator: digits, or digits with a point between
// digits ("1", "0.25"), read into v; the end of it, p itself for none. A
// whole number of up to 15 digits is read directly (it is exact), any other
// through from_chars.
const char *ReadPlainNumber(const char *p, const char *e, double &v) {
  const char *c = p;
  uint64_t n = 0;
  while (c < e && *c >= '0' && *c <= '9') n = n * 10 + static_cast<uint64_t>(*c++ - '0');
  if (c == p) return p;
  const bool whole = c == e || *c != '.';
  if (!whole) {
    const char *d = ++c;
    while (c < e && *c >= '0' && *c <= '9') c++;
    if (c == d) return p;
  }
  if (whole && c - p <= 15) {
    v = static_cast<double>(n);
    return c;
  }
  return std::from_chars(p, c, v).ec == std::errc() ? c : p;
}

// The usual operators in one pass: three rows separated by commas, each of
// terms that are a signed x, y or z, or a signed number or fraction of two
// numbers ("x+1/4,-z+1/4,y", "-x+0.5,y,z"), read straight into m with the
// very numbers SymOpText::SetFromString gives them (a variable term sets its
// element to +1 or -1; a constant n/d is n / d, taken to k/12 within 1e-4).
// False for any other form, which the general reader takes.
bool ReadPlainOperator(std::string_view s, Matrix4D &m) {
  for (int j = 0; j < 4; j++)
    for (int i = 0; i < 4; i++) m(i, j) = 0.0;
  m(3, 3) = 1.0;
  const char *p = s.data(), *e = p + s.size();
  auto ends = [e](const char *c) { return c == e || *c == ',' || *c == '+' || *c == '-'; };
  for (int row = 0; row < 3; row++) {
    if (row > 0) {
      if (p == e || *p != ',') return false;
      p++;
    }
    do {
      const bool negative = p < e && *p == '-';
      if (p < e && (*p == '+' || *p == '-')) p++;
      if (p == e) return false;
      const char c = *p;
      if (c >= 'x' && c <= 'z') {
        if (!ends(++p)) return false;
        m(row, c - 'x') = negative ? -1.0 : 1.0;
        continue;
      }
      double num, den = 1.0;
      const char *q = ReadPlainNumber(p, e, num);
      if (q == p) return false;
      if (q < e && *q == '/') {
        const char *r = ReadPlainNumber(q + 1, e, den);
        if (r == q + 1) return false;
        q = r;
      }
      if (!ends(q) || !(den != 0.0)) return false;
      double v = (negative ? -num : num) / den;
      if (!std::isfinite(v)) return false;
      // Twelfths lie 0.083 apart: only the nearest one can be within 1e-4.
      const double twelfths = std::nearbyint(v * 12.0);
      if (twelfths >= 1.0 && twelfths <= 11.0 && std::fabs(twelfths / 12.0 - v) < 1e-4) v = twelfths / 12.0;
      m(row, 3) = v;
      p = q;
    } while (p < e && (*p == '+' || *p == '-'));
  }
  return p == e;
}

void ParseOperator(const std::string &s, int rows, Matrix4D &m) {
  if (rows != 3 || !ReadPlainOperator(s, m)) SymOpText::SetFromString(m, s.c_str(), SymOpText::kXYZQ, rows);
  ReduceTranslation(m);
  m(3, 3) = Sign(m(3, 3));
}

}  // namespace

bool IsCifSymmetryTag(const std::string &tag) {
  static const char *const kTags[] = {"_symmetry_int_tables_number",
                                      "space_group_name_hall",
                                      "_parent_space_group_name_h-m",
                                      "_symmetry_space_group_name_h-m",
                                      "_space_group_name_h-m_alt",
                                      "_parent_space_group_it_number",
                                      "_space_group_it_number",
                                      "_space_group_magn_transform_bns_pp_abc",
                                      "_magnetic_space_group_transform_to_standard_pp_abc",
                                      "_parent_space_group_child_transform_pp_abc",
                                      "_magnetic_space_group_transform_from_parent_pp_abc",
                                      "_atom_sites_fract_transf"};
  // Each of them holds one of these: most tags of a file hold none.
  if (!Contains(tag, "space_group") && !Contains(tag, "_symmetry_int") && !Contains(tag, "_atom_sites_fract_transf"))
    return false;
  for (const char *t : kTags) {
    const size_t at = tag.find(t);
    if (at == std::string::npos) continue;
    // The uncertainty or the description of a tag is not the tag
    // ("_space_group_name_h-m_alt_description" gives no symbol).
    const std::string_view after = std::string_view(tag).substr(at + std::strlen(t));
    if (after == "_esd" || after == "_su" || after == "_description") continue;
    return true;
  }
  return false;
}

bool ReadCifSymmetryTag(const CifItem &item, Crystal &phase, CifPhaseState &state) {
  const std::string &tag = item.tag;
  UnitCell &cell = phase.cell_;
  const bool hasValue = item.value.kind == CifToken::Value;
  if (Contains(tag, "_symmetry_int_tables_number")) {
    if (hasValue && ReadInt(item, state.number, state)) {
      state.numberTag = tag;
      state.numberAt = item.value.ptr;
    }
    return true;
  }
  if (Contains(tag, "space_group_name_hall")) {
    // The parent group's Hall symbol is not the phase's.
    if (hasValue && !Contains(tag, "_parent_")) state.hall = CifValueText(item);
    return true;
  }
  if (Contains(tag, "_parent_space_group_name_h-m")) {
    if (hasValue && ReadSymbol(item, cell.parentSpgName_, sizeof cell.parentSpgName_, nullptr))
      state.parentRead = true;
    return true;
  }
  if (Contains(tag, "_symmetry_space_group_name_h-m")) {
    if (hasValue) TakeSymbol(item, cell, state);
    return true;
  }
  if (Contains(tag, "_space_group_name_h-m_alt")) {
    // The first symbol of a block wins over later alternatives.
    if (hasValue && std::strcmp(cell.spgName_, "P 1") == 0) TakeSymbol(item, cell, state);
    return true;
  }
  if (Contains(tag, "_parent_space_group_it_number")) {
    if (hasValue) ReadInt(item, cell.parentSpgNumber_, state);
    return true;
  }
  // The number under its current name (the older one is above).
  if (Contains(tag, "_space_group_it_number")) {
    if (hasValue && ReadInt(item, state.number, state)) {
      state.numberTag = tag;
      state.numberAt = item.value.ptr;
    }
    return true;
  }
  if (Contains(tag, "_space_group_magn_transform_bns_pp_abc") ||
      Contains(tag, "_magnetic_space_group_transform_to_standard_pp_abc")) {
    if (hasValue) ReadInvertedTransform(item, cell.fromStd_);
    return true;
  }
  if (Contains(tag, "_parent_space_group_child_transform_pp_abc") ||
      Contains(tag, "_magnetic_space_group_transform_from_parent_pp_abc")) {
    if (hasValue) ReadInvertedTransform(item, cell.toParent_);
    return true;
  }
  size_t at = tag.find("_atom_sites_fract_transf");
  if (at != std::string::npos) {
    double v;
    if (!hasValue || NoteCifSecondValue(item, state) || !ParseCifNumber(item.value.text(), v)) return true;
    // Indices outside the 4 x 4 matrix name no element and are ignored.
    size_t m = tag.find("_matrix", at);
    size_t w = tag.find("_vector", at);
    if (m != std::string::npos) {
      const char *p = tag.c_str() + m + 7;
      int i = ReadIndex(p), j = ReadIndex(p);
      if (i >= 1 && i <= 4 && j >= 1 && j <= 4) {
        state.coordTransform(i - 1, j - 1) = v;
        if (i <= 3) state.transformRounding[i - 1][j - 1] = PrintedRounding(item.value.text());
        if (i <= 3 && j <= 3) state.transformMatrixGiven = true;
        state.transformGiven = true;
      }
    } else if (w != std::string::npos) {
      const char *p = tag.c_str() + w + 7;
      int i = ReadIndex(p);
      if (i >= 1 && i <= 4) {
        state.coordTransform(i - 1, 3) = v;
        if (i <= 3) state.transformRounding[i - 1][3] = PrintedRounding(item.value.text());
        state.transformGiven = true;
      }
    }
    return true;
  }
  return false;
}

namespace {

bool IsOperatorLoop(const CifLoop &loop) {
  const std::string &first = loop.tags[0];
  return Contains(first, "_space_group_symop_magn_centering") || Contains(first, "_symmetry_equiv_pos") ||
         Contains(first, "_space_group_symop");
}

}  // namespace

bool CifLoopRowsAreWhole(const CifLoop &loop, size_t &count, const char *&lastRow) {
  const size_t n = loop.tags.size();
  count = loop.values.size();
  lastRow = nullptr;
  if (n == 0) return true;
  if (count % n != 0 && IsOperatorLoop(loop) && HasJoinableWords(loop)) {
    const CifLoop joined = JoinOperatorWords(loop);
    count = joined.values.size();
    if (count % n != 0) lastRow = joined.values[count / n * n].ptr;
    return count % n == 0;
  }
  if (count % n != 0) lastRow = loop.values[count / n * n].ptr;
  return count % n == 0;
}

bool ReadCifOperatorLoop(const CifLoop &rawLoop, Crystal &phase, CifPhaseState &state) {
  const std::string &first = rawLoop.tags[0];
  const bool centring = Contains(first, "_space_group_symop_magn_centering");
  if (!IsOperatorLoop(rawLoop)) return false;

  UnitCell &cell = phase.cell_;
  // Operators are mostly quoted or written without blanks: the loop is
  // copied only when words are to be joined.
  CifLoop joined;
  const bool join = HasJoinableWords(rawLoop);
  if (join) joined = JoinOperatorWords(rawLoop);
  const CifLoop &loop = join ? joined : rawLoop;
  const size_t n = loop.tags.size();
  std::vector<Role> roles(n);
  bool hasTimeReversal = false;
  const CifLoopTagMatch is(loop.tags);
  for (size_t k = 0; k < n; k++) {
    roles[k] = OperatorRole(loop.tags[k], is, centring);
    if (roles[k] == kTimeReversal) hasTimeReversal = true;
    if (roles[k] == kOperator && !centring) {
      cell.ops_.clear();
      if (Contains(loop.tags[k], "magn")) cell.setMagnetic(true);
    }
  }
  // A magnetic operator carries its time-reversal sign as a fourth
  // component ("x,y,z,-1") unless a column of its own gives it.
  const int exprs = centring || (cell.isMagnetic() && !hasTimeReversal) ? 4 : 3;

  const CifRows rows(loop);
  if (!centring) cell.ops_.v.reserve(cell.ops_.size() + std::min<size_t>(rows.size(), kMaxCifOperators));
  std::string text;
  for (size_t r = 0; r < rows.size(); r++) {
    // Read in the place the list keeps.
    std::unique_ptr<Matrix4D> op(new Matrix4D);
    Matrix4D &m = *op;
    for (size_t k = 0; k < n; k++) {
      const CifToken *t = rows.at(r, k);
      if (roles[k] != kOperator && roles[k] != kTimeReversal) continue;
      // The usual operator is read in one pass, from the file's text when
      // it is written in lower case without blanks: what the plain reader
      // takes is a whole operator of finite numbers. The commonest text
      // ("x+1/4,-z+1/4,y") is its own OperatorText and is read first.
      if (t && !t->unclosed && roles[k] == kOperator && exprs == 3) {
        std::string_view plain = t->text();
        bool read = ReadPlainOperator(plain, m);
        if (!read && !IsOperatorText(plain)) {
          OperatorText(plain, text);
          read = ReadPlainOperator(text, m);
        }
        if (read) {
          ReduceTranslation(m);
          m(3, 3) = Sign(m(3, 3));
          continue;
        }
      }
      // An operator that is missing or cannot be read would be dropped or
      // read as another one: the list is then not the group's.
      if (t)
        OperatorText(t->text(), text);
      else
        text.clear();
      double v = 0.0;
      bool finite = true;
      bool ok = t && !t->unclosed &&
                (roles[k] == kOperator ? IsOperator(text, exprs, finite)
                                       : ParseCifNumber(t->text(), v) && (v == 1.0 || v == -1.0));
      if (ok && finite && roles[k] == kOperator) {
        ParseOperator(text, exprs, m);
        // Numbers that are finite each can still add up past the range
        // ("x+1e308+1e308").
        for (int i = 0; i < 4; i++)
          for (int j = 0; j < 4; j++) finite = finite && std::isfinite(m(i, j));
      }
      ok = ok && finite;
      if (!ok) {
        NoteCifProblem(state, std::string(centring ? "centring " : "symmetry operator ") + std::to_string(r + 1) +
                                  " of the loop of " + CifShown(loop.tags[k]) + " is " +
                                  (t ? "\"" + CifShown(t->text()) + "\"" : std::string("missing")) +
                                  (t && t->unclosed ? ", a quoted value whose closing quote is missing."
                                   : !finite        ? ", which gives no finite matrix (a division by zero or a "
                                                      "number beyond the range of numbers)."
                                   : roles[k] == kOperator ? ", not an operator."
                                                           : ", not +1 or -1."),
                       t ? t->ptr : RowStart(rows, r, loop));
        return true;
      }
      if (roles[k] == kTimeReversal) m(3, 3) = Sign(v);
    }
    if (centring) {
      if (state.centrings.size() < kMaxCifOperators) state.centrings.push_back(m);
    } else if (cell.ops_.size() < kMaxCifOperators) {
      cell.ops_.add(op.release());
    }
  }
  return true;
}

void ApplyCifCentrings(Crystal &phase, CifPhaseState &state) {
  if (state.centrings.empty()) return;
  ObjVector<MatrixD> &ops = phase.cell_.ops_;
  ObjVector<MatrixD> plain = ops;
  ops.clear();
  for (Matrix4D &c : state.centrings)
    for (unsigned long g = 0; g < plain.size() && ops.size() < kMaxCifOperators; g++) {
      Matrix4D *m = new Matrix4D;
      m->MgMM(*plain[g], c);
      ReduceTranslation(*m);
      ops.add(m);
    }
  state.centrings.clear();
}

bool CompleteCifPhase(Crystal &phase, CifPhaseState &state) {
  UnitCell &cell = phase.cell_;
  if (state.molecule) {
    // A molecule has no symmetry of a lattice: whatever the block says of
    // its group (often an empty symbol) does not enter.
    state.coordTransform.Initialize();
    state.transformGiven = false;
    cell.ops_.clear();
    cell.setSpgNumber(1, 1);
    return true;
  }
  // Coordinates in another frame become fractional through the
  // transformation the file gave; Cartesian ones wait for the whole cell
  // (CifCartesianFrame), those of a molecule stay as they are.
  if (!state.cartesian) TransformCifSites(phase, state);

  // A number that names no group is wrong whatever else the block gives.
  if (!state.numberTag.empty() && (state.number < 1 || state.number > 230))
    NoteCifProblem(state,
                   "the value of " + CifShown(state.numberTag) + " is " + std::to_string(state.number) +
                       ", not a space-group number (1 to 230).",
                   state.numberAt);
  bool settled;
  // A Hall symbol states the operators exactly (origin, axes and cell
  // choice), where a symbol or a number leaves the setting to be guessed:
  // without a list of operators it is taken first.
  if (cell.ops_.empty() && !state.hall.empty()) {
    std::vector<Matrix4D> generated;
    if (HallSymbolOperators(state.hall, generated))
      for (const Matrix4D &m : generated) cell.ops_.add(new Matrix4D(m));
  }
  if (cell.ops_.empty()) {
    if (std::strcmp(cell.spgName_, "P 1") != 0) {
      // The tables write monoclinic symbols in full: a short one is tried
      // on each unique axis, the one the cell angles point to first; one
      // the file wrote in full (shortened when it was read) only on the
      // axis it names, which a cell of another unique axis contradicts.
      const std::string read(cell.spgName_);
      const char axis = MonoclinicAxisOfSymbol(state.symbolText);
      int r = 0;
      for (const std::string &name : SpgSymbolCandidates(read.c_str(), cell.cellParam_ + 3, axis)) {
        switch (state.symbolSuffix) {
          case 'r': r = cell.setStandardName(name.c_str(), 2); break;
          case 'h':
          case '1': r = cell.setStandardName(name.c_str(), 1); break;
          default: r = cell.setSpgNameStandard(name.c_str()); break;
        }
        if (r >= 1) {
          // A short symbol taken on another axis than b, the one a short
          // symbol names by custom, is said with the setting taken.
          const char taken = MonoclinicAxisOfSymbol(name);
          if (axis == 0 && (taken == 'a' || taken == 'c'))
            IO::Printf("%s: the short space-group symbol \"%s\" names no unique axis; the cell's angles give "
                       "unique axis %c: %s.\n",
                       phase.title_.c_str(), CifShown(state.symbolText).c_str(), taken, name.c_str());
          break;
        }
      }
      if (r < 1) std::snprintf(cell.spgName_, sizeof cell.spgName_, "%s", read.c_str());
      settled = r >= 1;
    } else {
      settled = false;
    }
    // A symbol that names no group of the tables leaves the number to
    // decide ("H 3" of macromolecular files, group 146); without a number
    // nothing gives the symmetry to build with.
    const bool symbolRead = std::strcmp(cell.spgName_, "P 1") != 0 || state.symbolUnread;
    if (!settled && (!symbolRead || !state.numberTag.empty())) {
      settled = UnitCell::tableSetting(state.number, cell.setting_) != nullptr;
      if (settled) cell.setSpgNumber(state.number, cell.setting_);
    } else if (!settled) {
      NoteCifProblem(state, "the space-group symbol \"" + CifShown(state.symbolText) + "\" of " +
                                CifShown(state.symbolTag) +
                                " names no group of the tables, and the block gives no space-group number or "
                                "symmetry operators.",
                     state.symbolAt);
    }
  } else {
    ObjVector<MatrixD> ops = cell.ops_;
    settled = cell.setSpgFromSymmetryOP(ops) >= 1;
  }

  if (state.parentRead && cell.parentSpgNumber_ < 1)
    cell.parentSpgNumber_ = SpgNumberFromSymbol(cell.parentSpgName_, nullptr);
  return settled;
}

bool ReadOperatorText(std::string_view text, Matrix4D &m) {
  std::string s;
  OperatorText(text, s);
  if (ReadPlainOperator(s, m)) {
    ReduceTranslation(m);
    return true;
  }
  bool finite = true;
  if (!IsOperator(s, 3, finite) || !finite) return false;
  ParseOperator(s, 3, m);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      if (!std::isfinite(m(i, j))) return false;
  return true;
}
