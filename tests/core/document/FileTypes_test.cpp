// The file-type table: its rows agree with the name detection, and the
// file dialogs' filters name only files that the detection knows.
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/document/FileTypes.h"
#include "core/document/LegalVariationRows.h"
#include "core/document/ReadFile.h"
#include "core/document/ReaderTemplates.h"

namespace {

std::vector<std::string> Split(const std::string &text, char by) {
  std::vector<std::string> parts;
  std::stringstream s(text);
  std::string part;
  while (std::getline(s, part, by)) parts.push_back(part);
  if (!text.empty() && text.back() == by) parts.emplace_back();
  return parts;
}

TEST(FileTypes, EachCodeHasOneRowAndItsOwnExtensionsDetectToIt) {
  std::set<int> codes;
  for (const FileType *t = FileTypesBegin(); t != FileTypesEnd(); ++t) {
    EXPECT_TRUE(codes.insert(t->code).second) << "code " << t->code << " has two rows";
    EXPECT_EQ(FindFileType(t->code), t);
    for (const char *own : t->ownExtensions) {
      if (!own) continue;
      EXPECT_EQ(check_format((std::string("x.") + own).c_str()), t->code) << own;
    }
  }
  EXPECT_EQ(FindFileType(*codes.rbegin() + 1), nullptr);
}

// The read dispatch goes by the kind of a code's row, not by its number:
// any free number can take a new format of any kind. The native file and
// the command script keep their codes.
TEST(FileTypes, EachKindKeepsToItsCodes) {
  for (const FileType *t = FileTypesBegin(); t != FileTypesEnd(); ++t) {
    switch (t->kind) {
      case FileKind::Native:
        EXPECT_EQ(t->code, kFormatNative) << t->name;
        break;
      case FileKind::Structure:
      case FileKind::NameOnly:
      case FileKind::Volumetric:
        EXPECT_GT(t->code, kFormatNative) << t->name;
        EXPECT_NE(t->code, kFormatScript) << t->name;
        break;
      case FileKind::Script:
        EXPECT_EQ(t->code, kFormatScript) << t->name;
        break;
    }
  }
}

// Every structure row can be read without anything being installed first:
// its reader is in the table (".ins" files go to the SHELX or the KELMOR
// row's reader by their content).
TEST(FileTypes, StructureRowsCarryTheirReaders) {
  for (const FileType *t = FileTypesBegin(); t != FileTypesEnd(); ++t) {
    if (t->kind != FileKind::Structure && t->kind != FileKind::Native) continue;
    if (t->code == kFormatIns) continue;
    EXPECT_TRUE(t->reader || t->phaseReader) << t->name;
    EXPECT_FALSE(t->reader && t->phaseReader) << t->name;
  }
}

const FileFilter kFilters[] = {FileFilter::All, FileFilter::Structure, FileFilter::Volumetric};

// A pattern of a filter stands for file names that the detection knows, so
// a file the dialog offers opens with a reader; "*X" is tried as "CONTX",
// "?" as "3". The only exception is the bare "charg_frm" of the volumetric
// filter's first row, which matches a file of exactly that name.
TEST(FileTypes, FilterPatternsNameKnownFileTypes) {
  for (FileFilter filter : kFilters) {
    const std::vector<std::string> parts = Split(FileFilterText(filter), '|');
    ASSERT_EQ(parts.size() % 2, 0u);
    for (size_t row = 0; row < parts.size() / 2; row++) {
      for (std::string name : Split(parts[2 * row + 1], ';')) {
        if (name.empty() || name == "charg_frm") continue;
        if (name.compare(0, 2, "*.") == 0) name = "x" + name.substr(1);
        else if (name[0] == '*') name = "CONT" + name.substr(1);
        for (char &ch : name)
          if (ch == '?') ch = '3';
        EXPECT_GE(check_format(name.c_str()), 0) << parts[2 * row] << ": " << name;
      }
    }
  }
}

// The combined row of each filter lists the patterns that the file types'
// rows give it, each once, at the places 1, 2, 3 and so on.
TEST(FileTypes, CombinedRowsListEachPatternAtItsPlace) {
  for (FileFilter filter : kFilters) {
    std::vector<unsigned> places;
    for (const FileType *t = FileTypesBegin(); t != FileTypesEnd(); ++t)
      for (const CombinedPattern &p : t->combined) {
        if (!p.text) break;
        if (const unsigned place = CombinedPlace(p, filter)) places.push_back(place);
      }
    std::sort(places.begin(), places.end());
    for (size_t k = 0; k < places.size(); k++)
      EXPECT_EQ(places[k], k + 1) << "filter " << static_cast<int>(filter);
    const std::vector<std::string> parts = Split(FileFilterText(filter), '|');
    ASSERT_GE(parts.size(), 2u);
    // The structure filter's list has always ended in ";".
    EXPECT_EQ(parts[1], CombinedPatterns(filter) + (filter == FileFilter::Structure ? ";" : ""));
  }
}

// A file type that is read is offered by File > Open's "All Supported
// Files": one of its own extensions matches a pattern of the combined row.
// (Rows without extensions of their own are recognised by role names, which
// the row of the format lists beside it.)
TEST(FileTypes, EveryReadFormatIsAmongAllSupportedFiles) {
  const std::vector<std::string> patterns = Split(CombinedPatterns(FileFilter::All), ';');
  for (const FileType *t = FileTypesBegin(); t != FileTypesEnd(); ++t) {
    if (t->kind == FileKind::Script || t->kind == FileKind::NameOnly || !t->ownExtensions[0])
      continue;
    bool offered = false;
    for (const char *own : t->ownExtensions)
      for (const std::string &p : patterns)
        if (own && fnmatch(p.c_str(), (std::string("x.") + own).c_str(), 0) == 0) offered = true;
    EXPECT_TRUE(offered) << t->name << " is missing from \"All Supported Files\"";
  }
}

// The filters show the same row in other words where the dialogs always
// did; the words are kept.
TEST(FileTypes, FilterRowsKeepTheirWordsInEachFilter) {
  const struct {
    FileFilter filter;
    const char *row;
  } cases[] = {
      {FileFilter::All, "|General Volumetric Data (text) (*.?ed)|*.?ed|"},
      {FileFilter::Volumetric, "|General Volumetric Data (text) (*.?ed;*.lned)|*.?ed;*.lned|"},
      {FileFilter::All, "|asse Files (*.asse)|*.asse|"},
      {FileFilter::Structure, "|Asse Files (*.asse)|*.asse|"},
      {FileFilter::Structure, "|SCAT f01|f01|USPEX structure data|*POSCARS|WIEN2k Files"},
      {FileFilter::All, "|Gaussian Cube Files(*.cube; *.cub)|*.cube;*.cub|USPEX structure data|"},
      {FileFilter::All, "|CASTEP Files (*.cell; *.charg_frm;)|*.cell;*.charg_frm;|Chem3D"},
      // The combined rows in their order of old.
      {FileFilter::All,
       "All Supported Files (*.*)|f01;CONFIG;REVCON;*CAR;LOCPOT;PARCHG;*POSCARS;*.norix;"},
      {FileFilter::Structure,
       "All supported files (*.*)|f01;CONFIG;REVCON;*POSCARS;POSCAR;CONTCAR;"},
      {FileFilter::Volumetric, "All Supported Files (*.*)|CHG;CHGCAR;PARCHG;LOCPOT;ELFCAR;*.dor;"},
      {FileFilter::All, ";*.sto;*.exp;*.rho3d;*.dorf;*.ass;*.css;*.cub;*.sca;*.str;*.vas;*.m3d"},
  };
  for (const auto &c : cases)
    EXPECT_NE(FileFilterText(c.filter).find(c.row), std::string::npos) << c.row;
  EXPECT_EQ(FileFilterText(FileFilter::Structure).find("CASTEP"), std::string::npos);
}

// Every reader of a text format is held to the number-word rule and to the
// legal and damaged variations of its files by a row of each table
// (ReaderTemplates.h, LegalVariationRows.h): a reader added without them
// fails here. The only rows without are the binary formats, which have no
// words, blanks or lines to vary.
TEST(FileTypes, EveryTextReaderHasItsNumberWordAndVariationRows) {
  const std::map<int, const char *> kBinary = {
      {kFormatDorfa, "a binary grid; the KELMOR input beside it is read by the row of .ins"},
      {kFormatM3d, "a compressed binary grid"},
      {kFormatGeneralGrid, "a binary grid"},
      {kFormatPeriodicGrid, "a binary grid"},
  };
  std::set<int> numberWords, variations;
  for (const readertemplates::Template &t : readertemplates::Templates()) numberWords.insert(check_format(t.name));
  for (const std::string &name : readertemplates::VariationRowNames()) variations.insert(check_format(name.c_str()));
  for (const FileType *t = FileTypesBegin(); t != FileTypesEnd(); ++t) {
    if (t->kind != FileKind::Structure && t->kind != FileKind::Native && t->kind != FileKind::Volumetric) continue;
    const auto binary = kBinary.find(t->code);
    if (binary != kBinary.end()) {
      // (A binary row that gained a text row is no exception any more.)
      EXPECT_EQ(numberWords.count(t->code) + variations.count(t->code), 0u) << t->name << ": " << binary->second;
      continue;
    }
    EXPECT_EQ(numberWords.count(t->code), 1u) << t->name << " has no row of number-word fields";
    EXPECT_EQ(variations.count(t->code), 1u) << t->name << " has no row of legal variations";
  }
}

}  // namespace
