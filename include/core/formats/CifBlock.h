// The pieces of the CIF reader (CifRead.cpp, CifValues.cpp, CifLoopRows.cpp,
// CifSymmetry.cpp, CifSites.cpp, CifCellAngles.cpp):
// one data block as tags, values and loops, the state a phase carries while
// it is read, and the steps that turn a block into a phase.
#pragma once

#include <deque>
#include <map>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/formats/CifLexer.h"
#include "core/math/Matrix4D.h"
#include "core/util/LargePageAllocator.h"

class Crystal;
class Scene;

// A tag with its value, or without one when the next token is no value.
struct CifItem {
  std::string tag;        // normalised: lower case, "." written "_"
  std::string_view rawTag;  // the tag as the text writes it
  CifToken value;         // kind End when there is none
  // The value after the value, kind End when there is none: a tag outside
  // a loop has one value (some sloppy files write a symbol or a title
  // without quotes, as words that run on to the end of the line).
  CifToken second;
  std::string_view rest;  // the text after the tag on its line
};

// The values of a large loop fill hundreds of megabytes once.
using CifTokenList = std::vector<CifToken, LargePageAllocator<CifToken>>;

struct CifLoop {
  const char *start = nullptr;    // the word loop_ in the text
  std::vector<std::string> tags;  // normalised
  std::vector<std::string_view> rawTags;  // the same as the text writes them
  CifTokenList values;            // row after row
};

// The values of a loop row by row, tags.size() to a row. A loop whose
// values fill whole rows is read as the grammar says, whatever the lines;
// otherwise a row starts on a new line, runs on over the next lines until it
// is full, and the words left on its last line are dropped.
class CifRows {
 public:
  explicit CifRows(const CifLoop &loop);
  size_t size() const { return rows_; }
  // Null for a value that a short last row lacks.
  const CifToken *at(size_t row, size_t col) const {
    return direct_ ? &loop_.values[row * n_ + col] : sloppy_[row * n_ + col];
  }

 private:
  const CifLoop &loop_;
  size_t n_;
  size_t rows_ = 0;
  bool direct_ = true;
  std::vector<const CifToken *> sloppy_;
};

// Which column of a loop is the tag the reader looks up. A column named so
// exactly is it, and then no other column is; where no column is named so,
// a column whose tag contains the name (or the shorter text given) is, as
// the forms of the dictionaries with prefixes and suffixes are. A tag that
// is the name with "_esd" or "_su" after it gives the value's uncertainty
// and is never the value: "_atom_site_occupancy_esd" is no occupancy.
class CifLoopTagMatch {
 public:
  explicit CifLoopTagMatch(const std::vector<std::string> &tags);
  bool Is(const std::string &tag, std::string_view name) const { return Is(tag, name, name); }
  // The same for a name whose contained form is shorter ("_type_symbol"
  // for "_atom_site_type_symbol").
  bool Is(const std::string &tag, std::string_view name, std::string_view contained) const;

 private:
  // The loop's tags in sorted order: whether one is named exactly so is
  // looked up, not searched for, since every column asks it of many names.
  std::vector<std::string_view> sorted_;
};

// Where a row of the loop begins in the text: its first value, or the word
// loop_ for a row without any.
const char *RowStart(const CifRows &rows, size_t row, const CifLoop &loop);

// Sites by their full labels (before they are cut to the site field).
// Displacement and moment loops give one row per site and name it by its
// label; where sites share a label, the k-th row of the label belongs to the
// k-th site of that label. Such loops list their rows mostly in site order,
// so the site after the last one found is tried first. The labels are
// indexed on the first look-up: a file without such loops never needs the
// index.
class CifLabelIndex {
 public:
  // Adds the label of the next site (0-based index = number added so far).
  void Add(std::string_view label) { labels_.push_back(label); }
  // Room for `more` labels after those added.
  void Reserve(size_t more) { labels_.reserve(labels_.size() + more); }
  // Adds a label made here (not in the text being read).
  void AddOwn(const std::string &label);
  // The site of the next row of a label: the first site of the label for
  // its first row, the second for its second, ...; -1 when no site has the
  // label or every site of it has had its row.
  long Take(std::string_view label);
  // Labels whose rows (taken since the last call) and sites differ in
  // number, where a row was taken: "O1 (2 sites, 1 row)". Resets the
  // counts for the next loop.
  std::vector<std::string> Uneven();
  unsigned long size() const { return static_cast<unsigned long>(labels_.size()); }

