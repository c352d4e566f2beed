#include "core/formats/XsfRead.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/formats/ElementFromLabel.h"
#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/scene/VolumeLoad.h"
#include "core/util/IO.h"
#include "core/util/LineNumbers.h"
#include "core/util/TextSource.h"
#include "core/util/TextScanner.h"

namespace {

const char *const kStructureTitle = "XCrySDen XSF structure data";

std::string Keyword(const std::string &line) {
  std::string w[1];
  if (structtext::SplitWords(line.c_str(), w, 1) == 0) return std::string();
  return w[0].substr(0, 20);
}

bool HasLetterOrDigit(const std::string &line) {
  for (char c : line)
    if (std::isalnum(static_cast<unsigned char>(c))) return true;
  return false;
}

// A line of no words, or a comment: its first word begins with "#". The
// format is free: such lines may stand anywhere, also inside a block.
bool BlankOrComment(const std::string &line) {
  const size_t b = line.find_first_not_of(" \t\r");
  return b == std::string::npos || line[b] == '#';
}

// An element word: an atomic number (1 to 118) or an element symbol,
// which may carry a tag ("Fe1", "Fe_2"). False when it names no element
// (0, "X", "nan", "inf").
bool SetElement(XSite &site, const std::string &word) {
  char symbol[3];
  bool number = false;
  if (!ElementOfWord(word.c_str(), symbol, &number)) return false;
  if (!number) set_element_from_label(site, word.c_str(), true);
  site.SetSymbol(symbol);
  return true;
}

class XsfReader {
 public:
  explicit XsfReader(Scene &scene) : scene_(scene) {}
  // Notes which of the lattice and coordinate blocks the file has.
  void Survey(TextScanner &s);
  bool DamagedForce();
  int Run(TextScanner &s);

 private:
  bool Line() { return s_->Line(line_, 256); }
  // The next line that is neither blank nor a comment.
  bool DataLine() {
    while (Line())
      if (!BlankOrComment(line_)) return true;
    return false;
  }
  bool Vectors();
  int Coordinates();
  int Molecule();
  bool AddSite(const std::string &word, const double *r, const double *force, bool withForce);
  Crystal &Phase() { return *scene_.phases_[phase_]; }
  // Moves the structure to the next phase (made when missing).
  void NextPhase() {
    phase_++;
    structtext::PhaseAt(scene_, phase_).title_ = kStructureTitle;
  }

