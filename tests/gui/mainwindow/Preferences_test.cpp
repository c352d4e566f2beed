// The Preferences and About dialogs of a real main window: what the
// Preferences dialog shows, what OK writes into the settings and the
// settings file and what Cancel leaves alone, the anti-aliasing request in
// the OpenGL attribute list, the "Current tab" choice at the next open, and
// the About dialog's version, licence and pictures.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <wx/app.h>
#include <wx/stattext.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "GuiTest.h"
#include "MainFrameTest.h"
#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/render/GLContext.h"
#include "core/util/IO.h"
#include "gui/mainwindow/DlgAbout.h"
#include "gui/mainwindow/DlgPrefs.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/mainwindow/SaveQuestion.h"
#include "gui/start/Startup.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"
#include "gui/controls/nxSpinCtrl.h"
#include "gui/controls/nxTextCtrl.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

namespace {

const std::string kRockSalt = NORIX_DATA_DIR "examples/NaCl.cif";

const char *const kAntialiasOn =
    "Anti aliasing will be enabled after restarting\n the program if it is supported by hardware.";
const char *const kAntialiasOff = "Anti aliasing setting will be applied\nafter restarting the program.";

std::string ReadWhole(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Text(const wxString &s) { return std::string(s.utf8_str()); }

// The settings file of the test's private settings folder.
std::string SettingsPath() { return prefdir + "NORIX.ini"; }

// An attribute list as the program keeps it: 25 places, the rest 0.
using AttribList = std::array<int, kGLAttribCount>;
AttribList List(std::initializer_list<int> entries) {
  AttribList l{};
  std::copy(entries.begin(), entries.end(), l.begin());
  return l;
}

// A message box of the expected text (an information box of the dialog).
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage> {
 public:
  ExpectMessage(const wxString &text, long icon) : text_(text), icon_(icon) {}

 protected:
  int OnInvoked(wxMessageDialog *dialog) const override {
    EXPECT_EQ(Text(dialog->GetMessage()), Text(text_));
    EXPECT_TRUE(dialog->GetMessageDialogStyle() & icon_);
    // The restart notes are captioned as the program's own boxes are.
    if (text_ == kAntialiasOn || text_ == kAntialiasOff) {
      EXPECT_EQ(Text(dialog->GetTitle()), Text(wxTheApp->GetAppDisplayName() + " Information"));
    }
    return wxID_OK;
  }

 private:
  wxString text_;
  long icon_;
};

// A file dialog: notes the folder it starts in and answers with `answer`
// (Cancel when empty).
class ExpectOpenDialog : public wxExpectModalBase<wxFileDialog, ExpectOpenDialog> {
 public:
  ExpectOpenDialog(wxString *folder, const wxString &answer) : folder_(folder), answer_(answer) {}

 protected:
  int OnInvoked(wxFileDialog *dialog) const override {
    *folder_ = dialog->GetDirectory();
    if (answer_.empty()) return wxID_CANCEL;
    dialog->SetPath(answer_);
    // The toolkit selects the file once it has read its folder.
    EXPECT_TRUE(PumpUntil([dialog] { return !dialog->GetPath().empty(); }, 3000));
    return wxID_OK;
  }

 private:
  wxString *folder_;
  wxString answer_;
};

void Click(wxDialog *dialog, int id) {
  wxCommandEvent e(wxEVT_BUTTON, id);
  e.SetEventObject(dialog->FindWindow(id));
  dialog->GetEventHandler()->ProcessEvent(e);
}

void Toggle(wxCheckBox *box, bool on) {
  box->SetValue(on);
  wxCommandEvent e(wxEVT_CHECKBOX, box->GetId());
  e.SetEventObject(box);
  e.SetInt(on ? 1 : 0);
  box->GetEventHandler()->ProcessEvent(e);
}

template <class T>
T *OpenDialogOf() {
  for (wxWindow *w : wxTopLevelWindows)
    if (T *d = dynamic_cast<T *>(w)) return d;
  return nullptr;
}

class Preferences : public ::testing::Test {
 protected:
  void SetUp() override {
    StartLibraryOnce();
    saved_ = defParam;
    savedHistory_ = Document::max_history;
    savedAttribs_ = GLContext::gl_attrib;
    savedAsker_ = SaveQuestionAsker();
    SaveQuestionAsker() = [](const wxString &message, const wxString &) {
      ADD_FAILURE() << "unexpected question: " << Text(message);
      return static_cast<int>(wxCANCEL);
    };
    attribs_ = List({1, 4, kGLDepthSize, 1, kGLSampleBuffers, 1, 18, 4, 0});
    GLContext::gl_attrib = attribs_.data();
    // Readable files for the three program paths (the settings reader keeps
    // only paths it can read).
    kelmor_ = dir.Write("kelmor", "#!/bin/sh\n");
    viewer_ = dir.Write("viewer", "viewer\n");
    template_ = dir.Write("template.ins", "TITLE\n");
    frame = new NorixFrame(nullptr, "NORIX", wxPoint(10, 10), wxSize(800, 600),
                           wxDEFAULT_FRAME_STYLE);
    frame->Show(true);
    Pump(100);
    outputFont_ = frame->GetOutputText()->GetFont();
  }
  void TearDown() override {
    if (DlgPrefs *d = OpenDialogOf<DlgPrefs>()) d->Destroy();
    frame->GetNotebook()->documents_.clear();
    frame->GetCanvas()->SetDocument(nullptr);
    NorixFrame *closing = frame;
    closing->Destroy();
    PumpUntil([closing] { return !wxTopLevelWindows.Find(closing); });
    defParam = saved_;
    Document::max_history = savedHistory_;
    GLContext::gl_attrib = savedAttribs_;
    SaveQuestionAsker() = savedAsker_;
  }

  // Settings that differ from every value the tests type in.
  void KnownSettings() {
    defParam.kelmorPath_ = kelmor_;
    defParam.viewerPath_ = viewer_;
    defParam.templatePath_ = template_;
    defParam.fontFace_ = "Liberation Sans";
    defParam.fontSize_ = 11;
    defParam.windowFlags_ = 2;
    defParam.animationStep_ = 2.5f;
    defParam.animationInterval_ = 40;
    defParam.startupBondSearch_ = 1;
    defParam.stacksFactor_ = 7;
    defParam.bondLengthDefault_ = 2.75f;
    defParam.isoLevelParam_ = 1.5f;
    Document::max_history = 33;
  }

  // Runs the window's Preferences command; while its modal dialog is up,
  // `inside` gets it. A dialog that `inside` left open is cancelled.
  void RunPreferences(const std::function<void(DlgPrefs *)> &inside) {
    bool ran = false;
    wxTheApp->CallAfter([&] {
      ran = true;
      DlgPrefs *d = OpenDialogOf<DlgPrefs>();
      if (!d || !d->IsModal()) {
        ADD_FAILURE() << "no modal Preferences dialog";
        if (d) d->Destroy();
        return;
      }
      inside(d);
      if (d->IsModal()) d->EndModal(wxID_CANCEL);
    });
    wxCommandEvent e(wxEVT_MENU, wxID_PREFERENCES);
    frame->ProcessWindowEvent(e);
    EXPECT_TRUE(ran);
    Pump(20);
    EXPECT_EQ(OpenDialogOf<DlgPrefs>(), nullptr) << "the dialog outlived its command";
  }

  // Types into every control of the dialog without committing the numeric
  // fields (the focus never leaves them), as a user who presses OK at once.
  void ChangeEverything(DlgPrefs *d) {
    d->kelmorPath->SetValue(wxString(viewer_));
    d->viewerPath->SetValue(wxString(template_));
    d->templatePath->SetValue(wxString(kelmor_));
    d->UseFont(wxFont(14, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                      "DejaVu Sans"));
    d->openIn->SetSelection(1);
    d->animationStep->ChangeValue("3.5");
    d->animationInterval->ChangeValue("25");
    Toggle(d->bondSearch, false);
    Toggle(d->antialiasing, false);
    d->stacksFactor->SetValue(12);
    d->isoParameter->ChangeValue("2.25");
    d->history->SetValue(5);
  }

  NorixFrame *frame = nullptr;
  TempDir dir;
  AttribList attribs_{};
  std::string kelmor_, viewer_, template_;
  wxFont outputFont_;

 private:
  DefaultParam saved_;
  unsigned long savedHistory_ = 0;
  int *savedAttribs_ = nullptr;
  SaveAsker savedAsker_;
};

}  // namespace

TEST(MultisamplingRequest, ExtendsOnlyAListWithoutOneAndWithRoomToKeepIt) {
  struct Case {
    const char *what;
    AttribList list;
    bool had, extended;
    AttribList after;
  };
  const int S = kGLSampleBuffers;
  // Nineteen filler entries: the end lies at place 17, 16 or 15.
  AttribList at17 = List({1, 4, 5, 8, -1, 9, -1, 12, 0, 13, 1, 14, 1, 15, 1, 16, 1, 0});
  AttribList at16 = List({1, 4, 5, 8, -1, 9, -1, 12, 0, 13, 1, 14, 1, 15, 1, 4, 0});
  AttribList at16Extended = List({1, 4, 5, 8, -1, 9, -1, 12, 0, 13, 1, 14, 1, 15, 1, 4, S, 1, 18, 4, 0});
  const Case cases[] = {
      {"already asked for", List({1, 4, S, 1, 18, 4, 0}), true, false, List({1, 4, S, 1, 18, 4, 0})},
      {"no request", List({1, 4, kGLDepthSize, 1, 0}), false, true,
       List({1, 4, kGLDepthSize, 1, S, 1, 18, 4, 0})},
      {"17 as a value is no request", List({kGLDepthSize, S, 0}), false, true,
       List({kGLDepthSize, S, S, 1, 18, 4, 0})},
      {"empty list", List({0}), false, true, List({S, 1, 18, 4, 0})},
      {"just room for the request", at16, false, true, at16Extended},
      // Four more entries would reach past what the settings file keeps, so
      // the request would be lost at the next start: the list stays.
      {"no room left", at17, false, false, at17},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    AttribList l = c.list;
    EXPECT_EQ(HasMultisampling(l.data()), c.had);
    EXPECT_EQ(RequestMultisampling(l.data()), c.extended);
    EXPECT_EQ(l, c.after);
  }
}

TEST_F(Preferences, ShowsTheCurrentSettings) {
  struct Case {
    int windowFlags;
    AttribList attribs;
    int bondSearch;
    int openIn;
    bool antialiasing;
  };
  const Case cases[] = {
      {2 | 4, List({1, 4, kGLSampleBuffers, 1, 18, 4, 0}), 1, 1, true},
      {2, List({1, 4, kGLDepthSize, 17, 0}), 0, 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.windowFlags);
    KnownSettings();
    defParam.windowFlags_ = c.windowFlags;
    defParam.startupBondSearch_ = c.bondSearch;
    attribs_ = c.attribs;
    DlgPrefs d(frame, wxID_ANY, "Preferences");
    d.Show();
    Pump(50);
    EXPECT_EQ(Text(d.kelmorPath->GetValue()), kelmor_);
    EXPECT_EQ(Text(d.viewerPath->GetValue()), viewer_);
    EXPECT_EQ(Text(d.templatePath->GetValue()), template_);
    EXPECT_EQ(Text(d.fontText->GetValue()), "Liberation Sans, Size: 11");
    EXPECT_EQ(d.openIn->GetSelection(), c.openIn);
    EXPECT_EQ(d.openIn->GetString(0), "New tab");
    EXPECT_EQ(d.openIn->GetString(1), "Current tab");
    EXPECT_EQ(Text(d.animationStep->GetValue()), "2.5");
    EXPECT_EQ(Text(d.animationInterval->GetValue()), "40");
    EXPECT_EQ(d.bondSearch->GetValue(), c.bondSearch == 1);
    EXPECT_EQ(d.antialiasing->GetValue(), c.antialiasing);
    EXPECT_EQ(d.stacksFactor->GetValue(), 7);
    EXPECT_EQ(Text(d.isoParameter->GetValue()), "1.5");
    EXPECT_EQ(d.history->GetValue(), 33);
    // The ranges of the spin fields.
    EXPECT_EQ(d.stacksFactor->GetMin(), 1);
    EXPECT_EQ(d.stacksFactor->GetMax(), 10000);
    EXPECT_EQ(d.history->GetMin(), 1);
    EXPECT_EQ(d.history->GetMax(), 1000000);
    if (c.openIn == 1) SaveScreenshot(&d, "preferences");
  }
}

TEST_F(Preferences, OkAppliesEverythingAndSavesTheSettingsFile) {
  KnownSettings();
  const std::string before = ReadWhole(SettingsPath());
  RunPreferences([&](DlgPrefs *d) {
    ChangeEverything(d);
    wxTEST_DIALOG(Click(d, wxID_OK), ExpectMessage(kAntialiasOff, wxICON_INFORMATION));
  });

  // In memory at once.
  EXPECT_EQ(defParam.kelmorPath_, viewer_);
  EXPECT_EQ(defParam.viewerPath_, template_);
  EXPECT_EQ(defParam.templatePath_, kelmor_);
  EXPECT_EQ(defParam.fontFace_, "DejaVu Sans");
  EXPECT_EQ(defParam.fontSize_, 14);
  EXPECT_EQ(frame->GetOutputText()->GetFont().GetPointSize(), 14);
  EXPECT_EQ(defParam.windowFlags_, 2 | 4);
  EXPECT_FLOAT_EQ(defParam.animationStep_, 3.5f);
  EXPECT_EQ(defParam.animationInterval_, 25);
  EXPECT_EQ(defParam.startupBondSearch_, 0);
  EXPECT_EQ(defParam.stacksFactor_, 12);
  EXPECT_FLOAT_EQ(defParam.bondLengthDefault_, 2.75f);  // no control: passed through
  EXPECT_FLOAT_EQ(defParam.isoLevelParam_, 2.25f);
  EXPECT_EQ(Document::max_history, 5u);
  EXPECT_EQ(attribs_, List({1, 4, kGLDepthSize, 1, 0, 1, 18, 4, 0}));

  // And in the settings file, which reads back into the same settings.
  EXPECT_NE(ReadWhole(SettingsPath()), before);
  KnownSettings();
  attribs_ = List({1, 4, kGLSampleBuffers, 1, 0});
  OutputCapture quiet;
  ASSERT_TRUE(Document::load_default_pref());
  EXPECT_EQ(defParam.kelmorPath_, viewer_);
  EXPECT_EQ(defParam.viewerPath_, template_);
  EXPECT_EQ(defParam.templatePath_, kelmor_);
  EXPECT_EQ(defParam.fontFace_, "DejaVu Sans");
  EXPECT_EQ(defParam.fontSize_, 14);
  EXPECT_EQ(defParam.windowFlags_ & 4, 4);
  EXPECT_FLOAT_EQ(defParam.animationStep_, 3.5f);
  EXPECT_EQ(defParam.animationInterval_, 25);
  EXPECT_EQ(defParam.startupBondSearch_, 0);
  EXPECT_EQ(defParam.stacksFactor_, 12);
  EXPECT_FLOAT_EQ(defParam.isoLevelParam_, 2.25f);
  EXPECT_EQ(Document::max_history, 5u);
  EXPECT_FALSE(HasMultisampling(attribs_.data()));
}

TEST_F(Preferences, CancelChangesNothing) {
  KnownSettings();
  const DefaultParam before = defParam;
  const AttribList attribsBefore = attribs_;
  const std::string fileBefore = ReadWhole(SettingsPath());
  RunPreferences([&](DlgPrefs *d) {
    ChangeEverything(d);
    Toggle(d->antialiasing, true);
    Click(d, wxID_CANCEL);
  });
  EXPECT_EQ(defParam.kelmorPath_, before.kelmorPath_);
  EXPECT_EQ(defParam.viewerPath_, before.viewerPath_);
  EXPECT_EQ(defParam.templatePath_, before.templatePath_);
  EXPECT_EQ(defParam.fontFace_, before.fontFace_);
  EXPECT_EQ(defParam.fontSize_, before.fontSize_);
  EXPECT_EQ(defParam.windowFlags_, before.windowFlags_);
  EXPECT_EQ(defParam.animationStep_, before.animationStep_);
  EXPECT_EQ(defParam.animationInterval_, before.animationInterval_);
  EXPECT_EQ(defParam.startupBondSearch_, before.startupBondSearch_);
  EXPECT_EQ(defParam.stacksFactor_, before.stacksFactor_);
  EXPECT_EQ(defParam.isoLevelParam_, before.isoLevelParam_);
  EXPECT_EQ(Document::max_history, 33u);
  EXPECT_EQ(attribs_, attribsBefore);
  EXPECT_TRUE(frame->GetOutputText()->GetFont() == outputFont_);
  EXPECT_EQ(ReadWhole(SettingsPath()), fileBefore);
}

// What the user typed last counts at OK even when the field still has the
// focus, and a number outside a field's range never reaches the settings.
TEST_F(Preferences, TypedValuesCountAtOkWithinTheirRanges) {
  struct Case {
    const char *interval, *stacks, *history;
    int wantInterval, wantStacks;
    unsigned long wantHistory;
  };
  const Case cases[] = {
      {"60", "25", "250", 60, 25, 250},
      {"0", "0", "0", 1, 1, 1},
      {"-40", "20000", "2000000", 1, 10000, 1000000},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.interval);
    KnownSettings();
    RunPreferences([&](DlgPrefs *d) {
      d->animationInterval->ChangeValue(c.interval);
      d->stacksFactor->wxSpinCtrl::SetValue(wxString(c.stacks));
      d->history->wxSpinCtrl::SetValue(wxString(c.history));
      Click(d, wxID_OK);
    });
    EXPECT_EQ(defParam.animationInterval_, c.wantInterval);
    EXPECT_EQ(defParam.stacksFactor_, c.wantStacks);
    EXPECT_EQ(Document::max_history, c.wantHistory);
  }
}

