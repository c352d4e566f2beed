// The file-type table: its rows agree with the name detection, and the
// file dialogs' filters name only files that the detection knows.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/document/FileTypes.h"
#include "core/document/ReadFile.h"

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
  EXPECT_EQ(FindFileType(38), nullptr);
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

// A pattern of a filter stands for file names that the detection knows, so
// a file the dialog offers opens with a reader; "*X" is tried as "CONTX",
// "?" as "3". The only exception is the bare "charg_frm" of the volumetric
// filter's first row, which matches a file of exactly that name.
TEST(FileTypes, FilterPatternsNameKnownFileTypes) {
  const struct {
    FileFilter filter;
    size_t rows;
  } cases[] = {{FileFilter::All, 46}, {FileFilter::Structure, 29}, {FileFilter::Volumetric, 16}};
  for (const auto &c : cases) {
    const std::vector<std::string> parts = Split(FileFilterText(c.filter), '|');
    ASSERT_EQ(parts.size(), 2 * c.rows);
    for (size_t row = 0; row < c.rows; row++) {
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
  };
  for (const auto &c : cases)
    EXPECT_NE(FileFilterText(c.filter).find(c.row), std::string::npos) << c.row;
  EXPECT_EQ(FileFilterText(FileFilter::Structure).find("CASTEP"), std::string::npos);
}

}  // namespace
