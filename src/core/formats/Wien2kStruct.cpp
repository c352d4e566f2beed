#include "core/formats/Wien2kStruct.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/formats/FixedColumns.h"
#include "core/formats/StructureText.h"
#include "core/model/CellEdges.h"
#include "core/model/Crystal.h"
#include "core/model/ElementSymbols.h"
#include "core/scene/Scene.h"
#include "core/util/FileHandle.h"
#include "core/util/IO.h"
#include "core/util/NumberWords.h"
#include "core/util/TextSource.h"
#include "core/util/Units.h"
#include "core/util/TextScanner.h"

namespace {

// Columns first..last (counted from 1) of a line; empty past its end.
std::string Columns(const std::string &line, size_t first, size_t last) {
  if (line.size() < first) return std::string();
  return line.substr(first - 1, last - first + 1);
}

// The files are written and read by Fortran programs with formatted
// reads, which take a "D" exponent as an "E" ("1D-1" is 0.1); a field
// holds one number and nothing glued to it ("1.2.3" is none).
constexpr NumberForm kForm = NumberForm::kFortran;

// The first word of a text, one number.
bool Float(const std::string &text, double &v) {
  double x[1];
  if (structtext::ScanNumbers(text.c_str(), x, 1, kForm) != 1) return false;
  v = x[0];
  return true;
}

// The first word of a text, one decimal integer ("1x" and "1.5" are none).
bool Integer(const std::string &text, long &v) {
  const char *p = text.c_str();
  while (*p == ' ' || *p == '\t') p++;
  const char *e = p;
  while (*e && *e != ' ' && *e != '\t') e++;
  return ReadIntegerWord(p, static_cast<size_t>(e - p), v);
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
  return fixedcol::WholeNumber(Columns(line, 13, 25), xyz[0], kForm) &&
         fixedcol::WholeNumber(Columns(line, 26, 38), xyz[1], kForm) &&
         fixedcol::WholeNumber(Columns(line, 39, 51), xyz[2], kForm);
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

// The lattice type of line 2 (columns 1 to 3): the centring letter of the
// space-group symbol, and the angles the type fixes (0 where it fixes
// none). H and R are hexagonal whatever angles are written; F, B, CXY and
// CYZ are cubic, tetragonal or orthorhombic alone (CXZ may be monoclinic, P
// any lattice).
struct LatticeType {
  std::string name;  // as written, without trailing blanks
  char letter = 'P';
  bool hexagonal = false;
  float fixedAngle[3] = {0, 0, 0};
};

LatticeType TypeOfLine(const std::string &line) {
  LatticeType t;
  const std::string type = Columns(line, 1, 3);
  switch (type.empty() ? ' ' : type[0]) {
    case 'P': t.letter = 'P'; break;
    case 'F': t.letter = 'F'; break;
    case 'B':
    case 'I': t.letter = 'I'; break;
    case 'C':
      if (type.compare(0, 3, "CXY") == 0) t.letter = 'C';
      else if (type.compare(0, 3, "CYZ") == 0) t.letter = 'A';
      else if (type.compare(0, 3, "CXZ") == 0) t.letter = 'B';
      break;
    case 'H':
      t.letter = 'P';
      t.hexagonal = true;
      break;
    case 'R':
      t.letter = 'R';
      t.hexagonal = true;
      break;
    default: break;
  }
  if (t.hexagonal) {
    t.fixedAngle[0] = t.fixedAngle[1] = 90.0f;
    t.fixedAngle[2] = 120.0f;
  } else if (t.letter == 'F' || t.letter == 'I' || t.letter == 'C' || t.letter == 'A') {
    t.fixedAngle[0] = t.fixedAngle[1] = t.fixedAngle[2] = 90.0f;
  }
  t.name = type;
  while (!t.name.empty() && t.name.back() == ' ') t.name.pop_back();
  return t;
}

// The steps of one read, in the order of the file: title, lattice type and
// group count, cell, the atom groups; then the positions on hexagonal axes,
// the labels and the space group.
class Wien2kReader {
 public:
  Wien2kReader(FILE *file, Scene &scene)
      : s_(file), phase_(structtext::PhaseAt(scene, 0)), firstSite_(phase_.sites_.size()) {}

  int Read() {
    if (ReadTitle() != 0 || ReadType() != 0 || ReadCell() != 0) return -1;
    // Every group takes six lines at the very least.
    const long long left = s_.Remaining();
    if (nat_ > 0 && left >= 0 && nat_ > left / 12 + 1) {
      IO::SetColumnsProblem(typeLine_, 28, 30, "it counts %ld atom groups, more than the rest of the file holds.",
                            nat_);
      return -1;
    }
    for (long g = 0; g < nat_; g++)
      if (ReadGroup(g) != 0) return -1;
    Finish();
    char symbol[8] = "P 1";
    symbol[0] = type_.letter;
    return phase_.cell_.setSpgNameStandard(symbol) < 1 ? -1 : 0;
  }

 private:
  // Line 1: the title, without its trailing blanks.
  int ReadTitle() {
    if (!s_.Line(line_, 128)) return -1;
    size_t end = line_.size();
    while (end > 0 && (line_[end - 1] == ' ' || line_[end - 1] == '\t')) end--;
    phase_.title_ = line_.substr(0, end);
    return 0;
  }

  // Line 2: the lattice type and the number of atom groups (columns 28 to
  // 30).
  int ReadType() {
    if (!s_.Line(line_, 128)) return -1;
    typeLine_ = s_.LastLineNumber();
    type_ = TypeOfLine(line_);
    // A blank count reads no groups; a count that is no whole number is
    // a damaged line.
    const std::string count = Columns(line_, 28, 30);
    if (count.find_first_not_of(" \t") == std::string::npos) {
      nat_ = 0;
    } else if (!Integer(count, nat_) || count.find_first_of(" \t", count.find_first_not_of(" \t")) <
                                            count.find_last_not_of(" \t")) {
      IO::SetColumnsProblem(s_.LastLineNumber(), 28, 30, "the number of atom groups \"%s\" is no whole number.",
                            count.c_str());
      return -1;
    }
    return 0;
  }

  // Line 4 (after the calculation mode of line 3): a, b and c in bohr and
  // the angles in degrees, ten columns each.
  int ReadCell() {
    if (!s_.SkipLine() || !s_.Line(line_, 128)) {
      IO::SetReadProblem("The file ends before its cell line.");
      return -1;
    }
    float p[6] = {0, 0, 0, 90, 90, type_.hexagonal ? 120.0f : 90.0f};
    for (int i = 0; i < 3; i++) {
      const std::string field = Columns(line_, 10 * i + 1, 10 * i + 10);
      double v;
      // The length in angstrom must be one a cell edge can have, as every
      // reader's cell is checked; here the field is named.
      if (!fixedcol::WholeNumber(field, v, kForm) || !(v > 0) || v > 1e6 ||
          !CellEdgeUsable(v * units::kBohrShortSingle)) {
        IO::SetColumnsProblem(s_.LastLineNumber(), 10 * i + 1, 10 * i + 10,
                              "the cell length %c \"%s\" is no length in bohr of a cell edge (%s).", "abc"[i],
                              field.c_str(), kCellEdgeRange);
        return -1;
      }
      p[i] = (float)v * units::kBohrShortSingle;
    }
    if (ReadAngles(p) != 0) return -1;
    for (int i = 0; i < 6; i++) phase_.cell_.cellParam_[i] = p[i];
    return 0;
  }

  // The angles of the cell line; a blank field keeps the lattice's own.
  // H and R make the lattice hexagonal whatever is written: angles that
  // differ (90 written for gamma, as some writers do) are taken as 90, 90
  // and 120, and the user is told. Where another type fixes an angle, a 0
  // written for it is that angle, and the user is told.
  int ReadAngles(float *p) {
    bool differ = false;
    std::string written;
    for (int i = 3; i < 6; i++) {
      const std::string field = Columns(line_, 10 * i + 1, 10 * i + 10);
      const bool blank = field.find_first_not_of(" \t") == std::string::npos;
      const float fixed = type_.fixedAngle[i - 3];
      double v = fixed;
      const char *name = i == 3 ? "alpha" : i == 4 ? "beta" : "gamma";
      const bool number = !blank && fixedcol::WholeNumber(field, v, kForm);
      if (!blank && !type_.hexagonal && number && v == 0.0 && fixed > 0) {
        p[i] = fixed;
        IO::Printf("The lattice type %s fixes %s at %g degrees: the 0 written for it is taken as %g.\n",
                   type_.name.c_str(), name, static_cast<double>(fixed), static_cast<double>(fixed));
        continue;
      }
      if (!blank && (!number || !(v >= 0) || !(v < 180) || (v == 0 && !type_.hexagonal))) {
        IO::SetColumnsProblem(s_.LastLineNumber(), 10 * i + 1, 10 * i + 10,
                              "the cell angle %s \"%s\" is no angle between 0 and 180 degrees.", name,
                              field.c_str());
        return -1;
      }
      char text[32];
      std::snprintf(text, sizeof text, "%s%g", written.empty() ? "" : ", ", blank ? static_cast<double>(fixed) : v);
      written += text;
      if (type_.hexagonal) {
        differ = differ || std::fabs(v - fixed) > 1e-4;
        p[i] = fixed;
      } else if (!blank) {
        p[i] = (float)v;
      }
    }
    if (differ)
      IO::Printf("The lattice type %s is hexagonal: the angles written (%s) are taken as 90, 90, 120.\n",
                 type_.name.c_str(), written.c_str());
    return 0;
  }

  // Every group the header counts must be there whole: a file that ends
  // inside one (or a group line that is not what it should be) was cut.
  // `read`: the line that is not what the group puts there was read.
  int Cut(long g, bool read) {
    IO::SetLineProblem(read ? s_.LastLineNumber() : 0, "it counts %ld atom groups, but group %ld is cut short.",
                       nat_, g + 1);
    return -1;
  }

  // A position line whose X=, Y= and Z= are not three numbers ("0,5" of a
  // decimal comma is none): the line just read is named.
  int NoPosition(long g) {
    IO::SetLineProblem(s_.LastLineNumber(), "a position of atom group %ld does not give three numbers X=, Y=, Z=.",
                       g + 1);
    return -1;
  }

  void AddSite(const double *r) {
    XSite *site = new XSite;
    for (int i = 0; i < 3; i++) site->xyz_[i] = (float)r[i];
    phase_.sites_.add(site);
  }

  // One atom group: its first position, MULT with the other positions,
  // the line of its nuclear charge and the three lines of its local
  // rotation matrix (not used).
  int ReadGroup(long g) {
    double xyz[3];
    if (!s_.Line(line_, 128)) return Cut(g, false);
    if (!Position(line_, xyz)) return NoPosition(g);
    const unsigned long groupStart = phase_.sites_.size();
    AddSite(xyz);
    long mult = 1;
    if (!s_.Line(line_, 128)) return Cut(g, false);
    if (!Integer(Columns(line_, 16, 127), mult)) {
      // The multiplicity follows "MULT=" in columns 16 and 17.
      IO::SetColumnsProblem(s_.LastLineNumber(), 16, 17, "atom group %ld gives no multiplicity after MULT=.", g + 1);
      return -1;
    }
    const long long total = (long long)(phase_.sites_.size() - firstSite_);
    if (mult > structtext::kMaxAtoms - total) {
      structtext::ReportTooManyAtoms(total);
      return -1;
    }
    const long long rest = s_.Remaining();
    if (rest >= 0 && mult > rest / 12 + 1) return -1;
    for (long m = 1; m < mult; m++) {
      if (!s_.Line(line_, 128)) return Cut(g, false);
      if (!Position(line_, xyz)) return NoPosition(g);
      AddSite(xyz);
    }
    if (!s_.Line(line_, 128)) return Cut(g, false);
    double z = 0.0;
    if (!NuclearCharge(line_, z)) {
      IO::SetLineProblem(s_.LastLineNumber(), "atom group %ld gives no nuclear charge Z of an element (1 to 118).",
                         g + 1);
      return -1;
    }
    const char *symbol = ElementSymbol((int)z);
    for (unsigned long i = groupStart; i < phase_.sites_.size(); i++) phase_.sites_[i]->SetSymbol(symbol);
    for (int r = 0; r < 3; r++)
      if (!s_.SkipLine()) return Cut(g, false);
    return 0;
  }

  // The positions of an R lattice from rhombohedral to hexagonal axes, and
  // the running labels.
  void Finish() {
    for (unsigned long i = firstSite_; i < phase_.sites_.size() && type_.letter == 'R'; i++) {
      XSite &site = *phase_.sites_[i];
      const double x = site.xyz_[0], y = site.xyz_[1], zz = site.xyz_[2];
      site.xyz_[0] = (float)Wrap((2 * x - y - zz) / 3);
      site.xyz_[1] = (float)Wrap((x + y - 2 * zz) / 3);
      site.xyz_[2] = (float)Wrap((x + y + zz) / 3);
    }
    structtext::NumberLabels(phase_.sites_, firstSite_, phase_.sites_.size() - firstSite_);
  }

  TextScanner s_;
  Crystal &phase_;
  const unsigned long firstSite_;
  std::string line_;
  LatticeType type_;
  long nat_ = 0;
  long typeLine_ = 0;  // the line of the lattice type and the group count
};

}  // namespace

int readWIEN2Kstream(FILE *file, Scene &scene) {
  Wien2kReader reader(file, scene);
  return reader.Read();
}

int readWIEN2Kfile(const std::string &path, Scene &scene) {
  return ReadFromPath(path, [&](FILE *file) { return readWIEN2Kstream(file, scene); });
}
