// Moving the 3D view: dragging with the rotate, translate and magnify
// tools and the wheel change the scene's view as the tools say; while the
// view moves, paints draw the picture of a view in motion and the
// full-quality pass waits until the view has been still for a moment.
#include <gtest/gtest.h>

#include <cmath>

#include "GuiTest.h"
#include "MainFrameTest.h"
#include "core/document/Document.h"
#include "core/formats/CifRead.h"
#include "core/render/DisplayLists.h"
#include "core/util/IO.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"

namespace {

class ViewMotion : public MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    doc = ShowRockSalt(1);
    scene = doc->GetCurrent();
    Paint();
    Pump(30);
  }
  void Paint() {
    canvas->Refresh(false);
    canvas->Update();
  }
  void Mouse(wxEventType type, int x, int y, bool left, bool shift = false) {
    wxMouseEvent e(type);
    e.SetEventObject(canvas);
    e.m_x = x;
    e.m_y = y;
    e.m_leftDown = left;
    e.m_shiftDown = shift;
    canvas->GetEventHandler()->ProcessEvent(e);
  }
  void Drag(int x0, int y0, int x1, int y1) {
    Mouse(wxEVT_LEFT_DOWN, x0, y0, true);
    Mouse(wxEVT_MOTION, x1, y1, true);
  }

  Document *doc = nullptr;
  Scene *scene = nullptr;
};

}  // namespace

// A paint that finds the view turned is a moving picture; the full pass
// comes only once the view has been still for the settling time.
TEST_F(ViewMotion, FullPassWaitsUntilTheViewIsStill) {
  ASSERT_EQ(canvas->fullPassPending_, 0);
  EXPECT_FALSE(canvas->IsViewMoving());

  // A paint with the view unchanged (an exposure, a style change) is no
  // motion: the full pass follows at once.
  Paint();
  Pump(30);
  EXPECT_FALSE(canvas->IsViewMoving());
  EXPECT_EQ(canvas->fullPassPending_, 0);

  // Each step of a key repeat or a rotate button turns the view and paints.
  for (int step = 0; step < 4; step++) {
    scene->view_.RotateY(0.1);
    Paint();
    Pump(nxGLCanvas::kSettleMs / 4);
    EXPECT_TRUE(canvas->IsViewMoving()) << step;
    EXPECT_EQ(canvas->fullPassPending_, 1) << step;
  }
  EXPECT_TRUE(PumpUntil([&] { return canvas->fullPassPending_ == 0; }, 3000));
  EXPECT_FALSE(canvas->IsViewMoving());
}

// Letting go of a drag ends the motion: the full pass follows the last
// drag step's paint without waiting for the settling time, for every tool
// that moves the view by dragging.
TEST_F(ViewMotion, FullPassFollowsTheReleaseOfADragAtOnce) {
  const struct {
    int tool, kind;
  } cases[] = {{0, 0}, {0, 2}, {2, 0}, {3, 0}};
  for (const auto &c : cases) {
    canvas->toolMode_ = c.tool;
    canvas->rotationKind_ = c.kind;
    Drag(100, 100, 130, 110);
    Paint();
    // Push rotation turns the view with the animation's ticks.
    EXPECT_TRUE(PumpUntil([&] { return canvas->IsViewMoving(); }, 1000)) << c.tool << " " << c.kind;
    Mouse(wxEVT_MOTION, 140, 120, true);
    Mouse(wxEVT_LEFT_UP, 140, 120, false);
    EXPECT_FALSE(canvas->IsViewMoving()) << c.tool << " " << c.kind;
    // The paint the last step asked for is still part of the drag.
    Paint();
    EXPECT_FALSE(canvas->IsViewMoving()) << c.tool << " " << c.kind;
    Pump(nxGLCanvas::kSettleMs / 6);
    EXPECT_EQ(canvas->fullPassPending_, 0) << c.tool << " " << c.kind;
    // A key step after it is motion again.
    scene->view_.RotateY(0.1);
    Paint();
    EXPECT_TRUE(canvas->IsViewMoving()) << c.tool << " " << c.kind;
    EXPECT_TRUE(PumpUntil([&] { return canvas->fullPassPending_ == 0; }, 3000));
  }
}

// The full pass is drawn in steps between which events are handled: a
// paint in between (the view turned again) starts it afresh, and it ends
// with the finished picture shown.
TEST_F(ViewMotion, FullPassIsDrawnInStepsThatInputCanInterrupt) {
  canvas->atomsPerPiece_ = 1;
  canvas->bondsPerPiece_ = 1;
  ASSERT_TRUE(canvas->MakeContextCurrent());
  SetDisplayList(*scene, *canvas);
  ASSERT_GT(canvas->atomPieces_.size() + canvas->bondPieces_.size(), 20u);
  // One piece a step.
  canvas->fullPassStepMs_ = 0;
  Paint();
  ASSERT_TRUE(PumpUntil([&] { return canvas->fullPass_ != nullptr; }, 3000));
  EXPECT_EQ(canvas->fullPassPending_, 1);
  scene->view_.RotateY(0.1);
  Paint();
  EXPECT_EQ(canvas->fullPass_, nullptr);
  EXPECT_TRUE(canvas->IsViewMoving());
  EXPECT_TRUE(PumpUntil([&] { return canvas->fullPassPending_ == 0; }, 10000));
  EXPECT_EQ(canvas->fullPass_, nullptr);
}

