#include "core/formats/PdbFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Vec3.h"
#include "core/formats/ElementFromLabel.h"
#include "core/formats/FixedColumns.h"
#include "core/formats/PdbElements.h"
#include "core/formats/SpgLookup.h"
#include "core/formats/SpgSymbol.h"
#include "core/formats/StructureText.h"
#include "core/model/Bond.h"
#include "core/model/Crystal.h"
#include "core/model/IsoNotGiven.h"
#include "core/model/XAtom.h"
#include "core/model/XSite.h"
#include "core/scene/Scene.h"
#include "core/util/FileHandle.h"
#include "core/util/IO.h"
#include "core/util/KeptDigits.h"
#include "core/util/TextFile.h"
#include "core/util/Utf8.h"

namespace {

using fixedcol::Columns;

struct Matrix44 {
  double m[4][4];
  Matrix44() {
    for (int i = 0; i < 4; i++)
      for (int j = 0; j < 4; j++) m[i][j] = i == j ? 1.0 : 0.0;
  }
};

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

// A serial of five columns written in the hybrid-36 form of files of more
// than 99,999 atoms: "A0000" (100,000) to "ZZZZZ" in digits and upper-case
// letters, then "a0000" to "zzzzz" in digits and lower-case letters. False
// for any other text.
bool Hybrid36Serial(const std::string &field, long &v) {
  if (field.size() != 5) return false;
  const bool upper = field[0] >= 'A' && field[0] <= 'Z', lower = field[0] >= 'a' && field[0] <= 'z';
  if (!upper && !lower) return false;
  const long kSpan = 36L * 36 * 36 * 36;  // values of four base-36 digits
  long n = 0;
  for (char c : field) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (upper && c >= 'A' && c <= 'Z')
      d = c - 'A' + 10;
    else if (lower && c >= 'a' && c <= 'z')
      d = c - 'a' + 10;
    else
      return false;
    n = n * 36 + d;
  }
  v = n - 10 * kSpan + 100000 + (lower ? 26 * kSpan : 0);
  return true;
}

// The serials of a CONECT record (from column 7). The fixed layout gives
// five columns to each serial, so five-digit serials run together
// ("1234512346", " 999910000", "A0000A0001" in the hybrid-36 form); a
// record whose text is such fields is read by columns, any other one as
// words separated by blanks, tabs or commas.
std::vector<long> ConectSerials(const std::string &line) {
  std::vector<long> out;
  if (line.size() <= 6) return out;
  std::string text = line.substr(6);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  bool fixed = !text.empty() && text.size() % 5 == 0;
  long h;
  for (size_t k = 0; fixed && k < text.size(); k += 5) {
    if (Hybrid36Serial(text.substr(k, 5), h)) continue;
    size_t d = k;
    while (d < k + 5 && text[d] == ' ') d++;
    if (d < k + 5 && text[d] == '-') d++;
    if (d == k + 5) fixed = false;
    for (; fixed && d < k + 5; d++)
      if (text[d] < '0' || text[d] > '9') fixed = false;
  }
  if (fixed) {
    for (size_t k = 0; k < text.size(); k += 5)
      out.push_back(Hybrid36Serial(text.substr(k, 5), h) ? h : std::atol(text.substr(k, 5).c_str()));
    return out;
  }
  const char *p = text.c_str();
  while (*p) {
    while (*p == ' ' || *p == '\t' || *p == ',') p++;
    if (!*p) break;
    const char *b = p;
    while (*p && *p != ' ' && *p != '\t' && *p != ',') p++;
    long v;
    // A word that is no number ends the record.
    const std::string word(b, static_cast<size_t>(p - b));
    if (!Hybrid36Serial(word, v) && !fixedcol::Integer(word, v)) break;
    out.push_back(v);
  }
  return out;
}

