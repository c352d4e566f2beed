#include "core/formats/CastepCell.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/formats/ElementFromLabel.h"
#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/scene/FileFormat.h"
#include "core/scene/Scene.h"
#include "core/scene/VolumeLoad.h"
#include "core/util/IO.h"
#include "core/util/TextSource.h"
#include "core/util/Units.h"
#include "core/util/TextScanner.h"

namespace {

bool ContainsNoCase(const std::string &text, const char *what) {
  const size_t n = std::strlen(what);
  if (text.size() < n) return false;
  for (size_t i = 0; i + n <= text.size(); i++)
    if (strncasecmp(text.c_str() + i, what, n) == 0) return true;
  return false;
}

class CellReader {
 public:
  CellReader(TextScanner &s, Crystal &phase) : s_(s), phase_(phase) {}
  int Run();

 private:
  // The next line that is neither blank nor a comment; false at the end.
  bool Next() {
    while (s_.Line(line_, 120)) {
      const char *p = line_.c_str();
      while (*p == ' ' || *p == '\t') p++;
      if (*p && *p != '!' && *p != '#' && *p != ';') return true;
    }
    line_.clear();
    return false;
  }
  // A units line: one word that names a length unit (the rest of the line
  // a comment), any case. Sets the unit and says whether the line is one.
  bool UnitsLine(double &unit) const {
    static const struct {
      const char *word;
      double factor;  // angstrom per unit
    } kUnits[] = {{"ang", 1.0}, {"angstrom", 1.0}, {"bohr", units::kBohr}, {"a0", units::kBohr},
                  {"nm", 10.0}, {"cm", 1e8},       {"m", 1e10}};
    size_t at = line_.find_first_not_of(" \t");
    if (at == std::string::npos) return false;
    size_t end = line_.find_first_of(" \t!#;", at);
    if (end == std::string::npos) end = line_.size();
    const size_t rest = line_.find_first_not_of(" \t\r\n", end);
    if (rest != std::string::npos && std::strchr("!#;", line_[rest]) == nullptr) return false;
    const std::string word = line_.substr(at, end - at);
    for (const auto &u : kUnits)
      if (strcasecmp(word.c_str(), u.word) == 0) {
        unit = u.factor;
        return true;
      }
    return false;
  }
  void LatticeCart();
  void LatticeAbc();
  void Positions(bool absolute);
  // Notes what makes the file unreadable (the first thing only), naming
  // the line when one is given.
  void Fail(const char *problem, long line = 0) {
    if (!failed_) IO::SetLineProblem(line, "%s", problem);
    failed_ = true;
  }
  // The line in line_, for messages (0 after the end of the file).
  long LineRead() const { return line_.empty() ? 0 : s_.LastLineNumber(); }

  TextScanner &s_;
  bool failed_ = false;
  Crystal &phase_;
  std::string line_;
  double unit_ = 1.0;  // the length unit of the lattice blocks
  bool lattice_ = false;
  bool ended_ = false;
};

// A lattice block that is there must give the lattice: three vectors (or
// lengths and angles) of finite numbers that span a cell.
void CellReader::LatticeCart() {
  const char *bad = "the LATTICE_CART block does not give three lattice vectors of finite numbers.";
  if (!Next()) return Fail(bad, LineRead());
  if (UnitsLine(unit_) && !Next()) return Fail(bad, LineRead());
  double m[3][3];
  long lines[3];
  for (int j = 0; j < 3; j++) {
    if (j > 0 && !Next()) return Fail(bad, LineRead());
    double v[3];
    if (structtext::ScanNumbers(line_.c_str(), v, 3) != 3) return Fail(bad, LineRead());
    for (int i = 0; i < 3; i++) m[i][j] = v[i] * unit_;
    lines[j] = LineRead();
  }
  if (!failed_ && !structtext::LatticeVectorsUsable(m, lines)) {
    failed_ = true;
    return;
  }
  if (!structtext::SetLatticeColumns(phase_.cell_, m)) return Fail("The lattice vectors span no cell.");
  lattice_ = true;
}

void CellReader::LatticeAbc() {
  const char *bad = "the LATTICE_ABC block does not give three lengths and three angles.";
  if (!Next()) return Fail(bad, LineRead());
  if (UnitsLine(unit_) && !Next()) return Fail(bad, LineRead());
  double abc[3], ang[3];
  if (structtext::ScanNumbers(line_.c_str(), abc, 3) != 3) return Fail(bad, LineRead());
  // The lengths are named on their own line, the angles on theirs.
  double lengths[3];
  for (int i = 0; i < 3; i++) lengths[i] = abc[i] * unit_;
  if (!failed_ && !structtext::CellEdgesUsable(lengths, LineRead())) {
    failed_ = true;
    return;
  }
  if (!Next() || structtext::ScanNumbers(line_.c_str(), ang, 3) != 3) return Fail(bad, LineRead());
  for (int i = 0; i < 3; i++)
    if (!(ang[i] > 0.0 && ang[i] < 180.0)) return Fail(bad, LineRead());
  UnitCell cell;
  float p[6];
  for (int i = 0; i < 3; i++) {
    p[i] = (float)(abc[i] * unit_);
    p[i + 3] = (float)ang[i];
  }
  cell.SetCellParameters(p);
  double m[3][3];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) m[i][j] = cell.c2o_(i, j);
  if (!structtext::SetLatticeColumns(phase_.cell_, m)) return Fail("The lattice parameters make no cell.");
  lattice_ = true;
}

