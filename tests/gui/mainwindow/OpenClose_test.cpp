// Opening files into a real main window and closing them again: where each
// document goes, what a file that cannot be read leaves behind, command
// scripts and the window's own script commands, the save question and the
// recent files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "GuiTest.h"
#include "MainFrameTest.h"
#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "gui/common/CommandDispatch.h"
#include "gui/common/Events.h"
#include "gui/common/WindowLayout.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/mainwindow/SaveQuestion.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"
#include "gui/common/stdwrap.h"
#include "support/FileText.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

const std::string kRockSalt = NORIX_DATA_DIR "examples/NaCl.cif";

class OpenClose : public ::testing::Test {
 protected:
  void SetUp() override {
    StartLibraryOnce();
    savedFlags_ = defParam.windowFlags_;
    savedRecent_ = *Document::GetRecentFiles();
    savedAsker_ = SaveQuestionAsker();
    char cwd[4096];
    savedCwd_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
    defParam.windowFlags_ &= ~4;
    Document::GetRecentFiles()->clear();
    SaveQuestionAsker() = [this](const wxString &message, const wxString &) {
      questions.push_back(message);
      if (answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << message.utf8_str();
        return static_cast<int>(wxCANCEL);
      }
      const int a = answers.front();
      answers.erase(answers.begin());
      return a;
    };
    frame = NewWindow(wxPoint(10, 10));
    // Files of the test in a scratch folder: two copies of rock salt.
    a = dir / "a.cif";
    b = dir / "b.cif";
    fs::copy_file(kRockSalt, a);
    fs::copy_file(kRockSalt, b);
  }
  void TearDown() override {
    for (NorixFrame *f : windows_)
      if (wxTopLevelWindows.Find(f)) {
        f->GetNotebook()->documents_.clear();
        f->GetCanvas()->SetDocument(nullptr);
        f->Destroy();
      }
    PumpUntil([this] {
      for (NorixFrame *f : windows_)
        if (wxTopLevelWindows.Find(f)) return false;
      return true;
    });
    defParam.windowFlags_ = savedFlags_;
    *Document::GetRecentFiles() = savedRecent_;
    SaveQuestionAsker() = savedAsker_;
    EXPECT_EQ(chdir(savedCwd_.c_str()), 0);
    EXPECT_TRUE(answers.empty()) << "answers left over";
  }

  NorixFrame *NewWindow(const wxPoint &where) {
    NorixFrame *f =
        new NorixFrame(nullptr, "NORIX", where, wxSize(800, 600), wxDEFAULT_FRAME_STYLE);
    f->Show(true);
    Pump(100);
    windows_.push_back(f);
    return f;
  }

  nxNotebook *tabs() { return frame->GetNotebook(); }
  unsigned long documents() { return tabs()->documents_.size(); }
  Scene *shown() { return frame->GetCanvas()->GetCurrentScene(); }
  Scene *sceneOf(unsigned long tab) { return tabs()->documents_[tab]->GetCurrent(); }
  std::string title() { return std::string(frame->GetTitle().utf8_str()); }
  std::vector<std::string> tabTexts() {
    std::vector<std::string> v;
    for (size_t i = 0; i < tabs()->GetPageCount(); i++)
      v.push_back(std::string(tabs()->GetPageText(i).utf8_str()));
    return v;
  }
  void Close() {
    wxCommandEvent e(wxEVT_MENU, wxID_CLOSE);
    frame->OnCloseDocument(e);
  }

  NorixFrame *frame = nullptr;
  TempDir dir;
  std::string a, b;
  std::vector<int> answers;  // what the save question answers, in turn
  std::vector<wxString> questions;

 private:
  OutputCapture quiet_;  // the scenes' reports stay off the test's output
  std::vector<NorixFrame *> windows_;
  int savedFlags_ = 0;
  std::vector<std::string> savedRecent_;
  SaveAsker savedAsker_;
  std::string savedCwd_;
};

using Texts = std::vector<std::string>;

}  // namespace

