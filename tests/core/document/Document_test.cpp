// The document: undo history, snapshots, change notices to the open tool
// windows, their layouts, and the recent-files list.
#include <gtest/gtest.h>

#include <vector>

#include "core/document/DefaultParam.h"
#include "core/document/DialogBase.h"
#include "core/document/Document.h"
#include "core/model/XSite.h"

namespace {

// A tool window that records what the document asks of it.
class FakeDialog : public DialogBase {
 public:
  FakeDialog(Document *doc, int kind, std::vector<std::pair<int, unsigned>> *log)
      : doc_(doc), kind_(kind), log_(log) {
    doc->dialogs_[kind] = this;
  }
  // A window that goes away by itself leaves its slot, as real ones do.
  ~FakeDialog() override {
    if (doc_) doc_->dialogs_[kind_] = nullptr;
  }
  void SaveLayoutAndDestroy(int kind, int code) override {
    if (!doc_) return;
    int rect[4] = {kind_ * 10, 20, 300, 400};
    for (int k = 0; k < 4; k++) doc_->dialogLayouts_[kind][k] = rect[k];
    doc_->dialogs_[kind] = nullptr;
    doc_ = nullptr;
    closed = code + 1;
  }
  void OnDocumentChange(unsigned flags) override { log_->push_back({kind_, flags}); }
  int closed = 0;

 private:
  Document *doc_;
  int kind_;
  std::vector<std::pair<int, unsigned>> *log_;
};

// Every test leaves the library-wide values as it found them.
class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedDefaults_ = defParam;
    savedMax_ = Document::max_history;
    savedRecentMax_ = Document::maxRecentFiles;
    savedRecent_ = Document::recentFiles;
    Document::max_history = 20;
  }
  void TearDown() override {
    defParam = savedDefaults_;
    Document::max_history = savedMax_;
    Document::maxRecentFiles = savedRecentMax_;
    Document::recentFiles = savedRecent_;
  }

  // Marks the current state by its first phase's title and records it.
  static void Edit(Document &doc, const std::string &title, unsigned flags) {
    doc.GetCurrent()->phases_[0]->title_ = title;
    doc.PushHistory(flags);
  }
  static std::string Title(Scene *s) { return s ? s->phases_[0]->title_ : "(none)"; }

 private:
  DefaultParam savedDefaults_;
  unsigned long savedMax_ = 0, savedRecentMax_ = 0;
  std::vector<std::string> savedRecent_;
};

TEST_F(DocumentTest, NewDocuments) {
  for (int k = 0; k < 4; k++) defParam.dialogLayouts_[17][k] = 40 + k;
  Document empty(0);
  EXPECT_EQ(empty.GetCurrent(), nullptr);
  EXPECT_FALSE(empty.IsOK());
  EXPECT_EQ(empty.MaxUndoLevel(), -1);
  EXPECT_EQ(empty.MaxRedoLevel(), 0);
  EXPECT_EQ(empty.GetLatestHistory(), nullptr);
  empty.PushHistory(2);  // nothing to record
  EXPECT_EQ(empty.GetHistorySize(), 0u);
  EXPECT_EQ(empty.ReopenFile(), -1);

  Document doc(1);
  ASSERT_NE(doc.GetCurrent(), nullptr);
  EXPECT_TRUE(doc.IsOK());
  EXPECT_EQ(doc.GetCurrent()->phases_.size(), 1u);
  EXPECT_EQ(doc.dialogLayouts_[17][3], 43);
  for (DialogBase *d : doc.dialogs_) EXPECT_EQ(d, nullptr);
  doc.GetCurrent()->phases_.clear();
  EXPECT_FALSE(doc.IsOK());  // a scene without phases is no document to work on
}

TEST_F(DocumentTest, FirstEntryLeavesTheSceneUnmodified) {
  Document doc(1);
  doc.PushHistory(2);
  EXPECT_EQ(doc.GetCurrent()->modified_, 0);
  EXPECT_EQ(doc.GetLatestHistory()->modified_, 0);
  doc.PushHistory(2);
  EXPECT_EQ(doc.GetCurrent()->modified_, 1);
  EXPECT_EQ(doc.GetLatestHistory()->modified_, 1);
  EXPECT_EQ(doc.GetLatestHistory()->changeFlags_, 2u);
  // The history holds a copy, not the current scene.
  EXPECT_NE(doc.GetLatestHistory(), doc.GetCurrent());
}

