// Standardisation and the Niggli-reduced cell through the outside program,
// run here through stand-in scripts that play the program's part: they
// write a given output (or none) beside the input and note their argument.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include "GuiTest.h"
#include "MainFrameTest.h"
#include "MessageBoxRecord.h"
#include "core/document/Document.h"
#include "core/model/Crystal.h"
#include "core/model/VolData.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "gui/controls/DlgLayerSelect.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/tools/StructureTidy.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"
#include "gui/common/stdwrap.h"
#include "support/RunProgram.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const fs::path &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The program's report for rock salt: the standardised cell and sites and
// the results block with the group.
const char kRockSaltResult[] =
    " Standardisation x,y,z origin 0.0 0.0 0.0\n"
    " Standardisation gamma/gamma(min) = 1.0000\n"
    " Cell: 5.6402 5.6402 5.6402 90 90 90\n"
    " Na1 0.0 0.0 0.0 4a\n"
    " Cl1 0.5 0.5 0.5 4b\n"
    "\n"
    " Results:\n"
    " Axes changed to : a,b,c\n"
    "  225) F m -3 m      cF8   NaCl\n";

// A Niggli report: the line after "Results:" is skipped, the rest printed.
const char kNiggliResult[] =
    " Reduction of the cell\n"
    " Results:\n"
    " (skipped line)\n"
    " a' = -a/2 + b/2, b' = -b/2 + c/2, c' = a/2 + c/2\n"
    " a = 3.9882  b = 3.9882  c = 3.9882  alpha = 60  beta = 60  gamma = 60\n";

// Fails the test when any dialog is shown.
class NoDialog : public wxExpectModalBase<wxDialog, NoDialog> {
 protected:
  int OnInvoked(wxDialog *dialog) const override {
    ADD_FAILURE() << "a dialog was shown: " << dialog->GetTitle().utf8_str();
    return wxID_CANCEL;
  }
};

// Chooses phase `phase` in the phase question.
class ChoosePhase : public wxExpectModalBase<DlgLayerSelect, ChoosePhase> {
 public:
  explicit ChoosePhase(int phase, int answer = wxID_OK) : phase_(phase), answer_(answer) {}

 protected:
  int OnInvoked(DlgLayerSelect *dialog) const override {
    wxWindow *button = dialog->FindWindow(DlgLayerSelect::kFirstButtonId + phase_);
    wxCommandEvent click(wxEVT_RADIOBUTTON, button->GetId());
    button->GetEventHandler()->ProcessEvent(click);
    return answer_;
  }

 private:
  int phase_, answer_;
};

class StructureTidy : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool started = false;
    if (!started) {
      StartLibraryOnce();
      if (HasFatalFailure()) return;
      InstallIoHooks();
      started = true;
    }
    savedLog_ = wxLog::SetActiveTarget(&quiet_);
    savedProgvar_ = progvar;
    dir = fs::temp_directory_path() /
          ("norix-tidy-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    progvar = dir.string() + "/";
    files = StructureTidyPaths();
    fs::create_directories(fs::path(files.input).parent_path());
    for (const std::string &f : {files.input, files.output, files.kept}) fs::remove(f);
    frame = new NorixFrame(nullptr, "NORIX", wxPoint(30, 30), wxSize(700, 560),
                           wxDEFAULT_FRAME_STYLE);
    frame->Show(true);
    Pump(80);
    frame->MakeCurrent();
    canvas = frame->GetCanvas();
  }
  void TearDown() override {
    if (frame) {
      canvas->SetDocument(nullptr);
      frame->GetNotebook()->documents_.clear();
      frame->Destroy();
    }
    Pump(20);
    progvar = savedProgvar_;
    fs::remove_all(dir);
    wxLog::SetActiveTarget(savedLog_);
  }

  // The stand-in program: notes its arguments in "args" and, when `output`
  // is given, writes it as the run's output beside the input.
  void Script(const char *output) {
    std::string text = "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + (dir / "args").string() +
                       "'\n";
    if (output) {
      WriteAll(dir / "report", output);
      text += "cp '" + (dir / "report").string() + "' \"$(dirname \"$1\")/data-tmp.sto\"\n";
    }
    const fs::path script = dir / kStructureTidyScript;
    WriteAll(script, text);
    fs::permissions(script, fs::perms::owner_all);
  }

  Scene *OpenRockSalt(int phases = 1) {
    if (!frame->OpenFile(NORIX_DATA_DIR "examples/NaCl.cif", 0)) return nullptr;
    Pump(50);
    Scene *scene = canvas->GetCurrentScene();
    for (int i = 1; scene && i < phases; i++) {
      Crystal *copy = scene->phases_[0]->Clone(18);
      copy->title_ = "second";
      for (int k = 0; k < 3; k++) copy->cell_.cellParam_[k] = 6.25f;
      scene->phases_.add(copy);
      scene->ResetDataFlag();
    }
    return scene;
  }

  std::string Output() { return std::string(CurrentTextArea->GetValue().utf8_str()); }

  void Run(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame);
    frame->ProcessWindowEvent(event);
  }

  NorixFrame *frame = nullptr;
  nxGLCanvas *canvas = nullptr;
  fs::path dir;
  StructureTidyFiles files;

 private:
  wxLogBuffer quiet_;
  wxLog *savedLog_ = nullptr;
  std::string savedProgvar_;
};