TEST_F(OpenClose, FirstFileTakesTheEmptyTabSecondAddsOne) {
  EXPECT_EQ(tabTexts(), Texts{"NORIX"});
  ASSERT_TRUE(frame->OpenFile(a, 0));
  EXPECT_EQ(tabTexts(), Texts{"a.cif"});
  EXPECT_EQ(documents(), 1u);
  EXPECT_EQ(title(), "a.cif - NORIX");
  ASSERT_NE(shown(), nullptr);
  EXPECT_EQ(shown()->filePath_, a);
  EXPECT_GT(shown()->atomCount_, 0u);

  ASSERT_TRUE(frame->OpenFile(b, 0));
  EXPECT_EQ(tabTexts(), (Texts{"a.cif", "b.cif"}));
  EXPECT_EQ(documents(), 2u);
  EXPECT_EQ(tabs()->GetSelection(), 1);
  EXPECT_EQ(title(), "b.cif - NORIX");
  EXPECT_EQ(shown(), sceneOf(1));
  // Each open is recorded: the newest on top of the Open Recent menu.
  EXPECT_EQ(*Document::GetRecentFiles(), (Texts{a, b}));
  wxMenu *recent = frame->GetRecentMenu();
  ASSERT_NE(recent, nullptr);
  ASSERT_EQ(recent->GetMenuItemCount(), 2u);
  EXPECT_EQ(recent->FindItemByPosition(0)->GetId(), 209);
  EXPECT_EQ(recent->FindItemByPosition(0)->GetItemLabelText(), wxString(b));
  SaveScreenshot(frame, "OpenClose_two_tabs");
}

TEST_F(OpenClose, UnreadableFileAddsNoTabAndNoRecentEntry) {
  ASSERT_TRUE(frame->OpenFile(a, 0));
  OutputCapture capture;
  const std::string missing = dir / "missing.cif";
  const std::string garbage = dir.Write("garbage.cif", "this is no crystal\n\x01\x02\n");
  const std::string unknown = dir.Write("notes.qqq", "nothing\n");
  for (const std::string &path : {missing, garbage, unknown}) {
    OutputCapture::err().clear();
    EXPECT_TRUE(frame->OpenFile(path, 0)) << path;
    EXPECT_NE(OutputCapture::err(), "") << path;
  }
  EXPECT_EQ(tabTexts(), Texts{"a.cif"});
  EXPECT_EQ(documents(), 1u);
  EXPECT_EQ(title(), "a.cif - NORIX");
  EXPECT_EQ(*Document::GetRecentFiles(), Texts{a});
  EXPECT_EQ(tabs()->documents_[0]->MaxUndoLevel(), 0);
}

TEST_F(OpenClose, CurrentTabPreferenceAsksBeforeReplacing) {
  defParam.windowFlags_ |= 4;
  ASSERT_TRUE(frame->OpenFile(a, 0));
  // Unmodified: replaced without a question.
  ASSERT_TRUE(frame->OpenFile(b, 0));
  EXPECT_EQ(tabTexts(), Texts{"b.cif"});
  EXPECT_TRUE(questions.empty());

  // Modified: No replaces the tab, Cancel opens the file in a new tab.
  sceneOf(0)->modified_ = 1;
  answers = {wxNO};
  ASSERT_TRUE(frame->OpenFile(a, 0));
  EXPECT_EQ(tabTexts(), Texts{"a.cif"});
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "Do you want to save changes to \"b.cif\" before closing? \n\n");

  sceneOf(0)->modified_ = 1;
  answers = {wxCANCEL};
  ASSERT_TRUE(frame->OpenFile(b, 0));
  EXPECT_EQ(tabTexts(), (Texts{"a.cif", "b.cif"}));
  EXPECT_EQ(sceneOf(0)->filePath_, a);

  // The later files of one selection always get tabs of their own.
  ASSERT_TRUE(frame->OpenFile(a, 1));
  EXPECT_EQ(tabTexts(), (Texts{"a.cif", "b.cif", "a.cif"}));
  EXPECT_EQ(questions.size(), 2u);
}

