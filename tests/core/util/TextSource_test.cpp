// The one road into the text readers: a path or bytes in memory become an
// open stream past a byte-order mark, and a path that cannot be opened
// gives the readers' codes before any parsing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/util/TextSource.h"
#include "core/util/TextScanner.h"
#include "support/TempDir.h"

namespace {

// What a parser sees of a source: the rest of the stream as text.
std::string Rest(FILE *file) {
  std::string out;
  int c;
  while ((c = std::fgetc(file)) != EOF) out += static_cast<char>(c);
  return out;
}

TEST(TextSource, PathAndMemoryHandTheParserTheSameText) {
  TempDir dir;
  const std::string text = "\xEF\xBB\xBFline 1\nline 2\n";
  std::string fromPath, fromMemory;
  EXPECT_EQ(ReadFromPath(dir.Write("a.txt", text), [&](FILE *f) { return fromPath = Rest(f), 7; }), 7);
  EXPECT_EQ(ReadFromMemory(text.data(), text.size(), [&](FILE *f) { return fromMemory = Rest(f), 7; }), 7);
  EXPECT_EQ(fromPath, "line 1\nline 2\n");
  EXPECT_EQ(fromMemory, fromPath);

  // No bytes read as an empty file.
  bool called = false;
  EXPECT_EQ(ReadFromMemory("", 0, [&](FILE *f) { return called = true, Rest(f).empty() ? 0 : 1; }), 0);
  EXPECT_TRUE(called);
}

// A missing file, and a folder (which opens as a stream and reads as
// nothing), are refused before any parsing, with their own codes.
TEST(TextSource, AMissingFileOrAFolderIsRefusedBeforeParsing) {
  TempDir dir;
  bool called = false;
  EXPECT_EQ(ReadFromPath(dir / "none.txt", [&](FILE *) { return called = true, 0; }), -4);
  EXPECT_EQ(ReadFromPath(dir.path(), [&](FILE *) { return called = true, 0; }), -3);
  EXPECT_EQ(ReadFromPath(dir.path(), -9, [&](FILE *) { return called = true, 0; }), -9);
  EXPECT_FALSE(called);
}

// Readers bound their counts by the bytes left (a count no file of that
// size can hold is refused before anything is made): a stream over memory
// has no descriptor, and must tell its size all the same.
TEST(TextSource, TheScannerKnowsWhatIsLeftOfAStreamOverMemory) {
  const std::string text = "12 34\nabc\n";
  ASSERT_EQ(ReadFromMemory(text.data(), text.size(),
                           [&](FILE *f) {
                             TextScanner s(f);
                             EXPECT_EQ(s.Remaining(), 10);
                             long v = 0;
                             EXPECT_TRUE(s.Integer(v));
                             EXPECT_EQ(v, 12);
                             EXPECT_EQ(s.Remaining(), 8);
                             std::string line;
                             EXPECT_TRUE(s.Line(line));
                             EXPECT_EQ(line, " 34");
                             EXPECT_EQ(s.Remaining(), 4);
                             return 0;
                           }),
            0);
}

}  // namespace
