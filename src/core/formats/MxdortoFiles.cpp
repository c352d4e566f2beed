#include "core/formats/MxdortoFiles.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/Vec3.h"
#include "core/formats/SmallFormats.h"
#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/util/FileHandle.h"
#include "core/util/NumberWords.h"
#include "core/util/TextSource.h"
#include "core/util/TextScanner.h"

namespace {

bool Has(const std::string &line, const char *key) { return line.find(key) != std::string::npos; }

void SetIfFinite(float &dst, float v) {
  if (std::isfinite(v)) dst = v;
}

// The line with every number that only the C conversions read ("0x1p2",
// "nan", also after "(" or "(+-") made unreadable: "%f" stops there as at
// any text, so the value is one that cannot be read.
std::string DecimalOnly(std::string line) {
  for (size_t i = 0; i < line.size(); i++) {
    if (i > 0 && line[i - 1] != ' ' && line[i - 1] != '\t' && line[i - 1] != '(' &&
        !(i > 2 && line.compare(i - 3, 3, "(+-") == 0))
      continue;
    if (!StartsDamagedNumber(line.c_str() + i)) continue;
    for (size_t k = i; k < line.size() && line[k] != ' ' && line[k] != '\t' && line[k] != ')'; k++)
      line[k] = '?';
  }
  return line;
}

// ---- "06" file

const size_t kLine06 = 140;  // longer lines are cut

// The uncertainty word after a value: "(+-0.0020)" gives 0.002; any other
// word gives 0.
float Uncertainty(const char *word) {
  float su = 0.0f;
  if (std::sscanf(word, "(+-%f)", &su) != 1 || !std::isfinite(su)) return 0.0f;
  return su;
}

// One cell line: a length and an angle, each followed by its uncertainty
// word ("I a 10.1234 (+-0.0020) alpha 90.0 (+-0.0)"). The line of b has one
// more word before its angle. A value that cannot be read stays; a value
// without an uncertainty word has none.
void ReadCellLine(const std::string &text, bool extraWord, UnitCell &cell, int k) {
  const std::string line = DecimalOnly(text);
  char w[5][32] = {"", "", "", "", ""};
  float length = 0.0f, angle = 0.0f;
  const int n = extraWord ? std::sscanf(line.c_str(), "I %31s %f %31s %31s %31s %f %31s", w[0],
                                        &length, w[1], w[2], w[3], &angle, w[4])
                          : std::sscanf(line.c_str(), "I %31s %f %31s %31s %f %31s", w[0],
                                        &length, w[1], w[2], &angle, w[4]);
  const int angleAt = extraWord ? 6 : 5;  // fields read up to the angle
  if (n >= 2 && std::isfinite(length)) {
    cell.cellParam_[k] = length;
    cell.cellEsd_[k] = n >= 3 ? Uncertainty(w[1]) : 0.0f;
  }
  if (n >= angleAt && std::isfinite(angle)) {
    cell.cellParam_[k + 3] = angle;
    cell.cellEsd_[k + 3] = n > angleAt ? Uncertainty(w[4]) : 0.0f;
  }
}

// Reads groups of atoms until a line that holds no complete atom; returns
// that line (to be looked at again), or false at the end of the file.
bool ReadAtomBlock(TextScanner &s, Crystal &phase, std::string &line) {
  while (s.Line(line, kLine06)) {
    char name[4][6];
    float v[4][3];
    const std::string numbers = DecimalOnly(line);
    const int n = std::sscanf(numbers.c_str(),
                              "%5s%f (%f) %f %5s%f (%f) %f %5s%f (%f) %f %5s%f (%f) %f",
                              name[0], &v[0][0], &v[0][1], &v[0][2], name[1], &v[1][0], &v[1][1],
                              &v[1][2], name[2], &v[2][0], &v[2][1], &v[2][2], name[3], &v[3][0],
                              &v[3][1], &v[3][2]);
    const int atoms = n > 0 ? n / 4 : 0;
    if (atoms == 0) return true;
    // y and z of the same atoms, three numbers per atom.
    float yz[2][12];
    for (int r = 0; r < 2; r++) {
      for (float &x : yz[r]) x = 0.0f;
      std::string next;
      if (!s.Line(next, kLine06)) break;
      next = DecimalOnly(next);
      std::sscanf(next.c_str(), "%f (%f) %f %f (%f) %f %f (%f) %f %f (%f) %f", &yz[r][0],
                  &yz[r][1], &yz[r][2], &yz[r][3], &yz[r][4], &yz[r][5], &yz[r][6], &yz[r][7],
                  &yz[r][8], &yz[r][9], &yz[r][10], &yz[r][11]);
    }
    for (int a = 0; a < atoms; a++) {
      std::unique_ptr<XSite> site(new XSite);
      site->SetLabel(name[a]);
      char symbol[3];
      SymbolFromName(name[a], symbol, true);
      site->SetSymbol(symbol);
      SetIfFinite(site->xyz_[0], v[a][0]);
      SetIfFinite(site->xyzEsd_[0], v[a][1]);
      for (int r = 0; r < 2; r++) {
        SetIfFinite(site->xyz_[r + 1], yz[r][3 * a]);
        SetIfFinite(site->xyzEsd_[r + 1], yz[r][3 * a + 1]);
      }
      phase.sites_.add(site.release());
    }
  }
  return false;
}

// ---- "07" file

const size_t kLine07 = 100;  // longer lines are cut
const char *const kSeparators = " \t,";  // between the species fields

// Six fields of ten characters from `from` on, each read as "%f"; fields
// that cannot be read are not set (false in ok).
void TenColumnFields(const std::string &line, size_t from, float *v, bool *ok) {
  for (int k = 0; k < 6; k++) {
    ok[k] = false;
    const size_t at = from + 10 * static_cast<size_t>(k);
    if (at >= line.size()) continue;
    const std::string field = DecimalOnly(line.substr(at, 10));
    float x;
    if (std::sscanf(field.c_str(), "%f", &x) == 1 && std::isfinite(x)) {
      v[k] = x;
      ok[k] = true;
    }
  }
}

}  // namespace

