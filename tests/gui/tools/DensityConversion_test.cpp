// Utilities > Conversion of Electron Densities: the outputs chosen are
// written beside the structure's file and opened in new tabs.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/radiobox.h>
#include <wx/testing.h>

#include "GuiTest.h"
#include "MainFrameTest.h"
#include "core/model/Crystal.h"
#include "core/model/VolData.h"
#include "core/scene/Scene.h"
#include "gui/tools/DensityConversion.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"
#include "gui/common/stdwrap.h"

namespace fs = std::filesystem;

namespace {

TEST(DensityOutputs, BaseIsThePathUpToItsLastDot) {
  EXPECT_EQ(DensityOutputBase("/data/sample.den"), "/data/sample");
  EXPECT_EQ(DensityOutputBase("/data/sample"), "/data/sample");
  EXPECT_EQ(DensityOutputBase("/data.v2/sample"), "/data");
  EXPECT_EQ(DensityOutputBase(".hidden"), ".hidden");
}

// Ticks the outputs in `ticked` (and only those) and the unit row.
class Choose : public wxExpectModalBase<DensityConversionDialog, Choose> {
 public:
  Choose(std::set<int> ticked, int unit = 0) : ticked_(std::move(ticked)), unit_(unit) {}

 protected:
  int OnInvoked(DensityConversionDialog *dialog) const override {
    // The dialog opens with the total energy density alone, in angstrom.
    for (int i = 0; i < kDensityOutputCount; i++) {
      EXPECT_EQ(dialog->GetOutput(i)->GetValue(), i == 3) << i;
      dialog->GetOutput(i)->SetValue(ticked_.count(i) > 0);
    }
    EXPECT_EQ(dialog->GetUnitChoice()->GetSelection(), 0);
    dialog->GetUnitChoice()->SetSelection(unit_);
    return wxID_OK;
  }

 private:
  std::set<int> ticked_;
  int unit_;
};

class DensityConversion : public MainFrameTest {
 protected:
  DensityConversion() : MainFrameTest(wxSize(700, 560), wxPoint(30, 30)) {}
  void SetUp() override {
    MainFrameTest::SetUp();
    if (HasFatalFailure()) return;
    Open(NORIX_SOURCE_DIR "/tests/data/volume/grids/field.cube", "sample.cube");
  }

  void Run() {
    wxCommandEvent event(wxEVT_MENU, NorixFrame::ID_DENSITY_CONVERSION);
    event.SetEventObject(frame);
    frame->ProcessWindowEvent(event);
    Pump(50);
  }
  size_t Tabs() { return frame->GetNotebook()->documents_.size(); }
};

// The ticked outputs are written as <base>.<ext> and each opens in a new
// tab holding the derived grid.
TEST_F(DensityConversion, TickedOutputsAreWrittenAndOpened) {
  const size_t before = Tabs();
  wxTEST_DIALOG(Run(), Choose({3, 4}));
  EXPECT_TRUE(fs::exists(dir / "sample.ted"));
  EXPECT_TRUE(fs::exists(dir / "sample.lned"));
  for (const char *ext : {"led", "ked", "ped"})
    EXPECT_FALSE(fs::exists(dir / ("sample." + std::string(ext)))) << ext;
  ASSERT_EQ(Tabs(), before + 2);
  Scene *shown = canvas->GetCurrentScene();
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(shown->filePath_.find("sample.lned"), std::string::npos) << shown->filePath_;
  ASSERT_FALSE(shown->phases_.empty());
  EXPECT_TRUE(shown->phases_[0]->volData_->HasData());
}

// Nothing ticked: nothing written, nothing opened.
TEST_F(DensityConversion, NothingTickedOpensNothing) {
  const size_t before = Tabs();
  wxTEST_DIALOG(Run(), Choose({}));
  EXPECT_EQ(Tabs(), before);
  for (const char *ext : {"led", "ked", "ped", "ted", "lned"})
    EXPECT_FALSE(fs::exists(dir / ("sample." + std::string(ext)))) << ext;
}

// Outputs that cannot be created bring the base-name question; cancelling
// it opens nothing.
TEST_F(DensityConversion, UnwritableOutputsAskForAnotherBase) {
  Scene *scene = canvas->GetCurrentScene();
  scene->filePath_ = (dir / "missing" / "sample.cube").string();
  const size_t before = Tabs();
  wxTEST_DIALOG(Run(), Choose({3}),
                wxExpectModal<wxFileDialog>(wxString((dir / "other").string()), wxID_CANCEL)
                    .Describe("base-name question"));
  EXPECT_EQ(Tabs(), before);
}

}  // namespace