TEST_F(DocumentTest, NewEntryAfterUndoDropsTheRedoPart) {
  Document doc(1);
  Edit(doc, "s0", 2);
  Edit(doc, "s1", 2);
  Edit(doc, "s2", 2);
  ASSERT_TRUE(doc.undo(1));
  EXPECT_EQ(doc.MaxUndoLevel(), 1);
  EXPECT_EQ(doc.MaxRedoLevel(), 1);
  EXPECT_EQ(Title(doc.GetCurrent()), "s1");
  Edit(doc, "s3", 2);
  EXPECT_EQ(doc.GetHistorySize(), 3u);
  EXPECT_EQ(doc.MaxUndoLevel(), 2);
  EXPECT_EQ(doc.MaxRedoLevel(), 0);
  EXPECT_FALSE(doc.redo(1));
  ASSERT_TRUE(doc.undo(1));
  EXPECT_EQ(Title(doc.GetCurrent()), "s1");
  ASSERT_TRUE(doc.redo(1));
  EXPECT_EQ(Title(doc.GetCurrent()), "s3");  // s2 is gone
}

TEST_F(DocumentTest, HistoryKeepsAtMostItsLimit) {
  Document doc(1);
  for (int i = 0; i < 21; i++) Edit(doc, "s" + std::to_string(i), 2);
  EXPECT_EQ(doc.GetHistorySize(), 20u);
  EXPECT_EQ(doc.MaxUndoLevel(), 19);
  // The oldest went: undoing as far as possible reaches the second state.
  ASSERT_TRUE(doc.undo(19));
  EXPECT_EQ(Title(doc.GetCurrent()), "s1");
  EXPECT_FALSE(doc.undo(1));
  EXPECT_TRUE(doc.redo(19));
  EXPECT_EQ(Title(doc.GetCurrent()), "s20");

  // After undo, a push at the limit drops the redo part first and then the
  // oldest entry only if still needed.
  Document::max_history = 3;
  Document small(1);
  for (int i = 0; i < 3; i++) Edit(small, "t" + std::to_string(i), 2);
  ASSERT_TRUE(small.undo(2));
  Edit(small, "t3", 2);
  EXPECT_EQ(small.GetHistorySize(), 2u);
  ASSERT_TRUE(small.undo(1));
  EXPECT_EQ(Title(small.GetCurrent()), "t0");
}

TEST_F(DocumentTest, UndoAndRedoNotifyWithTheFlagsPassedOver) {
  Document doc(1);
  std::vector<std::pair<int, unsigned>> log;
  FakeDialog d3(&doc, 3, &log), d0(&doc, 0, &log), d17(&doc, 17, &log);
  const unsigned flags[4] = {0x10, 0x20, 0x40, 0x100};
  for (int i = 0; i < 4; i++) Edit(doc, "s" + std::to_string(i), flags[i]);

  struct Step {
    bool undo;
    int n;
    bool ok;
    unsigned notified;  // 0: no notice
    const char *title;
  } steps[] = {
      {true, 2, true, 0x40 | 0x100 | 2 | 1, "s1"},  // entries 2 and 3 are left
      {true, 0, true, 1, "s1"},                     // a fresh copy of the same entry
      {true, 2, false, 0, "s1"},                    // before the first entry
      {false, 2, true, 0x40 | 0x100 | 2 | 1, "s3"},
      {false, 1, false, 0, "s3"},                   // past the last entry
      {true, 1, true, 0x100 | 2 | 1, "s2"},
      {false, -1, true, 1, "s1"},                   // a negative step goes the other way
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(std::string(s.undo ? "undo " : "redo ") + std::to_string(s.n));
    Scene *before = doc.GetCurrent();
    log.clear();
    EXPECT_EQ(s.undo ? doc.undo(s.n) : doc.redo(s.n), s.ok);
    EXPECT_EQ(Title(doc.GetCurrent()), s.title);
    if (!s.ok) {
      EXPECT_EQ(doc.GetCurrent(), before);
      EXPECT_TRUE(log.empty());
      continue;
    }
    EXPECT_NE(doc.GetCurrent(), before);
    EXPECT_NE(doc.GetCurrent(), doc.GetLatestHistory());
    // Every open window, kind 0 to 17 in order, with the same flags.
    std::vector<std::pair<int, unsigned>> want = {{0, s.notified}, {3, s.notified},
                                                  {17, s.notified}};
    EXPECT_EQ(log, want);
  }
}

