#include "core/util/NumberWords.h"
#include "core/formats/CryRead.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/formats/DatabaseText.h"
#include "core/formats/FixedColumns.h"
#include "core/formats/SpgSymbol.h"
#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/model/IsoNotGiven.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "core/util/TextSource.h"

namespace {

const int kLineSize = 90;

float NotNegative(float v) { return v < 0.0f ? 0.0f : v; }


class CryReader {
 public:
  explicit CryReader(Crystal &phase) : phase_(phase), first_(phase.sites_.size()) {}
  // False at the site limit, and, with the problem named, for a record of
  // the structure that does not read as its layout says (a record cut short
  // or a value that is no finite number would leave a default in place).
  bool Record(const char *line);
  // False, with the problem named, when the file gives sites but no cell.
  bool Complete();
  const char *Symbol() const { return symbol_; }

 private:
  // A field of a record of fixed columns: its first column, its name for
  // messages, and whether it may be left blank.
  struct Field {
    int column;
    const char *name;
    bool optional;
  };
  // Reads the fields of a record of fixed columns into out (a blank
  // optional field leaves its value); false, with the columns named, for a
  // value out of its field.
  bool FixedFields(const char *line, long code, const Field *fields, int count, float *out);
  bool CellA(const char *line);
  bool CellB(const char *line);
  void SpaceGroup(const char *line);
  bool Atom(const char *line);
  bool IsoOcc(const char *line);
  bool AnisoMain(const char *line, int kind);
  bool AnisoMixed(const char *line);
  bool Unreadable(long code);
  unsigned long Sites() const { return phase_.sites_.size() - first_; }

