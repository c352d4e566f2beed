#include "core/util/LineNumbers.h"
#include "core/formats/VaspRead.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/formats/ElementFromLabel.h"
#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/scene/FileFormat.h"
#include "core/scene/Scene.h"
#include "core/scene/VolumeLoad.h"
#include "core/util/IO.h"
#include "core/util/TextSource.h"
#include "core/util/TextScanner.h"
#include "core/volume/VaspHeader.h"

namespace {

// Species names from the POTCAR lines of an OUTCAR: the third word of each
// such line, cut to its element part (Fe_pv gives Fe, H1.25 gives H).
void NamesFromPotcarLines(FILE *file, size_t wanted, std::vector<std::string> &names) {
  TextScanner s(file);
  std::string line, words[3];
  while (names.size() < wanted && s.Line(line, 256)) {
    if (line.find("POTCAR") == std::string::npos) continue;
    if (structtext::SplitWords(line.c_str(), words, 3) < 3) {
      names.emplace_back();
      continue;
    }
    std::string name = words[2].substr(0, 2);
    if (name.size() == 2 && !std::isalpha(static_cast<unsigned char>(name[1]))) name.resize(1);
    names.push_back(name);
  }
}

// The names of the first of "<base>.out" and "OUTCAR" beside the file that
// opens.
void NamesFromOutcar(const std::string &path, size_t wanted, std::vector<std::string> &names) {
  auto parse = [&](FILE *file) {
    NamesFromPotcarLines(file, wanted, names);
    return 0;
  };
  if (ReadFromPath(structtext::ReplaceExtension(path, ".out"), parse) == 0) return;
  std::string outcar = "OUTCAR";
  IO::toAbsolutePath(outcar, path);
  (void)ReadFromPath(outcar, parse);
}

// Asks the user for the names of a collection's species.
void NamesFromUser(size_t wanted, std::vector<std::string> &names) {
  char w[VaspHeader::kMaxSpecies][32] = {};
  char prompt[80];
  std::snprintf(prompt, sizeof prompt, "Input names of %d elements separated with spaces", (int)wanted);
  std::string format;
  for (int i = 0; i < VaspHeader::kMaxSpecies; i++) format += i ? " %31s" : "%31s";
  const int got = IO::scanf(prompt, format.c_str(), w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8],
                            w[9], w[10], w[11], w[12], w[13], w[14], w[15], w[16], w[17], w[18], w[19],
                            w[20], w[21], w[22], w[23], w[24], w[25], w[26], w[27], w[28], w[29]);
  names.clear();
  for (int i = 0; i < got && i < VaspHeader::kMaxSpecies; i++) names.emplace_back(w[i]);
}

// The names that the atom lines of the older layout (without a names line)
// give after their three coordinates (and the three flags of selective
// dynamics), "0.25 0.75 0.47 Fe" or "0 0 0 T T F ! O1": every atom of a
// species must name the same element, or the lines name none.
class AtomLineNames {
 public:
  explicit AtomLineNames(size_t species) : names_(species) {}
  void Add(size_t species, const std::string &line, bool selective) {
    if (!usable_) return;
    std::string words[8];
    const int n = structtext::SplitWords(line.c_str(), words, 8);
    int w = 3;
    for (int flags = 0; selective && flags < 3 && w < n && IsFlag(words[w]); flags++) w++;
    // A comment mark before the name ("!", "#").
    if (w < n && (words[w] == "!" || words[w] == "#")) w++;
    std::string word = w < n ? words[w] : std::string();
    if (!word.empty() && (word[0] == '!' || word[0] == '#')) word.erase(0, 1);
    char symbol[3];
    if (word.empty() || !ElementOfSpecies(word.c_str(), symbol) ||
        (!names_[species].empty() && names_[species] != symbol)) {
      usable_ = false;
      return;
    }
    names_[species] = symbol;
  }
  // The names, when every atom line gave one.
  bool Names(std::vector<std::string> &out) const {
    if (!usable_) return false;
    for (const std::string &name : names_)
      if (name.empty()) return false;
    out = names_;
    return true;
  }

 private:
  static bool IsFlag(const std::string &w) { return w == "T" || w == "F" || w == "t" || w == "f"; }
  std::vector<std::string> names_;
  bool usable_ = true;
};

