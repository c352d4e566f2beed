#include "core/util/NumberWords.h"
#include "core/formats/KelmorRead.h"

#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/formats/CifRead.h"
#include "core/formats/ElementFromLabel.h"
#include "core/formats/ShelxRead.h"
#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/scene/FileFormat.h"
#include "core/scene/Scene.h"
#include "core/scene/VolumeLoad.h"
#include "core/util/IO.h"
#include "core/util/FileHandle.h"
#include "core/util/TextFile.h"
#include "core/util/TextSource.h"

namespace {

// The first word of a line is looked at in a buffer of this size.
const int kLineSize = 150;
// A site gives 5 values (occupancy, x, y, z, B) or 10 (occupancy, x, y, z
// and six beta values).
const int kMaxSiteValues = 10;
// Separators of the words of cell and site records.
const char kSeparators[] = " /,\t\n";

// The lines of the file, each whole: a record of long numbers is not cut.
void ReadLines(FILE *f, std::vector<std::string> &lines) {
  std::string line;
  while (more_lines(f)) {
    get_line(line, f);
    lines.push_back(line);
  }
}

// The input is written by hand or by the export of this program, with
// decimal numbers (an exponent is "e" or "E"; "1D-1" is no number here).
const NumberForm kForm = NumberForm::kDecimal;

// Whether a word of a site record is its refinement flags: two or more
// digits and nothing else, one flag for each value ("00000" after the five
// values of an isotropic site, "0000000000" after the ten of an
// anisotropic one). A value is a number in any form, written as a plain
// integer only where it is a single digit ("1" for a full occupancy, "0"
// for a coordinate); "10" stands for ten as "10.0".
bool IsFlagsWord(const std::string &word) {
  if (word.size() < 2) return false;
  for (char c : word)
    if (c < '0' || c > '9') return false;
  return true;
}

// The first phase (added when the list is empty), with the displacement
// kinds of these files.
Crystal &FirstPhase(Scene &scene) {
  if (scene.phases_.empty()) scene.phases_.add(new Crystal(3));
  Crystal &phase = *scene.phases_[0];
  phase.isoIsB_ = 1;
  phase.anisoKind_ = 1;
  return phase;
}

// True when a line's first word is "TITL" or "ZERR": a SHELX file.
bool HasShelxCard(FILE *f) {
  char buf[kLineSize];
  while (more_lines(f)) {
    get_line(buf, sizeof buf, f);
    char word[kLineSize];
    if (std::sscanf(buf, "%149s", word) == 1 && (std::strcmp(word, "TITL") == 0 || std::strcmp(word, "ZERR") == 0))
      return true;
  }
  return false;
}

bool IsComment(const std::string &line) {
  const size_t p = line.find_first_not_of(" \t");
  return p != std::string::npos && line[p] == '#';
}

bool HasCell(const std::string &line) {
  return line.find("CELQ") != std::string::npos || line.find("CELLQ") != std::string::npos;
}

std::vector<std::string> Words(const std::string &line) {
  std::vector<std::string> words;
  size_t p = 0;
  while (true) {
    p = line.find_first_not_of(kSeparators, p);
    if (p == std::string::npos) break;
    const size_t e = line.find_first_of(kSeparators, p);
    words.push_back(line.substr(p, e == std::string::npos ? std::string::npos : e - p));
    if (e == std::string::npos) break;
    p = e;
  }
  return words;
}

void Box(const char *message, int width) {
  const std::string bar(static_cast<size_t>(width), '!');
  IO::Printf("\n%s\n", bar.c_str());
  IO::Printf("Warning!\n");
  IO::Printf("%s", message);
  IO::Printf("%s\n", bar.c_str());
}

void Positions(const std::vector<std::string> &lines, int positions[5], int &siteLines) {
  const int n = static_cast<int>(lines.size());
  int name = n, group = n, cell = n;
  for (int i = 0; i < n; i++) {
    const std::string &l = lines[i];
    if (IsComment(l)) continue;
    if (name == n && l.find("PHNAME") != std::string::npos) name = i;
    if (group == n && l.find("VNS") != std::string::npos) group = i;
    if (cell == n && HasCell(l)) cell = i;
  }
  int end = n;
  for (int i = cell + 1; i < n; i++)
    if (!IsComment(lines[i]) && (HasCell(lines[i]) || lines[i].find('}') != std::string::npos)) {
      end = i;
      break;
    }
  int first = n, count = 0;
  for (int i = cell + 1; i < end; i++)
    if (!IsComment(lines[i]) && lines[i].find('/') != std::string::npos) {
      if (count++ == 0) first = i;
    }
  positions[KELMOR_PHASE_NAME] = name;
  positions[KELMOR_SPACE_GROUP] = group;
  positions[KELMOR_CELL] = cell;
  positions[KELMOR_END] = end;
  positions[KELMOR_FIRST_SITE] = first;
  siteLines = count;
}

// The phase name of a PHNAME line: in single quotes, or after the "=" and
// the blanks or tabs that follow it, up to a ":".
bool PhaseName(const std::string &line, std::string &title) {
  size_t start;
  const size_t q = line.find('\'');
  if (q != std::string::npos) {
    start = q + 1;
  } else {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    start = eq + 1;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) start++;
  }
  std::string t = line.substr(start);
  const size_t q2 = t.find('\'');
  if (q2 != std::string::npos && q2 > 0) {
    t.resize(q2);
  } else {
    const size_t colon = t.find(':');
    if (colon != std::string::npos) t.resize(colon);
  }
  title = t;
  return true;
}

