// The serials of a PDB file and the connections its CONECT records give.
#include "core/util/NumberWords.h"
#include "core/formats/PdbFile.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/formats/FixedColumns.h"
#include "core/formats/PdbRecords.h"
#include "core/model/Crystal.h"
#include "core/util/IO.h"

namespace {

// A serial of five columns written in the hybrid-36 form of files of more
// than 99,999 atoms: "A0000" (100,000) to "ZZZZZ" in digits and upper-case
// letters, then "a0000" to "zzzzz" in digits and lower-case letters. False
// for any other text.
bool Hybrid36Serial(const std::string &field, long &v) {
  if (field.size() != 5) return false;
  const bool upper = field[0] >= 'A' && field[0] <= 'Z', lower = field[0] >= 'a' && field[0] <= 'z';
  if (!upper && !lower) return false;
  const long kSpan = 36L * 36 * 36 * 36;  // values of four base-36 digits
  long n = 0;
  for (char c : field) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (upper && c >= 'A' && c <= 'Z')
      d = c - 'A' + 10;
    else if (lower && c >= 'a' && c <= 'z')
      d = c - 'a' + 10;
    else
      return false;
    n = n * 36 + d;
  }
  v = n - 10 * kSpan + 100000 + (lower ? 26 * kSpan : 0);
  return true;
}

// The serials of a CONECT record (from column 7). The fixed layout gives
// five columns to each serial, so five-digit serials run together
// ("1234512346", " 999910000", "A0000A0001" in the hybrid-36 form); a
// record whose text is such fields is read by columns, any other one as
// words separated by blanks, tabs or commas.
std::vector<long> ConectSerials(const std::string &line, std::string &cut) {
  std::vector<long> out;
  if (line.size() <= 6) return out;
  std::string text = line.substr(6);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  bool fixed = !text.empty() && text.size() % 5 == 0;
  long h;
  for (size_t k = 0; fixed && k < text.size(); k += 5) {
    if (Hybrid36Serial(text.substr(k, 5), h)) continue;
    size_t d = k;
    while (d < k + 5 && text[d] == ' ') d++;
    if (d < k + 5 && text[d] == '-') d++;
    if (d == k + 5) fixed = false;
    for (; fixed && d < k + 5; d++)
      if (text[d] < '0' || text[d] > '9') fixed = false;
  }
  if (fixed) {
    for (size_t k = 0; k < text.size(); k += 5) {
      // Blanks, then an optional "-" and digits (checked above).
      const std::string field = text.substr(k, 5);
      const size_t b = field.find_first_not_of(' ');
      long v = 0;
      if (!Hybrid36Serial(field, h)) ReadIntegerWord(field.data() + b, field.size() - b, v);
      out.push_back(Hybrid36Serial(field, h) ? h : v);
    }
    return out;
  }
  const char *p = text.c_str();
  while (*p) {
    while (*p == ' ' || *p == '\t' || *p == ',') p++;
    if (!*p) break;
    const char *b = p;
    while (*p && *p != ' ' && *p != '\t' && *p != ',') p++;
    long v;
    // A word that is no number ends the record; the reader tells the user.
    const std::string word(b, static_cast<size_t>(p - b));
    if (!Hybrid36Serial(word, v) && !fixedcol::Integer(word, v)) {
      cut = word.substr(0, 20);
      break;
    }
    out.push_back(v);
  }
  return out;
}

}  // namespace

namespace pdbread {

long SerialOf(const std::string &field) {
  long h;
  if (Hybrid36Serial(field, h)) return h;
  // An integer with blanks about it.
  const size_t b = field.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return kNoSerial;
  const size_t e = field.find_last_not_of(' ');
  long v = 0;
  return ReadIntegerWord(field.data() + b, e + 1 - b, v) ? v : kNoSerial;
}

}  // namespace pdbread

