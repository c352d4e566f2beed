// Commands of the main window around the document on display: Save As with
// the native extension, Undo after Save As, the status line of commands whose dialog is not
// here, the Edit Data dialog's slot, the tool bar's step fields and the
// visibility checks of the side panel and the menus.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "ErrorLog.h"
#include "GuiTest.h"
#include "MainFrameTest.h"
#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/scene/Scene.h"
#include "gui/commands/DialogFactory.h"
#include "gui/editdata/DlgEdit.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/mainwindow/SaveQuestion.h"
#include "gui/mainwindow/SidePanel.h"
#include "gui/tables/nxDataViewStrucEditor.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"
#include "gui/controls/nxTextCtrl.h"
#include "gui/common/stdwrap.h"
#include "support/FileText.h"
#include "support/TempDir.h"
#include "support/WriteLimits.h"

namespace fs = std::filesystem;

namespace {

const std::string kRockSalt = NORIX_DATA_DIR "examples/NaCl.cif";

void StartLibrary() {
  static bool started = false;
  if (started) return;
  StartLibraryOnce();
  if (::testing::Test::HasFatalFailure()) return;
  InstallIoHooks();
  started = true;
}

// Answers the Save As dialog with a path after checking what it offers;
// puts the dialog back when it goes.
class SaveAsAnswer {
 public:
  SaveAsAnswer(const std::string &path, const std::string &offeredName,
               const std::string &offeredFolder)
      : saved_(NorixFrame::SaveAsAnswer()) {
    NorixFrame::SaveAsAnswer() = [=](wxFileDialog &dialog) {
      EXPECT_EQ(std::string(dialog.GetMessage().utf8_str()), "Save As");
      EXPECT_EQ(std::string(dialog.GetWildcard().utf8_str()), "NORIX format(*.norix)|*.norix");
      EXPECT_EQ(std::string(dialog.GetFilename().utf8_str()), offeredName);
      EXPECT_EQ(std::string(dialog.GetDirectory().utf8_str()), offeredFolder);
      EXPECT_TRUE(dialog.HasFlag(wxFD_SAVE) && dialog.HasFlag(wxFD_OVERWRITE_PROMPT));
      asked_++;
      LetFileChooserSettle(dialog);
      return wxString::FromUTF8(path);
    };
  }
  ~SaveAsAnswer() {
    NorixFrame::SaveAsAnswer() = saved_;
    EXPECT_EQ(asked_, 1);
  }

 private:
  std::function<wxString(wxFileDialog &)> saved_;
  int asked_ = 0;
};

class WindowCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    StartLibrary();
    savedRecent_ = *Document::GetRecentFiles();
    frame = new NorixFrame(nullptr, "NORIX", wxPoint(20, 20), wxSize(900, 700),
                           wxDEFAULT_FRAME_STYLE);
    frame->Show(true);
    canvas = frame->GetCanvas();
    tabs = frame->GetNotebook();
    ASSERT_TRUE(PumpUntil([this] { return canvas->IsShownOnScreen(); }));
  }
  void TearDown() override {
    canvas->SetDocument(nullptr);
    tabs->documents_.clear();
    NorixFrame *closing = frame;
    closing->Destroy();
    PumpUntil([closing] { return !wxTopLevelWindows.Find(closing); });
    *Document::GetRecentFiles() = savedRecent_;
  }

  void Command(int id, bool checked = false, wxEventType type = wxEVT_MENU) {
    wxCommandEvent event(type, id);
    event.SetInt(checked ? 1 : 0);
    event.SetEventObject(frame);
    frame->ProcessWindowEvent(event);
  }
  std::string Status() { return std::string(frame->GetStatusBar()->GetStatusText().utf8_str()); }
  wxCheckBox *SideCheck(int id) {
    return dynamic_cast<wxCheckBox *>(frame->GetSidePanelWindow()->FindWindow(id));
  }

  NorixFrame *frame = nullptr;
  nxGLCanvas *canvas = nullptr;
  nxNotebook *tabs = nullptr;

 private:
  std::vector<std::string> savedRecent_;
};

}  // namespace

