// Tool dialogs registered with a document: where their layout goes and how
// they close.
#include <vector>

#include <wx/app.h>

#include "GuiTest.h"
#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "gui/controls/nxDialog.h"

namespace {

// Kept outside the dialogs because each entry is written by a destructor, after which the object
// can't be asked. The order of entries is the order of deletion.
std::vector<int> destroyedKinds;

class ToolDialog : public nxDialog {
 public:
  ToolDialog(wxWindow *parent, Document *doc, int kind, const wxPoint &pos, const wxSize &size)
      : nxDialog(parent, wxID_ANY, "tool", pos, size, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
        kind(kind) {
    document = doc;
    // The constructor fills the document's slot for this kind itself, so a test only has to create
    // the dialog. The same number must later go to SaveLayoutAndDestroy.
    doc->dialogs_[kind] = this;
  }
  ~ToolDialog() override { destroyedKinds.push_back(kind); }
  void OnDocumentChange(unsigned flags) override { changes.push_back(flags); }

  int kind;
  std::vector<unsigned> changes;
};

// Closing a document writes its layouts into the global defParam, so the fixture saves that table
// and puts it back; otherwise one test's sizes would become the next one's starting layouts.
class DialogRecord : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    destroyedKinds.clear();
    // Treats the 18 rows of 4 ints as one contiguous run of 72 values.
    std::copy(&defParam.dialogLayouts_[0][0], &defParam.dialogLayouts_[0][0] + 18 * 4,
              &savedDefaults_[0][0]);
  }
  void TearDown() override {
    std::copy(&savedDefaults_[0][0], &savedDefaults_[0][0] + 18 * 4,
              &defParam.dialogLayouts_[0][0]);
    GuiTest::TearDown();
  }
  static std::vector<int> Layout(const Document &doc, int kind) {
    return std::vector<int>(doc.dialogLayouts_[kind], doc.dialogLayouts_[kind] + 4);
  }
  int savedDefaults_[18][4];
};

TEST_F(DialogRecord, DialogIsPlacedAsAsked) {
  Document doc(0);
  ToolDialog *d = new ToolDialog(frame, &doc, 3, wxPoint(110, 120), wxSize(300, 200));
  EXPECT_EQ(wxPoint(110, 120), d->GetPosition());
  EXPECT_EQ(wxSize(300, 200), d->GetSize());
  d->Show();
  Pump();
  SaveScreenshot(d, "tool_dialog");
  d->SaveLayoutAndDestroy(3, wxID_CANCEL);
  Pump();
}

TEST_F(DialogRecord, ModelessDialogSavesItsLayoutHidesAndIsDeletedLater) {
  Document doc(0);
  ToolDialog *d = new ToolDialog(frame, &doc, 2, wxPoint(100, 120), wxSize(300, 200));
  d->Show();
  Pump();
  // Read back after showing, since a window manager may move or resize the window from what was
  // requested.
  wxPoint p = d->GetPosition();
  wxSize s = d->GetSize();
  d->SaveLayoutAndDestroy(2, wxID_OK);
  EXPECT_EQ((std::vector<int>{p.x, p.y, s.x, s.y}), Layout(doc, 2));
  EXPECT_EQ(nullptr, doc.dialogs_[2]);
  EXPECT_FALSE(d->IsShown());
  EXPECT_EQ(wxID_OK, d->GetReturnCode());
  EXPECT_TRUE(destroyedKinds.empty());  // deleted by the toolkit at idle time

  // A second call finds the layout saved and does nothing.
  doc.dialogLayouts_[2][0] = -77;
  d->SaveLayoutAndDestroy(2, wxID_CANCEL);
  // Saving again would have replaced -77 with the real x position.
  EXPECT_EQ(-77, doc.dialogLayouts_[2][0]);
  EXPECT_EQ(wxID_OK, d->GetReturnCode());
  Pump();
  EXPECT_EQ(std::vector<int>{2}, destroyedKinds);
}

TEST_F(DialogRecord, ModalDialogEndsWithTheCodeAndStaysValid) {
  Document doc(0);
  ToolDialog d(frame, &doc, 1, wxPoint(60, 70), wxSize(250, 150));
  // Queued before ShowModal because that call blocks; the modal loop then runs the lambda.
  wxTheApp->CallAfter([&] { d.SaveLayoutAndDestroy(1, wxID_OK); });
  EXPECT_EQ(wxID_OK, d.ShowModal());
  EXPECT_FALSE(d.IsModal());
  EXPECT_EQ(nullptr, doc.dialogs_[1]);
  EXPECT_EQ(250, doc.dialogLayouts_[1][2]);
  EXPECT_EQ(150, doc.dialogLayouts_[1][3]);
  // This dialog lives on the stack, so a toolkit deletion would destroy it twice.
  EXPECT_TRUE(destroyedKinds.empty());
}

TEST_F(DialogRecord, DocumentClosesItsDialogsInKindOrderAndKeepsTheirLayouts) {
  Document *doc = new Document(0);
  ToolDialog *bonds = new ToolDialog(frame, doc, 2, wxPoint(30, 40), wxSize(200, 100));
  ToolDialog *props = new ToolDialog(frame, doc, 9, wxPoint(50, 60), wxSize(220, 120));
  // Created in the other order, closed in kind order.
  bonds->Show();
  props->Show();
  Pump();
  delete doc;
  // Both pointers are still valid here: the dialogs are only hidden until Pump lets the toolkit
  // delete them.
  EXPECT_FALSE(bonds->IsShown());
  EXPECT_FALSE(props->IsShown());
  Pump();
  EXPECT_EQ((std::vector<int>{2, 9}), destroyedKinds);
  // A layout row is x, y, width, height, so index 2 is the width 200 and index 3 below is the
  // height 120.
  EXPECT_EQ(200, defParam.dialogLayouts_[2][2]);
  EXPECT_EQ(120, defParam.dialogLayouts_[9][3]);
  // The next document starts from them.
  Document next(0);
  EXPECT_EQ(200, next.dialogLayouts_[2][2]);
  EXPECT_EQ(220, next.dialogLayouts_[9][2]);
}

TEST_F(DialogRecord, OpenDialogsHearOfChanges) {
  Document doc(1);
  // Never shown: being registered is enough to receive changes.
  ToolDialog *d = new ToolDialog(frame, &doc, 5, wxPoint(30, 40), wxSize(200, 100));
  doc.NotifyChange(0x2);
  doc.NotifyChange(0x1000);
  EXPECT_EQ((std::vector<unsigned>{0x2, 0x1000}), d->changes);
  d->SaveLayoutAndDestroy(5, wxID_OK);
  doc.NotifyChange(0x2);
  // The closed dialog has left its slot, so the third change misses it. The count must be read
  // before Pump deletes the dialog.
  EXPECT_EQ(2u, d->changes.size());
  Pump();
}

}  // namespace
