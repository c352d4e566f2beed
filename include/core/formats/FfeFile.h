// Output files of the function-and-error program ORFFE (".ffe"): how many
// atoms and which symmetry operators the file lists, and its interatomic
// distances and bond angles with their standard uncertainties. The
// interatomic-distance dialog lists them and shows their atoms.
//
// An atom of a record is a site of the phase moved by one of the file's
// operators and then by a lattice translation: fractional position
// W x + w + t. The file names the operator and the translation by one
// symmetry code c: operator c mod 1000 (0 the identity, 1..N the file's
// operator lines in order) and translation entry c div 1000 of
// kFfeTranslations.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/MatrixD.h"
#include "base/Object.h"
#include "base/Vector.h"

// One atom of a record.
struct AtomCode {
  int64_t site = 0;         // index into the phase's site list (the file's number - 1)
  int32_t symop = 0;        // index into the operator list
  int16_t translation = 0;  // index into kFfeTranslations
};

// One distance (two atoms) or one angle (three atoms, the second the
// vertex).
class AtomsList : public Object {
 public:
  explicit AtomsList(int n) : atoms_(new AtomCode[n]) {}
  ~AtomsList() override { delete[] atoms_; }
  AtomsList(const AtomsList &) = delete;
  AtomsList &operator=(const AtomsList &) = delete;

  int32_t serial_ = 0;  // the number at the start of the file's line
  AtomCode *atoms_;     // 2 or 3 entries
  float value_ = 0.0f;  // angstrom or degrees
  float su_ = 0.0f;     // its standard uncertainty
};

// The 125 lattice translations, every triple of -2..2 once.
extern const signed char kFfeTranslations[125][3];

// What a file holds.
struct FfeContents {
  ObjVector<AtomsList> distances;
  ObjVector<AtomsList> angles;
  ObjVector<MatrixD> operators;  // the identity, then the file's operators
  long atomCount = 0;            // atom lines of the atom sections
  long operatorCount = 0;        // operator lines of the symmetry sections
  long skipped = 0;              // records that named an atom the file does not have
};

// Splits a symmetry code; false for a negative code or one whose
// translation lies outside the table.
bool SplitFfeSymmetryCode(long code, AtomCode &atom);

// Reads an ORFFE output file for a phase with `sites` sites and `operators`
// symmetry operators. `out` is emptied first, then gets the file's
// operators (always), and its distances and angles only when the file's
// atom count equals `sites` and its operator count plus one equals
// `operators`. A record whose atom numbers lie outside 1..sites, or whose
// codes name an operator the file does not list or a translation beyond the
// table, is left out (counted in `skipped`), so every index of a kept record
// is valid. Returns 1 when the file matched the phase, 0 when it did not,
// -3 when it cannot be opened.
[[nodiscard]] int ReadFfeFile(const std::string &path, unsigned long sites, unsigned long operators,
                FfeContents &out);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int ReadFfeStream(FILE *file, unsigned long sites, unsigned long operators, FfeContents &out);
