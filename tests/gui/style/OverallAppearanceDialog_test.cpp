// The "Overall Appearance" dialog in a real main window: the values it
// opens with, what each control writes into the scene, the preview switch
// with OK and Cancel, Save as Default, and the reload after undo.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/slider.h>

#include "GuiTest.h"
#include "ToolDialogTest.h"
#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/scene/Scene.h"
#include "gui/style/DefaultButtonRow.h"
#include "gui/style/DlgSceneProp.h"
#include "gui/style/FogSettingWindow.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/controls/nxSpinCtrl.h"
#include "gui/controls/nxTextCtrl.h"

namespace {

const std::string kRockSalt = NORIX_DATA_DIR "examples/NaCl.cif";

class OverallAppearanceDialog : public ToolDialogTest {
 protected:
  void SetUp() override {
    ToolDialogTest::SetUp();
    savedDefaults_ = defParam;
  }
  void TearDown() override {
    ToolDialogTest::TearDown();
    savedDefaults_.CopyAppearanceTo(defParam);
  }
  DlgSceneProp *OpenAppearance() {
    return OpenTool<DlgSceneProp>(DlgSceneProp::kKind, "Overall Appearance");
  }
  static void Spin(nxSpinCtrl *spin, int value) {
    spin->SetValue(value);
    wxSpinEvent event(wxEVT_SPINCTRL, spin->GetId());
    event.SetInt(value);
    event.SetEventObject(spin);
    spin->GetEventHandler()->ProcessEvent(event);
  }
  static void Scroll(wxSlider *slider, int position) {
    slider->SetValue(position);
    wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, slider->GetId(), position);
    event.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(event);
  }
  static void Toggle(wxWindow *box, int id, bool on) {
    static_cast<wxCheckBox *>(box)->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, id);
    event.SetInt(on);
    event.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(event);
  }
  static void SetPreview(DlgSceneProp *d, bool on) {
    Toggle(d->GetPreviewBox(), DlgSceneProp::ID_PREVIEW, on);
  }

 private:
  XStyle savedDefaults_;
};

TEST_F(OverallAppearanceDialog, OpeningValuesFromTheScene) {
  ASSERT_TRUE(Open(kRockSalt));
  XStyle &style = scene()->style_;
  const struct {
    float factor;
    int slider;
    unsigned char ambient;
    int percent;
  } cases[] = {{1.0f, 0, 255, 100}, {2.0f, 100, 254, 100}, {0.5f, -100, 128, 50},
               {1.5f, 50, 1, 0},   {0.8f, -25, 0, 0},     {3.0f, 100, 255, 100}};
  for (const auto &c : cases) {
    style.perspectiveDepth_ = c.factor;
    style.flags_ |= XStyle::Perspective;
    style.lights_[0].ambient_[0] = c.ambient;
    DlgSceneProp *dialog = OpenAppearance();
    ASSERT_NE(dialog, nullptr);
    DlgGeneralPage2 *page = dialog->GetPage();
    EXPECT_EQ(page->GetSlider()->GetValue(), c.slider) << c.factor;
    // The page holds the exact factor until the slider moves.
    EXPECT_FLOAT_EQ(page->GetViewpoint(), c.factor);
    EXPECT_EQ(page->GetAmbientSpin()->GetValue(), c.percent) << int(c.ambient);
    EXPECT_TRUE(page->GetSlider()->IsEnabled());
    Click(dialog, wxID_CANCEL);
    Pump(10);
  }
  // Parallel projection: "Parallel" chosen, the slider off.
  style.flags_ &= ~XStyle::Perspective;
  DlgSceneProp *dialog = OpenAppearance();
  ASSERT_NE(dialog, nullptr);
  DlgGeneralPage2 *page = dialog->GetPage();
  EXPECT_TRUE(page->GetParallelButton()->GetValue());
  EXPECT_FALSE(page->GetSlider()->IsEnabled());
  // The visible width: 2 / (zoom x scale x k).
  const double k = frame->GetCanvas()->fitFactor_;
  EXPECT_NEAR(page->GetWidth(), 2.0 / (scene()->zoom_ * scene()->scale_ * k), 1e-4);
  SaveScreenshot(dialog, "OverallAppearance_dialog");
}