// OK on an untouched dialog writes back what it read, also names that the
// toolkit cannot show (bytes that are not text in the user's encoding).
TEST_F(Preferences, OkWithoutChangesKeepsEverySetting) {
  KnownSettings();
  defParam.kelmorPath_ = dir.path() + "/k\xff\xfe";
  defParam.fontFace_ = "Face \xff";
  const DefaultParam before = defParam;
  const AttribList attribsBefore = attribs_;
  RunPreferences([](DlgPrefs *d) { Click(d, wxID_OK); });
  EXPECT_EQ(defParam.kelmorPath_, before.kelmorPath_);
  EXPECT_EQ(defParam.viewerPath_, before.viewerPath_);
  EXPECT_EQ(defParam.templatePath_, before.templatePath_);
  EXPECT_EQ(defParam.fontFace_, before.fontFace_);
  EXPECT_EQ(defParam.fontSize_, before.fontSize_);
  EXPECT_EQ(defParam.windowFlags_, before.windowFlags_);
  EXPECT_EQ(defParam.animationStep_, before.animationStep_);
  EXPECT_EQ(defParam.animationInterval_, before.animationInterval_);
  EXPECT_EQ(defParam.startupBondSearch_, before.startupBondSearch_);
  EXPECT_EQ(defParam.stacksFactor_, before.stacksFactor_);
  EXPECT_EQ(defParam.bondLengthDefault_, before.bondLengthDefault_);
  EXPECT_EQ(defParam.isoLevelParam_, before.isoLevelParam_);
  EXPECT_EQ(Document::max_history, 33u);
  EXPECT_EQ(attribs_, attribsBefore);
}