// A name chosen without the native extension gets it: a modified tab saved
// as x.cif is written as native x.cif.norix (never native text under a CIF
// name), which the program reads back; "nacl" becomes nacl.norix, and a
// name ending in ".NORIX" in any case is kept.
TEST_F(WindowCommands, SaveAsAppendsTheNativeExtensionAndTheFileReopens) {
  TempDir dir;
  const std::string source = dir / "NaCl.cif";
  fs::copy_file(kRockSalt, source);
  ASSERT_TRUE(frame->OpenFile(wxString::FromUTF8(source), 0));
  Scene *scene = canvas->GetCurrentScene();
  ASSERT_NE(scene, nullptr);
  ASSERT_NE(scene->formatCode_, 0);
  scene->modified_ = 1;

  const struct {
    std::string chosen, written, offered, folder;
  } cases[] = {{dir / "x.cif", dir / "x.cif.norix", "NaCl", dir.path()},
               {dir / "nacl", dir / "nacl.norix", "x.cif", dir.path()},
               {dir / "c.NORIX", dir / "c.NORIX", "nacl", dir.path()}};
  for (const auto &c : cases) {
    {
      SaveAsAnswer answer(c.chosen, c.offered, c.folder);
      Command(wxID_SAVEAS);
    }
    EXPECT_TRUE(fs::exists(c.written)) << c.written;
    if (c.chosen != c.written) {
      EXPECT_FALSE(fs::exists(c.chosen)) << c.chosen;
    }
    EXPECT_EQ(scene->filePath_, c.written);
    EXPECT_EQ(scene->formatCode_, 0);
    EXPECT_EQ(scene->modified_, 0);
    const std::string name = fs::path(c.written).filename().string();
    EXPECT_EQ(std::string(tabs->GetPageText(0).utf8_str()), name);
    EXPECT_EQ(std::string(frame->GetTitle().utf8_str()), name + " - NORIX");
    EXPECT_EQ(Status(), "The file was successfully saved to: " + c.written);
    ASSERT_FALSE(Document::GetRecentFiles()->empty());
    EXPECT_EQ(Document::GetRecentFiles()->back(), c.written);
  }
  EXPECT_FALSE(fs::exists(dir / "x.cif"));

  // The saved file reads back as the same structure.
  Document reopened(1);
  reopened.GetCurrent()->filePath_ = dir / "x.cif.norix";
  ASSERT_EQ(ReadFile(*reopened.GetCurrent()), 0);
  Scene &back = *reopened.GetCurrent();
  ASSERT_EQ(back.phases_.size(), 1u);
  ASSERT_EQ(back.phases_[0]->sites_.size(), scene->phases_[0]->sites_.size());
  for (unsigned long i = 0; i < back.phases_[0]->sites_.size(); i++)
    EXPECT_STREQ(back.phases_[0]->sites_[i]->label_, scene->phases_[0]->sites_[i]->label_);
  EXPECT_FLOAT_EQ(back.phases_[0]->cell_.cellParam_[0], scene->phases_[0]->cell_.cellParam_[0]);
}

