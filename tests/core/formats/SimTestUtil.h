// Helpers for the tests of the simulation-code structure readers: a scene
// as the file-open road hands it over (one empty phase, a format code), the
// shipped tables, scratch files and the reference that ase gave for the
// committed fixtures.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/model/Crystal.h"
#include "core/model/Element.h"
#include "core/model/SpaceGroupTestUtil.h"
#include "core/scene/FileFormat.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "core/util/TextSource.h"
#include "support/OutputCapture.h"
#include "support/ReferenceBlocks.h"
#include "support/ShippedElements.h"
#include "support/TempDir.h"

namespace simtest {

inline std::string FixturePath(const std::string &name) {
  return std::string(NORIX_TEST_DATA_DIR) + "formats/sim/" + name;
}

// The shipped element and space-group tables, loaded once.
inline bool LoadTables() {
  return sgtest::LoadShippedTables() && LoadShippedElements();
}

// A fresh scene with one empty phase and the given format code.
struct SceneHolder {
  explicit SceneHolder(FileFormat code) : scene(new Scene(1)) {
    scene->AddRef();
    if (scene->phases_.empty()) scene->phases_.add(new Crystal(3));
    scene->formatCode_ = code;
  }
  ~SceneHolder() { Object::Release(scene); }
  SceneHolder(const SceneHolder &) = delete;
  SceneHolder &operator=(const SceneHolder &) = delete;
  Crystal &phase(unsigned long i = 0) const { return *scene->phases_[i]; }
  XSite &site(unsigned long i, unsigned long p = 0) const { return *phase(p).sites_[i]; }
  unsigned long phases() const { return scene->phases_.size(); }
  Scene *scene;
};

// A text fed from memory to a reader's stream entry, parse(FILE *, Scene &),
// as the file entry feeds it the file.
template <class Parse>
int ReadFromText(const std::string &text, Parse parse, Scene &scene) {
  return ReadFromMemory(text.data(), text.size(), [&](FILE *file) { return parse(file, scene); });
}

class SimTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(LoadTables()); }
  OutputCapture capture_;
  TempDir dir_;
};

// One block of reference.txt.
struct RefStructure {
  bool molecule = false;
  double cell[6] = {0, 0, 0, 0, 0, 0};
  struct Site {
    std::string symbol;
    double x[3];
  };
  std::vector<Site> sites;
};

// Reads the keywords every structure block has (cell, molecule, site) into
// the block; false for any other keyword.
inline bool ReadStructureLine(RefStructure &r, const std::string &key, std::istream &ls) {
  if (key == "cell") {
    for (double &v : r.cell) ls >> v;
  } else if (key == "molecule") {
    r.molecule = true;
  } else if (key == "site") {
    RefStructure::Site s;
    ls >> s.symbol >> s.x[0] >> s.x[1] >> s.x[2];
    r.sites.push_back(s);
  } else {
    return false;
  }
  return true;
}

inline std::map<std::string, RefStructure> LoadReference() {
  return ReadReferenceBlocks<RefStructure>(FixturePath("reference.txt"), ReadStructureLine);
}

// Distance of a fractional difference from the nearest whole number.
inline double FracDiff(double a, double b) {
  const double d = a - b;
  return std::fabs(d - std::round(d));
}

}  // namespace simtest