TEST_F(Preferences, AntialiasingRequestIsEditedWithOneMessageEachWay) {
  KnownSettings();
  const AttribList with = List({1, 4, kGLDepthSize, 1, kGLSampleBuffers, 1, 18, 4, 0});
  const AttribList without = List({1, 4, kGLDepthSize, 1, 0, 1, 18, 4, 0});
  attribs_ = with;
  // Ticked and already asked for: nothing changes, no message.
  RunPreferences([&](DlgPrefs *d) {
    EXPECT_TRUE(d->antialiasing->GetValue());
    Click(d, wxID_OK);
  });
  EXPECT_EQ(attribs_, with);

  // Cleared: the list ends where it asked for multisampling.
  RunPreferences([&](DlgPrefs *d) {
    Toggle(d->antialiasing, false);
    wxTEST_DIALOG(Click(d, wxID_OK), ExpectMessage(kAntialiasOff, wxICON_INFORMATION));
  });
  EXPECT_EQ(attribs_, without);

  // Ticked again in a later use: the request is appended at the new end.
  RunPreferences([&](DlgPrefs *d) {
    EXPECT_FALSE(d->antialiasing->GetValue());
    Toggle(d->antialiasing, true);
    wxTEST_DIALOG(Click(d, wxID_OK), ExpectMessage(kAntialiasOn, wxICON_INFORMATION));
  });
  EXPECT_EQ(attribs_, List({1, 4, kGLDepthSize, 1, kGLSampleBuffers, 1, 18, 4, 0}));
}

