// Reading the native structure file: the blocks of a phase, its symmetry
// and cell, its placement as a layer, its sites and their displacement
// parameters.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "NativeCodes.h"
#include "NativeReader.h"
#include "core/formats/ElementFromLabel.h"
#include "core/model/Crystal.h"
#include "core/model/IsoNotGiven.h"
#include "core/model/SpaceGroup.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"

namespace {

const long kMaxSites = 0x3fffffff;  // MAX_ATOMS_IN_ASYMM

// "%s %s %s %s" of up to four words into a fixed field, cut to its size.
void JoinWords(char *out, size_t size, const char w[4][16]) {
  std::string joined;
  for (int k = 0; k < 4; k++) {
    if (k) joined += ' ';
    joined.append(w[k], strnlen(w[k], 16));
  }
  CopyName(out, size, joined.c_str());
}

// Symbols of fewer than four words keep no blanks at their end.
void TrimRight(char *text) {
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
}

// The number of lattice points in the box that the unit cube spans under
// the 3 x 3 matrix m (rows), or a huge number for values that are not finite.
double BoxPoints(const double m[3][3]) {
  double points = 1.0;
  for (int i = 0; i < 3; i++) {
    const double r0 = m[i][0], r1 = m[i][1], r2 = m[i][2];
    const double sums[8] = {0.0, r0, r1, r2, r0 + r1, r1 + r2, r0 + r2, r0 + r1 + r2};
    double lo = 0.0, hi = 0.0;
    for (double v : sums) {
      if (!std::isfinite(v) || std::fabs(v) > 1e6) return 1e300;
      lo = std::min(lo, std::floor(v));
      hi = std::max(hi, std::ceil(v));
    }
    points *= hi - lo + 1.0;
  }
  return points;
}

// A change of basis between real cells spans a few cells along each axis,
// both ways. The centring search of a file's matrix is run only for such a
// matrix: a garbled one would make it search millions of points.
bool ModestChangeOfBasis(const MatrixD &t) {
  double m[3][3], inv[3][3];
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) m[r][c] = t(r, c);
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  if (!std::isfinite(det) || std::fabs(det) < 1e-6) return false;
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) {
      const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
      inv[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
    }
  const double kMaxPoints = 4096.0;
  return BoxPoints(m) <= kMaxPoints && BoxPoints(inv) <= kMaxPoints;
}

// Whether a site's symbol word names what a site can be: an element or
// isotope (D, T) in either case, with a charge or anything else after it
// that begins with no letter ("Fe3+"), or the placeholder of a species of
// no known element (XX, X1 .. X9). Readers that find no element keep the
// name of the species in the symbol and the label alike (a species "A",
// "Du"): a symbol of no element whose letters begin the label (letters
// counted from the first) is such a name. Any other word ("Xq" of a site
// "Na1") is damage that the model would take for an atom of no element.
bool SiteSymbolKnown(const char *word, const char *label) {
  if (IsPlaceholderSpecies(word)) return true;
  size_t n = 0;
  while (std::isalpha(static_cast<unsigned char>(word[n]))) n++;
  if (n >= 1 && n <= 2) {
    char symbol[3] = {static_cast<char>(std::toupper(static_cast<unsigned char>(word[0]))), '\0',
                      '\0'};
    if (n == 2) symbol[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(word[1])));
    if (IsElementOrIsotope(symbol)) return true;
  }
  while (*label && !std::isalpha(static_cast<unsigned char>(*label))) label++;
  if (n == 0 || word[n] != '\0') return false;
  for (size_t k = 0; k < n; k++)
    if (std::tolower(static_cast<unsigned char>(label[k])) !=
        std::tolower(static_cast<unsigned char>(word[k])))
      return false;
  return true;
}

// The multiplicity word of a site row, a whole number with the Wyckoff
// letter glued to it ("4a"; "4" for none), from `p` on: 0 when the row ends
// first, -1 for a word of another form, else the count of values read (1,
// or 2 with the letter, which is the character after the digits: a blank
// when the word has none).
int SiteMultiplicity(const char *p, short &mult, char &wyckoff) {
  const char *word;
  size_t n;
  const char *after = NextLineWord(p, word, n);
  if (n == 0) return 0;
  size_t digits = word[0] == '-' || word[0] == '+' ? 1 : 0;
  const size_t sign = digits;
  while (digits < n && word[digits] >= '0' && word[digits] <= '9') digits++;
  long value;
  if (digits == sign || n > digits + 1 || !ReadIntegerWord(word, digits, value)) return -1;
  if (digits < n && (word[digits] == '.' || word[digits] == '-' || word[digits] == '+')) return -1;
  mult = static_cast<short>(value);
  if (digits < n) {
    wyckoff = word[digits];
    return 2;
  }
  if (*after == '\0') return 1;
  wyckoff = *after;
  return 2;
}