  Crystal &phase_;
  unsigned long first_;
  unsigned long anisoCount_ = 0;     // 1300 and 1500 records so far
  long anisoSite_ = -1;              // site of the last of them
  char symbol_[kSpgSymbolSize] = "";
  long line_ = 0;          // records (lines) read so far
  bool cellA_ = false, cellB_ = false;
};

bool CryReader::Record(const char *line) {
  line_++;
  // Every line is a record that begins with its integer code; a blank
  // line holds none, and a line whose first word is no code is damaged.
  std::string first[1];
  if (structtext::SplitWords(line, first, 1) == 0) return true;
  long code = 0;
  if (!ReadIntegerWord(first[0].data(), first[0].size(), code)) {
    IO::SetLineProblem(line_, "the line begins with \"%.40s\", which is no record code.", first[0].c_str());
    return false;
  }
  // The number words of a record are plain decimal numbers: strtof and
  // "%f" would take "0x1p2" as 4 and "5.43abc" as 5.43.
  auto damaged = [line](int first, int count) {
    std::string word;
    return structtext::DamagedNumberWord(line, first, count, word) >= 0;
  };
  bool bad = false;
  switch (code) {
    case 800: bad = damaged(1, 8); break;
    case 810: bad = damaged(1, 4); break;
    case 1200: bad = damaged(2, 2) || damaged(5, 6); break;
    case 1210: bad = damaged(1, 4) || damaged(2, 4); break;
    case 1300:
    case 1500: bad = damaged(3, 6); break;
    case 1310:
    case 1510: bad = damaged(1, 6); break;
    default: break;
  }
  if (bad) return Unreadable(code);
  bool read = true;
  switch (code) {
    case 300: {
      char title[kLineSize];
      dbtext::Fields f(line);
      if (f.Integer() && f.Word(kLineSize - 1, title)) phase_.title_ = title;
      break;
    }
    // (the cell records name their own problem)
    case 800: return cellA_ = CellA(line);
    case 810: return cellB_ = CellB(line);
    case 900: SpaceGroup(line); break;
    case 1200: return Atom(line);
    case 1210: read = IsoOcc(line); break;
    case 1300: read = AnisoMain(line, 1); break;
    case 1500: read = AnisoMain(line, 0); break;
    case 1310:
    case 1510: read = AnisoMixed(line); break;
    default: break;
  }
  return read || Unreadable(code);
}

bool CryReader::Unreadable(long code) {
  IO::SetLineProblem(line_, "the record of code %ld does not hold the finite numbers its layout asks for.", code);
  return false;
}

bool CryReader::Complete() {
  if (Sites() == 0 || (cellA_ && cellB_)) return true;
  IO::SetReadProblem("It gives atoms but no cell (records 800 and 810).");
  return false;
}

// The cell records are records of fixed columns: each value stands in its
// field, which runs from its first column to the column before the next
// field (the last field to the end of the line), and the text before the
// first field is the record code alone. A field holds one number, a sign
// ("+4.5937") where the field has room for it, and blanks. A value that
// stands out of its field (a number that runs into the next field, two
// numbers in one) is refused naming its columns: read from where the
// field begins, as before, it gave the digits of another value (c = 2 and
// alpha = 3 from a record whose numbers each moved right by one column).
// The cell values must be given; an uncertainty may be left blank (it
// stays 0).
bool CryReader::FixedFields(const char *line, long code, const Field *fields, int count, float *out) {
  const std::string text(line);
  const size_t first = static_cast<size_t>(fields[0].column);
  // Columns 1 up to the first field: the code, blanks about it.
  const std::string head = fixedcol::Columns(text, 1, first - 1);
  const size_t b = head.find_first_not_of(' ');
  const size_t e = b == std::string::npos ? b : head.find(' ', b);
  if (b == std::string::npos || (e != std::string::npos && head.find_first_not_of(' ', e) != std::string::npos) ||
      (e == std::string::npos && text.size() >= first && text[first - 1] != ' ')) {
    IO::SetColumnsProblem(line_, 1, static_cast<int>(first), "record %ld runs its first value into columns 1-%d, "
                          "which hold the record code alone.", code, static_cast<int>(first - 1));
    return false;
  }
  for (int k = 0; k < count; k++) {
    const size_t from = static_cast<size_t>(fields[k].column);
    const size_t to = k + 1 < count ? static_cast<size_t>(fields[k + 1].column) - 1 : std::max(text.size(), from);
    const std::string field = fixedcol::Columns(text, from, to);
    if (field.find_first_not_of(' ') == std::string::npos) {
      if (fields[k].optional) continue;
      IO::SetColumnsProblem(line_, static_cast<int>(from), static_cast<int>(to),
                            "record %ld gives no %s in columns %d-%d.", code, fields[k].name,
                            static_cast<int>(from), static_cast<int>(to));
      return false;
    }
    double v = 0.0;
    if (!fixedcol::WholeNumber(field, v) || !(std::fabs(v) <= FLT_MAX)) {
      const size_t fb = field.find_first_not_of(' '), fe = field.find_last_not_of(' ');
      IO::SetColumnsProblem(line_, static_cast<int>(from), static_cast<int>(to),
                            "the %s of record %ld, \"%s\", is no finite number that fits its columns %d-%d.",
                            fields[k].name, code, field.substr(fb, fe + 1 - fb).c_str(), static_cast<int>(from),
                            static_cast<int>(to));
      return false;
    }
    out[k] = static_cast<float>(v);
  }
  return true;
}

bool CryReader::CellA(const char *line) {
  static const Field kFields[] = {{10, "cell length a", false},      {18, "uncertainty of a", true},
                                  {27, "cell length b", false},      {35, "uncertainty of b", true},
                                  {44, "cell length c", false},      {52, "uncertainty of c", true},
                                  {60, "angle alpha", false},        {68, "uncertainty of alpha", true}};
  float *p = phase_.cell_.cellParam_, *e = phase_.cell_.cellEsd_;
  float v[8] = {p[0], e[0], p[1], e[1], p[2], e[2], p[3], e[3]};
  if (!FixedFields(line, 800, kFields, 8, v)) return false;
  for (int k = 0; k < 4; k++) {
    p[k] = v[2 * k];
    e[k] = v[2 * k + 1];
  }
  return true;
}

bool CryReader::CellB(const char *line) {
  static const Field kFields[] = {{10, "angle beta", false},
                                  {18, "uncertainty of beta", true},
                                  {24, "angle gamma", false},
                                  {33, "uncertainty of gamma", true}};
  float *p = phase_.cell_.cellParam_, *e = phase_.cell_.cellEsd_;
  float v[4] = {p[4], e[4], p[5], e[5]};
  if (!FixedFields(line, 810, kFields, 4, v)) return false;
  p[4] = v[0];
  p[5] = v[2];
  e[4] = NotNegative(v[1]);
  e[5] = NotNegative(v[3]);
  return true;
}

void CryReader::SpaceGroup(const char *line) {
  // The code itself holds no letter: the symbol starts at the first lattice
  // letter of the line.
  const char *s = std::strpbrk(line, "PABCIFRpabcifr");
  if (!s) return;
  char text[kLineSize];
  std::snprintf(text, sizeof text, "%s", s);
  get_space_group_for_CIF(text, symbol_, sizeof symbol_);
}

bool CryReader::Atom(const char *line) {
  if ((long long)Sites() > structtext::kMaxAtoms) {
    structtext::ReportTooManyAtoms((long long)Sites());
    return false;
  }
  // Code, element, atom number, charge, type, then x, y and z, each with
  // its standard uncertainty (the last may be left out).
  char element[3];
  long number = 0;
  float v[6] = {0, 0, 0, 0, 0, 0};
  dbtext::Fields f(line);
  int n = 0;
  if (f.Integer() && f.Word(2, element) && ++n && f.Integer(&number) && ++n && f.Number() && f.Word(9))
    while (n < 8 && f.Number(&v[n - 2])) n++;
  if (n < 7 || !dbtext::AllFinite(v, 6)) return Unreadable(1200);
  XSite &site = dbtext::AppendSite(phase_);
  site.SetSymbol(element);
  // Until its record 1210 gives the value, the file gives none.
  site.flags_ |= kSiteIsoNotGiven;
  site.SetLabel((std::string(element) + std::to_string(number)).c_str());
  for (int i = 0; i < 3; i++) {
    site.xyz_[i] = v[2 * i];
    site.xyzEsd_[i] = NotNegative(v[2 * i + 1]);
  }
  return true;
}

bool CryReader::IsoOcc(const char *line) {
  if (Sites() == 0) return true;
  float iso = 0.0f, occ = 0.0f;
  const bool marked = std::strpbrk(line, "BA") != nullptr;
  // Code, the letter of the kind where there is one, the value, its
  // uncertainty and the occupancy.
  dbtext::Fields f(line);
  const bool read = f.Integer() && (!marked || f.Word(1)) && f.Number(&iso) && f.Number() && f.Number(&occ);
  if (!read || !std::isfinite(iso) || !std::isfinite(occ)) return false;
  XSite &site = *phase_.sites_[phase_.sites_.size() - 1];
  site.isoDisp_ = iso;
  site.flags_ &= static_cast<unsigned short>(~kSiteIsoNotGiven);
  site.occupancy_ = occ;
  return true;
}

bool CryReader::AnisoMain(const char *line, int kind) {
  phase_.anisoPresent_ = 1;
  phase_.anisoKind_ = kind;
  const unsigned long k = anisoCount_++;
  if (k >= Sites()) {
    anisoSite_ = -1;
    return true;
  }
  anisoSite_ = static_cast<long>(first_ + k);
  // Code, label, number, then three values with their uncertainties.
  float v[3];
  dbtext::Fields f(line);
  const bool read = f.Integer() && f.Word(kLineSize) && f.Integer() && f.Number(&v[0]) && f.Number() &&
                    f.Number(&v[1]) && f.Number() && f.Number(&v[2]);
  if (!read || !dbtext::AllFinite(v, 3)) return false;
  XSite &site = *phase_.sites_[static_cast<unsigned long>(anisoSite_)];
  for (int i = 0; i < 3; i++) site.aniso_[i] = v[i];
  return true;
}

bool CryReader::AnisoMixed(const char *line) {
  if (anisoSite_ < 0) return true;
  float v[3];
  dbtext::Fields f(line);
  const bool read = f.Integer() && f.Number(&v[0]) && f.Number() && f.Number(&v[1]) && f.Number() && f.Number(&v[2]);
  if (!read || !dbtext::AllFinite(v, 3)) return false;
  XSite &site = *phase_.sites_[static_cast<unsigned long>(anisoSite_)];
  for (int i = 0; i < 3; i++) site.aniso_[3 + i] = v[i];
  return true;
}

}  // namespace

int readCRYstream(FILE *file, Scene &scene) {
  Crystal &phase = structtext::PhaseAt(scene, 0);
  CryReader reader(phase);
  char line[kLineSize];
  while (dbtext::NextLine(file, line, kLineSize))
    if (!reader.Record(line)) return -1;
  if (!reader.Complete()) return -1;
  return phase.cell_.setStandardName(reader.Symbol(), 1) == 0 ? -1 : 0;
}

int readCRYfile(const std::string &path, Scene &scene) {
  return ReadFromPath(path, -3, [&](FILE *file) { return readCRYstream(file, scene); });
}
