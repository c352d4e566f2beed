// Reading the native structure file: the frame, the keyword loop with its
// version gates, the comment and import blocks, and the checks of the whole
// file once it is read. The blocks of a phase, of its objects and of the
// scene are read in NativePhaseBlocks.cpp, NativeObjectBlocks.cpp and
// NativeSceneBlocks.cpp; those of older layouts in NativeOldBlocks.cpp.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "NativeCodes.h"
#include "NativeReader.h"
#include "core/document/NativeFile.h"
#include "core/document/ReadFile.h"
#include "core/model/Crystal.h"
#include "core/model/SpaceGroup.h"
#include "core/scene/Scene.h"
#include "core/scene/VolumeLoad.h"
#include "core/volume/Resample.h"
#include "core/util/IO.h"
#include "core/util/LineNumbers.h"
#include "core/util/NumberWords.h"
#include "core/util/TextFile.h"
#include "core/util/TextSource.h"

namespace {

// Imported grids are refined by at most this factor, and only while the
// refined grid stays below kMaxRefinedPoints points.
const int kMaxResolutionDivisor = 16;
const double kMaxRefinedPoints = 1 << 28;
// Native files may import native files; a chain deeper than this is taken
// for a cycle even when the paths differ.
const size_t kMaxImportDepth = 16;

// The native files being read, outermost first, by their resolved paths;
// and whether an import has led back into one of them.
std::vector<std::string> &FilesBeingRead() {
  static std::vector<std::string> files;
  return files;
}
bool importCycle = false;

std::string ResolvedPath(const std::string &path) {
  char *real = realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string out = real;
  std::free(real);
  return out;
}

// The keywords of the blocks of every layout, current and older: a line
// holding one begins a block.
const char *const kBlockKeywords[] = {
    "<!-- COMMENT --", "TITLE", "CRYSTAL", "MOLECULE", "IMPORT_STRUCTURE", "IMPORT_ORFFE",
    "IMPORT_DENSITY", "IMPORT_TEXTURE", "GROUP", "PSPGR", "SYMOP", "TRANM", "LTRANSL", "LORIENT",
    "LMATRIX", "CELLP", "SHAPE", "STRUC", "THERI", "THERT", "THERM", "BOUND", "SBOND", "HBOND",
    "VECTR", "VECTT", "SITET", "SPLAN", "ATOMT", "SCENE", "POWDW", "DELOB", "PLN2D", "STYLE",
    "LBLAT", "LBLSP", "DLATM", "DLBND", "DLPLY", "ARROW", "LIGHT", "BONDP", "ISURF", "MODEL",
    "RADII", "ATOMS", "BONDS", "POLYS", "ATOMP", "POLYP", "HKLPP", "UCOLP", "BKGRC", "PROJT",
    "COMPS", "DPTHQ", "ATOMM", "BONDM", "POLYM", "HKLPM", "SURFM"};

std::string AbsoluteFilePath(const std::string &path) {
  std::string out = ResolvedPath(path);
  if (IO::IsAbsolutePath(out)) return out;
  char buf[4096];
  if (getcwd(buf, sizeof buf)) out = std::string(buf) + "/" + out;
  return out;
}

}  // namespace

NativeReader::NativeReader(FILE *file, Scene &scene, const std::string &path)
    : f_(file), scene_(scene), path_(path), version_{0, 0, 0}, current_(nullptr),
      known_(false), failed_(false) {}

int NativeReader::Version(int major, int minor, int patch) const {
  const int w[3] = {major, minor, patch};
  for (int i = 0; i < 3; i++) {
    if (version_[i] > w[i]) return 1;
    if (version_[i] < w[i]) return -1;
  }
  return 0;
}

Crystal *NativeReader::AddPhase() {
  current_ = new Crystal(3);
  scene_.phases_.add(current_);
  return current_;
}

Crystal &NativeReader::Current() { return current_ ? *current_ : *AddPhase(); }

unsigned long NativeReader::CurrentIndex() {
  // The current phase is the one added last: the search from the end finds
  // it at once (the section readers ask for every line they read).
  Crystal *c = &Current();
  for (unsigned long i = scene_.phases_.size(); i-- > 0;)
    if (scene_.phases_[i] == c) return i;
  return 0;
}

