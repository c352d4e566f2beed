// Helpers of the export and command tests: the shipped tables, CIF files of
// the test data read into built scenes, a scratch folder that is the
// working folder while a test runs, and structure comparison.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/commands/Commands.h"
#include "core/document/DefaultParam.h"
#include "core/formats/CifRead.h"
#include "core/model/Element.h"
#include "core/model/SpaceGroupTestUtil.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "support/OutputCapture.h"
#include "support/FileText.h"
#include "support/TempDir.h"

namespace cmdtest {

inline std::string CifData(const std::string &name) {
  return std::string(NORIX_TEST_DATA_DIR) + "formats/cif/" + name;
}

using ::ReadLines;
using ::ReadText;

// A held scene that is released at the end of the scope: a new empty one,
// or one whose reference the caller hands over (null allowed).
class SceneRef {
 public:
  SceneRef() : s_(new Scene(0)) { s_->AddRef(); }
  explicit SceneRef(Scene *held) : s_(held) {}
  ~SceneRef() {
    if (s_) Object::Release(s_);
  }
  SceneRef(const SceneRef &) = delete;
  SceneRef &operator=(const SceneRef &) = delete;
  Scene *&ptr() { return s_; }
  Scene *operator->() const { return s_; }
  Scene &operator*() const { return *s_; }

 private:
  Scene *s_;
};

// Makes the scene ready for the commands as a batch run does: atom types,
// their atomic numbers, and a quiet build without drawing.
inline void Prepare(Scene &scene) {
  scene.update_atom_type(false);
  scene.CheckElementNo();
  scene.Build(nullptr, 1);
}

// Reads a CIF into a new scene as the file-open road does and builds it.
// The scene comes with one reference for the caller; null when the reader
// fails.
inline Scene *LoadCif(const std::string &path) {
  Scene *s = new Scene(1);
  s->AddRef();
  s->filePath_ = path;
  OutputCapture quiet;
  if (readCIFfile(path, *s) != 0) {
    Object::Release(s);
    return nullptr;
  }
  Prepare(*s);
  return s;
}

// Same cell, space group and setting, and the same sites in the same order.
inline void ExpectSameStructure(Crystal &a, Crystal &b, double tol = 2e-5) {
  for (int k = 0; k < 6; k++) EXPECT_NEAR(a.cell_.cellParam_[k], b.cell_.cellParam_[k], tol) << k;
  EXPECT_EQ(a.cell_.spgNumber_, b.cell_.spgNumber_);
  EXPECT_EQ(a.cell_.setting_, b.cell_.setting_);
  ASSERT_EQ(a.sites_.size(), b.sites_.size());
  for (unsigned long i = 0; i < a.sites_.size(); i++) {
    const XSite &s = *a.sites_[i], &t = *b.sites_[i];
    EXPECT_STREQ(s.label_, t.label_);
    EXPECT_STREQ(s.symbol_, t.symbol_);
    EXPECT_NEAR(s.occupancy_, t.occupancy_, 1e-5) << s.label_;
    // A coordinate is written to the precision of its uncertainty.
    for (int k = 0; k < 3; k++)
      EXPECT_NEAR(s.xyz_[k], t.xyz_[k], tol + s.xyzEsd_[k]) << s.label_ << " " << k;
  }
}

// Every test runs in a scratch folder that is also the working folder, with
// the tables and element data of data/ loaded; the working folder and
// progvar are put back afterwards.
class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sgtest::LoadShippedTables());
    savedDefaults_ = defParam;
    savedProgvar_ = progvar;
    progvar = NORIX_DATA_DIR;
    Element::dPar.clear();
    ASSERT_EQ(Element::loadDefPar(), 1);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    savedCwd_ = cwd;
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  }
  void TearDown() override {
    EXPECT_EQ(chdir(savedCwd_.c_str()), 0);
    Element::dPar.clear();
    progvar = savedProgvar_;
    defParam = savedDefaults_;
  }

  std::string Path(const std::string &name) const { return dir_ / name; }

  // Runs one command line through the library's lookup, as a script line is
  // run: the words of `line` split at blanks.
  int Run(const std::string &line, Scene *&scene) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());
    CommandHandler h = parse_cui_command(argv.data(), argc);
    if (!h) return -99;
    return h(argv.data(), argc, scene);
  }

  // Runs parse_cmd_line over the words (the program name is added in
  // front).
  int RunCommandLine(const std::vector<std::string> &args, std::string *failures = nullptr) {
    std::vector<std::string> words{"NORIX-gui"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    return parse_cmd_line(argv.data(), static_cast<int>(words.size()), failures);
  }

  TempDir dir_;

 private:
  DefaultParam savedDefaults_;
  std::string savedProgvar_;
  std::string savedCwd_;
};

}  // namespace cmdtest
