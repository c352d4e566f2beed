// Helpers for the CIF tests: the shipped tables and element data, reading a
// CIF text into a fresh scene, and the test data folder.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/document/DefaultParam.h"
#include "core/formats/CifRead.h"
#include "core/model/Element.h"
#include "core/model/SpaceGroupTestUtil.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"

namespace ciftest {

inline std::string DataPath(const std::string &name) {
  return std::string(NORIX_TEST_DATA_DIR) + "formats/" + name;
}

// A scene as the file-open road hands it to a reader: one empty phase.
struct Read {
  explicit Read(const std::string &text) : scene(new Scene(1)) {
    scene->AddRef();
    result = readCIFbuffer(text.data(), text.size(), *scene);
  }
  ~Read() { Object::Release(scene); }
  Read(const Read &) = delete;
  Read &operator=(const Read &) = delete;
  Crystal &phase(unsigned long i = 0) const { return *scene->phases_[i]; }
  XSite &site(unsigned long i, unsigned long p = 0) const { return *phase(p).sites_[i]; }
  Scene *scene;
  int result;
};

class CifTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sgtest::LoadShippedTables()); }
};

// A temporary file that is removed again.
struct TempFile {
  TempFile() {
    char name[] = "/tmp/norix_cif_XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path = name;
  }
  ~TempFile() { std::remove(path.c_str()); }
  std::string path;
};

}  // namespace ciftest