// The last six words of an anisotropic line that are "?" (values the file
// that gave them called unknown) become "0", and are marked in `unknown`.
void TakeUnknownAnisoWords(char *line, bool unknown[6]) {
  char *p = line + std::strlen(line);
  for (int k = 5; k >= 0; k--) {
    while (p > line && std::isspace(static_cast<unsigned char>(p[-1]))) p--;
    char *end = p;
    while (p > line && !std::isspace(static_cast<unsigned char>(p[-1]))) p--;
    if (end - p == 1 && *p == '?') {
      *p = '0';
      unknown[k] = true;
    }
  }
}

}  // namespace

// The group number and setting that begin `line`: false, with the word
// named and the read failed, for a number that is no whole number; `rest`
// gets the text after them.
bool NativeReader::GroupNumbers(const char *line, const char *what, int &number, int &setting,
                                const char *&rest) {
  if (Row(line, what, true, number, setting) < 0) return false;
  rest = line;
  for (int k = 0; k < 2; k++) {
    const char *word;
    size_t n;
    rest = NextLineWord(rest, word, n);
  }
  return true;
}

// ---------------------------------------------------------------- phase blocks

void NativeReader::ReadGroup() {
  Crystal &phase = Current();
  UnitCell &cell = phase.cell_;
  char line[kLineSize];
  NextLine(line);
  groupEnds_[&phase] = std::ftell(f_);
  if (!Numbers(line, "nn", "the space group (GROUP)")) return;
  char w[4][16] = {"", "", "", ""};
  int number = cell.spgNumber_, setting = cell.setting_;
  const char *rest = line;
  if (!GroupNumbers(line, "the space group (GROUP)", number, setting, rest)) return;
  std::sscanf(rest, "%9s %4s %4s %4s", w[0], w[1], w[2], w[3]);
  cell.spgNumber_ = number;
  cell.setting_ = setting;
  if (Has(w[0], "Custom"))
    std::snprintf(cell.spgName_, sizeof cell.spgName_, "Custom");
  else
    JoinWords(cell.spgName_, sizeof cell.spgName_, w);
  TrimRight(cell.spgName_);
  if (!cell.isMagnetic()) return;
  // The file keeps the catalogue number of a magnetic setting.
  bool valid = number >= 1 && number <= 230;
  if (valid) {
    const ObjVector<_SpaceGroup> &list = spaceGroup[number - 1];
    const int n = nSpgSetting[number - 1];
    if (static_cast<unsigned long>(n) < list.size()) {
      const long s = static_cast<long>(setting) + 1 + n - list[n]->bnsIndex_;
      // Only the magnetic entries, which follow the n ordinary settings,
      // can be meant.
      if (s > n && s <= static_cast<long>(list.size())) {
        cell.setting_ = static_cast<int>(s);
        return;
      }
      cell.setting_ = n + 1;
    }
  }
  cell.latticeId_ = 0;
  std::snprintf(cell.spgName_, sizeof cell.spgName_, "Custom");
}

void NativeReader::ReadParentGroup() {
  UnitCell &cell = Current().cell_;
  char line[kLineSize];
  NextLine(line);
  if (!Numbers(line, "nn", "the parent space group (PSPGR)")) return;
  char w[4][16] = {"", "", "", ""};
  int number = cell.parentSpgNumber_, dummy = 0;
  const char *rest = line;
  if (!GroupNumbers(line, "the parent space group (PSPGR)", number, dummy, rest)) return;
  std::sscanf(rest, "%9s %4s %4s %4s", w[0], w[1], w[2], w[3]);
  cell.parentSpgNumber_ = number;
  if (w[0][0]) {
    JoinWords(cell.parentSpgName_, sizeof cell.parentSpgName_, w);
    TrimRight(cell.parentSpgName_);
  }
}

