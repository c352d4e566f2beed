#include "core/formats/MincrystRead.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/formats/DatabaseText.h"
#include "core/formats/SpgSymbol.h"
#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "core/util/NumberWords.h"
#include "core/util/TextFile.h"
#include "core/util/TextSource.h"

namespace {

const int kHeaderLine = 180;  // lines of the header blocks: at most 179 characters
const int kLine = 120;        // the other lines: at most 119

const char *const kSystems[] = {"Triclinic", "Monoclinic", "Orthorhombic", "Tetragonal",
                                "Hexagonal", "Rhomohedral", "Cubic"};

// Lines up to and including the first that contains `text`; false when the
// file ends first.
bool FindLine(FILE *f, const char *text) {
  char line[kHeaderLine];
  while (dbtext::NextLine(f, line, kHeaderLine))
    if (std::strstr(line, text)) return true;
  return false;
}

void Skip(FILE *f, int n, int size) {
  char line[kHeaderLine];
  for (int i = 0; i < n; i++) dbtext::NextLine(f, line, size);
}

// The space-group symbol of the crystal-system line: the lattice letter and
// the word after it, joined into a compact symbol.
void SymbolOfSystemLine(const char *line, char *symbol) {
  const char *at = nullptr;
  for (const char *s : kSystems)
    if ((at = std::strstr(line, s)) != nullptr) break;
  char system[kHeaderLine], letter[kHeaderLine], rest[kHeaderLine];
  if (!at || std::sscanf(at, "%179s %179s %179s", system, letter, rest) != 3) return;
  // Long texts are no symbols; a compact symbol has a few short parts.
  char compact[41];
  std::snprintf(compact, sizeof compact, "%.20s%.20s", letter, rest);
  get_space_group_for_AMC(compact, symbol, kSpgSymbolSize);
}

class MincrystReader {
 public:
  MincrystReader(FILE *f, Crystal &phase) : f_(f), phase_(phase), first_(phase.sites_.size()) {}
  // 0, or -1 when the crystal-system line is missing, at the site limit, or
  // when a lattice or atom line does not read.
  int Run();
  const char *Symbol() const { return symbol_; }

 private:
  bool Atoms();