TEST_F(DocumentTest, HistoryCopiesStayIndependentOfLaterEdits) {
  Document doc(1);
  Scene *scene = doc.GetCurrent();
  scene->phases_[0]->title_ = "read";
  scene->phases_[0]->sites_.add(new XSite);
  doc.PushHistory(2);
  Scene *entry = doc.GetLatestHistory();

  // Edits of the current scene's phase: its fields and its site list.
  scene->phases_[0]->title_ = "edited";
  scene->phases_[0]->sites_.add(new XSite);
  scene->phases_[0]->cell_.cellParam_[0] = 9.5f;
  EXPECT_EQ(entry->phases_[0]->title_, "read");
  EXPECT_EQ(entry->phases_[0]->sites_.size(), 1u);
  EXPECT_NE(entry->phases_[0]->cell_.cellParam_[0], 9.5f);
  EXPECT_NE(entry->phases_[0], scene->phases_[0]);

  // A state restored by undo is a copy too: editing it leaves the entry.
  doc.PushHistory(2);
  ASSERT_TRUE(doc.undo(1));
  doc.GetCurrent()->phases_[0]->title_ = "again";
  doc.GetCurrent()->phases_[0]->sites_.clear();
  EXPECT_EQ(entry->phases_[0]->title_, "read");
  EXPECT_EQ(entry->phases_[0]->sites_.size(), 1u);
}

// Where and under which name the document is saved is no state of the
// history: undo and redo bring back the structure and keep the file, its
// name, format and comment; the scene is unmodified exactly when it is back
// at the state its file holds.
TEST_F(DocumentTest, UndoKeepsWhereAndUnderWhichNameTheDocumentIsSaved) {
  Document doc(1);
  Scene *read = doc.GetCurrent();
  read->filePath_ = "/data/a.cif";
  read->fileName_ = "a.cif";
  read->formatCode_ = 1;
  read->comment_ = "as read";
  Edit(doc, "read", 2);
  Edit(doc, "occupancy changed", 2);
  // Save As u2.norix.
  Scene *saved = doc.GetCurrent();
  saved->filePath_ = "/data/u2.norix";
  saved->fileName_ = "u2.norix";
  saved->formatCode_ = 0;
  saved->comment_ = "saved with it";
  saved->modified_ = 0;
  auto expectSavedFile = [&](const char *step) {
    const Scene *s = doc.GetCurrent();
    EXPECT_EQ(s->filePath_, "/data/u2.norix") << step;
    EXPECT_EQ(s->fileName_, "u2.norix") << step;
    EXPECT_EQ(s->formatCode_, 0) << step;
    EXPECT_EQ(s->comment_, "saved with it") << step;
  };
  ASSERT_TRUE(doc.undo(1));
  EXPECT_EQ(Title(doc.GetCurrent()), "read");
  expectSavedFile("undo");
  EXPECT_EQ(doc.GetCurrent()->modified_, 1);  // u2.norix holds the change
  ASSERT_TRUE(doc.redo(1));
  EXPECT_EQ(Title(doc.GetCurrent()), "occupancy changed");
  expectSavedFile("redo");
  EXPECT_EQ(doc.GetCurrent()->modified_, 0);  // back at what u2.norix holds
  ASSERT_TRUE(doc.undo(1));
  // A new change discards the saved state: no entry is what the file holds.
  Edit(doc, "other change", 2);
  expectSavedFile("new entry");
  ASSERT_TRUE(doc.undo(1));
  EXPECT_EQ(doc.GetCurrent()->modified_, 1);
  ASSERT_TRUE(doc.redo(1));
  EXPECT_EQ(doc.GetCurrent()->modified_, 1);
  expectSavedFile("second redo");

  // Saved, then changed twice: undoing both comes back to the saved state.
  doc.GetCurrent()->modified_ = 0;
  Edit(doc, "after save 1", 2);
  Edit(doc, "after save 2", 2);
  ASSERT_TRUE(doc.undo(1));
  EXPECT_EQ(doc.GetCurrent()->modified_, 1);
  ASSERT_TRUE(doc.undo(1));
  EXPECT_EQ(Title(doc.GetCurrent()), "other change");
  EXPECT_EQ(doc.GetCurrent()->modified_, 0);

  // A snapshot brought back keeps the file too.
  doc.PushSnapshot();
  doc.GetCurrent()->filePath_ = "/data/later.norix";
  doc.GetCurrent()->fileName_ = "later.norix";
  doc.GotoSnapshot(0);
  EXPECT_EQ(doc.GetCurrent()->fileName_, "later.norix");
}