// A save that cannot be written names the file that Save and Save As
// write and says why: a full disk (a device like /dev/full, which stays as
// it is), a folder that does not exist and a "folder" that is a file (which
// refuses the write to root too). The document stays modified, and a
// failed Save As leaves its name, path, tab and title as they were.
TEST_F(WindowCommands, FailedSaveNamesTheFileAndTheReason) {
  TempDir dir;
  ASSERT_TRUE(frame->OpenFile(wxString::FromUTF8(kRockSalt), 0));
  Scene *scene = canvas->GetCurrentScene();
  ASSERT_NE(scene, nullptr);
  // A node of /dev/full's device of its own where the system allows it,
  // so that a save that replaced it would replace nothing of the system's.
  const std::string full = dir / "keep.norix";
  ASSERT_TRUE(MakeFullDisk(full));
  const std::string plain = dir / "plain";
  std::ofstream(plain) << "a file, not a folder\n";
  const struct {
    std::string path;
    bool saveAs;
    const char *reason;
  } cases[] = {{full, false, "No space left on device"},
               {full, true, "No space left on device"},
               {dir / "none/keep.norix", false, "No such file or directory"},
               {dir / "none/keep.norix", true, "No such file or directory"},
               {plain + "/keep.norix", true, "Not a directory"}};
  for (const auto &c : cases) {
    // Save As starts from a file of another format in the same folder.
    const std::string before = c.saveAs ? dir / "keep.cif" : c.path;
    const std::string beforeName = c.saveAs ? "keep.cif" : "keep.norix";
    scene->filePath_ = before;
    scene->fileName_ = beforeName;
    scene->modified_ = 1;
    tabs->SetPageText(0, wxString::FromUTF8(beforeName));
    frame->SetTitle(wxString::FromUTF8(beforeName) + " - NORIX");
    frame->SetStatusText("");
    ErrorLog *log = new ErrorLog;
    wxLog *old = wxLog::SetActiveTarget(log);
    if (c.saveAs) {
      SaveAsAnswer answer(c.path, "keep", dir.path());
      Command(wxID_SAVEAS);
    } else {
      Command(wxID_SAVE);
    }
    wxLog::SetActiveTarget(old);
    ASSERT_EQ(log->errors.size(), 1u) << c.path;
    const std::string wanted = "The file could not be saved.\n" + c.path + "\n\n" + c.reason + ".";
    EXPECT_EQ(log->errors[0].rfind(wanted, 0), 0u) << log->errors[0];
    delete log;
    EXPECT_EQ(scene->modified_, 1);
    EXPECT_EQ(Status().find("successfully"), std::string::npos);
    EXPECT_EQ(scene->filePath_, before) << c.path;
    EXPECT_EQ(scene->fileName_, beforeName) << c.path;
    EXPECT_EQ(std::string(tabs->GetPageText(0).utf8_str()), beforeName) << c.path;
    EXPECT_EQ(std::string(frame->GetTitle().utf8_str()), beforeName + " - NORIX") << c.path;
    EXPECT_TRUE(Document::GetRecentFiles()->empty() ||
                Document::GetRecentFiles()->back() != c.path);
  }
  EXPECT_TRUE(fs::is_character_file(full));
  EXPECT_EQ(ReadText(plain), "a file, not a folder\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// An occupancy changed in Edit Data, saved as u2.norix, then undone: the
// structure goes back, and the document stays u2.norix in its tab, its
// title, File > Save (which writes u2.norix again without asking) and the
// close question.
TEST_F(WindowCommands, UndoAfterSaveAsKeepsTheSavedName) {
  TempDir dir;
  const std::string source = dir / "NaCl.cif";
  fs::copy_file(kRockSalt, source);
  ASSERT_TRUE(frame->OpenFile(wxString::FromUTF8(source), 0));
  Document *doc = canvas->GetDocument();
  Command(NorixFrame::ID_EDIT_STRUCTURE);
  Pump(50);
  DlgEdit *dialog = dynamic_cast<DlgEdit *>(doc->dialogs_[DlgEdit::kKind]);
  ASSERT_NE(dialog, nullptr);
  nxDataViewStrucEditor *editor = dialog->GetPage()->GetStructureEditor();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->GetModel()->SetValueByRow(wxVariant("0.5"), 0, 6));
  wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
  ok.SetEventObject(dialog->FindWindow(wxID_OK));
  dialog->GetEventHandler()->ProcessEvent(ok);
  Pump(50);
  auto occupancy = [this] { return canvas->GetCurrentScene()->phases_[0]->sites_[0]->occupancy_; };
  ASSERT_FLOAT_EQ(occupancy(), 0.5f);

  const std::string saved = dir / "u2.norix";
  {
    SaveAsAnswer answer(dir / "u2", "NaCl", dir.path());
    Command(wxID_SAVEAS);
  }
  const std::string withChange = ReadText(saved);
  ASSERT_FALSE(withChange.empty());
  EXPECT_EQ(std::string(tabs->GetPageText(0).utf8_str()), "u2.norix");

  Command(wxID_UNDO);
  Pump(20);
  Scene *scene = canvas->GetCurrentScene();
  EXPECT_FLOAT_EQ(occupancy(), 1.0f);
  EXPECT_EQ(scene->filePath_, saved);
  EXPECT_EQ(scene->fileName_, "u2.norix");
  EXPECT_EQ(scene->formatCode_, 0);
  EXPECT_EQ(scene->modified_, 1);  // u2.norix holds the change
  EXPECT_EQ(std::string(tabs->GetPageText(0).utf8_str()), "u2.norix");
  EXPECT_EQ(std::string(frame->GetTitle().utf8_str()), "u2.norix - NORIX");
  SaveScreenshot(frame, "WindowCommands_undo_after_save_as");

  // Save writes u2.norix in place: a file dialog would fail the test, as
  // no answer is set for it.
  const auto savedAnswer = NorixFrame::SaveAsAnswer();
  int asked = 0;
  NorixFrame::SaveAsAnswer() = [&](wxFileDialog &) {
    asked++;
    return wxString();
  };
  Command(wxID_SAVE);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(canvas->GetCurrentScene()->modified_, 0);
  const std::string undone = ReadText(saved);
  EXPECT_NE(undone, withChange);
  EXPECT_EQ(Status(), "The file was successfully saved to: " + saved);

  // Redone, the document differs from u2.norix again: closing asks, and
  // names u2.norix.
  Command(wxID_REDO);
  Pump(20);
  EXPECT_FLOAT_EQ(occupancy(), 0.5f);
  EXPECT_EQ(canvas->GetCurrentScene()->modified_, 1);
  std::vector<wxString> questions;
  const SaveAsker savedAsker = SaveQuestionAsker();
  SaveQuestionAsker() = [&](const wxString &message, const wxString &) {
    questions.push_back(message);
    return static_cast<int>(wxNO);
  };
  Command(wxID_CLOSE);
  SaveQuestionAsker() = savedAsker;
  NorixFrame::SaveAsAnswer() = savedAnswer;
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "Do you want to save changes to \"u2.norix\" before closing? \n\n");
  EXPECT_EQ(tabs->documents_.size(), 0u);
  EXPECT_EQ(ReadText(saved), undone);
  EXPECT_EQ(asked, 0);
}

