// The state of one read of a native structure file, shared by the handlers
// of the current blocks (NativeRead.cpp) and of older layouts
// (NativeOldBlocks.cpp).
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

class Crystal;
class Scene;

// A name word of a line, cut to the field it goes into (`size` bytes with
// the terminating nul): a longer word is read whole so that the fields
// after it stay in place, and only its start is kept.
inline void CopyName(char *field, size_t size, const char *word) {
  if (size == 0) return;
  const size_t n = strnlen(word, size - 1);
  std::memcpy(field, word, n);
  field[n] = '\0';
}

struct NativeReader {
  NativeReader(FILE *file, Scene &scene, const std::string &path);

  // Reads the file after its first line; 0, or -1 (site limit, or an
  // import that leads back to a file being read).
  int ReadBlocks();

  // The file's version compared with major.minor.patch: -1 earlier, 0
  // equal, 1 later. A file without a version line is earlier than all.
  int Version(int major, int minor, int patch) const;
  bool Before(int major, int minor, int patch) const { return Version(major, minor, patch) < 0; }

  // The phase being filled; a block met before any phase line gets a new one.
  Crystal &Current();
  unsigned long CurrentIndex();
  Crystal *AddPhase();

  // Whole lines, the first 255 characters kept.
  bool NextLine(char *line);
  // A path line, made absolute against the native file.
  std::string ReadPathLine();

  // ---- blocks of the current layout
  void ReadComment();
  void ReadImportStructure();
  void ReadImports(const char *keywordLine, bool texture);
  void ReadGroup();
  void ReadParentGroup();
  void ReadSymop();
  void ReadTranm(const char *keywordLine);
  void ReadLayerTranslation();
  void ReadLayerOrientation();
  void ReadLayerMatrix();
  void ReadCellParam();
  int ReadSites();
  // Says that the file ends inside `what` of the current phase; returns -1.
  int Cut(const char *what);
  void ReadIsotropic(const char *keywordLine);
  void ReadAnisotropic();
  void ReadShape();
  void ReadBound();
  void ReadBondSpecs();
  void ReadSiteLooks();
  void ReadVectors();
  void ReadVectorLooks();
  void ReadLatticePlanes();
  void ReadSections();
  // Puts the 2D sections into the order of their numbers in the file.
  void OrderSections();
  void ReadAtomTypes();
  void ReadView();
  void ReadPowderWavelengths(const char *keywordLine);

  // ---- blocks of older layouts
  void ReadOldBound();
  void ReadOldPlanes();
  // Adds a lattice plane of the current phase: h k l and the distance from
  // the file, and its colour.
  void AddPlane(const double hkld[4], const unsigned char colour[4]);
  void ReadOldArrows(bool byteColours);
  void ReadOldLight(const char *keywordLine);
  void ReadOldBondSpecs();
  // Style lines that stood outside a STYLE block before 2.9.0; true when
  // the line named one.
  bool ReadOldStyleLine(const char *line);
  void ReadOldIsoLevels();

  FILE *f_;
  Scene &scene_;
  std::string path_;     // absolute path of the file
  int version_[3];
  Crystal *current_;     // null before the first phase line
  bool known_;           // some block of the format was met
  bool failed_;          // an import led back to a file being read, or a block was cut
  // The number each 2D section read has in the file: its place in the
  // document's list, which the file lists by phase.
  std::vector<long> sectionNumbers_;
};