bool NativeReader::NextLine(char *line) {
  line[0] = '\0';
  if (!more_lines(f_)) {
    endedInside_ = true;
    return false;
  }
  get_line(line, kLineSize, f_);
  return true;
}

std::string NativeReader::ReadPathLine() {
  std::string path;
  if (!more_lines(f_))
    endedInside_ = true;
  else if (Before(2, 90, 0))
    get_line_mb(path, f_);
  else
    get_line(path, f_);
  if (!path.empty()) IO::toAbsolutePath(path, path_);
  return path;
}

long NativeReader::LastLine() const { return LastLineNumber(f_); }

long NativeReader::LineEndingAt(long end) const { return end < 0 ? 0 : LineNumberAt(f_, end); }

// ---------------------------------------------------------------- numbers

bool NativeReader::Numbers(const char *line, const char *kinds, const char *what, bool ofPhase) {
  std::string bad;
  if (WordsAreNumbers(line, kinds, &bad)) return true;
  // (a number refused is one where a whole number belongs)
  NotAValue(LastLine(), bad, IsNumberWord(bad), what, ofPhase);
  return false;
}

bool NativeReader::RowWords(const char *line, int most, const char *what, const std::string &row,
                            bool ofPhase) {
  const int words = static_cast<int>(CountLineWords(line));
  if (words <= most) return true;
  char phase[48] = "";
  if (ofPhase) std::snprintf(phase, sizeof phase, " of phase %lu", CurrentIndex() + 1);
  IO::SetLineProblem(LastLine(), "in %s%s, %s holds %d words where its layout has at most %d: a "
                     "name in it holds a blank, or the row is damaged.", what, phase, row.c_str(),
                     words, most);
  failed_ = true;
  return false;
}

bool NativeReader::RowWordCount(const char *line, int least, int most, const char *what, const std::string &row,
                                bool ofPhase) {
  const int words = static_cast<int>(CountLineWords(line));
  if (words < least) {
    char phase[48] = "";
    if (ofPhase) std::snprintf(phase, sizeof phase, " of phase %lu", CurrentIndex() + 1);
    IO::SetLineProblem(LastLine(), "in %s%s, %s holds %d words where its layout has %d: the row is cut short or "
                       "damaged.", what, phase, row.c_str(), words, least);
    failed_ = true;
    return false;
  }
  return RowWords(line, most, what, row, ofPhase);
}

void NativeReader::NotAValue(long lineNumber, const std::string &word, bool whole,
                             const char *what, bool ofPhase) {
  char phase[48] = "";
  if (ofPhase) std::snprintf(phase, sizeof phase, " of phase %lu", CurrentIndex() + 1);
  IO::SetLineProblem(lineNumber, "in %s%s, \"%s\" stands where a %snumber belongs.", what, phase,
                     word.substr(0, 40).c_str(), whole ? "whole " : "");
  failed_ = true;
}

bool NativeReader::StreamWord(std::string &word, long &at) {
  int c;
  do c = std::fgetc(f_);
  while (c != EOF && std::isspace(c));
  if (c == EOF) {
    endedInside_ = true;
    return false;
  }
  std::ungetc(c, f_);
  at = std::ftell(f_);
  word.clear();
  while ((c = std::fgetc(f_)) != EOF && !std::isspace(c) && word.size() < 400)
    word += static_cast<char>(c);
  if (c != EOF) std::ungetc(c, f_);
  return true;
}

void NativeReader::StreamRefused(const std::string &word, long at, bool whole, const char *what,
                                 bool ofPhase) {
  // The keyword line of the next block: this one lacks its last values.
  if (at >= 0) std::fseek(f_, at, SEEK_SET);
  char rest[kLineSize];
  get_line(rest, kLineSize, f_);
  if (at >= 0 && NativeBlockKeyword(rest)) {
    std::fseek(f_, at, SEEK_SET);
    return;
  }
  // (a byte of the word: its line is the one that holds it)
  NotAValue(LineEndingAt(at + 1), word, whole, what, ofPhase);
}

