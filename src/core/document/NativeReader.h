// The state of one read of a native structure file, shared by the frame
// (NativeRead.cpp), the handlers of the current blocks (NativePhaseBlocks.cpp,
// NativeObjectBlocks.cpp, NativeSceneBlocks.cpp) and those of older layouts
// (NativeOldBlocks.cpp).
#pragma once

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "NativeRow.h"
#include "core/model/BondRule.h"
#include "core/scene/XStyle.h"

class Crystal;
class Scene;

// Lines are read into buffers of this size: the first 255 characters of a
// line are kept.
const int kLineSize = 256;

// A whole number of the file as a byte (a colour or style value): its low
// eight bits.
inline unsigned char Byte(int v) { return static_cast<unsigned char>(v & 0xFF); }

// Keywords are found anywhere in their line.
inline bool Has(const char *line, const char *key) { return std::strstr(line, key) != nullptr; }

// A name word of a line, cut to the field it goes into (`size` bytes with
// the terminating nul): a longer word is read whole so that the fields
// after it stay in place, and only its start is kept.
inline void CopyName(char *field, size_t size, const char *word) {
  if (size == 0) return;
  const size_t n = strnlen(word, size - 1);
  std::memcpy(field, word, n);
  field[n] = '\0';
}

// The first keyword of a block (of the current layout or an older one) that
// `line` holds, or null.
const char *NativeBlockKeyword(const char *line);

struct NativeReader {
  NativeReader(FILE *file, Scene &scene, const std::string &path);

  // Reads the file after its first line; 0, or -1 (site limit, or an
  // import that leads back to a file being read).
  int ReadBlocks();
  // The checks of the model once the whole file is read: 0, or -1 when the
  // file held no block of the format or no phase, or gives values that
  // cannot be drawn or looked up (with a read problem that names the line).
  int CheckWholeFile();

  // The file's version compared with major.minor.patch: -1 earlier, 0
  // equal, 1 later. A file without a version line is earlier than all.
  int Version(int major, int minor, int patch) const;
  bool Before(int major, int minor, int patch) const { return Version(major, minor, patch) < 0; }

  // The phase being filled; a block met before any phase line gets a new one.
  Crystal &Current();
  unsigned long CurrentIndex();
  Crystal *AddPhase();

  // Whole lines of a block, the first 255 characters kept: false at the end
  // of the file, which the block did not reach whole.
  bool NextLine(char *line);
  // A path line, made absolute against the native file.
  std::string ReadPathLine();
  // For messages: the number of the line a line reader has just read, and
  // of the line that ends at file position `end` (0 for a position below 0).
  long LastLine() const;
  long LineEndingAt(long end) const;