// Anti-aliasing asked for on a display whose multisampled forms have no
// accumulation buffer (Xvfb with Mesa offers 4-sample forms only without
// one): the next new window gets a working view with the display's
// multisampled form, made without the accumulation buffer, and the request
// stays as it was for the next start.
TEST_F(Preferences, NewWindowAfterAntialiasingUsesTheMultisampledForm) {
  KnownSettings();
  attribs_ = List({1, 4, kGLDepthSize, 1, kGLMinAccumRed, 1, 14, 1, 15, 1, 0});
  RunPreferences([&](DlgPrefs *d) {
    Toggle(d->antialiasing, true);
    wxTEST_DIALOG(Click(d, wxID_OK), ExpectMessage(kAntialiasOn, wxICON_INFORMATION));
  });
  ASSERT_TRUE(HasMultisampling(attribs_.data()));
  if (wxGLCanvas::IsDisplaySupported(attribs_.data()))
    GTEST_SKIP() << "this display gives multisampling with an accumulation buffer";
  const int multisampled[] = {1, 4, kGLDepthSize, 1, kGLSampleBuffers, 1, 18, 4, 0};
  if (!wxGLCanvas::IsDisplaySupported(multisampled))
    GTEST_SKIP() << "this display has no multisampled form";
  const AttribList asked = attribs_;
  // What a view is made with: a list the display supports, with the
  // multisampling request and without the accumulation buffer.
  const std::vector<int> made = DisplayGLAttributes();
  EXPECT_TRUE(wxGLCanvas::IsDisplaySupported(made.data()));
  EXPECT_EQ(std::vector<int>(made.begin(), made.begin() + 9),
            std::vector<int>(std::begin(multisampled), std::end(multisampled)));

  wxCommandEvent e(wxEVT_MENU, NorixFrame::ID_NEW_WINDOW);
  frame->ProcessWindowEvent(e);
  NorixFrame *opened = nullptr;
  PumpUntil([&] {
    for (wxWindow *w : wxTopLevelWindows)
      if (NorixFrame *f = dynamic_cast<NorixFrame *>(w))
        if (f != frame && f->IsShownOnScreen()) opened = f;
    return opened != nullptr;
  });
  ASSERT_NE(opened, nullptr);
  Pump(200);
  nxGLCanvas *view = opened->GetCanvas();
  // The view draws: its empty picture carries the program's name.
  ASSERT_TRUE(view->MakeContextCurrent());
  GLint sampleBuffers = 0, samples = 0;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
  glGetIntegerv(GL_SAMPLES, &samples);
  EXPECT_EQ(sampleBuffers, 1);
  EXPECT_EQ(samples, 4);
  view->Render(false);
  glFinish();
  std::vector<unsigned char> rgb(static_cast<size_t>(view->width_) * view->height_ * 3);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, view->width_, view->height_, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  ASSERT_GT(rgb.size(), 3u);
  long inked = 0;
  for (size_t i = 0; i < rgb.size(); i += 3)
    if (rgb[i] != rgb[0] || rgb[i + 1] != rgb[1] || rgb[i + 2] != rgb[2]) inked++;
  EXPECT_GT(inked, 100);
  // A structure's full-quality picture with line smoothing on: the view has
  // no accumulation buffer to smooth by jittered passes (its samples smooth
  // the edges), and asks none of it.
  ASSERT_TRUE(opened->OpenFile(wxString(kRockSalt), 0));
  PumpUntil([&] { return view->GetCurrentScene() != nullptr; });
  ASSERT_NE(view->GetCurrentScene(), nullptr);
  view->smoothing_ |= 1;
  ASSERT_TRUE(view->MakeContextCurrent());
  while (glGetError() != GL_NO_ERROR) {
  }
  view->Render(true);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(attribs_, asked);
  opened->Destroy();
  PumpUntil([opened] { return !wxTopLevelWindows.Find(opened); });
}