bool NativeReader::CheckEnd() {
  // Every block of every layout was written whole: one whose lines or
  // values the end of the file cuts off is a file cut there.
  if (endedInside_) {
    std::string last = "a block";
    if (lastSectionPhase_ > 0)
      IO::Sprintf(last, "the %s section of phase %lu", lastSection_.c_str(), lastSectionPhase_);
    else if (!lastSection_.empty())
      IO::Sprintf(last, "the %s section", lastSection_.c_str());
    IO::SetLineProblem(LastLine(), "the file ends inside %s, before all its lines: the file is "
                       "cut there.", last.c_str());
    return false;
  }
  // From 2.9.0 on every file ends with the STYLE block: its reader reads to
  // the end of the file, so nothing could follow it. The block of the
  // layouts from 2.90.0 on is the one the writer of this layout writes, and
  // is written whole: it ends with the lattice-plane material (HKLPM). (The
  // older forms gated below 2.90.0 and 3.1.8 touch other blocks: the style
  // lines of files before 2.9.0, and the isosurface levels, which stood
  // outside the style before 3.1.8.) The style of the layouts before 2.90.0
  // is not read: of such a file its keyword line is required, and the
  // materials that end it, each whole. Files of
  // layouts before 2.9.0 have no fixed end (their style lines stand among
  // the other blocks), and those of newer layouts are read as far as they
  // are known.
  const int *newest = native::kFormatVersion;
  const int version = Version(newest[0], newest[1], newest[2]);
  if (version > 0 || Before(2, 9, 0)) return LastLineWhole();
  if (Before(2, 90, 0) && styleLine_) return OldStyleWhole() && LastLineWhole();
  if (styleRead_ && meshReach_.whole) return LastLineWhole();
  if (styleRead_ && meshReach_.lastKey && std::strcmp(meshReach_.lastKey, "HKLPM") == 0) {
    IO::SetLineProblem(LastLine(), "the file ends inside the last lines of the display style "
                       "(STYLE), the lattice-plane material (HKLPM), which end every file of its "
                       "version: the file is cut there.");
    return false;
  }
  if (styleRead_) {
    IO::SetLineProblem(LastLine(), "the file ends inside the display style (STYLE), after its %s "
                       "lines, before the lattice-plane material (HKLPM) that ends every file of "
                       "its version: the file is cut there.",
                       meshReach_.lastKey ? meshReach_.lastKey : "STYLE");
    return false;
  }
  std::string last;
  if (lastSection_.empty())
    last = "the version line";
  else if (lastSectionPhase_ > 0)
    IO::Sprintf(last, "the %s section of phase %lu", lastSection_.c_str(), lastSectionPhase_);
  else
    IO::Sprintf(last, "the %s section", lastSection_.c_str());
  IO::SetLineProblem(LastLine(), "the file ends inside or after %s, before the display style "
                     "(STYLE) that ends every file of its version: the file is cut there.",
                     last.c_str());
  return false;
}

bool NativeReader::LastLineWhole() {
  // The writers of every layout, those of the files without a version line
  // too, end every line with its line break: a file whose last line lacks
  // it is cut inside that line.
  if (EndsWithLineBreak()) return true;
  IO::SetLineProblem(LastLine(), "the file ends inside this line, before its line break: the file "
                     "is cut there.");
  return false;
}

bool NativeReader::EndsWithLineBreak() const {
  const long back = std::ftell(f_);
  if (back < 0) return true;
  // An empty file has no line to cut.
  bool ended = true;
  if (std::fseek(f_, 0, SEEK_END) == 0 && std::ftell(f_) > 0 && std::fseek(f_, -1, SEEK_END) == 0) {
    const int c = std::fgetc(f_);
    ended = c == '\n' || c == '\r';
  }
  std::clearerr(f_);
  std::fseek(f_, back, SEEK_SET);
  return ended;
}

const char *NativeBlockKeyword(const char *line) {
  for (const char *key : kBlockKeywords)
    if (std::strstr(line, key)) return key;
  return nullptr;
}

namespace {

const char *const kStateLists[] = {"LBLAT", "LBLSP", "DLATM", "DLBND", "DLPLY"};

}  // namespace