 private:
  static uint64_t Hash(std::string_view s);
  // Indexes the labels added since the last look-up, in their order.
  void IndexNew();
  // The first site of the label, -1 for none.
  long First(std::string_view label);
  std::vector<std::string_view> labels_;  // per site; into the text or own_
  std::deque<std::string> own_;
  // Open addressing: site index + 1 in the low 32 bits (0 empty), the high
  // 32 bits of the label's hash above them, so that a probe reads the label
  // itself only where the hashes agree.
  std::vector<uint64_t> slots_;
  std::vector<long> nextSame_;   // per site: the next site of its label, -1 for none
  std::vector<uint32_t> sameCount_;  // per first site of a label: its sites
  std::vector<uint32_t> taken_;      // per first site of a label: rows taken
  std::vector<long> cursor_;         // per first site of a label: the site the last row took
  std::vector<long> wanted_;         // first sites whose rows were asked for
  std::vector<std::string> unknown_; // labels of rows that matched no site
  size_t indexed_ = 0;           // labels_[0, indexed_) are in slots_
  bool duplicates_ = false;
  size_t next_ = 0;  // the site tried first
};

// Tags as the text writes them, hashed and compared as their normalised
// forms ("_Cell.Length_A" is "_cell_length_a").
struct CifTagHash {
  size_t operator()(std::string_view tag) const;
};
struct CifTagEqual {
  bool operator()(std::string_view a, std::string_view b) const;
};

// Tags as the text writes them, each with a value (both views into the
// text), found by their normalised form: open addressing in one array, so
// that a block's tags cost no allocation each.
class CifTagTable {
 public:
  // The value held for the tag, null when the table has none.
  const std::string_view *Find(std::string_view tag) const;
  // Adds the tag with its value and returns true; when the table holds the
  // tag already, returns false and sets `held` to its value.
  bool Add(std::string_view tag, std::string_view value, std::string_view &held);
  void Clear();

 private:
  struct Slot {
    std::string_view tag, value;  // tag.data() null: an empty slot
  };
  const std::string_view *FindHashed(std::string_view tag, size_t hash) const;
  std::vector<Slot> slots_;
  size_t used_ = 0;
};

// What the reader keeps for one phase until the end of the read.
struct CifPhaseState {
  std::string block;        // the data block's name, for messages
  // The start of the whole text, for the line numbers of messages.
  const char *text = nullptr;
  Matrix4D coordTransform;  // applied to the site coordinates at the end
  // An element of coordTransform was given ("_atom_sites_fract_transf").
  bool transformGiven = false;
  // An element of its 3 x 3 part was given ("_atom_sites_fract_transf_matrix").
  bool transformMatrixGiven = false;
  // Half a unit of the last decimal each given element of rows 0 to 2 of
  // coordTransform was printed with (0: printed exactly, or not given).
  double transformRounding[3][4] = {};
  // The sites' coordinates are Cartesian (angstrom), from the
  // "_atom_site_cartn_" columns.
  bool cartesian = false;
  // The block gives Cartesian sites and no cell, or the cell of a 1 A cube
  // with right angles that macromolecular files write for none (entries
  // from NMR and microscopy): it is a molecule.
  bool molecule = false;
  int number = 1;           // space-group number read
  std::string numberTag;    // the tag that gave it, empty for none
  const char *numberAt = nullptr;  // its value in the text
  std::string symbolTag;    // the tag that gave the symbol, empty for none
  std::string symbolText;   // the symbol as the file writes it
  const char *symbolAt = nullptr;  // its value in the text
  bool symbolUnread = false;  // the last symbol given had no lattice letter
  bool parentRead = false;  // a parent symbol was read
  // Setting marker after a ":" in the symbol: '1' or '2' (origin choice),
  // 'h' or 'r' (hexagonal or rhombohedral axes); 0 for none.
  char symbolSuffix = 0;
  std::string hall;         // Hall symbol read, empty for none
  int siteCount = 0;        // sites read in the current block
  bool angleGiven[3] = {false, false, false};  // alpha, beta, gamma read
  bool lengthGiven[3] = {false, false, false}; // a, b, c read
  // Values of the single tags the reader uses, by tag: a tag given twice
  // with two values leaves no way to tell which one holds.
  CifTagTable taken;
  // The tags of the block's site, displacement and moment loops: one given
  // in two loops (sites, or displacement rows, split over two loops) leaves
  // the block with two lists of the same values.
  CifTagTable siteLoopTags;
  // The first value of the block that makes it unreadable (a coordinate
  // that is no number, ...); empty while there is none.
  std::string problem;
  // The line the problem stands on, 0 for one of the whole block (a cell
  // length that is missing).
  unsigned long problemLine = 0;
  CifLabelIndex labels;
  // Centring translations of a magnetic group, combined with the operators
  // at the end of the block.
  std::vector<Matrix4D> centrings;
};

// The most operators a phase takes from a file: a magnetic group in a
// non-standard cell lists at most a few hundred; more can only come from a
// damaged or hostile file, whose products would otherwise grow without
// bound.
constexpr unsigned long kMaxCifOperators = 4096;

