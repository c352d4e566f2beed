// Script lines reach the right command with the right words.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GuiTest.h"
#include "gui/common/CommandDispatch.h"
#include "gui/common/Events.h"
#include "gui/common/nxFrame.h"
#include "support/OutputCapture.h"

namespace {

// What each stub command saw.
struct Call {
  std::string command;
  std::vector<std::string> words;
  bool terminated;  // argv[argc] was null
};
std::vector<Call> calls;

Scene *const kOpenedScene = reinterpret_cast<Scene *>(0x1000);
Scene *const kClosedScene = reinterpret_cast<Scene *>(0x2000);

int record(const char *command, char **argv, int argc) {
  Call c{command, {}, argv[argc] == nullptr};
  for (int i = 0; i < argc; i++) c.words.push_back(argv[i]);
  calls.push_back(c);
  return 0;
}

int stubOpen(char **argv, int argc, Scene *&scene) {
  record("open", argv, argc);
  if (argc < 2) return -1;
  scene = kOpenedScene;
  return 0;
}
int stubClose(char **argv, int argc, Scene *&) { return record("close", argv, argc); }
int stubRemove(char **argv, int argc, Scene *&) { return record("remove", argv, argc); }
int stubReopen(char **argv, int argc, Scene *&) { return record("reopen", argv, argc); }
int coreSave(char **argv, int argc, Scene *&) { return record("core save", argv, argc); }
int coreRead(char **argv, int argc, Scene *&) { return record("core read", argv, argc); }
int coreOther(char **argv, int argc, Scene *&) { return record("core other", argv, argc); }

// The library's lookup as its command table has it: compared from the
// second character, "i" only as the whole name, every name starting with
// "o" is save or export.
ScriptCommand coreLookup(char **argv, int) {
  std::string name = argv[0] + 1;
  if (name == "i") return coreRead;
  if (!name.empty() && name[0] == 'o') return coreSave;
  if (name == "calcf" || name == "list" || name == "powder") return coreOther;
  return nullptr;
}

bool sceneIsOpen(Scene *scene) { return scene != kClosedScene; }

class CommandDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    ScriptCommands t;
    t.open = stubOpen;
    t.close = stubClose;
    t.remove = stubRemove;
    t.reopen = stubReopen;
    t.lookup = coreLookup;
    t.sceneIsOpen = sceneIsOpen;
    saved_ = GetScriptCommands();
    SetScriptCommands(t);
  }
  void TearDown() override { SetScriptCommands(saved_); }

  ScriptCommands saved_;
};

TEST_F(CommandDispatch, EachLineReachesItsCommandWithItsWords) {
  struct Case {
    const char *line;
    const char *command;  // "" when nothing may run
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"-close", "close", {"-close"}},
      {" \t-close \t ", "close", {"-close"}},                 // no empty words
      {"-open /data/a.cif", "open", {"-open", "/data/a.cif"}},
      {"+open /data/a.cif", "open", {"+open", "/data/a.cif"}}, // prefix never looked at
      {"xopen b.cif", "open", {"xopen", "b.cif"}},
      {"-Open a.cif", "", {}},                                // names are case-sensitive
      {"-OPEN a.cif", "", {}},
      {"-remove", "remove", {"-remove"}},                     // the command refuses itself
      {"-remove\tx.cif", "remove", {"-remove", "x.cif"}},
      {"-reopen a.cif", "reopen", {"-reopen", "a.cif"}},
      {"-reopenx a.cif", "", {}},
      {"-o out.cif", "core save", {"-o", "out.cif"}},          // starts with o: the core
      {"-openx out.cif", "core save", {"-openx", "out.cif"}},
      {"-calcf 1 2", "core other", {"-calcf", "1", "2"}},      // starts with c: the core
      {"-i a.cif", "core read", {"-i", "a.cif"}},
      {"-ix a.cif", "", {}},                                  // the core knows no "ix"
      {"-", "", {}},                                          // empty name
      {"", "", {}},
      {" \t ", "", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string("line \"") + c.line + "\"");
    calls.clear();
    Scene *slot = kOpenedScene;
    EXPECT_EQ(0, DispatchCommandString(c.line, slot));
    if (*c.command == '\0') {
      EXPECT_TRUE(calls.empty());
      continue;
    }
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(c.command, calls[0].command);
    EXPECT_EQ(c.words, calls[0].words);
    EXPECT_TRUE(calls[0].terminated);
  }
}