void NativeReader::ReadSymop() {
  UnitCell &cell = Current().cell_;
  const long start = std::ftell(f_);
  char line[kLineSize];
  for (;;) {
    // The list ends with its closing line; a file that ends first is cut.
    if (!SectionLine(line, "the symmetry operators (SYMOP)", start)) return;
    if (!Numbers(line, "nnnnnnnnnnnnn", "the symmetry operators (SYMOP)")) return;
    double v[13] = {0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1};
    v[0] = 0;
    int n = Row(line, "the symmetry operators (SYMOP)", true, v[0], v[1], v[2], v[3], v[4], v[5],
                v[6], v[7], v[8], v[9], v[10], v[11], v[12]);
    if (n < 0) return;
    if (n < 1) {
      SectionCut("the symmetry operators (SYMOP)", start);
      return;
    }
    if (std::fabs(v[0] - native::kSymopListEnd) <= 1.0 / (1 << 23)) break;
    // An operator row holds its translation, its rotation and the corner
    // element: a row of fewer words would keep the identity's values for
    // those it lacks, and one of more words is no row of the list.
    if (!RowWordCount(line, 13, 13, "the symmetry operators (SYMOP)",
                      "the row of operator " + std::to_string(cell.ops_.size() + 1)))
      return;
    // A symmetry operation maps the lattice onto itself: its rotation has
    // the determinant +1 or -1. Anything else is a line cut short or
    // numbers that are no operator, and would spoil every site it touches.
    const double *r = v + 3;
    const double det = r[0] * (r[4] * r[8] - r[5] * r[7]) - r[1] * (r[3] * r[8] - r[5] * r[6]) +
                       r[2] * (r[3] * r[7] - r[4] * r[6]);
    bool finite = std::isfinite(det);
    for (double x : v) finite = finite && std::isfinite(x);
    if (!finite || std::fabs(std::fabs(det) - 1.0) > 1e-3) {
      IO::SetLineProblem(LastLine(), "symmetry operator %lu of phase %lu is no symmetry operation.",
                         cell.ops_.size() + 1, CurrentIndex() + 1);
      failed_ = true;
      return;
    }
    Matrix4D *op = new Matrix4D;
    MatrixD &m = *op;
    for (int r = 0; r < 3; r++) {
      m(r, 3) = v[r];
      for (int c = 0; c < 3; c++) m(r, c) = v[3 + 3 * r + c];
    }
    m(3, 3) = v[12];
    cell.ops_.add(op);
  }
}

void NativeReader::ReadTranm(const char *keywordLine) {
  UnitCell &cell = Current().cell_;
  int count = 0;
  const char *what = "the change of basis (TRANM)";
  if (!Numbers(keywordLine, "wn", what)) return;
  if (Row(keywordLine, what, true, native::AnyWord(), count) < 0) return;
  char line[kLineSize];
  NextLine(line);
  if (!Numbers(line, "nnnnnnnnnnnn", what) || !RowWordCount(line, 12, 12, what, "the row of the matrix")) return;
  MatrixD &t = cell.fromStd_;
  double v[12];
  for (int k = 0; k < 3; k++) v[k] = t(k, 3);
  for (int c = 0; c < 3; c++)
    for (int r = 0; r < 3; r++) v[3 + 3 * c + r] = t(r, c);
  if (Row(line, what, true, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10],
          v[11]) < 0)
    return;
  for (int k = 0; k < 3; k++) t(k, 3) = v[k];
  for (int c = 0; c < 3; c++)
    for (int r = 0; r < 3; r++) t(r, c) = v[3 + 3 * c + r];
  if (count > 0 && ModestChangeOfBasis(t))
    cell.SearchCentering(cell.fromStd_, cell.extraTrans_, cell.extraTransStd_);
}

void NativeReader::ReadLayerTranslation() {
  UnitCell &cell = Current().cell_;
  char line[kLineSize];
  const char *what = "the layer translation (LTRANSL)";
  NextLine(line);
  if (!Numbers(line, "n", what) || !RowWordCount(line, 1, 1, what, "the row of the mode")) return;
  if (Row(line, what, true, cell.layerTransRef_) < 0) return;
  NextLine(line);
  if (!Numbers(line, "nnnnnn", what) || !RowWordCount(line, 6, 6, what, "the row of the translation")) return;
  Row(line, what, true, cell.layerPoint_[0], cell.layerPoint_[1], cell.layerPoint_[2],
      cell.layerTarget_[0], cell.layerTarget_[1], cell.layerTarget_[2]);
}