// A decimal integer at p; false when there is none.
bool ReadInt(const char *&p, long &v) {
  const char *q = p;
  while (*q == ' ' || *q == '\t' || *q == '\r' || *q == '\n') q++;
  size_t n = (*q == '+' || *q == '-') ? 1 : 0;
  while (q[n] >= '0' && q[n] <= '9') n++;
  if (!ReadIntegerWord(q, n, v)) return false;
  p = q + n;
  return true;
}

// Stores one site's values; false when their number fits neither form,
// naming the site's first line (`line`, from 1) and what it lacks. (A value
// no number has named its own line already: the first problem is kept.)
bool StoreSite(XSite &site, const std::vector<float> &v, bool overflow, long line) {
  if (overflow || (v.size() != 5 && v.size() != static_cast<size_t>(kMaxSiteValues))) {
    if (v.size() >= static_cast<size_t>(kMaxSiteValues))
      IO::SetLineProblem(line, "the site \"%.40s\" has more than %d values.", site.label_, kMaxSiteValues);
    else
      IO::SetLineProblem(line, "the site \"%.40s\" has %lu values before its refinement flags, not 5 (occupancy, "
                         "x, y, z, B) or %d (occupancy, x, y, z and six beta values).",
                         site.label_, static_cast<unsigned long>(v.size()), kMaxSiteValues);
    return false;
  }
  site.occupancy_ = v[0];
  for (int k = 0; k < 3; k++) site.xyz_[k] = v[1 + k];
  if (v.size() == 5) {
    site.isoDisp_ = v[4];
  } else {
    // beta11, beta22, beta33, beta12, beta13, beta23: the site's own order.
    for (int k = 0; k < 6; k++) site.aniso_[k] = v[4 + k];
  }
  return true;
}