TEST_F(OverallAppearanceDialog, ControlsWriteTheScene) {
  ASSERT_TRUE(Open(kRockSalt));
  DlgSceneProp *dialog = OpenAppearance();
  ASSERT_NE(dialog, nullptr);
  DlgGeneralPage2 *page = dialog->GetPage();
  XStyle &style = scene()->style_;

  // Ambient 50 % stores 127 (50 x 2.55 truncated); 100 % 255.
  Spin(page->GetAmbientSpin(), 50);
  for (int c = 0; c < 3; c++) EXPECT_EQ(style.lights_[0].ambient_[c], 127);
  Spin(page->GetDiffuseSpin(), 100);
  EXPECT_EQ(style.lights_[0].diffuse_[1], 255);

  // The viewpoint slider: 50 gives 1.5, -50 gives 1 / 1.5.
  page->GetPerspectiveButton()->SetValue(true);
  wxCommandEvent persp(wxEVT_RADIOBUTTON, DlgGeneralPage2::ID_PERSPECTIVE);
  page->GetEventHandler()->ProcessEvent(persp);
  EXPECT_TRUE(style.flags_ & XStyle::Perspective);
  EXPECT_TRUE(page->GetSlider()->IsEnabled());
  Scroll(page->GetSlider(), 50);
  EXPECT_FLOAT_EQ(style.perspectiveDepth_, 1.5f);
  Scroll(page->GetSlider(), -50);
  EXPECT_FLOAT_EQ(style.perspectiveDepth_, 1.0f / 1.5f);

  // Depth fields: a start above the end becomes end - 0.1; an end below
  // the start becomes start + 0.1; equal values stay.
  Type(page->GetEndField(), "2");
  Type(page->GetStartField(), "3");
  EXPECT_FLOAT_EQ(style.fogStart_, 1.9f);
  Type(page->GetStartField(), "1");
  Type(page->GetEndField(), "0.5");
  EXPECT_FLOAT_EQ(style.fogEnd_, 1.1f);
  Type(page->GetEndField(), "1");
  EXPECT_FLOAT_EQ(style.fogStart_, 1.0f);
  EXPECT_FLOAT_EQ(style.fogEnd_, 1.0f);
  Toggle(page->GetDepthCueingBox(), DlgGeneralPage2::ID_DEPTH_CUEING, true);
  EXPECT_TRUE(style.flags_ & XStyle::DepthCueing);

  // The width sets the zoom: zoom = 2 / (width x k x scale); a width that
  // is not positive changes nothing.
  const double k = frame->GetCanvas()->fitFactor_;
  Type(page->GetWidthField(), "4");
  EXPECT_NEAR(scene()->zoom_, 2.0 / (4.0 * k * scene()->scale_), 1e-6);
  const float zoom = scene()->zoom_;
  Type(page->GetWidthField(), "0");
  EXPECT_FLOAT_EQ(scene()->zoom_, zoom);

  // Lighting off sets its bit and compiles the lists again.
  const unsigned long lists = frame->GetCanvas()->listGeneration_;
  Toggle(page->GetLightingBox(), DlgGeneralPage2::ID_LIGHTING, false);
  EXPECT_TRUE(style.flags_ & XStyle::LightingOff);
  EXPECT_GT(frame->GetCanvas()->listGeneration_, lists);

  // The background and the fog colour follow the colour row.
  page->GetColourRow().SetColour(10, 20, 30, 255);
  wxCommandEvent colour(wxEVT_BUTTON, DlgGeneralPage2::ID_BACKGROUND_BUTTON);
  page->GetEventHandler()->ProcessEvent(colour);
  EXPECT_EQ(style.background_[1], 20);
  EXPECT_EQ(style.fogColour_[2], 30);
}