// A request the display does not meet stays ticked (the settings keep it
// for another display), and the dialog says why it has no effect here.
TEST_F(Preferences, AntialiasingTheDisplayCannotGiveIsKeptAndExplained) {
  KnownSettings();
  attribs_ = List({1, 4, kGLDepthSize, 1, kGLSampleBuffers, 1, 18, 4, 0});
  const int saved = DisplaySampleBuffers;
  for (int given : {0, 1, -1}) {
    SCOPED_TRACE(given);
    DisplaySampleBuffers = given;
    RunPreferences([&](DlgPrefs *d) {
      EXPECT_TRUE(d->antialiasing->GetValue());
      ASSERT_EQ(d->antialiasingNote != nullptr, given == 0);
      if (d->antialiasingNote) {
        EXPECT_NE(d->antialiasingNote->GetLabel().find("no multisampled"), wxString::npos);
        EXPECT_TRUE(d->antialiasingNote->IsShown());
        SaveScreenshot(d, "Preferences_antialiasing_unavailable");
      }
      Click(d, wxID_CANCEL);
    });
  }
  DisplaySampleBuffers = saved;
  EXPECT_TRUE(HasMultisampling(attribs_.data()));
}

// A display that offers no multisampled form at all: the box cannot be
// used and the note says why; a request made on another display stays
// through OK. A display that offers one leaves the box to the user.
TEST_F(Preferences, AntialiasingBoxIsDisabledWhereTheDisplayOffersNoMultisampling) {
  KnownSettings();
  const int savedOffer = DisplayMultisampling, savedGiven = DisplaySampleBuffers;
  DisplaySampleBuffers = -1;
  const AttribList requested = List({1, 4, kGLDepthSize, 1, kGLSampleBuffers, 1, 18, 4, 0});
  const AttribList plain = List({1, 4, kGLDepthSize, 1, 0});
  for (const AttribList &start : {requested, plain}) {
    for (int offered : {0, 1}) {
      SCOPED_TRACE(offered);
      attribs_ = start;
      DisplayMultisampling = offered;
      RunPreferences([&](DlgPrefs *d) {
        EXPECT_EQ(d->antialiasing->IsEnabled(), offered == 1);
        EXPECT_EQ(d->antialiasing->GetValue(), start == requested);
        ASSERT_EQ(d->antialiasingNote != nullptr, offered == 0);
        if (d->antialiasingNote) {
          EXPECT_NE(d->antialiasingNote->GetLabel().find("no multisampled"), wxString::npos);
          EXPECT_TRUE(d->antialiasingNote->IsShownOnScreen());
          SaveScreenshot(d, "Preferences_no_multisampled_form");
        }
        Click(d, wxID_OK);
      });
      EXPECT_EQ(attribs_, start);
    }
  }
  // Asked of the display itself (Xvfb with Mesa offers 4-sample forms).
  DisplayMultisampling = -1;
  const int multisampled[] = {1, 4, kGLDepthSize, 1, kGLSampleBuffers, 1, 18, 4, 0};
  EXPECT_EQ(DisplayOffersMultisampling(), wxGLCanvas::IsDisplaySupported(multisampled));
  EXPECT_EQ(DisplayMultisampling, wxGLCanvas::IsDisplaySupported(multisampled) ? 1 : 0);
  DisplayMultisampling = savedOffer;
  DisplaySampleBuffers = savedGiven;
}

