#include "core/formats/Wien2kStruct.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/formats/FixedColumns.h"
#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "core/util/FileHandle.h"
#include "core/util/IO.h"
#include "core/util/TextSource.h"
#include "core/util/Units.h"
#include "core/util/TextScanner.h"

namespace {

// Columns first..last (counted from 1) of a line; empty past its end.
std::string Columns(const std::string &line, size_t first, size_t last) {
  if (line.size() < first) return std::string();
  return line.substr(first - 1, last - first + 1);
}

bool Float(const std::string &field, double &v) {
  double x[1];
  if (structtext::ScanNumbers(field.c_str(), x, 1) != 1) return false;
  v = x[0];
  return true;
}

bool Integer(const std::string &field, long &v) {
  const char *p = field.c_str();
  char *end;
  v = std::strtol(p, &end, 10);
  return end != p;
}

// A position from the X=, Y= and Z= fields of an ATOM line or of the lines
// of its equivalent positions.
bool Position(const std::string &line, double *xyz) {
  // Each number after its "X=", "Y=" or "Z=" (columns 13, 26 and 39 as
  // written; a widened atom number moves them).
  const char *keys[3] = {"X=", "Y=", "Z="};
  bool keyed = true;
  for (int k = 0; k < 3 && keyed; k++) {
    const size_t at = line.find(keys[k]);
    keyed = at != std::string::npos && Float(line.substr(at + 2), xyz[k]);
  }
  if (keyed) return true;
  return Float(Columns(line, 13, 25), xyz[0]) && Float(Columns(line, 26, 38), xyz[1]) &&
         Float(Columns(line, 39, 51), xyz[2]);
}

// The nuclear charge of a group's line: the number after "Z:" (in columns
// 56 on as written, anywhere on the line where a widened field moved it).
// Its whole part names the element (a charge between two, of a virtual
// crystal, names the lower). False when there is none or it names no
// element.
bool NuclearCharge(const std::string &line, double &z) {
  const size_t key = line.rfind("Z:");
  const std::string field = key != std::string::npos ? line.substr(key + 2) : Columns(line, 56, 127);
  if (!Float(field, z)) return false;
  z = std::floor(z);
  return z >= 1 && z <= 118;
}

double Wrap(double v) {
  if (v < 0) v += 1.0;
  if (v >= 1.0) v -= 1.0;
  return v;
}

}  // namespace