// The saved state dropped off the front of a full history is no longer
// one that undo can come back to.
TEST_F(DocumentTest, SavedStateLeavingTheHistoryLeavesEveryEntryModified) {
  Document::max_history = 2;
  Document doc(1);
  Edit(doc, "read", 2);
  Edit(doc, "s1", 2);
  Edit(doc, "s2", 2);
  ASSERT_EQ(doc.GetHistorySize(), 2u);
  ASSERT_TRUE(doc.undo(1));
  EXPECT_EQ(Title(doc.GetCurrent()), "s1");
  EXPECT_EQ(doc.GetCurrent()->modified_, 1);
  // Saved at s1.
  doc.GetCurrent()->modified_ = 0;
  ASSERT_TRUE(doc.redo(1));
  EXPECT_EQ(doc.GetCurrent()->modified_, 1);
  ASSERT_TRUE(doc.undo(1));
  EXPECT_EQ(doc.GetCurrent()->modified_, 0);
  ASSERT_TRUE(doc.redo(1));
  // Saved at s2, then s3 pushes s1 out: the saved entry moves down with the
  // others.
  doc.GetCurrent()->modified_ = 0;
  Edit(doc, "s3", 2);
  ASSERT_TRUE(doc.undo(1));
  EXPECT_EQ(Title(doc.GetCurrent()), "s2");
  EXPECT_EQ(doc.GetCurrent()->modified_, 0);
  ASSERT_TRUE(doc.redo(1));
  Edit(doc, "s4", 2);  // s2 leaves the history
  ASSERT_TRUE(doc.undo(1));
  EXPECT_EQ(Title(doc.GetCurrent()), "s3");
  EXPECT_EQ(doc.GetCurrent()->modified_, 1);
}

TEST_F(DocumentTest, Snapshots) {
  Document doc(1);
  Edit(doc, "first", 2);
  doc.PushSnapshot();
  Edit(doc, "second", 2);
  doc.PushSnapshot();
  EXPECT_EQ(doc.GetSnapshotSize(), 2u);
  Edit(doc, "third", 2);

  std::vector<std::pair<int, unsigned>> log;
  FakeDialog d(&doc, 5, &log);
  doc.GotoSnapshot(0);
  EXPECT_EQ(Title(doc.GetCurrent()), "first");
  EXPECT_EQ(doc.GetHistorySize(), 4u);  // recorded as a new state
  EXPECT_EQ(Title(doc.GetLatestHistory()), "first");
  EXPECT_TRUE(log.empty());  // no notice
  // The snapshot keeps its state when the restored copy is edited.
  doc.GetCurrent()->phases_[0]->title_ = "changed";
  doc.GotoSnapshot(0);
  EXPECT_EQ(Title(doc.GetCurrent()), "first");

  for (int bad : {-1, 2, 100}) {
    Scene *before = doc.GetCurrent();
    doc.GotoSnapshot(bad);
    EXPECT_EQ(doc.GetCurrent(), before);
  }
  EXPECT_EQ(doc.GetHistorySize(), 5u);
}

