// Helpers of the settings and document tests: a scratch program folder and
// settings folder, the environment variables of the settings folder, and the
// library-wide values that the tests change, all put back afterwards.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/FileText.h"
#include "support/TempDir.h"
#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/render/GLContext.h"
#include "core/util/IO.h"

namespace settingstest {

using ::ReadLines;
using ::ReadText;

inline bool IsDir(const std::string &path) { return IO::DirExists(path.c_str()); }
inline bool IsFile(const std::string &path) { return IO::FileExists(path.c_str()); }

// Sets or unsets an environment variable for the life of the object.
class EnvVar {
 public:
  EnvVar(const char *name, const char *value) : name_(name) {
    const char *old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~EnvVar() {
    if (had_) setenv(name_.c_str(), old_.c_str(), 1);
    else unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_;
};

// A scratch program folder holding copies of the shipped default settings
// and style (and links to the tables), and a scratch home folder. Every
// library-wide value the tests touch is put back in TearDown.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedDefaults_ = defParam;
    savedProgvar_ = progvar;
    savedPrefdir_ = prefdir;
    savedMaxHistory_ = Document::max_history;
    savedMaxRecent_ = Document::maxRecentFiles;
    savedRecent_ = Document::recentFiles;
    savedAttrib_ = GLContext::gl_attrib;
    GLContext::gl_attrib = attrib_.data();
    Document::recentFiles.clear();

    prog_ = root_ / "prog/";
    home_ = root_ / "home";
    mkdir(prog_.c_str(), 0755);
    mkdir(home_.c_str(), 0755);
    for (const char *name : {"NORIX_def.ini", "style.ini", "template.ins"})
      IO::copyFile((std::string(NORIX_DATA_DIR) + name).c_str(), (prog_ + name).c_str());
    progvar = prog_;
  }
  void TearDown() override {
    defParam = savedDefaults_;
    progvar = savedProgvar_;
    prefdir = savedPrefdir_;
    Document::max_history = savedMaxHistory_;
    Document::maxRecentFiles = savedMaxRecent_;
    Document::recentFiles = savedRecent_;
    GLContext::gl_attrib = savedAttrib_;
  }

  // Links the crystallographic tables of data/ into the program folder.
  void LinkTables() {
    for (const char *name : {"elements.ini", "spgro.dat", "spgra.dat", "wyckoff.dat", "mspgr.dat"})
      ASSERT_EQ(symlink((std::string(NORIX_DATA_DIR) + name).c_str(), (prog_ + name).c_str()), 0);
  }

  // A settings folder of its own in the scratch tree, used as prefdir.
  std::string UsePrefFolder() {
    std::string dir = root_ / "pref/";
    mkdir(dir.c_str(), 0700);
    mkdir((dir + "style").c_str(), 0700);
    prefdir = dir;
    return dir;
  }

  TempDir root_;
  std::string prog_, home_;
  // The program's attribute array: exactly as long as the list may be, so
  // that the sanitizer sees any access past its end.
  static const int kGLAttribSize = 21;
  std::vector<int> attrib_ = std::vector<int>(kGLAttribSize, 0);

 private:
  DefaultParam savedDefaults_;
  std::string savedProgvar_, savedPrefdir_;
  unsigned long savedMaxHistory_ = 0, savedMaxRecent_ = 0;
  std::vector<std::string> savedRecent_;
  int *savedAttrib_ = nullptr;
};

}  // namespace settingstest