int ReadStructure(Crystal &phase, const std::vector<std::string> &lines,
                  const int pos[5]) {
  const int n = static_cast<int>(lines.size());
  UnitCell &cell = phase.cell_;

  if (pos[KELMOR_PHASE_NAME] < n) {
    std::string title;
    if (PhaseName(lines[pos[KELMOR_PHASE_NAME]], title)) phase.title_ = title;
  }

  // Space group: 'A-number-setting' (volume A of the International Tables).
  const std::string group = pos[KELMOR_SPACE_GROUP] < n ? lines[pos[KELMOR_SPACE_GROUP]] : "";
  const size_t a = group.find("'A-");
  if (a == std::string::npos) {
    Box("Change the space group volume name from <I> to <A>.\n", 52);
    return -1;
  }
  const char *p = group.c_str() + a + 3;
  long number, setting = cell.setting_;
  if (!ReadInt(p, number)) return -1;
  if (*p) {
    const char *q = p + 1;
    long s;
    if (ReadInt(q, s)) setting = s;
  }
  if (number < 1 || number > 230 || setting < 1 || setting > 1000 ||
      !UnitCell::tableSetting(static_cast<int>(number), static_cast<int>(setting)))
    return -1;
  if (cell.spgNumber_ < 1 || cell.setting_ < 1) {
    cell.spgNumber_ = 1;
    cell.setting_ = 1;
  }
  if (cell.setSpgNumber(static_cast<int>(number), static_cast<int>(setting)) < 1) return -1;

  // Cell: six words from the cell line on (its keyword skipped); lines
  // with a "#" are passed over.
  int taken = 0;
  for (int i = pos[KELMOR_CELL]; taken < 6; i++) {
    if (i >= pos[KELMOR_END] || i >= n) {
      Box("Check unit cell parameters.\n", 52);
      return -1;
    }
    if (lines[i].find('#') != std::string::npos) continue;
    std::vector<std::string> words = Words(lines[i]);
    for (size_t w = i == pos[KELMOR_CELL] ? 1 : 0; w < words.size() && taken < 6; w++) {
      // Each of the six is a plain decimal number: a word that only starts
      // one ("0x1p2", "5.43abc") or is text ("abc", "-") is refused, not
      // left to keep the old value.
      double d = 0.0;
      const bool number = ReadNumberWord(words[w].data(), words[w].size(), d, kForm);
      const float v = static_cast<float>(d);
      if (!number || !std::isfinite(v)) {
        IO::SetLineProblem(i + 1, "the cell value \"%.40s\" is no plain decimal number a float holds.",
                           words[w].c_str());
        Box("Check unit cell parameters.\n", 52);
        return -1;
      }
      cell.cellParam_[taken] = v;
      taken++;
    }
  }

  // Sites.
  XSite *site = nullptr;
  std::vector<float> values;
  bool overflow = false;
  long siteLine = 0;
  for (int i = pos[KELMOR_FIRST_SITE]; i < pos[KELMOR_END] && i < n; i++) {
    const std::string &l = lines[i];
    if (IsComment(l) || (!l.empty() && l[0] == '#') || isCommentLine(l.c_str())) continue;
    std::vector<std::string> words = Words(l);
    size_t w = 0;
    if (l.find('/') != std::string::npos) {
      if (site && !StoreSite(*site, values, overflow, siteLine)) {
        Box("Check structure parameters.\n", 52);
        return -1;
      }
      site = new XSite;
      siteLine = i + 1;
      phase.sites_.add(site);
      values.clear();
      overflow = false;
      if (!words.empty()) site->SetLabel(words[0].c_str());
      if (words.size() > 1) {
        // The several species of no known element this system writes (X1,
        // X2, ...) keep their own names.
        const char *placeholder = PlaceholderName(words[1].c_str());
        if (placeholder && placeholder[1] != 'X')
          site->SetSymbol(placeholder);
        else
          set_element_from_label(*site, words[1].c_str(), false);
      }
      w = 2;
    }
    if (!site) continue;
    for (; w < words.size(); w++) {
      // The values run up to the refinement flags, which end those of
      // their line, or to a comment ("!", "#"). Any other word is a value: one
      // that is no number in any of its forms ("abc", "0x1p-3", "0.5abc",
      // "1.2.3") spoils the site as a wrong count does.
      if (IsFlagsWord(words[w]) || words[w][0] == '!' || words[w][0] == '#') break;
      double d = 0.0;
      const bool number = ReadNumberWord(words[w].data(), words[w].size(), d, kForm);
      const float v = static_cast<float>(d);
      if (!number || !std::isfinite(v)) {
        if (!overflow)
          IO::SetLineProblem(i + 1, "the site value \"%.40s\" is no finite number.", words[w].c_str());
        overflow = true;
      }
      if (values.size() < static_cast<size_t>(kMaxSiteValues))
        values.push_back(v);
      else
        overflow = true;
    }
  }
  if (site && !StoreSite(*site, values, overflow, siteLine)) {
    Box("Check structure parameters.\n", 52);
    return -1;
  }
  return 0;
}

}  // namespace

