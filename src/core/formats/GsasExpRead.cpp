#include "core/util/LineNumbers.h"
#include "core/util/NumberWords.h"
#include "core/formats/GsasExpRead.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/formats/DatabaseText.h"
#include "core/formats/SpgSymbol.h"
#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/model/IsoNotGiven.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "core/util/TextSource.h"

namespace {

const int kLineSize = 90;

// True when the field of `width` columns from column `col` on holds one
// word that starts a number but is no plain decimal one ("0x1p2",
// "5.43abc", "nan").
bool DamagedField(const char *line, int col, int width) {
  char field[16];
  std::snprintf(field, sizeof field, "%.*s", width, dbtext::FromColumn(line, col));
  const char *b = field;
  while (*b == ' ' || *b == '\t') b++;
  size_t n = std::strlen(b);
  while (n > 0 && (b[n - 1] == ' ' || b[n - 1] == '\t' || b[n - 1] == '\r' || b[n - 1] == '\n')) n--;
  for (size_t k = 0; k < n; k++)
    if (b[k] == ' ' || b[k] == '\t') return false;
  return n > 0 && IsDamagedNumber(b, n);
}

// Three numbers of at most 10 characters from columns 13, 23 and 33; false
// when one of them is missing, not finite or no plain decimal number (the
// values are then left).
bool ThreeValues(const char *line, float *out) {
  float v[3];
  for (int i = 0; i < 3; i++) {
    const char *p = dbtext::FromColumn(line, 13 + 10 * i);
    char field[11];
    std::snprintf(field, sizeof field, "%s", p);
    const char *q = field;
    while (*q == ' ' || *q == '\t') q++;
    double d = 0.0;
    const size_t length = ReadDecimalNumber(q, d);
    v[i] = static_cast<float>(d);
    if (length == 0 || !std::isfinite(v[i]) || DamagedField(line, 13 + 10 * i, 10)) return false;
  }
  for (int i = 0; i < 3; i++) out[i] = v[i];
  return true;
}

// The numbers of a field that holds nothing else (numbers may touch, as
// "0.0070000-0.0020000" in full fields); -1 when something other than a
// finite number or a blank is left after at most `max` of them.
int NumbersToTheEnd(const char *text, double *out, int max) {
  int n = 0;
  const char *p = text;
  for (;;) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') p++;
    if (!*p) return n;
    double v = 0.0;
    const size_t length = ReadDecimalNumber(p, v);
    if (n == max || length == 0 || !std::isfinite(v) || std::fabs(v) > FLT_MAX) return -1;
    out[n++] = v;
    p += length;
  }
}

struct PhaseState {
  unsigned long index;
  char symbol[kSpgSymbolSize];
  bool named;  // an SG SYM record gave the symbol
  long symbolLine;  // the line of that record
};

class ExpReader {
 public:
  explicit ExpReader(Scene &scene) : scene_(scene) { Begin(0); }
  // False, with the problem named, for a record of the crystal that does
  // not read as its layout says: a record cut short or a value that is no
  // finite number would otherwise leave a default in the structure.
  bool Record(const char *line);
  // False when a phase names a space group the tables do not know.
  bool Finish();
  bool ReadSomething() const { return any_; }

 private:
  void Begin(unsigned long index) {
    structtext::PhaseAt(scene_, index);
    phases_.push_back(PhaseState{index, "", false, 0});
  }
  Crystal &Phase() { return *scene_.phases_[phases_.back().index]; }
  bool AtomA(const char *line);
  bool AtomB(const char *line);
  bool Cell(const char *line, float *out, const char *key);

  Scene &scene_;
  std::vector<PhaseState> phases_;
  int names_ = 0;  // PNAM records so far
  long line_ = 0;  // the line of the record being read (every line is a record)
  bool any_ = false;
};

bool ExpReader::Cell(const char *line, float *out, const char *key) {
  if (ThreeValues(line, out)) return true;
  IO::SetColumnsProblem(line_, 13, 42, "the %s record of phase %lu does not hold three finite numbers.", key,
                        phases_.back().index + 1);
  return false;
}

bool ExpReader::Record(const char *line) {
  line_++;
  char w1[7], w2[7], w3[20];
  const int n = std::sscanf(line, "%6s %6s %19s", w1, w2, w3);
  if (n < 2 || !std::strstr(w1, "CRS")) return true;
  std::string key(w2), third(n == 3 ? w3 : "");
  // Atom numbers of three digits fill the gap after "AT" ("AT100A").
  if (key.size() > 2 && key.compare(0, 2, "AT") == 0 && std::isdigit(static_cast<unsigned char>(key[2]))) {
    third = key.substr(2);
    key = "AT";
  }
  if (key == "PNAM") {
    if (names_++ > 0) Begin(phases_.back().index + 1);
    Phase().title_ = dbtext::FromColumn(line, 15);
    Phase().isoIsB_ = 0;
  } else if (key == "ABC") {
    any_ = true;
    return Cell(line, Phase().cell_.cellParam_, "ABC");
  } else if (key == "ABCSIG") {
    return Cell(line, Phase().cell_.cellEsd_, "ABCSIG");
  } else if (key == "ANGLES") {
    return Cell(line, Phase().cell_.cellParam_ + 3, "ANGLES");
  } else if (key == "ANGSIG") {
    return Cell(line, Phase().cell_.cellEsd_ + 3, "ANGSIG");
  } else if (key == "AT" && !third.empty()) {
    // The atom number and the record letter after it ("1A", "12B").
    size_t digits = third[0] == '+' || third[0] == '-' ? 1 : 0;
    const size_t start = digits;
    while (digits < third.size() && third[digits] >= '0' && third[digits] <= '9') digits++;
    if (digits == start || digits == third.size()) return true;
    const char letter = third[digits];
    if (letter == 'A') return AtomA(line);
    if (letter == 'B') return AtomB(line);
  } else if (key == "SG" && n == 3 && std::strcmp(w3, "SYM") == 0) {
    phases_.back().named = true;
    phases_.back().symbolLine = line_;
    const char *s = std::strpbrk(dbtext::FromColumn(line, 13), "ABCFIPR");
    if (!s) return true;
    char text[kLineSize];
    std::snprintf(text, sizeof text, "%s", s);
    get_space_group_for_CIF(text, phases_.back().symbol, kSpgSymbolSize);
  }
  return true;
}

