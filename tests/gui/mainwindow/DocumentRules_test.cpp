// The rules behind opening and closing documents that need no main window:
// where a new document goes, what the save question answers and allows, and
// the entries of the recent-files submenu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/menu.h>

#include "core/document/Document.h"
#include "core/scene/Scene.h"
#include "gui/common/PathText.h"
#include "gui/mainwindow/RecentFilesMenu.h"
#include "gui/mainwindow/SaveQuestion.h"
#include "gui/mainwindow/TabPlacement.h"

TEST(TabPlacement, FirstTabThenCurrentOrNewTab) {
  struct Case {
    unsigned long documents;
    int index;
    bool currentTab;
    TabPlacement expected;
  } cases[] = {
      {0, 0, false, TabPlacement::kFirstTab},
      {0, 0, true, TabPlacement::kFirstTab},
      {0, 3, true, TabPlacement::kFirstTab},
      {1, 0, false, TabPlacement::kNewTab},
      {1, 0, true, TabPlacement::kAskThenReplace},
      // Later files of one selection never replace the tab the first took.
      {1, 1, true, TabPlacement::kNewTab},
      {4, 2, true, TabPlacement::kNewTab},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ChooseTabPlacement(c.documents, c.index, c.currentTab), c.expected)
        << c.documents << " " << c.index << " " << c.currentTab;
}

namespace {

// A document whose scene has one phase, titled "x.cif".
struct Doc {
  Doc() : doc(new Document(1)) { doc->GetCurrent()->fileName_ = "x.cif"; }
  Scene *scene() { return doc->GetCurrent(); }
  ObjContainer<Document> doc;
};

}  // namespace

TEST(SaveQuestion, AnswersAndWhatTheyAllow) {
  struct Case {
    const char *what;
    bool modified;
    int userAnswer;  // what the box returns; 0: the box must not be shown
    int saveResult;  // what saving returns; 0: saving must not run
    int expected;
    bool mayDrop;
  } cases[] = {
      {"unmodified", false, 0, 0, wxID_OK, true},
      {"No", true, wxNO, 0, wxID_OK, true},
      {"Cancel", true, wxCANCEL, 0, wxID_CANCEL, false},
      {"box closed", true, -1, 0, wxID_CANCEL, false},
      {"Yes, saved", true, wxYES, wxID_OK, wxID_OK, true},
      {"Yes, file dialog cancelled", true, wxYES, wxID_CANCEL, wxID_CANCEL, false},
      // A save that fails keeps the document: nothing unsaved is lost.
      {"Yes, save failed", true, wxYES, wxID_NO, wxID_NO, false},
  };
  for (const Case &c : cases) {
    Doc d;
    d.scene()->modified_ = c.modified;
    wxString asked;
    int saves = 0;
    const int answer = AskToSaveScene(
        d.scene(),
        [&](const wxString &message, const wxString &caption) {
          EXPECT_EQ(caption, "Save chages to a file?");
          asked = message;
          return c.userAnswer;
        },
        [&](Scene *s) {
          EXPECT_EQ(s, d.scene());
          saves++;
          return c.saveResult;
        });
    EXPECT_EQ(answer, c.expected) << c.what;
    EXPECT_EQ(MayDropDocument(answer), c.mayDrop) << c.what;
    EXPECT_EQ(asked.empty(), c.userAnswer == 0) << c.what;
    if (!asked.empty()) {
      EXPECT_EQ(asked, "Do you want to save changes to \"x.cif\" before closing? \n\n");
    }
    EXPECT_EQ(saves, c.saveResult ? 1 : 0) << c.what;
  }
}

TEST(SaveQuestion, NothingToAskWithoutAScene) {
  auto never = [](const wxString &, const wxString &) {
    ADD_FAILURE() << "asked";
    return wxCANCEL;
  };
  // A tab made by New Tab has a document without a scene.
  ObjContainer<Document> empty(new Document(0));
  EXPECT_EQ(AskToSaveScene(empty->GetCurrent(), never, nullptr), wxID_OK);
  EXPECT_EQ(AskToSaveScene(nullptr, never, nullptr), wxID_OK);
  // A modified scene without a phase holds nothing worth saving.
  Doc d;
  d.scene()->phases_.clear();
  d.scene()->modified_ = 1;
  EXPECT_EQ(AskToSaveScene(d.scene(), never, nullptr), wxID_OK);
}

namespace {

std::vector<std::pair<int, wxString>> Entries(wxMenu &menu) {
  std::vector<std::pair<int, wxString>> v;
  for (wxMenuItem *item : menu.GetMenuItems()) v.emplace_back(item->GetId(), item->GetItemLabel());
  return v;
}

}  // namespace

TEST(RecentFilesMenu, NewestFirstWithIdentifiersByListPlace) {
  wxMenu menu;
  menu.Append(5000, "Other");  // an item that is not an entry stays
  FillRecentFilesMenu(&menu, {});
  EXPECT_EQ(menu.GetMenuItemCount(), 1u);

  FillRecentFilesMenu(&menu, {"/a/old.cif", "/a/mid.cif", "/a/new.cif"});
  using E = std::vector<std::pair<int, wxString>>;
  EXPECT_EQ(Entries(menu), (E{{5000, "Other"},
                              {210, "/a/new.cif"},
                              {209, "/a/mid.cif"},
                              {208, "/a/old.cif"}}));
  for (int id = 208; id <= 210; id++) EXPECT_EQ(menu.FindItem(id)->GetHelp(), "");

  // Rebuilt from a shorter list: no entry of the old one is left behind.
  FillRecentFilesMenu(&menu, {"/b/only.cif"});
  EXPECT_EQ(Entries(menu), (E{{5000, "Other"}, {208, "/b/only.cif"}}));
}

TEST(RecentFilesMenu, PathsShowAsTheyAre) {
  EXPECT_EQ(RecentFileLabel("/data/salt&pepper.cif"), "/data/salt&&pepper.cif");
  EXPECT_EQ(RecentFileLabel("/data/a\tCtrl+Q.cif"), "/data/a Ctrl+Q.cif");
  wxMenu menu;
  FillRecentFilesMenu(&menu, {"/data/salt&pepper.cif"});
  EXPECT_EQ(menu.FindItem(208)->GetItemLabelText(), "/data/salt&pepper.cif");
}

TEST(RecentFilesMenu, NoEntryBeyondTheReservedIdentifiers) {
  std::vector<std::string> files;
  for (int i = 0; i < 120; i++) files.push_back("/f" + std::to_string(i));
  wxMenu menu;
  FillRecentFilesMenu(&menu, files);
  EXPECT_EQ(menu.GetMenuItemCount(), 101u);
  EXPECT_EQ(menu.FindItem(309), nullptr);
  EXPECT_EQ(menu.FindItem(308)->GetItemLabel(), "/f100");
}

TEST(PathText, NarrowTextsRoundTrip) {
  std::string narrow;
  ASSERT_TRUE(ToNarrow("/tmp/x y.cif", narrow));
  EXPECT_EQ(narrow, "/tmp/x y.cif");
  EXPECT_EQ(FromNarrow("/tmp/x y.cif"), "/tmp/x y.cif");
  // Bytes that are no text of the encoding still show.
  EXPECT_FALSE(FromNarrow("/tmp/\xff.cif").empty());
}