TEST_F(Preferences, CurrentTabChoiceReplacesTheTabAtTheNextOpen) {
  const std::string a = dir / "a.cif", b = dir / "b.cif", c = dir / "c.cif";
  for (const std::string &p : {a, b, c}) std::filesystem::copy_file(kRockSalt, p);
  OutputCapture quiet;
  auto tabs = [&] { return frame->GetNotebook()->GetPageCount(); };

  defParam.windowFlags_ &= ~4;
  RunPreferences([](DlgPrefs *d) {
    d->openIn->SetSelection(1);
    Click(d, wxID_OK);
  });
  ASSERT_TRUE(frame->OpenFile(a, 0));
  ASSERT_TRUE(frame->OpenFile(b, 0));
  EXPECT_EQ(tabs(), 1u);
  EXPECT_EQ(frame->GetCanvas()->GetCurrentScene()->filePath_, b);

  RunPreferences([](DlgPrefs *d) {
    EXPECT_EQ(d->openIn->GetSelection(), 1);
    d->openIn->SetSelection(0);
    Click(d, wxID_OK);
  });
  ASSERT_TRUE(frame->OpenFile(c, 0));
  EXPECT_EQ(tabs(), 2u);
}

TEST_F(Preferences, BrowseStartsInTheStoredFolderAndTakesOnlyReadableFiles) {
  KnownSettings();
  TempDir other;
  const std::string elsewhere = other.Write("typed.ins", "x\n");
  const std::string chosen = other.Write("chosen.ins", "y\n");
  DlgPrefs d(frame, wxID_ANY, "Preferences");
  d.Show();
  Pump(20);
  d.templatePath->SetValue(wxString(elsewhere));

  wxString folder;
  // What cannot be read as a file (here a folder) leaves the field as it was.
  std::filesystem::create_directory(other / "folder.ins");
  wxTEST_DIALOG(Click(&d, DlgPrefs::ID_BROWSE_TEMPLATE),
                ExpectOpenDialog(&folder, wxString(other / "folder.ins")));
  EXPECT_EQ(Text(folder), dir.path());
  EXPECT_EQ(Text(d.templatePath->GetValue()), elsewhere);
  // Cancel too.
  wxTEST_DIALOG(Click(&d, DlgPrefs::ID_BROWSE_TEMPLATE), ExpectOpenDialog(&folder, ""));
  EXPECT_EQ(Text(d.templatePath->GetValue()), elsewhere);
  // A readable one is taken.
  wxTEST_DIALOG(Click(&d, DlgPrefs::ID_BROWSE_KELMOR),
                ExpectOpenDialog(&folder, wxString(chosen)));
  EXPECT_EQ(Text(folder), dir.path());
  EXPECT_EQ(Text(d.kelmorPath->GetValue()), chosen);
  EXPECT_EQ(Text(d.templatePath->GetValue()), elsewhere);
}