int checkINSphase1(const std::string &path, int positions[5], int &siteLines) {
  std::vector<std::string> lines;
  if (ReadFromPath(path, [&](FILE *file) {
        ReadLines(file, lines);
        return 0;
      }) != 0)
    return 0;
  Positions(lines, positions, siteLines);
  return 0;
}

int readINS_KELMOR(const std::string &path, int, Scene &scene) {
  FirstPhase(scene);
  std::string structure = path;
  struct stat st;
  if (scene.formatCode_ == kFormatDorfa) {
    const int r = read_density_data(kFormatDorfa, path, scene, 0, false);
    if (r != 0) return r;
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
      structure = path.substr(0, dot);
    structure += ".ins";
    // A grid without a structure file reads alone.
    if (::stat(structure.c_str(), &st) != 0) return 0;
  } else if (::stat(path.c_str(), &st) != 0) {
    return -4;
  }
  if (S_ISDIR(st.st_mode)) return -3;
  return ReadFromPath(structure, -3, [&](FILE *file) { return readINS_KELMORstream(file, scene, path); });
}

int readINS_KELMORstream(FILE *file, Scene &scene, const std::string &path) {
  Crystal &phase = FirstPhase(scene);
  std::vector<std::string> lines;
  ReadLines(file, lines);
  int pos[5] = {0, 0, 0, 0, 0};
  int siteLines = 0;
  Positions(lines, pos, siteLines);
  if (siteLines == 0) {
    if (scene.formatCode_ == kFormatDorfa) return 0;
    Box(" Structure parameters should be given for the first phase.\n", 59);
    return -1;
  }
  phase.contentFlags_ |= Crystal::HAS_SITES;
  scene.dataFlags_ |= Crystal::HAS_SITES;

  const int r = ReadStructure(phase, lines, pos);
  if (r != 0) return r;

  phase.anisoPresent_ = 0;
  for (unsigned long i = 0; i < phase.sites_.size(); i++) {
    const float *b = phase.sites_[i]->aniso_;
    if (b[0] != 0.0f && b[1] != 0.0f && b[2] != 0.0f) phase.anisoPresent_ = 1;
  }
  // The path of the ORFFE results that belong to this input.
  std::string base = scene.filePath_.empty() ? path : scene.filePath_;
  const size_t slash = base.rfind('/');
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
  phase.orffePath_ = base + ".ffe";
  return 0;
}

int readINSfile(const std::string &path, int phase, Scene &scene) {
  // A DORFA grid is read with the input file beside it, and a folder or a
  // file that cannot be opened gets the KELMOR entry's code.
  struct stat st;
  if (scene.formatCode_ != kFormatDorfa && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
    int error = 0;
    FileHandle f = OpenSourceFile(path, error);
    if (f) return readINSstream(f.get(), scene, path);
  }
  return readINS_KELMOR(path, phase, scene);
}

int readINSstream(FILE *file, Scene &scene, const std::string &path) {
  const long start = std::ftell(file);
  const bool shelx = HasShelxCard(file);
  std::clearerr(file);
  if (start < 0 || std::fseek(file, start, SEEK_SET) != 0) return -3;
  if (!shelx) return readINS_KELMORstream(file, scene, path);
  std::string name;
  IO::getFileName(path, name);
  return readINS_SHELXstream(file, scene, name);
}
