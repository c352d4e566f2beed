// Reading command scripts: which lines become commands, where lines end,
// and that lines which do not fit the buffer are refused whole.
#include "core/commands/ScriptFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/OutputCapture.h"

namespace {

struct Read {
  std::vector<std::string> lines;
  int refused = 0;
  std::string errors;
};

Read ReadText(const std::string &text) {
  OutputCapture capture;
  Read r;
  FILE *f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  r.refused = ReadCommandScript(f, "s.nrxt", [&](const std::string &l) { r.lines.push_back(l); });
  std::fclose(f);
  r.errors = OutputCapture::err();
  return r;
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(CommandScript, RecognisedByItsExtension) {
  struct Case {
    const char *path;
    bool script;
  } cases[] = {
      {"run.nrxt", true},       {"/a/b/run.NRXT", true}, {"run.nrxt2", true},
      {"nrxt.cif", false},      {"/x.nrxt/a.cif", false}, {"run.txt", false},
      {"nrxt", false},          {"", false},
  };
  for (const Case &c : cases) EXPECT_EQ(IsCommandScript(c.path), c.script) << c.path;
}

TEST(CommandScript, BlankAndCommentLinesAreSkipped) {
  const Read r = ReadText(
      "-open x.cif\n"
      "\n"
      "   \t\n"
      "# a comment\n"
      "   # an indented comment\n"
      "  -rotate_z 30\n"
      "-close\n"
      "# the last line is a comment");
  EXPECT_EQ(r.lines, (Lines{"-open x.cif", "  -rotate_z 30", "-close"}));
  EXPECT_EQ(r.refused, 0);
  EXPECT_EQ(r.errors, "");
}

TEST(CommandScript, LinesEndAtLineFeedCarriageReturnOrBoth) {
  EXPECT_EQ(ReadText("-a 1\n-b 2\r-c 3\r\n-d 4").lines, (Lines{"-a 1", "-b 2", "-c 3", "-d 4"}));
  // An empty line between two carriage returns is a blank line.
  EXPECT_EQ(ReadText("-a\r\r-b\r\n\r\n-c\n\r-d").lines, (Lines{"-a", "-b", "-c", "-d"}));
  EXPECT_EQ(ReadText("").lines, Lines{});
}

TEST(CommandScript, OverlongLinesAreRefusedWholeNotCut) {
  const std::string fits = "-remove /tmp/" + std::string(255 - 13, 'a');
  ASSERT_EQ(fits.size(), 255u);
  const std::string tooLong = fits + "b";
  const Read r = ReadText("-open x.cif\n" + tooLong + "\n" + fits + "\n-close\n");
  // The cut-off start of the long line ("-remove /tmp/aaa...") names a file
  // that was never meant; it must not be run.
  EXPECT_EQ(r.lines, (Lines{"-open x.cif", fits, "-close"}));
  EXPECT_EQ(r.refused, 1);
  EXPECT_NE(r.errors.find("s.nrxt, line 2"), std::string::npos) << r.errors;

  // Far longer than the buffer, at the end of the file without a line end.
  const Read tail = ReadText("-a\n-remove " + std::string(5000, 'x'));
  EXPECT_EQ(tail.lines, Lines{"-a"});
  EXPECT_EQ(tail.refused, 1);
}

TEST(CommandScript, LongCommentsAndBlankRunsAreStillSkipped) {
  const Read r =
      ReadText("# " + std::string(400, 'c') + "\n" + std::string(300, ' ') + "\n-close\n");
  EXPECT_EQ(r.lines, Lines{"-close"});
  EXPECT_EQ(r.refused, 0);
  // White space longer than the buffer before a command still makes a line
  // too long.
  EXPECT_EQ(ReadText(std::string(300, ' ') + "-close\n").refused, 1);
}

TEST(CommandScript, LinesWithANulAreRefused) {
  const Read r = ReadText(std::string("-remove /tmp/a\0bc\n-close\n", 24));
  EXPECT_EQ(r.lines, Lines{"-close"});
  EXPECT_EQ(r.refused, 1);
  EXPECT_NE(r.errors.find("line 1"), std::string::npos) << r.errors;
}