// One phase: no phase question; the script gets the input path as its one
// argument, the phase takes the program's description, the scene is
// rebuilt, and neither the undo history nor the modified flag change.
TEST_F(StructureTidy, StandardisationReplacesThePhaseWithoutAnUndoEntry) {
  Scene *scene = OpenRockSalt();
  ASSERT_NE(scene, nullptr);
  Script(kRockSaltResult);
  Document *doc = canvas->GetDocument();
  const unsigned long history = doc->GetHistorySize();
  const int modified = scene->modified_;
  wxTEST_DIALOG(Run(NorixFrame::ID_STANDARDIZE), NoDialog().Optional());
  EXPECT_EQ(ReadAll(dir / "args"), "1\n" + files.input + "\n");
  EXPECT_TRUE(fs::exists(files.input));
  EXPECT_TRUE(fs::exists(files.kept));
  EXPECT_FALSE(fs::exists(files.output));
  const Crystal &phase = *scene->phases_[0];
  EXPECT_EQ(phase.cell_.spgNumber_, 225);
  EXPECT_NEAR(phase.cell_.cellParam_[0], 5.6402f, 1e-4);
  ASSERT_EQ(phase.sites_.size(), 2u);
  EXPECT_NE(Output().find("Standardization of crystal data"), std::string::npos);
  EXPECT_EQ(doc->GetHistorySize(), history);
  EXPECT_EQ(scene->modified_, modified);
}

// The line after "Results:" is skipped; a header, an 84-character rule and
// every further line are printed; the document is not touched.
TEST_F(StructureTidy, NiggliCellPrintsTheResultsBlock) {
  Scene *scene = OpenRockSalt();
  ASSERT_NE(scene, nullptr);
  Script(kNiggliResult);
  CurrentTextArea->Clear();
  wxTEST_DIALOG(Run(NorixFrame::ID_NIGGLI), NoDialog().Optional());
  const std::string out = Output();
  const std::string expected = "Transformation to a Niggli-reduced cell\n" +
                               std::string(84, '=') + "\n" +
                               " a' = -a/2 + b/2, b' = -b/2 + c/2, c' = a/2 + c/2\n"
                               " a = 3.9882  b = 3.9882  c = 3.9882  alpha = 60  beta = 60  "
                               "gamma = 60\n\n";
  EXPECT_NE(out.find(expected), std::string::npos) << out;
  EXPECT_EQ(out.find("skipped"), std::string::npos);
  EXPECT_EQ(scene->phases_[0]->cell_.spgNumber_, 225);
  EXPECT_TRUE(fs::exists(files.kept));
}

// "Go on with next structure": a note with the kept output's path, and no
// failure message.
TEST_F(StructureTidy, NoReducedCellIsANoteNotAFailure) {
  ASSERT_NE(OpenRockSalt(), nullptr);
  Script(" Reduction of the cell\n Go on with next structure\n Results:\n x\n y\n");
  CurrentTextArea->Clear();
  wxTEST_DIALOG(Run(NorixFrame::ID_NIGGLI), NoDialog().Optional());
  const std::string out = Output();
  EXPECT_NE(out.find("No Niggli-reduced cell has been determined.\nThe output file of "
                     "STRUCTURE TIDY is\n" + files.kept + "\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Transformation"), std::string::npos);
}

// No output from this run is a failure, even when an earlier run left one:
// that one is put aside as the kept output before the program starts. An
// output without a result is a failure too.
TEST_F(StructureTidy, FailuresAreReportedAndAnOldOutputIsNeverRead) {
  Scene *scene = OpenRockSalt();
  ASSERT_NE(scene, nullptr);
  struct Case {
    int id;
    const char *output;  // nullptr: the run writes nothing
    bool stale;          // an earlier run's output lies there
    bool script;         // the script exists
    const char *caption;
  } cases[] = {
      {NorixFrame::ID_STANDARDIZE, nullptr, true, true, "Standardization has failed"},
      {NorixFrame::ID_NIGGLI, nullptr, true, true, "Calculation has failed"},
      {NorixFrame::ID_NIGGLI, " no results here\n", false, true, "Calculation has failed"},
      {NorixFrame::ID_STANDARDIZE, " no results here\n", false, true,
       "Standardization has failed"},
  };
  for (const Case &c : cases) {
    fs::remove(dir / kStructureTidyScript);
    if (c.script) Script(c.output);
    if (c.stale) WriteAll(files.output, kRockSaltResult);
    ShownMessage box;
    wxTEST_DIALOG(Run(c.id), RecordMessageBox(&box));
    EXPECT_EQ(box.title, c.caption);
    EXPECT_NE(box.message.find(files.input + "\n" + files.kept), std::string::npos)
        << box.message;
    EXPECT_FALSE(fs::exists(files.output));
    if (c.stale) {
      EXPECT_EQ(ReadAll(files.kept), kRockSaltResult);
    }
    // The phase is as it was read (the stale output was never read).
    EXPECT_EQ(scene->phases_[0]->sites_.size(), 2u);
    EXPECT_EQ(scene->phases_[0]->cell_.spgNumber_, 225);
  }
}

