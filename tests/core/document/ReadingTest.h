// The base of the tests that open files as the program does: the shipped
// space-group and element tables are loaded, and opening a file runs no bond
// search of its own (the tests look at what was read); the setting is put
// back afterwards. A test that sets up more calls SetUp() and TearDown()
// of this class first and last.
#pragma once

#include <gtest/gtest.h>

#include "core/document/DefaultParam.h"
#include "core/model/SpaceGroupTestUtil.h"
#include "support/ShippedElements.h"

extern DefaultParam defParam;

class ReadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sgtest::LoadShippedTables());
    ASSERT_TRUE(LoadShippedElements());
    savedBonds_ = defParam.startupBondSearch_;
    defParam.startupBondSearch_ = 0;
  }
  void TearDown() override { defParam.startupBondSearch_ = savedBonds_; }

 private:
  int savedBonds_ = 0;
};
