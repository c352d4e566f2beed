// Readers of the volumetric files of other programs: Gaussian cube, VASP
// (CHGCAR, PARCHG, LOCPOT, ELFCAR and alike), XSF data grids, CASTEP
// formatted densities, WIEN2k ".rho"/".eb", X-PLOR maps, "3D Fourier Map"
// ".fou" files, GAMESS grid files (".mmp") and DVXa ".sca" files.
//
// Every reader takes the path, and fills the title, the values, the interval
// counts n and the lattice parameters of cell (only what the format gives).
// On success (0) values holds (n[0]+1)(n[1]+1)(n[2]+1) floats, x fastest,
// with the periodic boundary planes repeated (see VolData). A file that
// cannot be opened gives -3; a header that is missing or inconsistent, counts
// out of range, or values that end before the grid is full give -1; so does
// a word after the last value of the grids that end their file (WIEN2k,
// DVXa) or after the one value of a ".fou" line.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class TextScanner;
class UnitCell;

// Grids of more values than this are refused (4 bytes each).
const unsigned long kMaxGridValues = 1ul << 30;

[[nodiscard]] int readCUBEgrid(const std::string &path, std::string &title, std::vector<float> &values, int *n,
                 UnitCell &cell);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readCUBEgridStream(FILE *file, std::string &title, std::vector<float> &values, int *n,
                                     UnitCell &cell);
// volumeFlag 1 divides every value by the cell volume in cubic Bohr (charge
// densities are stored multiplied by it).
[[nodiscard]] int readVASPgrid(const std::string &path, std::string &title, std::vector<float> &values, int *n,
                 UnitCell &cell, int volumeFlag);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readVASPgridStream(FILE *file, std::string &title, std::vector<float> &values, int *n,
                                     UnitCell &cell, int volumeFlag);
// Also sets the cell's placement records from the grid's origin and its
// first two spanning vectors. `origin` receives the origin (angstrom).
[[nodiscard]] int readXSFgrid(const std::string &path, std::string &title, std::vector<float> &values, int *n,
                UnitCell &cell, float *origin);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readXSFgridStream(FILE *file, std::string &title, std::vector<float> &values, int *n,
                                    UnitCell &cell, float *origin);
[[nodiscard]] int readCASTEP_CHG(const std::string &path, std::string &title, std::vector<float> &values,
                   int *n, UnitCell &cell);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readCASTEP_CHGStream(FILE *file, std::string &title, std::vector<float> &values,
                                       int *n, UnitCell &cell);
[[nodiscard]] int readWIEN2Kgrid(const std::string &path, std::string &title, std::vector<float> &values,
                   int *n, UnitCell &cell);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readWIEN2KgridStream(FILE *file, std::string &title, std::vector<float> &values,
                                       int *n, UnitCell &cell);
[[nodiscard]] int readXPLORgrid(const std::string &path, std::string &title, std::vector<float> &values, int *n,
                  UnitCell &cell);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readXPLORgridStream(FILE *file, std::string &title, std::vector<float> &values, int *n,
                                      UnitCell &cell);
[[nodiscard]] int readFOUgrid(const std::string &path, std::string &title, std::vector<float> &values, int *n,
                UnitCell &cell);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readFOUgridStream(FILE *file, std::string &title, std::vector<float> &values, int *n,
                                    UnitCell &cell);
[[nodiscard]] int readMMPgrid(const std::string &path, std::string &title, std::vector<float> &values, int *n,
                UnitCell &cell);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readMMPgridStream(FILE *file, std::string &title, std::vector<float> &values, int *n,
                                    UnitCell &cell);
[[nodiscard]] int readDVXAgrid(const std::string &path, std::string &title, std::vector<float> &values, int *n,
                 UnitCell &cell);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readDVXAgridStream(FILE *file, std::string &title, std::vector<float> &values, int *n,
                                     UnitCell &cell);

// The head of a Gaussian cube file: title, atom count, origin (Bohr) and,
// per axis, the point count and step vector as written (a negative count
// gives angstrom). False when a line is missing or a count is 0 or too
// large; the scanner then stands after the third axis line.
struct CubeHeader {
  std::string title;
  long natoms = 0;
  double origin[3] = {0, 0, 0};
  long counts[3] = {0, 0, 0};
  double step[3][3] = {};  // step[k]: the step vector of axis k
};
[[nodiscard]] bool ReadCubeHeader(TextScanner &s, CubeHeader &h);

// The head of a GAMESS grid file (".mmp"): title, point counts, origin and
// steps of the three axes (angstrom). False when a line is missing or
// malformed; the counts are not checked.
struct MmpHeader {
  std::string title;
  int points[3] = {0, 0, 0};
  float origin[3] = {0, 0, 0};
  float step[3] = {0, 0, 0};
};
[[nodiscard]] bool ReadMmpHeader(TextScanner &s, MmpHeader &h);

// One number (or whole integer) of a grid file, for the grid readers: a
// word that is no number whole ("1.2.3", "0.5x", "2.5" for an integer) is
// refused naming its line and `what` ("cell value"); the end of the file
// is named as such. The float form also refuses a value beyond the range
// of a float.
[[nodiscard]] bool GridFileNumber(TextScanner &s, float &v, const char *what);
// After the last value of a grid that ends its file: true when only white
// space follows; else false, naming the line of the word that follows.
[[nodiscard]] bool GridEndsOrProblem(TextScanner &s, unsigned long count);
[[nodiscard]] bool GridFileNumber(TextScanner &s, double &v, const char *what);
[[nodiscard]] bool GridFileInteger(TextScanner &s, int &v, const char *what);
[[nodiscard]] bool GridFileInteger(TextScanner &s, long &v, const char *what);

// Copies the planes x = 0, y = 0 and z = 0 onto x = n[0], y = n[1] and
// z = n[2] of a stored grid, so that a file that lists n points per axis
// gets its repeated periodic planes.
void CompleteGridBoundary(std::vector<float> &values, const int *n);