void NativeReader::ReadLayerOrientation() {
  UnitCell &cell = Current().cell_;
  char line[kLineSize];
  const char *what = "the layer orientation (LORIENT)";
  NextLine(line);
  if (!Numbers(line, "nnnnn", what) || !RowWordCount(line, 5, 5, what, "the row of the mode")) return;
  int b[4] = {0, 0, 0, 0};
  if (Row(line, what, true, cell.layerOrientRef_, b[0], b[1], b[2], b[3]) < 0) return;
  for (int k = 0; k < 4; k++)
    if (b[k]) cell.layerOrientFlags_ |= native::kLayerOrientBits[k];
  float *rows[2][2] = {{cell.layerAxis_, cell.layerRefAxis_}, {cell.layerUp_, cell.layerRefUp_}};
  for (auto &row : rows) {
    NextLine(line);
    if (!Numbers(line, "nnnnnn", what) || !RowWordCount(line, 6, 6, what, "a row of the axes")) return;
    if (Row(line, what, true, row[0][0], row[0][1], row[0][2], row[1][0], row[1][1], row[1][2]) < 0)
      return;
  }
}

void NativeReader::ReadLayerMatrix() {
  Crystal &phase = Current();
  MatrixD &m = phase.layerMatrix_;
  const char *what = "the layer matrix (LMATRIX)";
  double v;
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) {
      if (!StreamNumber(v, what)) return;
      m(r, c) = v;
    }
  for (int k = 0; k < 3; k++) {
    if (!StreamNumber(v, what)) return;
    phase.layerOrigin_[k] = static_cast<float>(v);
  }
}

void NativeReader::ReadCellParam() {
  UnitCell &cell = Current().cell_;
  double v;
  for (int k = 0; k < 12; k++) {
    if (!StreamNumber(v, "the cell (CELLP)")) return;
    (k < 6 ? cell.cellParam_[k] : cell.cellEsd_[k - 6]) = static_cast<float>(v);
  }
}

bool NativeReader::SectionLine(char *line, const char *what, long start, bool ofPhase) {
  char phase[48] = "";
  if (ofPhase) std::snprintf(phase, sizeof phase, " of phase %lu", CurrentIndex() + 1);
  if (!NextLine(line)) {
    IO::SetLineProblem(LastLine(), "the file ends inside %s%s, begun at line %ld.", what, phase,
                       LineEndingAt(start));
    failed_ = true;
    return false;
  }
  const char *p = line;
  while (*p == ' ' || *p == '\t') p++;
  if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') return true;
  // What follows a section that lost its last lines and its closing line
  // would otherwise be read as more of it, or end it as if it were whole.
  SectionCut(what, start, ofPhase);
  return false;
}

void NativeReader::SectionCut(const char *what, long start, bool ofPhase) {
  char phase[48] = "";
  if (ofPhase) std::snprintf(phase, sizeof phase, " of phase %lu", CurrentIndex() + 1);
  IO::SetLineProblem(LastLine(), "%s%s, begun at line %ld, stops before its closing line: the file is cut or "
                     "damaged there.", what, phase, LineEndingAt(start));
  failed_ = true;
}

