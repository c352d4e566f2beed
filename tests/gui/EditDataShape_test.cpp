// The "Crystal shape" page of the Edit Data dialog: the crystal forms of the
// current phase in a plane table, edited on the working copy (forms shared
// with the document are replaced by copies, never changed), and carried
// into the document's drawn shape by Apply.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/notebook.h>

#include "GuiTest.h"
#include "MainFrameTest.h"
#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/scene/Scene.h"
#include "gui/DlgEdit.h"
#include "gui/NorixFrame.h"
#include "gui/SaveQuestion.h"
#include "gui/nxDataViewHKLEditor.h"
#include "gui/nxGLCanvas.h"
#include "gui/nxNotebook.h"
#include "gui/nxTextCtrl.h"
#include "support/OutputCapture.h"

namespace {

class EditDataShape : public ::testing::Test {
 protected:
  void SetUp() override {
    StartLibraryOnce();
    quiet_.reset(new OutputCapture);
    savedFlags_ = defParam.windowFlags_;
    savedAsker_ = SaveQuestionAsker();
    defParam.windowFlags_ &= ~4;
    SaveQuestionAsker() = [](const wxString &, const wxString &) {
      return static_cast<int>(wxNO);
    };
    frame = new NorixFrame(nullptr, "NORIX", wxPoint(10, 10), wxSize(900, 700),
                           wxDEFAULT_FRAME_STYLE);
    frame->Show(true);
    Pump(100);
  }
  void TearDown() override {
    frame->GetCanvas()->SetDocument(nullptr);
    frame->GetNotebook()->documents_.clear();
    frame->Destroy();
    PumpUntil([this] { return !wxTopLevelWindows.Find(frame); });
    defParam.windowFlags_ = savedFlags_;
    SaveQuestionAsker() = savedAsker_;
    quiet_.reset();
  }
  Document *doc() { return frame->GetCanvas()->GetDocument(); }

  NorixFrame *frame = nullptr;
  std::unique_ptr<OutputCapture> quiet_;

 private:
  int savedFlags_ = 0;
  SaveAsker savedAsker_;
};

void Press(wxWindow *w, wxEventType type = wxEVT_BUTTON) {
  wxCommandEvent event(type, w->GetId());
  event.SetEventObject(w);
  w->GetEventHandler()->ProcessEvent(event);
}

void Type(nxTextCtrl *field, const wxString &text) {
  field->ChangeValue(text);
  wxFocusEvent leave(wxEVT_KILL_FOCUS, field->GetId());
  leave.SetEventObject(field);
  field->GetEventHandler()->ProcessEvent(leave);
}

TEST_F(EditDataShape, FormsAreEditedOnCopiesAndDrawnAfterApply) {
  ASSERT_TRUE(frame->OpenFile(NORIX_DATA_DIR "examples/NaCl.cif", 0));
  Document *d = doc();
  ASSERT_NE(d, nullptr);
  Scene *scene = d->GetCurrent();
  ASSERT_TRUE(scene->phases_[0]->forms_.empty());

  wxCommandEvent menu(wxEVT_MENU, NorixFrame::ID_EDIT_SHAPE);
  frame->GetEventHandler()->ProcessEvent(menu);
  Pump(50);
  DlgEdit *dialog = dynamic_cast<DlgEdit *>(d->dialogs_[DlgEdit::kKind]);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetSelectedPage(), DlgEdit::PAGE_SHAPE);
  DlgEditPage *page = dialog->GetPage();
  nxDataViewHKLEditor *editor = page->GetShapeEditor();
  ASSERT_NE(editor, nullptr);
  Crystal *working = page->GetWorkingScene()->phases_[0];
  EXPECT_EQ(editor->GetObjects(), &working->forms_);
  EXPECT_EQ(editor->GetPhase(), working);
  // Forms have colours and symmetry; fitting them to atoms is not offered.
  EXPECT_TRUE(editor->GetColourRow().IsBound());
  ASSERT_NE(editor->GetSymmetryBox(), nullptr);
  EXPECT_EQ(editor->GetBestPlaneButton(), nullptr);

  // {1 0 0} as a whole form, 2 angstrom from the centre: a cube.
  Press(editor->GetNewButton());
  ASSERT_EQ(working->forms_.size(), 1u);
  Type(editor->GetIndexField(0), "1");
  Type(editor->GetIndexField(1), "0");
  Type(editor->GetIndexField(2), "0");
  Type(editor->GetDistanceField(), "2");
  editor->GetSymmetryBox()->SetValue(true);
  Press(editor->GetSymmetryBox(), wxEVT_CHECKBOX);
  Form *form = working->forms_[0];
  EXPECT_EQ(form->hkl_[0], 1.0);
  EXPECT_EQ(form->dist_, 2.0);
  EXPECT_NEAR(form->w_, 2.0 / scene->phases_[0]->cell_.cellParam_[0], 1e-6);
  EXPECT_NE(form->flags_ & HKLPlane::EQUIVALENTS, 0);
  EXPECT_TRUE(scene->phases_[0]->forms_.empty()) << "nothing reaches the document before Apply";

  Press(dialog->FindWindow(wxID_APPLY));
  Pump(50);
  Crystal *applied = scene->phases_[0];
  ASSERT_EQ(applied->forms_.size(), 1u);
  EXPECT_EQ(applied->forms_[0]->dist_, 2.0);
  // The six faces of the cube are built for the view.
  EXPECT_EQ(applied->faces_.size(), 6u);
  EXPECT_EQ(scene->faces_.size(), 6u);

  // The document's form is shared with the working copy; an edit replaces
  // the working row by a copy, so the applied form keeps its distance.
  Form *shared = applied->forms_[0];
  EXPECT_EQ(working->forms_[0], shared);
  Type(editor->GetDistanceField(), "1");
  EXPECT_NE(working->forms_[0], shared);
  EXPECT_EQ(working->forms_[0]->dist_, 1.0);
  EXPECT_EQ(shared->dist_, 2.0);

  // Another phase's forms, and the template's when no phase is left.
  Press(editor->GetClearButton());
  EXPECT_TRUE(working->forms_.empty());
  EXPECT_EQ(applied->forms_.size(), 1u);
  Press(dialog->FindWindow(wxID_CANCEL));
  Pump(50);
  // The applied cube (white, the forms' default colour) in the view.
  frame->GetCanvas()->Refresh(false);
  Pump(300);
  SaveScreenshot(frame, "EditDataShape_cube_applied");
}

}  // namespace