int readMDAVEstream(FILE *file, Scene &scene) {
  TextScanner s(file);
  Crystal &phase = structtext::PhaseAt(scene, 0);
  std::string line;
  bool pending = false;  // a line that ended an atom block, not yet looked at
  while (pending || s.Line(line, kLine06)) {
    pending = false;
    if (Has(line, "Cell dimensions (Angstrom, degree)")) {
      for (int k = 0; k < 3; k++) {
        if (!s.Line(line, kLine06)) break;
        ReadCellLine(line, k == 1, phase.cell_, k);
      }
    } else if (Has(line, "MD-derived average atomic coordinates in unit cell(s)")) {
      phase.sites_.clear();
      s.SkipLine();
      s.SkipLine();
      pending = ReadAtomBlock(s, phase, line);
    } else if (Has(line, "AVERAGE COORDINATES, (STANDARD DEVIATIONS, A^2) AND EXPERIMENTAL ONES")) {
      phase.sites_.clear();
      s.SkipLine();
      pending = ReadAtomBlock(s, phase, line);
    }
  }
  return 0;
}

int readMDAVEfile(const std::string &path, Scene &scene) {
  return ReadFromPath(path, [&](FILE *file) { return readMDAVEstream(file, scene); });
}

int readHTENSORstream(FILE *file, Scene &scene) {
  TextScanner s(file);
  Crystal &phase = structtext::PhaseAt(scene, 0);
  std::string line;
  if (!s.Line(line, kLine07)) return 0;
  const size_t comma = line.find(',');
  if (comma != std::string::npos) phase.title_ = line.substr(0, comma);

  int unused = 0, species = 0;
  if (!s.Line(line, kLine07)) return 0;
  std::sscanf(line.c_str(), "%d %d", &unused, &species);
  std::vector<std::string> symbols, counts;
  if (s.Line(line, kLine07)) symbols = SplitFields(line, kSeparators);
  if (s.Line(line, kLine07)) counts = SplitFields(line, kSeparators);
  for (int k = 0; k < 3; k++) s.SkipLine();
  if (s.Line(line, kLine07)) {
    float v[6];
    bool ok[6];
    TenColumnFields(line, 20, v, ok);
    UnitCell &cell = phase.cell_;
    for (int k = 0; k < 3; k++)
      if (ok[k]) cell.cellParam_[k] = v[k];
    // A cosine outside [-1, 1] gives no angle; the angle stays.
    for (int k = 3; k < 6; k++)
      if (ok[k] && v[k] >= -1.0f && v[k] <= 1.0f)
        cell.cellParam_[k] = static_cast<float>(std::acos(v[k]) * kRadToDeg);
  }
  if (s.Line(line, kLine07) && Has(line, "H-TENSOR"))
    for (int k = 0; k < 3; k++) s.SkipLine();

  // Species beyond the count of line 2, or without a symbol or a count, are
  // not read.
  size_t n = species > 0 ? static_cast<size_t>(species) : 0;
  if (symbols.size() < n) n = symbols.size();
  if (counts.size() < n) n = counts.size();
  for (size_t sp = 0; sp < n; sp++) {
    char two[3] = "";
    std::sscanf(symbols[sp].c_str(), "%2s", two);
    if (two[0] && two[1]) two[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(two[1])));
    const long count = std::strtol(counts[sp].c_str(), nullptr, 10);
    for (long i = 0; i < count; i++) {
      if (!s.Line(line, kLine07)) return 0;
      std::unique_ptr<XSite> site(new XSite);
      site->SetSymbol(two);
      char label[32];
      std::snprintf(label, sizeof label, "%s%ld", two, i + 1);
      site->SetLabel(label);
      float v[6];
      bool ok[6];
      TenColumnFields(line, 0, v, ok);
      for (int k = 0; k < 3; k++)
        if (ok[k]) site->xyz_[k] = v[k];
      phase.sites_.add(site.release());
    }
  }
  return 0;
}

int readHTENSORfile(const std::string &path, Scene &scene) {
  return ReadFromPath(path, [&](FILE *file) { return readHTENSORstream(file, scene); });
}
