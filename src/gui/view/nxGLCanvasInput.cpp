// The 3D view's answers to the hand: the mouse tools (turn, pan, zoom, the
// rubber band, picking and the measurements of picked atoms), the keys and
// the animated rotation.
//
// Pointer positions are device pixels (event position times the content
// scale, truncated). The band is kept in the same pixels, y from the top.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <wx/kbdstate.h>

#include "base/Vec3.h"
#include "core/document/DialogBase.h"
#include "core/document/Document.h"
#include "core/render/DisplayLists.h"
#include "core/render/FitView.h"
#include "core/render/Picking.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "gui/view/MainFrame.h"
#include "gui/view/ViewFollowers.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/view/nxNotebook.h"
#include "gui/common/stdwrap.h"

namespace {

// The tool modes as the side panel numbers them.
enum Tool {
  TOOL_ROTATE = 0,
  TOOL_SELECT = 1,
  TOOL_TRANSLATE = 2,
  TOOL_MAGNIFY = 3,
  TOOL_DISTANCE = 4,
  TOOL_ANGLE = 5,
  TOOL_DIHEDRAL = 6,
  TOOL_FACE_ANGLE = 7,
};

// A repeating timer tick of the settings' interval; a non-positive interval
// would make a busy loop.
int AnimationInterval() { return defParam.animationInterval_ > 0 ? defParam.animationInterval_ : 1; }

template <class Follower>
Follower *OpenFollower(Document *doc, int kind) {
  if (!doc || kind < 0 || kind >= Document::kDialogKinds) return nullptr;
  return dynamic_cast<Follower *>(doc->dialogs_[kind]);
}

}  // namespace

Matrix4D &nxGLCanvas::RandomTurn() {
  static Matrix4D turn;
  return turn;
}

void nxGLCanvas::ResetRandomTurn() {
  Matrix4D &turn = RandomTurn();
  turn.Initialize();
  turn.RotateX(0.003495514428898947);
  turn.RotateY(0.015024455547281984);
  turn.RotateZ(0.002372148395187102);
}

int nxGLCanvas::ModifierCode(const wxKeyboardState &state) {
  // The Meta key has no meaning for picking.
  return (state.ShiftDown() ? 1 : 0) + (state.ControlDown() ? 2 : 0) + (state.AltDown() ? 4 : 0);
}

nxNotebook *nxGLCanvas::Tabs() const {
  // A window may build its tabs after its view.
  return notebook_ ? notebook_ : parts_ ? parts_->notebook : nullptr;
}

void nxGLCanvas::ScaleView(float f) {
  Scene *scene = GetCurrentScene();
  if (!scene) return;
  scene->zoom_ *= f;
  scene->translation_[0] *= f;
  scene->translation_[1] *= f;
  NoteViewMotion();
  Refresh(false);
}

void nxGLCanvas::FitToView() {
  Scene *scene = GetCurrentScene();
  if (!scene) return;
  // The lists record what they draw when they are compiled: a view that
  // has not drawn its scene yet compiles them first.
  if (MakeContextCurrent() && motion_.Empty()) SetDisplayList(*scene, *this);
  if (!FitViewToModel(*scene, *this)) {
    scene->zoom_ = 1.0f;
    scene->translation_[0] = scene->translation_[1] = 0.0f;
  }
  Refresh(false);
}

void nxGLCanvas::TellOrientation() {
  if (auto *dialog = OpenFollower<OrientationFollower>(document_, kOrientationDialogKind))
    dialog->ViewTurned();
}

// ---------------------------------------------------------------- tools

void nxGLCanvas::SelectTool(int mode) {
  if (mode < TOOL_ROTATE || mode > TOOL_FACE_ANGLE) return;
  toolMode_ = mode;
  if (mode != TOOL_SELECT && mode < TOOL_DISTANCE) return;
  // Selecting and measuring start from nothing selected, in every document
  // of the window; an undo entry only where something was selected.
  if (nxNotebook *tabs = Tabs()) {
    ObjVector<Document> &docs = tabs->documents_;
    for (unsigned long k = 0; k < docs.size(); k++) {
      Document *doc = docs[k];
      if (!doc || !doc->IsOK()) continue;
      if (doc->GetCurrent()->reset_all_selected_objects() > 0) doc->PushHistory(2);
    }
  }
  if (Scene *scene = GetCurrentScene()) {
    if (MakeContextCurrent()) SetDisplayList(*scene, *this);
  }
  Refresh(false);
}