const char *NativeReader::StateListKeyword(const char *line) const {
  for (const char *key : kStateLists)
    if (Has(line, key)) return key;
  return nullptr;
}

void NativeReader::CheckStateList(const char *key) {
  // The lists are applied once the scene is built; here only their numbers
  // are checked, so that a damaged list refuses the file.
  std::string what;
  IO::Sprintf(what, "the list %s", key);
  long v;
  while (StreamValue(v, what.c_str()) && v >= 0) {
  }
}

// ---------------------------------------------------------------- comment and imports

void NativeReader::ReadComment() {
  std::string line;
  const long start = std::ftell(f_);
  while (more_lines(f_)) {
    fgets(line, f_);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.find("-- END COMMENT -->") != std::string::npos) return;
    scene_.comment_ += line;
    scene_.comment_ += "\n";
  }
  // Without its end mark the comment would take in the rest of the file.
  IO::SetLineProblem(LastLine(), "the file ends inside the comment, begun at line %ld, before its end mark "
                     "(-- END COMMENT -->).", LineEndingAt(start));
  failed_ = true;
}

void NativeReader::ReadImportStructure() {
  Crystal &phase = Current();
  std::string path = ReadPathLine();
  if (path.empty()) return;
  std::string name;
  IO::getFileName(path, name);
  const int code = check_format(name.c_str());
  Scene *temp = new Scene(1);
  temp->AddRef();
  // What goes wrong in the imported file is no problem of this one: the read
  // problem is kept as it was before the import.
  const std::string problem = IO::ReadProblem();
  const int result = readdata(code, path, 0, *temp);
  IO::ClearReadProblem();
  if (!problem.empty()) IO::SetReadProblem("%s", problem.c_str());
  if (importCycle) {
    IO::SetLineProblem(LastLine(), "the imported file %s leads back to a file being read.",
                       path.c_str());
    failed_ = true;
  } else if (result != -1 && !temp->phases_.empty()) {
    if (phase.CopyStructure(*temp->phases_[0], false)) phase.importPath_ = path;
  }
  Object::Release(temp);
}

void NativeReader::ReadImports(const char *keywordLine, bool texture) {
  Crystal &phase = Current();
  const unsigned long index = CurrentIndex();
  if (!texture && !Numbers(keywordLine, "wn", "the imported grids (IMPORT_DENSITY)")) return;
  int divisor = 0;
  if (!texture && Row(keywordLine, "the imported grids (IMPORT_DENSITY)", true, native::AnyWord(),
                      divisor) == 2 &&
      divisor > 1)
    phase.densityResolution_ = divisor;
  if (failed_) return;
  std::string line;
  // An entry that cannot be read stays in the phase's list, in its place:
  // saved again, the document still names its files. After one that reads
  // as no grid of this phase (-1) the list is not read on, since the entries
  // after it combine with the grids before it; they stay listed too.
  std::vector<std::string> &list = texture ? phase.textureImports_ : phase.densityImports_;
  bool stopped = false;
  while (more_lines(f_)) {
    if (Before(2, 90, 0))
      get_line_mb(line, f_);
    else
      get_line(line, f_);
    if (line.size() < 2) break;
    // A line without a blank is a bare path with no prefix word.
    const size_t blank = line.find(' ');
    std::string prefix = blank == std::string::npos ? std::string() : line.substr(0, blank);
    std::string path = blank == std::string::npos ? line : line.substr(blank + 1);
    const int code = check_format(path.c_str());
    IO::toAbsolutePath(path, path_);
    const std::string request = prefix.empty() ? path : prefix + " " + path;
    if (stopped) {
      list.push_back(request);
      continue;
    }
    const int result = texture ? read_texture_data(code, request, scene_, index)
                               : read_density_data(code, request, scene_, index, false);
    if (result != 0) {
      IO::Printf("The %s file %s of phase %lu could not be read; the phase keeps it in its list.\n",
                 texture ? "texture" : "grid", path.c_str(), index + 1);
      list.push_back(request);
    }
    if (result == -1) stopped = true;
  }
  // The refinement of the grid is bounded: a divisor from the file must not
  // ask for a grid that cannot be held.
  int &d = phase.densityResolution_;
  if (d > kMaxResolutionDivisor) d = kMaxResolutionDivisor;
  const VolData *grid = phase.volData_.get();
  while (d > 1 && grid) {
    double points = 1.0;
    for (int k = 0; k < 3; k++) points *= static_cast<double>(grid->n_[k]) * d + 1.0;
    if (points <= kMaxRefinedPoints) break;
    d--;
  }
  if (divisor > d && !texture)
    IO::Printf("The grid refinement %d of the file is reduced to %d.\n", divisor, d);
}