int _get_shift_num(int serial, std::vector<int> &terList) {
  // The walk subtracts one for each entry below the running value. The
  // list is non-decreasing, so the entries that do so form a prefix: entry
  // k (0-based) takes one off when terList[k] + k < serial - 1, a test that
  // only turns false once along the list.
  const long long v0 = static_cast<long long>(serial) - 1;
  size_t lo = 0, hi = terList.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (static_cast<long long>(terList[mid]) + static_cast<long long>(mid) < v0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return static_cast<int>(v0 - static_cast<long long>(lo));
}

namespace pdbread {

// The connections of a molecule; a crystal's are left to the bond search.
void PdbRecords::ReadConect() {
  if (cell.latticeId_ >= 1) return;
  std::string cut;
  const std::vector<long> listed = ConectSerials(line, cut);
  if (!cut.empty() && conectCut++ == 0) {
    firstConectCut = lineNumber;
    conectCutWord = cut;
  }
  for (size_t k = 1; k < listed.size(); k++) {
    conect.push_back(listed[0]);
    conect.push_back(listed[k]);
    conectLine.push_back(lineNumber);
  }
}

// Each serial of a CONECT record names the site of the atom record that
// carries it, whatever gaps the serials of the file leave. Where the atom
// records carry no serials of their own to go by (fields without an
// integer, or the same serial twice, or 0 after 99999, as in files of more
// than 99,999 atoms whose serials wrap), a serial counts the atom records and the TER
// records before it. Serials that name no atom are left out, and the user
// is told.
void PdbRecords::AddConnections(long long nSites) {
  if (conectCut > 0)
    IO::Printf("%lld CONECT record%s hold%s a word that is no atom serial (the first, \"%s\" on line %ld): the "
               "connections after it were left out.\n",
               conectCut, conectCut == 1 ? "" : "s", conectCut == 1 ? "s" : "", conectCutWord.c_str(), firstConectCut);
  if (conect.empty()) return;
  std::vector<std::pair<long, long>> bySerial;
  bySerial.reserve(serials.size());
  bool own = true;
  for (size_t i = 0; i < serials.size() && own; i++) {
    // (99999 followed by a smaller serial: the five digits wrapped.)
    own = serials[i] != kNoSerial && !(i > 0 && serials[i - 1] >= 99999 && serials[i] < serials[i - 1]);
    bySerial.emplace_back(serials[i], static_cast<long>(i));
  }
  std::sort(bySerial.begin(), bySerial.end());
  for (size_t i = 1; i < bySerial.size() && own; i++) own = bySerial[i].first != bySerial[i - 1].first;
  auto site = [&](long serial) -> long {
    if (own) {
      const auto it = std::lower_bound(bySerial.begin(), bySerial.end(), std::make_pair(serial, -1L));
      return it != bySerial.end() && it->first == serial ? it->second : -1;
    }
    if (serial < -2000000000L || serial > 2000000000L) return -1;
    const long i = _get_shift_num(static_cast<int>(serial), ter);
    return i >= 0 && i < nSites ? i : -1;
  };
  long long unknown = 0;
  long firstUnknown = 0, firstUnknownLine = 0;
  for (size_t k = 0; k + 1 < conect.size(); k += 2) {
    const long a = site(conect[k]), b = site(conect[k + 1]);
    if (a < 0 || b < 0) {
      if (unknown++ == 0) {
        firstUnknown = a < 0 ? conect[k] : conect[k + 1];
        firstUnknownLine = conectLine[k / 2];
      }
      continue;
    }
    const int row[2] = {static_cast<int>(a + static_cast<long>(firstSite)),
                        static_cast<int>(b + static_cast<long>(firstSite))};
    phase.connections_.add(row);
  }
  if (unknown > 0)
    IO::Printf("%lld connection%s of the CONECT records name%s a serial that no atom record carries (the first, "
               "%ld on line %ld): %s left out.\n",
               unknown, unknown == 1 ? "" : "s", unknown == 1 ? "s" : "", firstUnknown, firstUnknownLine,
               unknown == 1 ? "it was" : "they were");
}

}  // namespace pdbread
