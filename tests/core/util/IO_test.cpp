#include "core/util/IO.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "support/TempDir.h"

namespace {

// Runs fn with the process's working folder set to dir.
template <class F>
void InFolder(const std::string &dir, F fn) {
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  fn();
  ASSERT_EQ(chdir(old), 0);
}

TEST(Paths, FileExtensionAndName) {
  EXPECT_STREQ(IO::getFileExt("dir.ab/file"), "");
  EXPECT_STREQ(IO::getFileExt("file.cif"), ".cif");
  EXPECT_STREQ(IO::getFileExt("a/b.tar.gz"), ".tar.gz");
  EXPECT_STREQ(IO::getFileName("/x/y/z.cif"), "/z.cif");
  EXPECT_STREQ(IO::getFileName("z.cif"), "z.cif");
  std::string name;
  IO::getFileName("/x/y/z.cif", name);
  EXPECT_EQ(name, "z.cif");
  EXPECT_TRUE(IO::IsAbsolutePath("~/a"));
  EXPECT_FALSE(IO::IsAbsolutePath("a/b"));
}

TEST(Paths, ToAbsolutePath) {
  struct Case {
    std::string path, base, expect;
  } cases[] = {
      {"../x.cif", "/a/b/c.norix", "/a/x.cif"},
      {"..", "/a/b/c.norix", "/a/"},
      {"./y.cif", "/a/b/c.norix", "/a/b/y.cif"},
      {"/abs/z", "/a/b/c.norix", "/abs/z"},
      {"../../../x", "/a/b/c.norix", "/x"},  // used-up folder is the root
      {"x.cif", "/", "/x.cif"},              // the root folder itself
      {"x.cif", "/c.norix", "/x.cif"},       // a file in the root folder
      // Names that merely begin with two dots are no step up.
      {"..foo", "/a/b/", "/a/b/..foo"},
      {"..foo/x", "/a/b/c.norix", "/a/b/..foo/x"},
      {"../..x", "/a/b/c.norix", "/a/..x"},
  };
  for (auto c : cases) {
    IO::toAbsolutePath(c.path, c.base);
    EXPECT_EQ(c.path, c.expect) << c.base;
  }
  TempDir tmp;
  InFolder(tmp.path(), [&] {
    std::string p = "f.cif";
    IO::toAbsolutePath(p, "");
    EXPECT_EQ(p, tmp / "f.cif");
  });
  InFolder("/", [] {
    std::string p = "f.cif";
    IO::toAbsolutePath(p, "");
    EXPECT_EQ(p, "/f.cif");
  });
}

TEST(Paths, ToRelativePath) {
  TempDir tmp;  // the folder must exist to be taken as a folder
  std::string docs = tmp / "docs";
  ASSERT_EQ(mkdir(docs.c_str(), 0700), 0);
  struct Case {
    std::string path, expect;
  } cases[] = {
      {tmp / "docs/a.cif", "a.cif"},
      {tmp / "other/y.cif", "../other/y.cif"},
      {tmp / "x.cif", "../x.cif"},
      {"relative/stays", "relative/stays"},
  };
  for (auto c : cases) {
    IO::toRelativePath(c.path, docs);
    EXPECT_EQ(c.path, c.expect);
  }
}

TEST(Paths, GetDir) {
  TempDir tmp;
  std::string file = tmp.Write("f.txt", "x");
  struct Case {
    std::string path;
    bool slash;
    std::string expect;
  } cases[] = {
      {file, false, tmp.path()},
      {file, true, tmp.path() + "/"},
      {tmp.path() + "/", false, tmp.path()},
      {tmp.path(), true, tmp.path() + "/"},
      {"/no/such/thing", false, "/no/such"},
      {"nothing-here", true, "nothing-here/"},
  };
  for (auto c : cases) {
    IO::getDir(c.path, c.slash);
    EXPECT_EQ(c.path, c.expect);
  }
  InFolder(tmp.path(), [] {
    std::string p = "f.txt";  // a file in the working folder: its folder is ""
    IO::getDir(p, true);
    EXPECT_EQ(p, "");
  });
}

TEST(Paths, CopyFileCodes) {
  TempDir tmp;
  std::string src = tmp.Write("src.bin", std::string("a\0b\r\n", 5));
  EXPECT_EQ(IO::copyFile(src.c_str(), (tmp / "dst.bin").c_str()), 0);
  std::ifstream in(tmp / "dst.bin", std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, std::string("a\0b\r\n", 5));
  EXPECT_EQ(IO::copyFile((tmp / "missing").c_str(), (tmp / "x").c_str()), -4);
  EXPECT_EQ(IO::copyFile(src.c_str(), (tmp / "no/such/dir/x").c_str()), -3);
  // A copy onto the file itself, under its own or another name, keeps it.
  std::string other = tmp.path() + "/./src.bin";
  for (const std::string &to : {src, other}) {
    EXPECT_EQ(IO::copyFile(src.c_str(), to.c_str()), 0);
    std::ifstream again(src, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()),
              std::string("a\0b\r\n", 5));
  }
}