// A settings file that cannot be written (the disk is full) is reported,
// the old file stays as it was and the settings stay in effect.
TEST_F(Preferences, SettingsThatCannotBeSavedAreReportedAndTheOldFileKept) {
  KnownSettings();
  OutputCapture quiet;
  ASSERT_TRUE(Document::save_default_pref());
  const std::string before = ReadWhole(SettingsPath());
  ASSERT_GT(before.size(), 200u);

  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  struct sigaction ignore = {}, oldAction;
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &oldAction);
  RunPreferences([&](DlgPrefs *d) {
    d->history->SetValue(9);
    struct rlimit small = old;
    small.rlim_cur = 64;  // no file may grow past 64 bytes
    setrlimit(RLIMIT_FSIZE, &small);
    wxTEST_DIALOG(Click(d, wxID_OK),
                  ExpectMessage(wxString::Format("The settings could not be saved to %s.\n"
                                                 "They stay in effect until the program ends.",
                                                 wxString(SettingsPath())),
                                wxICON_ERROR));
    setrlimit(RLIMIT_FSIZE, &old);
  });
  sigaction(SIGXFSZ, &oldAction, nullptr);
  EXPECT_EQ(ReadWhole(SettingsPath()), before);
  EXPECT_EQ(Document::max_history, 9u);
  // No scratch file is left beside it.
  for (const auto &e : std::filesystem::directory_iterator(prefdir))
    EXPECT_EQ(e.path().filename().string().rfind("NORIX.ini.", 0), std::string::npos)
        << e.path();
}