// The elements one word of a title names, as a formula: element symbols,
// each an upper-case letter and perhaps a lower-case one, with an optional
// count after it ("Mn12", "O", "BN", "Fe4P4O16", "Fe0.5"). False for a word
// that is no formula ("#", "Cubic", "quartz", "X=[100]", "P2_1/m"), and for
// words that only look like one: capitals alone beyond two letters are a
// word of text ("HCP", "SCF", "BCC"), and a formula names each element
// once.
bool FormulaWord(const std::string &word, std::vector<std::string> &out) {
  std::vector<std::string> names;
  bool lower = false, counted = false;
  size_t i = 0;
  const size_t n = word.size();
  while (i < n) {
    if (!std::isupper(static_cast<unsigned char>(word[i]))) return false;
    char symbol[3] = {word[i++], '\0', '\0'};
    if (i < n && std::islower(static_cast<unsigned char>(word[i]))) {
      symbol[1] = word[i++];
      lower = true;
    }
    if (!IsElementSymbol(symbol)) return false;
    const size_t digits = i;
    while (i < n && (std::isdigit(static_cast<unsigned char>(word[i])) || word[i] == '.')) i++;
    counted = counted || i > digits;
    if (std::find(names.begin(), names.end(), symbol) != names.end()) return false;
    names.emplace_back(symbol);
  }
  if (names.empty() || (!lower && !counted && n > 2)) return false;
  out.insert(out.end(), names.begin(), names.end());
  return true;
}

// The elements a title names, in order: the older layout's writers put
// the species there ("Mn12 O12", "# Cubic BN", "Si O quartz", "NaCl"). The
// words that are formulas count, the others are passed over; the title
// names the species only when those words name as many as there are.
bool NamesFromTitle(const std::string &title, size_t species, std::vector<std::string> &out) {
  std::vector<std::string> names;
  size_t i = 0;
  const size_t n = title.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\r'; };
  while (i < n) {
    if (blank(title[i])) {
      i++;
      continue;
    }
    const size_t b = i;
    while (i < n && !blank(title[i])) i++;
    // A colon may close the formula ("C: Graphite Lattice").
    size_t e = i;
    if (e > b + 1 && title[e - 1] == ':') e--;
    FormulaWord(title.substr(b, e - b), names);
  }
  if (names.empty() || names.size() != species) return false;
  out = names;
  return true;
}

// kBlockShort: the block counts more atoms than it holds (the problem is
// noted); the read fails.
enum BlockResult { kBlockNone, kBlockRead, kBlockEnded, kBlockBad, kBlockShort };

class VaspReader {
 public:
  VaspReader(const std::string &path, Scene &scene) : path_(path), scene_(scene) {}
  int Run(FILE *file);

 private:
  BlockResult ReadBlock(TextScanner &s, unsigned long k);

  const std::string &path_;
  Scene &scene_;
  std::vector<std::string> names_;  // carried from block to block
  bool asked_ = false;
  // Species that no source named, so that they were named XX (the most of
  // any block), and their atoms in all blocks.
  long long unnamedSpecies_ = 0, unnamedAtoms_ = 0;
  long headLine_ = 0;  // for messages: the line where a head stopped being one
};

