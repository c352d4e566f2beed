// Choosing and preparing the settings folder, and the library start-up that
// follows it.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SettingsTestUtil.h"
#include "core/model/Element.h"
#include "core/model/SpaceGroup.h"
#include "support/OutputCapture.h"

using namespace settingstest;

namespace {

class SettingsFolder : public SettingsTest {};

mode_t Mode(const std::string &path) {
  struct stat st;
  stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

TEST_F(SettingsFolder, PrefVariableWithoutSlashIsCreatedAndSeeded) {
  const std::string pref = root_ / "mine";
  EnvVar p("NORIX_PREF", pref.c_str());
  ASSERT_TRUE(InitSettingsFolder());
  EXPECT_EQ(prefdir, pref + "/");
  ASSERT_TRUE(IsDir(pref));
  EXPECT_EQ(ReadText(pref + "/NORIX.ini"), ReadText(prog_ + "NORIX_def.ini"));
  for (const char *sub : {"", "/style", "/tmp"}) {
    ASSERT_TRUE(IsDir(pref + sub)) << sub;
    // The settings and the files handed to outside programs are the user's.
    EXPECT_EQ(Mode(pref + sub), 0700u) << sub;
  }
}

TEST_F(SettingsFolder, ExistingWritableSettingsAreNeverOverwritten) {
  const std::string pref = root_ / "mine/";
  mkdir(pref.c_str(), 0755);
  root_.Write("mine/NORIX.ini", "my own settings\n");
  EnvVar p("NORIX_PREF", pref.c_str());
  ASSERT_TRUE(InitSettingsFolder());
  EXPECT_EQ(prefdir, pref);
  EXPECT_EQ(ReadText(pref + "NORIX.ini"), "my own settings\n");
  EXPECT_TRUE(IsDir(pref + "style/"));
  EXPECT_TRUE(IsDir(pref + "tmp/"));

  // The same with the folder under HOME.
  EnvVar unset("NORIX_PREF", nullptr);
  mkdir((home_ + "/.NORIX").c_str(), 0700);
  root_.Write("home/.NORIX/NORIX.ini", "kept\n");
  EnvVar h("HOME", home_.c_str());
  ASSERT_TRUE(InitSettingsFolder());
  EXPECT_EQ(prefdir, home_ + "/.NORIX/");
  EXPECT_EQ(ReadText(prefdir + "NORIX.ini"), "kept\n");
}

TEST_F(SettingsFolder, WritableProgramFolderServesWhenHomeFolderIsMissing) {
  EnvVar p("NORIX_PREF", nullptr);
  EnvVar h("HOME", home_.c_str());
  ASSERT_TRUE(InitSettingsFolder());
  EXPECT_EQ(prefdir, prog_);
  EXPECT_FALSE(IsDir(home_ + "/.NORIX"));
  EXPECT_EQ(ReadText(prog_ + "NORIX.ini"), ReadText(prog_ + "NORIX_def.ini"));
  EXPECT_TRUE(IsDir(prog_ + "style"));
  EXPECT_TRUE(IsDir(prog_ + "tmp"));
}

TEST_F(SettingsFolder, ReadOnlyProgramFolderMakesTheHomeFolder) {
  EnvVar p("NORIX_PREF", nullptr);
  EnvVar h("HOME", home_.c_str());
  chmod((prog_ + "NORIX_def.ini").c_str(), 0444);
  chmod(prog_.c_str(), 0555);
  FILE *f = std::fopen((prog_ + "NORIX_def.ini").c_str(), "r+");
  if (f) {
    std::fclose(f);
    chmod(prog_.c_str(), 0755);
    GTEST_SKIP() << "this user may write read-only files";
  }
  bool ok = InitSettingsFolder();
  chmod(prog_.c_str(), 0755);
  ASSERT_TRUE(ok);
  EXPECT_EQ(prefdir, home_ + "/.NORIX/");
  EXPECT_EQ(ReadText(prefdir + "NORIX.ini"), ReadText(prog_ + "NORIX_def.ini"));
  EXPECT_EQ(Mode(prefdir), 0700u);
}

TEST_F(SettingsFolder, MissingDefaultsStillMakeTheHomeFolder) {
  // Without a shipped settings file there is nothing to copy and the
  // program folder is no private installation.
  std::remove((prog_ + "NORIX_def.ini").c_str());
  EnvVar p("NORIX_PREF", nullptr);
  EnvVar h("HOME", home_.c_str());
  ASSERT_TRUE(InitSettingsFolder());
  EXPECT_EQ(prefdir, home_ + "/.NORIX/");
  EXPECT_TRUE(IsDir(prefdir + "style"));
  EXPECT_FALSE(IsFile(prefdir + "NORIX.ini"));
}

TEST_F(SettingsFolder, NeverTheRootFolder) {
  // Neither variable (or both empty): the home folder of the user database.
  const struct passwd *pw = getpwuid(getuid());
  if (!pw || !pw->pw_dir || !*pw->pw_dir) GTEST_SKIP() << "no home folder in the user database";
  const std::string expected = std::string(pw->pw_dir) + "/.NORIX/";
  // The folder is not made (the program folder is writable), so nothing is
  // written outside the scratch tree; an existing one would be written to.
  if (IsDir(expected)) GTEST_SKIP() << expected << " exists";
  for (const char *value : {static_cast<const char *>(nullptr), ""}) {
    EnvVar p("NORIX_PREF", value);
    EnvVar h("HOME", value);
    prefdir.clear();
    ASSERT_TRUE(InitSettingsFolder());
    EXPECT_NE(prefdir, "/");
    EXPECT_EQ(prefdir, prog_);  // the home folder is missing: private installation
    EXPECT_FALSE(IsDir(expected));
  }
}

TEST_F(SettingsFolder, StartUpReadsTablesAndSettingsAndShutDownWritesThem) {
  LinkTables();
  const std::string pref = root_ / "pref";
  EnvVar p("NORIX_PREF", pref.c_str());
  Document::max_history = 3;
  ASSERT_TRUE(Document::InitializeLibrary());
  EXPECT_EQ(prefdir, pref + "/");
  EXPECT_EQ(Document::max_history, 20u);  // from the shipped settings
  EXPECT_GT(Element::dPar.size(), 100u);
  EXPECT_GT(nSpgSetting[0], 0);
  EXPECT_GT(defParam.bondSpecs_.size(), 10u);  // from the shipped style
  EXPECT_EQ(defParam.templatePath_, prog_ + "template.ins");

  // A second start-up in the same process reads the tables afresh.
  const unsigned long elements = Element::dPar.size();
  const int settings = nSpgSetting[46];
  ASSERT_TRUE(Document::InitializeLibrary());
  EXPECT_EQ(Element::dPar.size(), elements);
  EXPECT_EQ(nSpgSetting[46], settings);

  Document::max_history = 7;
  ASSERT_TRUE(Document::FinalizeLibrary());
  EXPECT_EQ(ReadLines(pref + "/NORIX.ini").at(4), "7");
  EXPECT_EQ(ReadLines(pref + "/style/default.ini").at(0), "#NORIX_STYLE_VER 3.3.9");
}

TEST_F(SettingsFolder, StartUpStopsBeforeTheSettingsWithoutElementTable) {
  const std::string pref = root_ / "pref";
  root_.Write("pref/NORIX.ini", ReadText(prog_ + "NORIX_def.ini"));
  EnvVar p("NORIX_PREF", pref.c_str());
  Document::max_history = 3;
  OutputCapture capture;
  EXPECT_FALSE(Document::InitializeLibrary());
  EXPECT_NE(capture.err().find("elements.ini"), std::string::npos);
  EXPECT_EQ(Document::max_history, 3u);
}

}  // namespace