// ---------------------------------------------------------------- the loop

int NativeReader::ReadBlocks() {
  char line[kLineSize];
  const bool oldStyle = Before(2, 90, 0) && !Before(2, 9, 0);
  while (!failed_ && more_lines(f_)) {
    get_line(line, kLineSize, f_);
    if (oldStyle && styleLine_) TrackOldStyleLine(line);
    // Gated keywords of older layouts first.
    if (Before(1, 0, 0) && Has(line, "BOUND")) { known_ = true; ReadOldBound(); continue; }
    if (Before(2, 90, 0)) {
      if (Has(line, "SPLAN")) { known_ = true; ReadOldPlanes(); continue; }
      if (Has(line, "ARROW")) { known_ = true; ReadOldArrows(false); continue; }
      if (Has(line, "LIGHT")) { known_ = true; ReadOldLight(line); continue; }
    }
    if (Before(2, 10, 0) && Has(line, "SBOND")) {
      known_ = true;
      ReadBondSpecs(BondSpec::LineForm::BEFORE_2_10);
      continue;
    }
    if (Before(2, 9, 0) && ReadOldStyleLine(line)) { known_ = true; continue; }
    if (Before(3, 1, 8) && Has(line, "ISURF")) { known_ = true; ReadOldIsoLevels(); continue; }
    if (Before(3, 1, 9) && Has(line, "ARROW")) { known_ = true; ReadOldArrows(true); continue; }

    const bool current = !Before(2, 90, 0);
    bool hit = true;
    // For the message of a file cut short: the last section begun.
    if (const char *key = NativeBlockKeyword(line)) {
      lastSection_ = key;
      lastSectionPhase_ = current_ ? CurrentIndex() + 1 : 0;
      if (std::strcmp(key, "CRYSTAL") == 0 || std::strcmp(key, "MOLECULE") == 0)
        lastSectionPhase_ = scene_.phases_.size() + 1;
      // The blocks of the scene belong to no phase.
      for (const char *scene : {"<!-- COMMENT --", "ATOMT", "SCENE", "HBOND", "POWDW"})
        if (std::strcmp(key, scene) == 0) lastSectionPhase_ = 0;
    }
    if (Has(line, "<!-- COMMENT --")) ReadComment();
    else if (Has(line, "TITLE")) {
      if (more_lines(f_)) get_line(Current().title_, f_);
      else endedInside_ = true;
    }
    else if (Has(line, "CRYSTAL")) {
      AddPhase();
      if (Has(line, "MAGNETIC_CRYSTAL")) current_->cell_.setMagnetic(true);
    }
    else if (Has(line, "MOLECULE")) { AddPhase(); current_->cell_.latticeId_ = -1; }
    else if (Has(line, "IMPORT_STRUCTURE")) ReadImportStructure();
    else if (Has(line, "IMPORT_ORFFE")) Current().orffePath_ = ReadPathLine();
    else if (Has(line, "IMPORT_DENSITY")) ReadImports(line, false);
    else if (Has(line, "IMPORT_TEXTURE")) ReadImports(line, true);
    else if (Has(line, "GROUP")) ReadGroup();
    else if (Has(line, "PSPGR")) ReadParentGroup();
    else if (Has(line, "SYMOP")) ReadSymop();
    else if (Has(line, "TRANM")) ReadTranm(line);
    else if (Has(line, "LTRANSL")) ReadLayerTranslation();
    else if (Has(line, "LORIENT")) ReadLayerOrientation();
    else if (Has(line, "LMATRIX")) ReadLayerMatrix();
    else if (Has(line, "CELLP")) ReadCellParam();
    else if (Has(line, "SHAPE")) ReadShape();
    else if (Has(line, "STRUC")) { if (ReadSites() < 0) return -1; }
    else if (Has(line, "THERI")) ReadIsotropic(line);
    else if (Has(line, "THERT")) {
      if (Numbers(line, "wn", "the kind of the anisotropic values (THERT)"))
        Row(line, "the kind of the anisotropic values (THERT)", true, native::AnyWord(),
            Current().anisoKind_);
    }
    else if (Has(line, "THERM")) ReadAnisotropic();
    else if (Has(line, "BOUND")) ReadBound();
    else if (Has(line, "SBOND")) ReadBondSpecs(BondSpec::LineForm::CURRENT);
    else if (Has(line, "HBOND")) {
      if (Numbers(line, "wnn", "the hydrogen-bond values (HBOND)", false))
        Row(line, "the hydrogen-bond values (HBOND)", false, native::AnyWord(),
            scene_.style_.hbondFirst_, scene_.style_.hbondSecond_);
    }
    else if (Has(line, "VECTR")) ReadVectors();
    else if (Has(line, "VECTT")) ReadVectorLooks();
    else if (current && Has(line, "SITET")) ReadSiteLooks();
    else if (Has(line, "SPLAN")) ReadLatticePlanes();
    else if (current && Has(line, "ATOMT")) ReadAtomTypes();
    else if (Has(line, "SCENE")) ReadView();
    else if (Has(line, "POWDW")) ReadPowderWavelengths(line);
    else if (Has(line, "DELOB")) {
      // Three counted lists, each a count line and a line of numbers,
      // applied once the scene is built; here their numbers are checked.
      char list[kLineSize];
      for (int k = 0; k < 6 && !failed_ && NextLine(list); k++)
        Numbers(list, "*", "the hidden objects (DELOB)");
    }
    else if (Has(line, "PLN2D")) ReadSections();
    else if (const char *list = StateListKeyword(line)) CheckStateList(list);
    else if (current && Has(line, "STYLE")) ReadStyle();
    else if (Has(line, "STYLE")) {
      // Files of these layouts end with a style of an older form, which is
      // not read; its keyword line says the file goes on to its end.
      styleLine_ = true;
      hit = false;
    }
    else hit = false;
    if (hit) known_ = true;
  }
  return failed_ ? -1 : 0;
}