BlockResult VaspReader::ReadBlock(TextScanner &s, unsigned long k) {
  VaspHeader h;
  const int st = ReadVaspHeader(s, h);
  if (st == kVaspHeaderNoLattice) return kBlockNone;
  if (st == kVaspHeaderBad) {
    headLine_ = s.LastLineNumber();
    return kBlockBad;
  }
  double axis[3];
  if (!VaspAxisScales(h, axis)) return kBlockBad;
  double scaled[3][3];
  for (int j = 0; j < 3; j++)
    for (int i = 0; i < 3; i++) scaled[i][j] = h.lattice[i][j] * axis[i];

  if (!VaspLatticeUsable(s, h, scaled)) return kBlockShort;
  Crystal &phase = structtext::PhaseAt(scene_, k);
  phase.title_ = h.title;
  if (!structtext::SetLatticeColumns(phase.cell_, scaled)) return kBlockBad;
  if (st == kVaspHeaderPartial) return kBlockEnded;

  // Names: the block's own names line, else the names the atom lines give
  // after their coordinates, else a title that names the species, else
  // what an earlier block named, else an OUTCAR beside the file or the
  // user, else "XX". A names line names every species, each by an element
  // (Fe, Fe_pv, Fe/abc1): a list that falls short, or a name of no element,
  // would leave atoms without their element.
  const size_t species = h.counts.size();
  if (h.hasNames) {
    if (h.names.size() < species) {
      IO::SetLineProblem(s.LineNumberAt(h.namesOffset) + 1,
                         "the names line names %zu species, but the counts line counts %zu.", h.names.size(), species);
      return kBlockShort;
    }
    for (size_t sp = 0; sp < species; sp++) {
      char symbol[3];
      // X and XX name a species of no known element (dummy atoms, and the
      // species this system writes for those a file did not name).
      if (IsPlaceholderSpecies(h.names[sp].c_str())) {
        h.names[sp] = PlaceholderName(h.names[sp].c_str());
        continue;
      }
      if (!ElementOfSpecies(h.names[sp].c_str(), symbol)) {
        IO::SetLineProblem(s.LineNumberAt(h.namesOffset) + 1, "the names line gives %s, which names no element.",
                           h.names[sp].c_str());
        return kBlockShort;
      }
      h.names[sp] = symbol;
    }
    names_ = h.names;
  }

  // Atoms, species by species. Cartesian positions carry the scale of the
  // vectors on every axis, so the unscaled lattice turns them into
  // fractional coordinates.
  double toFrac[3][3];
  if (h.cartesian && !structtext::Invert3(h.lattice, toFrac)) return kBlockBad;
  std::string line;
  const unsigned long firstSite = phase.sites_.size();
  AtomLineNames atomNames(species);
  for (size_t sp = 0; sp < species; sp++) {
    for (long a = 0; a < h.counts[sp]; a++) {
      double v[3];
      // Every atom the counts name must follow, with three finite numbers.
      const bool got = s.Line(line, 256);
      if (!got || structtext::ScanNumbers(line.c_str(), v, 3) != 3) {
        IO::SetLineProblem(got ? s.LastLineNumber() : 0,
                           "its counts name %lld atoms, but atom %lu does not have a line of three finite "
                           "coordinates.",
                           h.atomCount, phase.sites_.size() - firstSite + 1);
        return kBlockShort;
      }
      if (!h.hasNames) atomNames.Add(sp, line, h.selective);
      std::unique_ptr<XSite> site(new XSite);
      double r[3] = {v[0], v[1], v[2]};
      if (h.cartesian) structtext::MulVec3(toFrac, v, r);
      for (int i = 0; i < 3; i++) site->xyz_[i] = (float)r[i];
      phase.sites_.add(site.release());
    }
  }
  if (!h.hasNames) {
    std::vector<std::string> named;
    if (atomNames.Names(named) || NamesFromTitle(h.title, species, named)) names_ = named;
  }
  if (names_.empty()) {
    const int code = scene_.formatCode_;
    if (code == kFormatPoscars) {
      if (!asked_) NamesFromUser(species, names_);
      asked_ = true;
    } else {
      NamesFromOutcar(path_, species, names_);
    }
  }

  // Each site's element and label: the species' name and the site's
  // number within the species (Si1, Si2, ..., O1).
  // Several species without a name are X1, X2, ... (up to nine), so that
  // they stay apart; one alone is XX.
  long long unnamed = 0, withoutName = 0;
  for (size_t sp = 0; sp < species; sp++) withoutName += !(sp < names_.size() && !names_[sp].empty());
  unsigned long at = firstSite;
  for (size_t sp = 0; sp < species; sp++) {
    const bool named = sp < names_.size() && !names_[sp].empty();
    std::string name = named ? names_[sp].substr(0, 2) : "XX";
    if (!named) {
      unnamed++;
      unnamedAtoms_ += h.counts[sp];
      if (withoutName > 1 && unnamed <= 9) name = "X" + std::to_string(unnamed);
    }
    for (long a = 0; a < h.counts[sp]; a++, at++) {
      XSite &site = *phase.sites_[at];
      site.SetSymbol(name.c_str());
      char label[32];
      std::snprintf(label, sizeof label, "%s%ld", name.c_str(), a + 1);
      site.SetLabel(label);
    }
  }
  unnamedSpecies_ = std::max(unnamedSpecies_, unnamed);
  return kBlockRead;
}


// True when the next line that is not blank holds three whole numbers and
// nothing else: the point counts of a grid.
bool GridCountsFollow(TextScanner &s) {
  std::string line;
  while (s.Line(line, 256)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    long n[3];
    const char *rest = nullptr;
    if (ReadLineIntegers(line.c_str(), n, 3, nullptr, &rest) != 3) return false;
    return std::string(rest).find_first_not_of(" \t\r") == std::string::npos;
  }
  return false;
}

// True when the file's name is that of a VASP grid file (CHGCAR, PARCHG,
// LOCPOT, ELFCAR, AECCAR, CHG), which always holds a grid.
bool NamesAGrid(const std::string &path) {
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (const char *word : {"CHGCAR", "PARCHG", "LOCPOT", "ELFCAR", "AECCAR"})
    if (name.find(word) != std::string::npos) return true;
  return name == "CHG";
}

int VaspReader::Run(FILE *file) {
  const int code = scene_.formatCode_;
  structtext::PhaseAt(scene_, 0);
  int gridRead = 0;
  std::string gridProblem;  // why the grid was not read, for when the file must hold one
  // The grid and the structure are both read from where the stream stands.
  const long start = std::ftell(file);
  if (start < 0) return -3;
  if (code == kFormatVasp || code == kFormatPoscars) {
    const bool noted = !IO::ReadProblem().empty();
    gridRead = read_density_stream(code, file, path_, scene_, 0, false);
    if (gridRead == -1 && !noted) {
      gridProblem = IO::ReadProblem();
      IO::ClearReadProblem();
    }
    if (std::fseek(file, start, SEEK_SET) != 0) return -3;
  }
  TextScanner s(file);
  unsigned long k = 0;
  for (;; k++) {
    if (s.AtEnd()) break;
    const unsigned long phasesBefore = scene_.phases_.size();
    const BlockResult r = ReadBlock(s, k);
    if (r == kBlockShort) return -1;
    if (r == kBlockBad && k == 0)
      IO::SetLineProblem(headLine_, "its head (title, scale, three lattice vectors, atom counts) is not readable.");
    if (r == kBlockNone && k == 0) IO::SetReadProblem("It ends before its three lattice vectors.");
    if (r == kBlockNone || r == kBlockBad) {
      // The block gave no structure: its phase goes again, unless it is
      // the document's first phase (which may hold the grid).
      if (scene_.phases_.size() > phasesBefore) scene_.phases_.remove(scene_.phases_.size() - 1);
      if (r == kBlockBad && k == 0) return -1;
      break;
    }
    if (r == kBlockEnded || code != 37) {
      k++;
      break;
    }
  }
  // A CHGCAR-type file holds a grid after the atoms (a ".vasp" file may
  // not): when its name or the point counts after the atoms say so and the
  // grid could not be read whole, the file is damaged.
  if (k > 0 && code == kFormatVasp && gridRead == -1 && (NamesAGrid(path_) || GridCountsFollow(s))) {
    if (!gridProblem.empty())
      IO::SetReadProblem("%s", gridProblem.c_str());
    else
      IO::SetReadProblem("Its grid of values is cut short or not readable.");
    return -1;
  }
  if (k == 0) return -1;
  // The older layout names no species in the file itself: what no OUTCAR
  // (or the user, for a collection) named is XX, which the user has to be
  // told, since no element follows from it.
  char names[40] = "XX";
  if (unnamedSpecies_ == 2) std::snprintf(names, sizeof names, "X1 and X2");
  else if (unnamedSpecies_ > 2) std::snprintf(names, sizeof names, "X1 to X%lld%s", std::min(unnamedSpecies_, 9ll), unnamedSpecies_ > 9 ? " and XX" : "");
  if (unnamedAtoms_ > 0)
    IO::Printf("%s: %lld species %s no names (the file has no line of element names, its atom lines and title "
               "name none%s): %lld atom%s named %s.\n",
               path_.c_str(), unnamedSpecies_, unnamedSpecies_ == 1 ? "has" : "have",
               code == kFormatPoscars ? " and none were given" : ", and no OUTCAR beside it names them",
               unnamedAtoms_, unnamedAtoms_ == 1 ? " was" : "s were", names);
  return 0;
}

}  // namespace

int readVASPstream(FILE *file, const std::string &path, Scene &scene) {
  VaspReader reader(path, scene);
  return reader.Run(file);
}

int readVASPfile(const std::string &path, Scene &scene) {
  return ReadFromPath(path, [&](FILE *file) { return readVASPstream(file, path, scene); });
}
