#include "core/formats/GamessRead.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/model/Element.h"
#include "core/model/ElementData.h"
#include "core/scene/FileFormat.h"
#include "core/scene/Scene.h"
#include "core/scene/VolumeLoad.h"
#include "core/util/FileHandle.h"
#include "core/util/IO.h"
#include "core/util/NumberWords.h"
#include "core/util/TextSource.h"
#include "core/volume/GridReaders.h"
#include "core/util/TextScanner.h"

namespace {

bool ContainsNoCase(const std::string &text, const char *what) {
  const size_t n = std::strlen(what);
  for (size_t i = 0; i + n <= text.size(); i++)
    if (strncasecmp(text.c_str() + i, what, n) == 0) return true;
  return false;
}

bool IsBlankLine(const std::string &line) {
  for (char c : line)
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  return true;
}

// The program reads its input with Fortran reads and writes D exponents
// ("1.0D-01" is 0.1).
constexpr NumberForm kForm = NumberForm::kFortran;

// An atom line: a name, the nuclear charge and x, y, z.
bool AtomLine(const std::string &line, std::string &name, double *v) {
  return structtext::ScanWordNumbers(line.c_str(), name, 64, v, 4, kForm) == 4;
}

// A line of the group whose charge or coordinates only begin with a number
// ("0.5.1", "1.0x"): a damaged atom line, not one of the basis lines an
// atom may carry, which are passed over.
bool DamagedAtomLine(const std::string &line, TextScanner &s) {
  std::string word;
  if (structtext::DamagedNumberWord(line.c_str(), 1, 4, word, kForm) < 0) return false;
  IO::SetLineProblem(s.LastLineNumber(), "the number %s of an atom line is no number.", word.c_str());
  return true;
}

void AddAtom(Crystal &phase, const std::string &name, const double *v) {
  std::unique_ptr<XSite> site(new XSite);
  for (int i = 0; i < 3; i++) site->xyz_[i] = (float)v[1 + i];
  // The nuclear charge names the element; the name is free text
  // ("CARBON", "C1"), so it only counts for charges of no element.
  const double z = v[0];
  const ElementData *e = (z >= 1 && z <= 118 && z == std::floor(z)) ? Element::GetData((int)z) : nullptr;
  if (e && e->symbol_[0]) {
    site->SetSymbol(e->symbol_);
  } else {
    site->SetSymbol(name.substr(0, 2).c_str());
  }
  phase.sites_.add(site.release());
}

// The atoms of the $DATA group of an input file into the phase; false
// when an atom line is damaged.
bool ReadInput(FILE *file, Crystal &phase) {
  TextScanner s(file);
  std::string line;
  bool found = false;
  while (s.Line(line, 256))
    if (ContainsNoCase(line, "$DATA")) {
      found = true;
      break;
    }
  if (!found || !s.Line(line)) return true;
  phase.title_ = line;
  // The point-group line. Every group but C1 is followed by a line of its
  // own (blank for most groups) before the atoms.
  std::string group[1];
  bool pending = false;
  if (!s.Line(line, 256)) return true;
  structtext::SplitWords(line.c_str(), group, 1);
  if (strcasecmp(group[0].c_str(), "C1") != 0 && s.Line(line, 256)) {
    std::string name;
    double v[4];
    if (DamagedAtomLine(line, s)) return false;
    pending = !IsBlankLine(line) && AtomLine(line, name, v);
  }
  const unsigned long firstSite = phase.sites_.size();
  for (;;) {
    if (!pending && !s.Line(line, 256)) break;
    pending = false;
    if (ContainsNoCase(line, "END")) break;
    std::string name;
    double v[4];
    if (DamagedAtomLine(line, s)) return false;
    if (AtomLine(line, name, v)) AddAtom(phase, name, v);
  }
  structtext::NumberLabels(phase.sites_, firstSite, phase.sites_.size() - firstSite);
  return true;
}

// The grid file beside an input: opened once, its grid loaded into the
// first phase and its head read again for the box.
class GridBeside {
 public:
  explicit GridBeside(const std::string &inputPath)
      : path_(structtext::ReplaceExtension(inputPath, ".mmp")) {}
  // Loads the grid: -1 when the file holds bad data, -4/-3 when it does
  // not exist / cannot be read (the atoms are read all the same).
  int Load(Scene &scene) {
    int error = 0;
    file_ = OpenSourceFile(path_, error);
    if (!file_) return error;
    start_ = std::ftell(file_.get());
    return read_density_stream(kFormatGamess, file_.get(), path_, scene, 0, false);
  }
  // The atoms' positions (angstrom) become fractional coordinates of the
  // grid's box; -1 when the file did not open or gives a box of no size.
  int PlaceAtoms(Crystal &phase) {
    if (!file_ || start_ < 0 || std::fseek(file_.get(), start_, SEEK_SET) != 0) {
      IO::Printf("The file (%s) was not opened\n", path_.c_str());
      return -1;
    }
    TextScanner gs(file_.get());
    MmpHeader h;
    if (!ReadMmpHeader(gs, h)) return -1;
    double box[3];
    for (int i = 0; i < 3; i++) {
      box[i] = (double)h.points[i] * h.step[i];
      if (!(box[i] > 0) || !std::isfinite(box[i])) return -1;
    }
    for (int i = 0; i < 3; i++) {
      phase.cell_.cellParam_[i] = (float)box[i];
      phase.cell_.cellParam_[i + 3] = 90.0f;
    }
    double m[3][3] = {{box[0], 0, 0}, {0, box[1], 0}, {0, 0, box[2]}};
    structtext::SetLatticeColumns(phase.cell_, m);
    for (unsigned long k = 0; k < phase.sites_.size(); k++) {
      XSite &site = *phase.sites_[k];
      for (int i = 0; i < 3; i++) site.xyz_[i] = (float)((site.xyz_[i] - h.origin[i]) / box[i]);
    }
    return 0;
  }

 private:
  std::string path_;
  FileHandle file_;
  long start_ = -1;
};

}  // namespace

int readGAMESSstream(FILE *file, const std::string &path, Scene &scene) {
  Crystal &phase = structtext::PhaseAt(scene, 0);
  GridBeside grid(path);
  if (grid.Load(scene) == -1) return -1;
  if (!ReadInput(file, phase)) return -1;
  return grid.PlaceAtoms(phase);
}

int readGAMESSfile(const std::string &path, Scene &scene) {
  // The grid is loaded before the input is opened, as the stream entry
  // does it.
  Crystal &phase = structtext::PhaseAt(scene, 0);
  GridBeside grid(path);
  if (grid.Load(scene) == -1) return -1;
  const int openError = ReadFromPath(path, [&](FILE *file) { return ReadInput(file, phase) ? 0 : -1; });
  if (openError) return openError;
  return grid.PlaceAtoms(phase);
}