  TextScanner *s_ = nullptr;
  Scene &scene_;
  std::string line_;
  bool primVec_ = false, primCoord_ = false, convVec_ = false, convCoord_ = false;
  unsigned long phase_ = 0;
  unsigned long firstSite_ = 0;
  bool started_ = false;
  double toFrac_[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  bool molecule_ = false;
  bool any_ = false;
  bool vectorNamed_ = false;  // Vectors named its problem itself
};

void XsfReader::Survey(TextScanner &s) {
  s_ = &s;
  while (Line()) {
    const std::string k = Keyword(line_);
    if (k == "BEGIN_BLOCK_DATAGRID" || k == "ANIMSTEPS") break;
    if (!HasLetterOrDigit(line_) || line_[0] == '#') continue;
    if (k == "PRIMVEC") primVec_ = true;
    else if (k == "PRIMCOORD") primCoord_ = true;
    else if (k == "CONVVEC") convVec_ = true;
    else if (k == "CONVCOORD") convCoord_ = true;
  }
}

bool XsfReader::Vectors() {
  double m[3][3];
  long lines[3];
  for (int j = 0; j < 3; j++) {
    double v[3];
    if (!DataLine() || structtext::ScanNumbers(line_.c_str(), v, 3) != 3 || CountLineWords(line_.c_str()) != 3) return false;
    for (int i = 0; i < 3; i++) m[i][j] = v[i];
    lines[j] = s_->LastLineNumber();
  }
  // A vector of a length no cell edge has is named on its own line.
  if (!structtext::LatticeVectorsUsable(m, lines)) {
    vectorNamed_ = true;
    return false;
  }
  double inv[3][3];
  if (!structtext::Invert3(m, inv)) return false;
  UnitCell probe;
  if (!structtext::SetLatticeColumns(probe, m)) return false;
  const Crystal &current = Phase();
  if (current.contentFlags_ & Crystal::HAS_GRID) {
    bool differs = false;
    for (int i = 0; i < 6; i++)
      if (std::fabs(probe.cellParam_[i] - current.cell_.cellParam_[i]) >= (i < 3 ? 1e-5 : 1e-4))
        differs = true;
    if (differs) NextPhase();
  }
  Crystal &phase = Phase();
  for (int i = 0; i < 6; i++) phase.cell_.cellParam_[i] = probe.cellParam_[i];
  const double a[3] = {m[0][0], m[1][0], m[2][0]}, b[3] = {m[0][1], m[1][1], m[2][1]};
  const double up[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  for (int i = 0; i < 3; i++) {
    phase.cell_.layerRefAxis_[i] = (float)a[i];
    phase.cell_.layerRefUp_[i] = (float)up[i];
  }
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) toFrac_[i][j] = inv[i][j];
  any_ = true;
  return true;
}

bool XsfReader::AddSite(const std::string &word, const double *r, const double *force, bool withForce) {
  std::unique_ptr<XSite> site(new XSite);
  if (!SetElement(*site, word)) {
    IO::SetLineProblem(s_->LastLineNumber(), "the atom's species %s names no element.", word.c_str());
    return false;
  }
  Crystal &phase = Phase();
  if (!started_) {
    firstSite_ = phase.sites_.size();
    started_ = true;
  }
  for (int i = 0; i < 3; i++) site->xyz_[i] = (float)r[i];
  phase.sites_.add(site.release());
  if (withForce && force[0] * force[0] + force[1] * force[1] + force[2] * force[2] > 0) {
    AtomArrow *arrow = new AtomArrow;
    for (int i = 0; i < 3; i++) arrow->comp_[i] = (float)force[i];
    arrow->siteIds_.push_back((int)phase.sites_.size());
    phase.arrows_.add(arrow);
  }
  any_ = true;
  return true;
}

// The count line and as many atom lines as it counts, each with a word and
// three finite numbers; -1 (with the problem noted) when the block is not
// whole.
int XsfReader::Coordinates() {
  double c[2];
  if (!DataLine() || structtext::ScanNumbers(line_.c_str(), c, 1) != 1) {
    IO::SetLineProblem(s_->LastLineNumber(), "the coordinates block does not begin with the number of its atoms.");
    return -1;
  }
  const double count = c[0];
  if (count > (double)structtext::kMaxAtoms) {
    structtext::ReportTooManyAtoms(count < 9e18 ? (long long)count : 9000000000000000000LL);
    return -1;
  }
  if (count < 1) {
    IO::SetLineProblem(s_->LastLineNumber(), "the coordinates block counts %g atoms.", count);
    return -1;
  }
  // Every atom takes a line of a word and three numbers.
  const long long left = s_->Remaining();
  const long long n = (long long)count;
  if (left >= 0 && n > left / 8 + 1) {
    IO::SetLineProblem(s_->LastLineNumber(), "the coordinates block counts %lld atoms, more than the file can hold.",
                       n);
    return -1;
  }
  for (long long k = 0; k < n; k++) {
    std::string word;
    double v[6];
    if (!DataLine()) {
      IO::SetReadProblem("The coordinates block counts %lld atoms, but the file ends after %lld.", n, k);
      return -1;
    }
    const int got = structtext::ScanWordNumbers(line_.c_str(), word, 64, v, 6);
    if (got < 3) {
      IO::SetLineProblem(s_->LastLineNumber(),
                         "atom %lld of the coordinates block does not have three finite coordinates.", k + 1);
      return -1;
    }
    if (DamagedForce()) return -1;
    double r[3], f[3];
    structtext::MulVec3(toFrac_, v, r);
    structtext::MulVec3(toFrac_, v + 3, f);
    if (!AddSite(word, r, f, got == 6)) return -1;
  }
  return 0;
}

// True for a line of a keyword of the format (PRIMVEC, BEGIN_BLOCK_DATAGRID_3D,
// END_INFO): upper-case letters, digits and "_", from a letter on.
bool KeywordLine(const std::string &line) {
  const std::string k = Keyword(line);
  if (k.empty() || k[0] < 'A' || k[0] > 'Z') return false;
  for (char c : k)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// Reads the atoms of a molecule, passing over blank and comment lines
// among them: 1 when a line that ends them (a keyword, or a line without a
// letter or digit) is left in line_ to be looked at next, 0 at the end of
// the file, -1 (the problem noted) at a line that is neither that nor an
// atom.
int XsfReader::Molecule() {
  if (Phase().contentFlags_ & Crystal::HAS_GRID) NextPhase();
  structtext::MarkMolecule(Phase());
  molecule_ = true;
  any_ = true;
  for (;;) {
    if (!Line()) return 0;
    if (BlankOrComment(line_)) continue;
    std::string word;
    double v[6];
    const int got = structtext::ScanWordNumbers(line_.c_str(), word, 64, v, 6);
    if (got < 3) {
      if (!HasLetterOrDigit(line_) || KeywordLine(line_)) return 1;
      IO::SetLineProblem(s_->LastLineNumber(),
                         "the line in the ATOMS block is no atom (a species and three finite coordinates):\n%.80s",
                         line_.c_str());
      return -1;
    }
    if (DamagedForce()) return -1;
    if (!AddSite(word, v, v + 3, got == 6)) return -1;
  }
}

// An atom line's force that only begins with numbers ("0.1.2", "1D-1"),
// which would end the line's numbers and leave the atom without it.
bool XsfReader::DamagedForce() {
  std::string bad;
  if (structtext::DamagedNumberWord(line_.c_str(), 1, 6, bad) < 0) return false;
  IO::SetLineProblem(s_->LastLineNumber(), "the atom line's value %s is no number.", bad.c_str());
  return true;
}

int XsfReader::Run(TextScanner &s) {
  s_ = &s;
  bool have = Line();
  while (have) {
    const std::string k = Keyword(line_);
    if (k == "BEGIN_BLOCK_DATAGRID" || k == "ANIMSTEPS") break;
    if (k == "PRIMVEC" || (k == "CONVVEC" && !primVec_)) {
      if (!Vectors()) {
        if (!vectorNamed_)
          IO::SetLineProblem(s_->LastLineNumber(),
                             "the %s block does not give three lattice vectors that span a cell.", k.c_str());
        return -1;
      }
    } else if ((k == "PRIMCOORD" && primVec_) || (k == "CONVCOORD" && convVec_ && !primCoord_)) {
      if (Coordinates() < 0) return -1;
    } else if (k == "ATOMS" && !primCoord_ && !convCoord_) {
      const int left = Molecule();
      if (left < 0) return -1;
      if (left > 0) continue;
      break;
    }
    have = Line();
  }
  Crystal &phase = Phase();
  if (scene_.phases_.size() > 1 && phase.sites_.empty() && phase_ > 0) {
    scene_.phases_.remove(phase_);
    return 0;
  }
  if (started_) structtext::NumberLabels(phase.sites_, firstSite_, phase.sites_.size() - firstSite_);
  if (!molecule_ && any_) {
    phase.cell_.UpdateMatrices();
    double m[3][3], inv[3][3];
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) m[i][j] = phase.cell_.c2o_(i, j);
    if (structtext::Invert3(m, inv))
      for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) phase.cell_.o2c_(i, j) = inv[i][j];
  }
  scene_.style_.vectorScale_ = (float)phase.CalcArrowScale();
  const bool grid = (scene_.phases_[0]->contentFlags_ & Crystal::HAS_GRID) != 0;
  return any_ || grid ? 0 : -1;
}

}  // namespace