int NativeReader::ReadSites() {
  Crystal &phase = Current();
  const long start = std::ftell(f_);
  char line[kLineSize];
  for (;;) {
    const long count = static_cast<long>(phase.sites_.size());
    if (count > kMaxSites) {
      IO::Printf("======================================================\n");
      IO::Printf("Number of Atoms out of range\n nAtom=%i\n MAX_ATOMS_IN_ASYMM=%i\n",
                 static_cast<int>(count), static_cast<int>(kMaxSites));
      IO::Printf("======================================================\n");
      return -1;
    }
    // The list ends with a site number 0; a file that ends first, or a
    // keyword where a site belongs, is cut.
    if (!SectionLine(line, "the site list (STRUC)", start)) return -1;
    if (!Numbers(line, "nwwnnnnm", "the site list (STRUC)")) return -1;
    int number = 0;
    // Symbols of ions ("Fe3+") and labels are read whole and cut to their
    // fields, so that the numbers after them stay in place.
    char symbol[kLineSize] = "", label[kLineSize] = "";
    float occ = 1.0f, xyz[3] = {0, 0, 0};
    short mult = 0;
    char wyckoff = ' ';
    const char *rest = line;
    int n = RowOfWords(line, "the site list (STRUC)", true, 9,
                       [&] { return "the row of site " + std::to_string(count + 1); }, number,
                       native::NameField{symbol, sizeof symbol},
                       native::NameField{label, sizeof label}, occ, xyz[0], xyz[1], xyz[2]);
    if (n < 0) return -1;
    if (n == 7) {
      // The multiplicity with the Wyckoff letter glued to it ("4a").
      for (int k = 0; k < 7; k++) {
        const char *word;
        size_t length;
        rest = NextLineWord(rest, word, length);
      }
      const int m = SiteMultiplicity(rest, mult, wyckoff);
      if (m < 0) {
        if (!RowWords(line, 9, "the site list (STRUC)",
                      "the row of site " + std::to_string(count + 1)))
          return -1;
        const char *word;
        size_t length;
        NextLineWord(rest, word, length);
        NotAValue(LastLine(), std::string(word, length), true, "the site list (STRUC)", true);
        return -1;
      }
      n += m;
    }
    if (n < 1 || number == 0) break;
    // A site row gives at least the number, symbol, label, occupancy and
    // x, y, z: a row cut before them would put the site at the origin.
    if (!RowWordCount(line, 7, 1 << 20, "the site list (STRUC)", "the row of site " + std::to_string(count + 1)))
      return -1;
    // Number, symbol, label, occupancy, x, y, z, multiplicity with its
    // Wyckoff letter, and the site symmetry, the rest of the line, whose
    // text may hold blanks ("m -3 m"); values a row lacks keep their
    // defaults. A label with a blank in it moves the values after it, so
    // that the coordinate "0.300000" stands where the multiplicity belongs:
    // such a row is refused there.
    if (!SiteSymbolKnown(symbol, label)) {
      IO::SetLineProblem(LastLine(), "site %ld (%.20s) of phase %lu names \"%.20s\", which is no "
                         "element.", count + 1, label, CurrentIndex() + 1, symbol);
      failed_ = true;
      return -1;
    }
    XSite *site = new XSite;
    site->SetSymbol(symbol);
    // A longer label is cut to the site's field between two characters,
    // and said once for the file, as the readers of other formats do.
    site->SetLabel(label);
    if (n >= 4) site->occupancy_ = occ;
    for (int k = 0; k < 3; k++)
      if (n >= 5 + k) site->xyz_[k] = xyz[k];
    if (n >= 8) site->multiplicity_ = static_cast<unsigned short>(mult);
    if (n >= 9 && wyckoff != ' ') site->wyckoff_ = wyckoff;
    phase.sites_.add(site);
    if (!SectionLine(line, "the site list (STRUC)", start)) return -1;
    // The uncertainties of x, y and z and the charge, no more and no
    // fewer: the row is numbers only, and a word more or less is damage
    // that would otherwise read as the file it was.
    if (!Numbers(line, "nnnn", "the site list (STRUC)") ||
        !RowWordCount(line, 4, 4, "the site list (STRUC)",
                      "the uncertainty row of site " + std::to_string(count + 1)))
      return -1;
    if (Row(line, "the site list (STRUC)", true, site->xyzEsd_[0], site->xyzEsd_[1],
            site->xyzEsd_[2], site->charge_) < 0)
      return -1;
  }
  return 0;
}

