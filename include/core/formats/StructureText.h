// Small pieces shared by the readers of the structure files of simulation
// codes (VASP, CASTEP, XSF, WIEN2k, FHI-aims, Elk, DL_POLY, cube, GAMESS,
// FEFF): numbers from a line, lattices from three vectors, phases added on
// demand and the running site labels those files leave to the reader.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/Vector.h"
#include "core/util/FileHandle.h"
#include "core/util/NumberWords.h"

class Crystal;
class Scene;
class XAtom;
class UnitCell;
class XSite;

namespace structtext {

// Reads up to `max` numbers from the start of `text`, words with blanks or
// tabs between them (ReadLineNumbers of core/util/LineNumbers.h: a comma
// separates nothing, so "0,5" is a word that is no number); stops at the
// first word that is not wholly
// one plain decimal number (sign, digits, point, exponent: no hexadecimal,
// no spelled-out infinity, nothing glued to it, as in "1.2.3" or "1.0x"),
// or is not finite or beyond the range of a float. `form` says whether a
// Fortran "D" exponent counts (core/util/NumberWords.h). Returns how many
// were read.
int ScanNumbers(const char *text, double *out, int max, NumberForm form = NumberForm::kDecimal);
// The same, passing over the first word of the text (a label or keyword):
// "Si 0.1 0.2 0.3". `word` receives that word (cut to wordMax - 1
// characters). Returns the count of numbers, or -1 when there is no word.
int ScanWordNumbers(const char *text, std::string &word, size_t wordMax, double *out, int max,
                    NumberForm form = NumberForm::kDecimal);
// Whether a word is a number, a damaged number or an integer: IsNumberWord,
// IsDamagedNumber and IsIntegerWord of core/util/NumberWords.h, the rule of
// every text reader.
// Of the words of `text` from word `first` (from 0) on, at most `count`,
// read as "%f" reads them up to the first word that is no number: the index
// of the first word that starts a number but is no plain decimal one
// ("0x1p0", "1.0abc", "1.2.3", "nan"), -1 when there is none. `word`
// receives it.
int DamagedNumberWord(const char *text, int first, int count, std::string &word,
                      NumberForm form = NumberForm::kDecimal);
// The whitespace-separated words of a text.
int SplitWords(const char *text, std::string *words, int max);

// Phase k of the scene; a missing one is created (every phase after the
// first starts hidden, so that only the first is drawn at first).
Crystal &PhaseAt(Scene &scene, unsigned long k);

// Sets the cell from three lattice vectors (the columns of m, angstrom):
// c2o_ := m, o2c_ := its inverse, and a, b, c, alpha, beta, gamma. False
// (and nothing changed) when the vectors span no volume or are not finite.
bool SetLatticeColumns(UnitCell &cell, const double m[3][3]);
// Whether every lattice vector (column k of m, angstrom) has a length a
// cell edge can have (core/model/CellEdges.h); when one has not, false
// with the problem named on line[k], the line that gave that vector.
bool LatticeVectorsUsable(const double m[3][3], const long line[3]);
// The same for the lengths a, b and c that one line gives.
bool CellEdgesUsable(const double abc[3], long line);
// inv := m^-1 of a 3 x 3 matrix; false when m is singular or not finite.
bool Invert3(const double m[3][3], double inv[3][3]);
void MulVec3(const double m[3][3], const double *v, double *out);
// Whether the Cartesian-to-fractional matrix a file prints (rows 0 to 2,
// the translation in column 3) is its cell's own, only rounded: each element
// within `rounding` of the cell's (half a unit of the last decimal printed,
// 0 for an exact value), and at least within 5e-6, the room that the
// rounding of the printed cell it was computed from takes (a matrix
// printed to six decimals from a cell whose angles have two). Used so, the
// cell's exact matrix replaces the printed one: six decimals of 1/1927
// alone move atoms of a 1927 A cell by 0.1 A.
bool PrintedMatrixIsCells(const double (*printed)[4], const double (*rounding)[4], const double (*cell)[4]);
// Marks the phase as a molecule: no lattice, Cartesian coordinates.
void MarkMolecule(Crystal &phase);


// Labels sites first .. first + count - 1 of the list from their symbols:
// each gets its symbol followed by a number, one more than the number of
// the nearest earlier site of the run whose symbol is contained in its own
// (O after O1 gives O2, Os after O2 gives Os3, O after Os1 gives O1).
void NumberLabels(ObjVector<XSite> &sites, unsigned long first, unsigned long count);

// The path with everything from the last "." of its file name on replaced
// by ext (ext appended when the name has no ".").
std::string ReplaceExtension(const std::string &path, const char *ext);

// 0 when the file exists and opens, -4 when it does not exist, -3 when it
// exists but cannot be read.
int OpenError(const std::string &path);
// The file open for reading in binary mode, past a UTF-8 byte-order mark
// at its start; when it cannot be opened the handle is empty and `error` is
// -4 (no such file) or -3 (not readable).
FileHandle OpenForReading(const std::string &path, int &error);
// The same for a text in memory (for readers that also take one): the
// handle reads `text`, which must outlive it; empty when no stream can be
// made.
FileHandle OpenTextForReading(const std::string &text);

// Writers of one cell of a built scene: the lower bound of the cell
// window on each axis is the phase's drawing-range minimum when that range
// is at least one cell wide and does not hold the whole cell 0 .. 1, and 0
// otherwise.
void CellWindowLower(const Crystal &phase, double lower[3]);
// The fractional coordinates in `phase` of a built atom (whose position is
// Cartesian in the drawing frame).
void AtomFractional(const Crystal &phase, const XAtom &atom, double f[3]);

// Files without occupancies (POSCAR, CONFIG, XYZ) hold one species per
// position. An atom of a site that shares its position with others (the
// chain of XSite::nextShared_, of which only the first site makes atoms)
// is written as the species with the largest occupancy summed over the
// chain, the first of them where several are equal. Pick gives the site of
// that species to write (its first site in the chain); Report says through
// IO::Printf which shared positions were written so.
class SharedPositions {
 public:
  const XSite &Pick(const Crystal &phase, long site);
  void Report(const char *kind) const;

 private:
  struct Choice {
    const Crystal *phase;
    long site, written;
  };
  std::vector<Choice> choices_;
  std::map<std::pair<const Crystal *, long>, size_t> chosen_;  // into choices_
};

// Prints through IO::Printf that the file holds more atoms than one phase
// can hold.
void ReportTooManyAtoms(long long count);
const long long kMaxAtoms = 1073741823;

}  // namespace structtext