TEST(Paths, OmitQuotation) {
  char out[32] = "unchanged";
  IO::omitQuotation("  'P 21/c'  ", out, sizeof out);
  EXPECT_STREQ(out, "P 21/c");
  char keep[32] = "keep";
  IO::omitQuotation("  '' ", keep, sizeof keep);
  EXPECT_STREQ(keep, "keep");
  char small[4];
  IO::omitQuotation("\"abcdef\"", small, sizeof small);
  EXPECT_STREQ(small, "abc");
  EXPECT_EQ(IO::omitQuotation("\"Fe O\"\n"), "Fe O");
}

TEST(Formatting, SprintfHasNoLengthLimit) {
  std::string s(1024, 'x'), out;
  EXPECT_EQ(IO::Sprintf(out, "%s", s.c_str()), 1024);
  EXPECT_EQ(out, s);
  std::string big(100000, 'y');
  EXPECT_EQ(IO::Sprintf(out, "[%s]", big.c_str()), 100002);
  EXPECT_EQ(out.size(), 100002u);
  EXPECT_EQ(IO::Sprintf(out, "%d-%s", 7, "a"), 3);
  EXPECT_EQ(out, "7-a");
}

// Captures what reaches the error hook.
std::string g_captured;
int Capture(const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::string s;
  int n = IO::SprintfV(s, format, args);
  va_end(args);
  g_captured += s;
  return n;
}

// A program that links the library and reports an error before IO::Init
// must reach the console, not a null hook. The check runs in a fresh process
// (the threadsafe death-test child runs this program anew), where no test has
// called IO::Init or changed a hook yet.
TEST(HooksDeathTest, ConsoleHooksAreInPlaceBeforeInit) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(
      {
        const bool console = IO::Printf == &std::printf && IO::PrintError == &std::printf &&
                             IO::PrintStatus == &NoPrint &&
                             IO::PrintDialog == &PrintMessageDialog &&
                             IO::scanf == &ConsoleScanf && IO::Flush == &doNothing;
        IO::PrintError("%s", "");
        IO::Printf("%s", "");
        IO::PrintStatus("status");
        IO::Flush();
        std::exit(console ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Hooks, InitInstallsConsoleHooksAndIoErrorsUseTheErrorHook) {
  IO::Init("/bin/sh");
  EXPECT_NE(IO::Printf, nullptr);
  EXPECT_EQ(IO::PrintStatus("%d", 1), 0);  // the console status line is silent
  EXPECT_EQ(progvar, "/bin/");
  IO::PrintError = Capture;
  struct Case {
    int code;
    const char *expect;
  } cases[] = {
      {-1, "Invalid data!\n\n Check the format of the input file.\n f.cif\n"},
      {-2, "Invalid data!\n\n This file type is not supported.\n f.cif\n"},
      {-3, "The input file could not be opened.\n f.cif\n\nPermission denied.\n"},
      {-4, "The input file was not found.\n f.cif\n"},
      {0, ""},
      {-5, ""},
  };
  for (const auto &c : cases) {
    g_captured.clear();
    IO::PrintIoError("f.cif", c.code);
    EXPECT_EQ(g_captured, c.expect);
  }
}

// A problem found on a line starts with the line, and for records of fixed
// columns with the columns read; an unknown line (0) leaves the prefix out
// and the sentence starts with a capital. The first problem of a read is
// kept, and the error hook gets it as it gets any other.
TEST(ReadProblems, LineAndColumnPrefixes) {
  EXPECT_EQ(IO::LinePrefix(12), "Line 12: ");
  EXPECT_EQ(IO::LinePrefix(12, 31, 38), "Line 12, columns 31-38: ");
  EXPECT_EQ(IO::LinePrefix(3, 5, 5), "Line 3, column 5: ");
  EXPECT_EQ(IO::LinePrefix(0, 31, 38), "");
  struct Case {
    long line;
    int first, last;
    const char *expect;
  } cases[] = {
      {7, 0, 0, "Line 7: the value x is no number."},
      {7, 55, 60, "Line 7, columns 55-60: the value x is no number."},
      {7, 13, 13, "Line 7, column 13: the value x is no number."},
      {0, 0, 0, "The value x is no number."},
      {-1, 55, 60, "The value x is no number."},
  };
  for (const auto &c : cases) {
    IO::ClearReadProblem();
    if (c.first)
      IO::SetColumnsProblem(c.line, c.first, c.last, "the value %s is no number.", "x");
    else
      IO::SetLineProblem(c.line, "the value %s is no number.", "x");
    EXPECT_EQ(IO::ReadProblem(), c.expect);
  }
  // The first problem stays, whichever form comes after it.
  IO::ClearReadProblem();
  IO::SetLineProblem(4, "first.");
  IO::SetColumnsProblem(5, 1, 2, "second.");
  IO::SetReadProblem("third.");
  EXPECT_EQ(IO::ReadProblem(), "Line 4: first.");
  IO::PrintError = Capture;
  g_captured.clear();
  IO::PrintIoError("f.pdb", -1);
  EXPECT_EQ(g_captured, "Invalid data!\n\n Check the format of the input file.\n f.pdb\n Line 4: first.\n");
  EXPECT_TRUE(IO::ReadProblem().empty());
  IO::PrintError = std::printf;
}

// The program-folder search, in a scratch tree with a program file, a
// symbolic link to it and a decoy of the same name in the working folder.
class ProgramFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    app = tmp / "app";
    bin = tmp / "bin";
    mkdir(app.c_str(), 0755);
    mkdir(bin.c_str(), 0755);
    tmp.Write("app/prog", "#!/bin/sh\n");
    ASSERT_EQ(symlink((tmp / "app/prog").c_str(), (bin + "/prog").c_str()), 0);
    ASSERT_EQ(symlink("../app/prog", (bin + "/rel").c_str()), 0);
    const char *p = std::getenv("PATH");
    oldPath = p ? p : "";
  }
  void TearDown() override { setenv("PATH", oldPath.c_str(), 1); }
  TempDir tmp;
  std::string app, bin, oldPath;
};