namespace {

// Lines of the blocks that stand before the style: met inside it, they are
// blocks moved or repeated after it (a second STYLE among them). The
// radii line of the oldest layouts' style is none of them.
bool LineOfEarlierBlock(const char *line) {
  const char *key = NativeBlockKeyword(line);
  return key && std::strcmp(key, "RADII") != 0;
}

}  // namespace

void NativeReader::ReadStyle() {
  styleRead_ = true;
  styleLine_ = true;
  const long start = std::ftell(f_);
  // The style of a newer layout may hold steps and lines this reader does
  // not know: it is read as far as it is known.
  const int *newest = native::kFormatVersion;
  const bool known = Version(newest[0], newest[1], newest[2]) <= 0;
  meshReach_.wholeSteps = known;
  meshReach_.otherBlock = known ? LineOfEarlierBlock : nullptr;
  scene_.style_.read_style(f_, &meshReach_);
  const XStyle::MeshReach &r = meshReach_;
  if (r.notNumber >= 0) {
    IO::SetLineProblem(LineEndingAt(r.notNumber + 1),
                       "in the display style (STYLE), at its %s line, \"%s\" stands "
                       "where a number belongs.",
                       r.notNumberKey, r.notNumberWord);
    failed_ = true;
  } else if (r.levelsCut >= 0) {
    IO::SetLineProblem(LineEndingAt(r.levelsCut),
                       "the isosurface levels (ISURF) of the style, begun at this line, stop before their "
                       "closing line: the file is cut or damaged there.");
    failed_ = true;
  } else if (r.stepCut >= 0) {
    IO::SetLineProblem(LineEndingAt(r.stepCut + 1),
                       "in the display style (STYLE), the %s lines stop before all their values: "
                       "the file is cut or damaged there.",
                       r.stepCutKey);
    failed_ = true;
  } else if (r.otherBlockAt >= 0) {
    // (the line's own text: the keyword is found anywhere in it)
    char text[kLineSize] = "";
    const long back = std::ftell(f_);
    if (std::fseek(f_, r.otherBlockAt, SEEK_SET) == 0) get_line(text, kLineSize, f_);
    if (back >= 0) std::fseek(f_, back, SEEK_SET);
    const char *key = NativeBlockKeyword(text);
    if (key && std::strcmp(key, "STYLE") == 0)
      IO::SetLineProblem(LineEndingAt(r.otherBlockAt + 1),
                         "a second display style (STYLE) begins here, inside the one begun at "
                         "line %ld, which runs to the end of the file.",
                         LineEndingAt(start));
    else
      IO::SetLineProblem(LineEndingAt(r.otherBlockAt + 1),
                         "the block %s stands inside the display style (STYLE) begun at line %ld, "
                         "which runs to the end of the file: the file is damaged there.",
                         key ? key : "?", LineEndingAt(start));
    failed_ = true;
  }
}