int readWIEN2Kstream(FILE *file, Scene &scene) {
  TextScanner s(file);
  Crystal &phase = structtext::PhaseAt(scene, 0);
  UnitCell &cell = phase.cell_;
  std::string line;

  if (!s.Line(line, 128)) return -1;
  size_t end = line.size();
  while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t')) end--;
  phase.title_ = line.substr(0, end);

  if (!s.Line(line, 128)) return -1;
  char letter = 'P';
  bool gamma120 = false;
  // The angles that the lattice type fixes (0 where it fixes none): the
  // hexagonal axes of H and R; the right angles of the centred types that
  // are cubic, tetragonal or orthorhombic alone (CXZ may be monoclinic,
  // P any lattice).
  float fixedAngle[3] = {0, 0, 0};
  const std::string type = Columns(line, 1, 3);
  switch (type.empty() ? ' ' : type[0]) {
    case 'P': letter = 'P'; break;
    case 'F': letter = 'F'; break;
    case 'B':
    case 'I': letter = 'I'; break;
    case 'C':
      if (type.compare(0, 3, "CXY") == 0) letter = 'C';
      else if (type.compare(0, 3, "CYZ") == 0) letter = 'A';
      else if (type.compare(0, 3, "CXZ") == 0) letter = 'B';
      break;
    case 'H':
      letter = 'P';
      gamma120 = true;
      break;
    case 'R':
      letter = 'R';
      gamma120 = true;
      break;
    default: break;
  }
  if (gamma120) {
    fixedAngle[0] = fixedAngle[1] = 90.0f;
    fixedAngle[2] = 120.0f;
  } else if (letter == 'F' || letter == 'I' || letter == 'C' || letter == 'A') {
    fixedAngle[0] = fixedAngle[1] = fixedAngle[2] = 90.0f;
  }
  std::string typeName = type;
  while (!typeName.empty() && typeName.back() == ' ') typeName.pop_back();
  long nat = 0;
  if (!Integer(Columns(line, 28, 30), nat)) nat = 0;

  if (!s.SkipLine() || !s.Line(line, 128)) {
    IO::SetReadProblem("The file ends before its cell line.");
    return -1;
  }
  float p[6] = {0, 0, 0, 90, 90, gamma120 ? 120.0f : 90.0f};
  for (int i = 0; i < 3; i++) {
    // a, b and c in bohr, ten columns each.
    const std::string field = Columns(line, 10 * i + 1, 10 * i + 10);
    double v;
    if (!fixedcol::WholeNumber(field, v) || !(v > 0) || v > 1e6) {
      IO::SetColumnsProblem(s.LastLineNumber(), 10 * i + 1, 10 * i + 10,
                            "the cell length %c \"%s\" is no length in bohr above 0 and up to 1e6.", "abc"[i],
                            field.c_str());
      return -1;
    }
    p[i] = (float)v * units::kBohrShortSingle;
  }
  // The angles in degrees; a blank field keeps the lattice's own. Some
  // writers put 0 where the lattice type fixes the angle: it is the fixed
  // angle, and the user is told.
  for (int i = 3; i < 6; i++) {
    const std::string field = Columns(line, 10 * i + 1, 10 * i + 10);
    if (field.find_first_not_of(" \t") == std::string::npos) continue;
    double v;
    const char *name = i == 3 ? "alpha" : i == 4 ? "beta" : "gamma";
    if (fixedcol::WholeNumber(field, v) && v == 0.0 && fixedAngle[i - 3] > 0) {
      p[i] = fixedAngle[i - 3];
      IO::Printf("The lattice type %s fixes %s at %g degrees: the 0 written for it is taken as %g.\n",
                 typeName.c_str(), name, static_cast<double>(p[i]), static_cast<double>(p[i]));
      continue;
    }
    if (!fixedcol::WholeNumber(field, v) || !(v > 0) || !(v < 180)) {
      IO::SetColumnsProblem(s.LastLineNumber(), 10 * i + 1, 10 * i + 10,
                            "the cell angle %s \"%s\" is no angle between 0 and 180 degrees.", name,
                            field.c_str());
      return -1;
    }
    p[i] = (float)v;
  }
  for (int i = 0; i < 6; i++) cell.cellParam_[i] = p[i];

  // The groups: every group takes six lines at the very least.
  const long long left = s.Remaining();
  if (nat > 0 && left >= 0 && nat > left / 12 + 1) return -1;
  const unsigned long firstSite = phase.sites_.size();
  // Every group the header counts must be there whole: a file that ends
  // inside one (or a group line that is not what it should be) was cut.
  // `read`: the line that is not what the group puts there was read.
  auto cut = [&](long g, bool read) {
    IO::SetLineProblem(read ? s.LastLineNumber() : 0, "it counts %ld atom groups, but group %ld is cut short.", nat,
                       g + 1);
    return -1;
  };
  for (long g = 0; g < nat; g++) {
    double xyz[3];
    if (!s.Line(line, 128)) return cut(g, false);
    if (!Position(line, xyz)) return cut(g, true);
    const unsigned long groupStart = phase.sites_.size();
    auto add = [&](const double *r) {
      XSite *site = new XSite;
      for (int i = 0; i < 3; i++) site->xyz_[i] = (float)r[i];
      phase.sites_.add(site);
    };
    add(xyz);
    long mult = 1;
    if (!s.Line(line, 128)) return cut(g, false);
    if (!Integer(Columns(line, 16, 127), mult)) {
      // The multiplicity follows "MULT=" in columns 16 and 17.
      IO::SetColumnsProblem(s.LastLineNumber(), 16, 17, "atom group %ld gives no multiplicity after MULT=.", g + 1);
      return -1;
    }
    const long long total = (long long)(phase.sites_.size() - firstSite);
    if (mult > structtext::kMaxAtoms - total) {
      structtext::ReportTooManyAtoms(total);
      return -1;
    }
    const long long rest = s.Remaining();
    if (rest >= 0 && mult > rest / 12 + 1) return -1;
    for (long m = 1; m < mult; m++) {
      if (!s.Line(line, 128)) return cut(g, false);
      if (!Position(line, xyz)) return cut(g, true);
      add(xyz);
    }
    if (!s.Line(line, 128)) return cut(g, false);
    double z = 0.0;
    if (!NuclearCharge(line, z)) {
      IO::SetLineProblem(s.LastLineNumber(), "atom group %ld gives no nuclear charge Z of an element (1 to 118).",
                         g + 1);
      return -1;
    }
    const char *symbol = structtext::SymbolOfNumber((int)z);
    for (unsigned long i = groupStart; i < phase.sites_.size(); i++) phase.sites_[i]->SetSymbol(symbol);
    for (int r = 0; r < 3; r++)
      if (!s.SkipLine()) return cut(g, false);
  }

  for (unsigned long i = firstSite; i < phase.sites_.size(); i++) {
    XSite &site = *phase.sites_[i];
    if (letter == 'R') {
      const double x = site.xyz_[0], y = site.xyz_[1], zz = site.xyz_[2];
      site.xyz_[0] = (float)Wrap((2 * x - y - zz) / 3);
      site.xyz_[1] = (float)Wrap((x + y - 2 * zz) / 3);
      site.xyz_[2] = (float)Wrap((x + y + zz) / 3);
    }
  }
  structtext::NumberLabels(phase.sites_, firstSite, phase.sites_.size() - firstSite);

  char symbol[8] = "P 1";
  symbol[0] = letter;
  return cell.setSpgNameStandard(symbol) < 1 ? -1 : 0;
}

int readWIEN2kfile(const std::string &path, Scene &scene) {
  return ReadFromPath(path, [&](FILE *file) { return readWIEN2Kstream(file, scene); });
}