int nxGLCanvas::PickWithBand(int code) {
  Scene *scene = GetCurrentScene();
  if (!scene || !MakeContextCurrent()) return 0;
  const int w = bandWidth_, h = bandHeight_;
  PickedObject picked;
  const int changed = PickUpObj(*scene, bandX_ + w / 2, bandTop_ + h / 2, w + 1, h + 1, *this,
                                toolMode_, code, &picked);
  if (changed <= 0) return changed;
  document_->PushHistory(2);
  // The undo entry may have made a copy current: report from the scene on
  // display now. The report is on the object this click selected, which a
  // Shift-click adds to the selection without recording it as a pick; a
  // rectangle or a deselection reports nothing.
  scene = GetCurrentScene();
  if (picked.kind >= 0) scene->Output_object_info(picked.kind, picked.index, picked.phase, code);
  Refresh(false);
  if (auto *follower = OpenFollower<SelectionFollower>(document_, kVectorsDialogKind))
    follower->SelectionChanged(*scene);
  return changed;
}

void nxGLCanvas::MeasurePicked(int code) {
  Scene *scene = GetCurrentScene();
  if (!scene) return;
  const int n = scene->pickCount_;
  auto atom = [scene](int k) { return static_cast<int>(scene->pickIndex_[k]); };
  auto phase = [scene](int k) { return static_cast<int>(scene->pickPhase_[k]); };
  switch (toolMode_) {
    case TOOL_DISTANCE:
      if (n != 2) return;
      scene->CalcAtomDist(0, atom(0), phase(0), atom(1), phase(1));
      if (auto *f = OpenFollower<MeasurementFollower>(document_, kGeometryDialogKind))
        f->SelectPickedDistance(*scene);
      break;
    case TOOL_ANGLE:
      if (n != 3) return;
      scene->CalcAtomAngle(atom(0), phase(0), atom(1), phase(1), atom(2), phase(2), code);
      if (auto *f = OpenFollower<MeasurementFollower>(document_, kGeometryDialogKind))
        f->SelectPickedAngle(*scene);
      break;
    case TOOL_DIHEDRAL:
      if (n != 4) return;
      scene->CalcAtomTorsAngle(atom(0), phase(0), atom(1), phase(1), atom(2), phase(2), atom(3),
                               phase(3));
      break;
    case TOOL_FACE_ANGLE:
      if (n != 2) return;
      scene->CalcPlaneAngle();
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- mouse

void nxGLCanvas::OnLeftDown(wxMouseEvent &event) {
  event.Skip();
  buttonHeld_ = 1;
  if (!ValidDocument()) return;
  StatusTxt(" ");
  const double s = GetContentScaleFactor();
  const int x = static_cast<int>(event.GetX() * s), y = static_cast<int>(event.GetY() * s);
  if (toolMode_ == TOOL_ROTATE && rotationKind_ == 1) {
    // Click rotation: the axis lies in the screen plane, across the line
    // from the centre to the click; for the fixed axes only the sign of the
    // first component says which way round.
    const int dx = x - width_ / 2, dy = y - height_ / 2;
    switch (axisChoice_) {
      case 0:
        // A click on the very centre gives no direction: the axis stays.
        if (dx != 0 || dy != 0) {
          const double n = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
          rotationAxis_[0] = static_cast<float>(dy / n);
          rotationAxis_[1] = static_cast<float>(dx / n);
          rotationAxis_[2] = 0.0f;
        }
        break;
      case 1: rotationAxis_[0] = dy > 0 ? 1.0f : -1.0f; break;
      case 2: rotationAxis_[0] = dx <= 0 ? 1.0f : -1.0f; break;
      default: rotationAxis_[0] = dx > 0 ? 1.0f : -1.0f; break;
    }
  }
  lastX_ = bandX_ = x;
  lastY_ = bandTop_ = y;
  bandWidth_ = bandHeight_ = 0;
}

// Dragging with the left button: rotate (tool 0 in drag or push rotation),
// translate (tool 2) or magnify (tool 3) the view; with the select tool or
// Shift held, a rubber band from the press point.
void nxGLCanvas::OnMotion(wxMouseEvent &event) {
  event.Skip();
  Scene *scene = GetCurrentScene();
  if (!scene || !buttonHeld_ || !event.LeftIsDown()) return;
  const double s = GetContentScaleFactor();
  const int x = static_cast<int>(event.GetX() * s), y = static_cast<int>(event.GetY() * s);
  const int lx = lastX_, ly = lastY_;
  if (toolMode_ == TOOL_SELECT || event.ShiftDown()) {
    bandX_ = std::min(lx, x);
    bandWidth_ = std::abs(x - lx);
    bandTop_ = std::min(ly, y);
    bandHeight_ = std::abs(y - ly);
    Refresh(false);
    return;  // the band keeps its press point
  }
  const double W = width_, H = height_;
  // A drag across 0.98 of the shorter side at zoom 1 turns by half a turn.
  const double D = 0.98 * W * fitFactor_ * scene->zoom_;
  if (toolMode_ == TOOL_ROTATE && rotationKind_ == 0 && D > 0.0) {
    const double ax = kPi * (y - ly) / D, ay = kPi * (x - lx) / D;
    switch (axisChoice_) {
      case 0:
        scene->view_.RotateX(ax);
        scene->view_.RotateY(ay);
        break;
      case 1: scene->view_.RotateX(ax); break;
      case 2: scene->view_.RotateY(ay); break;
      default:
        scene->view_.RotateZ(std::atan2(ly - H / 2, lx - W / 2) - std::atan2(y - H / 2, x - W / 2));
        break;
    }
    NoteViewMotion();
    Refresh(false);
    TellOrientation();
  } else if (toolMode_ == TOOL_ROTATE && rotationKind_ == 2 && D > 0.0) {
    // Push: the drag sets the axis, the animation turns about it.
    if (!timer_.IsRunning()) timer_.Start(AnimationInterval());
    const double ax = kPi * (y - ly) / D, ay = kPi * (x - lx) / D;
    if (axisChoice_ == 0) {
      if (ax != 0.0 || ay != 0.0) {
        const double n = std::sqrt(ax * ax + ay * ay);
        rotationAxis_[0] = static_cast<float>(ax / n);
        rotationAxis_[1] = static_cast<float>(ay / n);
        rotationAxis_[2] = 0.0f;
      }
    } else {
      rotationAxis_[0] = axisChoice_ == 2 ? -1.0f : 1.0f;
    }
  } else if (toolMode_ == TOOL_MAGNIFY) {
    ScaleView(static_cast<float>(ly - y) * 0.005f + 1.0f);
  } else if (toolMode_ == TOOL_TRANSLATE && W > 0.0) {
    scene->translation_[0] += static_cast<float>(2.0 * (x - lx) / W);
    scene->translation_[1] += static_cast<float>(2.0 * (ly - y) / W);
    NoteViewMotion();
    Refresh(false);
  }
  lastX_ = x;
  lastY_ = y;
}

// One notch forward zooms in by 1.05, one back out by 1/1.05; the pan
// scales with the zoom.
void nxGLCanvas::OnWheel(wxMouseEvent &event) {
  const int delta = event.GetWheelDelta();
  if (!GetCurrentScene() || delta == 0) return;
  const float q = 0.05f * static_cast<float>(event.GetWheelRotation()) / static_cast<float>(delta);
  ScaleView(q > 0.0f ? 1.0f + q : 1.0f / (1.0f - q));
}

// A pinch on a touch pad zooms as the wheel does, by its magnification.
void nxGLCanvas::OnMagnify(wxMouseEvent &event) {
  if (!GetCurrentScene()) return;
  const float q = event.GetMagnification();
  ScaleView(q > 0.0f ? 1.0f + q : 1.0f / (1.0f - q));
}

void nxGLCanvas::OnLeftUp(wxMouseEvent &event) {
  event.Skip();
  buttonHeld_ = 0;
  if (!ValidDocument()) return;
  SetFocus();
  const int code = ModifierCode(event);
  if (toolMode_ == TOOL_SELECT || event.ShiftDown()) {
    PickWithBand(code);
    return;
  }
  if (toolMode_ == TOOL_ROTATE) {
    // A drag in drag or push rotation ends its animation with the release.
    if ((rotationKind_ == 0 || rotationKind_ == 2) && timer_.IsRunning()) timer_.Stop();
    if (rotationKind_ == 0 || rotationKind_ == 2) EndDragMotion();
    return;
  }
  if (toolMode_ < TOOL_DISTANCE) {
    EndDragMotion();
    return;
  }
  // The measurement tools pick the pixel under the press point.
  bandWidth_ = bandHeight_ = 0;
  PickWithBand(code);
  Refresh(false);
  MeasurePicked(code);
}

void nxGLCanvas::OnLeftDClick(wxMouseEvent &event) {
  event.Skip();
  buttonHeld_ = 0;
  if (!ValidDocument()) return;
  PickWithBand(8 + ModifierCode(event));
}

void nxGLCanvas::OnMouseSkip(wxMouseEvent &event) { event.Skip(); }

// ---------------------------------------------------------------- animation

void nxGLCanvas::OnTimer(wxTimerEvent &) { AnimationTick(); }

void nxGLCanvas::AnimationTick() {
  Scene *scene = GetCurrentScene();
  if (!scene) return;
  const double a = defParam.animationStep_ * kDegToRad;
  float *axis = rotationAxis_;
  // The polygons are sorted again on every tenth tick only: the quick
  // picture is drawn between.
  if (tickCount_ % 10 == 0 && MakeContextCurrent()) {
    scene->Sort_polygon();
    CreatePolyList(*scene, LineWidthFactor());
  }
  if (tickCount_ > 500) {
    // A new small turn for the random axis, about an axis across the
    // present one.
    const double n = std::sqrt(static_cast<double>(axis[0]) * axis[0] +
                               static_cast<double>(axis[1]) * axis[1] +
                               static_cast<double>(axis[2]) * axis[2]);
    if (n > 0.0)
      for (int k = 0; k < 3; k++) axis[k] = static_cast<float>(axis[k] / n);
    Matrix4D &turn = RandomTurn();
    turn.Initialize();
    const double angle = 0.015687832071922935;
    if (std::fabs(axis[2]) > 0.5)
      turn.Rotate(angle, axis[1], axis[2], -axis[0]);
    else
      turn.Rotate(angle, axis[1], -axis[0], axis[2]);
    tickCount_ = 0;
  }
  Matrix4D &view = scene->view_;
  if (rotationKind_ == 3) {
    RandomTurn().Transform(axis);
    view.Rotate(a, axis[0], axis[1], axis[2]);
  } else {
    switch (axisChoice_) {
      case 1: view.RotateX(axis[0] * a); break;
      case 2: view.RotateY(-axis[0] * a); break;
      case 3: view.RotateZ(-axis[0] * a); break;
      default: view.Rotate(a, axis[0], axis[1], axis[2]); break;
    }
  }
  Refresh(false);
  tickCount_++;
}

// ---------------------------------------------------------------- keys

bool nxGLCanvas::ArrowKey(int code, const wxKeyEvent &event, Scene &scene) {
  // A tenth of the step with Shift; Alt moves instead of turning and wins
  // over Ctrl.
  const double turn = rotationStep_ * kDegToRad / (event.ShiftDown() ? 10.0 : 1.0);
  const float move = static_cast<float>(2.0 * translationStep_ / (width_ > 0 ? width_ : 1));
  const bool alt = event.AltDown(), ctrl = event.ControlDown();
  switch (code) {
    case WXK_UP:
    case WXK_NUMPAD_UP:
      if (alt) scene.translation_[1] += move;
      else if (ctrl) scene.view_.RotateZ(turn);
      else scene.view_.RotateX(-turn);
      break;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
      if (alt) scene.translation_[1] -= move;
      else if (ctrl) scene.view_.RotateZ(-turn);
      else scene.view_.RotateX(turn);
      break;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
      if (alt) scene.translation_[0] += move;
      else scene.view_.RotateY(turn);
      break;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
      if (alt) scene.translation_[0] -= move;
      else scene.view_.RotateY(-turn);
      break;
    default:
      return false;
  }
  NoteViewMotion();
  TellOrientation();
  return true;
}

bool nxGLCanvas::IsArrowKey(int code) {
  switch (code) {
    case WXK_UP: case WXK_NUMPAD_UP:
    case WXK_DOWN: case WXK_NUMPAD_DOWN:
    case WXK_RIGHT: case WXK_NUMPAD_RIGHT:
    case WXK_LEFT: case WXK_NUMPAD_LEFT:
      return true;
    default:
      return false;
  }
}

void nxGLCanvas::OnChar(wxKeyEvent &event) {
  // The key-down codes do not depend on Shift: where "+" is a shifted key
  // (Shift+= on a US keyboard) only the character tells it, and that comes
  // here once the key-down handler passed the key on.
  const wxChar c = event.GetUnicodeKey();
  if (!GetCurrentScene() || event.ControlDown() || event.AltDown() || (c != '+' && c != '-')) {
    event.Skip();
    return;
  }
  const float f = (100.0f + magnificationStep_) / 100.0f;
  if (c == '+')
    ScaleView(f);
  else if (f != 0.0f)
    ScaleView(1.0f / f);
}

void nxGLCanvas::OnKeyDown(wxKeyEvent &event) {
  Scene *scene = GetCurrentScene();
  if (!scene) {
    event.Skip();
    return;
  }
  int code = event.GetKeyCode();
  if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
  // With Ctrl or Alt held only the arrows and Ctrl+Tab belong to the view;
  // every other key goes on to the menu accelerators (Ctrl+S saves,
  // Ctrl+Shift+A opens the appearance dialog, Ctrl++ zooms).
  if ((event.ControlDown() || event.AltDown()) && !IsArrowKey(code) && code != WXK_TAB) {
    event.Skip();
    return;
  }
  SidePanelLink *panel = parts_ ? parts_->sidePanel : nullptr;
  // The rotate tool about a free or a fixed axis.
  auto rotateAbout = [&](int choice) {
    toolMode_ = TOOL_ROTATE;
    axisChoice_ = choice;
    rotationAxis_[0] = 1.0f;
    rotationAxis_[1] = rotationAxis_[2] = 0.0f;
    if (panel) {
      panel->ShowTool(TOOL_ROTATE);
      panel->ShowAxisChoice(choice);
    }
  };
  auto tool = [&](int mode) {
    SelectTool(mode);
    if (panel) panel->ShowTool(mode);
  };
  switch (code) {
    case 'R': rotateAbout(0); break;
    case 'X': rotateAbout(1); break;
    case 'Y': rotateAbout(2); break;
    case 'Z': rotateAbout(3); break;
    case 'S': tool(TOOL_SELECT); break;
    case 'T': tool(TOOL_TRANSLATE); break;
    case 'M': tool(TOOL_MAGNIFY); break;
    case 'D': tool(TOOL_DISTANCE); break;
    case 'A': tool(TOOL_ANGLE); break;
    case 'F':
      FitToView();
      break;
    case '+':
    case WXK_ADD:
    case WXK_NUMPAD_ADD:
      ScaleView((100.0f + magnificationStep_) / 100.0f);
      break;
    case '-':
    case WXK_SUBTRACT:
    case WXK_NUMPAD_SUBTRACT: {
      const float f = (100.0f + magnificationStep_) / 100.0f;
      if (f != 0.0f) ScaleView(1.0f / f);
      break;
    }
    case WXK_SPACE: {
      // Ball-and-stick, space-filling, polyhedral, wireframe, stick, again.
      const int style = scene->style_.modelKind_ >= 4 ? 0 : scene->style_.modelKind_ + 1;
      scene->style_.modelKind_ = style;
      if (panel) panel->SetModelStyle(style);
      if (parts_ && parts_->frame) parts_->frame->SyncStyleControls();
      if (MakeContextCurrent()) SetDisplayList(*scene, *this);
      break;
    }
    case WXK_ESCAPE:
      if (scene->reset_all_deleted_objects() > 0) document_->PushHistory(2);
      scene = GetCurrentScene();
      if (MakeContextCurrent()) SetDisplayList(*scene, *this);
      break;
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE:
      if (scene->HideObjs() > 0) document_->PushHistory(2);
      scene = GetCurrentScene();
      if (MakeContextCurrent()) SetDisplayList(*scene, *this);
      break;
    case WXK_TAB: {
      nxNotebook *tabs = Tabs();
      if (event.ControlDown() && tabs && tabs->GetPageCount() > 0) {
        const int n = static_cast<int>(tabs->GetPageCount());
        const int k = tabs->GetSelection();
        tabs->SetSelection(event.ShiftDown() ? (k <= 0 ? n - 1 : k - 1) : (k + 1 >= n ? 0 : k + 1));
        SetFocus();
      }
      break;
    }
    default:
      if (!ArrowKey(code, event, *scene)) {
        event.Skip();
        return;
      }
      break;
  }
  Refresh(false);
}
