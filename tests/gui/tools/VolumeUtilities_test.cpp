// Utilities > Line Profile, Peak Search and Voronoi Integration of Densities
// in a real main window: the dialogs, the file written, the Output page.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/testing.h>

#include "GuiTest.h"
#include "CrystalToolTest.h"
#include "core/model/Crystal.h"
#include "core/model/VolData.h"
#include "core/scene/Scene.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/tools/VolumeUtilities.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"
#include "gui/controls/nxTextCtrl.h"
#include "gui/common/stdwrap.h"

namespace fs = std::filesystem;

namespace {

const std::string kData = NORIX_SOURCE_DIR "/tests/data/volume/";

std::string Text(const wxString &s) { return std::string(s.utf8_str()); }

std::vector<std::string> Lines(const fs::path &path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Answers the line-profile dialog: checks what it proposes, types the end
// points and the count (each a text, as the user would) and closes it.
class AnswerProfile : public wxExpectModalBase<LineProfileDialog, AnswerProfile> {
 public:
  AnswerProfile(std::vector<std::string> ends, std::string points, int proposedPoints,
                int answer = wxID_OK)
      : ends_(std::move(ends)),
        points_(std::move(points)),
        proposed_(proposedPoints),
        answer_(answer) {}

 protected:
  int OnInvoked(LineProfileDialog *d) const override {
    EXPECT_EQ(d->GetTitle(), "Export Line Profile");
    const char *first[6] = {"0", "0", "0", "1", "0", "0"};
    for (int i = 0; i < 6; i++) {
      nxTextCtrl *field = d->GetEndField(i / 3, i % 3);
      EXPECT_EQ(Text(field->GetValue()), first[i]) << i;
      if (!ends_.empty()) field->ChangeValue(ends_[i]);
    }
    EXPECT_EQ(Text(d->GetPointsField()->GetValue()), std::to_string(proposed_));
    d->GetPointsField()->ChangeValue(points_);
    return answer_;
  }

 private:
  std::vector<std::string> ends_;
  std::string points_;
  int proposed_, answer_;
};

// The save dialog: its message, filter, proposed name and folder and
// styles; answers with `path` (empty: Cancel).
class AnswerSave : public wxExpectModalBase<wxFileDialog, AnswerSave> {
 public:
  AnswerSave(std::string path, std::string name, std::string folder)
      : path_(std::move(path)), name_(std::move(name)), folder_(std::move(folder)) {}

 protected:
  int OnInvoked(wxFileDialog *d) const override {
    EXPECT_EQ(d->GetMessage(), "Export Line Profile");
    EXPECT_EQ(d->GetWildcard(), "Text file (*.txt)|*.txt");
    EXPECT_EQ(Text(d->GetFilename()), name_);
    EXPECT_EQ(Text(d->GetDirectory()), folder_);
    EXPECT_TRUE(d->HasFdFlag(wxFD_SAVE));
    EXPECT_TRUE(d->HasFdFlag(wxFD_OVERWRITE_PROMPT));
    if (path_.empty()) return wxID_CANCEL;
    d->SetPath(wxString::FromUTF8(path_));
    EXPECT_TRUE(PumpUntil([d] { return !d->GetPath().empty(); }, 3000));
    return wxID_OK;
  }

 private:
  std::string path_, name_, folder_;
};

// The peak dialog: the field shows 0 and the box is clear; types `peaks`,
// ticks the box as asked and closes with `answer`.
class AnswerPeaks : public wxExpectModalBase<PeakSearchDialog, AnswerPeaks> {
 public:
  AnswerPeaks(std::string peaks, bool negative, int answer = wxID_OK)
      : peaks_(std::move(peaks)), negative_(negative), answer_(answer) {}

 protected:
  int OnInvoked(PeakSearchDialog *d) const override {
    EXPECT_EQ(d->GetTitle(), "Max. Number of Peaks");
    EXPECT_EQ(Text(d->GetMaxPeaksField()->GetValue()), "0");
    EXPECT_FALSE(d->GetNegativeBox()->GetValue());
    d->GetMaxPeaksField()->ChangeValue(peaks_);
    d->GetNegativeBox()->SetValue(negative_);
    return answer_;
  }

 private:
  std::string peaks_;
  bool negative_;
  int answer_;
};

class VolumeUtilities : public CrystalToolTest {
 protected:
  std::string Output() { return Text(CurrentTextArea->GetValue()); }
};

// The profile of an analytic field along a skew line, written to the name
// chosen (no extension added), matches scipy's periodic trilinear
// interpolation of the same grid (tools/fixtures/make_line_profile_fixture.py).
TEST_F(VolumeUtilities, LineProfileWritesWhatScipyInterpolates) {
  Open(kData + "line_profile/field.cube", "field.cube");
  if (HasFatalFailure()) return;
  std::ifstream ref(kData + "line_profile/profile.txt");
  std::string comment;
  std::getline(ref, comment);
  std::vector<std::string> ends(6);
  for (std::string &e : ends) ref >> e;
  int count = 0;
  ref >> count;
  ASSERT_EQ(count, 17);

  const fs::path out = dir / "profile";
  wxTEST_DIALOG(Command(NorixFrame::ID_LINE_PROFILE), AnswerProfile(ends, "17", 13),
                AnswerSave(out.string(), "field", dir.string()));
  ASSERT_TRUE(fs::exists(out));
  EXPECT_FALSE(fs::exists(dir / "profile.txt"));
  EXPECT_EQ(Text(LastMessage()), "The file was successfully saved to: " + out.string());
  const std::vector<std::string> lines = Lines(out);
  ASSERT_EQ(lines.size(), 4u + 17u);
  EXPECT_EQ(lines[1], "Point 1:  0.10000  0.20000  0.30000");
  EXPECT_EQ(lines[2], "Point 2:  0.90000  0.75000 -0.40000");
  EXPECT_EQ(lines[3], "17");
  for (int i = 0; i < 17; i++) {
    double d, v, refD, refV;
    ASSERT_EQ(std::sscanf(lines[4 + i].c_str(), "%lf %lf", &d, &v), 2) << lines[4 + i];
    ref >> refD >> refV;
    EXPECT_NEAR(d, refD, 1e-5) << i;
    EXPECT_NEAR(v, refV, 1e-5) << i;
  }
}

// One or no point becomes two; closing either dialog without OK writes
// nothing and leaves the status line alone.
TEST_F(VolumeUtilities, LineProfileCountsAndCancels) {
  Open(kData + "line_profile/field.cube", "field.cube");
  if (HasFatalFailure()) return;
  for (const char *points : {"1", "0", "-4"}) {
    const fs::path out = dir / (std::string("p") + points);
    wxTEST_DIALOG(Command(NorixFrame::ID_LINE_PROFILE), AnswerProfile({}, points, 13),
                  AnswerSave(out.string(), "field", dir.string()));
    const std::vector<std::string> lines = Lines(out);
    ASSERT_EQ(lines.size(), 6u) << points;
    EXPECT_EQ(lines[3], "2");
  }
  StatusTxt("%s", "before");
  wxTEST_DIALOG(Command(NorixFrame::ID_LINE_PROFILE), AnswerProfile({}, "5", 13, wxID_CANCEL));
  wxTEST_DIALOG(Command(NorixFrame::ID_LINE_PROFILE), AnswerProfile({}, "5", 13),
                AnswerSave("", "field", dir.string()));
  EXPECT_EQ(Text(LastMessage()), "before");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 4);
}

// A profile that cannot be written (a folder holds the name) is reported by
// the library; the status line says nothing of success.
TEST_F(VolumeUtilities, LineProfileThatCannotBeWrittenFails) {
  Open(kData + "line_profile/field.cube", "field.cube");
  if (HasFatalFailure()) return;
  const fs::path out = dir / "taken";
  fs::create_directories(out);
  wxTEST_DIALOG(Command(NorixFrame::ID_LINE_PROFILE), AnswerProfile({}, "5", 13),
                AnswerSave(out.string(), "field", dir.string()));
  EXPECT_TRUE(fs::is_directory(out));
  EXPECT_EQ(Text(LastMessage()),
            "Failed to write " + out.string() + "\n\nIs a directory.\n");
}

// The one-electron lithium CHGCAR: the cell integral and the peak's Voronoi
// cell in electrons (not 0.148, the value of a sum over cubic angstrom), and
// the same text from Peak Search and Voronoi Integration.
TEST_F(VolumeUtilities, PeakSearchPrintsElectronsAndBothCommandsAgree) {
  Open(kData + "integration/Li_CHGCAR", "Li_CHGCAR");
  if (HasFatalFailure()) return;
  std::string outputs[2];
  const int ids[2] = {NorixFrame::ID_PEAK_SEARCH, NorixFrame::ID_VORONOI};
  for (int i = 0; i < 2; i++) {
    CurrentTextArea->Clear();
    wxTEST_DIALOG(Command(ids[i]), AnswerPeaks("0", false));
    outputs[i] = Output();
  }
  EXPECT_EQ(outputs[0], outputs[1]);
  const std::string &out = outputs[0];
  const std::string head = "Integrated value of volumetric data over the unit cell: ";
  ASSERT_EQ(out.rfind(head, 0), 0u) << out;
  double positive = 0, negative = -1;
  ASSERT_EQ(std::sscanf(out.c_str() + head.size(), "%lf, %lf", &positive, &negative), 2);
  EXPECT_NEAR(positive, 1.0, 1e-5);
  EXPECT_EQ(negative, 0.0);
  EXPECT_NE(out.find("Number of peaks in the volumetric data = 1\n"), std::string::npos);
  EXPECT_NE(out.find("(per bohr^3)    (electrons)          (A^3)\n"), std::string::npos);
  double x[3], value, amount, volume;
  const size_t row = out.find("\n  1 ");
  ASSERT_NE(row, std::string::npos) << out;
  ASSERT_EQ(std::sscanf(out.c_str() + row, "\n  1 %lf %lf %lf %lf %lf %lf", &x[0], &x[1], &x[2],
                        &value, &amount, &volume),
            6);
  EXPECT_NEAR(amount, 1.0, 1e-5);
  EXPECT_NEAR(volume, 3.44 * 3.44 * 3.44 / 2, 1e-3);
}

// The 89-electron cube: with the field at 1 only the highest peak is
// listed, whatever way the dialog is closed; a count typed as a sum is read
// as one.
TEST_F(VolumeUtilities, PeakSearchListsAtMostTheCountAsked) {
  Open(kData + "integration/RbBrCl.cube", "RbBrCl.cube");
  if (HasFatalFailure()) return;
  struct Case {
    const char *peaks;
    int answer;
    int rows;
  } cases[] = {{"1", wxID_OK, 1}, {"1", wxID_CANCEL, 1}, {"1+1", wxID_OK, 2}, {"0", wxID_OK, 3}};
  for (const Case &c : cases) {
    CurrentTextArea->Clear();
    wxTEST_DIALOG(Command(NorixFrame::ID_PEAK_SEARCH), AnswerPeaks(c.peaks, true, c.answer));
    const std::string out = Output();
    EXPECT_NE(out.find("Number of peaks in the volumetric data = 3\n"), std::string::npos);
    for (int r = 1; r <= 3; r++)
      EXPECT_EQ(out.find("\n  " + std::to_string(r) + " ") != std::string::npos, r <= c.rows)
          << c.peaks << " row " << r;
  }
  const size_t at = Output().find("unit cell: ");
  ASSERT_NE(at, std::string::npos);
  double total = 0;
  ASSERT_EQ(std::sscanf(Output().c_str() + at, "unit cell: %lf", &total), 1);
  EXPECT_NEAR(total, 89.0, 1e-3);
}

// A scene whose first phase holds no grid: a clear message and no dialog.
TEST_F(VolumeUtilities, WithoutAGridNothingIsAsked) {
  if (!frame->OpenFile(NORIX_DATA_DIR "examples/NaCl.cif", 0)) FAIL();
  Pump(50);
  for (int id : {NorixFrame::ID_LINE_PROFILE, NorixFrame::ID_PEAK_SEARCH}) {
    CurrentTextArea->Clear();
    Command(id);
    EXPECT_EQ(Text(LastMessage()), "The first phase holds no volumetric data.\n");
    EXPECT_EQ(Output(), "");
  }
}

// The two dialogs as they are shown: every label and field visible.
TEST_F(VolumeUtilities, DialogsShowTheirFields) {
  float ends[6] = {0, 0, 0, 1, 0, 0};
  int points = 49, peaks = 0;
  const int width = 5 * (int)std::floor(0.77 * frame->GetCharHeight() + 0.5);
  LineProfileDialog *profile = new LineProfileDialog(frame, ends, &points, width);
  profile->Show();
  Pump(50);
  EXPECT_EQ(Text(profile->GetPointsField()->GetValue()), "49");
  EXPECT_EQ(profile->GetEndField(0, 0)->GetSize().GetWidth(), width);
  const wxRect inside(wxPoint(0, 0), profile->GetClientSize());
  for (int p = 0; p < 2; p++)
    for (int k = 0; k < 3; k++) {
      wxWindow *field = profile->GetEndField(p, k);
      const wxRect r(profile->ScreenToClient(field->GetScreenPosition()), field->GetSize());
      EXPECT_TRUE(inside.Contains(r)) << p << k;
    }
  SaveScreenshot(profile, "VolumeUtilities_line_profile");
  profile->Destroy();

  PeakSearchDialog *search = new PeakSearchDialog(frame, &peaks);
  search->Show();
  Pump(50);
  const wxRect box(wxPoint(0, 0), search->GetClientSize());
  wxWindow *check = search->GetNegativeBox();
  EXPECT_TRUE(box.Contains(wxRect(search->ScreenToClient(check->GetScreenPosition()),
                                  check->GetSize())));
  SaveScreenshot(search, "VolumeUtilities_peak_search");
  search->Destroy();
  Pump(20);
}

}  // namespace