int NativeReader::CheckWholeFile() {
  // Text in which no block of the format was found is not a native file,
  // and a file without any phase gives nothing to show. No writer wrote
  // either: the writer of this layout saves no document without a phase,
  // and those before 2.9.0 wrote their phase's blocks without a phase line.
  if (!known_) {
    if (hasVersionLine_)
      IO::SetLineProblem(LastLine(), "the file holds no block after its version line: it is cut "
                         "or damaged.");
    return -1;
  }
  if (scene_.phases_.empty()) {
    IO::SetLineProblem(LastLine(), "the file holds no phase (no CRYSTAL or MOLECULE block): it "
                       "is cut or damaged.");
    return -1;
  }
  if (const char *count = scene_.style_.MeshCountBeyondReach()) {
    const long line = count == meshReach_.said ? LineEndingAt(meshReach_.end) : 0;
    if (line > 0)
      IO::SetLineProblem(line, "the style asks for more than %d %s.",
                         XStyle::kMostMeshDivisions, count);
    else
      IO::SetReadProblem("Its style asks for more than %d %s.", XStyle::kMostMeshDivisions, count);
    return -1;
  }

  for (unsigned long i = 0; i < scene_.phases_.size(); i++) {
    UnitCell &cell = scene_.phases_[i]->cell_;
    if (cell.latticeId_ <= 0) continue;
    if (std::strstr(cell.spgName_, "Custom")) {
      cell.latticeId_ = 0;
    } else if (!UnitCell::tableSetting(cell.spgNumber_, cell.setting_)) {
      // The group is taken from the tables by its number and setting: a
      // pair the tables do not hold would leave the phase with the
      // operators of the file and a name that belongs to none of them.
      const auto group = groupEnds_.find(scene_.phases_[i]);
      const long line = group == groupEnds_.end() ? 0 : LineEndingAt(group->second);
      // Without a known line the message starts a sentence of its own.
      IO::SetLineProblem(line, "phase %lu names space group %d in setting %d, which the "
                         "tables do not hold.",
                         i + 1, cell.spgNumber_, cell.setting_);
      return -1;
    } else {
      cell.setSpgNumber(cell.spgNumber_, cell.setting_);
    }
  }
  return 0;
}

// ---------------------------------------------------------------- entry