TEST_F(OpenClose, CommentEditsStayWithThePreviousDocument) {
  ASSERT_TRUE(frame->OpenFile(a, 0));
  Scene *first = shown();
  ASSERT_EQ(first->modified_, 0);
  wxTextCtrl *comment = frame->GetCommentText();
  comment->ChangeValue("grown from the melt");
  comment->MarkDirty();
  ASSERT_TRUE(frame->OpenFile(b, 0));
  EXPECT_EQ(first->comment_, "grown from the melt");
  EXPECT_EQ(first->modified_, 1);
  EXPECT_FALSE(comment->IsModified());
  EXPECT_EQ(comment->GetValue(), wxString(shown()->comment_));
}

// Save As saves the text being typed on the Comment page, as Save does, and
// closing the saved document then asks nothing.
TEST_F(OpenClose, SaveAsSavesTheCommentBeingTyped) {
  ASSERT_TRUE(frame->OpenFile(a, 0));
  wxTextCtrl *comment = frame->GetCommentText();
  comment->ChangeValue("grown from the melt");
  comment->MarkDirty();
  const std::string saved = dir / "noted.norix";
  const auto savedAnswer = NorixFrame::SaveAsAnswer();
  NorixFrame::SaveAsAnswer() = [&](wxFileDialog &dialog) {
    LetFileChooserSettle(dialog);
    return wxString::FromUTF8(saved);
  };
  wxCommandEvent saveAs(wxEVT_MENU, wxID_SAVEAS);
  frame->ProcessWindowEvent(saveAs);
  NorixFrame::SaveAsAnswer() = savedAnswer;
  EXPECT_NE(ReadText(saved).find("<!-- COMMENT --\ngrown from the melt\n-- END COMMENT -->\n"),
            std::string::npos)
      << ReadText(saved);
  EXPECT_EQ(shown()->modified_, 0);
  EXPECT_FALSE(comment->IsModified());
  Close();
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(documents(), 0u);
}

TEST_F(OpenClose, ClosingTabsDownToTheEmptyOne) {
  ASSERT_TRUE(frame->OpenFile(a, 0));
  ASSERT_TRUE(frame->OpenFile(b, 0));
  tabs()->SetSelection(0);
  Pump(20);
  Close();  // unmodified: no question
  EXPECT_EQ(tabTexts(), Texts{"b.cif"});
  // The tab's text with the program's name, as a tab switch gives it.
  EXPECT_EQ(title(), "b.cif - NORIX");
  ASSERT_NE(shown(), nullptr);
  EXPECT_EQ(shown()->filePath_, b);

  frame->GetCommentText()->ChangeValue("a note");
  Close();
  EXPECT_EQ(tabTexts(), Texts{"NORIX"});
  EXPECT_EQ(documents(), 0u);
  EXPECT_EQ(title(), "NORIX");
  EXPECT_EQ(shown(), nullptr);
  EXPECT_EQ(frame->GetCanvas()->GetDocument(), nullptr);
  EXPECT_EQ(frame->GetCommentText()->GetValue(), "");
  EXPECT_TRUE(questions.empty());
  SaveScreenshot(frame, "OpenClose_all_closed");

  // Close with only the empty tab closes the window, asking nothing.
  NorixFrame *closing = frame;
  Close();
  EXPECT_TRUE(PumpUntil([closing] { return !wxTopLevelWindows.Find(closing); }));
}

TEST_F(OpenClose, SaveQuestionKeepsTheDocumentUnlessItMayGo) {
  ASSERT_TRUE(frame->OpenFile(a, 0));
  Scene *scene = sceneOf(0);
  scene->modified_ = 1;
  answers = {wxCANCEL};
  Close();
  EXPECT_EQ(documents(), 1u);

  // Yes, and the save fails (the folder does not exist): the document
  // stays, in its tab, with its changes.
  OutputCapture capture;
  scene->filePath_ = dir / "no-such-folder/a.norix";
  answers = {wxYES};
  Close();
  EXPECT_EQ(documents(), 1u);
  EXPECT_EQ(sceneOf(0), scene);
  EXPECT_EQ(scene->modified_, 1);
  EXPECT_NE(OutputCapture::err(), "");

  // Yes with a native path saves in place, then the tab goes.
  const std::string saved = dir / "a.norix";
  scene->filePath_ = saved;
  answers = {wxYES};
  Close();
  EXPECT_EQ(documents(), 0u);
  EXPECT_TRUE(fs::exists(saved));
  EXPECT_EQ(Document::GetRecentFiles()->back(), saved);
}

