// Helpers shared by the element tests: captured output hooks, the program
// folder pointed at a fixture folder, and a fresh element table.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/model/Element.h"
#include "core/util/IO.h"

namespace elementtest {

inline std::string &Out() {
  static std::string s;
  return s;
}
inline std::string &Err() {
  static std::string s;
  return s;
}

inline int Append(std::string &to, const char *format, va_list args) {
  char buf[1024];
  int n = std::vsnprintf(buf, sizeof buf, format, args);
  to += buf;
  return n;
}
inline int CaptureOut(const char *format, ...) {
  va_list args;
  va_start(args, format);
  int n = Append(Out(), format, args);
  va_end(args);
  return n;
}
inline int CaptureErr(const char *format, ...) {
  va_list args;
  va_start(args, format);
  int n = Append(Err(), format, args);
  va_end(args);
  return n;
}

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
    savedPrintf_ = IO::Printf;
    savedError_ = IO::PrintError;
    IO::Printf = CaptureOut;
    IO::PrintError = CaptureErr;
    Out().clear();
    Err().clear();
    Element::dPar.clear();
  }
  void TearDown() override {
    Element::dPar.clear();
    IO::Printf = savedPrintf_;
    IO::PrintError = savedError_;
    progvar = savedProgvar_;
  }

 private:
  std::string savedProgvar_;
  IO::PrintFunc savedPrintf_ = nullptr;
  IO::PrintFunc savedError_ = nullptr;
};

}  // namespace elementtest
