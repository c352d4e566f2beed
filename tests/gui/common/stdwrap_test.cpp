// The graphical program's output hooks and its input dialog.
#include <clocale>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/log.h>
#include <wx/stattext.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/timer.h>

#include "GuiTest.h"
#include "core/util/IO.h"
#include "gui/common/ScanfDialog.h"
#include "gui/common/stdwrap.h"

namespace {

class HookFrame : public nxFrame {
 public:
  HookFrame() : nxFrame(nullptr, wxID_ANY, "hooks", wxPoint(30, 30), wxSize(400, 300)) {
    output = new wxTextCtrl(this, 110, "", wxDefaultPosition, wxDefaultSize,
                            wxTE_MULTILINE | wxTE_READONLY);
    CreateStatusBar();
  }
  bool OpenFile(const wxString &, int) override { return false; }
  void MakeCurrent() override {
    CurrentFrame = this;
    CurrentTextArea = output;
  }
  wxTextCtrl *output;
};

class OutputHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new HookFrame;
    frame->Show();
    Pump();
  }
  void TearDown() override {
    CurrentTextArea = nullptr;
    CurrentFrame = nullptr;
    if (frame) frame->Destroy();
    Pump(10);
  }
  HookFrame *frame = nullptr;
};

TEST_F(OutputHooks, PrintAppendsExactlyTheTextToTheCurrentOutputPage) {
  frame->MakeCurrent();
  frame->output->AppendText("before\n");
  EXPECT_EQ(9, GuiPrintf("%d atoms\n", 12));
  EXPECT_EQ("before\n12 atoms\n", frame->output->GetValue());
  EXPECT_EQ(11, GuiPrintf("%s", "100% done\n\n"));
  EXPECT_EQ("before\n12 atoms\n100% done\n\n", frame->output->GetValue());
}

TEST_F(OutputHooks, PrintWithoutAnOutputPageWritesALineToStandardOutput) {
  ::testing::internal::CaptureStdout();
  int n = GuiPrintf("%d atoms\n", 12);
  std::fflush(stdout);
  EXPECT_EQ("12 atoms\n\n", ::testing::internal::GetCapturedStdout());
  EXPECT_EQ(9, n);
}

// The current output page may be destroyed with its window at any time; the
// hook must notice instead of writing into a dead control.
TEST_F(OutputHooks, PrintAfterTheOutputPageWasDestroyedGoesToStandardOutput) {
  frame->MakeCurrent();
  frame->output->Destroy();
  frame->Destroy();
  frame = nullptr;
  Pump(50);
  EXPECT_FALSE(CurrentTextArea);
  EXPECT_FALSE(CurrentFrame);
  ::testing::internal::CaptureStdout();
  GuiPrintf("still here\n");
  std::fflush(stdout);
  EXPECT_EQ("still here\n\n", ::testing::internal::GetCapturedStdout());
}

TEST_F(OutputHooks, StatusTextIsShownAsItIsEvenWithPercentSigns) {
  frame->MakeCurrent();
  EXPECT_EQ(9, StatusTxt("%d%% done", 100));
  EXPECT_EQ("100% done", frame->GetStatusBar()->GetStatusText(0));
  StatusTxt("%s", "file 5%d%s.cif");
  EXPECT_EQ("file 5%d%s.cif", frame->GetStatusBar()->GetStatusText(0));
}

// Collects the records that reach the toolkit's log.
class RecordLog : public wxLog {
 public:
  struct Record {
    wxLogLevel level;
    wxString text;
    std::string file, func;
  };
  std::vector<Record> records;

 protected:
  void DoLogRecord(wxLogLevel level, const wxString &msg, const wxLogRecordInfo &info) override {
    records.push_back({level, msg, info.filename ? info.filename : "", info.func ? info.func : ""});
  }
};