// A program that is not there is reported as such, with the ways to point
// to it, and not as a failed run whose files should be checked: neither
// with the shipped script and no program, nor without the script.
TEST_F(StructureTidy, AMissingProgramIsReportedWithHowToPointToIt) {
  Scene *scene = OpenRockSalt();
  ASSERT_NE(scene, nullptr);
  const char *saved = std::getenv("NORIX_STRUCTURE_TIDY");
  const std::string savedValue = saved ? saved : "";
  ::setenv("NORIX_STRUCTURE_TIDY", (dir / "no-such-program").c_str(), 1);
  struct Case {
    int id;
    bool script;  // the shipped script lies in the program folder
    const char *caption;
    const char *says;
  } cases[] = {
      {NorixFrame::ID_STANDARDIZE, true, "Standardization has failed", "NORIX_STRUCTURE_TIDY"},
      {NorixFrame::ID_NIGGLI, true, "Calculation has failed", "NORIX_STRUCTURE_TIDY"},
      {NorixFrame::ID_STANDARDIZE, false, "Standardization has failed", kStructureTidyScript},
  };
  for (const Case &c : cases) {
    fs::remove(dir / kStructureTidyScript);
    if (c.script)
      fs::copy_file(std::string(NORIX_DATA_DIR) + kStructureTidyScript, dir / kStructureTidyScript);
    WriteAll(files.output, kRockSaltResult);  // an earlier run's output
    ShownMessage box;
    wxTEST_DIALOG(Run(c.id), RecordMessageBox(&box));
    EXPECT_EQ(box.title, c.caption);
    EXPECT_NE(box.message.find("STRUCTURE TIDY was not found"), std::string::npos)
        << box.message;
    EXPECT_NE(box.message.find(c.says), std::string::npos) << box.message;
    EXPECT_EQ(box.message.find("data.sto"), std::string::npos) << box.message;
    EXPECT_EQ(scene->phases_[0]->cell_.spgNumber_, 225);
  }
  if (saved)
    ::setenv("NORIX_STRUCTURE_TIDY", savedValue.c_str(), 1);
  else
    ::unsetenv("NORIX_STRUCTURE_TIDY");
}

// Two phases: the question comes first; the second phase goes to the
// export as phase 1 (its cell is in the input). Cancelling the question
// runs nothing. Volumetric data in the chosen phase stops the command with
// its message before anything is written.
TEST_F(StructureTidy, ThePhaseIsAskedForAndVolumetricDataRefused) {
  Scene *scene = OpenRockSalt(2);
  ASSERT_NE(scene, nullptr);
  Script(kNiggliResult);
  wxTEST_DIALOG(Run(NorixFrame::ID_NIGGLI), ChoosePhase(1, wxID_CANCEL));
  EXPECT_FALSE(fs::exists(dir / "args"));
  EXPECT_FALSE(fs::exists(files.input));

  wxTEST_DIALOG(Run(NorixFrame::ID_NIGGLI), ChoosePhase(1));
  EXPECT_TRUE(fs::exists(dir / "args"));
  EXPECT_NE(ReadAll(files.input).find("6.250000"), std::string::npos) << ReadAll(files.input);

  fs::remove(dir / "args");
  fs::remove(files.input);
  scene->phases_[1]->volData_->data_.assign(8, 1.0f);
  ShownMessage box;
  wxTEST_DIALOG(Run(NorixFrame::ID_STANDARDIZE), ChoosePhase(1), RecordMessageBox(&box));
  EXPECT_EQ(box.title, "This data cannot be standardized");
  EXPECT_FALSE(fs::exists(dir / "args"));
  EXPECT_FALSE(fs::exists(files.input));
}

}  // namespace

namespace {

// The shipped script hands the input to the program on its standard input
// and leaves the report beside it only when the program succeeds.
TEST(StructureTidyScript, OutputOnlyFromASuccessfulRun) {
  const fs::path dir = fs::temp_directory_path() / ("norix-tidy-script-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path input = dir / "data.stin", output = dir / "data-tmp.sto";
  WriteAll(input, "F m -3 m\n5.64 5.64 5.64 90 90 90\n");
  const std::string script = std::string(NORIX_DATA_DIR) + kStructureTidyScript;
  struct Case {
    const char *program;
    bool output;
  } cases[] = {{"cat", true}, {"false", false}, {"/nonexistent/structure_tidy", false}};
  for (const Case &c : cases) {
    fs::remove(output);
    const int status =
        RunProgram({script, input.string()}, {{"NORIX_STRUCTURE_TIDY", c.program}}).status;
    EXPECT_EQ(status == 0, c.output) << c.program;
    EXPECT_EQ(fs::exists(output), c.output) << c.program;
    if (c.output) {
      EXPECT_EQ(ReadAll(output), ReadAll(input));
    }
    EXPECT_FALSE(fs::exists(dir / "data-tmp.sto.part"));
  }
  fs::remove_all(dir);
}

}  // namespace