// The text without white space at its end (its start).
std::string_view CifTrimRight(std::string_view s);
std::string_view CifTrimLeft(std::string_view s);
// Text of a value as the sloppy forms need it: a bare value on the line of
// its tag reaches to the end of that line (a symbol "P 21/c" without
// quotes), without a trailing comment; otherwise the value itself.
std::string CifValueText(const CifItem &item);
// The same as a view into the text being read.
std::string_view CifValueView(const CifItem &item);
// Number and uncertainty from "1.234(5)" or "1/3"; false (value unchanged)
// when the text is no finite number.
bool ParseCifNumber(std::string_view text, float &value, float &su);
bool ParseCifNumber(std::string_view text, double &value);
// A value as a message shows it: at most 40 characters, bytes that are no
// printable text as "?".
std::string CifShown(std::string_view text);
// For a tag whose value is one number: a second value after it ("5.43 A")
// is noted as the block's problem; true when there was one.
bool NoteCifSecondValue(const CifItem &item, CifPhaseState &state);
// Notes the first thing that makes the block unreadable, found on the line
// of `at` (a place in the text; null for a problem of the whole block); the
// block is then refused with it (the reader adds the line and the block's
// name).
void NoteCifProblem(CifPhaseState &state, const std::string &problem, const char *at = nullptr);
// A number the file gives under `tag`: true with value and uncertainty set
// when it is one. "?" and "." are absent values (false, nothing noted). Any
// other text that is not a whole finite number ("24,525", "0.25.5", "nan",
// a quoted value whose closing quote is missing) is noted as the block's
// problem, naming the tag and, when given, the site.
bool TakeCifNumber(const CifToken &t, float &value, float &su, CifPhaseState &state,
                   std::string_view tag, std::string_view site);

// ---- CifSymmetry.cpp
// True for the tags that ReadCifSymmetryTag takes.
bool IsCifSymmetryTag(const std::string &tag);
// Space-group, parent-group, transformation and coordinate-transformation
// tags; true when the tag was one of them.
bool ReadCifSymmetryTag(const CifItem &item, Crystal &phase, CifPhaseState &state);
// Loops of operators ("_symmetry_equiv_pos", "_space_group_symop", their
// magnetic forms) and of magnetic centrings; true when the loop was one.
bool ReadCifOperatorLoop(const CifLoop &loop, Crystal &phase, CifPhaseState &state);
// The values of a loop as its rows take them (the words of operators
// written with blanks and without quotes, "x, y, z", joined into one value
// first): true when they make whole rows. `count` is their number and
// `lastRow` the start of the last row's first value.
bool CifLoopRowsAreWhole(const CifLoop &loop, size_t &count, const char *&lastRow);
// Every operator times every centring read in the block, grouped by
// centring.
void ApplyCifCentrings(Crystal &phase, CifPhaseState &state);
// End of the read for one phase: coordinate transformation, space group,
// parent number. False when the group was not settled.
bool CompleteCifPhase(Crystal &phase, CifPhaseState &state);

// The line (1-based) of the text on which a token of it starts.
unsigned long CifLineOf(const CifPhaseState &state, const char *at);
unsigned long CifLineOf(const char *text, const char *at);
// "Line 12: ", as the reader's messages begin.
std::string CifLinePrefix(unsigned long line);

// ---- CifCellAngles.cpp
// Cell angles the block did not give take the values the lattice of the
// phase's group fixes (gamma 120 on hexagonal axes, the given angle for all
// three on rhombohedral axes, otherwise 90), and a note says so.
void CompleteCifCellAngles(Crystal &phase, const CifPhaseState &state);
// The site coordinates x become R x + t through the transformation the
// block gave (R its 3 x 3 part, t its translation), which is then spent;
// the uncertainties of Cartesian coordinates go along. Sites with a given
// transformation are then fractional.
void TransformCifSites(Crystal &phase, CifPhaseState &state);
// Cartesian sites of a block that gives a fractionalisation matrix, once
// its cell is whole: a matrix that is the cell's own to the digits it
// prints is dropped, so that CifCartesianToFractional applies the cell's
// exact one; another (a frame of its own) is applied, and a note says so.
void CifCartesianFrame(Crystal &phase, CifPhaseState &state);

// ---- CifSites.cpp
// Kind of a loop by the tags it holds.
enum CifLoopKind { kCifOtherLoop, kCifSiteLoop, kCifAnisoLoop, kCifMomentLoop };
CifLoopKind KindOfCifLoop(const CifLoop &loop);
void ReadCifSiteLoop(const CifLoop &loop, Crystal &phase, CifPhaseState &state);
void ReadCifAnisoLoop(const CifLoop &loop, Crystal &phase, CifPhaseState &state);
void ReadCifMomentLoop(const CifLoop &loop, Crystal &phase, CifPhaseState &state, Scene &scene);
// Cartesian coordinates (angstrom) that the block gives without a
// transformation of its own become fractional through the standard
// orthogonalisation of the cell (a along x, b in the x-y plane), the CIF
// dictionary's default; their uncertainties with them. Runs once the cell
// is complete.
void CifCartesianToFractional(Crystal &phase, CifPhaseState &state);