TEST_F(CommandDispatch, OpenSetsTheSlotForTheCommandsAfterIt) {
  Scene *slot = nullptr;
  DispatchCommandString("-open /data/a.cif", slot);
  EXPECT_EQ(kOpenedScene, slot);
  DispatchCommandString("-o out.cif", slot);
  ASSERT_EQ(2u, calls.size());
  EXPECT_EQ("core save", calls[1].command);
  EXPECT_EQ(2u, calls[1].words.size());

  // A failed open leaves the slot alone.
  Scene *other = kOpenedScene;
  DispatchCommandString("-open", other);
  EXPECT_EQ(kOpenedScene, other);
}

// The library's commands use the slot's scene unchecked: while no open has
// succeeded, or after its document was closed, their lines are skipped
// instead of handing them a null or freed scene.
TEST_F(CommandDispatch, CoreCommandsNeedALiveScene) {
  OutputCapture out;
  Scene *empty = nullptr;
  DispatchCommandString("-o out.cif", empty);
  Scene *closed = kClosedScene;
  DispatchCommandString("-list", closed);
  EXPECT_TRUE(calls.empty());
  EXPECT_NE(std::string::npos, OutputCapture::out().find("skipped"));
  // The window's own commands do not need one.
  DispatchCommandString("-close", empty);
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ("close", calls[0].command);
}

TEST_F(CommandDispatch, OverlongLinesAreRefusedNotCut) {
  OutputCapture out;
  Scene *slot = kOpenedScene;
  std::string path(kMaxCommandLine - 8, 'a');
  std::string fits = "-remove " + path;  // exactly the longest line
  ASSERT_EQ(static_cast<size_t>(kMaxCommandLine), fits.size());
  DispatchCommandString(fits.c_str(), slot);
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ(path, calls[0].words[1]);

  calls.clear();
  std::string tooLong = fits + "b";
  DispatchCommandString(tooLong.c_str(), slot);
  EXPECT_TRUE(calls.empty());
  EXPECT_NE(std::string::npos, OutputCapture::err().find("too long"));
}

TEST_F(CommandDispatch, MissingCommandsDoNothing) {
  SetScriptCommands(ScriptCommands());
  Scene *slot = kOpenedScene;
  EXPECT_EQ(0, DispatchCommandString("-open a.cif", slot));
  EXPECT_EQ(0, DispatchCommandString("-o a.cif", slot));
  EXPECT_TRUE(calls.empty());
}

// A frame that records what it is asked to open.
class RecordingFrame : public nxFrame {
 public:
  RecordingFrame() : nxFrame(nullptr, wxID_ANY, "recording", wxPoint(40, 40), wxSize(300, 200)) {}
  bool OpenFile(const wxString &path, int index) override {
    opened.push_back({path.ToStdString(), index});
    return true;
  }
  void MakeCurrent() override {}
  std::vector<std::pair<std::string, int>> opened;
};

class FrameEvents : public CommandDispatch {};

TEST_F(FrameEvents, ScriptLinesAreQueuedAndRunWithTheWindowsSlot) {
  RecordingFrame *frame = new RecordingFrame;
  frame->Show();
  Scene *slot = nullptr;
  const char *lines[] = {"-open /data/a.cif", "-o /tmp/out.cif"};
  for (const char *line : lines) {
    wxCommandEvent *event = new wxCommandEvent(CommandStringEvent, 0);
    event->SetString(line);
    event->SetClientData(&slot);
    frame->GetEventHandler()->QueueEvent(event);
  }
  EXPECT_TRUE(calls.empty());  // queued, not run by the sender
  Pump();
  ASSERT_EQ(2u, calls.size());
  EXPECT_EQ("open", calls[0].command);
  EXPECT_EQ("core save", calls[1].command);
  EXPECT_EQ(kOpenedScene, slot);
  frame->Destroy();
  Pump(10);
}

TEST_F(FrameEvents, OpenPathEventsCallOpenFileWithPathAndIndex) {
  RecordingFrame *frame = new RecordingFrame;
  frame->Show();
  for (int i = 0; i < 2; i++) {
    wxCommandEvent *event = new wxCommandEvent(OpenPathEvent, 0);
    event->SetString(i ? "/data/b.cif" : "/data/a.cif");
    event->SetInt(i);
    frame->GetEventHandler()->QueueEvent(event);
  }
  EXPECT_TRUE(frame->opened.empty());
  Pump();
  std::vector<std::pair<std::string, int>> expected = {{"/data/a.cif", 0}, {"/data/b.cif", 1}};
  EXPECT_EQ(expected, frame->opened);
  frame->Destroy();
  Pump(10);
}

}  // namespace