TEST_F(OutputHooks, ErrorsAndStatusLinesAreLogRecordsOfThisModule) {
  RecordLog *log = new RecordLog;
  wxLog *old = wxLog::SetActiveTarget(log);
  Error("Unable to open file %s for writing\nPermission denied.\n", "/tmp/50%s.cif");
  StatusTxt("%s", "ready");
  wxLog::SetActiveTarget(old);
  ASSERT_EQ(2u, log->records.size());
  EXPECT_EQ(wxLOG_Error, log->records[0].level);
  EXPECT_EQ("Unable to open file /tmp/50%s.cif for writing\nPermission denied.\n",
            log->records[0].text);
  EXPECT_EQ("src/gui/stdwrap", log->records[0].file);
  EXPECT_EQ("Error", log->records[0].func);
  EXPECT_EQ(wxLOG_Status, log->records[1].level);
  EXPECT_EQ("ready", log->records[1].text);
  EXPECT_EQ("StatusTxt", log->records[1].func);
  delete log;

  // With status messages filtered out nothing is logged, but the length is
  // still returned.
  RecordLog *quiet = new RecordLog;
  old = wxLog::SetActiveTarget(quiet);
  wxLogLevel level = wxLog::GetLogLevel();
  wxLog::SetLogLevel(wxLOG_Message);
  EXPECT_EQ(5, StatusTxt("ready"));
  wxLog::SetLogLevel(level);
  wxLog::SetActiveTarget(old);
  EXPECT_TRUE(quiet->records.empty());
  delete quiet;
}

// Answers a message box with `answer` after checking what it shows.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage> {
 public:
  ExpectMessage(int answer, const wxString &message, const wxString &caption, long buttons)
      : answer_(answer), message_(message), caption_(caption), buttons_(buttons) {}

 protected:
  int OnInvoked(wxMessageDialog *dlg) const override {
    EXPECT_EQ(message_, dlg->GetMessage());
    EXPECT_EQ(caption_, dlg->GetTitle());
    long style = dlg->GetMessageDialogStyle();
    EXPECT_EQ(buttons_, style & (wxOK | wxYES_NO | wxCANCEL));
    return answer_;
  }

 private:
  int answer_;
  wxString message_, caption_;
  long buttons_;
};

TEST_F(OutputHooks, DialogReturnsTheToolkitsCodeOfTheButtonPressed) {
  struct Case {
    int style;
    int button;
    int answer;
  };
  const Case cases[] = {
      {0x1A, wxID_YES, 2}, {0x1A, wxID_NO, 8}, {0x1A, wxID_CANCEL, 16},
      {0x804, wxID_OK, 4}, {0x104, wxID_OK, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answer);
    int answer = 0;
    wxTEST_DIALOG(answer = GuiPrintDialog(c.style, "Warning!", "Save %s? (100%%)", "a.cif"),
                  ExpectMessage(c.button, "Save a.cif? (100%)", "Warning!",
                                c.style & (wxOK | wxYES_NO | wxCANCEL)));
    EXPECT_EQ(c.answer, answer);
  }
}

TEST_F(OutputHooks, InstallingPutsTheGuiVersionsInPlace) {
  IO::Init("/nonexistent/NORIX-gui");
  frame->MakeCurrent();
  InstallIoHooks();
  EXPECT_FALSE(CurrentTextArea);
  EXPECT_TRUE(IO::Printf == GuiPrintf);
  EXPECT_TRUE(IO::PrintStatus == StatusTxt);
  EXPECT_TRUE(IO::PrintError == Error);
  EXPECT_TRUE(IO::PrintDialog == GuiPrintDialog);
  EXPECT_TRUE(IO::scanf == GuiScanf);
  EXPECT_TRUE(IO::Flush == GuiFlush);
  IO::Init("/nonexistent/NORIX-gui");
}