  // ---- blocks of the current layout
  void ReadComment();
  void ReadImportStructure();
  void ReadImports(const char *keywordLine, bool texture);
  void ReadGroup();
  // The group number and setting that begin `line`: false, with the word
  // named and the read failed, for one that is no whole number; `rest`
  // gets the text after them.
  bool GroupNumbers(const char *line, const char *what, int &number, int &setting,
                    const char *&rest);
  void ReadParentGroup();
  void ReadSymop();
  void ReadTranm(const char *keywordLine);
  void ReadLayerTranslation();
  void ReadLayerOrientation();
  void ReadLayerMatrix();
  void ReadCellParam();
  int ReadSites();
  // The next line of a section that ends with a closing line, into line.
  // False, with the section named as cut short and the read failed, when
  // the file ends first or the line belongs to no such section (a keyword
  // or a blank line: the lines of these sections begin with a number).
  // `what` names the section; `ofPhase` says it belongs to the current
  // phase.
  bool SectionLine(char *line, const char *what, long start, bool ofPhase = true);
  // Says that section `what`, begun at file position `start`, stops before
  // its closing line, and fails the read.
  void SectionCut(const char *what, long start, bool ofPhase = true);
  // Whether the words of `line` that stand where numbers belong are
  // numbers (`kinds` as for WordsAreNumbers). False, with the section and
  // the line named and the read failed, when one is text: read as it
  // stands, the field and those after it would keep their old values as if
  // the line lacked them.
  bool Numbers(const char *line, const char *kinds, const char *what, bool ofPhase = true);
  // Whether the row `line` of section `what` holds no more than the `most`
  // words of its layout (values a row lacks keep their defaults). False,
  // with the line named and the read failed, for more: a name written with
  // a blank in it is two words, and each value after it would be read as
  // the one before. `row` names the row in the message ("the row of site 2").
  bool RowWords(const char *line, int most, const char *what, const std::string &row,
                bool ofPhase = true);
  // Whether the row `line` of section `what` holds from `least` to `most`
  // words: the values of its layout, each in its place. False, with the
  // line named and the read failed, for fewer (the row is cut short: the
  // values it lacks would keep the values of a new phase) or more (RowWords).
  bool RowWordCount(const char *line, int least, int most, const char *what, const std::string &row,
                    bool ofPhase = true);
  // Reads the values of row `line` of section `what` into `to...` (see
  // native::ReadRow): their count, or -1 with the word and the line named
  // and the read failed when a word that is there is no value of its field.
  template <typename... T>
  int Row(const char *line, const char *what, bool ofPhase, T &&...to) {
    std::string bad;
    bool whole = false;
    const int n = native::ReadRow(line, &bad, &whole, std::forward<T>(to)...);
    if (bad.empty()) return n;
    NotAValue(LastLine(), bad, whole, what, ofPhase);
    return -1;
  }
  // Row for a row of at most `most` words: one of more words is refused as
  // RowWords refuses it (a name with a blank in it moves the values after
  // it), with the row named by `rowName()`, before any of its values.
  template <typename Name, typename... T>
  int RowOfWords(const char *line, const char *what, bool ofPhase, int most, Name rowName,
                 T &&...to) {
    std::string bad;
    bool whole = false;
    const int n = native::ReadRow(line, &bad, &whole, std::forward<T>(to)...);
    if (bad.empty()) return n;
    if (RowWords(line, most, what, rowName(), ofPhase)) NotAValue(LastLine(), bad, whole, what, ofPhase);
    return -1;
  }
  // Says that `word` of line `lineNumber` stands where a number (`whole`:
  // a whole number) of section `what` belongs, and fails the read.
  void NotAValue(long lineNumber, const std::string &word, bool whole, const char *what,
                 bool ofPhase);
  // The next value of a section whose values are read from the stream,
  // line breaks not counting, into `to` (a number, or a whole number for a
  // field of whole numbers). False at the end of the file and at the
  // keyword line of the next block (left to be read: the section lacks its
  // last values); false with the read failed at any other text.
  template <typename T>
  bool StreamValue(T &to, const char *what, bool ofPhase = true) {
    std::string word;
    long at = 0;
    if (!StreamWord(word, at)) return false;
    if (native::RowWord(word.data(), word.size(), to)) return true;
    StreamRefused(word, at, native::WholeField(to) && IsNumberWord(word.data(), word.size()),
                  what, ofPhase);
    return false;
  }
  // The values `to...` one after another, as StreamValue reads each.
  template <typename... T>
  bool StreamValues(const char *what, bool ofPhase, T &...to) {
    bool ok = true;
    const bool read[] = {(ok = ok && StreamValue(to, what, ofPhase))...};
    (void)read;
    return ok;
  }
  bool StreamNumber(double &value, const char *what, bool ofPhase = true) {
    return StreamValue(value, what, ofPhase);
  }
  // The next word of the stream (blanks and line breaks passed over), which
  // begins at file position `at`: false at the end of the file.
  bool StreamWord(std::string &word, long &at);
  // After a stream word that is no value of its field: leaves the keyword
  // line of the next block to be read, and refuses any other word.
  void StreamRefused(const std::string &word, long at, bool whole, const char *what,
                     bool ofPhase);
  // After the read: a file of a layout whose writer ended it with a whole
  // STYLE block ends so. False (with the last section read named) when it
  // ends before, or inside its last line.
  bool CheckEnd();
  // The style of the layouts from 2.9.0 to before 2.90.0, which is not
  // read: its lines as the loop meets them, and whether it holds its
  // materials whole (false, with the line named, when not).
  void TrackOldStyleLine(const char *line);
  void CloseOldMaterial();
  bool OldStyleWhole();
  // The end of CheckEnd for a file that may end where it does: false (the
  // file named as cut) when its last line lacks its line break.
  bool LastLineWhole();
  // Whether the file's last byte is a line break (true for an empty file,
  // and for a stream that cannot say).
  bool EndsWithLineBreak() const;
  // The lists of object states (LBLAT, LBLSP, DLATM, DLBND, DLPLY), which
  // the scene build applies: the keyword `line` names, or null; and the
  // check that the list's values, up to its closing -1, are numbers.
  const char *StateListKeyword(const char *line) const;
  void CheckStateList(const char *key);
  void ReadIsotropic(const char *keywordLine);
  // The closing line of a list read by its count: a line of numbers of the
  // given kinds, left to the loop when it is blank or the next keyword line.
  void ClosingLine(const char *kinds, const char *what);
  void ReadAnisotropic();
  void ReadShape();
  void ReadBound();
  // The SBOND block, whose lines have the given form.
  void ReadBondSpecs(BondSpec::LineForm form);
  void ReadSiteLooks();
  void ReadVectors();
  void ReadVectorLooks();
  void ReadLatticePlanes();
  void ReadSections();
  // Puts the 2D sections into the order of their numbers in the file.
  void OrderSections();
  void ReadAtomTypes();
  // After the read: says once which symbols of the sites the atom types of
  // the file left without a type, naming the block's line.
  void ReportMissingAtomTypes() const;
  void ReadView();
  void ReadPowderWavelengths(const char *keywordLine);
  // The STYLE block, which runs to the end of the file: a value that is
  // text, a list or step cut short and a line of another block in it fail
  // the read, naming their line.
  void ReadStyle();