namespace {

// Before a read: false (with the message) when the file at `path` is one
// being read already or the chain of imports is too deep; else the scene's
// phases are emptied for the file's own.
bool StartRead(const std::string &path, Scene &scene) {
  const std::string resolved = ResolvedPath(path);
  for (const std::string &p : FilesBeingRead())
    if (p == resolved) importCycle = true;
  if (FilesBeingRead().size() >= kMaxImportDepth) importCycle = true;
  if (importCycle) {
    IO::PrintError("The file imports itself:\n%s\n", path.c_str());
    return false;
  }
  scene.phases_.clear();
  return true;
}

// A version word, "major.minor.patch" (numbers left out at its end count as
// 0): false for anything else.
bool ReadVersionWord(const char *word, int version[3]) {
  int v[3] = {0, 0, 0};
  const char *p = word;
  for (int k = 0; k < 3; k++) {
    int digits = 0;
    long n = 0;
    for (; *p >= '0' && *p <= '9'; p++, digits++)
      if (digits < 9) n = 10 * n + (*p - '0');
    if (digits == 0 || digits > 9) return false;
    v[k] = static_cast<int>(n);
    if (*p == '\0') break;
    if (*p != '.' || k == 2) return false;
    p++;
  }
  for (int k = 0; k < 3; k++) version[k] = v[k];
  return true;
}

// The read after StartRead, from where the stream stands.
int ReadStarted(FILE *f, Scene &scene, const std::string &path) {
  std::vector<std::string> &reading = FilesBeingRead();
  const std::string resolved = ResolvedPath(path);
  const long start = std::ftell(f);

  NativeReader reader(f, scene, AbsoluteFilePath(path));
  char line[kLineSize] = "";
  get_line(line, kLineSize, f);
  const char *key = std::strstr(line, "#NORIX_FORMAT_VERSION");
  if (key) {
    reader.hasVersionLine_ = true;
    char word[20] = "";
    if (std::strlen(line) > 21) std::sscanf(line + 21, "%19s", word);
    // A version line without its version is a file cut or damaged there:
    // read as a file older than every layout, it would be taken for one of
    // the oldest, which may end anywhere.
    if (!ReadVersionWord(word, reader.version_)) {
      IO::SetLineProblem(1, "the version line names no version of the format (\"%s\"): the file "
                         "is cut or damaged there.", word);
      return -1;
    }
  } else {
    // Without a version line the first line is read again as a block line.
    std::fseek(f, start < 0 ? 0 : start, SEEK_SET);
  }
  const int *newest = native::kFormatVersion;
  if (reader.Version(newest[0], newest[1], newest[2]) > 0)
    IO::PrintDialog(IO::DLG_OK | IO::DLG_ICON_INFORMATION, "Warning!",
                    "This file was created by newer version of NORIX.\n\nIt contains some "
                    "incompatible entries that are not supported by NORIX 3.4.8.\nPlease update to "
                    "the latest version.\n\n");
  if (reader.Before(2, 9, 0)) reader.AddPhase();

  reading.push_back(resolved);
  int result = reader.ReadBlocks();
  reading.pop_back();
  reader.OrderSections();
  if (reading.empty()) importCycle = false;
  // The checks name the lines of what they refuse: the file stays open for
  // them.
  if (result == 0) result = reader.CheckWholeFile();
  if (result == 0 && !reader.CheckEnd()) result = -1;
  if (result < 0) return -1;
  reader.ReportMissingAtomTypes();
  // The grids were read as their files hold them; the refinement the file
  // names is made once both grids of each phase are there. One that cannot
  // be made is reported and leaves the factor at 1, which is what the grid
  // then is.
  for (unsigned long i = 0; i < scene.phases_.size(); i++) {
    Crystal &phase = *scene.phases_[i];
    const int divisor = phase.densityResolution_;
    if (divisor <= 1) continue;
    phase.densityResolution_ = 1;
    Change_Resolution(phase, 1, divisor, 0);
  }
  if (reader.Before(2, 10, 0)) {
    scene.UpdateBondsProperties(scene.style_);
    for (unsigned long i = 0; i < scene.phases_.size(); i++)
      UpgradeBondSpecs(scene.phases_[i]->bondSpecs_);
  }
  return 0;
}

}  // namespace

int readNativeFile(const std::string &path, Scene &scene) {
  // An import that leads back is refused before its file is opened.
  if (!StartRead(path, scene)) return -1;
  int error = 0;
  FileHandle f = OpenSourceFile(path, error);
  if (!f) return IO::FileExists(path.c_str()) ? -3 : -4;
  return ReadStarted(f.get(), scene, path);
}

int readNativeStream(FILE *file, Scene &scene, const std::string &path) {
  if (!StartRead(path, scene)) return -1;
  return ReadStarted(file, scene, path);
}