// The input dialog is driven as a user would: it is found once it is shown,
// text is typed into its field and its OK button or Enter is pressed.
class InputDialog : public OutputHooks {
 protected:
  ScanfDialog *Shown() {
    for (wxWindow *w : wxTopLevelWindows) {
      ScanfDialog *d = dynamic_cast<ScanfDialog *>(w);
      if (d && d->IsShown() && d->IsModal()) return d;
    }
    return nullptr;
  }
  // Runs `steps` one after another, each once the dialog is shown and the
  // previous step's events are handled.
  void Drive(std::vector<std::function<void(ScanfDialog *)>> steps) {
    steps_ = std::move(steps);
    next_ = 0;
    wxTheApp->CallAfter([this] { Step(); });
  }
  void Step() {
    ScanfDialog *d = Shown();
    if (!d) {
      wxTheApp->CallAfter([this] { Step(); });
      return;
    }
    if (next_ < steps_.size()) steps_[next_++](d);
    if (next_ < steps_.size()) wxTheApp->CallAfter([this] { Step(); });
  }
  static void Type(ScanfDialog *d, const char *text) { d->text->ChangeValue(text); }
  static void PressOK(ScanfDialog *d) {
    wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
    click.SetEventObject(d->FindWindow(wxID_OK));
    d->FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(click);
  }
  static void PressEnter(ScanfDialog *d) {
    wxCommandEvent enter(wxEVT_TEXT_ENTER, 0);
    enter.SetEventObject(d->text);
    d->text->GetEventHandler()->ProcessEvent(enter);
  }
  std::vector<std::function<void(ScanfDialog *)>> steps_;
  size_t next_ = 0;
};

TEST_F(InputDialog, UnreadableTextKeepsItOpenAndANumberClosesIt) {
  frame->MakeCurrent();
  float value = 9.0f;
  bool stayedOpen = false;
  wxString label;
  Drive({[&](ScanfDialog *d) {
           label = static_cast<wxStaticText *>(d->FindWindow("staticText"))->GetLabel();
           Type(d, "abc");
           PressOK(d);
         },
         [&](ScanfDialog *d) {
           stayedOpen = d->IsShown() && d->IsModal();
           EXPECT_EQ("abc", d->text->GetValue());
           EXPECT_FLOAT_EQ(9.0f, value);
           SaveScreenshot(d, "input_dialog");
           Type(d, "1.5");
           PressEnter(d);
         }});
  int n = GuiScanf("Isosurface level (100% = max): ", "%f", &value);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ("Isosurface level (100% = max): ", label);
  EXPECT_EQ(1, n);
  EXPECT_FLOAT_EQ(1.5f, value);
  EXPECT_EQ(nullptr, Shown());
}

// The question is captioned as the program's own boxes are, and its field
// offers the values the caller's variables hold, where the format asks for
// numbers only: OK alone keeps them. A value that is no number, or a format
// with other conversions or text, offers nothing.
TEST_F(InputDialog, TheFieldOffersTheCallersValuesUnderTheProgramsCaption) {
  frame->MakeCurrent();
  const wxString caption = wxTheApp->GetAppDisplayName() + " Input";
  float f[2] = {0.05f, 0.0f};
  double d = 2.0;
  int i[2] = {3, -4};
  char word[8] = "Na";
  const struct {
    const char *format;
    std::function<int()> ask;
    const char *offered;
    int count;  // OK on what is offered: the values converted
  } cases[] = {
      {"%f", [&] { return GuiScanf("Resolution (\xC3\x85): ", "%f", &f[0]); }, "0.05", 1},
      {"%lf", [&] { return GuiScanf("Order: ", "%lf", &d); }, "2", 1},
      {"%d %d", [&] { return GuiScanf("Pair: ", "%d %d", &i[0], &i[1]); }, "3 -4", 2},
      {"%f%f", [&] { return GuiScanf("Two: ", "%f%f", &f[0], &f[1]); }, "0.05 0", 2},
      {"%f nan", [&] {
         f[1] = std::nanf("");
         return GuiScanf("None: ", "%f", &f[1]);
       }, "", 0},
      {"%7s", [&] { return GuiScanf("Name: ", "%7s", word); }, "", 0},
      {"%f,%f", [&] { return GuiScanf("Comma: ", "%f,%f", &f[0], &f[0]); }, "", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.format);
    wxString title, offered, prompt;
    bool open = false;
    // Looks on a timer: the first look notes the dialog and presses OK; a
    // dialog still up at the next look (nothing read) is noted and closed.
    int looks = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent &) {
      ScanfDialog *dlg = Shown();
      if (!dlg) return;
      if (looks++ == 0) {
        title = dlg->GetTitle();
        prompt = static_cast<wxStaticText *>(dlg->FindWindow("staticText"))->GetLabel();
        offered = dlg->text->GetValue();
        if (std::string(c.format) == "%f") SaveScreenshot(dlg, "input_dialog_offered_value");
        PressOK(dlg);
      } else {
        open = true;
        dlg->Close();
      }
    });
    timer.Start(20);
    const int n = c.ask();
    timer.Stop();
    EXPECT_EQ(caption, title);
    EXPECT_FALSE(prompt.empty());
    // The library's prompts are UTF-8, whatever the locale.
    if (std::string(c.format) == "%f") {
      EXPECT_EQ(std::string(prompt.utf8_str()), "Resolution (\xC3\x85): ");
    }
    EXPECT_EQ(wxString(c.offered), offered);
    EXPECT_EQ(c.count > 0 ? c.count : EOF, n);
    EXPECT_EQ(c.count == 0, open);
  }
  EXPECT_FLOAT_EQ(0.05f, f[0]);
  EXPECT_DOUBLE_EQ(2.0, d);
  EXPECT_EQ(3, i[0]);
  EXPECT_EQ(-4, i[1]);
}