TEST_F(ProgramFolder, FromPathsLinksAndThePathVariable) {
  EXPECT_EQ(IO::FindProgramFolder((app + "/prog").c_str()), app + "/");
  EXPECT_EQ(IO::FindProgramFolder((bin + "/prog").c_str()), app + "/");  // one link level
  EXPECT_EQ(IO::FindProgramFolder((bin + "/rel").c_str()), app + "/");   // relative target
  InFolder(tmp.path(), [&] { EXPECT_EQ(IO::FindProgramFolder("app/prog"), app + "/"); });
  setenv("PATH", ("/nonexistent;" + tmp.path() + ":" + app).c_str(), 1);
  EXPECT_EQ(IO::FindProgramFolder("prog"), app + "/");
}

TEST_F(ProgramFolder, BareNameIsNeverTakenFromTheWorkingFolder) {
  tmp.Write("prog", "decoy");
  setenv("PATH", app.c_str(), 1);
  InFolder(tmp.path(), [&] { EXPECT_EQ(IO::FindProgramFolder("prog"), app + "/"); });
}

TEST_F(ProgramFolder, NameFoundNowhereFallsBackToTheRunningProgram) {
  setenv("PATH", app.c_str(), 1);
  std::string folder = IO::FindProgramFolder("no-such-program");
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = '\0';
  std::string expect = self;
  expect.erase(expect.rfind('/') + 1);
  EXPECT_EQ(folder, expect);
}

}  // namespace

namespace {

// The console hooks read standard input; run them in a child with input of
// our choosing.
int AnswerWithInput(const char *input) {
  FILE *in = std::tmpfile();
  std::fputs(input, in);
  std::rewind(in);
  dup2(fileno(in), 0);
  std::clearerr(stdin);
  return PrintMessageDialog(26, "Question", "Overwrite %s?\n", "x");
}

TEST(ConsoleHooksDeathTest, DialogReadsTheAnswerAndEndsAtEndOfInput) {
  EXPECT_EXIT(std::exit(AnswerWithInput("") == -1 ? 0 : 1), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(std::exit(AnswerWithInput("yes -1 16\n") == 16 ? 0 : 1),
              ::testing::ExitedWithCode(0), "");
}

TEST(ConsoleHooksDeathTest, ScanfConvertsOneLine) {
  auto run = [](const char *input) {
    FILE *in = std::tmpfile();
    std::fputs(input, in);
    std::rewind(in);
    dup2(fileno(in), 0);
    std::clearerr(stdin);
    float a = 0, b = 0;
    int n = ConsoleScanf("values: ", "%f %f", &a, &b);
    return n * 10 + static_cast<int>(a + b);
  };
  EXPECT_EXIT(std::exit(run("1.5 2.5\n9 9\n") == 24 ? 0 : 1), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(std::exit(run("") == 0 ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace
