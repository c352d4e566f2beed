// The reflection-file layout from a name, the dispatch to the readers, and
// what they share: content lines and new records.
#include "core/diffraction/ReflectionFile.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/util/IO.h"
#include "core/util/TextFile.h"
#include "core/util/TextSource.h"

// Chooses a reflection reader from a file name's extension, runs it, and supplies the line and
// record helpers the readers share. readStructureFactor takes such a code, checks the path and
// hands the open stream to the switch in readStructureFactorStream. The extension is matched by
// substring, ignoring case, so "x.HKL2" counts as hkl; a name that matches nothing gives -1.
int checkFileExtSF(const char *path) {
  if (!path) return -1;
  const char *dot = std::strrchr(path, '.');
  if (!dot) return -1;
  std::string ext(dot + 1);
  if (ext.size() > 128) ext.resize(128);
  for (char &c : ext) c = (char)std::tolower((unsigned char)c);
  static const struct {
    const char *word;
    int code;
  } kWords[] = {{"fcf", SF_FILE_FCF},
                {"cif", SF_FILE_CIF},
                {"mem", SF_FILE_MEM},
                {"fos", SF_FILE_FOS},
                {"hkl", SF_FILE_HKL}};
  for (const auto &w : kWords)
    if (ext.find(w.word) != std::string::npos) return w.code;
  return -1;
}

// buf must hold 150 characters. The counter is advanced, not set, and skipped lines count too:
// starting from 0, a first content line after two "#" lines is number 3.
bool ReadContentLine(FILE *file, char *buf, long *lineNumber) {
  while (true) {
    if (std::feof(file) || std::ferror(file)) return false;
    get_line(buf, 150, file);
    if (lineNumber) ++*lineNumber;
    const char *p = buf;
    while (*p && std::isspace((unsigned char)*p)) p++;
    if (*p == '\0' || *p == '#') continue;
    return true;
  }
}

// The constant -1 lets a reader report and fail in one return statement; n bounds the copy, so
// word needs no terminator.
int DamagedReflectionNumber(long lineNumber, const char *word, size_t n) {
  const std::string text(word, n < 40 ? n : 40);
  IO::SetLineProblem(lineNumber, "\"%s\" stands where a number belongs.", text.c_str());
  return -1;
}

bool AppendFileReflection(ObjVector<StructureFactor> &list, long h, long k, long l, double re,
                          double im) {
  // Checked while still long, since narrowing to int could alter an index; a refused record leaves
  // the list unchanged.
  for (long v : {h, k, l})
    if (v < -kMaxFileIndex || v > kMaxFileIndex) return false;
  StructureFactor *sf = new StructureFactor;
  const int row[3] = {(int)h, (int)k, (int)l};
  sf->equiv_.add(row);
  sf->F_[0] = re;
  sf->F_[1] = im;
  list.add(sf);
  return true;
}

int readStructureFactor(const std::string &path, ObjVector<StructureFactor> &list, double &f000,
                        double f000X, double f000N, int code, int choice) {
  struct stat st;
  // -4 means the path does not exist, -3 that it cannot be examined.
  if (stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? -4 : -3;
  // On POSIX systems fopen can open a directory for reading, so it is refused beforehand.
  if (S_ISDIR(st.st_mode)) return -3;
  return ReadFromPath(path, -3, [&](FILE *file) {
    return readStructureFactorStream(file, list, f000, f000X, f000N, code, choice);
  });
}

int readStructureFactorStream(FILE *file, ObjVector<StructureFactor> &list, double &f000,
                              double f000X, double f000N, int code, int choice) {
  switch (code) {
    case SF_FILE_FCF:
    case SF_FILE_CIF:
      return readCIFreflections(file, list, f000, f000X, f000N, choice);
    case SF_FILE_MEM:
      return readMEMreflections(file, list, f000);
    case SF_FILE_FOS:
      return readFOSreflections(file, list, f000);
    case SF_FILE_HKL:
      return readHKLreflections(file, list, f000, choice);
    default:
      // Codes without a case land here, -1 included; f000 keeps the caller's value.
      if (readColumnReflections(file, list, choice) != 0) return -1;
      break;
  }
  return 0;
}
