#include "core/formats/DatabaseText.h"
#include "core/formats/FfeFile.h"

#include <cstring>
#include <string>

#include "core/formats/StructureText.h"
#include "core/math/Matrix4D.h"
#include "core/model/UnitCell.h"
#include "core/util/TextFile.h"
#include "core/util/TextSource.h"

const signed char kFfeTranslations[125][3] = {
    {0, 0, 0},    {-1, 0, 0},   {-1, 1, 0},   {-1, 0, 1},   {-1, 1, 1},   {0, -1, 0},
    {1, -1, 0},   {0, -1, 1},   {1, -1, 1},   {-1, -1, 0},  {-1, -1, 1},  {0, 0, -1},
    {1, 0, -1},   {0, 1, -1},   {1, 1, -1},   {-1, 0, -1},  {-1, 1, -1},  {0, -1, -1},
    {1, -1, -1},  {-1, -1, -1}, {1, 0, 0},    {0, 1, 0},    {1, 1, 0},    {0, 0, 1},
    {1, 0, 1},    {0, 1, 1},    {1, 1, 1},    {-2, 0, 0},   {2, 0, 0},    {0, -2, 0},
    {0, 2, 0},    {0, 0, -2},   {0, 0, 2},    {-2, -2, 0},  {-2, -1, 0},  {-2, 1, 0},
    {-2, 2, 0},   {-2, 0, -2},  {-2, 0, -1},  {-2, 0, 1},   {-2, 0, 2},   {-1, -2, 0},
    {-1, 2, 0},   {-1, 0, -2},  {-1, 0, 2},   {0, -2, -2},  {0, -2, -1},  {0, -2, 1},
    {0, -2, 2},   {0, -1, -2},  {0, -1, 2},   {0, 1, -2},   {0, 1, 2},    {0, 2, -2},
    {0, 2, -1},   {0, 2, 1},    {0, 2, 2},    {1, -2, 0},   {1, 2, 0},    {1, 0, -2},
    {1, 0, 2},    {2, -2, 0},   {2, -1, 0},   {2, 1, 0},    {2, 2, 0},    {2, 0, -2},
    {2, 0, -1},   {2, 0, 1},    {2, 0, 2},    {-2, -2, -2}, {-2, -2, -1}, {-2, -2, 1},
    {-2, -2, 2},  {-2, -1, -2}, {-2, -1, -1}, {-2, -1, 1},  {-2, -1, 2},  {-2, 1, -2},
    {-2, 1, -1},  {-2, 1, 1},   {-2, 1, 2},   {-2, 2, -2},  {-2, 2, -1},  {-2, 2, 1},
    {-2, 2, 2},   {-1, -2, -2}, {-1, -2, -1}, {-1, -2, 1},  {-1, -2, 2},  {-1, -1, -2},
    {-1, -1, 2},  {-1, 1, -2},  {-1, 1, 2},   {-1, 2, -2},  {-1, 2, -1},  {-1, 2, 1},
    {-1, 2, 2},   {1, -2, -2},  {1, -2, -1},  {1, -2, 1},   {1, -2, 2},   {1, -1, -2},
    {1, -1, 2},   {1, 1, -2},   {1, 1, 2},    {1, 2, -2},   {1, 2, -1},   {1, 2, 1},
    {1, 2, 2},    {2, -2, -2},  {2, -2, -1},  {2, -2, 1},   {2, -2, 2},   {2, -1, -2},
    {2, -1, -1},  {2, -1, 1},   {2, -1, 2},   {2, 1, -2},   {2, 1, -1},   {2, 1, 1},
    {2, 1, 2},    {2, 2, -2},   {2, 2, -1},   {2, 2, 1},    {2, 2, 2}};