TEST(AboutAppearance, DarkWhenTheTextIsClearlyBrighterThanTheBackground) {
  struct Case {
    wxColour text, background;
    bool dark;
  };
  const Case cases[] = {
      {*wxBLACK, *wxWHITE, false},
      {*wxWHITE, *wxBLACK, true},
      {wxColour(238, 238, 236), wxColour(53, 53, 53), true},  // a dark desktop theme
      {wxColour(140, 140, 140), wxColour(110, 110, 110), false},  // brighter, but not by 0.2
  };
  for (const Case &c : cases) EXPECT_EQ(IsDarkAppearance(c.text, c.background), c.dark);
}

TEST_F(Preferences, AboutShowsVersionLicenceAndCredits) {
  bool ran = false;
  wxTheApp->CallAfter([&] {
    ran = true;
    DlgAbout *d = OpenDialogOf<DlgAbout>();
    if (!d || !d->IsModal()) {
      ADD_FAILURE() << "no modal About dialog";
      return;
    }
    const std::string version = Text(d->version->GetLabel());
    // The date the dialog's own source was compiled, in the compiler's
    // "Mmm dd yyyy" form (the test may be compiled on another day).
    EXPECT_TRUE(std::regex_search(
        version, std::regex("^Ver\\. 3\\.4\\.8\n64-bit Edition\n\nBuild date: "
                            "[A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4}\n")))
        << version;
    ASSERT_EQ(d->pages->GetPageCount(), 2u);
    EXPECT_EQ(d->pages->GetPageText(0), "License");
    EXPECT_EQ(d->pages->GetPageText(1), "Credits");
    EXPECT_EQ(d->pages->GetSelection(), 0);
    // The licence exactly as the file has it.
    EXPECT_EQ(Text(d->licence->GetValue()), ReadWhole(progvar + "LICENSE"));
    EXPECT_NE(Text(d->credits->GetValue()).find("wxWidgets"), std::string::npos);
    const bool dark = IsDarkAppearance(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT),
                                       wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    EXPECT_EQ(Text(d->bannerPath),
              progvar + (dark ? "img/dark/banner.png" : "img/light/banner.png"));
    EXPECT_TRUE(std::filesystem::exists(Text(d->bannerPath)));
    SaveScreenshot(d, "about");
    d->EndModal(wxID_OK);
  });
  wxCommandEvent e(wxEVT_MENU, wxID_ABOUT);
  frame->ProcessWindowEvent(e);
  EXPECT_TRUE(ran);
  Pump(20);
  EXPECT_EQ(OpenDialogOf<DlgAbout>(), nullptr);
}