// Without a Cancel button the toolkit would take the close box for OK;
// closing the question (close box or Esc) declines it: EOF.
TEST_F(InputDialog, ClosingWithoutOKReturnsEOFAndKeepsTheValue) {
  const std::function<void(ScanfDialog *)> ways[] = {
      [](ScanfDialog *d) { d->Close(); },
      [](ScanfDialog *d) {
        wxKeyEvent escape(wxEVT_CHAR_HOOK);
        escape.m_keyCode = WXK_ESCAPE;
        escape.SetEventObject(d->text);
        d->GetEventHandler()->ProcessEvent(escape);
      },
  };
  for (const auto &close : ways) {
    float value = 9.0f;
    Drive({[&](ScanfDialog *d) {
      Type(d, "3");
      close(d);
    }});
    EXPECT_EQ(EOF, GuiScanf("Value: ", "%f", &value));
    EXPECT_FLOAT_EQ(9.0f, value);
    EXPECT_EQ(nullptr, Shown());
  }
}

// The graphical input reads what the console input reads: the same scan of
// the same line, the same count and the same stored values, as long as at
// least one value converts (otherwise the dialog waits for better input).
TEST_F(InputDialog, ReadsWhatTheConsoleVersionReads) {
  struct Case {
    const char *format;
    const char *line;
  };
  const Case cases[] = {
      {"%f%f", "2 x"},         // one value: 1
      {"%f%f", "2 3.5"},
      {"%lf", "  -1e-3"},
      {"%d %d %d", "1 2 3 4"},
      {"%f,%f", "0.5,0.25"},
      {"%d", "7.9"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.format) + " <- " + c.line);
    double console[3] = {-7, -7, -7}, gui[3] = {-7, -7, -7};
    int ci[3] = {-7, -7, -7}, gi[3] = {-7, -7, -7};
    float cf[2] = {-7, -7}, gf[2] = {-7, -7};
    bool isDouble = std::string(c.format) == "%lf";
    bool isInt = c.format[1] == 'd';

    // The console version reads standard input: give it the line there.
    std::FILE *in = std::tmpfile();
    ASSERT_NE(nullptr, in);
    std::fprintf(in, "%s\n", c.line);
    std::rewind(in);
    std::FILE *savedStdin = stdin;
    stdin = in;
    ::testing::internal::CaptureStdout();
    int expected = isDouble ? ConsoleScanf("? ", c.format, &console[0])
                   : isInt  ? ConsoleScanf("? ", c.format, &ci[0], &ci[1], &ci[2])
                            : ConsoleScanf("? ", c.format, &cf[0], &cf[1]);
    ::testing::internal::GetCapturedStdout();
    stdin = savedStdin;
    std::fclose(in);

    Drive({[&](ScanfDialog *d) {
      Type(d, c.line);
      PressOK(d);
    }});
    int got = isDouble ? GuiScanf("? ", c.format, &gui[0])
              : isInt  ? GuiScanf("? ", c.format, &gi[0], &gi[1], &gi[2])
                       : GuiScanf("? ", c.format, &gf[0], &gf[1]);
    EXPECT_EQ(expected, got);
    EXPECT_EQ(console[0], gui[0]);
    for (int i = 0; i < 3; i++) EXPECT_EQ(ci[i], gi[i]);
    for (int i = 0; i < 2; i++) EXPECT_EQ(cf[i], gf[i]);
  }
}

}  // namespace
