#include "core/formats/FdatRead.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/formats/ElementFromLabel.h"
#include "core/formats/FixedColumns.h"
#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/model/SpaceGroup.h"
#include "core/model/XSite.h"
#include "core/scene/Scene.h"
#include "core/util/FileHandle.h"
#include "core/util/IO.h"
#include "core/util/TextFile.h"
#include "core/util/TextSource.h"

namespace {

using fixedcol::Columns;

bool HasUpper(const char *s) {
  for (; *s; s++)
    if (*s >= 'A' && *s <= 'Z') return true;
  return false;
}

// An integer field; 0 when it holds none.
long Field(const std::string &line, size_t first, size_t last) {
  long v = 0;
  if (!fixedcol::Integer(Columns(line, first, last), v)) return 0;
  return v;
}

std::string ReadLine(FILE *f, int size) {
  std::string buf(static_cast<size_t>(size), '\0');
  get_line(&buf[0], size, f);
  buf.resize(std::strlen(buf.c_str()));
  return buf;
}

// A field that is blank or holds one integer and nothing else.
bool BlankOrInteger(const std::string &field) {
  size_t p = field.find_first_not_of(' ');
  if (p == std::string::npos) return true;
  if (field[p] == '-' || field[p] == '+') p++;
  const size_t digits = p;
  while (p < field.size() && field[p] >= '0' && field[p] <= '9') p++;
  if (p == digits) return false;
  return field.find_first_not_of(' ', p) == std::string::npos;
}

// One atom of 27 columns starting at column `at`: the label (first word of
// five columns) and x, y, z in units of 1e-5. A blank coordinate field
// gives no value; false for a label without a letter (no element can be
// told from it) or a field that holds more than an integer: both are what
// a line shifted out of its columns reads as.
bool ReadAtom(XSite &site, const std::string &line, size_t at) {
  std::string words[1];
  const std::string label = Columns(line, at, at + 4);
  if (structtext::SplitWords(label.c_str(), words, 1) == 1) {
    if (words[0].find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") ==
        std::string::npos)
      return false;
    site.SetLabel(words[0].c_str());
    set_element_from_label(site, words[0].c_str(), true);
  }
  for (int k = 0; k < 3; k++) {
    const std::string field = Columns(line, at + 5 + 7 * k, at + 11 + 7 * k);
    if (!BlankOrInteger(field)) return false;
    long v = 0;
    if (fixedcol::Integer(field, v))
      site.xyz_[k] = static_cast<float>(static_cast<double>(v) / 100000.0);
  }
  return true;
}

}  // namespace

int readFDATstream(FILE *file, Scene &scene) {
  Crystal &phase = structtext::PhaseAt(scene, 0);
  UnitCell &cell = phase.cell_;

  const std::string head = ReadLine(file, 90);
  const bool csd = !HasUpper(head.c_str());
  // The counts have three digits each; a negative one counts nothing.
  for (size_t first : {45, 48})
    if (!BlankOrInteger(Columns(head, first, first + 2))) {
      IO::SetColumnsProblem(1, static_cast<int>(first), static_cast<int>(first + 2),
                            "the atom count \"%s\" is no whole number.", Columns(head, first, first + 2).c_str());
      return -1;
    }
  const long n1 = Field(head, 45, 47), n2 = Field(head, 48, 50);
  const long long count = (n1 > 0 ? n1 : 0) + (n2 > 0 ? n2 : 0);
  if (count > structtext::kMaxAtoms) {
    structtext::ReportTooManyAtoms(count);
    return -1;
  }
  const unsigned long firstSite = phase.sites_.size();
  for (long long i = 0; i < count; i++) phase.sites_.add(new XSite);

  const bool hasCell = Field(head, 57, 57) != 0;
  const bool hasAtoms = Field(head, 59, 59) != 0;
  long number;
  if (hasCell) {
    const std::string line = ReadLine(file, 90);
    for (int k = 0; k < 6; k++) {
      const long value = Field(line, 1 + 6 * k, 6 + 6 * k);
      const long decimals = Field(line, 37 + k, 37 + k);
      const long su = Field(line, 43 + 2 * k, 44 + 2 * k);
      const double scale = decimals > 0 ? std::pow(10.0, static_cast<double>(decimals)) : 1.0;
      cell.cellParam_[k] = static_cast<float>(value / scale);
      cell.cellEsd_[k] = static_cast<float>(su / scale);
    }
    number = Field(line, 61, 63);
  } else {
    ReadLine(file, 180);
    number = Field(head, 65, 67);
  }

  if (csd) {
    while (more_lines(file))
      if (HasUpper(ReadLine(file, 180).c_str())) break;
  } else {
    for (int k = 0; k < 3; k++) ReadLine(file, 180);
  }

  if (hasAtoms) {
    unsigned long done = 0;
    const unsigned long total = static_cast<unsigned long>(count);
    while (done < total && more_lines(file)) {
      const std::string line = ReadLine(file, 180);
      for (int k = 0; k < 3 && done < total; k++, done++)
        if (!ReadAtom(*phase.sites_[firstSite + done], line, 1 + 27 * static_cast<size_t>(k))) {
          IO::SetColumnsProblem(LastLineNumber(file), 1 + 27 * k, 27 + 27 * k,
                                "atom %lu is not in its columns (a label with a letter and coordinates as integers).",
                                done + 1);
          return -1;
        }
    }
    // A file that ends before its count of atoms is cut short.
    if (done < total) {
      IO::SetReadProblem("Its first line counts %lu atoms, but it ends before their lines do.",
                         total);
      return -1;
    }
  }
  phase.title_ = csd ? "CSD File" : "FDAT File";

  if (number < 1 || number > 230) return -1;
  const _SpaceGroup *setting = UnitCell::tableSetting(static_cast<int>(number), 1);
  cell.spgNumber_ = static_cast<int>(number);
  cell.setting_ = 1;
  std::snprintf(cell.spgName_, sizeof cell.spgName_, "%s", setting ? setting->name_ : "Custom");
  cell.latticeId_ = cell.getBravaisLatticeID();
  if (cell.latticeId_ < 0) std::snprintf(cell.spgName_, sizeof cell.spgName_, "Custom");
  return 0;
}

int readFDATfile(const std::string &path, Scene &scene) {
  return ReadFromPath(path, [&](FILE *file) { return readFDATstream(file, scene); });
}