namespace {

const int kLine = 180;  // 179 characters a line

enum State { SEARCHING, ATOMS, CELL, OPERATORS, DISTANCES, ANGLES };

// Reads the next line; false when the read hit the end of the file.
bool NextLine(FILE *file, char *line) {
  if (!more_lines(file)) {
    line[0] = '\0';
    return false;
  }
  get_line(line, kLine, file);
  return true;
}

bool OnlyDashes(const char *line) {
  for (const char *p = line; *p; p++)
    if (*p != ' ' && *p != '-' && *p != '\t') return false;
  return true;
}

// The value line after a distance or angle line: value and uncertainty,
// zero when the line gives none. False when a value only starts a number
// ("0x1p1", "2.1abc": "%f" would read one from it); the record is then
// dropped as one that names no atom is.
bool ReadValue(FILE *file, AtomsList &record) {
  char line[kLine];
  if (more_lines(file)) get_line(line, kLine, file);
  else line[0] = '\0';
  float v = 0.0f, su = 0.0f;
  std::string word;
  if (structtext::DamagedNumberWord(line, 0, 1, word) >= 0 || structtext::DamagedNumberWord(line, 2, 1, word) >= 0)
    return false;
  // "value +OR- uncertainty".
  dbtext::Fields f(line);
  char sign[5];
  if (!(f.Number(&v) && f.Word(4, sign) && std::strcmp(sign, "+OR-") == 0 && f.Number(&su))) v = su = 0.0f;
  record.value_ = v;
  record.su_ = su;
  return true;
}

// "(atom, code )" of a distance or angle line.
bool AtomPair(dbtext::Fields &f, long *a) {
  return f.Literal('(') && f.Integer(&a[0]) && f.Literal(',', false) && f.Integer(&a[1]) && f.Literal(')');
}

// "label (x,y,z )" of a distance or angle line, the label cut to six
// characters.
bool LabelAndPosition(dbtext::Fields &f, char *label, float *x) {
  return f.Word(6, label) && f.Literal('(') && f.Number(&x[0]) && f.Literal(',', false) && f.Number(&x[1]) &&
         f.Literal(',', false) && f.Number(&x[2]) && f.Literal(')');
}

// Fills atom i of a record from the file's atom number and code; false
// when either names nothing.
bool SetAtom(AtomsList &record, int i, long number, long code, unsigned long sites) {
  if (number < 1 || static_cast<unsigned long>(number) > sites) return false;
  if (!SplitFfeSymmetryCode(code, record.atoms_[i])) return false;
  record.atoms_[i].site = number - 1;
  return true;
}

}  // namespace

bool SplitFfeSymmetryCode(long code, AtomCode &atom) {
  if (code < 0) return false;
  const long t = code / 1000;
  if (t > 124) return false;
  atom.symop = static_cast<int32_t>(code % 1000);
  atom.translation = static_cast<int16_t>(t);
  return true;
}

int ReadFfeFile(const std::string &path, unsigned long sites, unsigned long operators,
                FfeContents &out) {
  // What a file that cannot be opened leaves: no records, the identity
  // alone (the parser starts from the same).
  out = FfeContents();
  out.operators.add(new Matrix4D);
  return ReadFromPath(path, -3, [&](FILE *file) { return ReadFfeStream(file, sites, operators, out); });
}