TEST_F(OpenClose, WindowCloseAsksEveryTabAndCancelKeepsThemAll) {
  ASSERT_TRUE(frame->OpenFile(a, 0));
  ASSERT_TRUE(frame->OpenFile(b, 0));
  sceneOf(0)->modified_ = 1;
  sceneOf(1)->modified_ = 1;
  answers = {wxNO, wxCANCEL};
  EXPECT_FALSE(frame->Close(false));
  Pump(20);
  ASSERT_TRUE(wxTopLevelWindows.Find(frame));
  EXPECT_EQ(documents(), 2u);
  EXPECT_EQ(questions.size(), 2u);

  // A save that fails keeps the window open as well.
  OutputCapture capture;
  sceneOf(0)->filePath_ = dir / "no-such-folder/a.norix";
  answers = {wxYES};
  frame->Close(false);
  Pump(20);
  ASSERT_TRUE(wxTopLevelWindows.Find(frame));
  EXPECT_EQ(documents(), 2u);
}

TEST_F(OpenClose, ExitClosesOnlyItsOwnWindow) {
  NorixFrame *other = NewWindow(wxPoint(60, 60));
  ASSERT_TRUE(frame->OpenFile(a, 0));
  wxCommandEvent e(wxEVT_MENU, wxID_EXIT);
  other->OnExit(e);
  EXPECT_TRUE(PumpUntil([other] { return !wxTopLevelWindows.Find(other); }));
  EXPECT_TRUE(wxTopLevelWindows.Find(frame));
  EXPECT_EQ(documents(), 1u);
}

TEST_F(OpenClose, ThreeLineScriptOpensAndClosesAFile) {
  const std::string script = dir.Write("run.nrxt", "-open a.cif\n# only a comment\n-close\n");
  ASSERT_EQ(chdir("/"), 0);
  ASSERT_TRUE(frame->OpenFile(script, 0));
  // The commands run later, one event each: nothing has happened yet.
  EXPECT_EQ(documents(), 0u);
  // The first command opens the file, relative to the script's folder (an
  // open is recorded among the recent files), and the last one closes it.
  EXPECT_TRUE(PumpUntil([this] { return !Document::GetRecentFiles()->empty(); }));
  Pump(50);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(fs::path(cwd), fs::path(dir.path()));
  EXPECT_EQ(documents(), 0u);
  EXPECT_EQ(title(), "NORIX");
  EXPECT_EQ(tabTexts(), Texts{"NORIX"});
  EXPECT_EQ(*Document::GetRecentFiles(), Texts{a});
  EXPECT_TRUE(wxTopLevelWindows.Find(frame));

  EXPECT_FALSE(frame->OpenFile(dir / "absent.nrxt", 0));
}

TEST_F(OpenClose, ScriptCommandsCloseReopenAndOpen) {
  ASSERT_TRUE(frame->OpenFile(a, 0));
  ASSERT_TRUE(frame->OpenFile(b, 0));
  Scene *slot = nullptr;
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  // "close" compares the path as written: a relative one closes nothing.
  DispatchCommandString("-close a.cif", slot);
  EXPECT_EQ(documents(), 2u);
  DispatchCommandString(("-close " + a).c_str(), slot);
  EXPECT_EQ(tabTexts(), Texts{"b.cif"});

  // "reopen" reads an open file again into its tab...
  Scene *before = sceneOf(0);
  DispatchCommandString("-reopen b.cif", slot);
  EXPECT_EQ(documents(), 1u);
  EXPECT_NE(sceneOf(0), before);
  EXPECT_EQ(slot, sceneOf(0));
  // ...and opens one that is not open, as "open" does.
  DispatchCommandString("-reopen a.cif", slot);
  EXPECT_EQ(tabTexts(), (Texts{"b.cif", "a.cif"}));
  EXPECT_EQ(slot, sceneOf(1));
}