// The serial of an atom record (columns 7 to 11): an integer with nothing
// but blanks around it, or a hybrid-36 serial, else kNoSerial.
constexpr long kNoSerial = -2147483647L - 1;
long SerialOf(const std::string &field) {
  long h;
  if (Hybrid36Serial(field, h)) return h;
  const char *p = field.c_str();
  char *end;
  errno = 0;
  const long v = std::strtol(p, &end, 10);
  if (end == p || errno == ERANGE) return kNoSerial;
  while (*end == ' ') end++;
  return *end ? kNoSerial : v;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int _get_shift_num(int serial, std::vector<int> &terList) {
  // The walk subtracts one for each entry below the running value. The
  // list is non-decreasing, so the entries that do so form a prefix: entry
  // k (0-based) takes one off when terList[k] + k < serial - 1, a test that
  // only turns false once along the list.
  const long long v0 = static_cast<long long>(serial) - 1;
  size_t lo = 0, hi = terList.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (static_cast<long long>(terList[mid]) + static_cast<long long>(mid) < v0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return static_cast<int>(v0 - static_cast<long long>(lo));
}

namespace {

// What the records of a file have given so far, and the steps that read
// them: ReadRecords reads the records one by one, the steps after it check
// the end of the file and put the sites and connections in place.
struct PdbRecords {
  PdbRecords(FileHandle &file, Crystal &crystal)
      : f(file), phase(crystal), cell(crystal.cell_), firstSite(crystal.sites_.size()) {}

  int ReadRecords();
  int ReadCryst1();
  void ReadMatrix(const std::string &record);
  void ReportMatrices() const;
  int ReadAtom();
  void ReadConect();
  void ReadTitle();
  void ReportLeftOut() const;
  void ReportOccupancies() const;
  int CheckLastAtom() const;
  void AddConnections(long long nSites);
  void ToFractional(long long nSites);

  FileHandle &f;
  Crystal &phase;
  UnitCell &cell;
  // The rows an ORIGXn, SCALEn or MTRIXn record gives, row n of its
  // matrix each: the set is whole when all three rows are there and can be
  // read. `name`: MTRIX and its serial number (columns 8 to 10), which
  // tells the matrices of the non-crystallographic copies apart.
  struct MatrixRecords {
    std::string name;
    Matrix44 m;
    unsigned rows = 0;  // bit n - 1 for row n
    int unreadable = 0;  // the first row that could not be read
    bool Whole() const { return rows == 7 && unreadable == 0; }
  };
  // The matrix of the CRYST1 cell, and the SCALE rows the file gives.
  // ORIGX (to the depositor's frame) and MTRIX (non-crystallographic
  // copies) are read and not used.
  Matrix44 cellScale;
  MatrixRecords scale, origx;
  std::vector<MatrixRecords> mtrix;
  std::map<std::string, size_t> mtrixByName;  // the place in mtrix of each name
  std::vector<int> ter;
  std::vector<double> cart;  // Cartesian positions of the sites read, 3 a site
  // The serial of each site's record (columns 7 to 11); kNoSerial where
  // the field holds no integer.
  std::vector<long> serials;
  // Connections as the CONECT records give them: the two serials of a
  // row, and the line of the record.
  std::vector<long> conect;
  std::vector<long> conectLine;
  // Occupancies outside 0 to 1 (simulation codes write charges there),
  // taken as 1: how many, and the first such record's line and field.
  long long occupanciesOutside = 0;
  long firstOccupancyLine = 0;
  std::string firstOccupancy;
  float cellParam[6] = {0, 0, 0, 0, 0, 0};
  const unsigned long firstSite;
  long long atoms = 0;
  std::string lastAtom;  // the last ATOM or HETATM record, when it is the file's last line
  long lastAtomLine = 0;
  // Whole lines: a CONECT record may list more partners than 80 columns
  // hold.
  std::string line;
  long lineNumber = 0;
  // The models of an ensemble (NMR entries, trajectories) are MODEL ..
  // ENDMDL blocks of the same atoms: the first is read, the others counted.
  // Trajectories written without MODEL records end each frame with END or
  // ENDMDL instead: the frames after the first are counted the same way.
  long models = 0;
  bool pastFirstModel = false;
  bool inLaterModel = false;  // within a later model or frame: its CONECT records are its own
  bool frameEnded = false;    // END or ENDMDL without MODEL ended a frame of atoms
  long laterFrames = 0;       // frames after the first, without MODEL records
  long long leftOut = 0;      // atom records of the other models
  // The CRYST1 record stands for no cell: 1 its 1 A cube, 2 its edges of 0.
  int placeholderCell = 0;
};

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
  phase.sites_.add(site.release());
  atoms++;
  lastAtom = line;
  lastAtomLine = lineNumber;
  return 0;
}

// The connections of a molecule; a crystal's are left to the bond search.
void PdbRecords::ReadConect() {
  if (cell.latticeId_ >= 1) return;
  const std::vector<long> listed = ConectSerials(line);
  for (size_t k = 1; k < listed.size(); k++) {
    conect.push_back(listed[0]);
    conect.push_back(listed[k]);
    conectLine.push_back(lineNumber);
  }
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

void PdbRecords::ReportOccupancies() const {
  if (occupanciesOutside == 0) return;
  IO::Printf("%lld atom record%s give%s an occupancy outside 0 to 1 (the first on line %ld: \"%s\"): %s taken "
             "as 1.\n",
             occupanciesOutside, occupanciesOutside == 1 ? "" : "s", occupanciesOutside == 1 ? "s" : "",
             firstOccupancyLine, firstOccupancy.c_str(), occupanciesOutside == 1 ? "it was" : "they were");
}

// Each serial of a CONECT record names the site of the atom record that
// carries it, whatever gaps the serials of the file leave. Where the atom
// records carry no serials of their own to go by (fields without an
// integer, or the same serial twice, or 0 after 99999, as in files of more
// than 99,999 atoms whose serials wrap), a serial counts the atom records and the TER
// records before it. Serials that name no atom are left out, and the user
// is told.
void PdbRecords::AddConnections(long long nSites) {
  if (conect.empty()) return;
  std::vector<std::pair<long, long>> bySerial;
  bySerial.reserve(serials.size());
  bool own = true;
  for (size_t i = 0; i < serials.size() && own; i++) {
    // (99999 followed by a smaller serial: the five digits wrapped.)
    own = serials[i] != kNoSerial && !(i > 0 && serials[i - 1] >= 99999 && serials[i] < serials[i - 1]);
    bySerial.emplace_back(serials[i], static_cast<long>(i));
  }
  std::sort(bySerial.begin(), bySerial.end());
  for (size_t i = 1; i < bySerial.size() && own; i++) own = bySerial[i].first != bySerial[i - 1].first;
  auto site = [&](long serial) -> long {
    if (own) {
      const auto it = std::lower_bound(bySerial.begin(), bySerial.end(), std::make_pair(serial, -1L));
      return it != bySerial.end() && it->first == serial ? it->second : -1;
    }
    if (serial < -2000000000L || serial > 2000000000L) return -1;
    const long i = _get_shift_num(static_cast<int>(serial), ter);
    return i >= 0 && i < nSites ? i : -1;
  };
  long long unknown = 0;
  long firstUnknown = 0, firstUnknownLine = 0;
  for (size_t k = 0; k + 1 < conect.size(); k += 2) {
    const long a = site(conect[k]), b = site(conect[k + 1]);
    if (a < 0 || b < 0) {
      if (unknown++ == 0) {
        firstUnknown = a < 0 ? conect[k] : conect[k + 1];
        firstUnknownLine = conectLine[k / 2];
      }
      continue;
    }
    const int row[2] = {static_cast<int>(a + static_cast<long>(firstSite)),
                        static_cast<int>(b + static_cast<long>(firstSite))};
    phase.connections_.add(row);
  }
  if (unknown > 0)
    IO::Printf("%lld connection%s of the CONECT records name%s a serial that no atom record carries (the first, "
               "%ld on line %ld): %s left out.\n",
               unknown, unknown == 1 ? "" : "s", unknown == 1 ? "s" : "", firstUnknown, firstUnknownLine,
               unknown == 1 ? "it was" : "they were");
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

namespace {

// A number in six columns: two decimals, fewer when it is too large for
// them, at most 999999 in size.
void SixColumns(double v, char out[16]) {
  if (!std::isfinite(v)) v = 0.0;
  v = std::fmax(-99999.0, std::fmin(999999.0, v));
  for (int decimals = 2; decimals >= 0; decimals--) {
    std::snprintf(out, 16, "%6.*f", decimals, StoredValue(v, decimals));
    if (std::strlen(out) <= 6) return;
  }
}

}  // namespace

int exportPDBfile(const std::string &path, Scene &scene) {
  if (scene.phases_.empty()) return -1;
  const Crystal &phase = *scene.phases_[0];
  FileHandle f(std::fopen(path.c_str(), "w"));
  if (!f) return -3;
  FILE *out = f.get();
  std::fprintf(out, "COMPND    %s\n", phase.title_.c_str());
  std::fprintf(out, "COMPND   1Created by NORIX\n");
  // A crystal is written as the atoms of one cell in P 1, with its cell
  // (CRYST1) and the matrix from the Cartesian frame of the coordinates to
  // fractions of it (SCALE): the atoms drawn on the far faces and beyond
  // the cell repeat those in it, which a reader would take as atoms of
  // their own.
  const bool crystal = phase.cell_.latticeId_ >= 0;
  double lower[3] = {0, 0, 0};
  std::vector<unsigned long> written;
  if (crystal) {
    const float *p = phase.cell_.cellParam_;
    // Numbers with the digits the model holds, and no "-0.000000" of a
    // matrix entry computed as a tiny negative number.
    std::fprintf(out, "CRYST1%9.3f%9.3f%9.3f%7.2f%7.2f%7.2f %-11s%4d\n", StoredValue(p[0], 3), StoredValue(p[1], 3),
                 StoredValue(p[2], 3), StoredValue(p[3], 2), StoredValue(p[4], 2), StoredValue(p[5], 2), "P 1", 1);
    for (int i = 0; i < 3; i++)
      std::fprintf(out, "SCALE%d    %10.6f%10.6f%10.6f     %10.5f\n", i + 1, StoredValue(phase.cell_.o2c_(i, 0), 6),
                   StoredValue(phase.cell_.o2c_(i, 1), 6), StoredValue(phase.cell_.o2c_(i, 2), 6), 0.0);
    structtext::CellWindowLower(phase, lower);
  }
  for (unsigned long a = 0; a < phase.atoms_.size(); a++) {
    if (crystal) {
      double fr[3];
      structtext::AtomFractional(phase, *phase.atoms_[a], fr);
      bool inside = true;
      for (int k = 0; k < 3; k++) {
        const double d = fr[k] - lower[k];
        if (!(d > -1e-6 && d <= 0.999999)) inside = false;
      }
      if (!inside) continue;
    }
    written.push_back(a);
  }
  const unsigned long nAtoms = written.size();
  for (unsigned long w = 0; w < nAtoms; w++) {
    const XAtom &atom = *phase.atoms_[written[w]];
    const bool known = atom.site_ >= 0 && static_cast<unsigned long>(atom.site_) < phase.sites_.size();
    static XSite blank;
    const XSite &site = known ? *phase.sites_[static_cast<unsigned long>(atom.site_)] : blank;
    double fr[3], r[3];
    structtext::AtomFractional(phase, atom, fr);
    for (int i = 0; i < 3; i++)
      r[i] = phase.cell_.c2o_(i, 0) * fr[0] + phase.cell_.c2o_(i, 1) * fr[1] + phase.cell_.c2o_(i, 2) * fr[2];
    // The serial field holds five digits; beyond 99999 atoms it wraps, so
    // that the columns after it stay in place.
    // Occupancy and B keep their six columns (fewer decimals for large
    // values), so that the element stays in columns 77 and 78.
    char occ[16], b[16];
    SixColumns(site.occupancy_, occ);
    // The column holds B: a phase that keeps U gives 8 pi^2 U.
    SixColumns(phase.isoIsB_ ? site.isoDisp_ : site.isoDisp_ * kEightPiSquared, b);
    // The name field holds four bytes: a label is cut between two
    // characters (a character cut in two would make the file no UTF-8) and
    // filled with blanks to four bytes, so that the columns after it stay
    // in place. A species of no known element is written as the name
    // readers take for one (X, or its own X1, X2, ...).
    const std::string name = Utf8Prefix(site.label_, 4);
    std::fprintf(out, "%6s%5lu %-4s%14c%8.3f%8.3f%8.3f%s%s%10c%2.2s\n", "HETATM", (w + 1) % 100000, name.c_str(),
                 ' ', StoredValue(r[0], 3), StoredValue(r[1], 3), StoredValue(r[2], 3), occ, b, ' ',
                 WrittenSpecies(site.symbol_));
  }

  // Partners of every atom in bond-list order, gathered in one pass. A
  // crystal's bonds run across the faces of its cell, which CONECT records
  // cannot say (and readers of a file with a cell leave them to their bond
  // search).
  std::vector<unsigned long> start(nAtoms + 1, 0);
  auto valid = [nAtoms, crystal](long i) { return !crystal && i >= 0 && static_cast<unsigned long>(i) < nAtoms; };
  for (unsigned long b = 0; b < phase.bonds_.size(); b++) {
    const Bond &bond = *phase.bonds_[b];
    if (!valid(bond.atom1_) || !valid(bond.atom2_)) continue;
    start[static_cast<unsigned long>(bond.atom1_) + 1]++;
    if (bond.atom2_ != bond.atom1_) start[static_cast<unsigned long>(bond.atom2_) + 1]++;
  }
  for (unsigned long a = 0; a < nAtoms; a++) start[a + 1] += start[a];
  std::vector<unsigned long> partner(start[nAtoms]);
  std::vector<unsigned long> fill(start.begin(), start.end() - 1);
  for (unsigned long b = 0; b < phase.bonds_.size(); b++) {
    const Bond &bond = *phase.bonds_[b];
    if (!valid(bond.atom1_) || !valid(bond.atom2_)) continue;
    const unsigned long a1 = static_cast<unsigned long>(bond.atom1_);
    const unsigned long a2 = static_cast<unsigned long>(bond.atom2_);
    partner[fill[a1]++] = a2;
    if (a2 != a1) partner[fill[a2]++] = a1;
  }
  // Thirteen partners a line, as many lines as an atom needs. Serials of
  // more than five digits get a blank before them, so that no two run
  // together.
  const unsigned long kPerLine = 13;
  auto serial = [out](unsigned long s) { std::fprintf(out, s > 99999 ? " %lu" : "%5lu", s); };
  for (unsigned long a = 0; a < nAtoms; a++) {
    for (unsigned long k = start[a]; k < start[a + 1]; k += kPerLine) {
      std::fprintf(out, "CONECT");
      serial(a + 1);
      const unsigned long end = std::min(start[a + 1], k + kPerLine);
      for (unsigned long j = k; j < end; j++) serial(partner[j] + 1);
      std::fprintf(out, "\n");
    }
  }
  std::fprintf(out, "END\n");
  const bool failed = std::ferror(out) != 0;
  return std::fclose(f.release()) != 0 || failed ? -3 : 0;
}