void NativeReader::ReadIsotropic(const char *keywordLine) {
  Crystal &phase = Current();
  int v = phase.isoIsB_;
  const char *what = "the isotropic displacement parameters (THERI)";
  if (!Numbers(keywordLine, "wn", what)) return;
  if (Row(keywordLine, what, true, native::AnyWord(), v) < 0) return;
  phase.isoIsB_ = native::IsoIsBOfCode(v);
  char line[kLineSize];
  const unsigned long count = phase.sites_.size();
  const long start = std::ftell(f_);
  // The writer writes one row per site, in the order of the sites, and the
  // closing line: a row that is missing, out of place or without its value
  // would leave a site with the value of none, or with another's.
  for (unsigned long i = 0; i < count; i++) {
    if (!SectionLine(line, what, start) || !Numbers(line, "nwn", what) ||
        !RowWords(line, 3, what, "the row of site " + std::to_string(i + 1)))
      return;
    int number = 0;
    char label[kLineSize];
    float value = 0.0f;
    const int n = Row(line, what, true, number, native::NameField{label, sizeof label}, value);
    if (n < 0) return;
    if (n >= 1 && number == 0) {
      IO::SetLineProblem(LastLine(), "%s of phase %lu end after %lu rows, but the phase has %lu "
                         "sites: a row is missing.", what, CurrentIndex() + 1, i, count);
      failed_ = true;
      return;
    }
    if (n != 3 || static_cast<unsigned long>(number) != i + 1) {
      if (n != 3)
        IO::SetLineProblem(LastLine(), "in %s of phase %lu, the row of site %lu lacks its value.",
                           what, CurrentIndex() + 1, i + 1);
      else
        IO::SetLineProblem(LastLine(), "in %s of phase %lu, the row of site %lu is numbered %d: a "
                           "row is missing or out of place.", what, CurrentIndex() + 1, i + 1,
                           number);
      failed_ = true;
      return;
    }
    XSite &site = *phase.sites_[i];
    // 0 stands for a value the structure's source did not give: the site
    // keeps the stand-in of a new site, marked as such.
    if (value == 0.0f)
      site.flags_ |= kSiteIsoNotGiven;
    else
      site.isoDisp_ = value;
  }
  const long at = std::ftell(f_);
  if (at < 0 || !NextLine(line)) return;
  int number = 0;
  // (a first word that is no whole number is refused as the closing line)
  std::string bad;
  if (native::ReadRow(line, &bad, nullptr, number) == 1 && number != 0) {
    IO::SetLineProblem(LastLine(), "%s of phase %lu hold a row more than the phase's %lu sites.",
                       what, CurrentIndex() + 1, count);
    failed_ = true;
    return;
  }
  std::fseek(f_, at, SEEK_SET);
  ClosingLine("nwn", what);
}

void NativeReader::ClosingLine(const char *kinds, const char *what) {
  const long at = std::ftell(f_);
  char line[kLineSize];
  if (at < 0 || !NextLine(line)) return;
  const char *p = line;
  while (*p == ' ' || *p == '\t') p++;
  // A blank line or the next block's keyword line is left to the loop.
  if (!*p || NativeBlockKeyword(line)) {
    std::fseek(f_, at, SEEK_SET);
    return;
  }
  Numbers(line, kinds, what);
}

void NativeReader::ReadAnisotropic() {
  Crystal &phase = Current();
  char line[kLineSize];
  unsigned long read = 0;
  const long start = std::ftell(f_);
  while (read < phase.sites_.size() &&
         SectionLine(line, "the anisotropic displacement parameters (THERM)", start)) {
    bool unknown[6] = {false, false, false, false, false, false};
    TakeUnknownAnisoWords(line, unknown);
    if (!Numbers(line, "nwnnnnnn", "the anisotropic displacement parameters (THERM)") ||
        !RowWords(line, 8, "the anisotropic displacement parameters (THERM)",
                  "the row of site " + std::to_string(read + 1)))
      return;
    int number = 0;
    char label[kLineSize];
    float u[6];
    XSite &site = *phase.sites_[read];
    for (int k = 0; k < 6; k++) u[k] = site.aniso_[k];
    int n = Row(line, "the anisotropic displacement parameters (THERM)", true, number,
                native::NameField{label, sizeof label}, u[0], u[1], u[2], u[3], u[4], u[5]);
    if (n < 0) return;
    if (n < 1 || number == 0) break;
    if (!RowWordCount(line, 8, 8, "the anisotropic displacement parameters (THERM)",
                      "the row of site " + std::to_string(read + 1)))
      return;
    for (int k = 0; k < 6; k++) site.aniso_[k] = u[k];
    if (std::count(unknown, unknown + 6, true) > 0) {
      ReadForm forms[6];
      for (int k = 0; k < 6; k++)
        if (unknown[k]) forms[k] = ReadForm::NotGiven();
      site.anisoForm_.Assign(forms);
    }
    read++;
  }
  if (read == phase.sites_.size() && read > 0 && !failed_)
    ClosingLine("nwnnnnnn", "the anisotropic displacement parameters (THERM)");
  phase.anisoPresent_ = read > 0 ? 1 : 0;
}
