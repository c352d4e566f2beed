// The PDB reader: the records of a file one by one, then the sites in
// fractions of the cell where CRYST1 gives one.
#include "core/formats/PdbFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/formats/FixedColumns.h"
#include "core/formats/PdbElements.h"
#include "core/formats/PdbRecords.h"
#include "core/formats/SpgLookup.h"
#include "core/formats/SpgSymbol.h"
#include "core/formats/StructureText.h"
#include "core/model/Crystal.h"
#include "core/model/IsoNotGiven.h"
#include "core/model/XSite.h"
#include "core/scene/Scene.h"
#include "core/util/FileHandle.h"
#include "core/util/IO.h"
#include "core/util/TextFile.h"

namespace {

using fixedcol::Columns;

bool HasLetterOrDigit(const char *s) {
  for (; *s; s++)
    if (std::isalnum(static_cast<unsigned char>(*s))) return true;
  return false;
}

// The first word of a text, at most maxLen characters of it.
std::string FirstWord(const std::string &text, size_t maxLen) {
  std::string words[1];
  if (structtext::SplitWords(text.c_str(), words, 1) == 0) return std::string();
  return words[0].substr(0, maxLen);
}

// One row of an ORIGX, SCALE or MTRIX matrix from column 11 on: four
// numbers, or three where the translation (columns 46 to 55) is left
// blank. False when the row cannot be read.
bool ReadMatrixRow(const std::string &line, double *row) {
  if (line.size() < 11) return false;
  double v[4] = {0, 0, 0, 0};
  const int n = structtext::ScanNumbers(line.c_str() + 10, v, 4);
  if (n < 3 || (n == 3 && Columns(line, 46, 55).find_first_not_of(' ') != std::string::npos)) return false;
  for (int k = 0; k < 4; k++) row[k] = v[k];
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

namespace pdbread {

int PdbRecords::ReadRecords() {
  while (more_lines(f.get())) {
    if (atoms > structtext::kMaxAtoms) {
      structtext::ReportTooManyAtoms(atoms);
      return -1;
    }
    get_line(line, f.get());
    lineNumber++;
    if (line[0] == '#' || !HasLetterOrDigit(line.c_str())) continue;
    const std::string record = FirstWord(line, 6);
    lastAtom.clear();
    if (record == "MODEL") {
      if (++models > 1) pastFirstModel = inLaterModel = true;
      continue;
    }
    if (record == "ENDMDL" || record == "END") {
      // The end of a model; without MODEL records the end of a frame, and
      // the atom records after it are another frame's.
      if (models == 0 && atoms > 0) {
        pastFirstModel = frameEnded = true;
      } else if (record == "ENDMDL" && models > 0) {
        pastFirstModel = true;
        inLaterModel = false;
      }
      continue;
    }
    if (record.find("CRYST") != std::string::npos) {
      if (ReadCryst1() != 0) return -1;
    } else if (record.find("ORIGX") != std::string::npos || record.find("SCALE") != std::string::npos ||
               record.find("MTRIX") != std::string::npos) {
      ReadMatrix(record);
    } else if (record.find("ATOM") != std::string::npos || record.find("HETATM") != std::string::npos) {
      if (ReadAtom() != 0) return -1;
    } else if (record.find("CONECT") != std::string::npos) {
      if (!inLaterModel) ReadConect();
    } else if (record.find("TER") != std::string::npos) {
      if (!pastFirstModel) ter.push_back(static_cast<int>(atoms));
    } else if (record.find("TITLE") != std::string::npos) {
      ReadTitle();
    } else if (record == "ANISOU") {
      if (!pastFirstModel) ReadAnisou();
    }
  }
  return 0;
}

// The cell of a CRYST1 record (columns 7 to 54) and its space group
// (columns 56 to 66, as far as the line reaches).
int PdbRecords::ReadCryst1() {
  double v[6];
  if (line.size() < 7 || structtext::ScanNumbers(line.c_str() + 6, v, 6) != 6) {
    IO::SetColumnsProblem(lineNumber, 7, 54, "the CRYST1 record gives no cell:\n%.80s", line.c_str());
    return -1;
  }
  // A cube of 1 A is how the format says that there is no crystal cell
  // (entries from NMR and electron microscopy), and edges of 0 are how
  // writers of molecules without a periodic box say it: such a file is a
  // molecule, as one without CRYST1.
  bool placeholder = true;
  for (int k = 0; k < 6; k++) placeholder = placeholder && std::fabs(v[k] - (k < 3 ? 1.0 : 90.0)) < 1e-6;
  const bool noEdges = v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0;
  if (placeholder || noEdges) {
    if (cell.latticeId_ < 1) placeholderCell = placeholder ? 1 : 2;
    return 0;
  }
  for (int k = 0; k < 6; k++) cellParam[k] = fixedcol::ClampToFloat(v[k]);
  UnitCell probe;
  probe.SetCellParameters(cellParam);
  double m[3][3];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) m[i][j] = probe.c2o_(i, j);
  bool usable = v[0] > 0 && v[1] > 0 && v[2] > 0;
  for (int k = 0; k < 6; k++) usable = usable && std::fabs(v[k]) < 1e30;
  if (!usable || !structtext::SetLatticeColumns(cell, m)) {
    IO::SetColumnsProblem(lineNumber, 7, 54, "the CRYST1 record gives no cell:\n%.80s", line.c_str());
    return -1;
  }

  for (int k = 0; k < 6; k++) cell.cellParam_[k] = cellParam[k];
  std::string text = Columns(line, 56, 66);
  if (text.find_first_not_of(" \t") != std::string::npos) {
    // Columns 56 to 66, or to the end of a line that stops before column
    // 66 (writers leave out Z and the blanks after the symbol); a blank
    // field leaves P 1. A rhombohedral group on hexagonal axes is written
    // "H 3", and a setting may follow a ":".
    const size_t h = text.find('H');
    if (h != std::string::npos) text[h] = 'R';
    const size_t colon = text.find(':');
    if (colon != std::string::npos) text.resize(colon);
    std::vector<char> t(text.begin(), text.end());
    t.push_back('\0');
    get_space_group_for_CIF(t.data(), cell.spgName_, sizeof cell.spgName_);
  }
  cell.latticeId_ = 1;
  placeholderCell = 0;
  cellScale = Matrix44();
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) cellScale.m[i][j] = cell.o2c_(i, j);
  return 0;
}

// One row of a matrix, from its own record: the digit after the record's
// name is the row. (A missing row leaves the set incomplete; the records
// around it are read for what they are.)
void PdbRecords::ReadMatrix(const std::string &record) {
  const size_t at = record.find("ORIGX") != std::string::npos   ? record.find("ORIGX")
                    : record.find("SCALE") != std::string::npos ? record.find("SCALE")
                                                                : record.find("MTRIX");
  const std::string kind = record.substr(at, 5);
  MatrixRecords *set = kind == "ORIGX" ? &origx : kind == "SCALE" ? &scale : nullptr;
  if (!set) {
    std::string serial = Columns(line, 8, 10);
    const size_t b = serial.find_first_not_of(' ');
    serial = b == std::string::npos ? std::string() : serial.substr(b, serial.find_last_not_of(' ') + 1 - b);
    const std::string name = serial.empty() ? kind : kind + " " + serial;
    const auto found = mtrixByName.emplace(name, mtrix.size());
    if (found.second) {
      mtrix.emplace_back();
      mtrix.back().name = name;
    }
    set = &mtrix[found.first->second];
  } else {
    set->name = kind;
  }
  const char digit = at + 5 < record.size() ? record[at + 5] : '\0';
  const int row = digit >= '1' && digit <= '3' && at + 6 == record.size() ? digit - '0' : 0;
  if (row == 0 || !ReadMatrixRow(line, set->m.m[row - 1])) {
    if (set->unreadable == 0) set->unreadable = row > 0 ? row : -1;
    return;
  }
  set->rows |= 1u << (row - 1);
}

// Matrices of which the file gives only some rows, or rows that cannot be
// read, are left out: the user is told, and for SCALE that the cell of
// CRYST1 turned the positions into fractions instead.
void PdbRecords::ReportMatrices() const {
  std::vector<const MatrixRecords *> sets = {&origx, &scale};
  for (const MatrixRecords &m : mtrix) sets.push_back(&m);
  for (const MatrixRecords *m : sets) {
    if (m->rows == 0 && m->unreadable == 0) continue;
    if (m->Whole()) continue;
    const std::string kind = m->name.substr(0, 5);
    std::string why;
    if (m->unreadable > 0) {
      why = kind + std::to_string(m->unreadable) + " cannot be read";
    } else if (m->unreadable < 0) {
      why = "a " + kind + " record names no row 1, 2 or 3";
    } else {
      for (int r = 0; r < 3; r++)
        if (!(m->rows & (1u << r))) {
          why = kind + std::to_string(r + 1) + " is missing";
          break;
        }
    }
    const bool fallBack = kind == "SCALE" && cell.latticeId_ > 0;
    IO::Printf("The %s matrix is not whole (%s): %s.\n", m->name.c_str(), why.c_str(),
               fallBack ? "the positions were turned into fractions with the cell of the CRYST1 record instead"
                        : "it was left out");
  }
}

// An ATOM or HETATM record of the first model: a site, its Cartesian
// position kept for later.
int PdbRecords::ReadAtom() {
  if (pastFirstModel) {
    if (frameEnded) {
      laterFrames++;
      frameEnded = false;
      inLaterModel = true;
    }
    leftOut++;
    return 0;
  }
  std::unique_ptr<XSite> site(new XSite);
  std::string label = FirstWord(Columns(line, 13, 16), 4);
  if (label.empty()) label = "A";
  site->SetLabel(label.c_str());
  // x, y and z fill columns 31 to 54, eight each: a field that holds no
  // number, or more than one (the columns of a damaged line are
  // shifted), makes the file unreadable.
  double r[3] = {0, 0, 0};
  if (line.size() < 54) {
    IO::SetColumnsProblem(lineNumber, 31, 54, "atom record %lld ends inside its coordinates:\n%.80s", atoms + 1,
                          line.c_str());
    return -1;
  }
  for (int k = 0; k < 3; k++)
    if (!fixedcol::WholeNumber(Columns(line, 31 + 8 * k, 38 + 8 * k), r[k])) {
      IO::SetColumnsProblem(lineNumber, 31 + 8 * k, 38 + 8 * k,
                            "the %c coordinate of atom record %lld is no finite number:\n%.80s", "xyz"[k], atoms + 1,
                            line.c_str());
      return -1;
    }
  // Occupancy (columns 55 to 60) and B (61 to 66) are read when the
  // line reaches them; a field that holds more than one number, or an
  // occupancy that fills no site, comes from a line whose columns are
  // shifted.
  const std::string occ = Columns(line, 55, 60), b = Columns(line, 61, 66);
  double v;
  if (occ.find_first_not_of(' ') != std::string::npos) {
    if (!fixedcol::WholeNumber(occ, v)) {
      IO::SetColumnsProblem(lineNumber, 55, 60, "the occupancy \"%s\" is no number:\n%.80s", occ.c_str(),
                            line.c_str());
      return -1;
    }
    if (v >= 0.0 && v <= 1.0) {
      site->occupancy_ = static_cast<float>(v);
    } else if (occupanciesOutside++ == 0) {
      // The site keeps its occupancy of 1; the user is told once.
      firstOccupancyLine = lineNumber;
      firstOccupancy = occ;
    }
  }
  if (b.find_first_not_of(' ') != std::string::npos) {
    // Columns 67 to 72 are blank: a digit in column 67 is the B of a
    // shifted line running on.
    const bool runsOn = line.size() >= 67 && (IsDigit(line[66]) || line[66] == '.') && IsDigit(line[65]);
    if (!fixedcol::WholeNumber(b, v) || runsOn) {
      IO::SetColumnsProblem(lineNumber, 61, 66, "\"%s\"%s is no displacement parameter B:\n%.80s", b.c_str(),
                            runsOn ? " (the number runs on into column 67)" : "", line.c_str());
      return -1;
    }
    site->isoDisp_ = static_cast<float>(v);
  } else {
    site->flags_ |= kSiteIsoNotGiven;  // no B: the stand-in, no value of the file
  }
  if (!SetPdbElement(*site, line, lineNumber)) return -1;
  for (int k = 0; k < 3; k++) {
    cart.push_back(r[k]);
    site->xyz_[k] = fixedcol::ClampToFloat(r[k]);
  }
  serials.push_back(SerialOf(Columns(line, 7, 11)));
  atomIds.push_back(Columns(line, 7, 16));
  phase.sites_.add(site.release());
  atoms++;
  lastAtom = line;
  lastAtomLine = lineNumber;
  return 0;
}

void PdbRecords::ReadTitle() {
  if (line.size() >= 11) {
    // Continuation lines start their text with a blank.
    const std::string title = line.substr(10);
    const size_t b = title.find_first_not_of(" \t"), e = title.find_last_not_of(" \t");
    phase.title_ = b == std::string::npos ? std::string() : title.substr(b, e - b + 1);
  }
}

void PdbRecords::ReportLeftOut() const {
  if (placeholderCell == 1)
    IO::Printf("The CRYST1 record holds the cell 1 x 1 x 1 A that stands for none: the file is read as a molecule.\n");
  else if (placeholderCell == 2)
    IO::Printf("The CRYST1 record holds cell edges of 0, which stand for none: the file is read as a molecule.\n");
  const long held = models > 1 ? models : laterFrames + 1;
  if (held > 1)
    IO::Printf("The file holds %ld models: the first was read, the other %ld (%lld atom records) were left out.\n",
               held, held - 1, leftOut);
  else if (leftOut > 0)
    IO::Printf("The %lld atom records after the end of the first model (ENDMDL) were left out.\n", leftOut);
}

// The END record is left out by many writers: the end of the file ends
// the atoms. A last atom record cut inside one of its number fields
// (occupancy, columns 55 to 60; displacement, 61 to 66) comes from a file
// that was cut; one cut within its coordinates is refused by ReadAtom.
int PdbRecords::CheckLastAtom() const {
  if (!lastAtom.empty()) {
    const size_t n = lastAtom.size();
    if ((n > 54 && n < 60) || (n > 60 && n < 66)) {
      IO::SetColumnsProblem(lastAtomLine, n < 60 ? 55 : 61, n < 60 ? 60 : 66,
                            "the last atom record ends inside column %zu, within a number: the file is cut "
                            "short.\n%.80s",
                            n, lastAtom.c_str());
      return -1;
    }
  }
  return 0;
}

// The anisotropic displacement values of an ANISOU record are not read;
// the record names its atom as the atom record does, and follows it.
void PdbRecords::ReadAnisou() {
  std::string id = Columns(line, 7, 16);
  if (!atomIds.empty() && id == atomIds.back()) return;
  anisouUnmatched.push_back(std::move(id));
  anisouLines.push_back(lineNumber);
}

// ANISOU records whose atom no atom record of the first model gives: the
// user is told once, with the first of them.
void PdbRecords::ReportAnisou() const {
  if (anisouUnmatched.empty()) return;
  std::vector<std::string> ids(atomIds);
  std::sort(ids.begin(), ids.end());
  long long missing = 0;
  size_t first = 0;
  for (size_t k = 0; k < anisouUnmatched.size(); k++)
    if (!std::binary_search(ids.begin(), ids.end(), anisouUnmatched[k]) && missing++ == 0) first = k;
  if (missing == 0) return;
  IO::Printf("%lld ANISOU record%s name%s an atom that no atom record gives (the first on line %ld: \"%s\"): %s "
             "passed over.\n",
             missing, missing == 1 ? "" : "s", missing == 1 ? "s" : "", anisouLines[first],
             anisouUnmatched[first].c_str(), missing == 1 ? "it was" : "they were");
}

void PdbRecords::ReportOccupancies() const {
  if (occupanciesOutside == 0) return;
  IO::Printf("%lld atom record%s give%s an occupancy outside 0 to 1 (the first on line %ld: \"%s\"): %s taken "
             "as 1.\n",
             occupanciesOutside, occupanciesOutside == 1 ? "" : "s", occupanciesOutside == 1 ? "s" : "",
             firstOccupancyLine, firstOccupancy.c_str(), occupanciesOutside == 1 ? "it was" : "they were");
}

// The sites of a crystal in fractions of its cell: SCALE applied to the
// coordinates of the atom records (ORIGX maps them to the depositor's frame,
// which does not enter). SCALE rows are printed to six decimals (their
// translations to five), from a cell whose edges and angles CRYST1 prints
// rounded too: rows within 5e-6 of the matrix of the CRYST1 cell are that
// matrix, and the cell's exact one is taken, so that atoms far from the
// origin do not move by the rounding. Other rows (another frame) hold. A
// file without a whole SCALE matrix gets the matrix of its cell.
void PdbRecords::ToFractional(long long nSites) {
  LookUpSpaceGroup(cell, cell.spgName_, true);
  // Six decimals, five for the translations.
  static const double kRounding[3][4] = {{5e-7, 5e-7, 5e-7, 5e-6}, {5e-7, 5e-7, 5e-7, 5e-6}, {5e-7, 5e-7, 5e-7, 5e-6}};
  const bool sameAsCell = scale.Whole() && structtext::PrintedMatrixIsCells(scale.m.m, kRounding, cellScale.m);
  const Matrix44 &S = sameAsCell || !scale.Whole() ? cellScale : scale.m;
  double M[3][4];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) M[i][j] = S.m[i][j];
  for (long long s = 0; s < nSites; s++) {
    XSite &site = *phase.sites_[firstSite + static_cast<unsigned long>(s)];
    const double *r = &cart[3 * static_cast<size_t>(s)];
    for (int i = 0; i < 3; i++)
      site.xyz_[i] = fixedcol::ClampToFloat(M[i][0] * r[0] + M[i][1] * r[1] + M[i][2] * r[2] + M[i][3]);
  }
}

}  // namespace pdbread