namespace {

// True when a line of the file begins a 3D data grid.
bool HasGrid3D(FILE *f) {
  TextScanner s(f);
  std::string line;
  while (s.Line(line, 256))
    if (line.find("BEGIN_BLOCK_DATAGRID_3D") != std::string::npos ||
        line.find("BEGIN_DATAGRID_3D") != std::string::npos)
      return true;
  return false;
}

}  // namespace

int readXSFstream(FILE *file, const std::string &name, Scene &scene) {
  structtext::PhaseAt(scene, 0).title_ = "XCrySDen XSF file";
  // The grid, the look for one and the two passes over the structure all
  // read from where the stream stands.
  const long start = std::ftell(file);
  if (start < 0) return -3;
  auto back = [&] { return std::fseek(file, start, SEEK_SET) == 0; };
  const int gridRead = read_density_stream(scene.formatCode_, file, name, scene, 0, false);
  if (!back()) return -3;
  // A file without a 3D data grid is a structure alone; one that has a grid
  // that cannot be read whole is damaged.
  if (gridRead == -1 && HasGrid3D(file)) {
    IO::SetReadProblem("Its 3D data grid is cut short or not readable.");
    return -1;
  }
  if (!back()) return -3;
  XsfReader reader(scene);
  {
    TextScanner survey(file);
    reader.Survey(survey);
  }
  if (!back()) return -3;
  TextScanner s(file);
  return reader.Run(s);
}

int readXSFfile(const std::string &path, Scene &scene) {
  return ReadFromPath(path, [&](FILE *file) { return readXSFstream(file, path, scene); });
}