// A file name with a character that some systems refuse in a name is not
// offered.
TEST_F(WindowCommands, SaveAsOffersNoNameWithSpecialCharacters) {
  TempDir dir;
  ASSERT_TRUE(frame->OpenFile(wxString::FromUTF8(kRockSalt), 0));
  Scene *scene = canvas->GetCurrentScene();
  for (const char *name : {"a\"b.cif", "a|b.cif", "50%.cif", "a?b"}) {
    scene->fileName_ = name;
    scene->filePath_ = dir / "in.cif";
    {
      SaveAsAnswer answer(dir / "out", "", dir.path());
      Command(wxID_SAVEAS);
    }
    EXPECT_TRUE(fs::exists(dir / "out.norix")) << name;
  }
}

// Every tool command of the menus opens its dialog on the document, and
// no command answers that it is missing.
TEST_F(WindowCommands, ToolCommandsOpenTheirDialogs) {
  ASSERT_TRUE(frame->OpenFile(wxString::FromUTF8(kRockSalt), 0));
  const struct {
    int id;
    const char *name;
  } commands[] = {{NorixFrame::ID_BONDS, "Bonds"},
                  {NorixFrame::ID_VECTORS, "Vectors"},
                  {NorixFrame::ID_LATTICE_PLANES, "Lattice Planes"},
                  {NorixFrame::ID_APPEARANCE, "Overall Appearance"},
                  {NorixFrame::ID_BOUNDARY, "Boundary"},
                  {NorixFrame::ID_ORIENTATION, "Orientation"},
                  {NorixFrame::ID_EQUIVALENT_POSITIONS, "Equivalent Positions"},
                  {NorixFrame::ID_GEOMETRY, "Geometrical Parameters"},
                  {NorixFrame::ID_STRUCTURE_FACTORS, "Structure Factors"},
                  {NorixFrame::ID_FOURIER, "Fourier Synthesis"},
                  {NorixFrame::ID_PROPERTIES_GENERAL, "Properties"}};
  Document *doc = canvas->GetDocument();
  for (const auto &c : commands) {
    frame->SetStatusText("");
    Command(c.id);
    const int kind = [&] {
      for (int k = 0; k < Document::kDialogKinds; k++)
        if (doc->dialogs_[k]) return k;
      return -1;
    }();
    ASSERT_GE(kind, 0) << c.name;
    auto *open = dynamic_cast<wxWindow *>(doc->dialogs_[kind]);
    ASSERT_NE(open, nullptr) << c.name;
    EXPECT_TRUE(open->GetLabel().StartsWith(c.name)) << open->GetLabel();
    EXPECT_EQ(Status().find("not available"), std::string::npos) << c.name;
    // The dialog goes again.
    open->Destroy();
    Pump(20);
    doc->dialogs_[kind] = nullptr;
  }
}

