#include "core/formats/StructureText.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "core/model/CellEdges.h"
#include "core/model/Crystal.h"
#include "core/model/Element.h"
#include "core/model/ElementData.h"
#include "core/model/ElementSymbols.h"
#include "core/model/UnitCell.h"
#include "core/model/XAtom.h"
#include "core/model/XSite.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "core/util/LineNumbers.h"
#include "core/util/NumberWords.h"
#include "core/util/TextFile.h"
#include "core/util/TextSource.h"

namespace structtext {

int ScanNumbers(const char *text, double *out, int max, NumberForm form) {
  // The words of the line as every reader takes them (blanks and tabs
  // between them, each a whole number: "1.2.3", "1.0x" and "0,5" are none);
  // the list ends at the first word that is no number, or whose value no
  // float holds (1e308), which is no coordinate or length of a structure.
  // Values after the last one read stay as they were.
  int n = 0;
  const char *p = text;
  for (; n < max; n++) {
    double v = 0.0;
    if (ReadLineNumbers(p, &v, 1, nullptr, form, &p) != 1 || !std::isfinite(v) || std::fabs(v) > 3.4e38) break;
    out[n] = v;
  }
  return n;
}

int DamagedNumberWord(const char *text, int first, int count, std::string &word, NumberForm form) {
  const char *p = text;
  for (int k = 0; k < first + count; k++) {
    const char *b;
    size_t n;
    p = NextLineWord(p, b, n);
    if (n == 0) return -1;
    if (k < first) continue;
    if (IsNumberWord(b, n, form)) continue;
    if (!IsDamagedNumber(b, n, form)) return -1;
    word.assign(b, n);
    return k;
  }
  return -1;
}

int ScanWordNumbers(const char *text, std::string &word, size_t wordMax, double *out, int max, NumberForm form) {
  const char *b;
  size_t n;
  const char *p = NextLineWord(text, b, n);
  if (n == 0) return -1;
  word.assign(b, wordMax == 0 ? 0 : n < wordMax ? n : wordMax - 1);
  return ScanNumbers(p, out, max, form);
}

int SplitWords(const char *text, std::string *words, int max) {
  int k = 0;
  const char *p = text;
  for (; k < max; k++) {
    const char *b;
    size_t n;
    p = NextLineWord(p, b, n);
    if (n == 0) break;
    words[k].assign(b, n);
  }
  return k;
}

Crystal &PhaseAt(Scene &scene, unsigned long k) {
  while (scene.phases_.size() <= k) {
    Crystal *phase = new Crystal(3);
    if (!scene.phases_.empty()) phase->displayMask_ &= ~static_cast<unsigned>(Crystal::SHOW_PHASE);
    scene.phases_.add(phase);
  }
  return *scene.phases_[k];
}

bool Invert3(const double m[3][3], double inv[3][3]) {
  const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
  if (!std::isfinite(det) || det == 0.0) return false;
  double scale = 0.0;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) scale = std::fmax(scale, std::fabs(m[i][j]));
  // Vectors that span (almost) nothing give no usable fractional coordinates.
  if (std::fabs(det) <= 1e-12 * scale * scale * scale) return false;
  const double r = 1.0 / det;
  inv[0][0] = c00 * r;
  inv[1][0] = c01 * r;
  inv[2][0] = c02 * r;
  inv[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * r;
  inv[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * r;
  inv[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * r;
  inv[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * r;
  inv[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * r;
  inv[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * r;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++)
      if (!std::isfinite(inv[i][j])) return false;
  return true;
}

void MulVec3(const double m[3][3], const double *v, double *out) {
  for (int i = 0; i < 3; i++) out[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
}

bool SetLatticeColumns(UnitCell &cell, const double m[3][3]) {
  double inv[3][3];
  if (!Invert3(m, inv)) return false;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      cell.c2o_(i, j) = m[i][j];
      cell.o2c_(i, j) = inv[i][j];
    }
  cell.Matrix2Cell();
  return true;
}

bool LatticeVectorsUsable(const double m[3][3], const long line[3]) {
  const int k = UnusableLatticeVector(m);
  if (k < 0) return true;
  IO::SetLineProblem(line[k], "lattice vector %c is %g A long, outside %s.", "abc"[k], LatticeVectorLength(m, k),
                     kCellEdgeRange);
  return false;
}

bool CellEdgesUsable(const double abc[3], long line) {
  const int k = UnusableCellEdge(abc);
  if (k < 0) return true;
  IO::SetLineProblem(line, "the cell length %c is %g A, outside %s.", "abc"[k], abc[k], kCellEdgeRange);
  return false;
}

bool PrintedMatrixIsCells(const double (*printed)[4], const double (*rounding)[4], const double (*cell)[4]) {
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++)
      if (!(std::fabs(printed[i][j] - cell[i][j]) <= std::fmax(5e-6, rounding[i][j]))) return false;
  return true;
}

void MarkMolecule(Crystal &phase) { phase.cell_.latticeId_ = -1; }

void NumberLabels(ObjVector<XSite> &sites, unsigned long first, unsigned long count) {
  // Every label given here is the symbol followed by a number of at least
  // 1, so the number of the nearest earlier site of a symbol is the last
  // one given to that symbol. A site looks at every part of its own symbol
  // (symbols are at most a few characters) and continues the numbering of
  // the one met last.
  struct Last {
    unsigned long index;
    long number;
  };
  std::map<std::string, Last> last;
  const unsigned long end = first + count < sites.size() ? first + count : sites.size();
  for (unsigned long i = first; i < end; i++) {
    XSite &site = *sites[i];
    const std::string sym(site.symbol_);
    bool found = false;
    Last best{0, 0};
    for (size_t b = 0; b <= sym.size(); b++)
      for (size_t l = 0; b + l <= sym.size(); l++) {
        auto it = last.find(sym.substr(b, l));
        if (it != last.end() && (!found || it->second.index > best.index)) {
          best = it->second;
          found = true;
        }
      }
    long number = found ? best.number + 1 : 1;
    char label[64];
    std::snprintf(label, sizeof label, "%s%ld", sym.c_str(), number);
    site.SetLabel(label);
    // The number as it reads back from the stored label: from its first
    // digit 1 to 9 after the symbol (a label cut to its field may have
    // lost digits; the symbol of a species of no known element, X1, has
    // digits of its own).
    const char *d = site.label_ + std::min(std::strlen(site.label_), sym.size());
    while (*d && !(*d >= '1' && *d <= '9')) d++;
    if (*d) last[sym] = Last{i, std::strtol(d, nullptr, 10)};
  }
}

std::string ReplaceExtension(const std::string &path, const char *ext) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ext;
  return path.substr(0, dot) + ext;
}

FileHandle OpenForReading(const std::string &path, int &error) { return OpenSourceFile(path, error); }

FileHandle OpenTextForReading(const std::string &text) { return OpenSourceMemory(text.data(), text.size()); }

int OpenError(const std::string &path) {
  int error = 0;
  OpenForReading(path, error);
  return error;
}

void CellWindowLower(const Crystal &phase, double lower[3]) {
  for (int k = 0; k < 3; k++) {
    const double lo = phase.range_[2 * k], hi = phase.range_[2 * k + 1];
    lower[k] = (hi - lo >= 1.0 && (lo > 0.0 || hi < 1.0)) ? lo : 0.0;
  }
}

namespace {

// The sites chained to `site` through nextShared_, `site` first; a link
// outside the list, or one that comes back, ends the chain.
std::vector<long> SharingChain(const Crystal &phase, long site) {
  std::vector<long> chain;
  const long n = static_cast<long>(phase.sites_.size());
  for (long s = site; s >= 0 && s < n; s = phase.sites_[static_cast<unsigned long>(s)]->nextShared_) {
    if (std::find(chain.begin(), chain.end(), s) != chain.end()) break;
    chain.push_back(s);
  }
  return chain;
}

}  // namespace

const XSite &SharedPositions::Pick(const Crystal &phase, long site) {
  const XSite &first = *phase.sites_[static_cast<unsigned long>(site)];
  const long n = static_cast<long>(phase.sites_.size());
  if (first.nextShared_ < 0 || first.nextShared_ >= n) return first;
  auto known = chosen_.find(std::make_pair(&phase, site));
  if (known != chosen_.end()) return *phase.sites_[static_cast<unsigned long>(choices_[known->second].written)];
  // The species of the chain with their summed occupancies, in chain order.
  std::vector<long> lead;  // the first site of each species
  std::vector<double> sum;
  for (long s : SharingChain(phase, site)) {
    const XSite &x = *phase.sites_[static_cast<unsigned long>(s)];
    size_t k = 0;
    while (k < lead.size() &&
           std::strcmp(phase.sites_[static_cast<unsigned long>(lead[k])]->symbol_, x.symbol_))
      k++;
    if (k == lead.size()) {
      lead.push_back(s);
      sum.push_back(0.0);
    }
    sum[k] += x.occupancy_;
  }
  size_t best = 0;
  for (size_t k = 1; k < lead.size(); k++)
    if (sum[k] > sum[best]) best = k;
  chosen_.emplace(std::make_pair(&phase, site), choices_.size());
  choices_.push_back(Choice{&phase, site, lead[best]});
  return *phase.sites_[static_cast<unsigned long>(lead[best])];
}

void SharedPositions::Report(const char *kind) const {
  if (choices_.empty()) return;
  std::string list;
  const size_t kShown = 20;
  for (size_t k = 0; k < choices_.size() && k < kShown; k++) {
    const Choice &c = choices_[k];
    const ObjVector<XSite> &sites = c.phase->sites_;
    std::string names;
    for (long s : SharingChain(*c.phase, c.site)) {
      const XSite &x = *sites[static_cast<unsigned long>(s)];
      char occ[32];
      std::snprintf(occ, sizeof occ, " %g", x.occupancy_);
      names += std::string(names.empty() ? "" : ", ") + x.label_ + " (" + x.symbol_ + occ + ")";
    }
    list += "  " + names + ": " + sites[static_cast<unsigned long>(c.written)]->symbol_ + "\n";
  }
  if (choices_.size() > kShown)
    list += "  and " + std::to_string(choices_.size() - kShown) + " more\n";
  IO::Printf("%s files hold one species per position: each position that sites share was "
             "written once, as the species of largest occupancy (the first where equal):\n%s",
             kind, list.c_str());
}

void AtomFractional(const Crystal &phase, const XAtom &atom, double f[3]) {
  const MatrixD &m = phase.xyz2c_;
  for (int i = 0; i < 3; i++)
    f[i] = m(i, 0) * atom.xyz_[0] + m(i, 1) * atom.xyz_[1] + m(i, 2) * atom.xyz_[2] + m(i, 3);
}

void ReportTooManyAtoms(long long count) {
  IO::Printf("======================================================\n");
  IO::Printf("Number of Atoms out of range\n nAtom=%lld\n MAX_ATOMS_IN_ASYMM=%lld\n", count, kMaxAtoms);
  IO::Printf("======================================================\n");
}

}  // namespace structtext