TEST_F(DocumentTest, NotifyChangeRenumbersPhasesForPhaseListChanges) {
  Document doc(1);
  Scene *scene = doc.GetCurrent();
  scene->phases_.add(new Crystal(3));
  scene->phases_[0]->phaseIndex_ = 7;
  scene->phases_[1]->phaseIndex_ = 7;
  doc.NotifyChange(0x2);
  EXPECT_EQ(scene->phases_[1]->phaseIndex_, 7);
  for (unsigned flags : {0x4u, 0x2000u}) {
    scene->phases_[1]->phaseIndex_ = 7;
    doc.NotifyChange(flags);
    EXPECT_EQ(scene->phases_[0]->phaseIndex_, 0);
    EXPECT_EQ(scene->phases_[1]->phaseIndex_, 1);
  }
}

TEST_F(DocumentTest, ClosingStoresWindowLayoutsInTheDefaults) {
  for (int i = 0; i < Document::kDialogKinds; i++)
    for (int k = 0; k < 4; k++) defParam.dialogLayouts_[i][k] = -1;
  std::vector<std::pair<int, unsigned>> log;
  FakeDialog *open = nullptr;
  {
    Document doc(1);
    doc.dialogLayouts_[2][0] = 77;  // a kind without an open window
    open = new FakeDialog(&doc, 9, &log);
  }
  EXPECT_EQ(open->closed, 1);  // closed with code 0
  EXPECT_EQ(defParam.dialogLayouts_[9][0], 90);
  EXPECT_EQ(defParam.dialogLayouts_[9][3], 400);
  EXPECT_EQ(defParam.dialogLayouts_[2][0], 77);
  EXPECT_EQ(defParam.dialogLayouts_[2][1], -1);
  delete open;
  // The next document opens its windows where that one left them.
  Document next(0);
  EXPECT_EQ(next.dialogLayouts_[9][2], 300);
}

TEST_F(DocumentTest, ReopenFileThatCannotBeReadLeavesTheDocument) {
  Document doc(1);
  doc.GetCurrent()->filePath_ = "/no/such/file.cif";
  doc.GetCurrent()->phases_[0]->sites_.add(new XSite);
  doc.PushHistory(2);
  Scene *before = doc.GetCurrent();
  EXPECT_EQ(doc.ReopenFile(), -1);
  EXPECT_EQ(doc.GetCurrent(), before);
  EXPECT_EQ(doc.GetCurrent()->phases_[0]->sites_.size(), 1u);
  EXPECT_EQ(doc.GetHistorySize(), 1u);
}

TEST_F(DocumentTest, RecentFilesKeepTheirOrderAndLimit) {
  Document::maxRecentFiles = 3;
  Document::recentFiles.clear();
  std::vector<std::string> *list = Document::GetRecentFiles();
  EXPECT_EQ(list, &Document::recentFiles);
  for (const char *p : {"/a", "/b", "/c"}) Document::AppendRecentFiles(p);
  EXPECT_EQ(*list, (std::vector<std::string>{"/a", "/b", "/c"}));
  Document::AppendRecentFiles("/a");  // moves to the newest place
  EXPECT_EQ(*list, (std::vector<std::string>{"/b", "/c", "/a"}));
  Document::AppendRecentFiles("/d");  // the oldest goes
  EXPECT_EQ(*list, (std::vector<std::string>{"/c", "/a", "/d"}));
  // A list holding a path twice, and longer than the limit, comes back to
  // one entry each within the limit.
  *list = {"/x", "/d", "/y", "/d", "/z"};
  Document::AppendRecentFiles("/d");
  EXPECT_EQ(*list, (std::vector<std::string>{"/y", "/z", "/d"}));
  Document::AppendRecentFiles("/d ");  // another path: byte for byte
  EXPECT_EQ(list->back(), "/d ");
  EXPECT_EQ(list->size(), 3u);
}

}  // namespace