// However the Edit Data dialog goes, the document forgets it: the factory
// then opens a new one instead of raising a dead window.
TEST_F(WindowCommands, EditDataDialogClearsItsSlotWhenDestroyed) {
  ASSERT_TRUE(frame->OpenFile(wxString::FromUTF8(kRockSalt), 0));
  Document *doc = canvas->GetDocument();
  Command(NorixFrame::ID_EDIT_PHASE);
  DlgEdit *dialog = dynamic_cast<DlgEdit *>(doc->dialogs_[DlgEdit::kKind]);
  ASSERT_NE(dialog, nullptr);
  dialog->Destroy();
  EXPECT_TRUE(PumpUntil([&] { return !wxTopLevelWindows.Find(dialog); }));
  EXPECT_EQ(doc->dialogs_[DlgEdit::kKind], nullptr);
  Command(NorixFrame::ID_EDIT_UNIT_CELL);
  DlgEdit *again = dynamic_cast<DlgEdit *>(doc->dialogs_[DlgEdit::kKind]);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetSelectedPage(), 1);
  again->SaveLayoutAndDestroy(DlgEdit::kKind, wxID_CANCEL);
  PumpUntil([&] { return !wxTopLevelWindows.Find(again); });
}

// The step fields of the tool bar show their whole value.
TEST_F(WindowCommands, StepFieldsHaveRoomForTheirValues) {
  canvas->rotationStep_ = 5.0f;
  wxToolBar *bar = frame->GetToolBar();
  int fields = 0;
  for (size_t i = 0; i < bar->GetToolsCount(); i++) {
    const wxToolBarToolBase *tool = bar->GetToolByPos(static_cast<int>(i));
    nxTextCtrl *field = tool->IsControl() ? dynamic_cast<nxTextCtrl *>(tool->GetControl()) : nullptr;
    if (!field) continue;
    fields++;
    for (const char *value : {"5.0", "90.0", "180.0", "10"}) {
      const wxSize need = field->GetSizeFromTextSize(field->GetTextExtent(value));
      EXPECT_GE(field->GetSize().GetWidth(), need.GetWidth()) << value;
    }
  }
  EXPECT_EQ(fields, 3);
  SaveScreenshot(frame, "WindowCommands_toolbar");
}

// The side panel's checks and the menu items follow what the scene holds
// and shows; either control sets the flag from its own checked state and
// puts the other in step.
TEST_F(WindowCommands, VisibilityChecksFollowTheSceneAndEachOther) {
  ASSERT_TRUE(frame->OpenFile(wxString::FromUTF8(kRockSalt), 0));
  Scene *scene = canvas->GetCurrentScene();
  // Rock salt has sites, no volumetric data and no crystal forms.
  scene->style_.flags_ |= XStyle::ShowSections | XStyle::ShowIsosurfaces | XStyle::ShowShape;
  frame->SyncStyleControls();
  for (int id : {3, 4, 5, 6}) {
    EXPECT_FALSE(SideCheck(id)->IsEnabled()) << id;
    EXPECT_FALSE(SideCheck(id)->GetValue()) << id;
  }
  EXPECT_TRUE(SideCheck(1)->IsEnabled());
  EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(NorixFrame::ID_SURFACE_COLOURING));

  // The side check "Show models" off: flag and menu item follow; a second
  // event with the same state leaves them so (no toggling back).
  for (int repeat = 0; repeat < 2; repeat++) {
    SideCheck(1)->SetValue(false);
    Command(1, false, wxEVT_CHECKBOX);
    EXPECT_FALSE(scene->style_.flags_ & XStyle::ShowModel);
    EXPECT_FALSE(frame->GetMenuBar()->IsChecked(NorixFrame::ID_SHOW_MODELS));
  }
  Command(NorixFrame::ID_SHOW_MODELS, true);
  EXPECT_TRUE(scene->style_.flags_ & XStyle::ShowModel);
  EXPECT_TRUE(SideCheck(1)->GetValue());

  // Isosurfaces on without a second grid: "Surface Coloring" stays off.
  Command(NorixFrame::ID_SHOW_ISOSURFACES, true);
  EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(NorixFrame::ID_SURFACE_COLOURING));
  EXPECT_FALSE(SideCheck(5)->IsEnabled());
  scene->dataFlags_ |= 0x4;
  Command(NorixFrame::ID_SHOW_ISOSURFACES, true);
  EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(NorixFrame::ID_SURFACE_COLOURING));
  EXPECT_TRUE(SideCheck(5)->IsEnabled());
  Command(NorixFrame::ID_SHOW_ISOSURFACES, false);
  EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(NorixFrame::ID_SURFACE_COLOURING));
  EXPECT_FALSE(SideCheck(5)->IsEnabled());
}
