// Helpers shared by the element tests: captured output hooks, the program
// folder pointed at a fixture folder, and a fresh element table.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/model/Element.h"
#include "core/util/IO.h"
#include "support/OutputCapture.h"

namespace elementtest {

// What the element code printed while the test ran.
inline std::string &Out() { return OutputCapture::out(); }
inline std::string &Err() { return OutputCapture::err(); }

// The hand-written tables of tests/data/model/tables/.
inline std::string FixtureFolder() { return std::string(NORIX_TEST_DATA_DIR) + "model/tables/"; }

// Captures the output hooks, points the program folder at `folder` and
// empties the element table; everything is put back afterwards.
class ElementTest : public ::testing::Test {
 protected:
  void UseFolder(const std::string &folder) { progvar = folder; }
  void LoadTable(const std::string &folder) {
    progvar = folder;
    Element::dPar.clear();
    ASSERT_EQ(Element::loadDefPar(), 1);
  }
  void SetUp() override {
    savedProgvar_ = progvar;
    Element::dPar.clear();
  }
  void TearDown() override {
    Element::dPar.clear();
    progvar = savedProgvar_;
  }

 private:
  std::string savedProgvar_;
  OutputCapture capture_;
};

}  // namespace elementtest