int ReadFfeStream(FILE *file, unsigned long sites, unsigned long operators, FfeContents &out) {
  out.distances.clear();
  out.angles.clear();
  out.operators.clear();
  out.operators.add(new Matrix4D);
  out.atomCount = out.operatorCount = out.skipped = 0;
  // Records keep the codes as read until the operator count is known.
  ObjVector<AtomsList> distances, angles;

  char line[kLine];
  char w1[7], w2[7], w3[7], s1[25], s2[25], s3[25];
  State state = SEARCHING;
  bool more = NextLine(file, line);
  while (more) {
    bool readNext = true;
    switch (state) {
      case SEARCHING:
        if (std::strstr(line, "ATOMIC PARAMETERS FOR PHASE")) {
          NextLine(file, line);
          NextLine(file, line);
          state = ATOMS;
        } else if (std::strstr(line, "CELL PARAMETERS")) {
          state = CELL;
        } else if (std::strstr(line, "SYMMETRY INFORMATION")) {
          NextLine(file, line);
          NextLine(file, line);
          state = OPERATORS;
        } else if (std::strstr(line, "INTERATOMIC DISTANCE IN ANGSTROMS")) {
          state = DISTANCES;
        } else if (std::strstr(line, "BOND ANGLE IN DEGREES.  CENTRAL ATOM IS VERTEX")) {
          state = ANGLES;
        }
        break;
      case ATOMS: {
        // A number, the label, then six values each with its code.
        dbtext::Fields f(line);
        bool atom = f.Integer() && f.Word(6, w1);
        for (int k = 0; k < 6 && atom; k++) atom = f.Number() && f.Integer();
        if (atom)
          out.atomCount++;
        else
          state = SEARCHING;
        break;
      }
      case CELL:
        state = SEARCHING;
        break;
      case OPERATORS: {
        dbtext::Fields f(line);
        if (f.Integer() && f.Word(24, s1) && f.Word(24, s2) && f.Word(24, s3)) {
          // The operator text runs from the first separator after the
          // line's first digit to the end of the line.
          const char *p = line;
          while (*p && !(*p >= '0' && *p <= '9')) p++;
          while (*p && *p != ' ' && *p != '\t' && *p != ',') p++;
          Matrix4D *op = new Matrix4D;
          UnitCell::convertXYZ2Matrix_Q4(p, *op);
          out.operators.add(op);
          out.operatorCount++;
        } else {
          state = SEARCHING;
        }
        break;
      }
      case DISTANCES: {
        long serial = 0;
        long a[4];
        float x[6];
        dbtext::Fields f(line);
        if (f.Integer(&serial) && AtomPair(f, a) && AtomPair(f, a + 2) && LabelAndPosition(f, w1, x) &&
            f.Literal(';', false) && LabelAndPosition(f, w2, x + 3)) {
          AtomsList *r = new AtomsList(2);
          r->serial_ = serial;
          const bool value = ReadValue(file, *r);
          if (value && SetAtom(*r, 0, a[0], a[1], sites) && SetAtom(*r, 1, a[2], a[3], sites)) {
            distances.add(r);
          } else {
            delete r;
            out.skipped++;
          }
        } else if (!OnlyDashes(line)) {
          state = SEARCHING;
          readNext = false;  // the line is looked at again as a header
        }
        break;
      }
      case ANGLES: {
        long serial = 0;
        long a[6];
        float x[9];
        dbtext::Fields f(line);
        if (f.Integer(&serial) && AtomPair(f, a) && AtomPair(f, a + 2) && AtomPair(f, a + 4) &&
            LabelAndPosition(f, w1, x) && f.Literal(';', false) && LabelAndPosition(f, w2, x + 3) &&
            f.Literal(';', false) && LabelAndPosition(f, w3, x + 6)) {
          AtomsList *r = new AtomsList(3);
          r->serial_ = serial;
          const bool value = ReadValue(file, *r);
          if (value && SetAtom(*r, 0, a[0], a[1], sites) && SetAtom(*r, 1, a[2], a[3], sites) &&
              SetAtom(*r, 2, a[4], a[5], sites)) {
            angles.add(r);
          } else {
            delete r;
            out.skipped++;
          }
        } else {
          more = false;  // the first other line ends the reading
          readNext = false;
        }
        break;
      }
    }
    if (readNext) more = NextLine(file, line);
  }

  const bool matches = static_cast<unsigned long>(out.atomCount) == sites &&
                       static_cast<unsigned long>(out.operatorCount) + 1 == operators;
  if (!matches) return 0;
  // Only operators the file lists can be named.
  auto keep = [&](ObjVector<AtomsList> &from, ObjVector<AtomsList> &to, int n) {
    for (unsigned long i = 0; i < from.size(); i++) {
      bool ok = true;
      for (int k = 0; k < n; k++)
        if (from[i]->atoms_[k].symop > out.operatorCount) ok = false;
      if (ok) to.add(from[i]);
      else out.skipped++;
    }
  };
  keep(distances, out.distances, 2);
  keep(angles, out.angles, 3);
  return 1;
}