  // ---- blocks of older layouts
  void ReadOldBound();
  void ReadOldPlanes();
  // Adds a lattice plane of the current phase: h k l and the distance from
  // the file, and its colour.
  void AddPlane(const double hkld[4], const unsigned char colour[4]);
  void ReadOldArrows(bool byteColours);
  void ReadOldLight(const char *keywordLine);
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
  // Where the values line of each phase's last GROUP block ends, and where
  // the style lines last changed which mesh count is beyond reach: the
  // checks after the read name these lines.
  std::map<const Crystal *, long> groupEnds_;
  XStyle::MeshReach meshReach_;
  // The keyword of the last section the loop met, the phase it belonged to
  // (0 for none), and whether the STYLE block was read.
  std::string lastSection_;
  unsigned long lastSectionPhase_ = 0;
  bool styleRead_ = false;
  // Whether a STYLE keyword line was met (read or not: files of the
  // layouts from 2.9.0 to before 2.90.0 end with a style that is not read).
  bool styleLine_ = false;
  // The materials of such a style: those met (a bit each), the one whose
  // lines are being met (-1 for none) with its keyword line, the count of
  // its lines and the count of numbers of its last two (-1: not all
  // numbers), and the first one that stopped before its colour and value
  // lines.
  struct OldMaterials {
    unsigned seen = 0;
    int open = -1;
    long openLine = 0;
    int lines = 0;
    int last = -1, beforeLast = -1;
    int cut = -1;
    long cutLine = 0;
  } oldMaterials_;
  // The line of the ATOMT keyword (0 while none was read).
  long atomTypesLine_ = 0;
  // Whether a block asked for a line or a number after the end of the file.
  bool endedInside_ = false;
  // Whether the file begins with its version line.
  bool hasVersionLine_ = false;
};