// Another document on display is not motion, however its view differs.
TEST_F(ViewMotion, ShowingAnotherDocumentIsNotMotion) {
  Document *other = new Document(1);
  Scene *second = other->GetCurrent();
  ASSERT_EQ(readCIFfile(NORIX_DATA_DIR "examples/NaCl.cif", *second), 0);
  second->update_atom_type(false);
  second->Build(canvas, 1);
  second->view_.RotateX(0.7);
  frame->GetNotebook()->documents_.add(other);
  frame->GetNotebook()->AddPage(nullptr, "second", true);
  canvas->SetDocument(other);
  canvas->SetupView();
  Paint();
  Pump(30);
  EXPECT_FALSE(canvas->IsViewMoving());
  EXPECT_EQ(canvas->fullPassPending_, 0);
}

TEST_F(ViewMotion, DraggingTurnsMovesAndZoomsTheView) {
  const double W = canvas->width_, r = canvas->fitFactor_;
  const Matrix4D start = scene->view_;

  // Rotate tool, free rotation: a drag to the right turns about Y by
  // pi * dx / (0.98 W r z).
  canvas->toolMode_ = 0;
  Drag(100, 100, 140, 100);
  Matrix4D expect = start;
  expect.RotateX(0.0);
  expect.RotateY(M_PI * 40 / (0.98 * W * r * scene->zoom_));
  for (int k = 0; k < 16; k++) EXPECT_NEAR(scene->view_.m[k], expect.m[k], 1e-9) << k;
  EXPECT_TRUE(canvas->IsViewMoving());
  EXPECT_EQ(canvas->lastX_, 140);
  Mouse(wxEVT_LEFT_UP, 140, 100, false);

  // Translate: the pan moves by twice the pointer step over the width.
  canvas->toolMode_ = 2;
  const float tx = scene->translation_[0], ty = scene->translation_[1];
  Drag(100, 100, 110, 95);
  EXPECT_FLOAT_EQ(scene->translation_[0], tx + static_cast<float>(2.0 * 10 / W));
  EXPECT_FLOAT_EQ(scene->translation_[1], ty + static_cast<float>(2.0 * 5 / W));
  Mouse(wxEVT_LEFT_UP, 110, 95, false);

  // Magnify: 0.5 % per pixel upwards, the pan scaled along.
  canvas->toolMode_ = 3;
  const float z = scene->zoom_, px = scene->translation_[0];
  Drag(100, 100, 100, 80);
  EXPECT_FLOAT_EQ(scene->zoom_, z * 1.1f);
  EXPECT_FLOAT_EQ(scene->translation_[0], px * 1.1f);
  Mouse(wxEVT_LEFT_UP, 100, 80, false);

  // With Shift held the rotate tool draws a band and leaves the view.
  canvas->toolMode_ = 0;
  const Matrix4D before = scene->view_;
  Mouse(wxEVT_LEFT_DOWN, 50, 60, true);
  Mouse(wxEVT_MOTION, 20, 100, true, true);
  EXPECT_EQ(canvas->bandX_, 20);
  EXPECT_EQ(canvas->bandWidth_, 30);
  EXPECT_EQ(canvas->bandTop_, 60);
  EXPECT_EQ(canvas->bandHeight_, 40);
  EXPECT_EQ(canvas->lastX_, 50);
  for (int k = 0; k < 16; k++) EXPECT_EQ(scene->view_.m[k], before.m[k]);
  Mouse(wxEVT_LEFT_UP, 20, 100, false);

  // Motion without the button changes nothing.
  Mouse(wxEVT_MOTION, 300, 300, false);
  for (int k = 0; k < 16; k++) EXPECT_EQ(scene->view_.m[k], before.m[k]);
}

TEST_F(ViewMotion, WheelZoomsByFivePercentPerNotch) {
  const struct {
    int rotation;
    float factor;
  } cases[] = {{120, 1.05f}, {-120, 1.0f / 1.05f}, {240, 1.1f}, {0, 1.0f}};
  for (const auto &c : cases) {
    scene->zoom_ = 2.0f;
    scene->translation_[0] = 0.5f;
    wxMouseEvent e(wxEVT_MOUSEWHEEL);
    e.SetEventObject(canvas);
    e.m_wheelRotation = c.rotation;
    e.m_wheelDelta = 120;
    canvas->GetEventHandler()->ProcessEvent(e);
    EXPECT_FLOAT_EQ(scene->zoom_, 2.0f * c.factor) << c.rotation;
    EXPECT_FLOAT_EQ(scene->translation_[0], 0.5f * c.factor) << c.rotation;
  }
}

// A press in push rotation does not start the animation; the first drag
// does, and the release stops it.
TEST_F(ViewMotion, PushRotationRunsFromFirstDragToRelease) {
  canvas->toolMode_ = 0;
  canvas->rotationKind_ = 2;
  Mouse(wxEVT_LEFT_DOWN, 100, 100, true);
  EXPECT_FALSE(canvas->timer_.IsRunning());
  Mouse(wxEVT_MOTION, 100, 130, true);
  EXPECT_TRUE(canvas->timer_.IsRunning());
  EXPECT_FLOAT_EQ(canvas->rotationAxis_[0], 1.0f);
  EXPECT_FLOAT_EQ(canvas->rotationAxis_[1], 0.0f);
  Mouse(wxEVT_LEFT_UP, 100, 130, false);
  EXPECT_FALSE(canvas->timer_.IsRunning());
}
