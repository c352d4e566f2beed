// The settings file "NORIX.ini": positional lines, each value at a fixed
// line and place, trusted once the version line names this format.
//
//   1      #NORIX_INI_VER <format>  <program>
//   2-4    Rietveld program, viewer, template paths (whole lines)
//   5      undo depth
//   6      zoom step, 2D window value, stacks factor
//   7      bond length default, start-up bond search
//   8      last export types: data, raster, vector
//   9      main window x, y, width, height
//   10     side-panel width, output-pane height
//   11     side-panel value, window flags, view options
//   12     rotation step, animation step, animation interval, translation
//          step, two 2D window values
//   13-14  output font face (whole line) and size
//   15-32  the 18 dialog layouts
//   33     the OpenGL attribute list, closed by 0
//   34     "<most> <count> // Recent files", then the recent files, oldest first
#include <cstdio>
#include <cstring>

#include "core/document/Document.h"
#include "core/render/GLContext.h"
#include "core/util/AtomicWrite.h"
#include "core/util/IO.h"
#include "core/util/TextFile.h"

namespace {

const char *const kFormatVersion = "3.1.8";
const char *const kProgramVersion = "3.4.5";
const int kFormat[3] = {3, 1, 8};

// A line of the file is read into a buffer of this size.
const int kLineSize = 256;

// Room of the OpenGL attribute list: at most 20 entries and the closing 0.
const int kGLAttribSize = 21;

// The list of a run without a window (the graphical program points
// GLContext::gl_attrib at its own array before the library starts): the line
// read at start-up is written back unchanged.
int libraryAttribs[kGLAttribSize] = {0};

int *AttribList() {
  if (!GLContext::gl_attrib) GLContext::gl_attrib = libraryAttribs;
  return GLContext::gl_attrib;
}

bool CanRead(const std::string &path) {
  FILE *f = std::fopen(path.c_str(), "r");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// True when the first line names this settings format exactly.
bool IsCurrentFormat(const char *line) {
  char word[kLineSize], version[kLineSize];
  if (std::sscanf(line, "%255s %255s", word, version) != 2) return false;
  return std::strstr(word, "#NORIX_INI_VER") && CheckVersion(version, kFormat[0], kFormat[1],
                                                             kFormat[2]) == 0;
}

// Formatted number scanning, which passes over line breaks and blanks; a
// value that does not scan keeps its old value.
void ScanInt(FILE *f, int &v) {
  int x;
  if (std::fscanf(f, "%d", &x) == 1) v = x;
}
void ScanFloat(FILE *f, float &v) {
  float x;
  if (std::fscanf(f, "%f", &x) == 1) v = x;
}
// An unsigned setting: a negative value is not taken.
void ScanCount(FILE *f, unsigned long &v) {
  long x;
  if (std::fscanf(f, "%ld", &x) == 1 && x >= 0) v = static_cast<unsigned long>(x);
}

// Reads the font-face line: blank space and line breaks before it are
// passed over, like those before a number, and the rest of the line is the
// face name.
void ReadFaceLine(FILE *f, std::string &face) {
  int c;
  while ((c = std::getc(f)) != EOF && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
  }
  if (c == EOF) return;
  std::ungetc(c, f);
  get_line(face, f);
}

// A text written on a line of its own must not hold a line break: it would
// shift every value after it. The text is cut at the first one.
std::string OneLine(const std::string &text) { return text.substr(0, text.find_first_of("\r\n")); }

void RepairPaths() {
  DefaultParam &d = defParam;
  if (!CanRead(d.templatePath_)) d.templatePath_ = progvar + "template.ins";
  if (!CanRead(d.kelmorPath_)) d.kelmorPath_.clear();
  if (!d.viewerPath_.empty() && !CanRead(d.viewerPath_))
    d.viewerPath_ = progvar + "Kavander/Kavander.jar";
}

}  // namespace

bool Document::load_default_pref() {
  const std::string path = prefdir + "NORIX.ini";
  FILE *f = std::fopen(path.c_str(), "r");
  if (!f) {
    IO::PrintError("The file (%s) was not opend.\n", "NORIX.ini");
    return false;
  }
  char line[kLineSize];
  get_line(line, sizeof line, f);
  if (!IsCurrentFormat(line)) {
    // Another format (or none): the shipped defaults are read instead, and
    // the next save writes this format.
    std::fclose(f);
    f = std::fopen((progvar + "NORIX_def.ini").c_str(), "r");
    if (!f) {
      IO::PrintError("The file (%s) was not opend.\n", "NORIX_def.ini");
      return false;
    }
    get_line(line, sizeof line, f);
  }
  DefaultParam &d = defParam;
  get_line(d.kelmorPath_, f);
  get_line(d.viewerPath_, f);
  get_line(d.templatePath_, f);

  ScanCount(f, max_history);
  ScanInt(f, d.zoomStep_);
  ScanInt(f, d.sliceWindowValue_);
  ScanInt(f, d.stacksFactor_);
  ScanFloat(f, d.bondLengthDefault_);
  ScanInt(f, d.startupBondSearch_);
  ScanInt(f, d.exportDataType_);
  ScanInt(f, d.rasterType_);
  ScanInt(f, d.vectorType_);
  for (int &v : d.mainWindowRect_) ScanInt(f, v);
  for (int &v : d.mainWindowPanes_) ScanInt(f, v);
  ScanInt(f, d.sidePanelValue_);
  ScanInt(f, d.windowFlags_);
  ScanInt(f, d.viewOptions_);
  ScanFloat(f, d.rotationStep_);
  ScanFloat(f, d.animationStep_);
  ScanInt(f, d.animationInterval_);
  ScanFloat(f, d.translationStep_);
  ScanFloat(f, d.sliceWindowFloats_[1]);
  ScanFloat(f, d.sliceWindowFloats_[0]);

  ReadFaceLine(f, d.fontFace_);
  ScanInt(f, d.fontSize_);
  get_line(line, sizeof line, f);  // the rest of the font-size line

  for (auto &layout : d.dialogLayouts_) {
    get_line(line, sizeof line, f);
    int v[4];
    int n = std::sscanf(line, "%d %d %d %d", &v[0], &v[1], &v[2], &v[3]);
    for (int k = 0; k < n; k++) layout[k] = v[k];
  }

  // The attribute list: at most kGLAttribSize numbers. The last place of the
  // array always stays 0, so the list ends within it.
  get_line(line, sizeof line, f);
  {
    int *gl_attrib = AttribList();
    const char *p = line;
    int k = 0, used = 0, value;
    while (k < kGLAttribSize && std::sscanf(p, "%d%n", &value, &used) == 1) {
      gl_attrib[k++] = value;
      p += used;
    }
    gl_attrib[kGLAttribSize - 1] = 0;
  }

  get_line(line, sizeof line, f);
  long most = 0, count = 0;
  int n = std::sscanf(line, "%ld %ld", &most, &count);
  if (n >= 1 && most >= 0) maxRecentFiles = static_cast<unsigned long>(most);
  if (n < 2) count = 0;
  // The file's list replaces the one in memory; appended in file order, a
  // path listed twice keeps its newer place and only the newest entries
  // within the limit stay.
  recentFiles.clear();
  std::string entry;
  for (long i = 0; i < count && more_lines(f); i++) {
    get_line(entry, f);
    if (!entry.empty()) AppendRecentFiles(entry);
  }
  std::fclose(f);

  RepairPaths();
  d.load_style("style/default.ini");
  return true;
}

bool Document::save_default_pref() {
  AtomicWrite out(prefdir + "NORIX.ini");
  FILE *f = out.file();
  if (!f) return false;
  const DefaultParam &d = defParam;
  std::fprintf(f, "#NORIX_INI_VER %s  %s\n", kFormatVersion, kProgramVersion);
  std::fprintf(f, "%s\n", OneLine(d.kelmorPath_).c_str());
  std::fprintf(f, "%s\n", OneLine(d.viewerPath_).c_str());
  std::fprintf(f, "%s\n", OneLine(d.templatePath_).c_str());
  std::fprintf(f, "%i\n", static_cast<int>(max_history));
  std::fprintf(f, "%i %i %i\n", d.zoomStep_, d.sliceWindowValue_, d.stacksFactor_);
  std::fprintf(f, "%6.3f %i\n", d.bondLengthDefault_, d.startupBondSearch_);
  std::fprintf(f, "%i %i %i\n", d.exportDataType_, d.rasterType_, d.vectorType_);
  std::fprintf(f, "%i %i %i %i\n", d.mainWindowRect_[0], d.mainWindowRect_[1],
               d.mainWindowRect_[2], d.mainWindowRect_[3]);
  std::fprintf(f, "%i %i\n", d.mainWindowPanes_[0], d.mainWindowPanes_[1]);
  std::fprintf(f, "%i %i %i\n", d.sidePanelValue_, d.windowFlags_, d.viewOptions_);
  std::fprintf(f, "%g %g %i %g %g %g\n", d.rotationStep_, d.animationStep_, d.animationInterval_,
               d.translationStep_, d.sliceWindowFloats_[1], d.sliceWindowFloats_[0]);
  std::fprintf(f, "%s\n", OneLine(d.fontFace_).c_str());
  std::fprintf(f, "%i\n", d.fontSize_);
  for (const auto &l : d.dialogLayouts_)
    std::fprintf(f, "%3d %3d %3d %3d\n", l[0], l[1], l[2], l[3]);
  // Up to the first 0, and never past the array's last place.
  const int *gl_attrib = AttribList();
  for (int k = 0; k < kGLAttribSize - 1 && gl_attrib[k] != 0; k++)
    std::fprintf(f, "%3d ", gl_attrib[k]);
  std::fprintf(f, "%3d\n", 0);
  // Paths with a line break cannot stand on one line; they are left out.
  std::vector<const std::string *> recent;
  for (const std::string &p : recentFiles)
    if (!p.empty() && p.find_first_of("\r\n") == std::string::npos) recent.push_back(&p);
  std::fprintf(f, "%d %d // Recent files\n", static_cast<int>(maxRecentFiles),
               static_cast<int>(recent.size()));
  for (const std::string *p : recent) std::fprintf(f, "%s\n", p->c_str());
  if (!out.Commit()) return false;

  defParam.save_style("style/default.ini");
  return true;
}