TEST_F(OpenClose, RemoveNeverActsOnAPathCutShort) {
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  const std::string victim = dir.Write("my", "keep me\n");
  const std::string target = dir.Write("my file.txt", "delete me\n");
  Scene *slot = nullptr;
  OutputCapture capture;
  // A path with a blank comes as two words; its first word is another file.
  DispatchCommandString("-remove my file.txt", slot);
  EXPECT_TRUE(fs::exists(victim));
  EXPECT_TRUE(fs::exists(target));

  // A script line cut at the line buffer would name the file whose name is
  // the start of the long one.
  const std::string longName = "my" + std::string(300, 'x');
  const std::string cutShort = dir.Write(longName.substr(0, 255 - 8), "keep me too\n");
  const std::string script = dir.Write("clean.nrxt", "-remove " + longName + "\n");
  ASSERT_TRUE(frame->OpenFile(script, 0));
  Pump(100);
  EXPECT_TRUE(fs::exists(cutShort));
  EXPECT_NE(OutputCapture::err().find("longer than 255"), std::string::npos)
      << OutputCapture::err();

  DispatchCommandString("-remove my", slot);
  EXPECT_FALSE(fs::exists(victim));
}

TEST_F(OpenClose, WindowOffEveryDisplayComesBackWhenShown) {
  frame->Hide();
  frame->Move(20000, 20000);
  Pump(50);
  frame->Show(true);
  Pump(100);
  EXPECT_EQ(frame->GetPosition(), wxPoint(10, 22));
}

// A main window is kept inside the work area of its display when shown: one
// restored from settings larger than the screen (as start-up makes it), and
// the one New Window places 50 pixels below and right of a full-size
// window. The size that fits is what the window leaves in the settings.
TEST_F(OpenClose, WindowsAreKeptInsideTheWorkArea) {
  const wxRect area = wxDisplay(0u).GetClientArea();
  ASSERT_GT(area.width, 0);
  auto destroy = [](wxWindow *w) {
    w->Destroy();
    PumpUntil([w] { return !wxTopLevelWindows.Find(w); });
  };
  MainFrame *restored =
      CreateMainFrame(wxPoint(50, 50), wxSize(area.width + 6, area.height - 7));
  restored->Show(true);
  Pump(100);
  const wxRect r = restored->GetRect();
  EXPECT_TRUE(area.Contains(r)) << r.x << "," << r.y << " " << r.width << "x" << r.height;
  EXPECT_EQ(r.GetSize(), wxSize(area.width, area.height - 7));
  SaveScreenshot(area, "MainWindow_restored_inside_screen");
  destroy(restored);
  EXPECT_EQ(defParam.mainWindowRect_[2], area.width);
  EXPECT_EQ(defParam.mainWindowRect_[3], area.height - 7);

  frame->SetSize(area);
  Pump(100);
  std::vector<wxWindow *> before(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
  wxCommandEvent event(wxEVT_MENU, NorixFrame::ID_NEW_WINDOW);
  frame->ProcessWindowEvent(event);
  Pump(100);
  NorixFrame *added = nullptr;
  for (wxWindow *w : wxTopLevelWindows)
    if (std::find(before.begin(), before.end(), w) == before.end())
      added = dynamic_cast<NorixFrame *>(w);
  ASSERT_NE(added, nullptr);
  const wxRect n = added->GetRect();
  EXPECT_TRUE(area.Contains(n)) << n.x << "," << n.y << " " << n.width << "x" << n.height;
  added->GetNotebook()->documents_.clear();
  added->GetCanvas()->SetDocument(nullptr);
  destroy(added);

  // The rule itself: moved in first, cut down only where larger.
  const wxRect screen(0, 0, 1600, 1200);
  EXPECT_EQ(FitRectInside(wxRect(50, 50, 1606, 1193), screen), wxRect(0, 7, 1600, 1193));
  EXPECT_EQ(FitRectInside(wxRect(-30, 1100, 800, 600), screen), wxRect(0, 600, 800, 600));
  EXPECT_EQ(FitRectInside(wxRect(100, 80, 800, 600), screen), wxRect(100, 80, 800, 600));
  EXPECT_EQ(FitRectInside(wxRect(1700, 50, 2000, 1300), wxRect(1600, 0, 1920, 1080)),
            wxRect(1600, 0, 1920, 1080));
}