// Every line of a positions block up to its %ENDBLOCK is an atom: a label
// and three finite numbers. A block that ends with the file was cut.
void CellReader::Positions(bool absolute) {
  const char *cut = "The positions block ends with the file, without its %ENDBLOCK: the file is cut short.";
  if (!Next()) return Fail(cut);
  // An absolute block may give its unit first.
  double unit = 1.0;
  if (absolute) {
    if (UnitsLine(unit) && !Next()) return Fail(cut);
  }
  for (;;) {
    std::string label;
    double v[3];
    if (ContainsNoCase(line_, "%ENDBLOCK")) return;
    if (structtext::ScanWordNumbers(line_.c_str(), label, 64, v, 3) != 3) {
      char text[96];
      std::snprintf(text, sizeof text,
                    "atom %lu of the positions block does not have three finite coordinates.",
                    phase_.sites_.size() + 1);
      return Fail(text, s_.LastLineNumber());
    }
    // The species is an element symbol, perhaps with a tag (Fe:up, Fe1), or
    // an atomic number.
    // X (a dummy atom) and the X1, X2, ... of several species of no known
    // element name such species.
    char symbol[3] = {0, 0, 0};
    const char *placeholder = PlaceholderName(label.c_str());
    if (placeholder) std::snprintf(symbol, sizeof symbol, "%s", placeholder);
    if (!placeholder && !ElementOfWord(label.c_str(), symbol)) {
      char text[160];
      std::snprintf(text, sizeof text, "the species %.40s of atom %lu names no element.", label.c_str(),
                    phase_.sites_.size() + 1);
      return Fail(text, s_.LastLineNumber());
    }
    std::unique_ptr<XSite> site(new XSite);
    double r[3] = {v[0], v[1], v[2]};
    if (absolute) {
      for (double &x : v) x *= unit;
      double inv[3][3];
      for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) inv[i][j] = phase_.cell_.o2c_(i, j);
      structtext::MulVec3(inv, v, r);
    }
    for (int i = 0; i < 3; i++) site->xyz_[i] = (float)r[i];
    site->SetLabel(label.c_str());
    set_element_from_label(*site, label.c_str(), true);
    site->SetSymbol(symbol);
    phase_.sites_.add(site.release());
    if (!Next()) return Fail(cut);
  }
}

int CellReader::Run() {
  while (Next()) {
    if (!ContainsNoCase(line_, "%BLOCK")) continue;
    if (ContainsNoCase(line_, "LATTICE_CART")) LatticeCart();
    else if (ContainsNoCase(line_, "LATTICE_ABC")) LatticeAbc();
    else if (ContainsNoCase(line_, "POSITIONS_FRAC")) Positions(false);
    else if (ContainsNoCase(line_, "POSITIONS_ABS")) Positions(true);
    if (failed_) return -1;
  }
  // Positions need the cell they are given in.
  if (!phase_.sites_.empty() && !lattice_) {
    Fail("It gives atom positions but no lattice block.");
    return -1;
  }
  return lattice_ || !phase_.sites_.empty() ? 0 : -1;
}

}  // namespace

int readCASTEPcellStream(FILE *file, Scene &scene) {
  structtext::PhaseAt(scene, 0);
  TextScanner s(file);
  CellReader reader(s, *scene.phases_[0]);
  return reader.Run();
}

int readCASTEPdensityStream(FILE *file, const std::string &path, Scene &scene) {
  structtext::PhaseAt(scene, 0);
  const int r = read_density_stream(kFormatCastepDensity, file, path, scene, 0, false);
  if (r < 0) return r;
  const std::string cellPath = structtext::ReplaceExtension(path, ".cell");
  return ReadFromPath(cellPath, [&](FILE *cell) { return readCASTEPcellStream(cell, scene); });
}

int readCASTEPcellfile(const std::string &path, Scene &scene) {
  if (scene.formatCode_ == kFormatCastepDensity)
    return ReadFromPath(path, [&](FILE *file) { return readCASTEPdensityStream(file, path, scene); });
  return ReadFromPath(path, [&](FILE *file) { return readCASTEPcellStream(file, scene); });
}