bool ExpReader::AtomA(const char *line) {
  const std::string element = dbtext::WordAt(line, 13, 2);
  float v[4];
  char label[12] = "";
  const char *rest = nullptr;
  int n = static_cast<int>(ReadLineNumbers(dbtext::FromColumn(line, 23), v, 4, nullptr, NumberForm::kDecimal, &rest));
  if (n == 4) {
    // The label after the occupancy, cut to its field.
    const char *word;
    size_t length;
    NextLineWord(rest, word, length);
    if (length > 0) {
      std::snprintf(label, sizeof label, "%.*s", static_cast<int>(length < 11 ? length : 11), word);
      n = 5;
    }
  }
  bool damaged = false;
  for (int i = 0; i < 4; i++) damaged = damaged || DamagedField(line, 23 + 10 * i, 10);
  // An occupancy field that holds text where the number belongs ("abc",
  // "-") is damaged too, not left out.
  const char *occ = dbtext::FromColumn(line, 53);
  for (int k = 0; k < 10 && occ[k] && n < 4; k++) damaged = damaged || !std::isspace(static_cast<unsigned char>(occ[k]));
  if (n < 3 || !dbtext::AllFinite(v, n < 4 ? 3 : 4) || damaged) {
    // x, y, z and the occupancy take ten columns each from column 23 on.
    IO::SetColumnsProblem(line_, 23, 62,
                          "the atom record \"%.14s\" of phase %lu does not give x, y, z (and the occupancy) as "
                          "finite numbers.",
                          line, phases_.back().index + 1);
    return false;
  }
  XSite &site = dbtext::AppendSite(Phase());
  site.SetSymbol(element.c_str());
  // Until its displacement record gives the value, the file gives none.
  site.flags_ |= kSiteIsoNotGiven;
  for (int i = 0; i < 3; i++) site.xyz_[i] = v[i];
  if (n >= 4) site.occupancy_ = v[3];
  if (n >= 5) site.SetLabel(label);
  any_ = true;
  return true;
}

bool ExpReader::AtomB(const char *line) {
  Crystal &phase = Phase();
  if (phase.sites_.empty()) return true;
  // The values stand in columns 13 to 72; flags may follow.
  char values[61];
  std::snprintf(values, sizeof values, "%s", dbtext::FromColumn(line, 13));
  double u[6];
  const int n = NumbersToTheEnd(values, u, 6);
  // One number is an isotropic U, six are the anisotropic ones; any other
  // count is a record cut short or a value that is no number.
  if (n != 1 && n != 6) {
    IO::SetColumnsProblem(line_, 13, 72,
                          "the displacement record \"%.14s\" of phase %lu holds neither one nor six finite numbers.",
                          line, phases_.back().index + 1);
    return false;
  }
  XSite &site = *phase.sites_[phase.sites_.size() - 1];
  site.flags_ &= static_cast<unsigned short>(~kSiteIsoNotGiven);
  if (n == 1) {
    site.isoDisp_ = static_cast<float>(u[0]);
    site.aniso_[0] = 0.0f;
  } else if (n == 6) {
    for (int i = 0; i < 6; i++) site.aniso_[i] = static_cast<float>(u[i]);
    phase.anisoPresent_ = 1;
  }
  return true;
}

bool ExpReader::Finish() {
  bool known = true;
  for (const PhaseState &p : phases_) {
    // A phase without an SG SYM record stays as the lookup leaves it; one
    // whose symbol names no group would be read with the wrong symmetry.
    if (scene_.phases_[p.index]->cell_.setStandardName(p.symbol, 1) == 0 && p.named && known) {
      IO::SetLineProblem(p.symbolLine, "the space group \"%s\" of phase %lu is not in the tables.", p.symbol,
                         p.index + 1);
      known = false;
    }
  }
  return known;
}

}  // namespace

int readEXPstream(FILE *file, Scene &scene) {
  ExpReader reader(scene);
  char line[kLineSize];
  while (dbtext::NextLine(file, line, kLineSize))
    if (!reader.Record(line)) return -1;
  if (!reader.Finish()) return -1;
  return reader.ReadSomething() ? 0 : -1;
}

int readEXPfile(const std::string &path, Scene &scene) {
  return ReadFromPath(path, -3, [&](FILE *file) { return readEXPstream(file, scene); });
}
