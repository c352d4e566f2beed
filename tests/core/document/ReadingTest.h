// The base of the tests that open files as the program does: the shipped
// space-group and element tables are loaded, and opening a file runs no bond
// search of its own (the tests look at what was read); the setting is put
// back afterwards. A test that sets up more calls SetUp() and TearDown()
// of this class first and last.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/document/ReadFile.h"
#include "core/model/SpaceGroupTestUtil.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "support/OutputCapture.h"
#include "support/ShippedElements.h"
#include "support/TempDir.h"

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

// The base of the tests that open one file after another through the
// file-open road into a fresh scene each time, in a folder of their own.
class FileReadingTest : public ReadingTest {
 protected:
  void TearDown() override {
    Object::Release(scene_);
    scene_ = nullptr;
    ReadingTest::TearDown();
  }
  // Reads the file as opening it does; `said` gets what the error hook is
  // given for a refusal.
  int Read(const std::string &path, std::string &said) {
    Object::Release(scene_);
    scene_ = new Scene(1);
    scene_->AddRef();
    scene_->filePath_ = path;
    OutputCapture capture;
    IO::ClearReadProblem();
    const int r = ReadFile(*scene_);
    if (r != 0) PrintReadError(path, r);
    said = OutputCapture::err();
    return r;
  }

  TempDir dir_;
  Scene *scene_ = nullptr;
};
