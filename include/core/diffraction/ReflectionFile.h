// Reflection files read for Fourier maps: CIF and FCF reflection loops, the
// ".mem", ".fos" and ".hkl" layouts and plain column text.
//
// Every reader appends new StructureFactor records with one index row
// (h, k, l) and F as read (no equivalents yet: ExpandReflectionList
// completes them). Lines are read up to 149 characters; blank lines and
// lines whose first non-blank character is '#' are skipped, the others are
// the content lines, counted from 0. A last line without a line break is
// read like the others. Lines whose indices lie beyond kMaxFileIndex are
// skipped as garbage.
//
// A number is read only when its whole word is one (core/util/NumberWords.h).
// A word that stands where a number belongs and only begins like one
// ("1.2.3", "0.5x", "1.0" for an index) makes the file damaged: the reader
// returns -1 with the read problem naming the line, and nothing is
// appended nor F(000) changed. A word of text there ("?", ".") is a missing
// value, as each layout says below.
#pragma once

#include <cstdio>
#include <string>

#include "core/diffraction/StructureFactor.h"

// Layout codes, shared with the file-type codes of the document.
enum {
  SF_FILE_CIF = 3,
  SF_FILE_FCF = 53,
  SF_FILE_MEM = 54,
  SF_FILE_FOS = 55,
  SF_FILE_HKL = 56,
};
// What the records hold: difference coefficients Fo - Fc, observed Fo or
// calculated Fc.
enum { SF_CHOICE_DIFFERENCE = 0, SF_CHOICE_OBSERVED = 1, SF_CHOICE_CALCULATED = 2 };

constexpr int kMaxFileIndex = 100000;

// The layout from the file name: the text after the last '.' (lower case)
// containing "fcf", "cif", "mem", "fos" or "hkl", tested in that order;
// -1 for any other name.
int checkFileExtSF(const char *path);

// Reads the file at `path` in layout `code` (any other code: column text),
// appending to `list`. f000 receives F(000) when the file gives one; f000X
// and f000N are the model's X-ray and neutron F(000), which the CIF reader
// uses for choices 0 and 2. Returns 0, -4 when the file does not exist, -3
// when it cannot be opened for reading, -1 (with the read problem) for
// column text whose columns cannot be told, or for a damaged number of
// any layout.
[[nodiscard]] int readStructureFactor(const std::string &path, ObjVector<StructureFactor> &list,
                                      double &f000, double f000X, double f000N, int code,
                                      int choice);
// The same over an open stream, read from where it stands on; the caller
// keeps and closes it. 0, or -1 as above.
[[nodiscard]] int readStructureFactorStream(FILE *file, ObjVector<StructureFactor> &list,
                                            double &f000, double f000X, double f000N, int code,
                                            int choice);

// The readers behind readStructureFactor, over an open stream: 0, or -1
// with the read problem for a damaged number (nothing appended).
[[nodiscard]] int readCIFreflections(FILE *file, ObjVector<StructureFactor> &list, double &f000, double f000X,
                                     double f000N, int choice);
[[nodiscard]] int readMEMreflections(FILE *file, ObjVector<StructureFactor> &list, double &f000);
[[nodiscard]] int readFOSreflections(FILE *file, ObjVector<StructureFactor> &list, double &f000);
[[nodiscard]] int readHKLreflections(FILE *file, ObjVector<StructureFactor> &list, double &f000, int choice);
// Column text: the plain layout "h k l Fo Fc A B x", or the table of the
// structure-factor calculation (told by its heading), whose F is F(real) +
// i F(imag). A table whose columns cannot be told (a heading of other
// names, rows of another count of numbers without one) is refused: -1 with
// the read problem naming them, nothing appended. Otherwise 0.
[[nodiscard]] int readColumnReflections(FILE *file, ObjVector<StructureFactor> &list, int choice);

// The next content line of `file` into buf (150 bytes); false at the end.
// `lineNumber`, when given, counts the lines of the file read so far, so
// that it holds the number (from 1) of the line in buf.
bool ReadContentLine(FILE *file, char *buf, long *lineNumber = nullptr);
// Refuses a damaged number on line `lineNumber`: sets the read problem
// naming the line and `word` (what stands there); returns -1.
int DamagedReflectionNumber(long lineNumber, const char *word, size_t n);
// Appends a record (h, k, l) with F = (re, im); false (nothing appended)
// when an index lies beyond kMaxFileIndex.
bool AppendFileReflection(ObjVector<StructureFactor> &list, long h, long k, long l, double re,
                          double im);
