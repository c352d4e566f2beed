// A main window with a structure on display for the tests of the
// crystallographic tool dialogs, and a recorder of the library's error and
// question hooks.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <wx/log.h>

#include "core/util/IO.h"

class Document;
class NorixFrame;
class Scene;
class nxGLCanvas;

// While it lives, IO::PrintError and IO::PrintDialog are recorded instead
// of shown; the dialog hook answers `answer`. Restores both hooks.
class RecordedMessages {
 public:
  explicit RecordedMessages(int answer = IO::DLG_OK);
  ~RecordedMessages();
  static std::vector<std::string> errors;
  static std::vector<std::string> dialogs;  // caption + "|" + text

 private:
  IO::PrintFunc oldError_;
  IO::DialogFunc oldDialog_;
};

class CrystalToolTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Copies `source` into the test's folder and opens it in the window.
  void Open(const std::string &source, const std::string &name);
  // Sends the main window's menu command `id`.
  void Command(int id);
  Document *Doc() const;
  Scene *Current() const;

  NorixFrame *frame = nullptr;
  nxGLCanvas *canvas = nullptr;
  std::filesystem::path dir;

 private:
  wxLogBuffer quiet_;
  wxLog *savedLog_ = nullptr;
};