namespace {

using pdbread::PdbRecords;

int ReadPdb(FileHandle &f, Scene &scene) {
  Crystal &phase = structtext::PhaseAt(scene, 0);
  UnitCell &cell = phase.cell_;
  phase.title_ = "PDB File";
  cell.latticeId_ = -1;

  PdbRecords records(f, phase);
  if (records.ReadRecords() != 0) return -1;
  f.reset();
  records.ReportLeftOut();
  records.ReportMatrices();
  records.ReportOccupancies();
  records.ReportAnisou();

  const long long nSites = static_cast<long long>(phase.sites_.size() - records.firstSite);
  if (nSites == 0 && cell.latticeId_ < 1) return -1;
  if (records.CheckLastAtom() != 0) return -1;
  records.AddConnections(nSites);
  if (cell.latticeId_ > 0) records.ToFractional(nSites);
  return 0;
}

}  // namespace

int readPDBfile(const std::string &path, Scene &scene) {
  int openError = 0;
  FileHandle f = structtext::OpenForReading(path, openError);
  if (!f) return openError;
  return ReadPdb(f, scene);
}

int readPDBtext(const std::string &text, Scene &scene) {
  FileHandle f = structtext::OpenTextForReading(text);
  if (!f) return -1;
  return ReadPdb(f, scene);
}
