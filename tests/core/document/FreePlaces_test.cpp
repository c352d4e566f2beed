// The next free format code and places that a new row of the file-type
// table and of the export table takes, listed for whoever adds a format:
//
//   ctest --test-dir build -R FreePlaces -V
//
// The places counted here are those the rows hold now; a number given once
// and taken out again is never given again (FileFormat.h), which the table
// cannot know, so the code printed is the lowest one that no row holds and
// that FileFormat.h does not list either.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "core/document/ExportTypes.h"
#include "core/document/FileTypes.h"

namespace {

TEST(FreePlaces, ListsTheNextFreeCodeAndPlaces) {
  std::set<int> codes;
  unsigned all = 0, structure = 0, volumetric = 0;
  for (const FileType *t = FileTypesBegin(); t != FileTypesEnd(); t++) {
    codes.insert(t->code);
    for (const CombinedPattern &p : t->combined) {
      if (!p.text) break;
      all = std::max<unsigned>(all, p.all);
      structure = std::max<unsigned>(structure, p.structure);
      volumetric = std::max<unsigned>(volumetric, p.volumetric);
    }
  }
  int code = 0;
  while (codes.count(code)) code++;
  int detect = 0, dialog = -1;
  for (int id = 0; id < EXPORT_TYPE_COUNT; id++) {
    const ExportType *e = FindExportType(id);
    ASSERT_NE(e, nullptr) << id;
    detect = std::max(detect, e->detectPlace);
    dialog = std::max(dialog, e->dialogPlace);
  }
  std::printf(
      "A new file type (kFileTypes, src/core/document/FileTypes.cpp):\n"
      "  format code (FileFormat.h)           %d (if FileFormat.h does not list it)\n"
      "  place in All Supported Files         %u\n"
      "  place in the structure filter        %u\n"
      "  place in the volumetric filter       %u\n"
      "A new export type (kExportTypes, src/core/document/ExportTypes.cpp):\n"
      "  export id (ExportTypes.h)            %d (EXPORT_TYPE_COUNT moves up to %d)\n"
      "  detection place                      %d\n"
      "  Export Data dialog place             %d\n",
      code, all + 1, structure + 1, volumetric + 1, EXPORT_TYPE_COUNT, EXPORT_TYPE_COUNT + 1, detect + 1,
      dialog + 1);
  // What the rows hold is whole: no code below the free one is missing.
  EXPECT_EQ(codes.count(code), 0u);
  EXPECT_EQ(FindExportType(EXPORT_TYPE_COUNT), nullptr);
}

}  // namespace