TEST_F(OverallAppearanceDialog, PreviewOkCancelAndUndo) {
  ASSERT_TRUE(Open(kRockSalt));
  const unsigned char background = scene()->style_.background_[0];
  // A recorded ambient intensity other than the ones set below.
  scene()->style_.lights_[0].ambient_[0] = 200;
  doc()->PushHistory(2);

  // Preview on, Cancel: the recorded appearance comes back.
  DlgSceneProp *dialog = OpenAppearance();
  ASSERT_NE(dialog, nullptr);
  Spin(dialog->GetPage()->GetAmbientSpin(), 10);
  dialog->GetPage()->GetColourRow().SetColour(background ^ 0x40, 0, 0, 255);
  wxCommandEvent colour(wxEVT_BUTTON, DlgGeneralPage2::ID_BACKGROUND_BUTTON);
  dialog->GetPage()->GetEventHandler()->ProcessEvent(colour);
  EXPECT_EQ(scene()->style_.background_[0], background ^ 0x40);
  Click(dialog, wxID_CANCEL);
  Pump(10);
  EXPECT_EQ(scene()->style_.background_[0], background);
  EXPECT_EQ(scene()->style_.lights_[0].ambient_[0], 200);

  // Preview off: edits stay in the copy; on again shows them; OK records.
  dialog = OpenAppearance();
  ASSERT_NE(dialog, nullptr);
  SetPreview(dialog, false);
  Spin(dialog->GetPage()->GetAmbientSpin(), 50);
  EXPECT_EQ(scene()->style_.lights_[0].ambient_[0], 200);
  SetPreview(dialog, true);
  EXPECT_EQ(scene()->style_.lights_[0].ambient_[0], 127);
  SetPreview(dialog, false);
  EXPECT_EQ(scene()->style_.lights_[0].ambient_[0], 200);
  const int before = doc()->MaxUndoLevel();
  Click(dialog, wxID_OK);
  Pump(10);
  EXPECT_EQ(scene()->style_.lights_[0].ambient_[0], 127);
  EXPECT_EQ(doc()->MaxUndoLevel(), before + 1);

  // Undo reloads an open dialog: the spin shows the restored percent.
  dialog = OpenAppearance();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetPage()->GetAmbientSpin()->GetValue(), 50);
  ASSERT_TRUE(doc()->undo(1));
  EXPECT_EQ(scene()->style_.lights_[0].ambient_[0], 200);
  EXPECT_EQ(dialog->GetPage()->GetAmbientSpin()->GetValue(), 78);  // 200 / 2.55 rounded
  EXPECT_EQ(dialog->GetPage()->GetShown(), scene());

  // Save as Default: the default style takes the edited appearance; the
  // dialog stays.
  Spin(dialog->GetPage()->GetDiffuseSpin(), 40);
  Click(dialog, ID_SAVE_AS_DEFAULT);
  EXPECT_EQ(defParam.lights_[0].diffuse_[0], 102);
  EXPECT_EQ(doc()->dialogs_[DlgSceneProp::kKind], dialog);
}

}  // namespace

namespace {

// With the preview off, OK carries every edit of the private copy into the
// document: the lighting switch and the visible width too, which the
// style's own appearance copy leaves out.
TEST_F(OverallAppearanceDialog, OkWithoutPreviewKeepsLightingAndWidth) {
  ASSERT_TRUE(Open(kRockSalt));
  scene()->style_.flags_ &= ~XStyle::LightingOff;
  DlgSceneProp *dialog = OpenAppearance();
  ASSERT_NE(dialog, nullptr);
  SetPreview(dialog, false);
  DlgGeneralPage2 *page = dialog->GetPage();
  Toggle(page->GetLightingBox(), DlgGeneralPage2::ID_LIGHTING, false);
  Type(page->GetWidthField(), "4");
  EXPECT_FALSE(scene()->style_.flags_ & XStyle::LightingOff);
  const double k = frame->GetCanvas()->fitFactor_;
  const float zoom = static_cast<float>(2.0 / (4.0 * k * scene()->scale_));
  Click(dialog, wxID_OK);
  Pump(10);
  EXPECT_TRUE(scene()->style_.flags_ & XStyle::LightingOff);
  EXPECT_FLOAT_EQ(scene()->zoom_, zoom);
}

}  // namespace