  FILE *f_;
  Crystal &phase_;
  unsigned long first_;
  char symbol_[kSpgSymbolSize] = "";
};

int MincrystReader::Run() {
  char line[kHeaderLine];
  Skip(f_, 10, kHeaderLine);
  dbtext::NextLine(f_, line, kHeaderLine);
  if (!dbtext::IsDataLine(line)) dbtext::NextLine(f_, line, kHeaderLine);
  phase_.title_ = line;
  Skip(f_, 6, kHeaderLine);
  dbtext::NextLine(f_, line, kHeaderLine);
  if (!isCrystalSystemLine(line)) return -1;
  SymbolOfSystemLine(line, symbol_);

  if (!FindLine(f_, "Lattice parameters")) return 0;
  Skip(f_, 1, kLine);
  UnitCell &cell = phase_.cell_;
  for (int i = 0; i < 3; i++) {
    dbtext::NextLine(f_, line, kLine);
    // "a = 4.7560  alpha = 90.000": three characters, the length, the
    // angle's name and its "=", the angle.
    float length = 0.0f, angle = 0.0f;
    dbtext::Fields f(line);
    int n = 0;
    if (f.Skip(3) && f.Number(&length) && ++n && f.Word(kLine) && f.Word(1) && f.Number(&angle)) n++;
    // A cell line that does not read would leave a default of 1 A or 90
    // degrees standing in for the file's value.
    // The length is a plain decimal number ("%f" reads "0x1p2" as 4).
    std::string word;
    bool damaged = std::strlen(line) > 3 && structtext::DamagedNumberWord(line + 3, 0, 1, word) >= 0;
    // So is the angle after the second "=".
    const char *eq = std::strchr(line, '=');
    if (eq) eq = std::strchr(eq + 1, '=');
    if (eq) damaged = damaged || structtext::DamagedNumberWord(eq + 1, 0, 1, word) >= 0;
    if (n < 2 || !std::isfinite(length) || !std::isfinite(angle) || damaged) {
      IO::SetLineProblem(LastLineNumber(f_), "lattice line %d does not give a length and an angle as finite numbers.",
                         i + 1);
      return -1;
    }
    cell.cellParam_[i] = length;
    cell.cellParam_[3 + i] = angle;
  }

  if (!FindLine(f_, "Co-ordinates, thermal parameters,")) return 0;
  Skip(f_, 3, kLine);
  if (!Atoms()) return -1;
  structtext::NumberLabels(phase_.sites_, first_, phase_.sites_.size() - first_);
  return 0;
}

// The occupancies of an atom line ("Mg = 0.90,Fe = 0.10") are whole
// numbers each, up to their comma: "0.9x" or "0.9.1" is none.
bool OccupanciesWhole(const char *line) {
  for (const char *eq = std::strchr(line, '='); eq; eq = std::strchr(eq + 1, '=')) {
    const char *p = eq + 1;
    while (*p == ' ' || *p == '\t') p++;
    const char *e = p;
    while (*e && *e != ',' && *e != ' ' && *e != '\t' && *e != '\r' && *e != '\n') e++;
    if (!IsNumberWord(p, static_cast<size_t>(e - p))) return false;
  }
  return true;
}

bool MincrystReader::Atoms() {
  char line[kLine];
  while (dbtext::NextLine(f_, line, kLine) && dbtext::IsDataLine(line)) {
    const long long read = static_cast<long long>(phase_.sites_.size() - first_);
    if (read > structtext::kMaxAtoms) {
      structtext::ReportTooManyAtoms(read);
      return false;
    }
    float v[4];
    char el[4][3] = {"", "", "", ""};
    float occ[4] = {1, 0, 0, 0};
    // The atom's number, x, y, z and B, then up to four pairs of an element
    // and its occupancy ("Fe = 0.5,Mg = 0.5"), each field counted as read.
    int n = 0;
    dbtext::Fields f(line);
    if (f.Integer())
      while (n < 4 && f.Number(&v[n])) n++;
    for (int k = 0; n == 4 + 2 * k && k < 4; k++) {
      if (k > 0 && !f.Literal(',', false)) break;
      if (!f.Word(2, el[k])) break;
      n++;
      if (f.Literal('=') && f.Number(&occ[k])) n++;
    }
    // The list ends at a line without letters or digits; a data line that
    // does not read inside it is an atom cut short or a value that is no
    // number, and the atoms after it would be lost.
    const int pairs = n >= 4 ? (n - 4) / 2 : 0;
    // x, y, z and B are plain decimal numbers ("0x1p-1", "0.5abc" are none).
    std::string word;
    if (n < 4 || structtext::DamagedNumberWord(line, 1, 4, word) >= 0 || !dbtext::AllFinite(v, 4) ||
        !dbtext::AllFinite(occ, pairs) || !OccupanciesWhole(line)) {
      IO::SetLineProblem(LastLineNumber(f_), "the atom line \"%.40s\" does not give x, y, z and B as finite numbers.",
                         line);
      return false;
    }
    XSite &site = dbtext::AppendSite(phase_);
    for (int i = 0; i < 3; i++) site.xyz_[i] = v[i];
    site.isoDisp_ = v[3];
    if (n >= 5) site.SetSymbol(el[0]);
    if (pairs >= 1 && std::isfinite(occ[0])) site.occupancy_ = occ[0];
    for (int k = 1; k < pairs; k++) {
      if (occ[k] == 0.0f || !std::isfinite(occ[k])) continue;
      XSite *copy = phase_.sites_[phase_.sites_.size() - 1]->Clone(0);
      copy->SetSymbol(el[k]);
      copy->occupancy_ = occ[k];
      phase_.sites_.add(copy);
    }
  }
  return true;
}

}  // namespace

bool isCrystalSystemLine(const char *line) {
  for (const char *s : kSystems)
    if (std::strstr(line, s)) return true;
  return false;
}

int readMINCRYSTstream(FILE *file, Scene &scene) {
  Crystal &phase = structtext::PhaseAt(scene, 0);
  MincrystReader reader(file, phase);
  if (reader.Run() != 0) return -1;
  return phase.cell_.setStandardName(reader.Symbol(), 1) == 0 ? -1 : 0;
}

int readMINCRYSTfile(const std::string &path, Scene &scene) {
  return ReadFromPath(path, -3, [&](FILE *file) { return readMINCRYSTstream(file, scene); });
}
